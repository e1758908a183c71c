// Axis ticks and the number formats of the graphs, against the tick table and the
// format rules written out by hand.
#include "fenwix/graph/ticks.h"

#include <gtest/gtest.h>

#include <cmath>

#include "fenwix/graph/number_format.h"

namespace fw::graph {
namespace {

// The tick table as the graphs document it: limit, step and the decimals that a
// range at the limit gets when the caller starts from 0 decimals.
struct TickRow {
  // The limit is the largest range that still takes this step, and it is 8 steps long in each row.
  double limit, step;
  // These do not simply follow the digits of the step: 0.05 gets 2 decimals but 0.01 gets 3. From
  // step 1 upwards none are added.
  int decimals;
};
// Rows must stay in ascending order and match kTickSteps in number, because the test takes row i +
// 1 as the next coarser step.
constexpr TickRow kTable[] = {
    {0.000016, 0.000002, 6},
    {0.00004, 0.000005, 6},
    {0.00008, 0.00001, 6},
    {0.00016, 0.00002, 5},
    {0.0004, 0.00005, 5},
    {0.0008, 0.0001, 5},
    {0.0016, 0.0002, 4},
    {0.004, 0.0005, 4},
    {0.008, 0.001, 3},
    {0.016, 0.002, 3},
    {0.04, 0.005, 3},
    {0.08, 0.01, 3},
    {0.16, 0.02, 2},
    {0.4, 0.05, 2},
    {0.8, 0.1, 1},
    {1.6, 0.2, 1},
    {4, 0.5, 1},
    {8, 1, 0},
    {16, 2, 0},
    {40, 5, 0},
    {80, 10, 0},
    {160, 20, 0},
    {400, 50, 0},
    {800, 100, 0},
    {1600, 200, 0},
    {4000, 500, 0},
    {8000, 1000, 0},
    {16000, 2000, 0},
    {40000, 5000, 0},
    {80000, 10000, 0},
    {160000, 20000, 0},
    {400000, 50000, 0},
    {800000, 100000, 0},
    {1600000, 200000, 0},
    {4000000, 500000, 0},
    {8000000, 1000000, 0},
};

TEST(CalcAxisTicks, EveryRowOfTheTickTable) {
  ASSERT_EQ(std::size(kTable), kTickSteps.size());
  for (std::size_t i = 0; i < std::size(kTable); ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    const TickRow& row = kTable[i];
    // A range of exactly the limit, from 0: 8 steps of this row's step.
    float mn = 0, mx = static_cast<float>(row.limit), range = mx, step = 0;
    int decimals = 0, intervals = 0;
    // Bounds, range, decimals, intervals and step are all passed by reference, and the bounds,
    // range and decimals are inputs as well as results. They therefore need fresh values before
    // each call.
    ASSERT_TRUE(CalcAxisTicks(mn, mx, range, decimals, intervals, step));
    EXPECT_EQ(step, static_cast<float>(row.step));
    EXPECT_EQ(decimals, row.decimals);
    EXPECT_EQ(intervals, 8);
    EXPECT_EQ(mn, 0.0f);
    // The upper bound may differ from the limit in the last digits of a float, hence the relative
    // tolerance. The step is compared exactly.
    EXPECT_NEAR(mx, row.limit, row.limit * 1e-6);
    // A range just above the limit takes the next row's step.
    if (i + 1 < std::size(kTable)) {
      // nextafter gives the smallest float above the limit, which pins the limit as inclusive: a
      // range of 80 takes step 10, the next float above it takes 20. The last row has no
      // successor, so a range past the table is left to the BeyondTable case.
      float a = 0, b = std::nextafter(static_cast<float>(row.limit), 1e9f), r = b, s = 0;
      int d = 0, n = 0;
      ASSERT_TRUE(CalcAxisTicks(a, b, r, d, n, s));
      EXPECT_EQ(s, static_cast<float>(kTable[i + 1].step));
    }
  }
}

struct TickCase {
  const char* name;
  float min, max, range;
  bool ok;
  // The expected results from here on are read for successful cases; a refused case leaves them 0
  // as filler.
  float step, newMin, newMax;
  int intervals, decimals;
};

class CalcAxisTicksCases : public ::testing::TestWithParam<TickCase> {};

TEST_P(CalcAxisTicksCases, ChoosesStepAndWidensBounds) {
  const TickCase& c = GetParam();
  // Step and intervals start at -1, a value no case below expects as a result, so a refused call
  // that wrote to them would show.
  float mn = c.min, mx = c.max, range = c.range, step = -1;
  int decimals = 0, intervals = -1;
  ASSERT_EQ(CalcAxisTicks(mn, mx, range, decimals, intervals, step), c.ok);
  if (!c.ok) {  // nothing changed
    EXPECT_EQ(mn, c.min);
    EXPECT_EQ(mx, c.max);
    // NaN is unequal to itself, so an untouched NaN range needs the second test.
    EXPECT_TRUE(range == c.range || (std::isnan(range) && std::isnan(c.range)));
    EXPECT_EQ(step, -1);
    EXPECT_EQ(intervals, -1);
    EXPECT_EQ(decimals, 0);
    return;
  }
  EXPECT_EQ(step, c.step);
  EXPECT_FLOAT_EQ(mn, c.newMin);
  EXPECT_FLOAT_EQ(mx, c.newMax);
  // On success the range is recomputed from the widened bounds: 75 becomes 80 when 0 to 75 is
  // widened to 0 to 80.
  EXPECT_FLOAT_EQ(range, c.newMax - c.newMin);
  EXPECT_EQ(intervals, c.intervals);
  EXPECT_EQ(decimals, c.decimals);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, CalcAxisTicksCases,
    ::testing::Values(TickCase{"Range75", 0, 75, 75, true, 10, 0, 80, 8, 0},
                      TickCase{"Range100BeyondStep10", 0, 100, 100, true, 20, 0, 100, 5, 0},
                      TickCase{"NegativeToPositive", -1.9f, 1.8f, 3.7f, true, 0.5f, -2, 2, 8, 1},
                      TickCase{"SmallRange", 0, 0.05f, 0.05f, true, 0.01f, 0, 0.05f, 5, 3},
                      TickCase{"NegativeRangeUsesItsSize", 10, -20, -30, true, 5, 10, -20, -6, 0},
                      TickCase{"OffsetBounds", 12.3f, 17.9f, 5.6f, true, 1, 12, 18, 6, 0},
                      TickCase{"ZeroRange", 5, 5, 0, false, 0, 0, 0, 0, 0},
                      TickCase{"BeyondTable", 0, 9e6f, 9e6f, false, 0, 0, 0, 0, 0},
                      TickCase{"NotANumber", 0, 1, NAN, false, 0, 0, 0, 0, 0}),
    [](const auto& param) { return std::string(param.param.name); });

// The row's decimals are added to what the caller passes in. A caller that reuses the variable for
// another axis without resetting it would get ever longer labels.
TEST(CalcAxisTicks, DecimalsGrowFromTheCallersValue) {
  float mn = 0, mx = 0.75f, range = 0.75f, step = 0;
  int decimals = 2, intervals = 0;
  ASSERT_TRUE(CalcAxisTicks(mn, mx, range, decimals, intervals, step));
  EXPECT_EQ(decimals, 3);  // step 0.1 adds one decimal
}

struct FormatCase {
  const char* pattern;
  // A float in the table is widened to double unchanged, so 2.0005f keeps its single-precision
  // error and rounds down.
  double value;
  const char* expected;
};

TEST(FormatFloat, PatternsOfTheGraphs) {
  const FormatCase cases[] = {
      {"#.000", -0.5, "-.500"},
      {"#0.000", -0.5, "-0.500"},
      {"#.000", 0.5, ".500"},
      {"#.000", 12.3456, "12.346"},
      {"#.000", 0.0005, ".001"},
      {"#.000", -0.0005, "-.001"},
      {"#.000", 0.00049, ".000"},
      {"#.000", -0.0001, ".000"},
      {"#0.000", 0, "0.000"},
      {"#.000", 1, "1.000"},
      {"#.0", 2.25, "2.3"},
      {"#.0", 2.35, "2.4"},
      {"#.0", 0.05, ".1"},
      {"#.0", 99.96, "100.0"},
      {"#0.000", 0.0625, "0.063"},
      {"###", 12.3, "12"},
      {"###", 12.5, "13"},
      {"###", -12.5, "-13"},
      {"###", 998.7, "999"},
      {"#.##", 5.678, "5.68"},
      {"#.##", 5, "5"},
      {"#.##", 1.5, "1.5"},
      {"#.##", -9.999, "-10"},
      {"#.#E+00", 1234.5, "1.2E+03"},
      {"#.#E+00", 0.5, "5E-01"},
      {"#.#E+00", -0.0123, "-1.2E-02"},
      {"#.#E+00", 1.25e12, "1.3E+12"},
      {"#.#E+00", 9.96, "1E+01"},
      {"#.#E+00", 1e-100, "1E-100"},
      {"#.00000", 1.0 / 3, ".33333"},
      {"#,##0.######", 1234567.5, "1,234,567.5"},
      {"#,##0.######", 1e22, "10,000,000,000,000,000,000,000"},
      {"#.000", 0.1f, ".100"},
      {"#.000", 2.0005f, "2.000"},  // 2.0005f lies below 2.0005
  };
  for (const FormatCase& c : cases)
    EXPECT_EQ(FormatFloat(c.pattern, c.value), c.expected) << c.pattern << " " << c.value;
  // Values that are not finite come out as words, with a sign for negative infinity, instead of
  // digits in the pattern.
  EXPECT_EQ(FormatFloat("#.000", NAN), "NAN");
  EXPECT_EQ(FormatFloat("#.000", -INFINITY), "-INF");
}

// The value is rounded to 7 significant digits first and then written with the asked decimals. A
// whole part of seven digits, as in 8000000, still fits; ten digits do not, and the result
// switches to the exponent form.
TEST(FormatFixed, PrecisionSevenThenDecimals) {
  EXPECT_EQ(FormatFixed(0.03f, 7, 3), "0.030");
  EXPECT_EQ(FormatFixed(0.1f + 0.1f + 0.1f, 7, 1), "0.3");
  EXPECT_EQ(FormatFixed(-2.5, 7, 0), "-3");
  EXPECT_EQ(FormatFixed(1234.5678, 7, 6), "1234.568000");  // 7 significant digits, then zeros
  EXPECT_EQ(FormatFixed(0.0123456789, 7, 10), "0.0123456800");
  EXPECT_EQ(FormatFixed(-0.0001, 7, 2), "0.00");
  EXPECT_EQ(FormatFixed(8000000, 7, 0), "8000000");
  EXPECT_EQ(FormatFixed(1234567890, 7, 0), "1.234568E+09");
}

// With the first argument true, the label has the given number of decimals. With false, the
// value's size picks the pattern: 12.3 is written whole, 5.678 with up to two decimals, and 0.5 or
// 1234.5 with an exponent. The label -999 becomes "-1E+03" because its mantissa 9.99 rounds to 10.
TEST(FormatTickLabel, NiceAndByMagnitude) {
  EXPECT_EQ(FormatTickLabel(true, 3, 0.01f), "0.010");
  EXPECT_EQ(FormatTickLabel(true, 0, 80), "80");
  EXPECT_EQ(FormatTickLabel(true, 1, -2), "-2.0");
  EXPECT_EQ(FormatTickLabel(false, 0, 0), "0");
  EXPECT_EQ(FormatTickLabel(false, 0, 1234.5f), "1.2E+03");
  EXPECT_EQ(FormatTickLabel(false, 0, 12.3f), "12");
  EXPECT_EQ(FormatTickLabel(false, 0, 5.678f), "5.68");
  EXPECT_EQ(FormatTickLabel(false, 0, 0.5f), "5E-01");
  EXPECT_EQ(FormatTickLabel(false, 0, 9.5f), "10");  // 9 < x < 10 takes the "###" branch
  EXPECT_EQ(FormatTickLabel(false, 0, -1), "-1");
  EXPECT_EQ(FormatTickLabel(false, 0, -999), "-1E+03");
}

TEST(IntermediateTickLabels, AccumulatedStepsAndEveryOther) {
  // Labels start one step above the minimum, so the minimum itself is absent and there is one
  // label per interval.
  const auto labels = IntermediateTickLabels(0, 0.01f, 5, 3, false);
  EXPECT_EQ(labels, (std::vector<std::string>{"0.010", "0.020", "0.030", "0.040", "0.050"}));
  // Skipped labels stay in the list as empty strings, so an index still matches its tick: the
  // first entry stands for -1.5 and the second for -1.0.
  const auto every = IntermediateTickLabels(-2, 0.5f, 8, 1, true);
  EXPECT_EQ(every, (std::vector<std::string>{"", "-1.0", "", "0.0", "", "1.0", "", "2.0"}));
  const auto few =
      IntermediateTickLabels(0, 20, 4, 0, true);  // fewer than 5 intervals: all written
  EXPECT_EQ(few, (std::vector<std::string>{"20", "40", "60", "80"}));
}

TEST(SmallRoutines, CeilingsFloorsAndPadding) {
  EXPECT_EQ(SafeCeil(2.0f), 2);
  EXPECT_EQ(SafeCeil(2.1f), 3);
  EXPECT_EQ(SafeCeil(-2.1f), -2);
  // NaN, infinity and values beyond the range of int have no valid conversion to int, so they give
  // 0.
  EXPECT_EQ(SafeCeil(NAN), 0);
  EXPECT_EQ(SafeCeil(INFINITY), 0);
  EXPECT_EQ(SafeCeil(3e20f), 0);
  // Floor and ceiling go towards minus and plus infinity, not towards zero: -3.8 gives -4 and -3.2
  // gives -3. Whole values stay as they are.
  EXPECT_EQ(FloorF(-3.8f), -4.0f);
  EXPECT_EQ(FloorF(-4.0f), -4.0f);
  EXPECT_EQ(FloorF(3.8f), 3.0f);
  EXPECT_EQ(CeilF(3.2f), 4.0f);
  EXPECT_EQ(CeilF(-3.2f), -3.0f);
  EXPECT_EQ(CeilF(4.0f), 4.0f);
  EXPECT_EQ(PadName8("ab"), "ab      ");
  // The padding sets a minimum width; a name longer than 8 is not cut.
  EXPECT_EQ(PadName8("abcdefghi"), "abcdefghi");
  // The first argument is the total width, filled with blanks on the left. FormatR3 omits the zero
  // before the point and FormatR03 writes it.
  EXPECT_EQ(FormatR3(7, 0.5), "   .500");
  EXPECT_EQ(FormatR3(6, -0.5), " -.500");
  EXPECT_EQ(FormatR03(10, 0.25), "     0.250");
  EXPECT_EQ(FormatR1(9, 87.654), "     87.7");
  EXPECT_EQ(FormatR3(2, 12.5), "12.500");  // wider than the width: unchanged
}

}  // namespace
}  // namespace fw::graph
