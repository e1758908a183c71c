// The scree plot on the recording canvas: the axis tops and steps, where the records
// sit, what a file of real data alone draws, the labels of every other dimension, and
// files whose head promises more lines than they hold.
#include "fenwix/resultcore/stress_plot.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>

#include "fenwix/graph/recording_canvas.h"
#include "fw_test.h"

namespace fw::resultcore {
namespace {

using graph::CanvasOp;
using graph::Point;

stress::StressCurves Curves(int dimensions, bool randomized, float top = 37.0f) {
  stress::StressCurves c;
  c.title = "NMS run";
  c.HasRandomizedData = randomized;
  c.DimensionCount = dimensions;
  for (int i = 0; i < dimensions; ++i) {
    stress::StressPoint p;
    p.RealStress = top / float(i + 2);
    if (randomized) {
      p.RandomizedMin = top - 5 - i;
      p.RandomizedMean = top - 3 - i;
      p.RandomizedMax = top - float(i);
      c.MaxRandomizedStress = std::max(c.MaxRandomizedStress, p.RandomizedMax);
    }
    c.MaxRealStress = std::max(c.MaxRealStress, p.RealStress);
    c.points.push_back(p);
  }
  return c;
}

struct Plot {
  graph::FixedPitchMeasurer measurer;
  model::TStressOptions options;
  StressFonts fonts = model::DefaultStressFonts;
  StressPlotView view;
  void Lay(int w = 500, int h = 400) { view.Layout(w, h, {&options, &fonts, &measurer, 96}); }
  std::vector<graph::RecordedOp> Draw(bool bw = false) {
    graph::RecordingCanvas c(measurer);
    view.PaintAndDraw(c, bw);
    return c.drawOps();
  }
  std::vector<std::string> Texts() {
    std::vector<std::string> t;
    for (const auto& op : Draw())
      if (op.op == CanvasOp::TextOut) t.push_back(op.text);
    return t;
  }
};

TEST(StressPlot, TheAxisTopRisesToTheNextMultipleOfItsStep) {
  const struct {
    float max;
    double step;
    float top;
    // Above 100 (no NMS stress): at most 10 steps of 1, 2 or 5 times a power of ten.
  } cases[] = {{37.0f, 5, 40.0f},    {40.0f, 10, 40.0f},   {14.2f, 2, 16.0f},     {0.0f, 2, 2.0f},
               {100.0f, 10, 100.0f}, {101.0f, 20, 120.0f}, {950.0f, 100, 1000.0f}};
  for (const auto& c : cases) {
    Plot p;
    stress::StressCurves curves = Curves(3, false, 10);
    for (auto& q : curves.points) q.RealStress = c.max == 0 ? 0 : q.RealStress;
    curves.MaxRealStress = c.max;
    p.view.SetCurves(curves);
    p.Lay();
    EXPECT_EQ(p.view.GetLayout().StressStep, c.step) << c.max;
    EXPECT_FLOAT_EQ(p.view.ScaleMax(), c.top) << c.max;
    EXPECT_GT(p.view.GetLayout().StressPixels, 0) << c.max;
  }
  // Without tick marks the top stays as it is.
  Plot p;
  p.options.TickMarks = false;
  stress::StressCurves curves = Curves(3, false);
  curves.MaxRealStress = 37;
  p.view.SetCurves(curves);
  p.Lay();
  EXPECT_FLOAT_EQ(p.view.ScaleMax(), 37.0f);
}

// A real stress above the randomized runs' highest (52 against 37): the axis reaches it,
// rounded up to 60, and its point lies inside the plot.
TEST(StressPlot, TheAxisReachesARealStressAboveTheRandomizedOnes) {
  Plot p;
  stress::StressCurves curves = Curves(3, true, 37);
  curves.points[0].RealStress = 52;
  curves.MaxRealStress = 52;
  p.view.SetCurves(curves);
  p.Lay();
  EXPECT_FLOAT_EQ(p.view.ScaleMax(), 60.0f);
  const StressLayout& L = p.view.GetLayout();
  const Point top = p.view.StressPoint(0, 52);
  EXPECT_GT(top.y, L.Top());
  EXPECT_LT(top.y, L.Bottom);
}

TEST(StressPlot, RecordsSitOnTheirDimensionsAndStresses) {
  Plot p;
  p.view.SetCurves(Curves(4, true, 37));
  p.Lay();
  const StressLayout& L = p.view.GetLayout();
  EXPECT_FLOAT_EQ(p.view.ScaleMax(), 40.0f);
  // Symbols of size 1 on both curves: a margin of 2 around the data.
  EXPECT_EQ(L.SymbolMargin, 2);
  const int x0 = L.Left + 2 + L.InnerTick + 6;
  const int y0 = L.Bottom - 2 - L.InnerTick - 6;
  EXPECT_EQ(p.view.StressPoint(0, 0), (Point{x0, y0}));
  const Point last = p.view.StressPoint(3, 40);
  EXPECT_EQ(last.x, x0 + (L.Width - 4 - L.InnerTick - 12));
  EXPECT_EQ(last.y, y0 - (L.Height - 4 - L.InnerTick - 12));

  // One vertical randomized line per record from its lowest to its highest stress.
  int verticals = 0;
  for (const auto& op : p.Draw())
    if (op.op == CanvasOp::LineTo && op.points[0].x == op.points[1].x) ++verticals;
  EXPECT_GE(verticals, 4);
  // Legend: both parts.
  EXPECT_TRUE(L.RealPart);
  EXPECT_TRUE(L.RandomizedPart);
}

TEST(StressPlot, RealDataAloneDrawNoRandomizedPartAndOneRecordSitsAtTheLeft) {
  Plot p;
  p.view.SetCurves(Curves(1, false, 12));
  p.Lay();
  const StressLayout& L = p.view.GetLayout();
  EXPECT_FALSE(L.RandomizedPart);
  EXPECT_TRUE(L.RealPart);
  EXPECT_EQ(p.view.StressPoint(0, 0).x, L.Left + L.SymbolMargin + L.InnerTick + 6);
  const auto texts = p.Texts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Randomized Data"), 0);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Maximum"), 0);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Real Data"), 1);
  // No line in the randomized lines' colour.
  for (const auto& op : p.Draw()) {
    if (op.op == CanvasOp::LineTo || op.op == CanvasOp::Polyline) {
      EXPECT_NE(op.pen.color, graph::PaletteColor(30, false, graph::GraphBackground::White));
    }
  }
}

