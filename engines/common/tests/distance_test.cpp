// The eight distance measures against scipy (tests/reference/distances_scipy.py and
// its committed output), against a naive pair-by-pair evaluation of the formulas,
// and the failures, names, forms and progress rows of the distance kernel.
#include "fenwix/engine/distance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fenwix/engine/cell_values.h"
#include "fenwix/engine/exact_data.h"
#include "fw_test.h"

namespace fw::eng {
namespace {

using M = DistanceMeasure;

// Each distance is rounded to single precision once; the reference is exact to
// double precision, so one single-precision unit covers it (absolute below 1, where
// Jaccard and correlation round an intermediate ratio before subtracting from 1).
constexpr double kSingleRounding = FLT_EPSILON;

// The fixture of the reference script, 6 items by 5 variables, column by column.
const std::vector<float> kRowsOfFixture = {1.0f, 0.0f, 3.5f, 0.3f, 12.0f,  //
                                           0.0f, 2.0f, 4.0f, 0.0f, 7.25f,  //
                                           5.0f, 5.0f, 0.0f, 1.1f, 0.0f,   //
                                           0.5f, 0.0f, 0.0f, 0.0f, 9.0f,   //
                                           2.0f, 3.0f, 1.0f, 4.0f, 5.0f,   //
                                           1.0f, 0.0f, 3.5f, 0.3f, 12.0f};

// The value of item i and variable k moves from rowMajor[i * p + k] to x[k * n + i]. In the 6 by 5
// fixture, item 1's variable 2 (the 4.0, counting from 0) goes from place 7 to place 13. The input
// must hold n times p values, as the size is not checked here.
std::vector<float> columnMajor(const std::vector<float>& rowMajor, int n, int p) {
  std::vector<float> x(rowMajor.size());
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < p; ++k) x[k * n + i] = rowMajor[i * p + k];
  return x;
}

// Turns the committed text into lists of values under their labels, in the order of the file.
// Blank lines and lines that begin with # are skipped, and a label met on a second line has its
// values appended to the first line's, so one measure may span several lines.
std::map<std::string, std::vector<double>> readReference() {
  const std::string text =
      fwtest::readFile(fwtest::sourceDir() / "engines/common/tests/reference/distances_scipy.txt");
  std::map<std::string, std::vector<double>> table;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string label;
    fields >> label;
    // Reading stops at the end of the line or at the first field that is not a number. A label
    // followed by no number gets no entry in the table, which the presence check in the test then
    // reports.
    double v;
    while (fields >> v) table[label].push_back(v);
  }
  return table;
}

// One run against the reference: label is the key in the table and the first part of the test's
// name, and name is the measure's name before it is padded. Two cases may share a label, which
// holds both forms of the measure to the same numbers.
struct ReferenceCase {
  const char* label;
  M measure;
  DistanceForm form;
  bool similarity;
  const char* name;
};

