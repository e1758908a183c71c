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
// can do never tie, however close.
#pragma once

#include <cmath>
#include <cstddef>
#include <span>

#include "fenwix/engine/ties.h"

namespace fw::eng {

// The double nearest the shortest decimal that reads back as `v`. Exact for integers
// and for binary fractions (their shortest decimal is their value); infinities and NaN
// are kept.
double decimalValue(float v);

// decimalValue of each element of `in` into `out` (of the same size).
void decimalValues(std::span<const float> in, std::span<double> out);

// The unit roundoff of double arithmetic: an operation's result carries a relative
// error of at most this.
inline constexpr double kDoubleRoundoff = 0x1p-53;

// The relative error bound of k successive roundings, gamma(k) = k u / (1 - k u) of the
// standard error analysis of sums, dot products and products (valid for k u < 1).
// A sum of n terms computed by any order carries at most roundingBound(n - 1) times the
// sum of the terms' magnitudes; a dot product of length n, roundingBound(n).
constexpr double roundingBound(double k) {
  return k * kDoubleRoundoff / (1.0 - k * kDoubleRoundoff);
}

// Where a randomized statistic stands against the observed one, when each carries an
// absolute rounding error of at most `bound` (the larger of the two values' bounds, or
// their sum): a tie when they differ by no more than the bound. Undefined when a value
// or the bound is not a number, or the bound is infinite and the values differ.
inline Versus versusWithin(double randomized, double observed, double bound) {
  return versusObserved(randomized, observed, std::fabs(bound), 1.0);
}

}  // namespace fw::eng
