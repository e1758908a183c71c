// Number fields of the result files that windows and later runs read back (graph
// scores, species-area curves, stress): a fixed-point field where its text keeps the
// value, and where it cannot (too large, so that it would run into its neighbour or
// turn into asterisks, or too small, so that its digits fall off the decimals) an
// exponent form of the same width. Every field begins with a blank, so that fields
// never touch, and every value other than zero reads back to at least kKeptDigits
// significant digits wherever the width allows that many.
#pragma once

#include <string>
#include <string_view>

namespace fw::results {

// Significant digits a value keeps in a result file at the least: enough for the
// graphs and for a later run that reads the file as its data.
inline constexpr int kKeptDigits = 5;
// Digits that carry every single-precision value exactly; the exponent form never
// writes more.
inline constexpr int kFloatDigits = 9;

// The significant digits the exponent form of a w-column field holds for `v`: what the
// width leaves after the leading blank, the sign, the point and "E+dd", at most
// kFloatDigits; 0 when the width cannot hold one digit.
int exponentDigits(float v, int w);

// `v` as "d.ddddE+dd" (the exponent of at least two digits, a "-" before a negative
// value), right-justified in w columns with at least one leading blank, with
// exponentDigits(v, w) significant digits: the shortest digits that read back to the
// same single-precision value, padded with zeros, or, where they do not fit, the value
// rounded to the digits that do. Asterisks when the width holds no digit or the value
// is not finite.
void putExponentField(std::string& out, float v, int w);

// Whether `fixedText`, the fixed-point text of `v` in its field, keeps `v`: zero does;
// any other value when the text begins with a blank and reads back to kKeptDigits
// significant digits, or at least to as many as the exponent form of the same width
// would hold.
bool fixedKeeps(float v, std::string_view fixedText);

// Fw.d (see format.h) where fixedKeeps, else putExponentField; exactly w characters. A
// value that is not finite is written as Fw.d writes it, which no reader takes.
void putNumberField(std::string& out, float v, int w, int d);

}  // namespace fw::results