class AgainstScipy : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(AgainstScipy, EveryPairInPairOrder) {
  const ReferenceCase& c = GetParam();
  const auto reference = readReference();
  // Checked before the look-up, so that a label lacking in the reference fails with its own name
  // instead of an exception from at().
  ASSERT_TRUE(reference.count(c.label)) << c.label;
  const std::vector<double>& expected = reference.at(c.label);
  const int n = 6, p = 5;
  const std::vector<float> x = columnMajor(kRowsOfFixture, n, p);
  PackedDistances d;
  std::string name;
  DistanceOptions options;
  options.form = c.form;
  options.similarity = c.similarity;
  const EngineError err =
      computeDistances(c.measure, DataView::columnMajor(x, n, p), options, d, name);
  ASSERT_EQ(err.code, 0);
  // Values are compared by position, so the counts must agree before the loop indexes both lists.
  // Six items make 6 * 5 / 2 = 15 pairs, and the reference line must hold as many.
  ASSERT_EQ(d.pairCount(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k)
    EXPECT_TRUE(fwtest::nearRel(d.values()[k], expected[k], kSingleRounding, 1.0))
        << c.label << " pair " << k;
  // The fixture's first and last rows are the same, so this pair must come out exactly 0 as a
  // distance, or exactly 1 as a similarity. The comparison has no tolerance, unlike the loop
  // above.
  EXPECT_EQ(d.values()[PackedDistances::index(5, 0)], c.similarity ? 1.0f : 0.0f)
      << "identical items: r = 1 exactly after the clamp";
  // The kernel returns names filled with blanks to a fixed width, so "Chi-squared", 11 characters,
  // is compared with 19 blanks after it.
  std::string padded = c.name;
  padded.resize(kMeasureNameWidth, ' ');
  EXPECT_EQ(name, padded);
}

// Correlation in the pairs form has a reference line of its own, while the other measures tested
// in both forms reuse the label of the full form. The expected names differ between the forms for
// relative Sorensen alone.
INSTANTIATE_TEST_SUITE_P(
    Measures, AgainstScipy,
    ::testing::Values(
        ReferenceCase{"sorensen", M::Sorensen, DistanceForm::Full, false, "Sorensen (Bray-Curtis)"},
        ReferenceCase{"relsorensen", M::RelativeSorensen, DistanceForm::Full, false,
                      "Relative Sorensen"},
        ReferenceCase{"jaccard", M::Jaccard, DistanceForm::Full, false, "Jaccard"},
        ReferenceCase{"euclidean", M::Euclidean, DistanceForm::Full, false,
                      "Euclidean (Pythagorean)"},
        ReferenceCase{"releuclidean", M::RelativeEuclidean, DistanceForm::Full, false,
                      "Relative Euclidean"},
        ReferenceCase{"correlation", M::Correlation, DistanceForm::Full, false, "Correlation"},
        ReferenceCase{"correlation_similarity", M::Correlation, DistanceForm::Full, true,
                      "Correlation"},
        ReferenceCase{"chisquared", M::ChiSquared, DistanceForm::Full, false, "Chi-squared"},
        ReferenceCase{"sqeuclidean", M::SquaredEuclidean, DistanceForm::Full, false,
                      "Squared Euclidean"},
        ReferenceCase{"sorensen", M::Sorensen, DistanceForm::Pairs, false,
                      "Sorensen (Bray-Curtis)"},
        ReferenceCase{"relsorensen", M::RelativeSorensen, DistanceForm::Pairs, false,
                      "Relative Sorensen (Kulcynski) "},
        ReferenceCase{"correlation_pairsform", M::Correlation, DistanceForm::Pairs, false,
                      "Correlation"},
        ReferenceCase{"chisquared", M::ChiSquared, DistanceForm::Pairs, false, "Chi-squared"}),
    [](const auto& param) {
      // GoogleTest needs a distinct name for each parameter, and some labels occur in both forms:
      // the suffix gives sorensen_full and sorensen_pairs.
      return std::string(param.param.label) +
             (param.param.form == DistanceForm::Pairs ? "_pairs" : "_full");
    });

// The formulas evaluated pair by pair, each sum over k in order, as the published
// definitions read; the kernel's column-wise accumulation must give the same bits. The
// correlation is that of the values as typed (their decimals), which its centring keeps.
float naiveDistance(M m, const std::vector<float>& x, int n, int p, int i, int j) {
  // Reads column-major data, item r and variable k. Widening a single keeps its binary error (0.1f
  // becomes 0.10000000149...), so the correlation takes the decimal value and the other measures
  // the widened single.
  auto at = [&](int r, int k) {
    const float v = x[k * n + r];
    return m == M::Correlation ? decimalValue(v) : static_cast<double>(v);
  };
  // The totals (ai, aj) and sums of squares (qi, qj) need a pass of their own, because the
  // relative measures below divide by the finished sums within the second pass.
  double ai = 0, aj = 0, qi = 0, qj = 0;
  for (int k = 0; k < p; ++k) {
    ai += at(i, k);
    aj += at(j, k);
    qi += at(i, k) * at(i, k);
    qj += at(j, k) * at(j, k);
  }
  // The second pass gathers in s the one sum that depends on both items; the switch after the loop
  // turns it into the distance. Terms are added in the order of k, since another order could
  // change the last bits.
  double s = 0;
  for (int k = 0; k < p; ++k) {
    const double xi = at(i, k), xj = at(j, k);
    switch (m) {
      case M::Sorensen:
        s += std::fabs(xi - xj);
        break;
      case M::RelativeSorensen:
        s += std::fabs(xi / ai - xj / aj);
        break;
      case M::Jaccard:
        // For Jaccard s is the amount the two items share, not a difference. The final step makes
        // it 1 - s / (ai + aj - s).
        s += std::min(xi, xj);
        break;
      case M::Euclidean:
      case M::SquaredEuclidean:
        s += (xi - xj) * (xi - xj);
        break;
      // Both items are scaled to unit length before they are compared, so (3, 4, 1) and (6, 8, 2)
      // would be at distance zero up to rounding.
      case M::RelativeEuclidean: {
        const double t = xi / std::sqrt(qi) - xj / std::sqrt(qj);
        s += t * t;
        break;
      }
      case M::Correlation:
        s += xi * xj;
        break;
      case M::ChiSquared: {
        // The variable's total over the items, added in item order, weights its squared
        // difference. It is summed again for each pair, which is slow but keeps this function free
        // of any state shared between pairs.
        double ck = 0;
        for (int r = 0; r < n; ++r) ck += at(r, k);
        const double t = xi / ai - xj / aj;
        s += t * t / ck;
        break;
      }
    }
  }
  switch (m) {
    case M::Sorensen:
      return static_cast<float>(s / (ai + aj));
    case M::RelativeSorensen:
      return static_cast<float>(s / 2);
    case M::Jaccard:
      // The ratio is rounded to single before the subtraction. Subtracting in double and rounding
      // once afterwards can give another last bit, and the test that calls this compares for
      // equality.
      return 1.0f - static_cast<float>(s / (ai + aj - s));
    case M::SquaredEuclidean:
      return static_cast<float>(s);
    case M::Correlation: {
      const float r = static_cast<float>((s - ai * aj / p) /
                                         std::sqrt((qi - ai * ai / p) * (qj - aj * aj / p)));
      // The upper clamp keeps a correlation rounded to just above 1 from giving a negative
      // distance. The rest maps r = 1 to 0, r = 0 to 0.5 and r = -1 to 1.
      return (1.0f - std::min(r, 1.0f)) / 2.0f;
    }
    // Euclidean, relative Euclidean and chi-squared arrive here: for these three s is a sum of
    // squares whose root is the distance.
    default:
      return static_cast<float>(std::sqrt(s));
  }
}

// Random data of 37 items and 23 variables go through the kernel, and its 666 pairs are compared
// with naiveDistance without tolerance. A change to the order of additions or to the place of a
// rounding, on either side, can make this fail even where the result is as accurate as before.
TEST(Distances, KernelEqualsPairByPairFormulasBitForBit) {
  const unsigned seed = 4711;
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> value(0.0f, 10.0f);
  std::bernoulli_distribution zero(0.3);
  const int n = 37, p = 23;
  std::vector<float> x(static_cast<std::size_t>(n) * p);
  // About three values in ten become zero, so that pairs with a variable absent from one or both
  // items are met.
  for (float& v : x) v = zero(gen) ? 0.0f : value(gen);
  // Item 0 receives 1 to 23, one value for each variable. That keeps the column totals above zero,
  // which chi-squared divides by, and gives this item the variance correlation needs.
  for (int k = 0; k < p; ++k) x[k * n] = 1.0f + k;  // no empty item or column, some variance
  for (M m : {M::Sorensen, M::RelativeSorensen, M::Jaccard, M::Euclidean, M::RelativeEuclidean,
              M::Correlation, M::ChiSquared, M::SquaredEuclidean}) {
    for (DistanceForm form : {DistanceForm::Full, DistanceForm::Pairs}) {
      // The pairs form of correlation is held to a separate reference in the scipy suite;
      // naiveDistance follows the full form's formula, so a comparison of bits would not apply.
      if (m == M::Correlation && form == DistanceForm::Pairs) continue;
      PackedDistances d;
      std::string name;
      DistanceOptions options;
      options.form = form;
      ASSERT_EQ(computeDistances(m, DataView::columnMajor(x, n, p), options, d, name).code, 0);
      for (int i = 1; i < n; ++i)
        for (int j = 0; j < i; ++j)
          ASSERT_EQ(d(i, j), naiveDistance(m, x, n, p, i, j))
              << "measure " << static_cast<int>(m) << " pair " << i << "," << j << " seed " << seed;
    }
  }
}

// Relative Euclidean is computed from one set of values seen through three kinds of view, and the
// packed results must be equal without tolerance. The access path may therefore not alter the
// order in which an item's variables are summed.
TEST(Distances, EveryLayoutGivesTheSameBits) {
  const int n = 6, p = 5;
  const std::vector<float> x = columnMajor(kRowsOfFixture, n, p);
  // Stored column by column, the items are also the columns of the transposed matrix
  // (variables as rows) kept row by row: a transposed run reads them so.
  std::string name;
  PackedDistances a, b, c;
  ASSERT_EQ(
      computeDistances(M::RelativeEuclidean, DataView::columnMajor(x, n, p), {}, a, name).code, 0);
  ASSERT_EQ(
      computeDistances(M::RelativeEuclidean, DataView::rowMajor(kRowsOfFixture, n, p), {}, b, name)
          .code,
      0);
  // The counts are given as p, n here: x is read as a matrix of p rows and n columns, whose
  // columns are the items. Swapping them would describe 5 items of 6 variables.
  ASSERT_EQ(
      computeDistances(M::RelativeEuclidean, DataView::columnsOfRowMajor(x, p, n), {}, c, name)
          .code,
      0);
  // This form of std::equal takes no end for the second range, so it relies on b, and c below,
  // holding at least as many values as a; the three come from the same six items.
  EXPECT_TRUE(std::equal(a.values().begin(), a.values().end(), b.values().begin()));
  EXPECT_TRUE(std::equal(a.values().begin(), a.values().end(), c.values().begin()));
  // A view that reaches past its data is refused, never read.
  const std::vector<float> shortData(7);
  // Three items of three variables need 9 values and the vector holds 7, so the call must return
  // -10.
  EXPECT_EQ(computeDistances(M::Euclidean, DataView::rowMajor(shortData, 3, 3), {}, a, name).code,
            -10);
}

// The square option on Euclidean must agree with the measure that is squared by definition, and
// toSquare must spread the packed pairs over a full matrix.
TEST(Distances, SquareFlagAndSquareMatrix) {
  const int n = 6, p = 5;
  const std::vector<float> x = columnMajor(kRowsOfFixture, n, p);
  PackedDistances euclid, squared;
  std::string name;
  DistanceOptions square;
  square.square = true;
  ASSERT_EQ(
      computeDistances(M::Euclidean, DataView::columnMajor(x, n, p), square, euclid, name).code, 0);
  ASSERT_EQ(
      computeDistances(M::SquaredEuclidean, DataView::columnMajor(x, n, p), {}, squared, name).code,
      0);
  // Two rounding units are allowed here instead of one, because both sides of the comparison are
  // computed results, each with a rounding of its own.
  for (std::size_t k = 0; k < euclid.pairCount(); ++k)
    EXPECT_TRUE(fwtest::nearRel(euclid.values()[k], squared.values()[k], 2 * kSingleRounding));
  const std::vector<float> full = squared.toSquare();
  ASSERT_EQ(full.size(), 36u);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      // The full matrix holds n * n = 36 values, each pair twice and the diagonal as zero.
      // Symmetry makes the row or column order of the result indistinguishable here.
      EXPECT_EQ(full[j * n + i], full[i * n + j]);
      EXPECT_EQ(full[j * n + i], i == j ? 0.0f : squared(i, j));
    }
}

