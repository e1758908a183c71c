// The canvas interface's shared parts: mapping, font heights, the fixed-pitch
// measurer and what the recording canvas keeps.
#include <gtest/gtest.h>

#include "fenwix/graph/recording_canvas.h"

namespace fw::graph {
namespace {

TEST(Canvas, WindowViewportMapping) {
  FixedPitchMeasurer m;
  RecordingCanvas c(m);
  EXPECT_EQ(c.toDevice({7, -3}), (Point{7, -3}));  // identity by default
  // 1000 logical units onto 250 device pixels, y upwards, origin at (10, 300).
  c.setMapping({{0, 0}, {1000, 1000}, {10, 300}, {250, -250}});
  EXPECT_EQ(c.toDevice({0, 0}), (Point{10, 300}));
  EXPECT_EQ(c.toDevice({1000, 1000}), (Point{260, 50}));
  EXPECT_EQ(c.toDevice({2, 2}), (Point{11, 299}));  // 0.5 rounds away from zero
  EXPECT_EQ(c.toDevice({-2, -2}), (Point{9, 301}));
  c.setMapping({{100, 100}, {1, 1}, {0, 0}, {1, 1}});
  EXPECT_EQ(c.toDevice({100, 150}), (Point{0, 50}));
}

TEST(Canvas, FontHeightAndFixedPitchText) {
  Font f;
  f.size = 12;
  EXPECT_EQ(fontPixelHeight(f, 96), 16);
  EXPECT_EQ(fontPixelHeight(f, 300), 50);
  f.size = 10;
  EXPECT_EQ(fontPixelHeight(f, 96), 13);  // 13.33
  FixedPitchMeasurer m;
  f.size = 15;  // 20 pixels at 96 per inch: characters 12 wide, lines 24 high
  EXPECT_EQ(m.textExtent(f, 96, "Axis 1"), (Size{72, 24}));
  EXPECT_EQ(m.textExtent(f, 96, "\xC3\xA9t\xC3\xA9"), (Size{36, 24}));  // three characters in UTF-8
  f.escapement = 900;  // the extent runs along the text whatever its direction
  EXPECT_EQ(m.textExtent(f, 96, "ab"), (Size{24, 24}));
}

TEST(RecordingCanvas, KeepsCallsWithTheToolsInForce) {
  FixedPitchMeasurer m;
  RecordingCanvas c(m, 120);
  EXPECT_EQ(c.pixelsPerInch(), 120);
  Font f;
  f.size = 6;
  f.escapement = 900;
  c.setFont(f);
  c.setBrush({Color::rgb(0x00FF00), BrushStyle::Clear});
  c.setPen({Color::rgb(0x0000FF), 0, PenStyle::Solid});
  c.moveTo({1, 2});
  c.lineTo({5, 2});
  c.textOut({3, 40}, "Axis 2");
  c.setClipRect({0, 0, 50, 50});
  c.fillRect({0, 0, 4, 4}, Color::rgb(0x123456));
  c.clearClip();
  RgbImage img{2, 1, {0xFF0000, 0x00FF00}};
  c.drawImage({0, 0, 20, 10}, img);

  EXPECT_EQ(c.currentPosition(), (Point{5, 2}));
  EXPECT_EQ(c.textExtent("ab"), (Size{12, 12}));  // 6 pt at 120 per inch: 10 pixels high
  const auto ops = c.drawOps();
  ASSERT_EQ(ops.size(), 4u);
  EXPECT_EQ(ops[0].op, CanvasOp::LineTo);
  EXPECT_EQ(ops[0].points, (std::vector<Point>{{1, 2}, {5, 2}}));
  EXPECT_EQ(ops[0].pen.width, 0);
  EXPECT_EQ(ops[1].op, CanvasOp::TextOut);
  EXPECT_EQ(ops[1].text, "Axis 2");
  EXPECT_EQ(ops[1].font.escapement, 900);
  EXPECT_EQ(ops[1].brush.style, BrushStyle::Clear);
  EXPECT_EQ(ops[2].color, Color::rgb(0x123456));
  EXPECT_EQ(ops[3].op, CanvasOp::DrawImage);
  EXPECT_EQ(ops[3].rect, (Rect{0, 0, 20, 10}));
  EXPECT_EQ(c.ops().size(), 10u);  // with the tool, move and clip calls
}

}  // namespace
}  // namespace fw::graph
