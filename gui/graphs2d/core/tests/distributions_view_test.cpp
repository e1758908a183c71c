// The distributions plot's picture: one polyline per distribution with a legend entry
// each, the colours and symbols by series, the "Nothing to plot." reasons, the user
// range by value slot, and a constant axis at its minimum.
#include "fenwix/graph/distributions_view.h"

#include <gtest/gtest.h>

#include "fenwix/graph/recording_canvas.h"
#include "fw_test.h"

namespace fw::graph {
namespace {

// Four records of x (1, 2, 3, 4) and two curves; curve 2 misses record 3.
std::string TwoCurves() {
  const std::vector<std::string> names = {"Width", "Observed", "Normal"};
  std::string s = gr::headStart() + gr::headRest("Widths", 4, 3, gr::kMissing, "Freq.   ") +
                  gr::nameBlock(names);
  const float rows[4][3] = {{1, 4, 3}, {2, 6, 5}, {3, 2, gr::kMissing}, {4, 1, 1.5f}};
  for (int r = 0; r < 4; ++r) s += gr::record(r + 1, rows[r]);
  return s;
}

struct ViewFixture : ::testing::Test {
  fwtest::TempDir dir;
  DistributionsData data;
  model::TDistributionsPlotOptions options;
  DistributionsFonts fonts = model::DefaultScatterplotFonts;
  model::TGraphOptions graphOptions;
  FixedPitchMeasurer measurer;
  DistributionsStyle style{
      &options,  &fonts, &graphOptions.LegendSymbolOrder, &graphOptions.LegendColorOrder,
      &measurer, 96};
  PlotRange range;
  void SetUp() override {
    fwtest::writeFile(dir / "Distrib.gr", TwoCurves());
    ASSERT_EQ(data.Load(dir / "Distrib.gr"), DistributionsLoad::Ok);
    graphOptions.LegendColorOrder[0] = 0;  // red
    graphOptions.LegendColorOrder[1] = 2;
    graphOptions.LegendSymbolOrder[0] = 7;
    graphOptions.LegendSymbolOrder[1] = 9;
  }
  DistributionsPicture Lay(bool subRange = false, bool swapped = false) {
    return LayoutDistributions(data, range, subRange, swapped, 640, 480, style);
  }
};

TEST_F(ViewFixture, EachDistributionIsOnePolylineWithItsLegendEntry) {
  const DistributionsPicture p = Lay();
  ASSERT_TRUE(p.Valid) << p.Message;
  ASSERT_TRUE(p.L.LegendShown);
  EXPECT_EQ(p.In.Legend.Entries, (std::vector<std::string>{"Observed", "Normal"}));
  EXPECT_EQ(p.In.Legend.Title, "Frequency");
  RecordingCanvas canvas(measurer);
  DrawDistributions(canvas, data, p, style, false, false);
  // Lines: a move to each curve's first point, then a line to each next one; the
  // missing record of curve 2 is passed over.
  std::vector<std::pair<Color, int>> moves;
  int lines = 0;
  for (const RecordedOp& op : canvas.ops()) {
    if (op.op == CanvasOp::MoveTo && op.pen.width == options.WeightLines)
      moves.emplace_back(op.pen.color, 0);
    if (op.op == CanvasOp::LineTo && op.pen.width == options.WeightLines && !moves.empty()) {
      ++moves.back().second;
      ++lines;
    }
  }
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[0], std::pair(PaletteColor(0, false, GraphBackground::White), 3));
  EXPECT_EQ(moves[1], std::pair(PaletteColor(2, false, GraphBackground::White), 2));
  EXPECT_EQ(lines, 5);
  // The first curve's first point lies where the layout puts (1, 4).
  const Point first = DistributionPixel(p, data.Points()[0]);
  EXPECT_EQ(first, (Point{p.L.Pixel(1, 4).x + p.L.Box.left, p.L.Pixel(1, 4).y + p.L.Box.top}));
  // Symbols in the legend orders: shape 7 (a filled circle) and shape 9 (a filled square).
  EXPECT_EQ(DistributionSymbol(p, style, 0), 7);
  EXPECT_EQ(DistributionSymbol(p, style, 1), 9);
  std::vector<std::string> texts;
  for (const RecordedOp& op : canvas.ops())
    if (op.op == CanvasOp::TextOut) texts.push_back(op.text);
  for (const char* t : {"Widths", "Width", "Frequency", "Observed", "Normal"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t;
  // Black and white: every line in the foreground colour.
  EXPECT_EQ(DistributionLineColor(p, style, 1, true), ForegroundColor(GraphBackground::White));
}

TEST_F(ViewFixture, OneDistributionHasNoLegendAndTakesTheLineColour) {
  data.SetPlotAll(false);
  options.ColorDistributionsLines = 5;
  const DistributionsPicture p = Lay();
  ASSERT_TRUE(p.Valid);
  EXPECT_FALSE(p.L.LegendShown);
  EXPECT_EQ(DistributionLineColor(p, style, 0, false),
            PaletteColor(5, false, GraphBackground::White));
  EXPECT_EQ(DistributionSymbol(p, style, 0), options.Symbols / 32);
}

TEST_F(ViewFixture, APointIsHitWithinItsSymbolAndItsShownLabelIsDrawn) {
  data.SetPlotAll(false);
  DistributionsPicture p = Lay();
  ASSERT_TRUE(p.Valid);
  const Point at = DistributionPixel(p, data.Points()[1]);
  const int reach = options.Symbols % 32 + 1;
  EXPECT_EQ(DistributionPointsAt(p, data, style, {at.x + reach, at.y - reach}),
            std::vector<int>{1});
  EXPECT_TRUE(DistributionPointsAt(p, data, style, {at.x + reach + 1, at.y}).empty());
  data.MutablePoints()[1].LabelShown = true;
  auto labels = [&] {
    RecordingCanvas canvas(measurer);
    DrawDistributions(canvas, data, p, style, false, false);
    int n = 0;
    for (const RecordedOp& op : canvas.ops()) n += op.op == CanvasOp::TextOut && op.text == "2";
    return n;
  };
  EXPECT_EQ(labels(), 1);
  // Two distributions through one place: a click there hits both points.
  data.SetPlotAll(true);
  data.MutablePoints()[5].Y = data.Points()[1].Y;  // curve 2 at record 2 meets curve 1
  p = Lay();
  EXPECT_EQ(DistributionPointsAt(p, data, style, DistributionPixel(p, data.Points()[1])),
            (std::vector<int>{1, 5}));
  options.DistributionsPoints = false;  // no symbols: nothing to hit
  p = Lay();
  EXPECT_TRUE(DistributionPointsAt(p, data, style, at).empty());
}

TEST_F(ViewFixture, NothingToPlotSaysWhy) {
  options.DistributionsPoints = options.DistributionsLines = false;
  EXPECT_EQ(Lay().Message,
            "Nothing to plot. Check Graph Options Label Points and/or Plot Points and/or Plot "
            "Lines.");
  options = {};
  range.Min = {10, 10};
  range.Max = {20, 20};
  EXPECT_EQ(Lay(true).Message, "Nothing to plot. User-defined graph range excludes values.");
  fwtest::writeFile(dir / "one.gr", gr::headStart() +
                                        gr::headRest("One", 1, 2, gr::kMissing, "Freq.") +
                                        gr::nameBlock(std::vector<std::string>{"W", "Observed"}) +
                                        gr::record(1, std::vector<float>{1, 2}));
  ASSERT_EQ(data.Load(dir / "one.gr"), DistributionsLoad::Ok);
  EXPECT_EQ(Lay().Message, "Nothing to plot. Too many missing values.");
}

TEST_F(ViewFixture, AUserRangeStaysWithItsValueWhenTheAxesAreSwapped) {
  data.SetPlotAll(false);  // Observed: x 1..4, y 1..6
  range.Min = {1.5f, 0};   // slot 0: the points' X
  range.Max = {4, 10};     // slot 1: their Y, wider than the data
  const DistributionsPicture plain = Lay(true, false);
  ASSERT_TRUE(plain.Valid);
  EXPECT_FALSE(data.Points()[0].Visible);  // x = 1 is outside
  EXPECT_EQ(plain.In.MinX, 1.5f);          // the axes reach the user range
  EXPECT_EQ(plain.In.MaxY, 10.0f);
  const DistributionsPicture swapped = Lay(true, true);
  ASSERT_TRUE(swapped.Valid);
  EXPECT_FALSE(data.Points()[0].Visible);
  EXPECT_EQ(swapped.In.MinY, 1.5f);
  EXPECT_EQ(swapped.In.MaxX, 10.0f);
}

TEST_F(ViewFixture, AConstantAxisPutsEveryPointAtItsMinimum) {
  const std::vector<std::string> names = {"Width", "Flat"};
  std::string s =
      gr::headStart() + gr::headRest("Flat", 3, 2, gr::kMissing, "Freq.") + gr::nameBlock(names);
  for (int r = 0; r < 3; ++r) s += gr::record(r + 1, std::vector<float>{float(r), 7});
  fwtest::writeFile(dir / "flat.gr", s);
  ASSERT_EQ(data.Load(dir / "flat.gr"), DistributionsLoad::Ok);
  const DistributionsPicture p = Lay();
  ASSERT_TRUE(p.Valid);
  EXPECT_EQ(p.L.Y.Scale, 0.0f);
  const int y0 = DistributionPixel(p, data.Points()[0]).y;
  for (const DistributionPoint& pt : data.Points()) EXPECT_EQ(DistributionPixel(p, pt).y, y0);
  EXPECT_EQ(y0 - p.L.Box.top, p.L.Pixel(0, 7).y);
}

// Curves whose values are far from 1: values of x 1e-30 .. 3e37 against densities of
// their inverse size (and against counts), and values spread from -3e38 to 3e38 (a range
// single precision cannot hold). Every point lies where the axes' end values put it,
// the polylines are whole and every tick text shows a value.
TEST_F(ViewFixture, PointsAndTicksAtAnyUnit) {
  const struct {
    float sx, sy;
    float shift;  // subtracted from x before scaling
  } units[] = {{1e-30f, 1e30f, 0}, {1e-6f, 1e6f, 0},  {1e6f, 1e-6f, 0},   {1e30f, 1e-30f, 0},
               {3e37f, 1.0f, 0},   {1e-30f, 1.0f, 0}, {3e37f, 3e-37f, 0}, {2e38f, 1.0f, 2.5f}};
  const float rows[4][3] = {{1, 4, 3}, {2, 6, 5}, {3, 2, 2.5f}, {4, 1, 1.5f}};
  for (const auto& [sx, sy, shift] : units) {
    SCOPED_TRACE(::testing::Message() << sx << " against " << sy);
    std::string text = gr::headStart() + gr::headRest("Widths", 4, 3, gr::kMissing, "Freq.   ") +
                       gr::nameBlock(std::vector<std::string>{"Width", "Observed", "Normal"});
    for (int r = 0; r < 4; ++r) {
      const float v[3] = {(rows[r][0] - shift) * sx, rows[r][1] * sy, rows[r][2] * sy};
      text += gr::record(r + 1, v);
    }
    fwtest::writeFile(dir / "Distrib.gr", text);
    ASSERT_EQ(data.Load(dir / "Distrib.gr"), DistributionsLoad::Ok);
    options.TickMarks = options.TickLabels = true;
    PlotRange whole;
    const DistributionsPicture p = LayoutDistributions(data, whole, false, false, 640, 480, style);
    ASSERT_TRUE(p.Valid) << p.Message;
    const XYLayout& L = p.L;
    const Point lo = L.Pixel(L.X.Min, L.Y.Min), hi = L.Pixel(L.X.Max, L.Y.Max);
    ASSERT_GT(hi.x - lo.x, 100);
    ASSERT_GT(lo.y - hi.y, 100);
    ASSERT_EQ(data.Points().size(), 8u);
    for (const DistributionPoint& pt : data.Points()) {
      ASSERT_FALSE(pt.Missing);
      const Point at = L.Pixel(pt.X, pt.Y);
      EXPECT_NEAR(double(at.x - lo.x) / (hi.x - lo.x),
                  (double(pt.X) - L.X.Min) / (double(L.X.Max) - L.X.Min), 0.01);
      EXPECT_NEAR(double(lo.y - at.y) / (lo.y - hi.y),
                  (double(pt.Y) - L.Y.Min) / (double(L.Y.Max) - L.Y.Min), 0.01);
    }
    for (const XYAxis* a : {&L.X, &L.Y}) {
      EXPECT_NE(a->MaxText, "0");
      EXPECT_FALSE(a->MinText.empty());
      EXPECT_FALSE(a->MaxText.empty());
      std::vector<std::string> texts = a->TickTexts;  // every other one may be left blank
      texts.push_back(a->MinText);
      texts.push_back(a->MaxText);
      for (const std::string& t : texts) {
        for (const char* bad : {"nan", "inf", "*"}) EXPECT_EQ(t.find(bad), std::string::npos) << t;
      }
    }
    RecordingCanvas canvas(measurer);
    DrawDistributions(canvas, data, p, style, false, false);
    int lines = 0;
    for (const RecordedOp& op : canvas.ops())
      lines += op.op == CanvasOp::LineTo && op.pen.width == options.WeightLines;
    EXPECT_EQ(lines, 6);
  }
}

}  // namespace
}  // namespace fw::graph
