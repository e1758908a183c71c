// The species-area picture on the recording canvas: where the curves' vertices sit,
// how the dash pattern of each curve starts, and how the bands move the axes.
#include "fenwix/resultcore/species_curves.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <map>

#include "fenwix/graph/recording_canvas.h"
#include "fw_test.h"

namespace fw::resultcore {
namespace {

using graph::CanvasOp;
using graph::Point;

// Five subset sizes: averages rising, the first species band reaching below zero.
spa::SpeciesCurves FiveSizes() {
  spa::SpeciesCurves c;
  c.title = "Gradient plots";
  c.count = 5;
  const float avgS[] = {3, 6, 8, 9, 10}, sdS[] = {2, 1.5f, 1, 0.5f, 0};
  const float avgD[] = {0.9f, 0.6f, 0.4f, 0.2f, 0}, sdD[] = {0.1f, 0.1f, 0.05f, 0.05f, 0};
  for (int i = 0; i < 5; ++i) {
    spa::SpeciesCurvePoint p{avgS[i], avgS[i] + 2 * sdS[i], avgS[i] - 2 * sdS[i],
                             avgD[i], avgD[i] + 2 * sdD[i], avgD[i] - 2 * sdD[i]};
    if (i == 4) p.UpperSpecies = p.LowerSpecies = p.UpperDistance = p.LowerDistance = 0;
    c.points.push_back(p);
    c.MaxAvgSpecies = std::max(c.MaxAvgSpecies, p.AvgSpecies);
    c.MaxAvgDistance = std::max(c.MaxAvgDistance, p.AvgDistance);
    if (i < 4) {
      c.MaxSpeciesBand = std::max(c.MaxSpeciesBand, p.UpperSpecies);
      c.MinSpeciesBand = std::min(c.MinSpeciesBand, p.LowerSpecies);
      c.MaxDistanceBand = std::max(c.MaxDistanceBand, p.UpperDistance);
      c.MinDistanceBand = std::min(c.MinDistanceBand, p.LowerDistance);
    }
  }
  return c;
}

struct CurvesFixture {
  model::TSpeciesCurvesOptions options;
  SpeciesCurvesFonts fonts = model::DefaultSpeciesCurvesFonts;
  graph::FixedPitchMeasurer measurer;
  SpeciesCurvesView view;
  CurvesFixture() { view.SetCurves(FiveSizes()); }
  void Layout(int w = 640, int h = 480) { view.Layout(w, h, {&options, &fonts, &measurer, 96}); }
  // The distance curve with its bands, ticks and their labels, laid out.
  const SpeciesCurvesLayout& LayOutDistances(spa::SpeciesCurves curves) {
    view.SetCurves(std::move(curves));
    options.TickMarks = options.TickLabels = true;
    options.DistancePlot = options.DistanceConfidencePlot = true;
    Layout();
    return view.GetLayout();
  }
  // Each polyline drawn: the vertices moved to, from the first move on.
  std::vector<std::vector<graph::RecordedOp>> Polylines() {
    graph::RecordingCanvas canvas(measurer);
    view.PaintAndDraw(canvas, false);
    // A curve begins with its pen and a clear brush, then the move to its first vertex.
    std::vector<std::vector<graph::RecordedOp>> lines;
    CanvasOp previous = CanvasOp::SetPen;
    for (const graph::RecordedOp& op : canvas.ops()) {
      if (op.op == CanvasOp::MoveTo && previous == CanvasOp::SetBrush) lines.emplace_back();
      if ((op.op == CanvasOp::MoveTo || op.op == CanvasOp::LineTo) && !lines.empty())
        lines.back().push_back(op);
      previous = op.op;
    }
    return lines;
  }
};

int Round(double v) { return static_cast<int>(std::lround(v)); }

TEST(SpeciesCurves, VerticesSitWhereTheScalesPutThem) {
  CurvesFixture f;
  f.options.DistancePlot = f.options.SpeciesConfidencePlot = f.options.DistanceConfidencePlot =
      false;
  f.options.Legend.ShowLegend = false;
  f.Layout();
  const SpeciesCurvesLayout& L = f.view.GetLayout();
  ASSERT_TRUE(L.Valid);
  // The formula worked from the plot rectangle and the axes' bounds.
  const CurveAxis& s = L.Species;
  const CurveAxis& x = L.Subplots;
  const double ppuY = (L.Height - s.InnerTick - 12) / double(s.Range);
  const int offY = Round(ppuY * s.Min) - x.InnerTick - 6;
  const double ppuX = (L.Width - s.InnerTick - 12) / double(x.Range);
  const int offX = Round((1 - x.Min) * ppuX) + s.InnerTick + 6;
  EXPECT_EQ(s.Min, 0.0f);  // no band shown: the species axis starts at zero
  EXPECT_GE(s.Max, 10.0f);
  const auto lines = f.Polylines();
  ASSERT_EQ(lines.size(), 1u);
  std::vector<Point> moved;
  for (const auto& op : lines[0])
    if (op.op == CanvasOp::MoveTo) moved.push_back(op.points.back());
  const float avg[] = {3, 6, 8, 9, 10};
  ASSERT_EQ(moved.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(moved[std::size_t(i)].x, Round(i * ppuX) + L.Left + offX) << i;
    EXPECT_EQ(moved[std::size_t(i)].y, L.Bottom + offY - Round(avg[i] * ppuY)) << i;
  }
  // The first record stands on the first tick after the axis minimum (1 subplot).
  EXPECT_EQ(moved[0].x, L.FirstSubplotX + Round((1 - x.Min) * ppuX));
}

// Distances whose unit is far from 1 (x 1e-30 .. 3e37), written by the engines' writer
// and read back by the window's reader: every vertex of the distance curve and its
// bands sits where the axis's end values put it, and the tick texts show values.
TEST(SpeciesCurves, DistancesAtAnyUnit) {
  const std::pair<float, const char*> units[] = {
      {1e-30f, "1e-30"}, {1e-6f, "1e-6"}, {1e6f, "1e6"}, {1e30f, "1e30"}, {3e37f, "3e37"}};
  const float avgS[] = {3, 6, 8, 9, 10}, sdS[] = {2, 1.5f, 1, 0.5f};
  const float avgD[] = {0.9f, 0.6f, 0.4f, 0.2f, 0.05f}, sdD[] = {0.1f, 0.1f, 0.05f, 0.05f};
  for (const auto& [scale, unit] : units) {
    SCOPED_TRACE(std::string("distances x ") + unit);
    fwtest::TempDir dir;
    std::string text = spa::spaHead("Scaled", 5);
    for (int i = 0; i < 4; ++i)
      text += spa::spaCurveLine(avgS[i], sdS[i], avgD[i] * scale, sdD[i] * scale);
    text += spa::spaLastLine(avgS[4], avgD[4] * scale);
    fwtest::writeFile(dir / "SPPAREA.SPA", text);
    spa::SpeciesCurves curves;
    ASSERT_EQ(spa::readSpaFile(dir / "SPPAREA.SPA", curves).status, spa::SpaReadStatus::Ok);
    ASSERT_EQ(curves.points.size(), 5u);
    CurvesFixture f;
    const SpeciesCurvesLayout& L = f.LayOutDistances(curves);
    ASSERT_TRUE(L.Valid);
    const CurveAxis& d = L.Distance;
    const int bottom = f.view.CurvePoint(0, d.Min, true).y,
              top = f.view.CurvePoint(0, d.Max, true).y;
    ASSERT_GT(bottom - top, 100);
    for (int i = 0; i < 5; ++i) {
      const spa::SpeciesCurvePoint& p = curves.points[std::size_t(i)];
      EXPECT_NEAR(p.AvgDistance / scale, avgD[i], 1e-5 * avgD[i]);
      for (const float v : {p.AvgDistance, p.UpperDistance, p.LowerDistance}) {
        if (i == 4 && v != p.AvgDistance) continue;  // the last line has no band
        const int y = f.view.CurvePoint(i, v, true).y;
        EXPECT_NEAR(double(bottom - y) / (bottom - top),
                    (double(v) - d.Min) / (double(d.Max) - d.Min), 0.01)
            << i;
      }
    }
    for (const std::string& t : {d.MinText, d.MaxText}) {
      EXPECT_FALSE(t.empty());
      for (const char* bad : {"nan", "inf", "*"}) EXPECT_EQ(t.find(bad), std::string::npos) << t;
    }
    EXPECT_NE(d.MaxText, "0");
  }
}

// A distance band reaching both ends of single precision (-3e38 .. 3e38, a range it
// cannot hold): every vertex sits at its share of the axis, the ticks stand apart by a
// finite distance, and the axis's end texts read finite values.
TEST(SpeciesCurves, BandsNearBothEndsOfSinglePrecision) {
  CurvesFixture f;
  spa::SpeciesCurves c = FiveSizes();
  c.points[0].UpperDistance = 3e38f;
  c.points[0].LowerDistance = -3e38f;
  c.MaxDistanceBand = 3e38f;
  c.MinDistanceBand = -3e38f;
  const SpeciesCurvesLayout& L = f.LayOutDistances(c);
  ASSERT_TRUE(L.Valid);
  const CurveAxis& d = L.Distance;
  EXPECT_DOUBLE_EQ(d.Range, double(d.Max) - double(d.Min));
  EXPECT_TRUE(std::isfinite(d.TickDistance));
  EXPECT_GT(d.TickDistance, 0);
  const int bottom = f.view.CurvePoint(0, d.Min, true).y, top = f.view.CurvePoint(0, d.Max, true).y;
  ASSERT_GT(bottom - top, 100);
  for (const float v : {-3e38f, 0.9f, 3e38f}) {
    const int y = f.view.CurvePoint(0, v, true).y;
    EXPECT_NEAR(double(bottom - y) / (bottom - top), (double(v) - d.Min) / d.Range, 0.01) << v;
  }
  for (const std::string& t : {d.MinText, d.MaxText}) {
    double v = 0;
    const auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    EXPECT_TRUE(ec == std::errc() && ptr == t.data() + t.size()) << t;
    EXPECT_NEAR(std::fabs(v), 3e38, 0.05e38) << t;
  }
}

TEST(SpeciesCurves, EachPolylineStartsTheDashPatternAfresh) {
  CurvesFixture f;
  f.options.SpeciesPlot = f.options.DistancePlot = f.options.DistanceConfidencePlot = false;
  f.options.Legend.ShowLegend = false;
  f.options.SpeciesConfidenceStyle = 3;  // dash dot: 16 on, 4 off, 4 on, 4 off
  f.Layout();
  const auto lines = f.Polylines();
  ASSERT_EQ(lines.size(), 2u);  // the upper band, then the lower one
  for (const auto& line : lines) {
    ASSERT_GE(line.size(), 3u);
    const graph::RecordedOp& first = line[1];
    ASSERT_EQ(first.op, CanvasOp::LineTo);
    EXPECT_EQ(first.pen.style, graph::PenStyle::Solid);
    const Point a = first.points[0], b = first.points[1];
    EXPECT_NEAR(std::hypot(b.x - a.x, b.y - a.y), 16.0, 1.0);
    // The bands leave out the last record: four vertices.
    int moves = 0;
    for (const auto& op : line) moves += op.op == CanvasOp::MoveTo;
    EXPECT_EQ(moves, 4);
  }
}

TEST(SpeciesCurves, BandsRaiseTheTopForGoodAndLowerTheMinimumOnlyWhileShown) {
  CurvesFixture f;
  f.options.TickLabels = false;  // the bounds as they are, not widened to the ticks
  f.Layout();
  EXPECT_FLOAT_EQ(f.view.SpeciesScaleMax(), 10.0f);
  EXPECT_FLOAT_EQ(f.view.GetLayout().Species.Min, -1.0f);  // 3 - 2 x 2
  f.view.SetScaleMaxima(9.5f, 0.5f);
  f.Layout();  // bands shown: the tops go up to the bands
  EXPECT_FLOAT_EQ(f.view.SpeciesScaleMax(), 10.0f);
  EXPECT_FLOAT_EQ(f.view.DistanceScaleMax(), 1.1f);
  f.options.SpeciesConfidencePlot = f.options.DistanceConfidencePlot = false;
  f.Layout();  // bands off: the raised tops stay, the minimum is zero again
  EXPECT_FLOAT_EQ(f.view.SpeciesScaleMax(), 10.0f);
  EXPECT_FLOAT_EQ(f.view.DistanceScaleMax(), 1.1f);
  EXPECT_FLOAT_EQ(f.view.GetLayout().Species.Min, 0.0f);
  EXPECT_FLOAT_EQ(f.view.GetLayout().Species.Max, 10.0f);
}

TEST(SpeciesCurves, AxesAndTitlesFollowTheCurvesShown) {
  CurvesFixture f;
  f.Layout();
  const SpeciesCurvesLayout both = f.view.GetLayout();
  EXPECT_TRUE(both.SpeciesTitle.Visible);
  f.options.SpeciesPlot = f.options.SpeciesConfidencePlot = false;
  f.Layout();
  const SpeciesCurvesLayout& right = f.view.GetLayout();
  EXPECT_FALSE(right.Species.Present);
  EXPECT_FALSE(right.SpeciesTitle.Visible);
  EXPECT_GT(right.Width, both.Width);  // the left axis, its labels and title are gone
  EXPECT_LT(right.Left, both.Left);
  ASSERT_EQ(right.LegendLabels.size(), 1u);
  EXPECT_EQ(right.LegendLabels[0].Text, "Distance");
}

TEST(SpeciesCurves, OneRecordAndBlackAndWhite) {
  CurvesFixture f;
  spa::SpeciesCurves one;
  one.title = "one";
  one.count = 1;
  one.points.push_back({4, 0, 0, 0.5f, 0, 0});
  one.MaxAvgSpecies = 4;
  one.MaxAvgDistance = 0.5f;
  f.view.SetCurves(one);
  f.Layout();
  ASSERT_TRUE(f.view.GetLayout().Valid);
  graph::RecordingCanvas canvas(f.measurer);
  f.view.PaintAndDraw(canvas, true);
  for (const graph::RecordedOp& op : canvas.ops()) {
    if (op.op == CanvasOp::MoveTo || op.op == CanvasOp::LineTo) {
      EXPECT_EQ(op.pen.color, graph::ForegroundColor(graph::GraphBackground::White));
    }
  }
  f.view.Clear();
  graph::RecordingCanvas empty(f.measurer);
  f.view.PaintAndDraw(empty, false);
  EXPECT_TRUE(empty.drawOps().empty());
}

// What the user did to the labels reaches the picture: a moved title and legend are
// drawn where they were put, an edited text replaces the laid-out one (and is measured
// for the layout), and the legend's sample lines follow the curve, not the text.
TEST(SpeciesCurves, MovedAndEditedLabelsAreDrawnWhereTheUserPutThem) {
  CurvesFixture f;
  f.Layout();
  const SpeciesCurvesLayout before = f.view.GetLayout();
  LabelEdits edits;
  edits.Move(kLabelTitle, {30, 5});
  edits.Move(kLabelTitle, {-10, 15});
  edits.Move(kLabelLegend, {-100, 40});
  edits.SetText(kLabelTitle, "Plots along two gradients");
  edits.SetText(kLabelLegendSpecies, "Taxa");
  f.view.Layout(640, 480, {&f.options, &f.fonts, &f.measurer, 96, &edits});
  const SpeciesCurvesLayout& L = f.view.GetLayout();
  EXPECT_EQ(L.Title.Text, "Plots along two gradients");
  EXPECT_GT(L.Title.Box.width(), before.Title.Box.width());
  // Centred over the plot as laid out, then moved by (20, 20).
  EXPECT_EQ(L.Title.Box.left, L.Left + (L.Width - L.Title.Box.width()) / 2 + 20);
  EXPECT_EQ(L.Title.Box.top, before.Title.Box.top + 20);
  EXPECT_EQ(L.Legend.left, before.Legend.left - 100);
  EXPECT_EQ(L.Legend.top, before.Legend.top + 40);
  ASSERT_EQ(L.LegendLabels.size(), 2u);
  EXPECT_EQ(L.LegendLabels[0].Text, "Taxa");
  EXPECT_EQ(L.LegendLabels[1].Box.top, before.LegendLabels[1].Box.top + 40);

  graph::RecordingCanvas canvas(f.measurer);
  f.view.PaintAndDraw(canvas, false);
  std::map<std::string, Point> written;
  std::vector<graph::RecordedOp> samples;  // the legend's sample lines
  for (const graph::RecordedOp& op : canvas.ops()) {
    if (op.op == CanvasOp::TextOut) written[op.text] = op.points[0];
    if (op.op == CanvasOp::LineTo && op.points[0].x == L.Legend.left + 6) samples.push_back(op);
  }
  EXPECT_EQ(written["Plots along two gradients"], (Point{L.Title.Box.left, L.Title.Box.top}));
  EXPECT_EQ(written["Taxa"], (Point{L.LegendLabels[0].Box.left, L.LegendLabels[0].Box.top}));
  ASSERT_FALSE(samples.empty());
  EXPECT_EQ(samples[0].pen.width, f.options.WeightSpeciesLine);

  // The window's list: each title moves itself, the legend's labels move the legend.
  const std::vector<ScreenLabel> labels = f.view.ScreenLabels();
  const auto at = [&](Point p) {
    const auto i = LabelAt(labels, p);
    return i ? labels[*i] : ScreenLabel{};
  };
  EXPECT_EQ(at({L.Title.Box.left + 1, L.Title.Box.top + 1}).DragId, kLabelTitle);
  const ScreenLabel taxa = at({L.LegendLabels[0].Box.left + 1, L.LegendLabels[0].Box.top + 1});
  EXPECT_EQ(taxa.Id, kLabelLegendSpecies);
  EXPECT_EQ(taxa.DragId, kLabelLegend);
  const ScreenLabel box = at({L.Legend.left + 1, L.Legend.top + 1});
  EXPECT_EQ(box.Id, kLabelLegend);
  EXPECT_FALSE(box.Editable);
  EXPECT_EQ(at({L.Left + L.Width / 2, L.Bottom - L.Height / 2}).Id, 0);  // the plot itself

  edits.Clear();
  EXPECT_TRUE(edits.Empty());
  EXPECT_EQ(edits.Text(kLabelTitle, "laid out"), "laid out");
  EXPECT_EQ(edits.Offset(kLabelLegend), (Point{}));
}

}  // namespace
}  // namespace fw::resultcore
