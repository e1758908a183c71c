// Distance measures among the items (normally the sample units) of a data matrix:
// the eight measures, their names, and the kernel that computes every pair once
// into a packed lower triangle. Sums are accumulated in double precision from the
// single-precision data and each distance is rounded to single when stored.
// The kernel reports nothing itself: a failure comes back as an EngineError that
// the caller's run frame writes to the error file.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fenwix/engine/cell_values.h"
#include "fenwix/engine/dataview.h"
#include "fenwix/engine/error.h"
#include "fenwix/engine/steptick.h"
#include "fenwix/options/choices.h"

namespace fw::eng {

// Measure codes as the engines receive them (the settings record keeps them 0-based).
enum class DistanceMeasure : int {
  Sorensen = 1,
  RelativeSorensen = 2,
  Jaccard = 3,
  Euclidean = 4,
  RelativeEuclidean = 5,
  Correlation = 6,
  ChiSquared = 7,
  SquaredEuclidean = 8,
};

// The one conversion from the GUI's 0-based code (settings record, dialogs) to the
// engines' 1-based code. The result may name no measure; the kernel refuses it.
constexpr DistanceMeasure distanceFromGuiCode(int guiCode) {
  return static_cast<DistanceMeasure>(guiCode + 1);
}
constexpr int guiCodeOf(DistanceMeasure m) { return static_cast<int>(m) - 1; }
// Whether `m` names a measure: a measure without its case does not build.
constexpr bool isKnownMeasure(DistanceMeasure m) {
  switch (m) {
    case DistanceMeasure::Sorensen:
    case DistanceMeasure::RelativeSorensen:
    case DistanceMeasure::Jaccard:
    case DistanceMeasure::Euclidean:
    case DistanceMeasure::RelativeEuclidean:
    case DistanceMeasure::Correlation:
    case DistanceMeasure::ChiSquared:
    case DistanceMeasure::SquaredEuclidean:
      return true;
  }
  return false;
}
// The setup dialogs offer every measure, each at its code.
static_assert(isKnownMeasure(distanceFromGuiCode(0)) &&
              isKnownMeasure(distanceFromGuiCode(opt::kDistanceChoices - 1)) &&
              !isKnownMeasure(distanceFromGuiCode(opt::kDistanceChoices)));

// Two forms of the routine. `Full` is the library's current form (the distance
// matrix engines, cluster and group tests). `Pairs` is the earlier form that the NMS
// engines and the Bray-Curtis ordination carry: correlation distance is
// sqrt((1 - r) / 2), Relative Sorensen has its older name, an empty item is always
// error 77, there is no similarity mode, and pairs are visited (2,1), (3,1), (3,2), ...
enum class DistanceForm : int { Full = 1, Pairs = 2 };

inline constexpr int kMeasureNameWidth = 30;

// The measure's name as the result file prints it, padded with blanks to 30
// characters; blank for a code that names no measure.
std::string distanceName(DistanceMeasure m, DistanceForm form = DistanceForm::Full);

// Distances among n items, one value per pair in the order (2,1), (3,1), (3,2),
// (4,1), ...: the pair of 0-based items i > j sits at i(i-1)/2 + j. This is also the
// order of the NMS engines' pair vector.
class PackedDistances {
 public:
  PackedDistances() = default;
  explicit PackedDistances(int n, float diagonal = 0.0f);

  int items() const { return n_; }
  std::size_t pairCount() const { return values_.size(); }
  // Precondition: 0 <= j < i < items().
  static std::size_t index(int i, int j) {
    return static_cast<std::size_t>(i) * static_cast<std::size_t>(i - 1) / 2 +
           static_cast<std::size_t>(j);
  }
  // Any two 0-based items; the diagonal is 0, or 1 for correlation similarities.
  float operator()(int i, int j) const {
    if (i == j) return diagonal_;
    return i > j ? values_[index(i, j)] : values_[index(j, i)];
  }
  float diagonal() const { return diagonal_; }
  std::span<float> values() { return values_; }
  std::span<const float> values() const { return values_; }

