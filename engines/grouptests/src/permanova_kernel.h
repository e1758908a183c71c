// PERMANOVA's analysis of variance on squared distances: the five designs with
// their replicate counts and degrees of freedom, the sums of squares of a grouping
// taken from sums of squared distances over the pairs of rows that share a group
// (the sum of squares of a set about its centroid is the sum of its pairwise
// squared distances over its size), and the shuffles that randomize the groupings.
// Pure computation on spans: no files, no progress, no globals.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "fenwix/engine/distance.h"
#include "fenwix/engine/random.h"
#include "fenwix/engine/randomization_tests.h"

namespace fw::grp::permanova {

// Design codes as the options file holds them. Factor A comes first in every table;
// in the nested designs A is the higher level and B the level nested in it; in the
// blocks design A is the blocks and B the grouping factor.
enum class Design : int {
  OneWay = 1,
  Factorial = 2,
  MixedNested = 3,
  RandomNested = 4,
  Blocks = 5,
};
constexpr bool isDesign(int code) { return code >= 1 && code <= 5; }
constexpr bool isNested(Design d) { return d == Design::MixedNested || d == Design::RandomNested; }
constexpr bool hasSecondFactor(Design d) { return d != Design::OneWay; }

inline constexpr int kMaxTerms = 3;  // A, B (or B within A), interaction

// Replicate counts (whole-number divisions: the designs are balanced), terms and
// degrees of freedom of a design with `rows` rows, a groups of A and b of B.
struct Layout {
  Design design = Design::OneWay;
  int rows = 0, a = 0, b = 1;
  int n = 0;   // rows per cell (per group of A in the one-way design)
  int nA = 0;  // rows per level of A
  int nB = 0;  // rows per level of B
  int terms = 1;
  std::array<int, kMaxTerms> df{};
  int dfResidual = 0;
  // All replicate counts and degrees of freedom positive.
  bool usable() const;
};
Layout layoutOf(Design design, int rows, int a, int b);

// Sums of squares, mean squares and pseudo-F ratios of one grouping, by term in
// table order; only the first `terms` entries are set.
struct Evaluation {
  std::array<double, kMaxTerms> ss{}, ms{}, f{};
  double ssr = 0, msr = 0;
};

// Sum of d(i, j) over all pairs of rows.
double pairTotal(const fw::eng::PackedSquares& d);

// Sums of squared distances within groups, with scratch for one thread. The pairs are
// added in one double accumulator in an order fixed by the partition alone (the later
// row ascending, and for each the earlier rows of its group ascending), so two
// labelings of one partition give the same bits and a tie with the observed ratio is
// a tie.
class PairSums {
 public:
  PairSums(int rows, int groups);
  // Over the pairs with equal labels; labels run 1..groups.
  double within(const fw::eng::PackedSquares& d, std::span<const std::int32_t> labels);
  // Over the pairs that agree in both labels (the same cell); B's labels run 1..gb.
  double withinCells(const fw::eng::PackedSquares& d, std::span<const std::int32_t> labelsA,
                     std::span<const std::int32_t> labelsB, int gb);

 private:
  std::vector<std::int32_t> members_, start_, fill_, cells_;
};

// The analysis of variance of the grouping `labelsA`, `labelsB` (B unused one-way);
// `sst` is the total sum of squares, pairTotal / rows.
Evaluation evaluate(const Layout& layout, double sst, const fw::eng::PackedSquares& d,
                    std::span<const std::int32_t> labelsA, std::span<const std::int32_t> labelsB,
                    PairSums& sums);

// PERMANOVA's line in the list of randomization tests: every comparison of ratios, in
// every design and contrast, and the count of distinct randomized ratios, go through it.
inline constexpr const fw::eng::RandomizationTest& kRatioTest =
    fw::eng::randomizationTest("PERMANOVA");

// Whether term k's ratio in `run` reaches the observed one: larger, or equal up to the
// rounding the sums of squares carry. Squared distances computed in double from data
// held in single precision carry the data's rounding, at most kSingleDataTolerance of
// the total sum of squares `sst` in every sum of squares; the ratios are compared
// within what that rounding can move them (ratioScale), so arrangements that tie in
// exact arithmetic reach the observed ratio at every scale of the data.
double ratioScale(const Layout& layout, double sst, const Evaluation& e, int k);
bool reachesObserved(const Layout& layout, double sst, const Evaluation& run,
                     const Evaluation& observed, int k);
// Where a ratio f, with the scale of its rounding, stands against another one under the rule
// of kRatioTest (the larger of the two scales).
fw::eng::Versus compareRatios(double f, double scale, double otherF, double otherScale);

// Work vectors of the shuffles for `rows` rows and up to `cells` cells (a b),
// made once per analysis.
struct ShuffleWork {
  ShuffleWork(int rows, int cells);
  std::vector<std::int32_t> work, list, out, order, offsets, first, label;
};

// Labels a and b (1-based groups) of every row move together to a random row: the
// rows' indices are permuted and row i takes the pair of labels of row index(i).
void shufflePairs(std::span<std::int32_t> labelsA, std::span<std::int32_t> labelsB, ShuffleWork& w,
                  fw::eng::RandomState& random);

// Within each level L = 1..gy of y in turn, the x labels of the rows with y = L are
// permuted among those rows (collected and written back in row order).
void shuffleWithin(std::span<std::int32_t> x, std::span<const std::int32_t> y, int gy,
                   ShuffleWork& w, fw::eng::RandomState& random);

// Whole cells of the nested designs: the cells (i, j), i = 1..gx of x, j = 1..gy of y,
// are listed by their first row; the list is permuted, and every row of the c-th cell
// takes the x label of the cell whose first row the list now holds in place c. Then y
// is renumbered within each new level of x: the cells that now form the level are
// numbered 1, 2, ... in the order of their first rows, and every row takes its cell's
// number. Each cell thus stays whole whether or not its rows lie together; when they
// do, this is the k-th row of the level getting 1 + floor((k - 1) / m), m rows a cell.
void shuffleCells(std::span<std::int32_t> x, std::span<std::int32_t> y, int gx, int gy,
                  ShuffleWork& w, fw::eng::RandomState& random);

}  // namespace fw::grp::permanova