// The squares of every measure computed from whole numbers typed at several units, against
// the same formulas evaluated in long double from the whole numbers and the unit: each
// square within the rounding bound the matrix gives (relativeRounding d +
// absoluteRounding), and that bound far below the differences data can make (a datum's
// sixth digit, some 1e-6 of it). Taken from the singles' binary values rather than their
// decimals, the squares at x 0.0005 and x 3.7e-8 are some 1e-8 off, and out of bound.
TEST(Distances, SquaresFromDecimalsStayWithinTheirRoundingBound) {
  const int n = 5, p = 4;
  // Small whole numbers, without negatives, chosen so that nothing is refused: the item totals are
  // 11, 7, 19, 7 and 15, the variable totals 12, 13, 18 and 16, and no item is constant, which
  // correlation could not take.
  const std::vector<std::vector<int>> rows = {
      {3, 0, 7, 1}, {1, 4, 0, 2}, {6, 2, 2, 9}, {0, 5, 1, 1}, {2, 2, 8, 3}};
  using L = long double;
  for (const M measure :
       {M::Sorensen, M::RelativeSorensen, M::Jaccard, M::Euclidean, M::RelativeEuclidean,
        M::Correlation, M::ChiSquared, M::SquaredEuclidean}) {
    for (const double unit : {1.0, 0.0005, 1e6, 3.7e-8}) {
      std::ostringstream trace;
      trace << distanceName(measure) << " x " << unit;
      SCOPED_TRACE(trace.str());
      std::vector<float> x;
      std::vector<std::vector<L>> v(n, std::vector<L>(p));
      for (int i = 0; i < n; ++i)
        for (int k = 0; k < p; ++k) {
          // The kernel gets the product rounded to single, while v keeps the whole number times
          // the unit in long double. The gap between the two is what reading the decimals back has
          // to close.
          x.push_back(static_cast<float>(rows[i][k] * unit));
          v[i][k] = static_cast<L>(rows[i][k]) * static_cast<L>(unit);
        }
      PackedSquares d;
      std::string name;
      ASSERT_EQ(computeSquares(measure, DataView::rowMajor(x, n, p), {}, d, name).code, 0);
      // Item totals, item sums of squares and variable totals, all from the long double values,
      // are completed before the pairs, since the formulas below divide by them.
      std::vector<L> a(n, 0), q(n, 0), c(p, 0);
      for (int i = 0; i < n; ++i)
        for (int k = 0; k < p; ++k) {
          a[i] += v[i][k];
          q[i] += v[i][k] * v[i][k];
          c[k] += v[i][k];
        }
      L largest = 0;
      std::vector<L> exact;
      // The exact squares are appended as pairs (1,0), (2,0), (2,1), (3,0) and so on, and later
      // compared with d.values() by position, so this order must stay that of the packed storage.
      for (int i = 1; i < n; ++i)
        for (int j = 0; j < i; ++j) {
          L s = 0, m = 0, xy = 0;
          for (int k = 0; k < p; ++k) {
            const L xi = v[i][k], xj = v[j][k];
            // Jaccard and correlation fall through to the last branch as well, but their s is not
            // used: m, the shared amount, and xy, the sum of products, supply their results below.
            s += measure == M::Sorensen           ? std::fabs(xi - xj)
                 : measure == M::RelativeSorensen ? std::fabs(xi / a[i] - xj / a[j])
                 : measure == M::RelativeEuclidean
                     ? (xi / std::sqrt(q[i]) - xj / std::sqrt(q[j])) *
                           (xi / std::sqrt(q[i]) - xj / std::sqrt(q[j]))
                 : measure == M::ChiSquared
                     ? (xi / a[i] - xj / a[j]) * (xi / a[i] - xj / a[j]) / c[k]
                     : (xi - xj) * (xi - xj);
            m += std::min(xi, xj);
            xy += xi * xj;
          }
          // The value wanted is the square of the distance. For Euclidean, relative Euclidean and
          // chi-squared s is that already; the others are replaced below. For the first two items
          // at unit 1, Sorensen has s = 14 over totals 11 + 7, so its square is (14 / 18)^2, about
          // 0.605.
          L e = s;
          if (measure == M::Sorensen) e = (s / (a[i] + a[j])) * (s / (a[i] + a[j]));
          if (measure == M::RelativeSorensen) e = s * s / 4;
          if (measure == M::Jaccard) e = (1 - m / (a[i] + a[j] - m)) * (1 - m / (a[i] + a[j] - m));
          if (measure == M::Correlation) {
            const L r = (xy - a[i] * a[j] / p) /
                        std::sqrt((q[i] - a[i] * a[i] / p) * (q[j] - a[j] * a[j] / p));
            e = (1 - r) * (1 - r) / 4;
          }
          // This measure's own distance is the sum of squares, so its square is s * s: 70 * 70 =
          // 4900 for the first two items at unit 1.
          if (measure == M::SquaredEuclidean) e = s * s;
          exact.push_back(e);
          largest = std::max(largest, e);
        }
      EXPECT_LT(d.relativeRounding(), 1e-13);
      // The absolute part is judged against the largest square of the run, because the scale
      // varies widely: the first two items' squared Euclidean distance is 70 at unit 1 but about
      // 9.6e-14 at unit 3.7e-8, where a fixed limit would say nothing.
      EXPECT_LT(d.absoluteRounding(), 1e-13 * static_cast<double>(largest));
      for (std::size_t k = 0; k < exact.size(); ++k) {
        const double got = d.values()[k];
        // The permitted error is worked out from the computed square and the matrix's two rounding
        // figures, with a further 1e-17 of the exact square as slack.
        const L bound = d.relativeRounding() * got + d.absoluteRounding() + 1e-17L * exact[k];
        EXPECT_LE(std::fabs(got - exact[k]), bound) << "pair " << k << ": " << got;
      }
    }
  }
}

