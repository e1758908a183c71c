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

// A value computed in double precision and the bound of its rounding: it differs from
// what exact arithmetic gives on the data's decimal values by at most `bound`.
struct Bounded {
  double value = 0, bound = 0;
};

// Sums of squares, mean squares and pseudo-F ratios of one grouping, by term in
// table order; only the first `terms` entries are set. fBound holds the rounding bound
// of each ratio (Bounded), from the rounding of the squared distances and of every
// operation that led from them to the ratio.
struct Evaluation {
  std::array<double, kMaxTerms> ss{}, ms{}, f{}, fBound{};
  double ssr = 0, msr = 0;
};

// Sum of d(i, j) over all pairs of rows, each row's pairs added first, in long double.
double pairTotal(const fw::eng::PackedSquares& d);

// Sums of squared distances within groups, with scratch for one thread. Each row's pairs
// with the earlier rows of its group are added (ascending) into the row's own sum, and
// the rows' sums into the total in long double (the later row ascending): an order fixed
// by the partition alone, so two labelings of one partition give the same bits, and a
// rounding bound of a quarter of the largest group's additions in double (a row's part
// keeps four running sums) and the rows' in long double, rather than one per pair.
class PairSums {
 public:
  PairSums(int rows, int groups);
  // Over the pairs with equal labels; labels run 1..groups.
  Bounded within(const fw::eng::PackedSquares& d, std::span<const std::int32_t> labels);
  // Over the pairs that agree in both labels (the same cell); B's labels run 1..gb.
  Bounded withinCells(const fw::eng::PackedSquares& d, std::span<const std::int32_t> labelsA,
                      std::span<const std::int32_t> labelsB, int gb);

 private:
  std::vector<std::int32_t> members_, start_, fill_, cells_;
};

// The analysis of variance of the grouping `labelsA`, `labelsB` (B unused one-way);
// `sst` is the total sum of squares, pairTotal / rows.
Evaluation evaluate(const Layout& layout, double sst, const fw::eng::PackedSquares& d,
                    std::span<const std::int32_t> labelsA, std::span<const std::int32_t> labelsB,
                    PairSums& sums);

// The evaluations of many groupings, with scratch for one thread: the same values, bit
// for bit, as evaluate gives each, but the groupings are taken several at a time through
// the triangle of squares in blocks of rows that stay in the cache, so that each block is
// read from memory once for all of them rather than once per grouping and sum.
class BatchSums {
 public:
  // Groupings that share each block of rows.
  static constexpr int kSetSize = 16;
  BatchSums(int rows, int groups);
  // Grouping s = 0..count-1 has the labels labelsA[s * rows ..] and labelsB[s * rows ..]
  // (B unused one-way); its evaluation goes to out[s].
  void evaluate(const Layout& layout, double sst, const fw::eng::PackedSquares& d,
                const std::int32_t* labelsA, const std::int32_t* labelsB, int count,
                Evaluation* out);

 private:
  int rows_, stride_;
  std::vector<std::int32_t> order_, start_, fill_, cells_;
};

// PERMANOVA's line in the list of randomization tests: every comparison of ratios, in
// every design and contrast, and the count of distinct randomized ratios, go through it.
inline constexpr const fw::eng::RandomizationTest& kRatioTest =
    fw::eng::randomizationTest("PERMANOVA");

// Where a ratio f with the rounding bound `bound` stands against another one: a tie when
// they differ by no more than the two bounds together (values that tie in exact
// arithmetic of the data's decimals cannot differ by more), never otherwise.
fw::eng::Versus compareRatios(double f, double bound, double otherF, double otherBound);
// Whether term k's ratio in `run` reaches the observed one: larger, or a tie.
bool reachesObserved(const Evaluation& run, const Evaluation& observed, int k);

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