  // The full n-by-n matrix stored column by column (both triangles and the diagonal).
  std::vector<float> toSquare() const;

 private:
  int n_ = 0;
  float diagonal_ = 0.0f;
  std::vector<float> values_;
};

// Squared distances in double precision, packed as PackedDistances (the pair of 0-based
// items i > j at PackedDistances::index(i, j)), with the rounding they carry: each held
// square d differs from the square computed in exact arithmetic from the data's decimal
// values by at most relativeRounding() d + absoluteRounding().
class PackedSquares {
 public:
  PackedSquares() = default;
  explicit PackedSquares(int n);

  int items() const { return n_; }
  std::size_t pairCount() const { return values_.size(); }
  static std::size_t index(int i, int j) { return PackedDistances::index(i, j); }
  // Any two 0-based items; the diagonal is 0.
  double operator()(int i, int j) const {
    if (i == j) return 0.0;
    return i > j ? values_[PackedDistances::index(i, j)] : values_[PackedDistances::index(j, i)];
  }
  std::span<double> values() { return values_; }
  std::span<const double> values() const { return values_; }

  double relativeRounding() const { return relative_; }
  double absoluteRounding() const { return absolute_; }
  void setRounding(double relative, double absolute) {
    relative_ = relative;
    absolute_ = absolute;
  }

 private:
  int n_ = 0;
  std::vector<double> values_;
  double relative_ = 0.0, absolute_ = 0.0;
};

struct DistanceOptions {
  DistanceForm form = DistanceForm::Full;
  bool square = false;           // store the square of every distance
  bool similarity = false;       // Full form, correlation only: store r itself, diagonal 1
  bool itemsAreColumns = false;  // Full form: the items are the user's columns (error 76, not 77)
  // The distances are stored as they are, but the caller works with their squares in
  // single precision: the squares must hold too (error 269 or 51 as with `square`).
  bool squaresUsed = false;
};

// True for a distance that single precision cannot carry with its digits: not zero, but
// rounding to a single below the smallest normal one (about 1.2e-38), where it is flushed
// to zero or keeps only a few of its digits. A value a hair below that rounds to it is
// held as any other.
bool belowSingle(double value);

// A distance matrix given as it stands (its triangle, or the full matrix): code 0, or 293
// when a value is not zero but below the normal range of single precision.
EngineError checkGivenDistances(std::span<const float> values);

// The measures that take no negative value: Sorensen, Relative Sorensen, Jaccard and
// chi-squared (their sums and proportions assume abundances).
bool refusesNegativeData(DistanceMeasure measure);

// The data check of those measures, as computeDistances makes it before any pair: code
// 185 when a value of `data` is below 0, otherwise 0. For a caller that measures
// something derived from the data (a composite of rows) rather than the data itself.
EngineError negativeDataCheck(DistanceMeasure measure, const DataView& data);

// What lies beyond single precision when a run stops with error 51: a distance, the square of
// one, the given distance matrix's squares, the sums of squares built on the distances
// (PERMANOVA), or the distances between clusters as they fuse (the cluster analysis).
enum class BeyondSingle { Distance, Square, GivenSquare, SumsOfSquares, Fusion };

// Error 51 with the lines that say which of these left single precision and what to do.
EngineError distanceBeyondSingle(BeyondSingle what);

// Computes every distance among the items of `data` (copied once into columns when
// its items are not contiguous) into `out`, and the measure's name (blank when no pair was
// computed) into `name`. `variableNames` (p names, may be empty) serve the message
// of an empty variable. Returns code 0, or:
//   9 out of memory; 185 negative data with codes 1-3 and 7; 63 code 7 and a column
//   of zeros (number and name of the column); 76/77 an empty item (its number, or 0
//   where the measure cannot say which); 26 correlation of an item without variance;
//   50 cancelled through `tick`; 60 an unknown code once a pair is reached; 51 a
//   distance (or the square of one, with `square` or `squaresUsed`) beyond single
//   precision (the detail lines say so and suggest dividing); 269 a squared Euclidean
//   distance, or the square of a distance with `square` or `squaresUsed`, and 293 any
//   other distance that is not zero but below the normal range of single precision
//   (belowSingle): its digits would be lost, and the statistics built on it wrong.
// `tick` is called once per row of the pair loop: Full form rows 1..n-1 as
// (1, n-1, i), Pairs form rows 2..n as (2, n, i); gaugeTick(ctx.progress()) moves
// the gauge.
// On a failure the pairs computed before the failing one keep their values.
EngineError computeDistances(DistanceMeasure measure, const DataView& data,
                             const DistanceOptions& options, PackedDistances& out,
                             std::string& name, std::span<const std::string> variableNames = {},
                             const StepTick& tick = {});

// The squares of the distances computeDistances gives with `square`, with its checks and
// errors, computed in double precision from the data's decimal values (decimalValue: what
// was typed, not the single's binary value) and held as the pair's sums give them: for
// Euclidean, relative Euclidean and chi-squared the sum of squares itself (no root taken
// and squared back), for the other measures the square of the distance, never rounded to
// single on the way. `out` carries the bound of their rounding (setRounding), from the
// measure's own operations on data of these magnitudes. On a failure `out` holds no items.
EngineError computeSquares(DistanceMeasure measure, const DataView& data,
                           const DistanceOptions& options, PackedSquares& out, std::string& name,
                           std::span<const std::string> variableNames = {},
                           const StepTick& tick = {});

// The distances of computeDistances (Full form) in double precision from the data's
// decimal values (exact_data.h), not rounded to single, each with a bound of its rounding
// against exact arithmetic of the decimals: for a randomization statistic that must tie
// where the data tie. Packed as PackedDistances. The data are those computeDistances
// accepted (its checks come first); a pair that the arithmetic cannot bound (a divisor
// within rounding of zero) has an infinite bound.
struct WideDistances {
  int items = 0;
  double diagonal = 0.0;       // 1 for correlation similarities, else 0
  std::vector<double> values;  // pair i > j at PackedDistances::index(i, j)
  std::vector<double> bounds;

