// How a randomization test compares a randomized statistic with the observed one.
// Arrangements that tie the observed one mathematically give a statistic that differs
// from it by the rounding the statistic carries: its sums added in another order, and
// the rounding of the data themselves, which the engines hold in single precision. An
// exact comparison then counts a tie as a miss and makes p too small.
//
// Two values tie when they differ by no more than the rounding they can carry. That
// rounding is measured against the statistic's scale: the magnitude of the terms the
// statistic is formed from, which is not the statistic's own magnitude where terms
// cancel (a between-groups sum of squares is the total less the within-groups one, and
// carries the rounding of the total). The caller names the scale and the tolerance
// (rounding per unit of scale); the two-argument forms take the statistic's own
// magnitude as its scale and kTieTolerance of its type.
#pragma once

#include <algorithm>
#include <cmath>

namespace fw::eng {

// Rounding per unit of scale of a statistic computed in double precision from data
// held in single precision (every engine's data: the worksheet holds singles). Each
// value carries up to half a unit in the 24th bit of its decimal value, 2^-24 = 6e-8
// of it; a difference, a product or a square of such values carries a few of those
// units, and a sum of non-negative terms no more than its worst term, so the
// statistic's terms carry some 1e-7 of the scale. 2^-20 (9.5e-7) is sixteen units
// of single rounding: it holds the ties of data given in any unit (integer data
// times 0.0005 tie within 3e-9 of the scale), and is far below the differences
// between arrangements that do not tie (a unit of integer data moves a sum of squares
// by more than 1e-5 of its scale in the designs where ties are common). The double
// arithmetic itself adds some 1e-16 per term, which this covers many times over.
inline constexpr double kSingleDataTolerance = 0x1p-20;

// Rounding per unit of scale when the scale is the statistic's own magnitude.
// Double: the square root of the machine epsilon (the choice of R's vegan for its
// permutation tests), some ten million units of rounding of a sum of a few thousand
// terms. Single: a statistic held in single precision (an eigenvalue or a stress that
// comes out of an iteration) differs in its last few units when it ties; 1e-5 is
// about 80 of them. The square root of single epsilon, 3.5e-4, counted real
// differences of 2.5e-4 as ties; a statistic that can differ that little from the
// observed one is compared in double.
template <typename T>
inline constexpr T kTieTolerance = T(0);
template <>
inline constexpr float kTieTolerance<float> = 1.0e-5f;
template <>
inline constexpr double kTieTolerance<double> = 1.4901161193847656e-8;  // sqrt(2^-52)

enum class Versus { Below, Tie, Above, Undefined };

// Where a randomized statistic stands against the observed one, both formed from
// terms of magnitude `scale` (not negative) and carrying rounding of up to `tolerance`
// times it: a tie when they differ by no more than that. Undefined when either value
// or the scale is not a number, or when the scale is infinite and the values differ
// (the rounding is then unbounded). Two equal values tie, two equal infinities too.
template <typename T>
Versus versusObserved(T randomized, T observed, T scale, T tolerance) {
  if (std::isnan(randomized) || std::isnan(observed) || std::isnan(scale)) return Versus::Undefined;
  if (randomized == observed) return Versus::Tie;
  if (std::isinf(randomized) || std::isinf(observed))
    return randomized > observed ? Versus::Above : Versus::Below;
  if (std::isinf(scale)) return Versus::Undefined;
  const T diff = randomized - observed;
  if (std::fabs(diff) <= tolerance * std::fabs(scale)) return Versus::Tie;
  return diff > 0 ? Versus::Above : Versus::Below;
}

// The statistic's own magnitude (the larger of the two) as its scale, with
// kTieTolerance of its type.
template <typename T>
Versus versusObserved(T randomized, T observed) {
  const T scale = std::isinf(randomized) || std::isinf(observed)
                      ? T(0)
                      : std::max(std::fabs(randomized), std::fabs(observed));
  return versusObserved(randomized, observed, scale, kTieTolerance<T>);
}

// "Equal to or larger than the observed", ties allowing for rounding.
template <typename T>
bool atLeastObserved(T randomized, T observed) {
  const Versus v = versusObserved(randomized, observed);
  return v == Versus::Tie || v == Versus::Above;
}
template <typename T>
bool atLeastObserved(T randomized, T observed, T scale, T tolerance) {
  const Versus v = versusObserved(randomized, observed, scale, tolerance);
  return v == Versus::Tie || v == Versus::Above;
}

// "Equal to or smaller than the observed", ties allowing for rounding.
template <typename T>
bool atMostObserved(T randomized, T observed) {
  const Versus v = versusObserved(randomized, observed);
  return v == Versus::Tie || v == Versus::Below;
}
template <typename T>
bool atMostObserved(T randomized, T observed, T scale, T tolerance) {
  const Versus v = versusObserved(randomized, observed, scale, tolerance);
  return v == Versus::Tie || v == Versus::Below;
}

}  // namespace fw::eng
