// How a randomization test compares a randomized statistic with the observed one: two
// values tie when they differ by no more than the rounding they can carry, which the
// caller gives as a scale and a tolerance (rounding per unit of scale). Each randomization
// test derives that rounding from its own computation (randomization_tests.h,
// exact_data.h), never from the statistic's magnitude.
#pragma once

#include <algorithm>
#include <cmath>

namespace fw::eng {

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

}  // namespace fw::eng
