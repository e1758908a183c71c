// Legend and turned-text drawing, as recorded canvas calls.
#include "fenwix/graph/legend.h"

#include <gtest/gtest.h>

#include "fenwix/graph/labels.h"
#include "fenwix/graph/recording_canvas.h"
#include "fenwix/model/graph_options.h"

namespace fw::graph {
namespace {

LegendLayout twoGroups() {
  LegendLayout l;
  l.legend = {300, 100, 360, 150};  // 60 x 50 at (300, 100)
  l.origin = {0, 0};
  l.frameWeight = 2;
  l.symbolX = 8;
  l.symbolSize = 1;
  l.title = {{310, 102, 350, 112}, "Groups"};
  l.entries = {{{{320, 115, 350, 125}, "1"}, 0}, {{{320, 130, 350, 140}, "2"}, 1}};
  return l;
}

struct LegendTest : ::testing::Test {
  FixedPitchMeasurer measurer;
  RecordingCanvas canvas{measurer};
  GraphKit kit;
  void SetUp() override {
    kit.ColorList = std::vector<int>{0, 1};
    kit.Styles.SymbolCode = true;
    kit.Styles.LegendSymbolOrder[1] = 9;
    kit.Styles.LegendColorOrder[1] = 5;
  }
};

TEST_F(LegendTest, BackgroundFrameAndOneSymbolPerGroup) {
  DrawLegend(canvas, twoGroups(), kit, false);
  const auto ops = canvas.drawOps();
  ASSERT_EQ(ops.size(), 7u);
  EXPECT_EQ(ops[0].op, CanvasOp::FillRect);
  EXPECT_EQ(ops[0].rect, (Rect{0, 0, 60, 50}));
  EXPECT_EQ(ops[0].color, Color::rgb(0xFFFFFF));
  // Four bars of weight 2: left, top, bottom, right.
  EXPECT_EQ(ops[1].rect, (Rect{0, 0, 2, 50}));
  EXPECT_EQ(ops[2].rect, (Rect{1, 0, 59, 2}));
  EXPECT_EQ(ops[3].rect, (Rect{1, 48, 59, 50}));
  EXPECT_EQ(ops[4].rect, (Rect{58, 0, 60, 50}));
  EXPECT_EQ(ops[1].brush, (Brush{Color::rgb(0), BrushStyle::Solid}));
  // Group 0: shape 0 (open triangle) in red at (8, 115 + 5 - 100); group 1: filled square in
  // yellow.
  EXPECT_EQ(ops[5].op, CanvasOp::Polygon);
  EXPECT_EQ(ops[5].points[0], (Point{8, 18}));
  EXPECT_EQ(ops[5].pen.color, Color::rgb(0xFF0000));
  EXPECT_EQ(ops[6].op, CanvasOp::Rectangle);
  EXPECT_EQ(ops[6].rect, (Rect{6, 33, 11, 38}));
  EXPECT_EQ(ops[6].brush, (Brush{Color::rgb(0xFFFF00), BrushStyle::Solid}));
}

TEST_F(LegendTest, TransparentWithoutFrameDrawsOnlySymbolsAndExportedTexts) {
  LegendLayout l = twoGroups();
  l.transparent = true;
  l.showFrame = false;
  l.exporting = true;
  l.origin = {40, 70};
  kit.Styles.GraphColor = GraphBackground::Navy;
  DrawLegend(canvas, l, kit, true);
  const auto ops = canvas.drawOps();
  ASSERT_EQ(ops.size(), 5u);
  EXPECT_EQ(ops[0].op, CanvasOp::Polygon);
  EXPECT_EQ(ops[0].pen.color, Color::rgb(0xFFFFFF));  // black and white on navy: the foreground
  EXPECT_EQ(ops[2].op, CanvasOp::TextOut);
  EXPECT_EQ(ops[2].text, "Groups");
  EXPECT_EQ(ops[2].points[0], (Point{50, 72}));  // 310 + 40 - 300, 102 + 70 - 100
  EXPECT_EQ(ops[2].font.color, Color::rgb(0xFFFFFF));
  EXPECT_EQ(ops[2].brush.style, BrushStyle::Clear);
  EXPECT_EQ(ops[4].text, "2");
  EXPECT_EQ(ops[4].points[0], (Point{60, 100}));
}

TEST(VerticalText, TurnsTheFontAndRestoresTheCanvas) {
  FixedPitchMeasurer m;
  RecordingCanvas c(m);
  c.setBrush({Color::rgb(0x00FF00), BrushStyle::Solid});
  Font f;
  f.name = "Arial";
  f.size = 14;
  DrawVerticalText(c, {12, 200}, f, "Axis 2");
  const auto ops = c.drawOps();
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].font.escapement, 900);
  EXPECT_EQ(ops[0].font.size, 14);
  EXPECT_EQ(ops[0].brush.style, BrushStyle::Clear);
  EXPECT_EQ(ops[0].points[0], (Point{12, 200}));
  EXPECT_EQ(c.font().escapement, 0);
  EXPECT_EQ(c.brush().style, BrushStyle::Solid);
}