struct SmallCase {
  const char* name;
  M measure;
  std::vector<float> rowsTwoByThree;  // two items of three variables, row by row
  float expected;
};

class SmallPairs : public ::testing::TestWithParam<SmallCase> {};

TEST_P(SmallPairs, HandValues) {
  const SmallCase& c = GetParam();
  const std::vector<float> x = columnMajor(c.rowsTwoByThree, 2, 3);
  PackedDistances d;
  std::string name;
  ASSERT_EQ(computeDistances(c.measure, DataView::columnMajor(x, 2, 3), {}, d, name).code, 0);
  // EXPECT_FLOAT_EQ accepts four units in the last place. Around zero those units are minute, so
  // the cases that expect 0 leave practically no room for a rounding error.
  EXPECT_FLOAT_EQ(d(1, 0), c.expected);
}

// An empty item is acceptable to Sorensen when the other has a total: the differences sum to 6
// over 0 + 6, which is 1. Items with nothing in common also reach 1: in relSorensenDisjoint the
// profiles (1, 0, 0) and (0, 0.4, 0.6) differ by 2 in all, and half of that is 1.
INSTANTIATE_TEST_SUITE_P(
    Edges, SmallPairs,
    ::testing::Values(
        SmallCase{"sorensenOneEmpty", M::Sorensen, {0, 0, 0, 1, 2, 3}, 1.0f},
        SmallCase{"jaccardDisjoint", M::Jaccard, {1, 0, 0, 0, 2, 3}, 1.0f},
        SmallCase{"jaccardIdentical", M::Jaccard, {1, 5, 2, 1, 5, 2}, 0.0f},
        SmallCase{"relSorensenDisjoint", M::RelativeSorensen, {4, 0, 0, 0, 2, 3}, 1.0f},
        SmallCase{
            "correlationIdentical", M::Correlation, {0.1f, 0.7f, 0.3f, 0.1f, 0.7f, 0.3f}, 0.0f},
        SmallCase{"relEuclideanIdentical", M::RelativeEuclidean, {3, 4, 1, 3, 4, 1}, 0.0f},
        SmallCase{"chiIdentical", M::ChiSquared, {3, 4, 1, 3, 4, 1}, 0.0f},
        // Hand: |1-4|+|2-0|+|3-3| = 5 over totals 6 + 7 = 13.
        SmallCase{"sorensenHand", M::Sorensen, {1, 2, 3, 4, 0, 3}, 5.0f / 13.0f},
        // Hand: W = 1+0+3 = 4; 1 - 4/(13-4).
        SmallCase{"jaccardHand", M::Jaccard, {1, 2, 3, 4, 0, 3}, 1.0f - 4.0f / 9.0f},
        // Hand: r of (1,2,3) and (3,2,1) is -1: distance 1.
        SmallCase{"correlationOpposite", M::Correlation, {1, 2, 3, 3, 2, 1}, 1.0f}),
    [](const auto& param) { return std::string(param.param.name); });

