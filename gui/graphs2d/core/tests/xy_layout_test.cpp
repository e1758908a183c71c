// The x-y plot layout with fixed-pitch text metrics at 72 pixels per inch (a 10-point
// text is 6 pixels a character and 12 high), against values worked out by hand from
// the layout's steps.
#include "fenwix/graph/xy_layout.h"

#include <gtest/gtest.h>

#include "fenwix/graph/recording_canvas.h"
#include "fenwix/graph/ticks.h"

namespace fw::graph {
namespace {

// The style keeps a pointer to the fixture's own measurer, so a copied fixture would still point
// at the original's. Each test changes only the settings it is about; the data range stays 0 to 10
// by 0 to 5 throughout.
struct XYFixture {
  FixedPitchMeasurer measurer;
  XYStyle style;
  XYInputs in;
  XYFixture() {
    style.Measurer = &measurer;
    style.PixelsPerInch = 72;
    style.TitleFont = style.AxisTitleFont = style.TickFont = style.LegendFont = Font{"Arial", 10};
    in.MinX = 0;
    in.MaxX = 10;
    in.MinY = 0;
    in.MaxY = 5;
  }
};

TEST(XYLayout, PlainBoxWithSymbolsPutsTheExtentAtThePixelFormula) {
  XYFixture f;
  f.style.GraphTitle = f.style.AxisTitles = false;
  f.style.SymbolSize = 3;
  f.in.ClientWidth = 400;
  f.in.ClientHeight = 330;
  const XYLayout L = LayoutXYPlot(f.in, f.style);
  ASSERT_TRUE(L.Valid);
  // Room: 400 - 12 wide, 330 - 30 - 12 high; pads 2*2 + 2*3 + 2 = 12 each side.
  EXPECT_FLOAT_EQ(L.X.Scale, 364.0f / 10);
  // 330 - 30 - 12 leaves 288, and the two pads of 12 take it to 264.
  EXPECT_FLOAT_EQ(L.Y.Scale, 264.0f / 5);
  EXPECT_EQ(L.X.Offset, -11);  // 0 - 3 - 2 - 6
  EXPECT_EQ(L.Y.Offset, -11);
  EXPECT_EQ(L.Box, (Rect{6, 36, 394, 324}));
  // Pixels count from the box's top left corner, not the window's. The box is 288 high, so y = 277
  // lies 11 above its bottom, matching the offset of -11; the top value is 264 higher, at 13.
  EXPECT_EQ(L.Pixel(0, 0), (Point{11, 277}));
  EXPECT_EQ(L.Pixel(10, 5), (Point{375, 13}));
  // The same 0 to 10 range gets a nice step of 2 in the next test, where tick marks are turned on.
  EXPECT_EQ(L.X.Intervals, 8);
  EXPECT_FALSE(L.X.Nice);
}

TEST(XYLayout, TicksTitlesAndTickLabelsTakeTheirRoom) {
  XYFixture f;
  f.style.TickMarks = f.style.TickLabels = true;
  f.style.Ticks = TickKind::Out;
  f.in.ClientWidth = f.in.ClientHeight = 400;
  f.in.Title = "T";
  f.in.XTitle = "Xv";
  f.in.YTitle = "Yvar";
  const XYLayout L = LayoutXYPlot(f.in, f.style);
  // Steps 2 and 1, five intervals each.
  EXPECT_TRUE(L.X.Nice);
  EXPECT_FLOAT_EQ(L.X.Step, 2);
  EXPECT_EQ(L.X.Intervals, 5);
  EXPECT_FLOAT_EQ(L.Y.Step, 1);
  // The axis minimum is not among these texts: five intervals give five labels, starting one step
  // above 0.
  EXPECT_EQ(L.X.TickTexts, (std::vector<std::string>{"2", "4", "6", "8", "10"}));
  EXPECT_EQ(L.OuterTick, 4);
  EXPECT_EQ(L.InnerTick, 0);
  EXPECT_EQ(L.XLabelHeight, 24);  // 12 + 12
  EXPECT_EQ(L.YLabelWidth, 18);   // widest "0".."5" 6 + 12
  // The title's room already contains the 18 of the tick labels, as the 42 below contains the 24,
  // so adding label and title room together would count the labels twice.
  EXPECT_EQ(L.YTitleWidth, 36);   // 12 + 6 + 18
  EXPECT_EQ(L.XTitleHeight, 42);  // 12 + 6 + 24
  EXPECT_EQ(L.TitleHeight, 24);
  // The box is 388 wide; 48 on the left (36 + 12) and 8 on the right leave 332. Of its height of
  // 358, 54 below (42 + 12) and 32 above (24 + 8) leave 272.
  EXPECT_FLOAT_EQ(L.X.Scale, 332.0f / 10);
  EXPECT_FLOAT_EQ(L.Y.Scale, 272.0f / 5);
  EXPECT_EQ(L.X.Offset, -48);
  EXPECT_EQ(L.Y.Offset, -54);
  EXPECT_EQ(L.Box.width(), 388);
  EXPECT_EQ(L.Box.height(), 358);
  EXPECT_EQ(L.Pixel(0, 0), (Point{48, 304}));
  EXPECT_EQ(L.Pixel(10, 5), (Point{380, 32}));
  // One step of 2 at 33.2 pixels per unit.
  EXPECT_FLOAT_EQ(L.X.TickSpacing, 66.4f);
  // The vertical title at the left edge, centred on the box's height.
  EXPECT_EQ(L.YTitleLabel.left, L.Box.left + 6);
  // Four characters of 6 pixels, plus 3.
  EXPECT_EQ(L.YTextLength, 27);
}

// Titles wider than the box (100 characters, 600 pixels in a 388-pixel box) keep their start
// 6 pixels inside it and run off at their end only.
TEST(XYLayout, TitlesWiderThanThePlotKeepTheirStart) {
  XYFixture f;
  f.in.ClientWidth = f.in.ClientHeight = 400;
  f.in.Title = std::string(100, 'T');
  f.in.XTitle = std::string(100, 'X');
  f.in.YTitle = "Y";
  const XYLayout L = LayoutXYPlot(f.in, f.style);
  // Plain centring would start the text at (388 - 600) / 2 = -106, left of the box, and cut off
  // its beginning.
  EXPECT_EQ(L.TitleLabel.left, L.Box.left + 6);
  EXPECT_EQ(L.XTitleLabel.left, L.Box.left + 6);
}

TEST(XYLayout, EveryOtherTickRule) {
  // The arguments are the tick's position counted from 1, the number of intervals and the
  // every-other switch. With 4 intervals even an odd position keeps its label; with 5 it loses it,
  // unless the switch is off.
  EXPECT_TRUE(TickLabelShown(1, 4, true));
  EXPECT_FALSE(TickLabelShown(1, 5, true));
  EXPECT_TRUE(TickLabelShown(2, 5, true));
  EXPECT_TRUE(TickLabelShown(3, 5, false));

  XYFixture f;
  f.style.TickMarks = f.style.TickLabels = true;
  f.in.ClientWidth = f.in.ClientHeight = 400;
  // The layout is made anew for each setting, and only the text operations are kept, in drawing
  // order, so the expected lists below also fix that order.
  auto texts = [&](bool everyOther) {
    f.style.LabelEveryOtherTick = everyOther;
    const XYLayout L = LayoutXYPlot(f.in, f.style);
    RecordingCanvas c(f.measurer, 72);
    DrawXYFrameAndTicks(c, L, f.style, Color{}, false);
    std::vector<std::string> t;
    for (const RecordedOp& op : c.drawOps())
      if (op.op == CanvasOp::TextOut) t.push_back(op.text);
    return t;
  };
  // The two axis minima come first, then the even positions of x (4 and 8) and of y (2 and 4).
  // With the switch off it is 2 minima and 5 labels on each axis, 12 in all.
  EXPECT_EQ(texts(true), (std::vector<std::string>{"0", "0", "4", "8", "2", "4"}));
  EXPECT_EQ(texts(false).size(), 12u);
}

TEST(XYLayout, LegendNarrowsThePlotAndSitsBesideIt) {
  XYFixture f;
  f.style.GraphTitle = f.style.AxisTitles = false;
  f.style.SymbolSize = 3;
  f.in.ClientWidth = 400;
  f.in.ClientHeight = 330;
  // Apart from the legend, the settings are those of the plain box test, so its plot width of 364
  // serves as the baseline here.
  f.in.Legend = {true, 1, "Grp", {"1", "22"}};
  const XYLayout L = LayoutXYPlot(f.in, f.style);
  ASSERT_TRUE(L.LegendShown);
  // widest 12 + 3, symbol column 8: 1 + 8 + 15 + 18 wide; 2 + 12 + 6 + 2 * 14 + 12 high.
  EXPECT_EQ(L.Legend.width(), 42);
  EXPECT_EQ(L.Legend.height(), 60);
  EXPECT_EQ(L.LegendRowHeight, 14);
  EXPECT_EQ(L.LegendTextColumn, 13);
  // The legend costs its width of 42 plus 12, of which 6 is the gap between box and legend checked
  // below.
  EXPECT_FLOAT_EQ(L.X.Scale, (364.0f - 54) / 10);
  EXPECT_EQ(L.GraphWidth, L.Box.width() + 54);
  EXPECT_EQ(L.Legend.left, L.Box.right + 6);
  ASSERT_EQ(L.LegendLabels.size(), 2u);
  EXPECT_EQ(L.LegendLabels[1].top - L.LegendLabels[0].top, 14);
}

// Tick marks are on and crossed, yet this frame must reserve no pixels for them, inside or
// outside.
TEST(XYLayout, CentredAxesCrossAtTheMeansWithoutTickRoom) {
  XYFixture f;
  f.style.Frame = FrameKind::CenteredXY;
  f.style.TickMarks = true;
  f.style.Ticks = TickKind::Crossed;
  f.in.MeanX = 5;
  f.in.MeanY = 2.5f;
  f.in.ClientWidth = f.in.ClientHeight = 400;
  const XYLayout L = LayoutXYPlot(f.in, f.style);
  EXPECT_EQ(L.OuterTick + L.InnerTick, 0);
  EXPECT_EQ(L.YTitleWidth, 0);
  EXPECT_EQ(L.XTitleHeight, 0);
  // The crossing goes through the same mapping as the data points, so the axes meet exactly where
  // a point at the means would be drawn.
  EXPECT_EQ(L.Cross, L.Pixel(5, 2.5f));
}

TEST(XYLayout, PointLabelSitsAboveTheSymbol) {
  // The label's bottom clears the symbol: 60 - 10 text height - 3 symbol size - 2 = 45.
  EXPECT_EQ(XYPointLabelTopLeft({50, 60}, true, 3, 0, {}, {20, 10}), (Point{50, 45}));
  // Without a symbol only the text height and the label's own offset count: y = 60 - 10 - 2 = 48.
  // The fourth argument moves the label left, x = 50 - 20 + 1 = 31; the text width, also 20, does
  // not, as the case above shows.
  EXPECT_EQ(XYPointLabelTopLeft({50, 60}, false, 3, 20, {1, -2}, {20, 10}), (Point{31, 48}));
}

}  // namespace
}  // namespace fw::graph
