// PERMANOVA's count of arrangements that reach the observed pseudo-F, against an exact
// enumeration in integer arithmetic. Every arrangement that a design's randomization
// can draw (all equally likely) is visited once; the exact side forms the sums of
// squares of integer data as whole numbers over a common denominator and compares the
// ratios by cross-multiplication, so a tie is an equality. The engine's side takes the
// same arrangements through its own squared distances (from the data as single
// precision holds them, at units from 1e-15 to 1e15 and at x 0.0005) and its own rule,
// and must count the same arrangements. The fixtures are built so that arrangements
// other than the observed one tie it exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "fenwix/engine/distance.h"
#include "fw_test.h"
#include "permanova_kernel.h"
#include "permanova_permtest.h"
#include "permanova_report.h"

namespace {

using namespace fw::grp::permanova;
using Labels = std::vector<std::int32_t>;
using Rows = std::vector<std::vector<int>>;
using Wide = __int128;

// dune's units 2 5 6 9 11 14 17 18 19 20 (cover classes of 30 species).
const Rows kDune10 = {
    {3, 0, 0, 2, 0, 3, 4, 0, 0, 0, 0, 4, 0, 0, 0, 0, 5, 0, 4, 7, 0, 0, 0, 0, 5, 0, 5, 0, 0, 0},
    {2, 0, 0, 0, 4, 2, 2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 2, 5, 2, 6, 0, 5, 0, 0, 3, 2, 2, 0, 2, 0},
    {2, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 5, 3, 4, 0, 6, 0, 0, 3, 5, 5, 0, 6, 0},
    {0, 3, 0, 3, 0, 0, 0, 0, 0, 0, 0, 6, 0, 0, 4, 4, 2, 0, 4, 5, 0, 2, 2, 0, 2, 0, 3, 0, 2, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 7, 3, 4, 0, 0, 0, 2, 0, 5, 0, 3, 2, 4, 0},
    {0, 4, 0, 0, 0, 0, 0, 0, 0, 2, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 2, 0, 6, 0, 0, 4},
    {2, 0, 2, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 2, 1, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 3, 0, 0, 0, 0, 3, 5, 0, 2, 1, 6, 0},
    {0, 0, 3, 0, 4, 0, 0, 0, 0, 0, 0, 0, 2, 5, 0, 0, 0, 0, 0, 0, 0, 0, 3, 3, 6, 0, 2, 0, 3, 0},
    {0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0, 0, 0, 4, 0, 0, 5, 2, 0, 0, 0, 4, 3},
};

// Whole-number rows whose values repeat, so that many groupings tie.
const Rows kLine6 = {{0, 1}, {1, 0}, {2, 2}, {3, 1}, {4, 0}, {5, 2}};
const Rows kLine8 = {{0, 0}, {1, 2}, {2, 1}, {3, 3}, {4, 0}, {5, 2}, {6, 1}, {7, 3}};
// Four cells of two rows whose centres are the corners of a square: the cells paired
// along one side tie the cells paired along the other.
const Rows kCells8 = {{0, 0}, {2, 0}, {4, 0}, {6, 0}, {0, 4}, {2, 4}, {4, 4}, {6, 4}};
const Rows kBlocks12 = {{1, 0}, {2, 2}, {3, 1}, {2, 0}, {3, 2}, {4, 1},
                        {1, 2}, {2, 0}, {3, 1}, {2, 2}, {3, 0}, {4, 1}};
// Two groups of three nearly identical replicates far apart: SST / SSR near 2.5e5, and
// no grouping but the observed one ties it.
const Rows kSeparated6 = {{1000, 0}, {1000, 0}, {1000, 1}, {0, 1000}, {0, 1000}, {1, 1000}};
// kLine6 times 1000 with a third variable that is 0, 0, 0, 0, 1, 2: of the groupings
// that tie in kLine6, those that keep the last two units together and those that part
// them now differ by 4 in a within-groups sum of some 1e7, 4e-7 of it (every datum
// still has at most six digits, so its decimal holds in single precision at every
// unit).
const Rows kNear6 = {{0, 1000, 0},    {1000, 0, 0}, {2000, 2000, 0},
                     {3000, 1000, 0}, {4000, 0, 1}, {5000, 2000, 2}};
// kLine8 likewise, for the two-factor designs.
const Rows kNear8 = {{0, 0, 0},    {1000, 2000, 0}, {2000, 1000, 0}, {3000, 3000, 0},
                     {4000, 0, 0}, {5000, 2000, 0}, {6000, 1000, 1}, {7000, 3000, 2}};

// Squared Euclidean distances of whole-number rows, exactly.
std::vector<std::int64_t> exactSquares(const Rows& x) {
  const int n = static_cast<int>(x.size());
  std::vector<std::int64_t> d(static_cast<std::size_t>(n) * (n - 1) / 2);
  for (int i = 1; i < n; ++i)
    for (int j = 0; j < i; ++j) {
      std::int64_t s = 0;
      for (std::size_t k = 0; k < x[0].size(); ++k) {
        const std::int64_t t = x[i][k] - x[j][k];
        s += t * t;
      }
      d[fw::eng::PackedDistances::index(i, j)] = s;
    }
  return d;
}

// The sums of squares of a grouping in units of 1 / L (L a multiple of every divisor).
struct ExactSS {
  std::vector<Wide> ss;  // terms
  Wide ssr = 0;
};

std::int64_t pairSum(const std::vector<std::int64_t>& d, const Labels& key) {
  std::int64_t s = 0;
  for (std::size_t i = 1; i < key.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (key[i] == key[j]) s += d[fw::eng::PackedDistances::index(int(i), int(j))];
  return s;
}

ExactSS exactAnalysis(const Layout& l, const std::vector<std::int64_t>& d, const Labels& a,
                      const Labels& b) {
  const Wide L = Wide(l.rows) * l.n * l.nA * std::max(l.nB, 1);
  std::int64_t total = 0;
  for (std::int64_t v : d) total += v;
  const Wide sst = total * (L / l.rows);
  Labels cells(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) cells[i] = b.empty() ? a[i] : (a[i] - 1) * l.b + b[i];
  ExactSS e;
  switch (l.design) {
    case Design::OneWay:
      e.ssr = pairSum(d, a) * (L / l.n);
      e.ss = {sst - e.ssr};
      break;
    case Design::Factorial: {
      const Wide swA = pairSum(d, a) * (L / l.nA), swB = pairSum(d, b) * (L / l.nB);
      e.ssr = pairSum(d, cells) * (L / l.n);
      e.ss = {sst - swA, sst - swB, 0};
      e.ss[2] = sst - e.ss[0] - e.ss[1] - e.ssr;
      break;
    }
    case Design::MixedNested:
    case Design::RandomNested: {
      const Wide swA = pairSum(d, a) * (L / l.nA);
      e.ssr = pairSum(d, cells) * (L / l.n);
      e.ss = {sst - swA, 0};
      e.ss[1] = sst - e.ss[0] - e.ssr;
      break;
    }
    case Design::Blocks: {
      const Wide swA = pairSum(d, a) * (L / l.nA), swB = pairSum(d, b) * (L / l.nB);
      e.ss = {sst - swA, sst - swB};
      e.ssr = sst - e.ss[0] - e.ss[1];
      break;
    }
  }
  return e;
}

// Term k's ratio of `run` against the observed: -1, 0 (an exact tie) or 1. The degrees of
// freedom are the same in both, so the ratios compare as SS_k / SS_den.
int exactVersus(const Layout& l, const ExactSS& run, const ExactSS& obs, int k) {
  const bool overB = isNested(l.design) && k == 0;
  const Wide denR = overB ? run.ss[1] : run.ssr, denO = overB ? obs.ss[1] : obs.ssr;
  EXPECT_GT(denR, 0);
  EXPECT_GT(denO, 0);
  const Wide lhs = run.ss[k] * denO, rhs = obs.ss[k] * denR;
  return lhs < rhs ? -1 : lhs == rhs ? 0 : 1;
}

// Every arrangement of `x` that permutes its labels among the rows of each level of
// `within` (all rows one level when empty), each distinct arrangement once.
void eachArrangement(Labels x, const Labels& within, const std::function<void(const Labels&)>& f) {
  std::vector<std::vector<std::size_t>> levels;
  for (std::size_t r = 0; r < x.size(); ++r) {
    const std::size_t lv = within.empty() ? 0 : static_cast<std::size_t>(within[r] - 1);
    if (levels.size() <= lv) levels.resize(lv + 1);
    levels[lv].push_back(r);
  }
  std::function<void(std::size_t)> level = [&](std::size_t k) {
    if (k == levels.size()) return f(x);
    std::vector<std::int32_t> v;
    for (std::size_t r : levels[k]) v.push_back(x[r]);
    std::sort(v.begin(), v.end());
    do {
      for (std::size_t i = 0; i < v.size(); ++i) x[levels[k][i]] = v[i];
      level(k + 1);
    } while (std::next_permutation(v.begin(), v.end()));
  };
  level(0);
}

// A design with its data and observed grouping.
struct Grouping {
  Design design;
  const Rows* x;
  Labels a, b;
  int ga, gb;
};

const Grouping kDuneOneWay = {Design::OneWay, &kDune10, {1, 2, 2, 1, 2, 2, 1, 1, 1, 2}, {}, 2, 1};
const Grouping kHalves6 = {Design::OneWay, &kLine6, {1, 2, 1, 2, 1, 2}, {}, 2, 1};
const Grouping kThirds6 = {Design::OneWay, &kLine6, {1, 2, 3, 1, 2, 3}, {}, 3, 1};
const Grouping kSeparatedHalves = {Design::OneWay, &kSeparated6, {1, 1, 1, 2, 2, 2}, {}, 2, 1};
const Grouping kNearHalves = {Design::OneWay, &kNear6, {1, 2, 1, 2, 1, 2}, {}, 2, 1};
const Grouping kNearThirds = {Design::OneWay, &kNear6, {1, 2, 3, 1, 2, 3}, {}, 3, 1};
const Grouping kNearTwoWay = {Design::Factorial,        &kNear8, {1, 1, 1, 1, 2, 2, 2, 2},
                              {1, 2, 1, 2, 1, 2, 1, 2}, 2,       2};
const Grouping kNearNested = {Design::MixedNested,      &kNear8, {1, 1, 1, 1, 2, 2, 2, 2},
                              {1, 1, 2, 2, 1, 1, 2, 2}, 2,       2};
const Grouping kTwoWay8 = {Design::Factorial,        &kLine8, {1, 1, 1, 1, 2, 2, 2, 2},
                           {1, 2, 1, 2, 1, 2, 1, 2}, 2,       2};
const Grouping kNested8 = {Design::MixedNested,      &kLine8, {1, 1, 1, 1, 2, 2, 2, 2},
                           {1, 1, 2, 2, 1, 1, 2, 2}, 2,       2};
const Grouping kNestedCells8 = {Design::MixedNested,      &kCells8, {1, 1, 1, 1, 2, 2, 2, 2},
                                {1, 1, 2, 2, 1, 1, 2, 2}, 2,        2};
const Grouping kBlocks4x3 = {Design::Blocks,
                             &kBlocks12,
                             {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4},
                             {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3},
                             4,
                             3};

struct TieCase : Grouping {
  std::string name;
  int term;  // the term the arrangements test
  // What the randomization moves: A's labels over all rows (one-way), the pairs of
  // labels over all rows (factorial), B within A, A within B (blocks), whole cells
  // among the levels of A (nested).
  enum class Moves { A, Pairs, BWithinA, AWithinB, Cells } moves;
};

// Every arrangement the case's randomization can draw, as the pair of label vectors.
void eachDraw(const TieCase& c, const std::function<void(const Labels&, const Labels&)>& f) {
  switch (c.moves) {
    case TieCase::Moves::A:
      return eachArrangement(c.a, {}, [&](const Labels& a) { f(a, c.b); });
    case TieCase::Moves::Pairs: {
      Labels cell(c.a.size());
      for (std::size_t i = 0; i < cell.size(); ++i) cell[i] = (c.a[i] - 1) * c.gb + c.b[i];
      return eachArrangement(cell, {}, [&](const Labels& cl) {
        Labels a(cl.size()), b(cl.size());
        for (std::size_t i = 0; i < cl.size(); ++i) {
          a[i] = (cl[i] - 1) / c.gb + 1;
          b[i] = (cl[i] - 1) % c.gb + 1;
        }
        f(a, b);
      });
    }
    case TieCase::Moves::BWithinA:
      return eachArrangement(c.b, c.a, [&](const Labels& b) { f(c.a, b); });
    case TieCase::Moves::AWithinB:
      return eachArrangement(c.a, c.b, [&](const Labels& a) { f(a, c.b); });
    case TieCase::Moves::Cells: {
      // The cells in order of first row; each takes a level of A, gb cells a level; B
      // is renumbered within each level of A by the order of its cells.
      std::vector<std::int32_t> cellOf(c.a.size());
      Labels cellA;
      std::vector<std::int32_t> seen(static_cast<std::size_t>(c.ga * c.gb), -1);
      for (std::size_t r = 0; r < c.a.size(); ++r) {
        const std::size_t key = static_cast<std::size_t>((c.a[r] - 1) * c.gb + c.b[r] - 1);
        if (seen[key] < 0) {
          seen[key] = static_cast<std::int32_t>(cellA.size());
          cellA.push_back(c.a[r]);
        }
        cellOf[r] = seen[key];
      }
      return eachArrangement(cellA, {}, [&](const Labels& levelOfCell) {
        std::vector<std::int32_t> number(levelOfCell.size()), count(c.ga + 1, 0);
        for (std::size_t k = 0; k < levelOfCell.size(); ++k) number[k] = ++count[levelOfCell[k]];
        Labels a(c.a.size()), b(c.a.size());
        for (std::size_t r = 0; r < a.size(); ++r) {
          a[r] = levelOfCell[cellOf[r]];
          b[r] = number[cellOf[r]];
        }
        f(a, b);
      });
    }
  }
}

const std::vector<TieCase>& tieCases() {
  using M = TieCase::Moves;
  static const std::vector<TieCase> all = {
      {kDuneOneWay, "one-way 5 + 5 (dune)", 0, M::A},
      {kHalves6, "one-way 3 + 3", 0, M::A},
      {kThirds6, "one-way 2 + 2 + 2", 0, M::A},
      {kTwoWay8, "two-way A", 0, M::Pairs},
      {kTwoWay8, "two-way B", 1, M::Pairs},
      {kTwoWay8, "two-way interaction", 2, M::Pairs},
      {kNested8, "nested B within A", 1, M::BWithinA},
      {kNestedCells8, "nested A, whole cells", 0, M::Cells},
      {kBlocks4x3, "blocks: groups within blocks", 1, M::BWithinA},
      {kBlocks4x3, "blocks: blocks within groups", 0, M::AWithinB},
  };
  return all;
}

// The engine's squared distances of the rows times `unit`, as the data reach it: each
// value in single precision.
fw::eng::PackedSquares engineSquares(const Rows& x, double unit) {
  const int n = static_cast<int>(x.size()), p = static_cast<int>(x[0].size());
  std::vector<float> v;
  for (const auto& row : x)
    for (int k : row) v.push_back(static_cast<float>(k * unit));
  fw::eng::PackedSquares d;
  std::string name;
  const fw::eng::EngineError e = fw::eng::computeSquares(
      fw::eng::DistanceMeasure::Euclidean, fw::eng::DataView::rowMajor(v, n, p), {}, d, name);
  EXPECT_FALSE(e) << e.code;
  return d;
}

// The case's arrangements counted exactly: how many reach the observed ratio, how many
// tie it, how many of those are groupings other than the observed one (not merely its
// labels exchanged), and how many distinct ratios they give.
struct ExactCount {
  std::int64_t arrangements = 0, reached = 0, ties = 0, otherTies = 0, distinct = 0;
};

ExactCount exactCount(const TieCase& c, const Layout& l) {
  const std::vector<std::int64_t> exact = exactSquares(*c.x);
  const ExactSS observed = exactAnalysis(l, exact, c.a, c.b);
  const auto grouping = [](const Labels& a, const Labels& b) {
    std::vector<bool> same;  // which pairs share A, which share B
    for (std::size_t i = 1; i < a.size(); ++i)
      for (std::size_t j = 0; j < i; ++j) {
        same.push_back(a[i] == a[j]);
        if (!b.empty()) same.push_back(b[i] == b[j]);
      }
    return same;
  };
  const std::vector<bool> observedGrouping = grouping(c.a, c.b);
  ExactCount n;
  std::vector<ExactSS> all;
  eachDraw(c, [&](const Labels& a, const Labels& b) {
    all.push_back(exactAnalysis(l, exact, a, b));
    const int v = exactVersus(l, all.back(), observed, c.term);
    ++n.arrangements;
    n.reached += v >= 0;
    n.ties += v == 0;
    n.otherTies += v == 0 && grouping(a, b) != observedGrouping;
  });
  std::sort(all.begin(), all.end(),
            [&](const ExactSS& x, const ExactSS& y) { return exactVersus(l, x, y, c.term) < 0; });
  for (std::size_t i = 0; i < all.size(); ++i)
    n.distinct += i == 0 || exactVersus(l, all[i], all[i - 1], c.term) != 0;
  return n;
}

// The engine's squared distances of the case's rows times `unit` and its observed
// analysis.
struct EngineCase {
  fw::eng::PackedSquares d;
  double sst = 0;
};

EngineCase engineCase(const TieCase& c, double unit) {
  EngineCase e{engineSquares(*c.x, unit)};
  e.sst = pairTotal(e.d) / e.d.items();
  return e;
}

constexpr double kUnits[] = {1.0, 0.0005, 1e-15, 3.7e-8, 1e15, 7.0};

TEST(PermanovaTies, EveryArrangementThatTiesExactlyReachesTheObservedRatio) {
  for (const TieCase& c : tieCases()) {
    SCOPED_TRACE(c.name);
    const Layout l = layoutOf(c.design, static_cast<int>(c.x->size()), c.ga, c.gb);
    ASSERT_TRUE(l.usable());
    const ExactCount n = exactCount(c, l);
    // The fixture is what it claims: groupings other than the observed one tie its
    // ratio exactly.
    ASSERT_GT(n.otherTies, 0) << n.arrangements << " arrangements";
    if (c.name == "one-way 5 + 5 (dune)") {
      EXPECT_EQ(n.arrangements, 252);
      EXPECT_EQ(n.reached, 174);
      EXPECT_EQ(n.ties, 6);
    }
    for (double unit : kUnits) {
      SCOPED_TRACE(unit);
      const EngineCase e = engineCase(c, unit);
      PairSums sums(e.d.items(), c.ga * c.gb);
      const Evaluation obs = evaluate(l, e.sst, e.d, c.a, c.b, sums);
      std::int64_t engine = 0;
      eachDraw(c, [&](const Labels& a, const Labels& b) {
        engine += reachesObserved(evaluate(l, e.sst, e.d, a, b, sums), obs, c.term);
      });
      EXPECT_EQ(engine, n.reached) << "exact p " << n.reached << "/" << n.arrangements;
    }
  }
}

// The count of distinct randomized ratios: with enough runs every arrangement is drawn,
// so the count is that of the distinct exact ratios among all arrangements.
TEST(PermanovaTies, DistinctRatiosAreTheDistinctExactRatios) {
  for (const TieCase& c : tieCases()) {
    SCOPED_TRACE(c.name);
    const Layout l = layoutOf(c.design, static_cast<int>(c.x->size()), c.ga, c.gb);
    const ExactCount n = exactCount(c, l);
    ASSERT_LT(n.distinct, n.arrangements);
    // Each arrangement is missed by 20 draws per arrangement with probability e^-20.
    const int runs = static_cast<int>(20 * n.arrangements);
    for (double unit : kUnits) {
      SCOPED_TRACE(unit);
      const EngineCase e = engineCase(c, unit);
      Labels a = c.a, b = c.b;
      PermInput in;
      in.design = c.design;
      in.d = &e.d;
      in.labelsA = a;
      in.labelsB = b;
      in.a = c.ga;
      in.b = c.gb;
      in.runs = runs;
      fwtest::TempDir dir;
      fw::eng::TextOut out;
      out.open(dir / "out.txt");
      fw::eng::NullProgress progress;
      fw::eng::RandomState random;
      std::int32_t seed = -2024;
      fw::eng::urand(seed, random);
      PermOutcome o;
      ASSERT_FALSE(permtest(in, {&random, &progress, &out, 2}, o));
      EXPECT_EQ(distinctRatios(o, c.term, runs), n.distinct);
    }
  }
}

// Groupings that differ from the observed one by rounding-sized amounts of the data must
// not reach it, and groups far apart tie nothing but their own partition: every
// arrangement counted as exact arithmetic counts it, at every unit.
TEST(PermanovaTies, NearMissesAndSeparatedGroupsCountOnlyTrueTies) {
  using M = TieCase::Moves;
  struct Case {
    const char* name;
    Grouping g;
    int term;
    M moves;
    std::int64_t reached, arrangements;  // worked out by hand where given (else -1)
  };
  const std::vector<Case> cases = {
      // Only the observed partition (either way round) reaches F = 8.99e6: p = 2/20.
      {"separated 3 + 3", kSeparatedHalves, 0, M::A, 2, 20},
      {"near ties 3 + 3", kNearHalves, 0, M::A, -1, 20},
      {"near ties 2 + 2 + 2", kNearThirds, 0, M::A, -1, 90},
      {"near ties two-way A", kNearTwoWay, 0, M::Pairs, -1, 2520},
      {"near ties two-way B", kNearTwoWay, 1, M::Pairs, -1, 2520},
      {"near ties two-way interaction", kNearTwoWay, 2, M::Pairs, -1, 2520},
      {"near ties nested B within A", kNearNested, 1, M::BWithinA, -1, 36},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TieCase tc{c.g, c.name, c.term, c.moves};
    const Layout l = layoutOf(c.g.design, static_cast<int>(c.g.x->size()), c.g.ga, c.g.gb);
    const ExactCount n = exactCount(tc, l);
    EXPECT_EQ(n.arrangements, c.arrangements);
    if (c.reached >= 0) {
      EXPECT_EQ(n.reached, c.reached);
    }
    // The near misses are real: arrangements that tie in kLine6 or kLine8 differ here.
    if (c.g.x != &kSeparated6) {
      TieCase line = tc;
      line.x = c.g.x == &kNear6 ? &kLine6 : &kLine8;
      EXPECT_GT(n.distinct, exactCount(line, l).distinct);
    }
    for (double unit : kUnits) {
      SCOPED_TRACE(unit);
      const EngineCase e = engineCase(tc, unit);
      PairSums sums(e.d.items(), c.g.ga * c.g.gb);
      const Evaluation obs = evaluate(l, e.sst, e.d, c.g.a, c.g.b, sums);
      std::int64_t engine = 0;
      std::vector<Evaluation> all;
      eachDraw(tc, [&](const Labels& a, const Labels& b) {
        all.push_back(evaluate(l, e.sst, e.d, a, b, sums));
        engine += reachesObserved(all.back(), obs, c.term);
      });
      EXPECT_EQ(engine, n.reached) << "exact p " << n.reached << "/" << n.arrangements;
      // The count of distinct ratios among all the arrangements.
      PermOutcome o;
      o.layout = l;
      for (const Evaluation* v : {&obs}) {
        o.frun.insert(o.frun.end(), v->f.begin(), v->f.begin() + l.terms);
        o.fbound.insert(o.fbound.end(), v->fBound.begin(), v->fBound.begin() + l.terms);
      }
      for (const Evaluation& v : all) {
        o.frun.insert(o.frun.end(), v.f.begin(), v.f.begin() + l.terms);
        o.fbound.insert(o.fbound.end(), v.fBound.begin(), v.fBound.begin() + l.terms);
      }
      EXPECT_EQ(distinctRatios(o, c.term, static_cast<int>(all.size())), n.distinct);
    }
  }
}

// Data in three decimals (not binary fractions) of `units` units in `groups` groups of
// `variables` variables, reproducible: k / 1000 with k drawn from 0..9999.
Rows continuousThousandths(int units, int variables, unsigned seed) {
  Rows x(static_cast<std::size_t>(units), std::vector<int>(static_cast<std::size_t>(variables)));
  std::uint64_t state = seed;
  for (auto& row : x)
    for (int& v : row) {
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      v = static_cast<int>((state >> 33) % 10000);
    }
  return x;
}

// On continuous data every randomized ratio that differs from another in exact arithmetic
// is a distinct value: the count equals that of the distinct within-groups sums of the
// runs' groupings (the one-way ratio falls as the sum grows), worked out in integers (in
// units of 1e-6) over the same draws, and p counts the sums not above the observed one.
TEST(PermanovaTies, ContinuousDataGiveAsManyDistinctRatiosAsDistinctExactSums) {
  struct Size {
    int units, groups, runs;
  };
  for (const Size size : {Size{200, 2, 9999}, Size{1000, 4, 999}}) {
    SCOPED_TRACE(size.units);
    const Rows x = continuousThousandths(size.units, 4, 17u + static_cast<unsigned>(size.units));
    const std::vector<std::int64_t> exact = exactSquares(x);
    Labels labels(static_cast<std::size_t>(size.units));
    for (int i = 0; i < size.units; ++i) labels[static_cast<std::size_t>(i)] = i % size.groups + 1;

    const fw::eng::PackedSquares d = engineSquares(x, 0.001);
    Labels engineLabels = labels;
    PermInput in;
    in.d = &d;
    in.labelsA = engineLabels;
    in.a = size.groups;
    in.b = 1;
    in.runs = size.runs;
    fwtest::TempDir dir;
    fw::eng::TextOut out;
    out.open(dir / "out.txt");
    fw::eng::NullProgress progress;
    fw::eng::RandomState random;
    std::int32_t seed = -77;
    fw::eng::urand(seed, random);
    PermOutcome o;
    ASSERT_FALSE(permtest(in, {&random, &progress, &out, 0}, o));

    // The same draws, summed exactly.
    fw::eng::RandomState again;
    seed = -77;
    fw::eng::urand(seed, again);
    Labels work(labels.size());
    // The pairs within groups only, group by group.
    const auto withinSum = [&](const Labels& lab) {
      std::vector<std::vector<int>> members(static_cast<std::size_t>(size.groups));
      for (int i = 0; i < size.units; ++i) members[lab[i] - 1].push_back(i);
      std::int64_t s = 0;
      for (const auto& m : members) {
        const int* rows = m.data();
        for (std::size_t p = 1; p < m.size(); ++p) {
          const std::int64_t* row = exact.data() + fw::eng::PackedDistances::index(rows[p], 0);
          for (std::size_t q = 0; q < p; ++q) s += row[rows[q]];
        }
      }
      return s;
    };
    const std::int64_t observed = withinSum(labels);
    ASSERT_EQ(observed, pairSum(exact, labels));
    std::vector<std::int64_t> sums;
    std::int64_t reached = 1;
    for (int r = 1; r <= size.runs; ++r) {
      fw::eng::permute(labels, work, again);
      sums.push_back(withinSum(labels));
      reached += sums.back() <= observed;
    }
    std::sort(sums.begin(), sums.end());
    const auto distinct = std::unique(sums.begin(), sums.end()) - sums.begin();
    EXPECT_EQ(distinctRatios(o, 0, size.runs), distinct);
    EXPECT_EQ(o.nge[0], reached);
  }
}

}  // namespace