// A refusal and what it must name: number is the 1-based item or variable at fault, or 0 when no
// single one is to blame, and errName is the variable's name where one is given. Code 0 marks
// input that must be accepted.
struct FailureCase {
  const char* name;
  M measure;
  DistanceOptions options;
  std::vector<float> rows;  // n items of 3 variables, row by row
  int code;
  int number;
  std::string errName;
};

class Failures : public ::testing::TestWithParam<FailureCase> {};

// Both entry points are run on the same data and must refuse it alike. The error has to come back
// with no context and not marked as reported, so that a caller can still add its own and report
// it.
TEST_P(Failures, CodeNumberAndName) {
  const FailureCase& c = GetParam();
  // The number of items follows from the data, three values to an item, so a case may hold one,
  // two or three items.
  const int n = static_cast<int>(c.rows.size() / 3);
  const std::vector<float> x = columnMajor(c.rows, n, 3);
  const std::vector<std::string> names = {"ALPHA", "BETA", "GAMMA"};
  PackedDistances d;
  std::string name;
  const EngineError err =
      computeDistances(c.measure, DataView::columnMajor(x, n, 3), c.options, d, name, names);
  EXPECT_EQ(err.code, c.code);
  EXPECT_EQ(err.context, 0);
  EXPECT_EQ(err.row, c.number);
  EXPECT_EQ(err.name, c.errName);
  EXPECT_FALSE(err.reported);
  // The same refusals made on the wide distances, without a pass of their own.
  PackedDistances typed;
  std::string wideName;
  const EngineError checked = computeTypedDistances(c.measure, DataView::columnMajor(x, n, 3),
                                                    c.options, typed, wideName, names);
  EXPECT_EQ(checked.code, c.code);
  EXPECT_EQ(checked.row, c.number);
  EXPECT_EQ(checked.name, c.errName);
  EXPECT_EQ(wideName, name);
}

// With items taken as columns, the full form reports an empty item as 76 where it otherwise
// reports 77. The data keep the same layout in these cases; the option changes the code.
DistanceOptions columns() {
  DistanceOptions o;
  o.itemsAreColumns = true;
  return o;
}
// In the pairs form an empty item is 77 whether or not the items are columns, which the
// pairsFormAlways77 case pins down by passing true.
DistanceOptions pairsForm(bool itemsAreColumns = false) {
  DistanceOptions o;
  o.form = DistanceForm::Pairs;
  o.itemsAreColumns = itemsAreColumns;
  return o;
}

// The cases also fix what is not refused: an unknown measure with a single item gives code 0, as
// there is no pair to compute, and Euclidean accepts a negative value that is 185 for Sorensen,
// Jaccard and chi-squared. When both items of a Sorensen or Jaccard pair are empty the number is
// 0, but relative Sorensen names one item, and which one depends on the order its form checks them
// in.
INSTANTIATE_TEST_SUITE_P(
    Kernel, Failures,
    ::testing::Values(
        FailureCase{"negativeSorensen", M::Sorensen, {}, {1, 2, 3, 1, -2, 3}, 185, 0, ""},
        FailureCase{"negativeJaccard", M::Jaccard, {}, {1, 2, 3, 1, -2, 3}, 185, 0, ""},
        FailureCase{"negativeChi", M::ChiSquared, {}, {1, 2, 3, 1, -2, 3}, 185, 0, ""},
        FailureCase{"emptyColumnChi", M::ChiSquared, {}, {1, 0, 3, 1, 0, 3}, 63, 2, "BETA"},
        FailureCase{"emptyItemChi", M::ChiSquared, {}, {1, 2, 3, 0, 0, 0}, 77, 2, ""},
        FailureCase{"bothEmptySorensen", M::Sorensen, {}, {0, 0, 0, 0, 0, 0, 1, 1, 1}, 77, 0, ""},
        FailureCase{"bothEmptyColumns", M::Sorensen, columns(), {0, 0, 0, 0, 0, 0}, 76, 0, ""},
        FailureCase{
            "pairsFormAlways77", M::Sorensen, pairsForm(true), {0, 0, 0, 0, 0, 0}, 77, 0, ""},
        FailureCase{"bothEmptyJaccard", M::Jaccard, {}, {0, 0, 0, 0, 0, 0}, 77, 0, ""},
        // Full form: pair (1,2) then (1,3): item 3 is the first empty one met.
        FailureCase{
            "relSorensenSecond", M::RelativeSorensen, {}, {1, 2, 3, 4, 5, 6, 0, 0, 0}, 77, 3, ""},
        // Full form: pair (1,2) checks item 1 before item 2.
        FailureCase{"relSorensenFullOrder",
                    M::RelativeSorensen,
                    {},
                    {0, 0, 0, 0, 0, 0, 1, 1, 1},
                    77,
                    1,
                    ""},
        // Pairs form: pair (2,1) checks item 2 before item 1.
        FailureCase{"relSorensenPairsOrder",
                    M::RelativeSorensen,
                    pairsForm(),
                    {0, 0, 0, 0, 0, 0},
                    77,
                    2,
                    ""},
        FailureCase{
            "relEuclideanFirst", M::RelativeEuclidean, columns(), {0, 0, 0, 1, 1, 1}, 76, 1, ""},
        FailureCase{"correlationZeroVariance", M::Correlation, {}, {2, 2, 2, 1, 2, 3}, 26, 0, ""},
        FailureCase{"unknownZero", static_cast<M>(0), {}, {1, 2, 3, 1, 2, 3}, 60, 0, ""},
        FailureCase{"unknownNine", static_cast<M>(9), {}, {1, 2, 3, 1, 2, 3}, 60, 0, ""},
        FailureCase{"unknownOneItem", static_cast<M>(9), {}, {1, 2, 3}, 0, 0, ""},
        FailureCase{"euclideanTakesNegatives", M::Euclidean, {}, {1, -2, 3, 1, 2, 3}, 0, 0, ""}),
    [](const auto& param) { return std::string(param.param.name); });

