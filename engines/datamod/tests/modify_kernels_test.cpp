// MODIFY's kernels against values computed independently: base R and vegan
// (tests/reference/modify_vegan.R and its output modify_vegan.txt) on a 5 x 4
// fixture, and small lines worked out by hand.
#include "modify_kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fw_test.h"

namespace {

using namespace fw::datamod::modify;

// These dimensions and the twenty values of kX belong together: every index below is computed as
// row * kCols + column, so a value added to kX without a change here would shift or drop cells.
constexpr int kRows = 5, kCols = 4;
// The fixture of the reference script, row by row.
const std::vector<float> kX = {1, 0, 3, 5, 2, 2, 0, 3, 0, 4, 1, 5, 5, 1, 0, 1, 3, 0, 2, 0.5f};

// Each line is a label followed by its numbers, split at blanks. A label given twice would keep
// only its last line, because the map entry is assigned and not added to.
std::map<std::string, std::vector<double>> readReference() {
  std::istringstream in(
      fwtest::readFile(fwtest::sourceDir() / "engines/datamod/tests/reference/modify_vegan.txt"));
  std::map<std::string, std::vector<double>> ref;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string label;
    fields >> label;
    std::vector<double> v;
    // Reading stops at the first field that is not a number, so a damaged line yields a shorter
    // vector, which the size comparison in expectClose then reports.
    for (double d; fields >> d;) v.push_back(d);
    ref[label] = v;
  }
  return ref;
}

// Single precision against double: a few units in the last place of the larger value.
void expectClose(const std::vector<float>& got, const std::vector<double>& want,
                 const std::string& label) {
  // The sizes must agree before want[k] is indexed. A fatal assertion leaves only this function,
  // so the caller goes on to the next label.
  ASSERT_EQ(got.size(), want.size()) << label;
  // The tolerance is relative above 1 and absolute below it: a wanted 5 allows 2e-6, a wanted 0.01
  // still allows 4e-7.
  for (std::size_t k = 0; k < got.size(); ++k)
    EXPECT_NEAR(got[k], want[k], 4e-7 * std::max(1.0, std::fabs(want[k])))
        << label << " value " << k;
}

// Cell (i, j) moves from i * cols + j to j * rows + i. In the 5 x 4 fixture the 5 at row 0, column
// 3 goes from index 3 to index 15.
std::vector<float> transposed(const std::vector<float>& x, int rows, int cols) {
  std::vector<float> t(x.size());
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j)
      t[static_cast<std::size_t>(j) * rows + i] = x[static_cast<std::size_t>(i) * cols + j];
  return t;
}

// Relativizes the lines of a rows x cols block held row by row.
std::vector<float> relativizeRows(int op, std::vector<float> x, int rows, int cols, float p) {
  // The positive values of the whole block are counted before any line is changed, 15 for the
  // fixture. Counting inside the loop would mix in results already written over their input.
  std::int64_t positives = 0;
  for (float v : x)
    if (v > 0.0f) ++positives;
  for (int i = 0; i < rows; ++i) {
    // The span points into x, so each line is rewritten in place. Since x was taken by value, kX
    // itself stays as it was for the next operation.
    const LineResult r = relativizeLine(
        op, std::span<float>(x.data() + static_cast<std::size_t>(i) * cols, cols), p, positives);
    EXPECT_EQ(r.code, 0) << "op " << op << " line " << i;
  }
  return x;
}

// Columns are handled by turning the block to 4 x 5, relativizing its lines and turning it back,
// so the result always has the row-by-row layout of kX, whichever direction was asked for.
std::vector<float> relativizeBy(int op, bool columns, float p = 0.0f) {
  if (!columns) return relativizeRows(op, kX, kRows, kCols, p);
  return transposed(relativizeRows(op, transposed(kX, kRows, kCols), kCols, kRows, p), kCols,
                    kRows);
}

// Scale and shift are applied before f, to bring the fixture into its domain: 1/6 takes the
// largest value, 5, below 1 for the arcsines, and a shift of 1 turns zeros into log10(1) = 0.
std::vector<float> each(float (*f)(float), float scale = 1.0f, float shift = 0.0f) {
  std::vector<float> y;
  for (float v : kX) y.push_back(f(v * scale + shift));
  return y;
}

