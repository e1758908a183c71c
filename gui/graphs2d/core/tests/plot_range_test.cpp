// The Range dialogs' grid: filling it, reading it back into the shared range by value
// slot, numbers typed with "." under any locale, and the refusals.
#include "fenwix/graph/plot_range.h"

#include <gtest/gtest.h>

namespace fw::graph {
namespace {

// Each row holds a name, the data minimum and maximum, and the two cell texts, still empty here.
// Slots maps a grid row to its index in PlotRange: row 0 (1..9) belongs to slot 1 and row 1
// (-2..2.5) to slot 0.
RangeGrid swappedGrid() {
  RangeGrid g;
  g.Rows[0] = {"Yvar", 1, 9, "", ""};  // the Y-combo variable drawn horizontally
  g.Rows[1] = {"Xvar", -2, 2.5f, "", ""};
  g.Slots = {1, 0};
  return g;
}

TEST(PlotRange, OpenedWithTheRangeOffShowsAndTakesTheDataRange) {
  RangeGrid g = swappedGrid();
  PlotRange r{{100, 100}, {200, 200}};
  // With false, the 100..200 passed in is ignored: the data limits go into the cells and also
  // overwrite r.
  FillRangeGrid(g, r, false);
  EXPECT_EQ(g.Rows[0].PlotMin, "1");
  EXPECT_EQ(g.Rows[1].PlotMax, "2.5");
  // In slot order, not row order: row 1's minimum -2 lands in Min[0] and row 0's minimum 1 in
  // Min[1].
  EXPECT_EQ(r.Min, (std::array<float, 2>{-2, 1}));
  EXPECT_EQ(r.Max, (std::array<float, 2>{2.5f, 9}));
  // With the range in force the cells show it and it stays.
  PlotRange kept{{0, 3}, {1, 4}};
  // With true the copying runs the other way, from range to cells, so row 0 shows Min[1] = 3 and
  // row 1 shows Max[0] = 1.
  FillRangeGrid(g, kept, true);
  EXPECT_EQ(g.Rows[0].PlotMin, "3");
  EXPECT_EQ(g.Rows[1].PlotMax, "1");
  EXPECT_EQ(kept.Min, (std::array<float, 2>{0, 3}));
}

TEST(PlotRange, RowOneOfASwappedGridEditsTheYSlot) {
  RangeGrid g = swappedGrid();
  g.Rows[0].PlotMin = "2";
  g.Rows[0].PlotMax = "8.5";
  g.Rows[1].PlotMin = "-1";
  g.Rows[1].PlotMax = "1.5";
  PlotRange r;
  // An empty result means success; a refusal returns the error instead.
  EXPECT_FALSE(ReadRangeGrid(g, r, '.'));
  EXPECT_EQ(r.Min[1], 2);
  EXPECT_EQ(r.Max[1], 8.5f);
  EXPECT_EQ(r.Min[0], -1);
  EXPECT_EQ(r.Max[0], 1.5f);
}

TEST(PlotRange, CellsAcceptThePointWhateverTheLocale) {
  struct Case {
    const char* text;
    char decimal;
    std::optional<float> value;
  } cases[] = {
      {"1.5", '.', 1.5f}, {"1.5", ',', 1.5f},      {"1,5", ',', 1.5f},
      {"1,5", '.', {}},   {" -2E1 ", '.', -20.0f}, {"+3", '.', 3.0f},
      {"", '.', {}},      {"abc", ',', {}},        {"1.5x", '.', {}},
  };
  // A comma counts only where it is the locale's decimal sign. Surrounding blanks are accepted,
  // but empty text or trailing characters give no value.
  for (const Case& c : cases)
    EXPECT_EQ(ParseRangeCell(c.text, c.decimal), c.value) << c.text << " " << c.decimal;
}

TEST(PlotRange, RefusalsKeepTheRange) {
  struct Case {
    const char* name;
    const char* min0;
    const char* max0;
    const char* min1;
    const char* max1;
    std::string message;
    int row, column;
  } cases[] = {
      {"equal", "1", "1", "0", "2", kRangeOrderMsg, 0, 1},
      {"reversed second row", "0", "1", "3", "2", kRangeOrderMsg, 1, 1},
      {"not a number", "0", "x1", "0", "1", "'x1' is not a valid floating point value", 0, 1},
  };
  for (const Case& c : cases) {
    RangeGrid g = swappedGrid();
    g.Rows[0].PlotMin = c.min0;
    g.Rows[0].PlotMax = c.max0;
    g.Rows[1].PlotMin = c.min1;
    g.Rows[1].PlotMax = c.max1;
    PlotRange r{{7, 7}, {8, 8}};
    // Equal limits are refused like reversed ones, and an order error is reported at the maximum's
    // cell, column 1.
    const std::optional<RangeGridError> e = ReadRangeGrid(g, r, '.');
    ASSERT_TRUE(e) << c.name;
    EXPECT_EQ(e->Message, c.message) << c.name;
    EXPECT_EQ(e->Row, c.row) << c.name;
    EXPECT_EQ(e->Column, c.column) << c.name;
    // In the second case row 0 is valid (0..1) and row 1 fails, so storing row by row would
    // already have put 0 into Min[1]. Both rows must pass before either slot is written.
    EXPECT_EQ(r.Min, (std::array<float, 2>{7, 7})) << c.name;
  }
}

TEST(PlotRange, AutorangesRestoresTheDataCells) {
  RangeGrid g = swappedGrid();
  g.Rows[0].PlotMin = "5";
  g.Rows[1].PlotMax = "0.1";
  // Only the grid is passed, so a PlotRange takes these limits no sooner than the next
  // ReadRangeGrid.
  AutoRangeGrid(g);
  EXPECT_EQ(g.Rows[0].PlotMin, "1");
  EXPECT_EQ(g.Rows[1].PlotMax, "2.5");
  EXPECT_EQ(RangeCellText(1234567.8f), "1234568");
  EXPECT_EQ(RangeCellText(0.1f), "0.1");
}

// Seven significant digits in the general format of the program's numbers; each text reads
// back, under any locale, as the value it shows.
TEST(PlotRange, CellTextsAreGeneralWithSevenDigits) {
  const struct {
    float value;
    const char* text;
    // The value after rounding to seven digits: 12345678 is written as 1.234568E7 and so reads
    // back as 12345680.
    float shown;
  } cases[] = {{7.229454e-6f, "7.229454E-6", 7.229454e-6f},
               {0.00001f, "0.00001", 0.00001f},
               {-2.5e-7f, "-2.5E-7", -2.5e-7f},
               {12345678.f, "1.234568E7", 12345680.f},
               {59.99994f, "59.99994", 59.99994f},
               {0.f, "0", 0.f}};
  for (const auto& c : cases) {
    EXPECT_EQ(RangeCellText(c.value), c.text) << c.text;
    EXPECT_EQ(ParseRangeCell(c.text, '.'), c.shown) << c.text;
  }
}

}  // namespace
}  // namespace fw::graph
