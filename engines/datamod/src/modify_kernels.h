// The numerical kernels of MODIFY: the monotonic transformations of one value, the
// relativizations of one line, ranks with ties averaged, and Beals smoothing with
// the co-occurrence counts computed once. Pure computation in single precision on
// spans: no files, no progress, no report (the engine's operations add those).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace fw::datamod::modify {

// Operation codes of TransOption, as the program stores them.
enum Op : int {
  kPower = 1,
  kLog = 2,
  kArcsine = 3,
  kArcsineSqrt = 4,
  kBeals = 6,
  kGeneralRel = 7,
  kMaximumRel = 8,
  kMeanRel = 10,
  kDeviateRel = 11,
  kBinaryMeanRel = 12,
  kRankRel = 13,
  kBinaryMedianRel = 14,
  kUbiquityRel = 15,
  kInformationRel = 16,
  kTranspose = 18,
  kSample = 19,
  kDeleteSparse = 20,
  kDeleteNamed = 21,
  kConstant = 22,
  kReserved = 23,
  kAppend = 24,
};

// 2/pi rounded to single precision (0.6366197), so that 0 and 1 map to 0 and 1
// under the arcsines: the product with asin(1) in single precision is exactly 1.
inline constexpr float kTwoOverPi = static_cast<float>(0.63661977236758134);

// Codes 1 to 4 on one value; the caller has made the checks of its code.
float powerOf(float x, float p);  // 0 stays 0, else |x|^p
float log10Of(float x);           // x > 0
float arcsineOf(float x);         // 0 <= x <= 1
float arcsineSqrtOf(float x);     // 0 <= x <= 1

// Ranks of the values within the line, 1..n; a run of equal values shares the mean
// of its positions in ascending order.
void rankLine(std::span<const float> x, std::span<float> ranks);
void rankLine(std::span<const double> x, std::span<float> ranks);

// A line's failure: the code to report (0 none).
struct LineResult {
  int code = 0;
  bool emptyWarning = false;  // information function of a line without positive values
};

// One relativization of a line of n values. `p` is RelPValue for code 7;
// `positives` the number of values > 0 in the whole matrix for codes 15 and 16. Codes 10
// to 14 (centring, standard deviates, ranks and their binary forms) take the values as
// typed, `typed` (the line's values, typed_values.h; empty: the singles' decimals).
// Refusals, as fw::fmt::RelativizedLineRefusal gives them: 27 (code 7, zero sum), 63
// (code 8, no value above 0; code 11, zero spread around a zero mean), 26 (code 11, zero
// spread around a non-zero mean or a single value). Nothing is changed when a refusal is
// returned.
LineResult relativizeLine(int op, std::span<float> x, float p, std::int64_t positives,
                          std::span<const double> typed = {});

// Beals smoothing of a matrix held row by row (rows x cols). `unitsAreRows`: rows are
// sample units and columns species; otherwise rows are species and columns units.
// Writes the smoothed values into `out` (same shape). Returns -1 on success, or the
// 0-based index of the first sample unit without any value > 0 (nothing written).
// Throws std::bad_alloc when the species-by-species counts cannot be held.
class BealsSmoother {
 public:
  BealsSmoother(std::span<const float> x, int rows, int cols, bool unitsAreRows);
  int units() const { return units_; }
  int species() const { return species_; }
  // The number of species present (> 0) in unit u.
  int richness(int u) const;
  // The smoothed values of unit u (species order) into `b`; false for an empty unit.
  bool smoothUnit(int u, std::span<float> b) const;

 private:
  float value(int unit, int sp) const;
  std::span<const float> x_;
  int cols_;
  bool unitsAreRows_;
  int units_, species_;
  std::vector<float> n_;  // N_k: units holding species k
  std::vector<float> m_;  // M_jk: units where x(h,j) * x(h,k) > 0, species_ x species_
};

}  // namespace fw::datamod::modify