// The same kX is read either as 5 units by 4 species or as 4 units by 5 species. Each smoothed
// unit is put back along its own row or column, so the output compares cell by cell with the
// reference.
std::vector<float> beals(bool unitsAreRows) {
  const BealsSmoother sm(kX, kRows, kCols, unitsAreRows);
  std::vector<float> out(kX.size());
  const int species = sm.species();
  for (int u = 0; u < sm.units(); ++u) {
    std::vector<float> b(static_cast<std::size_t>(species));
    EXPECT_TRUE(sm.smoothUnit(u, b));
    for (int k = 0; k < species; ++k) {
      const std::size_t at = unitsAreRows ? static_cast<std::size_t>(u) * kCols + k
                                          : static_cast<std::size_t>(k) * kCols + u;
      out[at] = b[static_cast<std::size_t>(k)];
    }
  }
  return out;
}

// The loop at the end walks the computed results, so a label missing from the reference file
// fails, while a reference line that nothing here computes goes unnoticed. The assertion on the
// label comes first because ref.at would throw.
TEST(ModifyKernels, AgreeWithTheReferenceComputations) {
  const auto ref = readReference();
  std::map<std::string, std::vector<float>> got;
  got["power0"] = each([](float v) { return powerOf(v, 0.0f); });
  got["power0.5"] = each([](float v) { return powerOf(v, 0.5f); });
  got["power3"] = each([](float v) { return powerOf(v, 3.0f); });
  got["log10plus1"] = each(log10Of, 1.0f, 1.0f);
  got["arcsine"] = each(arcsineOf, 1.0f / 6.0f);
  got["arcsinesqrt"] = each(arcsineSqrtOf, 1.0f / 6.0f);
  for (const bool columns : {false, true}) {
    const std::string tag = columns ? "_cols" : "_rows";
    got["total" + tag] = relativizeBy(kGeneralRel, columns, 1.0f);
    got["normalize" + tag] = relativizeBy(kGeneralRel, columns, 2.0f);
    got["power0.5" + tag] = relativizeBy(kGeneralRel, columns, 0.5f);
    got["max" + tag] = relativizeBy(kMaximumRel, columns);
    got["center" + tag] = relativizeBy(kMeanRel, columns);
    got["standardize" + tag] = relativizeBy(kDeviateRel, columns);
    got["binarymean" + tag] = relativizeBy(kBinaryMeanRel, columns);
    got["rank" + tag] = relativizeBy(kRankRel, columns);
    got["binarymedian" + tag] = relativizeBy(kBinaryMedianRel, columns);
    got["ubiquity" + tag] = relativizeBy(kUbiquityRel, columns);
    got["information" + tag] = relativizeBy(kInformationRel, columns);
  }
  got["beals_units_rows"] = beals(true);
  got["beals_species_rows"] = beals(false);
  for (const auto& [label, values] : got) {
    ASSERT_TRUE(ref.count(label)) << label;
    expectClose(values, ref.at(label), label);
  }
}

TEST(ModifyKernels, TransformationsByHand) {
  // The arcsine results are scaled by 2/pi to run from 0 to 1: asin(0.5) is pi/6, which gives 1/3,
  // and asin(sqrt(0.5)) is pi/4, which gives 0.5. Power 0 means presence, so 0 stays 0 where
  // std::pow(0, 0) would give 1.
  EXPECT_EQ(powerOf(-2.0f, 3.0f), 8.0f);  // the sign is dropped
  EXPECT_EQ(powerOf(0.0f, 0.0f), 0.0f);
  EXPECT_EQ(powerOf(-4.0f, 0.0f), 1.0f);
  EXPECT_EQ(arcsineOf(1.0f), 1.0f);
  EXPECT_EQ(arcsineOf(0.0f), 0.0f);
  EXPECT_NEAR(arcsineOf(0.5f), 1.0f / 3.0f, 1e-7);
  EXPECT_NEAR(arcsineSqrtOf(0.5f), 0.5f, 1e-7);
  EXPECT_EQ(arcsineSqrtOf(1.0f), 1.0f);
}