// Two items (1, 0, 0) and (3, 4, 0) times a scale: by hand, squared Euclidean 20 s^2,
// Euclidean sqrt(20) s, Sorensen 6 / 8. A distance (or its square, where it is squared)
// that is not zero but below the normal range of single precision is refused, as is one
// beyond its largest value; the others keep every digit.
TEST(Distances, MagnitudesSinglePrecisionCannotCarryAreRefused) {
  // The two options differ in what comes back: square returns the squared distance, while
  // squaresUsed returns the distance itself but still refuses it when its square would not fit. At
  // scale 1e-18 the latter gives sqrt(20) * 1e-18; at 1e-22 it is refused although the distance
  // alone would fit.
  DistanceOptions square, squaresUsed;
  square.square = true;
  squaresUsed.squaresUsed = true;
  struct Case {
    const char* name;
    M measure;
    DistanceOptions options;
    double scale;
    int code;
    double expected;  // with code 0
  };
  // The scales sit on either side of single precision's limits, about 1.18e-38 for the smallest
  // normal value and 3.4e38 for the largest. The squared distance is 2e-35 at scale 1e-18, which
  // fits, 2e-43 at 1e-22, too small, and 2e41 at 1e20, too large.
  const Case cases[] = {
      {"squared Euclidean at 1e-30", M::SquaredEuclidean, {}, 1e-30, 269, 0},
      {"squared Euclidean at 1e-22 (subnormal)", M::SquaredEuclidean, {}, 1e-22, 269, 0},
      {"squared Euclidean at 1e-18", M::SquaredEuclidean, {}, 1e-18, 0, 20e-36},
      {"squared Euclidean at 1e20", M::SquaredEuclidean, {}, 1e20, 51, 0},
      {"Euclidean squared at 1e-22", M::Euclidean, square, 1e-22, 269, 0},
      {"Euclidean, squares used, at 1e-22", M::Euclidean, squaresUsed, 1e-22, 269, 0},
      {"Euclidean, squares used, at 1e20", M::Euclidean, squaresUsed, 1e20, 51, 0},
      {"Euclidean at 1e-22", M::Euclidean, {}, 1e-22, 0, std::sqrt(20.0) * 1e-22},
      {"Euclidean, squares used, at 1e-18", M::Euclidean, squaresUsed, 1e-18, 0,
       std::sqrt(20.0) * 1e-18},
      {"Euclidean of subnormal data at 1e-40", M::Euclidean, {}, 1e-40, 293, 0},
      {"Sorensen at 1e-40", M::Sorensen, {}, 1e-40, 0, 0.75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The scale is rounded to single before the items are built, so at 1e-40 the data are
    // subnormal themselves. Euclidean then answers 293, about the data, while Sorensen is a ratio
    // in which the scale cancels.
    const float s = static_cast<float>(c.scale);
    const std::vector<float> x = columnMajor({s, 0, 0, 3 * s, 4 * s, 0}, 2, 3);
    PackedDistances d;
    std::string name;
    const EngineError err =
        computeDistances(c.measure, DataView::columnMajor(x, 2, 3), c.options, d, name);
    EXPECT_EQ(err.code, c.code);
    // A detail text must accompany code 51 and be absent from the other outcomes, success
    // included.
    EXPECT_EQ(err.detail.empty(), c.code != 51) << err.detail;
    PackedDistances typed;
    const EngineError checked =
        computeTypedDistances(c.measure, DataView::columnMajor(x, 2, 3), c.options, typed, name);
    EXPECT_EQ(checked.code, c.code);
    EXPECT_EQ(checked.detail, err.detail);
    if (c.code == 0) {
      EXPECT_TRUE(fwtest::nearRel(d(1, 0), c.expected, 2 * kSingleRounding)) << d(1, 0);
    }
  }
  // Which is beyond single precision, said as it is: the distance itself (squared
  // Euclidean, 20e40), or only its square (the Euclidean distance sqrt(20) 1e20 fits).
  const struct {
    const char* name;
    M measure;
    DistanceOptions options;
    const char* detail;
  } beyond[] = {
      {"squared Euclidean", M::SquaredEuclidean, {}, "A distance is beyond single precision"},
      {"Euclidean, squares used", M::Euclidean, squaresUsed,
       "The square of a distance is beyond single precision"},
      {"Euclidean squared", M::Euclidean, square,
       "The square of a distance is beyond single precision"},
  };
  // The items of the cases above at scale 1e20. The singles can hold them, as the largest is 4e20,
  // but not the sum of their squares.
  const std::vector<float> x = columnMajor({1e20f, 0, 0, 3e20f, 4e20f, 0}, 2, 3);
  for (const auto& c : beyond) {
    SCOPED_TRACE(c.name);
    PackedDistances d;
    std::string name;
    const EngineError err =
        computeDistances(c.measure, DataView::columnMajor(x, 2, 3), c.options, d, name);
    EXPECT_EQ(err.code, 51);
    // rfind with position 0 tests for a prefix, so the wording after these opening words is free
    // to change.
    EXPECT_EQ(err.detail.rfind(c.detail, 0), 0u) << err.detail;
    PackedDistances typed;
    const EngineError checked =
        computeTypedDistances(c.measure, DataView::columnMajor(x, 2, 3), c.options, typed, name);
    EXPECT_EQ(checked.code, 51);
    EXPECT_EQ(checked.detail, err.detail);
  }
}

// The typed distances are the wide distances of computeWideDistances as single precision holds
// them, to the bit, under the name computeDistances gives, for every measure in both forms
// (whose checks go through the pairs in orders of their own) and with values kept beside
// their singles (1e7 + x/10, which a single does not hold); asked for squares, the wide
// distance squared in double and rounded once, as the clustering's squares were.
TEST(Distances, TypedDistancesAreTheWideOnesInSingle) {
  // The generator is used without a distribution: the output of mt19937 is fixed by the standard,
  // so rng() % 50 gives the same data with any library.
  std::mt19937 rng(9);
  constexpr int kItems = 9, kVariables = 5;
  std::vector<float> x(kItems * kVariables);
  // Values run from 0.1 to 7.1, so no item or variable total is zero and nothing is negative.
  for (float& v : x) v = static_cast<float>(rng() % 50) / 7.0f + 0.1f;
  std::vector<float> big(x.size());
  CellValues kept;
  for (std::size_t e = 0; e < x.size(); ++e) {
    // Between 2^23 and 2^24 neighbouring singles are 1 apart, so a value such as 10000012.3 is
    // stored in big as 10000012 and its tenths survive in kept alone. The key e is the value's
    // place in the column-major vector, the same place the view reads.
    const double v = 1e7 + static_cast<double>(rng() % 1000) / 10.0;
    big[e] = static_cast<float>(v);
    kept.keep(e, big[e], v, x.size());
  }
  for (const bool square : {false, true})
    for (const bool offset : {false, true})
      for (const DistanceForm form : {DistanceForm::Full, DistanceForm::Pairs})
        for (int code = 1; code <= 8; ++code) {
          const auto measure = static_cast<M>(code);
          SCOPED_TRACE(distanceName(measure, form) + (offset ? " at 1e7" : "") +
                       (square ? ", squared" : ""));
          const DataView view = DataView::columnMajor(offset ? big : x, kItems, kVariables);
          // Null for the plain data, which has no values kept beside the singles; the kept values
          // belong to big and would be wrong for x.
          const CellValues* typed = offset ? &kept : nullptr;
          DistanceOptions o;
          o.form = form;
          o.square = square;
          PackedDistances single, checked;
          std::string name, checkedName;
          // computeDistances is not handed the kept values, so at 1e7 it works from the rounded
          // singles and is not required to succeed. Its name is compared only when it does.
          const int code1 = computeDistances(measure, view, o, single, name).code;
          WideDistances wide;
          // The wide distances are requested unsquared even when squares are tested, because the
          // expected value is squared below by the test itself.
          DistanceOptions unsquared = o;
          unsquared.square = false;
          ASSERT_EQ(computeWideDistances(measure, view, unsquared, wide, {}, typed).code, 0);
          const EngineError e =
              computeTypedDistances(measure, view, o, checked, checkedName, {}, {}, typed);
          ASSERT_EQ(e.code, 0);
          if (code1 == 0) {
            EXPECT_EQ(checkedName, name);
          }
          for (int i = 1; i < kItems; ++i) {
            for (int j = 0; j < i; ++j) {
              const double w = wide.value(i, j);
              // Squaring happens in double and the cast rounds once. Rounding w first and squaring
              // the single would round twice and could miss the last bit.
              EXPECT_EQ(checked(i, j), static_cast<float>(square ? w * w : w)) << i << "," << j;
            }
          }
        }
}

TEST(Distances, GivenDistancesBelowTheNormalRangeAreRefused) {
  // Zero is a valid distance, and FLT_MIN, the smallest normal single, is the lowest other
  // magnitude accepted.
  const std::vector<float> normal = {0.0f, FLT_MIN, 1e-30f, 3e38f};
  EXPECT_EQ(checkGivenDistances(normal).code, 0);
  const std::vector<float> subnormal = {0.0f, 1.0f, 1e-40f, 2.0f};
  EXPECT_EQ(checkGivenDistances(subnormal).code, 293);
  // The test is on magnitude and leaves zero out: 1e-37 is within the normal range whatever its
  // sign, 1e-39 lies under the limit of about 1.18e-38, and 1e-60 would become zero as a single.
  EXPECT_FALSE(belowSingle(0.0));
  EXPECT_FALSE(belowSingle(-1e-37));
  EXPECT_TRUE(belowSingle(-1e-39));
  EXPECT_TRUE(belowSingle(1e-60));
}

TEST(Distances, FewerThanTwoItemsGiveADiagonalAndABlankName) {
  const std::vector<float> x = {1, 2, 3};
  PackedDistances d;
  // A text left from before, to show that the call overwrites the name with blanks even when there
  // is nothing to compute.
  std::string name = "old";
  DistanceOptions similarity;
  similarity.similarity = true;
  ASSERT_EQ(
      computeDistances(M::Correlation, DataView::columnMajor(x, 1, 3), similarity, d, name).code,
      0);
  EXPECT_EQ(d.items(), 1);
  EXPECT_EQ(d.pairCount(), 0u);
  // The diagonal follows the option: an item's similarity to itself is 1, where a distance would
  // be 0.
  EXPECT_EQ(d(0, 0), 1.0f);
  EXPECT_EQ(name, std::string(kMeasureNameWidth, ' '));
}

TEST(Distances, ProgressRowsOfEachFormAndCancel) {
  const int n = 6, p = 5;
  const std::vector<float> x = columnMajor(kRowsOfFixture, n, p);
  PackedDistances d;
  std::string name;
  std::vector<std::vector<int>> calls;
  // The callback receives the first row, the last row and the current one. Returning false lets
  // the run go on; returning true stops it with code 50.
  auto record = [&](int f, int l, int c) {
    calls.push_back({f, l, c});
    return false;
  };
  ASSERT_EQ(
      computeDistances(M::Sorensen, DataView::columnMajor(x, n, p), {}, d, name, {}, record).code,
      0);
  // Six items need five rows of pairs. The full form counts them 1 to 5, as the item that later
  // ones are compared with, and the pairs form 2 to 6, as the item compared with earlier ones.
  EXPECT_EQ(calls,
            (std::vector<std::vector<int>>{{1, 5, 1}, {1, 5, 2}, {1, 5, 3}, {1, 5, 4}, {1, 5, 5}}));
  calls.clear();
  ASSERT_EQ(computeDistances(M::Sorensen, DataView::columnMajor(x, n, p), pairsForm(), d, name, {},
                             record)
                .code,
            0);
  EXPECT_EQ(calls,
            (std::vector<std::vector<int>>{{2, 6, 2}, {2, 6, 3}, {2, 6, 4}, {2, 6, 5}, {2, 6, 6}}));

  // Cancel at row 3: the pairs of rows 1 and 2 keep their values, later ones stay 0.
  PackedDistances reference;
  ASSERT_EQ(
      computeDistances(M::Euclidean, DataView::columnMajor(x, n, p), {}, reference, name).code, 0);
  // The callback is asked before a row's pairs are computed, so stopping at 3 leaves rows 1 and 2
  // done. d still held the Sorensen distances of the run before, so the zero expected at (2, 5)
  // also shows that old values are cleared.
  const EngineError err = computeDistances(M::Euclidean, DataView::columnMajor(x, n, p), {}, d,
                                           name, {}, [](int, int, int row) { return row == 3; });
  EXPECT_EQ(err.code, 50);
  EXPECT_EQ(d(0, 4), reference(0, 4));
  EXPECT_EQ(d(1, 5), reference(1, 5));
  EXPECT_EQ(d(2, 5), 0.0f);
}

// Keeps the positions the bar is sent, in thousandths, and returns false from both calls so that
// the run is not cancelled.
class RecordingGauge : public ProgressSink {
 public:
  std::vector<int> positions;
  bool update(std::string_view) override { return false; }
  bool gauge(int permille) override {
    positions.push_back(permille);
    return false;
  }
};

TEST(Distances, GaugeTickMovesTheBarOncePerChangedPosition) {
  const int n = 6, p = 5;
  const std::vector<float> x = columnMajor(kRowsOfFixture, n, p);
  PackedDistances d;
  std::string name;
  RecordingGauge gauge;
  ASSERT_EQ(computeDistances(M::Jaccard, DataView::columnMajor(x, n, p), {}, d, name, {},
                             gaugeTick(gauge))
                .code,
            0);
  // Five rows yield four positions: the first row stands at 0, where the bar already is, and the
  // others follow at steps of 1000 / 4.
  EXPECT_EQ(gauge.positions, (std::vector<int>{250, 500, 750, 1000}));
}

// The wide distances of every measure: the single-precision kernel's values to its
// precision; pairs whose distances are equal in exact arithmetic of the typed decimals
// lie within the sum of their bounds, at every unit (items 3 and 4, 5 and 6 are items 1
// and 2 with their variables rotated once and twice: every item and every variable has
// the same total, and each pair's sums run in another order); and a pair moved by a
// millionth of one value lies beyond them.
TEST(Distances, WideDistancesTieWithinTheirBoundsAndNowhereElse) {
  const int n = 6, p = 3;
  for (const M m : {M::Sorensen, M::RelativeSorensen, M::Jaccard, M::Euclidean,
                    M::RelativeEuclidean, M::Correlation, M::ChiSquared, M::SquaredEuclidean})
    for (const double unit : {1.0, 0.0005, 1e-6, 1e6}) {
      SCOPED_TRACE(::testing::Message() << "measure " << static_cast<int>(m) << " unit " << unit);
      for (const bool moved : {false, true}) {
        const double a = 0.3, b = 0.7, c = 0.2, d = 1.1, e = 0.1, f = 0.5;
        // One value of the last item goes from 0.5 to 0.500001. Of the three pairs compared below,
        // this changes the values of items 5 and 6 and leaves those of the other two pairs alone.
        const double g = moved ? 0.500001 : f;
        const std::vector<double> rows = {a, b, c, d, e, f, c, a, b, f, d, e, b, c, a, e, g, d};
        std::vector<float> x(n * p);
        for (int i = 0; i < n; ++i)
          for (int k = 0; k < p; ++k) x[k * n + i] = static_cast<float>(rows[i * p + k] * unit);
        const DataView view = DataView::columnMajor(x, n, p);
        WideDistances wide;
        ASSERT_EQ(computeWideDistances(m, view, {}, wide).code, 0);
        PackedDistances single;
        std::string name;
        ASSERT_EQ(computeDistances(m, view, {}, single, name).code, 0);
        for (int i = 1; i < n; ++i)
          for (int j = 0; j < i; ++j) {
            EXPECT_TRUE(fwtest::nearRel(wide.value(i, j), single(i, j), kSingleRounding, 1.0))
                << i << "," << j;
            // A bound may be zero but not negative, and must stay tiny beside the distance, or the
            // tie test below would pass for distances that really differ.
            EXPECT_GE(wide.bound(i, j), 0.0);
            EXPECT_LT(wide.bound(i, j), 1e-12 * std::max(1.0, std::fabs(wide.value(i, j))));
          }
        // With places from 0, pairs (3, 2) and (5, 4) are set against (1, 0). Two distances count
        // as tied when their gap is no larger than the sum of their two bounds.
        for (const int first : {2, 4}) {
          const double diff = std::fabs(wide.value(1, 0) - wide.value(first + 1, first));
          const double both = wide.bound(1, 0) + wide.bound(first + 1, first);
          // With the value moved, the last pair must be told apart from the first. Nothing is
          // asked of the middle pair then: its own values are unchanged, but the moved value
          // alters a variable's total, which chi-squared divides by, so its tie need not hold for
          // that measure.
          if (moved && first == 4) {
            EXPECT_GT(diff, both);
          } else if (!moved) {
            EXPECT_LE(diff, both) << "pair " << first + 1 << "," << first + 2;
          }
        }
      }
    }
}

// Interface codes count from 0, so the eight measures end at 7 and code 8 must convert to
// something isKnownMeasure rejects. Names are 30 characters wide even for an unknown measure,
// which gives blanks; "Relative Sorensen (Kulcynski)" has 29 characters, hence its one trailing
// blank.
TEST(DistanceCodes, GuiCodeConversionAndNames) {
  EXPECT_EQ(distanceFromGuiCode(0), M::Sorensen);
  EXPECT_EQ(distanceFromGuiCode(7), M::SquaredEuclidean);
  EXPECT_EQ(guiCodeOf(M::Correlation), 5);
  EXPECT_FALSE(isKnownMeasure(distanceFromGuiCode(8)));
  EXPECT_EQ(distanceName(M::ChiSquared), "Chi-squared" + std::string(19, ' '));
  EXPECT_EQ(distanceName(static_cast<M>(0)), std::string(30, ' '));
  EXPECT_EQ(distanceName(M::RelativeSorensen, DistanceForm::Pairs),
            "Relative Sorensen (Kulcynski) ");
}

}  // namespace
}  // namespace fw::eng
