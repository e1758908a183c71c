// How a randomization test compares a randomized statistic with the observed one.
// Arrangements that tie the observed one mathematically can give a statistic that
// differs from it in the last bits, because their sums were added in another order;
// an exact comparison then counts a tie as a miss and makes p too small. Two values
// count as equal when they differ by no more than kTieTolerance of the larger one.
#pragma once

#include <algorithm>
#include <cmath>

namespace fw::eng {

// Above the rounding of a sum added in another order, below any real difference.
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

// Where a randomized statistic stands against the observed one; Undefined when
// either is not a number.
template <typename T>
Versus versusObserved(T randomized, T observed) {
  if (std::isnan(randomized) || std::isnan(observed)) return Versus::Undefined;
  if (randomized == observed) return Versus::Tie;  // also two equal infinities
  if (std::isinf(randomized) || std::isinf(observed))
    return randomized > observed ? Versus::Above : Versus::Below;
  const T diff = randomized - observed;
  const T scale = std::max(std::fabs(randomized), std::fabs(observed));
  if (std::fabs(diff) <= kTieTolerance<T> * scale) return Versus::Tie;
  return diff > 0 ? Versus::Above : Versus::Below;
}

// "Equal to or larger than the observed", ties allowing for rounding.
template <typename T>
bool atLeastObserved(T randomized, T observed) {
  const Versus v = versusObserved(randomized, observed);
  return v == Versus::Tie || v == Versus::Above;
}

// "Equal to or smaller than the observed", ties allowing for rounding.
template <typename T>
bool atMostObserved(T randomized, T observed) {
  const Versus v = versusObserved(randomized, observed);
  return v == Versus::Tie || v == Versus::Below;
}

}  // namespace fw::eng