struct LineCase {
  const char* name;
  int op;
  std::vector<float> in;
  float p;
  // Positive values in the whole matrix, not in this line. Only the ubiquity and information cases
  // depend on it: with 12 in all and 3 in the line {1, 0, 2, 4}, U is 3/12 and every value is
  // multiplied by 0.25.
  std::int64_t positives;
  std::vector<float> want;  // empty: refused with `code`
  int code;
};

class Lines : public ::testing::TestWithParam<LineCase> {};

// The line is copied because relativizeLine writes into it. The untouched c.in then shows whether
// a refusal came before the first write.
TEST_P(Lines, GiveTheHandValues) {
  const LineCase& c = GetParam();
  std::vector<float> x = c.in;
  const LineResult r = relativizeLine(c.op, x, c.p, c.positives);
  EXPECT_EQ(r.code, c.code);
  if (c.code != 0)
    EXPECT_EQ(x, c.in) << "a refused line is left as it was";
  else
    for (std::size_t j = 0; j < x.size(); ++j) EXPECT_NEAR(x[j], c.want[j], 1e-6) << j;
}

// The deviates divide by n - 1: {1e19, 2e19, 3e19} has squared deviations summing to 2e38, half of
// that is 1e38, and its root 1e19 gives -1, 0, 1. A single value leaves n - 1 = 0 and is refused.
// For the squares beyond single precision, 9e38 + 16e38 exceeds the float range, yet its root 5e19
// gives 0.6 and 0.8.
INSTANTIATE_TEST_SUITE_P(
    Relativizations, Lines,
    ::testing::Values(
        LineCase{"RanksShareTies", kRankRel, {5, 3, 5, 1}, 0, 0, {3.5f, 2, 3.5f, 1}, 0},
        LineCase{"RanksOfThreeEqual", kRankRel, {2, 2, 2}, 0, 0, {2, 2, 2}, 0},
        LineCase{"MedianTakesTheMiddleValue",
                 kBinaryMedianRel,
                 {1, 2, 3, 4, 5},
                 0,
                 0,
                 {0, 0, 1, 1, 1},
                 0},
        // A constant line has no value above its median: an empty plot stays empty.
        LineCase{"MedianOfAnEmptyLine", kBinaryMedianRel, {0, 0, 0, 0}, 0, 0, {0, 0, 0, 0}, 0},
        LineCase{"MedianOfAConstantLine", kBinaryMedianRel, {3, 3, 3}, 0, 0, {0, 0, 0}, 0},
        // Ties elsewhere keep the rank rule: the three 5s share rank 3, above 2.
        LineCase{"MedianTiedAtTheTop", kBinaryMedianRel, {1, 5, 5, 5}, 0, 0, {0, 1, 1, 1}, 0},
        LineCase{"MedianOneSpeciesInAPlot", kBinaryMedianRel, {0, 0, 0, 2}, 0, 0, {0, 0, 0, 1}, 0},
        LineCase{"MeanValueItselfIsZero", kBinaryMeanRel, {1, 2, 3}, 0, 0, {0, 0, 1}, 0},
        LineCase{"GeneralSkipsZeros", kGeneralRel, {0, 3, 4}, 2, 0, {0, 0.6f, 0.8f}, 0},
        LineCase{"GeneralNegativeWithTwo", kGeneralRel, {-3, 4}, 2, 0, {-0.6f, 0.8f}, 0},
        LineCase{"GeneralZeroSum", kGeneralRel, {0, 0}, 1, 0, {}, 27},
        // Sums beyond single precision, and squares below it: the result still fits.
        LineCase{"GeneralSquaresBeyondSingle", kGeneralRel, {3e19f, 4e19f}, 2, 0, {0.6f, 0.8f}, 0},
        LineCase{"GeneralTotalBeyondSingle", kGeneralRel, {1e38f, 3e38f}, 1, 0, {0.25f, 0.75f}, 0},
        LineCase{
            "GeneralSquaresUnderflow", kGeneralRel, {0, 3e-31f, 4e-31f}, 2, 0, {0, 0.6f, 0.8f}, 0},
        LineCase{
            "DeviatesSquaresBeyondSingle", kDeviateRel, {1e19f, 2e19f, 3e19f}, 0, 0, {-1, 0, 1}, 0},
        LineCase{
            "DeviatesSquaresUnderflow", kDeviateRel, {3e-31f, 1e-31f, 2e-31f}, 0, 0, {1, -1, 0}, 0},
        LineCase{"DeviatesTinyConstantLine", kDeviateRel, {1e-31f, 1e-31f}, 0, 0, {}, 26},
        LineCase{"MaximumAllNegative", kMaximumRel, {-1, -2}, 0, 0, {}, 63},
        LineCase{"DeviateConstantLine", kDeviateRel, {2, 2, 2}, 0, 0, {}, 26},
        LineCase{"DeviateZeroLine", kDeviateRel, {0, 0, 0}, 0, 0, {}, 63},
        LineCase{"DeviateSingleValue", kDeviateRel, {4}, 0, 0, {}, 26},
        LineCase{"UbiquityQuarter", kUbiquityRel, {1, 0, 2, 4}, 0, 12, {0.25f, 0, 0.5f, 1}, 0},
        // U = 1/2: I = ln 2.
        LineCase{
            "InformationHalf", kInformationRel, {1, 0, 2}, 0, 4, {0.6931472f, 0, 1.3862944f}, 0},
        LineCase{
            "InformationAllPositivesTakesLimitZero", kInformationRel, {1, 2}, 0, 2, {0, 0}, 0}),
    [](const auto& tc) { return std::string(tc.param.name); });