TEST(StressPlot, EveryOtherDimensionIsLabelledFromFiveAndLabelsFollowTheRecordsRead) {
  Plot p;
  p.view.SetCurves(Curves(6, false, 30));
  p.Lay();
  // The dimension labels stand below the plot.
  std::vector<std::string> dims;
  for (const auto& op : p.Draw())
    if (op.op == CanvasOp::TextOut && op.points[0].y > p.view.GetLayout().Bottom &&
        op.text != kDimensionsAxisTitle)
      dims.push_back(op.text);
  EXPECT_EQ(dims, (std::vector<std::string>{"1", "3", "5"}));

  // A head that promises a million dimensionalities with two lines read.
  stress::StressCurves damaged = Curves(2, false, 30);
  damaged.DimensionCount = 1000000;
  Plot q;
  q.view.SetCurves(damaged);
  q.Lay();
  EXPECT_EQ(q.view.GetLayout().Records, 2);
  const auto texts = q.Texts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "3"), 0);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "2"), 1);
  EXPECT_EQ(q.view.StressPoint(1, 0).x - q.view.StressPoint(0, 0).x,
            q.view.GetLayout().Width - q.view.GetLayout().InnerTick - 12 - 2 * 2);
}

// A stress file whose stresses lie near the top of single precision (2e38 .. 3.4e38),
// written by the engines' writer and read by the window's reader: the axis reaches the
// highest stress with a few finite, rising tick labels, and every record sits inside the
// plot where its share of the axis puts it.
TEST(StressPlot, StressesNearTheTopOfSinglePrecision) {
  const struct {
    float real, randMin, randMax;
  } files[] = {{2e38f, 2.5e38f, 3e38f}, {3e38f, 3.2e38f, 3.4e38f}, {1e30f, 2e30f, 3e30f}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.randMax);
    fwtest::TempDir dir;
    std::string text = stress::head(true, "Far stresses", 3);
    for (int i = 0; i < 3; ++i)
      text += stress::bothLine(f.real / float(i + 1), f.real / float(i + 1), f.real / float(i + 1),
                               f.randMin, float((double(f.randMin) + f.randMax) / 2), f.randMax);
    fwtest::writeFile(dir / "FAR.STR", text);
    stress::StressCurves curves;
    ASSERT_EQ(stress::readStressFile(dir / "FAR.STR", curves).status, stress::ReadStatus::Ok);
    ASSERT_EQ(curves.points.size(), 3u);
    Plot p;
    p.options.LabelEveryOtherTick = false;
    p.view.SetCurves(curves);
    p.Lay();
    const StressLayout& L = p.view.GetLayout();
    ASSERT_TRUE(L.Valid);
    EXPECT_TRUE(std::isfinite(p.view.ScaleMax()));
    EXPECT_GE(L.StressTop, double(curves.points[0].RandomizedMax));
    EXPECT_LE(L.StressTicks, 10);
    EXPECT_NEAR(L.StressTop, L.StressTicks * L.StressStep, 1e-9 * L.StressTop);
    // By hand: y = bottom - a' - inner - 6 - round(v x (height - 2a' - inner - 12) / top).
    const double pixels = (L.Height - 2 * L.SymbolMargin - L.InnerTick - 12) / L.StressTop;
    const int y0 = L.Bottom - L.SymbolMargin - L.InnerTick - 6;
    for (int i = 0; i < 3; ++i)
      for (const float v : {curves.points[std::size_t(i)].RealStress,
                            curves.points[std::size_t(i)].RandomizedMax}) {
        const int y = p.view.StressPoint(i, v).y;
        EXPECT_EQ(y, y0 - std::lround(double(v) * pixels)) << i;
        EXPECT_GE(y, L.Top()) << i;
        EXPECT_LE(y, L.Bottom) << i;
      }
    // The stress labels: left of the plot, from 0 rising by the step to the top.
    std::vector<double> labels;
    for (const auto& op : p.Draw()) {
      if (op.op != CanvasOp::TextOut) continue;
      for (const char* bad : {"INF", "NAN", "inf", "nan", "-"})
        EXPECT_EQ(op.text.find(bad), std::string::npos) << op.text;
      if (op.points[0].x >= L.Left) continue;
      double v = 0;
      const auto [ptr, ec] = std::from_chars(op.text.data(), op.text.data() + op.text.size(), v);
      if (ec == std::errc() && ptr == op.text.data() + op.text.size()) labels.push_back(v);
    }
    ASSERT_EQ(labels.size(), std::size_t(L.StressTicks) + 1);
    for (std::size_t k = 0; k < labels.size(); ++k)
      EXPECT_NEAR(labels[k], double(k) * L.StressStep, 1e-9 * L.StressTop) << k;
    EXPECT_GE(labels.back(), double(f.randMax));
  }
}

}  // namespace
}  // namespace fw::resultcore