  double value(int i, int j) const {
    if (i == j) return diagonal;
    return values[i > j ? PackedDistances::index(i, j) : PackedDistances::index(j, i)];
  }
  double bound(int i, int j) const {
    if (i == j) return 0.0;
    return bounds[i > j ? PackedDistances::index(i, j) : PackedDistances::index(j, i)];
  }
};
// `tick` is called before each item's pairs, as computeDistances calls it; a true return ends
// the computation with code 50 and no distances. `typed`, where given, holds the values the
// data's cells keep beside their singles (Matrix::values, by the view's element index
// i * itemStride + k * variableStride): those are taken for the decimals of their singles, so
// that 1000060.0027, held as 1000060, keeps its digits.
EngineError computeWideDistances(DistanceMeasure measure, const DataView& data,
                                 const DistanceOptions& options, WideDistances& out,
                                 const StepTick& tick = {}, const CellValues* typed = nullptr);

// The distances of computeDistances, with its checks, refusals, codes and `name`, computed in
// double precision from the values as typed (`typed` and the singles' decimals, as
// computeWideDistances takes them) and each held as single precision holds it. Pair by pair
// in computeDistances' order, each checked on its wide distance; the wide distances are never
// held together; with `options.square` each square taken in double and rounded once. For a
// caller that keeps the distances in single and decides no tie.
EngineError computeTypedDistances(DistanceMeasure measure, const DataView& data,
                                  const DistanceOptions& options, PackedDistances& out,
                                  std::string& name,
                                  std::span<const std::string> variableNames = {},
                                  const StepTick& tick = {}, const CellValues* typed = nullptr);

}  // namespace fw::eng