// None of the five positive values lies in this line, so U = 0 and its logarithm does not exist.
// That is a warning with code 0, not a refusal, so the caller has to look at emptyWarning as well
// as at the code.
TEST(ModifyKernels, InformationOfAnEmptyLineWarnsAndGivesZeros) {
  std::vector<float> x = {0, 0, 0};
  const LineResult r = relativizeLine(kInformationRel, x, 0, 5);
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(r.emptyWarning);
  EXPECT_EQ(x, (std::vector<float>{0, 0, 0}));
}

// Units as rows: species 0 in every unit, species 3 in none.
TEST(ModifyKernels, BealsEdgeValuesByHand) {
  const std::vector<float> x = {7, 1, 1, 0,  //
                                2, 0, 3, 0,  //
                                5, 2, 0, 0};
  const BealsSmoother sm(x, 3, 4, true);
  std::vector<float> b(4);
  // Species 0 occurs with each species as often as that species occurs at all, so every ratio
  // averaged for it is 1. Species 3 shares no unit with anything, so its ratios are all 0.
  for (int u = 0; u < 3; ++u) {
    ASSERT_TRUE(sm.smoothUnit(u, b));
    EXPECT_EQ(b[0], 1.0f) << "a species present everywhere";
    EXPECT_EQ(b[3], 0.0f) << "a species present nowhere";
  }
  // Unit 2 holds species 0 and 1: N = (3, 2); M_j0 = (3, 2, 2), M_j1 = (2, 2, 1).
  ASSERT_TRUE(sm.smoothUnit(2, b));
  // The smoothed value averages M_jk / N_j over the species j that the unit holds: (2/3 + 2/2) / 2
  // = 0.8333 for species 1, and (2/3 + 1/2) / 2 = 0.5833 for species 2, which the unit itself
  // lacks.
  EXPECT_FLOAT_EQ(b[1], (2.0f / 3 + 2.0f / 2) / 2);
  EXPECT_FLOAT_EQ(b[2], (2.0f / 3 + 1.0f / 2) / 2);
  // Presence only: scaling the data changes nothing.
  std::vector<float> scaled = x;
  for (float& v : scaled) v *= 3.5f;
  const BealsSmoother sm2(scaled, 3, 4, true);
  std::vector<float> b2(4);
  ASSERT_TRUE(sm2.smoothUnit(2, b2));
  EXPECT_EQ(b2, b);
}

// Unit 1 is the row {0, 0}. With a richness of 0 there is nothing to average over, which
// smoothUnit reports by returning false; its neighbours are still smoothed.
TEST(ModifyKernels, BealsRefusesAnEmptyUnit) {
  const std::vector<float> x = {1, 0, 0, 0, 2, 1};
  const BealsSmoother sm(x, 3, 2, true);
  std::vector<float> b(2);
  EXPECT_TRUE(sm.smoothUnit(0, b));
  EXPECT_FALSE(sm.smoothUnit(1, b));
  EXPECT_EQ(sm.richness(1), 0);
}

}  // namespace
