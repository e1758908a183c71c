// The data of a randomization test as the user typed them, and the rounding a statistic
// computed from them in double precision can carry.
//
// A worksheet holds singles. A single read from a typed number holds the shortest
// decimal that reads back as it (0.0015 typed is held as 0.001500000013...); arrangements
// that tie in those decimals need not tie in the singles' binary values, whose roundings
// differ by some 6e-8 of each value. Widened to the double nearest its decimal, each
// datum carries at most half a unit in the 53rd bit, so a statistic computed in double
// from the widened data ties where the decimals tie, within a rounding bound of the
// double computation itself, some 1e-16 per term: nine orders below the smallest
// difference between singles that differ.
//
// A tie is then a difference within the rounding bounds of the two values, which each
// statistic derives from its own computation (how many roundings, on terms of what size),
// never from the statistic's magnitude: values that differ by more than what rounding
// can do never tie, however close. Where a statistic's bound in double is wider than
// its ties may be (decisive(), ties.h), it is computed again in long double, whose
// roundings are 2^11 times smaller, with the bound of that computation.
#pragma once

#include <cmath>
#include <cstddef>
#include <limits>
#include <span>

#include "fenwix/engine/ties.h"
#include "fenwix/formats/single_edges.h"

namespace fw::eng {

// decimalValue(float) and decimalValues: fenwix/formats/single_edges.h.

// The long double nearest the same decimal: the data of a statistic computed again in
// long double, each within 2^-64 of its decimal on x86-64 (where double holds 2^-53).
long double wideDecimalValue(float v);
void decimalValues(std::span<const float> in, std::span<long double> out);

// The long double nearest the shortest decimal that reads back as the double `v`: a value a
// worksheet holds in double as it was typed (60.0027), beside the single it rounds to.
long double wideDecimalValue(double v);

// The unit roundoff of double arithmetic: an operation's result carries a relative
// error of at most this.
inline constexpr double kDoubleRoundoff = 0x1p-53;

// The unit roundoff of T's arithmetic: 2^-53 for double, 2^-64 for the x87 long double
// of x86-64 (2^-53 where long double is double).
template <typename T>
inline constexpr double kRoundoff = static_cast<double>(std::numeric_limits<T>::epsilon()) / 2;

// The relative error bound of k successive roundings of unit roundoff `unit`,
// gamma(k) = k u / (1 - k u) of the standard error analysis of sums, dot products and
// products (valid for k u < 1). A sum of n terms computed by any order carries at most
// roundingBound(n - 1) times the sum of the terms' magnitudes; a dot product of length n,
// roundingBound(n).
constexpr double roundingBound(double k, double unit = kDoubleRoundoff) {
  return k * unit / (1.0 - k * unit);
}

}  // namespace fw::eng
