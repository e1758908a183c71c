// The edges of single precision as a value read in double meets them: the single a
// double rounds to decides whether the matrices hold it, and the text exports that write
// fewer digits than a single needs (condensed, compact, list) keep a value at the foot of
// the normal range inside it, or the program's own import would refuse what it exported.
#pragma once

#include <cmath>
#include <span>
#include <string>
#include <string_view>

namespace fw::eng {

// The midpoints a double rounds across: below the smallest normal single (2^-126) the
// denormal 2^-126 - 2^-149, above the largest (2^128 - 2^104) infinity, ties to the even
// side (the normal single, infinity). Exact in a double; compared as such, because a
// compiler may take (float)x < 2^-126 for x < 2^-126.
inline constexpr double kSingleNormalFloor = 0x1p-126 - 0x1p-150;
inline constexpr double kSingleCeiling = 0x1p128 - 0x1p103;

// True when `v` (not 0) rounds to a single below the normal range: a denormal or 0.
inline bool roundsBelowNormalSingle(double v) {
  return v != 0.0 && (v < 0 ? -v : v) < kSingleNormalFloor;
}

// True when `v` rounds to a finite single (a NaN does not).
inline bool roundsToFiniteSingle(double v) { return (v < 0 ? -v : v) < kSingleCeiling; }

// True when single precision cannot hold the whole part of `v` exactly (20240115 is held as
// 20240116): a group code with such a part would be read as another group's. Whole numbers
// up to 2^24 = 16777216 are held exactly; beyond, only some.
inline bool wholeBeyondSingle(double v) {
  const double whole = std::trunc(v);
  return std::isfinite(whole) && static_cast<double>(static_cast<float>(whole)) != whole;
}

// The double nearest the shortest decimal that reads back as `v` (decimalValueOfFraction: the
// same for a `v` that is not a whole number up to 2^24): the value as typed where a
// single stands for a decimal of up to seven digits (60.0027), the statistics of a variable
// of small spread beside its size being taken from it. Exact for integers and for binary
// fractions (their shortest decimal is their value); infinities and NaN are kept.
double decimalValueOfFraction(float v);
inline double decimalValue(float v) {
  // An integer up to 2^24 is its own shortest decimal: the common case of counts and cover
  // classes takes no conversion (nor a call). (Larger singles are integers too, but their
  // shortest decimal is not their binary value: 3e37 is held as 30000000054977... .)
  const double wide = static_cast<double>(v);
  if (wide >= -0x1p24 && wide <= 0x1p24 && static_cast<double>(static_cast<int>(v)) == wide)
    return wide;
  return decimalValueOfFraction(v);
}

// decimalValue of each element of `in` into `out` (of the same size).
void decimalValues(std::span<const float> in, std::span<double> out);

// The refusal of such a code, the same wherever a group is read from a worksheet (the
// engines' groups and the graph windows' grouping variables): `row` names the row
// ("Row 3 (S3)"), `role` what the column is to the analysis ("grouping variable"),
// `variable` its name, trimmed.
std::string wholeBeyondSingleMessage(std::string_view row, double value, std::string_view role,
                                     std::string_view variable);

// The value to give a field of `digits` significant digits (Ew.d, d = digits) so that its
// text reads back as a normal single whenever `v` rounds to one: the few singles at the
// foot of the normal range (1.17549435e-38 and the next few up) whose digits round below
// it are given as the smallest decimal of that many digits at or above it (1.175495e-38
// for 7 digits, 1.17550e-38 for 6), a shift within the field's last digit; any other value
// as it is. No single rounds above the largest (3.40282347e38) at any number of digits.
double normalInDigits(double v, int digits);

}  // namespace fw::eng
