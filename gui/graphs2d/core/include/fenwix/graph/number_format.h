// Number-to-text formats of the graphs, independent of the locale ("." always).
// Patterns: "0" a required digit, "#" an optional one, "." the decimal point, ","
// in the integer part groups thousands, "E+00"/"E-00" an exponent (sign always /
// only when negative, at least as many digits as zeros). Halves round away from
// zero, judged on the exact binary value. "#.000" gives "-.500" for -0.5 and
// "#0.000" gives "-0.500"; a value that rounds to zero is written without a sign.
#pragma once

#include <string>
#include <string_view>

namespace fw::graph {

std::string FormatFloat(std::string_view pattern, double value);

// Fixed-point text with `decimals` decimals after rounding to at most `precision`
// significant digits (the graphs' tick labels use precision 7). A value with more
// integer digits than `precision` is written in exponent form, e.g. "1.234568E+09".
std::string FormatFixed(double value, int precision, int decimals);

// `text` padded on the left (right) with blanks to at least `width` characters.
std::string PadLeft(std::string text, std::size_t width);
std::string PadRight(std::string text, std::size_t width);

}  // namespace fw::graph
