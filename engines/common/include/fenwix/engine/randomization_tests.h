// The randomization tests of the engines, one line each: the statistic that each
// compares with the observed one and the precision that statistic truly has, from which
// its ties are decided. An engine compares through its line (`randomizationTest` of a
// name not listed does not compile), and tests/randomization_ties_test.cpp runs every
// line on data whose arrangements tie in exact arithmetic, at every scale.
#pragma once

#include <string_view>

#include "fenwix/engine/exact_data.h"
#include "fenwix/engine/ties.h"

namespace fw::eng {

// The precision a randomized statistic has, and with it the rule for its ties. Under
// every rule each run is counted: below the observed value, tied with it or above it.
enum class TiePrecision {
  // A count: two values tie only when they are equal.
  WholeCounts,
  // Computed from the data's decimal values (exact_data.h): a tie is a difference within
  // the absolute rounding bound that the statistic derives from its own computation,
  // which the caller gives (the two values' bounds together), and never beyond
  // kWidestTie of the statistic's scale (ties.h). Values that tie in exact arithmetic of the
  // data as typed always tie; values that differ by more than rounding can move them, or
  // by more than kWidestTie, never do. Where the bounds in double neither order a run
  // against the observed value nor fit within kWidestTie (decides(), ties.h; the observed
  // value's own, decisive()) the test computes the value again more accurately before
  // comparing.
  RoundingBound,
  // An iteration's result (a stress) as it is; all at or below `scale` tie, as perfect fits.
  PerfectFit,
};

struct RandomizationTest {
  std::string_view engine;     // the engine that runs it
  std::string_view statistic;  // what it compares with the observed value
  TiePrecision precision;
};

inline constexpr RandomizationTest kRandomizationTests[] = {
    {"MATCORR", "Z, the sum of the cross products of the two distance matrices",
     TiePrecision::RoundingBound},
    {"FIDELITY", "the largest indicator value of each column", TiePrecision::RoundingBound},
    {"PERMANOVA",
     "the pseudo-F ratio of each term, in every design and in every pairwise contrast, and the "
     "distinct values among the randomized ratios",
     TiePrecision::RoundingBound},
    {"PRINAX", "the eigenvalue and the pseudo-F ratio of each axis", TiePrecision::RoundingBound},
    {"DIRGRAD", "the eigenvalue and the species-environment correlation of axes 1 to 3",
     TiePrecision::RoundingBound},
    {"SCALER", "the stress of each dimensionality", TiePrecision::PerfectFit},
    {"NESTEDNESS", "the discrepancy of each null matrix", TiePrecision::WholeCounts},
};

// The line of `engine`; a name that is not listed stops the compilation.
consteval const RandomizationTest& randomizationTest(std::string_view engine) {
  for (const RandomizationTest& t : kRandomizationTests)
    if (t.engine == engine) return t;
  throw "not a randomization test of kRandomizationTests";
}

// Where a randomized statistic stands against the observed one under the rule of
// `test`. `scale` is, for RoundingBound, the absolute rounding bound of the two values
// together, and `magnitude` the scale of the terms the statistic is formed from where
// they cancel to less than the statistic's values (ties.h; 0 where they cannot); for
// PerfectFit `scale` is the largest value that is a perfect fit; WholeCounts ignores both.
inline Versus versusObserved(const RandomizationTest& test, double randomized, double observed,
                             double scale = 0.0, double magnitude = 0.0) {
  switch (test.precision) {
    case TiePrecision::WholeCounts:
      break;
    case TiePrecision::RoundingBound:
      return versusWithin(randomized, observed, scale, magnitude);
    case TiePrecision::PerfectFit:
      return versusWithin(randomized <= scale ? 0.0 : randomized,
                          observed <= scale ? 0.0 : observed, 0.0);
  }
  return versusWithin(randomized, observed, 0.0);
}

// "Equal to or larger than the observed" and "equal to or smaller" under the rule of `test`.
inline bool atLeastObserved(const RandomizationTest& test, double randomized, double observed,
                            double scale = 0.0, double magnitude = 0.0) {
  const Versus v = versusObserved(test, randomized, observed, scale, magnitude);
  return v == Versus::Tie || v == Versus::Above;
}
inline bool atMostObserved(const RandomizationTest& test, double randomized, double observed,
                           double scale = 0.0, double magnitude = 0.0) {
  const Versus v = versusObserved(test, randomized, observed, scale, magnitude);
  return v == Versus::Tie || v == Versus::Below;
}

}  // namespace fw::eng
