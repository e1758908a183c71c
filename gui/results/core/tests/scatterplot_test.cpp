// The scatterplot picture with fixed-pitch text metrics at 72 pixels per inch: four
// points at the pixels of the layout's formula worked out by hand, jitter under a seed,
// swapped axes in the Range grid, the nothing-to-plot messages, and the dominance
// worksheet read through the worksheet codec.
#include "fenwix/resultcore/scatterplot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "fenwix/graph/recording_canvas.h"
#include "fenwix/resultcore/dominance_sheet.h"
#include "fenwix/wk1/codec.h"
#include "fw_test.h"

namespace fw::resultcore {
namespace {

struct ScatterFixture {
  model::TScatterplotOptions options;
  ScatterplotFonts fonts = model::DefaultScatterplotFonts;
  graph::FixedPitchMeasurer measurer;
  graph::PlotRange range;
  ScatterplotView view;
  ScatterFixture() {
    options.GraphTitle = options.AxisTitles = false;
    view.SetPoints({"A", "B", "C", "LongName99"}, {0, 10, 5, 2}, {0, 5, 2, 4}, "Xv", "Yv");
  }
  ScatterplotStyle style() { return {&options, &fonts, &measurer, 72, 30}; }
  std::string layout(bool subRange = false) {
    return view.Layout(400, 400, style(), range, subRange, {}, "");
  }
};

// Width 400 - 12, height 400 - 30 - 12; the pads 2 * 2 + 2 * 3 + 2 = 12 each side and 12
// more: plot 364 x 334 pixels, scales 36.4 and 66.8, offsets -(3 + 2 + 6) = -11, box
// height 358.  x = rnd(36.4 h) + 11,  y = 358 - 11 - rnd(66.8 v).
TEST(Scatterplot, FourPointsLandAtThePixelFormula) {
  ScatterFixture f;
  ASSERT_EQ(f.layout(), "");
  EXPECT_EQ(f.view.PointPixel(0), (graph::Point{11, 347}));
  EXPECT_EQ(f.view.PointPixel(1), (graph::Point{375, 13}));
  EXPECT_EQ(f.view.PointPixel(2), (graph::Point{193, 213}));  // rnd(182), rnd(133.6)
  EXPECT_EQ(f.view.PointPixel(3), (graph::Point{84, 80}));    // rnd(72.8), rnd(267.2)
  EXPECT_EQ(f.view.Points()[3].Name, "LongName");
  EXPECT_FLOAT_EQ(f.view.Means()[0], 4.25f);
  // Swapped: the Y variable runs along the horizontal axis.
  f.view.SetSwapped(true);
  ASSERT_EQ(f.layout(), "");
  EXPECT_EQ(f.view.GetLayout().Pixel(5, 10), f.view.PointPixel(1));
  EXPECT_FLOAT_EQ(f.view.GetLayout().X.Max, 5);
}

TEST(Scatterplot, DrawsOneSymbolPerVisiblePointInItsColour) {
  ScatterFixture f;
  f.options.ColorSymbolsRow = 0;
  ASSERT_EQ(f.layout(), "");
  graph::GraphKit kit;
  kit.Styles.SymbolsRow = f.options.SymbolsRow;
  kit.Styles.ColorSymbolsRow = f.options.ColorSymbolsRow;
  graph::RecordingCanvas c(f.measurer, 72);
  f.view.PaintAndDraw(c, false, false, kit, {});
  int symbols = 0;
  for (const graph::RecordedOp& op : c.drawOps())
    if (op.op == graph::CanvasOp::Polygon && op.pen.color == graph::PaletteColor(0, false, {}))
      ++symbols;
  EXPECT_EQ(symbols, 4);  // shape 0 is a triangle
}

TEST(Scatterplot, JitterIsReproducibleUnderASeedAndStaysWithinItsAmplitude) {
  auto plotted = [](std::uint32_t seed, int layouts) {
    ScatterFixture f;
    f.view.SetSeed(seed);
    f.view.SetJitter(true, false);
    for (int k = 0; k < layouts; ++k) EXPECT_EQ(f.layout(), "");
    std::vector<float> x;
    for (const ScatterPoint& p : f.view.Points()) {
      EXPECT_LE(std::abs(p.Plotted[0] - p.Value[0]), 0.25f);  // 5 % of 10, halved
      EXPECT_EQ(p.Plotted[1], p.Value[1]);
      x.push_back(p.Plotted[0]);
    }
    EXPECT_FLOAT_EQ(f.view.GetLayout().X.Min, -0.25f);
    EXPECT_FLOAT_EQ(f.view.GetLayout().X.Max, 10.25f);
    return x;
  };
  EXPECT_EQ(plotted(7, 1), plotted(7, 1));
  EXPECT_NE(plotted(7, 1), plotted(7, 2));  // each layout draws anew
  EXPECT_NE(plotted(7, 1), plotted(8, 1));
}

TEST(Scatterplot, EqualHorizontalValuesJitterByTheVerticalRange) {
  ScatterFixture f;
  f.view.SetPoints({"a", "b", "c"}, {3, 3, 3}, {0, 1, 2}, "X", "Y");
  ASSERT_EQ(f.layout(), "");
  EXPECT_EQ(f.view.GetLayout().X.Scale, 0);
  EXPECT_EQ(f.view.PointPixel(0).x, f.view.PointPixel(2).x);
  f.view.SetJitter(true, false);
  ASSERT_EQ(f.layout(), "");
  EXPECT_NEAR(f.view.GetLayout().X.Range, 0.1f, 1e-6);  // 5 % of the vertical range 2
}

// Variables whose unit is far from 1 (x 1e-30 .. 3e37, jittered or not, and spread
// from -3e38 to 3e38, a range single precision cannot hold): every point sits where the
// axes' end values put it, the means hold, and every tick text shows a value.
TEST(Scatterplot, PointsMeansAndTicksAtAnyUnit) {
  const struct {
    float scale;
    const char* unit;
    float shift;  // subtracted before scaling
  } units[] = {{1e-30f, "1e-30", 0}, {1e-6f, "1e-6", 0}, {1e6f, "1e6", 0},
               {1e30f, "1e30", 0},   {3e37f, "3e37", 0}, {6e37f, "6e37 about 5", 5}};
  const std::vector<float> x = {0, 10, 5, 2}, y = {0, 5, 2, 4};
  for (const auto& [scale, unit, shift] : units) {
    for (const bool jitter : {false, true}) {
      SCOPED_TRACE(std::string("x ") + unit + (jitter ? " jittered" : ""));
      ScatterFixture f;
      f.options.XJitteringPercent = 10;
      std::vector<float> xs = x, ys = y;
      for (float& v : xs) v = (v - shift) * scale;
      for (float& v : ys) v = (v - shift) * scale;
      f.view.SetPoints({"A", "B", "C", "D"}, xs, ys, "Xv", "Yv");
      f.view.SetJitter(jitter, false);
      ASSERT_EQ(f.layout(), "");
      EXPECT_NEAR(f.view.Means()[0] / scale, 4.25 - shift, 1e-5);
      EXPECT_NEAR(f.view.Means()[1] / scale, 2.75 - shift, 1e-5);
      const graph::XYLayout& L = f.view.GetLayout();
      const graph::Point lo = L.Pixel(L.X.Min, L.Y.Min), hi = L.Pixel(L.X.Max, L.Y.Max);
      ASSERT_GT(hi.x - lo.x, 100);
      ASSERT_GT(lo.y - hi.y, 100);
      for (int i = 0; i < 4; ++i) {
        const ScatterPoint& p = f.view.Points()[static_cast<std::size_t>(i)];
        ASSERT_TRUE(std::isfinite(p.Plotted[0]));
        const graph::Point at = f.view.PointPixel(i);
        EXPECT_NEAR(double(at.x - lo.x) / (hi.x - lo.x),
                    (double(p.Plotted[0]) - L.X.Min) / (double(L.X.Max) - L.X.Min), 0.01);
        EXPECT_NEAR(
            double(lo.y - at.y) / (lo.y - hi.y),
            (double(ys[static_cast<std::size_t>(i)]) - L.Y.Min) / (double(L.Y.Max) - L.Y.Min),
            0.01);
      }
      for (const graph::XYAxis* a : {&L.X, &L.Y}) {
        EXPECT_NE(a->MaxText, "0");
        for (const std::string& t : a->TickTexts)
          for (const char* bad : {"nan", "inf", "*"}) EXPECT_EQ(t.find(bad), std::string::npos);
        for (const char* bad : {"nan", "inf", "*"}) {
          EXPECT_EQ(a->MinText.find(bad), std::string::npos) << a->MinText;
          EXPECT_EQ(a->MaxText.find(bad), std::string::npos) << a->MaxText;
        }
      }
    }
  }
}

TEST(Scatterplot, SwappedAxesPutTheYVariableInRowOneOfTheRangeGrid) {
  ScatterFixture f;
  f.view.SetSwapped(true);
  graph::RangeGrid g = f.view.RangeGridRows("Xv", "Yv");
  EXPECT_EQ(g.Rows[0].Name, "Yv");
  EXPECT_EQ(g.Slots, (std::array<int, 2>{1, 0}));
  EXPECT_EQ(g.Rows[0].DataMax, 5);
  EXPECT_EQ(g.Rows[1].DataMax, 10);
  // Row 1 typed as 1..4 ranges slot 1 (Y): two points remain with X within 0..10.
  graph::FillRangeGrid(g, f.range, false);
  g.Rows[0].PlotMin = "1";
  g.Rows[0].PlotMax = "4.5";
  ASSERT_FALSE(graph::ReadRangeGrid(g, f.range, '.'));
  EXPECT_EQ(f.range.Min[1], 1);
  ASSERT_EQ(f.layout(true), "");
  std::vector<bool> visible;
  for (const ScatterPoint& p : f.view.Points()) visible.push_back(p.Visible);
  EXPECT_EQ(visible, (std::vector<bool>{false, false, true, true}));
  // The axis takes the user range where it reaches further than the points.
  EXPECT_FLOAT_EQ(f.view.GetLayout().X.Min, 1);
  EXPECT_FLOAT_EQ(f.view.GetLayout().X.Max, 4.5f);
}

TEST(Scatterplot, NothingToPlotMessages) {
  ScatterFixture f;
  f.range = {{0, 0}, {0.5f, 0.5f}};
  EXPECT_EQ(f.layout(true), "Nothing to plot. User-defined graph range excludes values.");
  f.options.PlotPointsRow = false;
  EXPECT_EQ(f.layout(),
            "Nothing to plot. Check Graph Options Label Points and/or Plot Points and/or Plot "
            "Lines.");
  ScatterFixture one;
  one.view.SetPoints({"a"}, {1}, {2}, "X", "Y");
  EXPECT_EQ(one.layout(), "Nothing to plot. User-defined graph range excludes values.");
}

// ---- DOMIN.WK1

std::string sheet(int rows, int cols) {
  std::string s;
  wk1::appendBof(s, wk1::kVersionWk1);
  wk1::appendInteger(s, 0, 0, std::int16_t(rows));
  wk1::appendLabel(s, 1, 0, "Species");
  wk1::appendInteger(s, 0, 1, std::int16_t(cols));
  wk1::appendLabel(s, 1, 1, "Measures ");
  wk1::appendLabel(s, 1, 2, "Q");
  wk1::appendLabel(s, 1, 3, "RankAbun");
  wk1::appendLabel(s, 2, 3, "LogSum");
  return s;
}

// In a folder of the test's own: the program runs beside its other-locale twin, and both
// write the same names.
std::filesystem::path writeSheet(const fwtest::TempDir& dir, const std::string& name,
                                 const std::string& bytes) {
  const auto p = dir / name;
  std::ofstream(p, std::ios::binary) << bytes;
  return p;
}

TEST(DominanceSheet, ReadsTheTableAndPassesOverCellsOutsideIt) {
  const fwtest::TempDir dir;
  std::string s = sheet(2, 2);
  wk1::appendLabel(s, 0, 4, "sp1");
  wk1::appendNumber(s, 1, 4, 1);
  wk1::appendNumber(s, 2, 4, 2.5);
  wk1::appendNumber(s, 0, 5, 99);  // column A: no value
  wk1::appendNumber(s, 3, 5, 99);  // beyond the columns
  wk1::appendNumber(s, 1, 6, 99);  // beyond the rows
  wk1::appendInteger(s, 2, 5, 7);  // an INTEGER value
  wk1::appendEof(s);
  const auto p = writeSheet(dir, "scatter_domin_ok.wk1", s);
  DominanceSheet d;
  ASSERT_EQ(ReadDominanceSheet(p.string(), d, 1 << 20), DominanceRead::Ok);
  EXPECT_EQ(d.Rows, 2);
  EXPECT_EQ(d.Cols, 2);
  EXPECT_EQ(d.RowLabel, "Species");
  EXPECT_EQ(d.ColLabel, "Measures");
  EXPECT_EQ(d.ColNames, (std::vector<std::string>{"RankAbun", "LogSum"}));
  EXPECT_EQ(d.RowNames, (std::vector<std::string>{"sp1", ""}));  // the second has no name
  EXPECT_EQ(d.Values, (std::vector<std::vector<float>>{{1, 2.5f}, {0, 7}}));
}

TEST(DominanceSheet, NegativeCountsMissingFilesAndMemory) {
  const fwtest::TempDir dir;
  std::string s = sheet(-3, 2);
  wk1::appendNumber(s, 1, 4, 1);
  wk1::appendEof(s);
  const auto p = writeSheet(dir, "scatter_domin_neg.wk1", s);
  DominanceSheet d;
  ASSERT_EQ(ReadDominanceSheet(p.string(), d, 1 << 20), DominanceRead::Ok);
  EXPECT_EQ(d.Rows, 0);
  EXPECT_TRUE(d.Values.empty());
  EXPECT_EQ(ReadDominanceSheet((p.string() + ".none"), d, 1 << 20), DominanceRead::Unreadable);
  // The counts the other way round, a name before them and a count after them.
  std::string swapped;
  wk1::appendBof(swapped, wk1::kVersionWk1);
  wk1::appendLabel(swapped, 0, 4, "early");
  wk1::appendInteger(swapped, 0, 1, 1);
  wk1::appendInteger(swapped, 0, 0, 2);
  wk1::appendInteger(swapped, 0, 0, 9);
  wk1::appendLabel(swapped, 0, 5, "sp2");
  wk1::appendNumber(swapped, 1, 5, 3);
  wk1::appendEof(swapped);
  const auto q = writeSheet(dir, "scatter_domin_swapped.wk1", swapped);
  ASSERT_EQ(ReadDominanceSheet(q.string(), d, 1 << 20), DominanceRead::Ok);
  EXPECT_EQ(d.RowNames, (std::vector<std::string>{"", "sp2"}));
  EXPECT_EQ(d.Values, (std::vector<std::vector<float>>{{0}, {3}}));
  const auto big = writeSheet(dir, "scatter_domin_big.wk1", sheet(30000, 30000));
  EXPECT_EQ(ReadDominanceSheet(big.string(), d, 1 << 20), DominanceRead::NotEnoughMemory);
  EXPECT_EQ(d.Rows, 0);
}

}  // namespace
}  // namespace fw::resultcore
