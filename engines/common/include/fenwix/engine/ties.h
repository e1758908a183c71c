// How a randomization test compares a randomized statistic with the observed one. Every
// run is placed: below the observed value, tied with it, or above it; no outcome leaves a
// run uncounted. Two values tie when they differ by no more than the rounding both can
// carry, which each randomization test derives from its own computation
// (randomization_tests.h, exact_data.h), never from the statistic's magnitude; and never
// when they differ by more than kWidestTie of the statistic's scale: the larger of the
// two values, or the magnitude of the terms it is formed from where they cancel to less
// (a ratio of mean squares of which the numerator is a difference of sums of squares).
// A bound wider than that cannot tell a tie from a real difference: the test decides
// from a more accurate computation (decides() and decisive() say when), and what is still
// wider after it is cut to kWidestTie.
#pragma once

#include <algorithm>
#include <cmath>

namespace fw::eng {

enum class Versus { Below, Tie, Above };

// The widest tie, relative to the statistic's scale. Values a billionth apart (1e-9) are
// different values to every reader of a result, and the tests hold near misses that far
// apart as misses; a tenth of that keeps them apart, and is still a million units of
// double rounding, more than the bounds of the statistics of the field's data at their
// real sizes.
inline constexpr double kWidestTie = 1e-10;

// Whether `bound`, the absolute rounding bound of `value`, decides the value's ties: at
// most half kWidestTie of the statistic's scale (the value, or `magnitude` where that is
// larger), so that two values decided so tie within the two bounds together and never
// beyond kWidestTie. False for a value or bound that is not finite.
inline bool decisive(double value, double bound, double magnitude = 0.0) {
  return std::isfinite(value) &&
         std::fabs(bound) <= 0.5 * kWidestTie * std::max(std::fabs(value), std::fabs(magnitude));
}

// Whether the bounds decide where `value` stands against `other`, each with the absolute
// bound of its rounding: their difference lies beyond the two bounds together, so that
// their order is certain, or the two bounds together lie within kWidestTie of the scale
// (the larger value, or `magnitude`), so that a difference within them is a tie. Where
// they do not, a test computes the values more accurately before it compares them; a
// value that is not finite is placed as it is (versusWithin).
inline bool decides(double value, double bound, double other, double otherBound,
                    double magnitude = 0.0) {
  if (!std::isfinite(value) || !std::isfinite(other)) return true;
  const double bounds = std::fabs(bound) + std::fabs(otherBound);
  if (std::fabs(value - other) > bounds) return true;
  return bounds <=
         kWidestTie * std::max({std::fabs(value), std::fabs(other), std::fabs(magnitude)});
}

// Where a randomized statistic stands against the observed one when the two carry an
// absolute rounding error of at most `bound` together: a tie within the bound but never
// beyond kWidestTie of the larger of the two values and `magnitude` (the scale of the
// terms where the statistic cancels to less than them; 0 where it cannot), above or
// below beyond it. Equal values tie (equal infinities too); an infinity stands above or
// below every finite value. A value that is not a number cannot be placed, so it counts
// as reaching the observed one from either side (a tie): p is never made smaller by a
// run that could not be compared.
inline Versus versusWithin(double randomized, double observed, double bound,
                           double magnitude = 0.0) {
  if (std::isnan(randomized) || std::isnan(observed) || randomized == observed) return Versus::Tie;
  if (!std::isinf(randomized) && !std::isinf(observed)) {
    const double scale =
        std::max({std::fabs(randomized), std::fabs(observed), std::fabs(magnitude)});
    const double widest = std::isfinite(scale) ? kWidestTie * scale : 0.0;
    const double width = std::isnan(bound) ? widest : std::min(std::fabs(bound), widest);
    if (std::fabs(randomized - observed) <= width) return Versus::Tie;
  }
  return randomized > observed ? Versus::Above : Versus::Below;
}

}  // namespace fw::eng
