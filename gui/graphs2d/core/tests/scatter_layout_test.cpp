// The scatter plot layout with fake text metrics, against values worked out by
// hand from the layout's steps.
#include "fenwix/graph/scatter_layout.h"

#include <gtest/gtest.h>

#include "fenwix/graph/recording_canvas.h"
#include "fenwix/graph/scatter_draw.h"

namespace fw::graph {
namespace {

GraphPoint pt(const char* name, float a1, float a2, float a3) {
  GraphPoint p;
  p.Name = text::SheetText::fromBytes(name);
  p.Score[1] = p.Coord[1] = a1;
  p.Score[2] = p.Coord[2] = a2;
  p.Score[3] = p.Coord[3] = a3;
  return p;
}

// Four sample units and two species on three axes; centroid of the rows (0, 0, 1).
OrdinationGraph threeAxisGraph() {
  OrdinationGraph g;
  g.AxisCount = 3;
  g.RowPoints = {pt("S1", 1, 2, -1), pt("S2", -1, 0.5f, 0), pt("S3", 0.5f, -1.5f, 2),
                 pt("S4", -0.5f, -1, 3)};
  g.ColPoints = std::vector<GraphPoint>{pt("sp1", 0.25f, 0, 1), pt("sp2", -0.75f, 1, -1)};
  g.RawCentroid[3] = g.Centroid[3] = 1;
  return g;
}

struct Fixture {
  model::TGraphOptions options;
  GraphFonts fonts = model::DefaultGraphFonts;
  FixedPitchMeasurer measurer;
  GraphFilesState files;
  ScatterInputs in;
  Fixture() {
    options.TickMarks = options.TickLabels = true;
    in.Options = &options;
    in.Fonts = &fonts;
    in.Measurer = &measurer;
    in.ClientWidth = 800;
    in.ClientHeight = 600;
    in.Title = "NMS of gradients";
    in.XTitle = "Axis 1";
    in.YTitle = "Axis 2";
  }
};

// Hand calculation, axes 1 vs 2, proportion of max, default preferences with tick marks
// and tick labels on, a 800 x 600 client area and a toolbar of 30. Fixed-pitch fonts at
// 96 pixels per inch: Arial 16 (title) 13 x 25 per character, Arial 14 (axis titles)
// 11 x 23, Arial 10 (tick labels) 8 x 16.
//  1. MinX -1, MaxX 1, MinY -1.5, MaxY 2 over rows and columns; no labels: HL WR WL HB 0.
//  2. RX 2, RY 3.5.
//  3. RX <= RY: PY 100, PX = 2 * 100 / 3.5 = 57.14. X ticks over 0..57.14: step 10, 0..60,
//     6 intervals; Y over 0..100: step 20, 5 intervals. MaxX = -1 + 2 * 60 / 57.14 = 1.1,
//     RX 2.1; MaxY stays 2.
//  4. AW = 800 - 12 = 788, AH = 600 - 30 - 12 = 558.
//  5. fw 2: HR = VR = 4; symbols 3 (rows) and 3 (columns): s 3, VR = 4 + 8 = 12; the rows'
//     labels are off, so HR = 4 + 2*3 + 2 = 12.
//  6. Tick type Out: OuterTick 4, InnerTick 0.
//  7. Texts "0", "60" (X max: 2.1 * 100 / 3.5), "0", "100". TU = 16 + 12 = 28; widths 8, 16,
//     8, 24; intermediate X "10".."60" (16 each), Y "20".."100" (16, 16, 16, 16, 24):
//     TL = 24 + 12 = 36. Half end labels (8 and 8) fit beside s + fw + 6 = 11.
//  9. YTitleWidth = 23 + 6 = 29, XTitleHeight = 23 + 6 = 29.
// 10. TitleHeight = 25 + 12 = 37; YTitleWidth = 29 + 36 = 65; XTitleHeight = 29 + 28 = 57.
// 13. PW = 788 - 12 - 65 - 4 - 12 = 695; PH = 558 - 12 - 57 - 37 - 4 - 12 = 436.
// 14. ScaleX = 695 / 2.1 = 330.95, ScaleY = 436 / 3.5 = 124.571; both the smaller.
// 15. XOffset = rnd(-124.571) - 4 - 65 - 3 - 2 - 0 - 6 = -205;
//     YOffset = rnd(-1.5 * 124.571 = -186.86) - 0 - 4 - 57 - 3 - 2 - 6 = -259;
//     W = rnd(2.1 * 124.571 = 261.6) + 12 + 4 + 65 + 12 = 355;
//     H = rnd(3.5 * 124.571 = 436) + 12 + 37 + 4 + 57 + 12 = 558; T = 36; L = (800 - 355) div 2 =
//     222.
// 17. XTickSpacing = 261.6 / 6 = 43.6; XMinPixel = -125 + 205 = 80; YTickSpacing = 436 / 5 = 87.2;
//     YMinPixel = 558 - 259 + 187 = 486; centroid pixel (205, 299).
// 19. Title "NMS of gradients" 208 wide: Left = 65 + 222 + 4 + (355 - 65 - 208) div 2 = 332,
// Top 42.
//     Vertical title: TextLength = 6 * 11 + 3 = 69; Left = 228,
//     Top = (558 - 37 - 57 - 69 - 4) div 2 + 37 + 36 = 268. Horizontal title "Axis 1" 66 wide:
//     Left = (355 - 65 - 66 - 4) div 2 + 65 + 222 + 4 = 401, Top = 36 + 558 - 23 - 6 = 565.
TEST(ScatterLayout, ThreeAxisGraphAt800x600ByHand) {
  Fixture f;
  OrdinationGraph g = threeAxisGraph();
  const ScatterLayout L = LayoutScatterPlot(g, f.files, f.in);
  ASSERT_FALSE(L.NothingToPlot);
  EXPECT_EQ(L.MinX, -1.0f);
  EXPECT_NEAR(L.MaxX, 1.1f, 1e-6f);
  EXPECT_EQ(L.MinY, -1.5f);
  EXPECT_EQ(L.MaxY, 2.0f);
  EXPECT_TRUE(L.XNiceTicks);
  EXPECT_TRUE(L.YNiceTicks);
  EXPECT_EQ(L.XIntervals, 6);
  EXPECT_EQ(L.YIntervals, 5);
  EXPECT_EQ(L.XStep, 10.0f);
  EXPECT_EQ(L.YStep, 20.0f);
  EXPECT_EQ(L.HR, 12);
  EXPECT_EQ(L.VR, 12);
  EXPECT_EQ(L.SymbolReserve, 3);
  EXPECT_EQ(L.OuterTick, 4);
  EXPECT_EQ(L.InnerTick, 0);
  EXPECT_EQ((std::vector<std::string>{L.XMinText, L.XMaxText, L.YMinText, L.YMaxText}),
            (std::vector<std::string>{"0", "60", "0", "100"}));
  EXPECT_EQ(L.XTickTexts, (std::vector<std::string>{"10", "20", "30", "40", "50", "60"}));
  EXPECT_EQ(L.YTickTexts, (std::vector<std::string>{"20", "40", "60", "80", "100"}));
  EXPECT_EQ(L.TU, 28);
  EXPECT_EQ(L.TL, 36);
  EXPECT_EQ(L.TitleHeight, 37);
  EXPECT_EQ(L.YTitleWidth, 65);
  EXPECT_EQ(L.XTitleHeight, 57);
  EXPECT_EQ(L.AW, 788);
  EXPECT_EQ(L.AH, 558);
  EXPECT_EQ(L.PW, 695);
  EXPECT_EQ(L.PH, 436);
  EXPECT_NEAR(L.ScaleX, 124.571428f, 1e-4f);
  EXPECT_EQ(L.ScaleX, L.ScaleY);
  EXPECT_EQ(L.XOffset, -205);
  EXPECT_EQ(L.YOffset, -259);
  EXPECT_EQ(L.Bounds, (Rect{222, 36, 577, 594}));
  EXPECT_EQ(L.GraphWidth, 355);
  EXPECT_EQ(L.GraphHeight, 558);
  EXPECT_NEAR(L.XTickSpacing, 43.6f, 1e-4f);
  EXPECT_NEAR(L.YTickSpacing, 87.2f, 1e-4f);
  EXPECT_EQ(L.XMinPixel, 80);
  EXPECT_EQ(L.YMinPixel, 486);
  EXPECT_EQ(L.CentroidPixelX, 205);
  EXPECT_EQ(L.CentroidPixelY, 299);
  EXPECT_EQ(L.TitleLabel.left, 332);
  EXPECT_EQ(L.TitleLabel.top, 42);
  EXPECT_EQ(L.YTextLength, 69);
  EXPECT_EQ(L.YAxisLabel.left, 228);
  EXPECT_EQ(L.YAxisLabel.top, 268);
  EXPECT_EQ(L.XAxisLabel.left, 401);
  EXPECT_EQ(L.XAxisLabel.top, 565);
  // Points: S1 (1, 2) at (125 + 205, 299 - 249); S3 (0.5, -1.5) at (62 + 205, 299 + 187).
  EXPECT_EQ(PlotPixel(L, 1, 2), (Point{330, 50}));
  EXPECT_EQ(PlotPixel(L, 0.5f, -1.5f), (Point{267, 486}));
}

// A title wider than the plot keeps its start inside the paint box (6 pixels in) and runs off
// at its end only; so does the axis title below. The layout of the example above, with a
// title of 40 characters (520 pixels: centred it would start at 65 + 222 + 4 + (355 - 65 -
// 520) div 2 = 176, left of the box at 222) and an axis title of 40 (440 pixels, centred
// at 214).
TEST(ScatterLayout, ATitleWiderThanThePlotKeepsItsStart) {
  Fixture f;
  const std::string title(40, 'T'), xTitle(40, 'X');
  f.in.Title = title;
  f.in.XTitle = xTitle;
  OrdinationGraph g = threeAxisGraph();
  const ScatterLayout L = LayoutScatterPlot(g, f.files, f.in);
  ASSERT_EQ(L.Bounds.left, 222);
  EXPECT_EQ(L.TitleLabel.left, 228);
  EXPECT_EQ(L.TitleLabel.right, 228 + 520);
  EXPECT_EQ(L.XAxisLabel.left, 228);
  // The short title of the example stays centred.
  f.in.Title = "NMS of gradients";
  EXPECT_EQ(LayoutScatterPlot(g, f.files, f.in).TitleLabel.left, 332);
}

// Ranges 4 (horizontal) and 3 (vertical) under proportion of max: the horizontal axis is
// 0..100 in steps of 20, the vertical 0..80 in steps of 10, its data range stretched to 3.2.
TEST(ScatterLayout, ProportionOfMaxStretchesTheShorterAxisToItsLastTick) {
  Fixture f;
  OrdinationGraph g;
  g.RowPoints = {pt("a", 0, 0, 0), pt("b", 4, 3, 0)};
  const ScatterLayout L = LayoutScatterPlot(g, f.files, f.in);
  EXPECT_EQ(L.XStep, 20.0f);
  EXPECT_EQ(L.XIntervals, 5);
  EXPECT_EQ(L.YStep, 10.0f);
  EXPECT_EQ(L.YIntervals, 8);
  EXPECT_NEAR(L.MaxY, 3.2f, 1e-6f);
  EXPECT_EQ(L.XMaxText, "100");
  EXPECT_EQ(L.YMaxText, "80");
  EXPECT_EQ(L.YTickTexts.back(), "80");
}

TEST(ScatterLayout, MinToMaxGivesASquarePlotAreaAndRawScoresEqualUnits) {
  Fixture f;
  OrdinationGraph g = threeAxisGraph();
  g.AxisScaling = AxisScalingMode::MinToMax;
  RecalcCoordinates(g);
  ScatterLayout L = LayoutScatterPlot(g, f.files, f.in);
  EXPECT_EQ(L.PW, L.PH);
  EXPECT_EQ(L.XMinText, "0");
  EXPECT_EQ(L.XTickTexts.back(), "100");

  g.AxisScaling = AxisScalingMode::Raw;
  RecalcCoordinates(g);
  L = LayoutScatterPlot(g, f.files, f.in);
  EXPECT_EQ(L.ScaleX, L.ScaleY);
  // Raw bounds widened to the step 0.5: -1.0 .. 1.0 and -1.5 .. 2.0.
  EXPECT_EQ(L.XMinText, "-1.0");
  EXPECT_EQ(L.YTickTexts.back(), "2.0");
}

TEST(ScatterLayout, NothingToPlotWhenPointsAndLabelsAreOff) {
  Fixture f;
  f.options.PlotPointsRow = f.options.PlotPointsCol = false;
  OrdinationGraph g = threeAxisGraph();
  EXPECT_TRUE(LayoutScatterPlot(g, f.files, f.in).NothingToPlot);
}

// Quadrant labelling puts a label left of a point left of the centroid and reserves its
// width on the left when that point is the leftmost.
TEST(ScatterLayout, QuadrantLabelsReserveTheirWidths) {
  Fixture f;
  f.options.LabelPointsRow = true;
  f.options.QuadrantLabeling = true;
  f.files.LabelsCreated = {true, false};
  OrdinationGraph g = threeAxisGraph();
  const ScatterLayout L = LayoutScatterPlot(g, f.files, f.in);
  // Small Fonts 6 at 96 ppi: 8 pixels high, characters 5 wide, lines 10 high.
  EXPECT_EQ(L.HL, 10);
  EXPECT_EQ(L.WR, 10);
  EXPECT_EQ(L.WL, 10);
  EXPECT_EQ(g.RowPoints[1].LabelDX, 10);  // S2 at x -1 < 0
  EXPECT_EQ(g.RowPoints[0].LabelDX, 0);
}

TEST(ScatterDraw, ClicksHitPointsWithinTheirSymbolBox) {
  Fixture f;
  OrdinationGraph g = threeAxisGraph();
  const ScatterLayout L = LayoutScatterPlot(g, f.files, f.in);
  // S1 at (330, 50), symbol size 3: hit within 4 pixels either way.
  EXPECT_EQ(PointsHit(L, g, f.options, 0, {334, 46}), std::vector<int>{0});
  EXPECT_TRUE(PointsHit(L, g, f.options, 0, {335, 50}).empty());
  EXPECT_EQ(PointHintText("S1", 1.0f, -0.027104f), "S1\r1, -0.027104");
  EXPECT_EQ(PointHintText("S2", 123456.7f, 0.5f), "S2\r1.2346e+05, 0.5");
  EXPECT_STREQ(ScatterHintText(f.options), kLabelingHint);
  f.options.LabelPointsRow = f.options.LabelPointsCol = true;
  EXPECT_STREQ(ScatterHintText(f.options), kLabelPointsOnHint);
}

std::vector<std::string> tickTexts(Fixture& f, const ScatterLayout& L) {
  GraphKit kit;
  ScatterDrawInputs d;
  d.Options = &f.options;
  d.Fonts = &f.fonts;
  d.Kit = &kit;
  RecordingCanvas c(f.measurer);
  FrameAndTicks(c, L, d);
  std::vector<std::string> texts;
  for (const RecordedOp& op : c.drawOps())
    if (op.op == CanvasOp::TextOut) texts.push_back(op.text);
  return texts;
}

// The minimum labels, then the written intermediate labels of X and of Y: with 5 or more
// intervals and "Label Every Other Tick" only the even ones; with fewer, all.
TEST(ScatterDraw, EveryOtherTickLabelFromFiveIntervals) {
  Fixture f;
  OrdinationGraph g = threeAxisGraph();
  ScatterLayout L = LayoutScatterPlot(g, f.files, f.in);
  EXPECT_EQ(tickTexts(f, L), (std::vector<std::string>{"0", "0", "20", "40", "60", "40", "80"}));
  f.options.LabelEveryOtherTick = false;
  EXPECT_EQ(tickTexts(f, L), (std::vector<std::string>{"0", "0", "10", "20", "30", "40", "50", "60",
                                                       "20", "40", "60", "80", "100"}));
  // Raw scores: X -1.0 .. 1.0 in 4 steps of 0.5, all written; Y -1.5 .. 2.0 in 7 steps.
  f.options.LabelEveryOtherTick = true;
  g.AxisScaling = AxisScalingMode::Raw;
  L = LayoutScatterPlot(g, f.files, f.in);
  EXPECT_EQ(tickTexts(f, L), (std::vector<std::string>{"-1.0", "-1.5", "-0.5", "0.0", "0.5", "1.0",
                                                       "-0.5", "0.5", "1.5"}));
}

// "Centered XY": no tick-label or title space on the left, no outer ticks, and the axis
// bars cross at the centroid pixel.
TEST(ScatterDraw, CenteredFrameCrossesAtTheCentroid) {
  Fixture f;
  f.options.FrameType = int(FrameKind::CenteredXY);
  OrdinationGraph g = threeAxisGraph();
  const ScatterLayout L = LayoutScatterPlot(g, f.files, f.in);
  EXPECT_EQ(L.TL, 0);
  EXPECT_EQ(L.YTitleWidth, 0);
  EXPECT_EQ(L.OuterTick + L.InnerTick, 0);
  GraphKit kit;
  ScatterDrawInputs d;
  d.Options = &f.options;
  d.Fonts = &f.fonts;
  d.Kit = &kit;
  RecordingCanvas c(f.measurer);
  FrameAndTicks(c, L, d);
  const std::vector<RecordedOp> ops = c.drawOps();
  ASSERT_GE(ops.size(), 2u);
  // Weight 2, half 1: the vertical bar covers the centroid column and the one left of it.
  EXPECT_EQ(ops[0].rect.left, L.CentroidPixelX - 1);
  EXPECT_EQ(ops[0].rect.right, L.CentroidPixelX + 1);
  EXPECT_EQ(ops[1].rect.top, L.CentroidPixelY - 1);
  EXPECT_EQ(ops[1].rect.bottom, L.CentroidPixelY + 1);
}

// Species as lines: a line from the centroid pixel to each column's pixel, no column symbols.
TEST(ScatterDraw, SpeciesAsLinesDrawsLinesFromTheCentroid) {
  Fixture f;
  f.files.SpeciesDisplay = SpeciesAs::Lines;
  OrdinationGraph g = threeAxisGraph();
  const ScatterLayout L = LayoutScatterPlot(g, f.files, f.in);
  GraphKit kit;
  ScatterDrawInputs d;
  d.Options = &f.options;
  d.Fonts = &f.fonts;
  d.Kit = &kit;
  RecordingCanvas c(f.measurer);
  PaintAndDraw(c, L, g, f.files, d, false);
  std::vector<std::pair<Point, Point>> lines;
  for (const RecordedOp& op : c.drawOps())
    if (op.op == CanvasOp::LineTo &&
        op.pen.color == PaletteColor(f.options.ColorColumnLines, false, GraphBackground::White) &&
        op.points.front() == Point{L.CentroidPixelX, L.CentroidPixelY})
      lines.emplace_back(op.points.front(), op.points.back());
  ASSERT_EQ(lines.size(), 2u);
  // sp1 (0.25, 0): rnd(31.14) + 205 = 236, 299; sp2 (-0.75, 1): rnd(-93.43) + 205 = 112, 299 - 125
  // = 174.
  EXPECT_EQ(lines[0].second, (Point{236, 299}));
  EXPECT_EQ(lines[1].second, (Point{112, 174}));
}

// The frame of the hand-computed layout: four bars of weight 2 in the foreground colour,
// the outer tick length 4 left of and below the frame.
TEST(ScatterDraw, BoxFrameBarsAndTicksOfTheLayout) {
  Fixture f;
  OrdinationGraph g = threeAxisGraph();
  const ScatterLayout L = LayoutScatterPlot(g, f.files, f.in);
  GraphKit kit;
  ScatterDrawInputs d;
  d.Options = &f.options;
  d.Fonts = &f.fonts;
  d.Kit = &kit;
  RecordingCanvas c(f.measurer);
  FrameAndTicks(c, L, d);
  std::vector<Rect> bars;
  for (const RecordedOp& op : c.drawOps())
    if (op.op == CanvasOp::Rectangle) bars.push_back(op.rect);
  // S = 65, T = 37, B = 57, H = 558, W = 355, o = 4, fw = 2.
  ASSERT_GE(bars.size(), 4u + 7u + 6u);
  EXPECT_EQ(bars[0], (Rect{69, 37, 71, 497}));
  EXPECT_EQ(bars[1], (Rect{70, 37, 355, 39}));
  EXPECT_EQ(bars[2], (Rect{70, 495, 355, 497}));
  EXPECT_EQ(bars[3], (Rect{353, 38, 355, 496}));
  // First X tick at XMinPixel - 1 = 79, from H - B = 501 up by o + fw = 6.
  EXPECT_EQ(bars[4], (Rect{79, 495, 81, 501}));
  // Last X tick: 79 + 6 * 43.6 = 340.6 -> 341.
  EXPECT_EQ(bars[10], (Rect{341, 495, 343, 501}));
  // First Y tick: y = 486 + 1 + 1 = 488, from S = 65 over o + fw = 6.
  EXPECT_EQ(bars[11], (Rect{65, 486, 71, 488}));
}

}  // namespace
}  // namespace fw::graph