TEST(PointStyles, TakenFromTheGraphPreferences) {
  model::TGraphOptions o;
  const PointStyleOptions d = PointStylesOf(o);
  const PointStyleOptions defaults;
  EXPECT_EQ(d.SymbolsRow, defaults.SymbolsRow);
  EXPECT_EQ(d.ColorSymbolsRow, defaults.ColorSymbolsRow);
  EXPECT_EQ(d.LegendColorOrder, defaults.LegendColorOrder);
  EXPECT_EQ(d.ColorCode, defaults.ColorCode);
  o.GraphColor = 3;
  o.LegendSymbolOrder[4] = 30;
  o.ColorGrids = 17;
  const PointStyleOptions s = PointStylesOf(o);
  EXPECT_EQ(s.GraphColor, GraphBackground::Navy);
  EXPECT_EQ(s.LegendSymbolOrder[4], 30);
  EXPECT_EQ(s.ColorGrids, 17);
}

}  // namespace
}  // namespace fw::graph

namespace fw::graph {
namespace {

TEST(Labels, OffsetsPerAxisPair) {
  LabelOffsets o;
  o.drag(1, 5, -3);
  EXPECT_EQ(o.slot(1), (Point{5, -3}));
  EXPECT_EQ(o.slot(2), (Point{0, 0}));  // axes 1 vs 3: the undragged place
  o.drag(2, 1, 1);
  o.drag(1, 1, 1);
  EXPECT_EQ(o.slot(1), (Point{6, -2}));  // back on 1 vs 2: the dragged place
  EXPECT_EQ(o.slot(7), o.slot(1));       // other windows use slot 1
  o.zero();
  EXPECT_EQ(o.slot(1), (Point{0, 0}));
}

TEST(Labels, AnchoredAboveItsPoint) {
  const Rect box{40, 30, 440, 330};
  // Left = DX + Box.Left + x - LabelDX; Top = Box.Top + y + DY + LabelDY - Height.
  EXPECT_EQ(AnchoredLabelPosition(box, {100, 200}, 4, 2, {3, -5}, 12), (Point{139, 215}));
}

TEST(Labels, EditorPlacement) {
  // A horizontal label: 2 pixels up and left, the caption's width + 8.
  EXPECT_EQ(EditorPlacement({50, 60, 90, 75}, false, 0, 37, 21), (Rect{48, 58, 93, 79}));
  // A vertical title away from the edge: right-aligned with the label.
  EXPECT_EQ(EditorPlacement({120, 60, 140, 160}, true, 100, 0, 21), (Rect{40, 58, 148, 79}));
  // Close to the window's left edge: at the label's left - 2 instead.
  EXPECT_EQ(EditorPlacement({10, 60, 30, 160}, true, 100, 0, 21), (Rect{8, 58, 116, 79}));
}

}  // namespace
}  // namespace fw::graph
