// Symbols, arrowheads, dashed lines and the palette, as recorded canvas calls.
#include "fenwix/graph/primitives.h"

#include <gtest/gtest.h>

#include "fenwix/graph/recording_canvas.h"

namespace fw::graph {
namespace {

const Color kRed = Color::rgb(0xFF0000);

struct Recorder {
  FixedPitchMeasurer measurer;
  RecordingCanvas canvas{measurer};
};

// A compact text of the drawing calls: L x0,y0>x1,y1  P x,y  G (polygon) x,y x,y ...
// E / R l,t,r,b (ellipse / rectangle).
std::string trace(const RecordingCanvas& c) {
  std::string s;
  for (const RecordedOp& op : c.drawOps()) {
    auto pt = [](Point p) { return std::to_string(p.x) + "," + std::to_string(p.y); };
    auto rc = [](Rect r) {
      return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
             "," + std::to_string(r.bottom);
    };
    if (!s.empty()) s += ' ';
    switch (op.op) {
      case CanvasOp::LineTo:
        s += "L" + pt(op.points[0]) + ">" + pt(op.points[1]);
        break;
      case CanvasOp::SetPixel:
        s += "P" + pt(op.points[0]);
        break;
      case CanvasOp::Polygon:
        s += "G";
        for (std::size_t i = 0; i < op.points.size(); ++i) s += (i ? ";" : "") + pt(op.points[i]);
        break;
      case CanvasOp::Ellipse:
        s += "E" + rc(op.rect);
        break;
      case CanvasOp::Rectangle:
        s += "R" + rc(op.rect);
        break;
      default:
        s += "?";
        break;
    }
  }
  return s;
}

struct SymbolCase {
  int shape;
  const char* calls;  // at (10, 20), size 1 (half extent 2)
};

TEST(DrawSymbol, ShapesAsRecordedCalls) {
  const SymbolCase cases[] = {
      {0, "G10,18;12,22;8,22"},
      {3, "G10,22;12,18;8,18"},
      {4, "G10,18;12,20;10,22;8,20"},
      {7, "E8,18,13,23"},
      {8, "R8,18,13,23"},
      {10, "L8,18>12,22 P12,22 L12,18>8,22 P8,22"},
      {11, "L8,20>12,20 P12,20 L10,18>10,22 P10,22"},
      {12, "L8,18>10,20 L12,18>10,20 L10,22>10,20 P10,20"},
      {13, "L8,22>10,20 L12,22>10,20 L10,18>10,20 P10,20"},
      {14, "L8,18>12,22 P12,22 L12,18>8,22 P8,22 L8,20>12,20 P12,20 L10,18>10,22 P10,22"},
      {15, "L8,18>8,22 L12,18>8,18 L10,20>8,20 L12,22>8,22 P8,22"},
      {16, "L12,18>12,22 L8,18>12,18 L10,20>12,20 L8,22>12,22 P12,22"},
      {17, "L8,22>12,22 L8,18>8,22 L10,20>10,22 L12,18>12,22 P12,22"},
      {18, "L8,18>12,18 L8,22>8,18 L10,20>10,18 L12,22>12,18 P12,18"},
      {19, "L12,18>8,18 L8,18>8,22 L8,22>12,22 P12,22"},
      {20, "L8,18>12,18 L12,18>12,22 L12,22>8,22 P8,22"},
      {21, "L8,18>8,22 L8,22>12,22 L12,22>12,18 P12,18"},
      {22, "L8,22>8,18 L8,18>12,18 L12,18>12,22 P12,22"},
      {23, "L8,18>8,22 L8,22>12,22 P12,22"},
      {24, "L12,18>12,22 L12,22>8,22 P8,22"},
      {25, "L8,22>8,18 L8,18>12,18 P12,18"},
      {26, "L12,22>12,18 L12,18>8,18 P8,18"},
      {27, "L12,18>8,20 L8,20>12,22 P12,22"},
      {28, "L8,18>12,20 L12,20>8,22 P8,22"},
      {29, "L8,18>10,22 L10,22>12,18 P12,18"},
      {30, "L8,22>10,18 L10,18>12,22 P12,22"},
      {31, "R8,18,13,23 L8,20>12,20 P12,20 L10,18>10,22 P10,22"},
      {32, ""},
      {-1, ""},
  };
  for (const SymbolCase& c : cases) {
    Recorder r;
    DrawSymbol(r.canvas, {10, 20}, c.shape, kRed, 1);
    EXPECT_EQ(trace(r.canvas), c.calls) << "shape " << c.shape;
    for (const RecordedOp& op : r.canvas.drawOps()) {
      EXPECT_EQ(op.pen, (Pen{kRed, 1, PenStyle::Solid})) << "shape " << c.shape;
      if (op.op == CanvasOp::SetPixel) {
        EXPECT_EQ(op.color, kRed);
      }
    }
  }
}

TEST(DrawSymbol, FilledAndOpenShapesSetTheBrush) {
  for (int shape = 0; shape <= 9; ++shape) {
    Recorder r;
    DrawSymbol(r.canvas, {0, 0}, shape, kRed, 0);
    const RecordedOp op = r.canvas.drawOps().at(0);
    EXPECT_EQ(op.brush.style, shape % 2 ? BrushStyle::Solid : BrushStyle::Clear) << shape;
    if (shape % 2) {
      EXPECT_EQ(op.brush.color, kRed);
    }
  }
  Recorder r;
  DrawSymbol(r.canvas, {0, 0}, 31, kRed, 0);  // the boxed plus is open
  EXPECT_EQ(r.canvas.drawOps().at(0).brush.style, BrushStyle::Clear);
}

TEST(DrawSymbol, SmallestFilledCircleIsThreePixelsWide) {
  Recorder r;
  DrawSymbol(r.canvas, {5, 5}, 7, kRed, 0);
  EXPECT_EQ(trace(r.canvas), "E4,4,7,7");  // x - 1 .. x + 1 with the right bound exclusive
}

TEST(DrawArrowhead, DirectionLengthAndWidth) {
  Recorder r;
  r.canvas.setPen({kRed, 3, PenStyle::Solid});
  DrawArrowhead(r.canvas, {0, 0}, {20, 0}, 0, false);
  // dx = 21 (the + 1 of the routine), len 21, f = 1: base 8 back from the tip, 3 to each side.
  EXPECT_EQ(trace(r.canvas), "G12,0;12,-3;20,0;12,3");
  const RecordedOp op = r.canvas.drawOps().at(0);
  EXPECT_EQ(op.pen, (Pen{kRed, 1, PenStyle::Solid}));
  EXPECT_EQ(op.brush, (Brush{kRed, BrushStyle::Solid}));

  // Weight 3 (f = 2) on a vector pointing down: dx = 0 - 0 + 1 = 1, dy = 30, len = sqrt(901);
  // base (0 - rnd(16/len), 30 - rnd(480/len)) = (-1, 14); sides rnd(180/len) = 6 and rnd(6/len) =
  // 0.
  Recorder w;
  const Arrowhead corners = DrawArrowhead(w.canvas, {0, 0}, {0, 30}, 3, false);
  EXPECT_EQ(trace(w.canvas), "G-1,14;5,14;0,30;-7,14");
  EXPECT_EQ(corners[0], (Point{-1, 14}));
  EXPECT_EQ(corners[2], (Point{0, 30}));
}

TEST(DrawArrowhead, ZeroLengthVectorTakesTheFlagsDirection) {
  Recorder right;
  DrawArrowhead(right.canvas, {50, 50}, {50, 50}, 0, true);
  EXPECT_EQ(trace(right.canvas), "G42,50;42,47;50,50;42,53");
  Recorder left;
  DrawArrowhead(left.canvas, {50, 50}, {50, 50}, 0, false);
  EXPECT_EQ(trace(left.canvas), "G58,50;58,53;50,50;58,47");
  Recorder heavy;
  DrawArrowhead(heavy.canvas, {50, 50}, {50, 50}, 3, true);
  EXPECT_EQ(trace(heavy.canvas), "G34,50;34,44;50,50;34,56");  // f = 2: 16 long, 12 wide
}

// The dash state and pen style of each recorded line piece: "+" solid, "-" clear.
std::string dashes(const RecordingCanvas& c) {
  std::string s;
  for (const RecordedOp& op : c.drawOps()) {
    if (op.op != CanvasOp::LineTo) continue;
    if (!s.empty()) s += ' ';
    s += (op.pen.style == PenStyle::Solid ? "+" : "-") + std::to_string(op.points[1].x) + "," +
         std::to_string(op.points[1].y);
  }
  return s;
}

TEST(DashedLineTo, PatternCarriesOverToTheNextSegment) {
  Recorder r;
  r.canvas.setPen({kRed, 0, PenStyle::Solid});
  DashState dash;
  r.canvas.moveTo({0, 0});
  DashedLineTo(r.canvas, dash, 0, 0, 10, 0, 3);  // 10 pixels into the 16-pixel dash
  EXPECT_EQ(dash.DashRemaining, 6);
  EXPECT_TRUE(dash.DashOn);
  DashedLineTo(r.canvas, dash, 10, 0, 40, 0, 3);
  // The dash goes on for 6, then a gap of 0 + 3, a dash of 4, a gap of 3, then 16 again.
  EXPECT_EQ(dashes(r.canvas), "+10,0 +16,0 -19,0 +23,0 -26,0 +40,0");
  EXPECT_EQ(dash.DashRemaining, 2);
  EXPECT_EQ(dash.DashIndex, 1);
}

TEST(DashedLineTo, GapGrowsWithThePenAndDiagonalsRound) {
  Recorder r;
  r.canvas.setPen({kRed, 2, PenStyle::Solid});
  DashState dash;
  DashedLineTo(r.canvas, dash, 0, 0, 30, 40, 2);  // length 50, dashes of 4, gaps of 5
  const std::string t = dashes(r.canvas);
  EXPECT_EQ(t.substr(0, 23), "+2,3 -5,7 +8,10 -11,14 ");  // done 4, 9, 13, 18 along (0.6, 0.8)
  EXPECT_EQ(r.canvas.pen().width, 2);
}

TEST(DashedLineTo, SolidStyleAndOddInput) {
  Recorder r;
  DashState solid;
  DashedLineTo(r.canvas, solid, 0, 0, 100, 0, 0);
  EXPECT_EQ(dashes(r.canvas), "+100,0");
  Recorder z;
  DashState odd;
  DashedLineTo(z.canvas, odd, 5, 5, 5, 5, 9);  // zero length, unknown style: one empty solid piece
  EXPECT_EQ(dashes(z.canvas), "+5,5");
}

TEST(Palette, EntriesAndBackgrounds) {
  EXPECT_EQ(PaletteColor(0, false, GraphBackground::White), Color::rgb(0xFF0000));
  EXPECT_EQ(PaletteColor(15, false, GraphBackground::White), Color::rgb(0xFF8000));
  EXPECT_EQ(PaletteColor(29, false, GraphBackground::Black), Color::rgb(0x990033));
  EXPECT_EQ(PaletteColor(31, false, GraphBackground::Navy), Color::rgb(0xEFEFEF));
  EXPECT_EQ(PaletteColor(31, false, GraphBackground::White), Color::rgb(0x111111));
  EXPECT_EQ(PaletteColor(30, false, GraphBackground::Navy), Color::rgb(0x111111));
  EXPECT_EQ(PaletteColor(30, false, GraphBackground::Gray), Color::rgb(0x000080));
  EXPECT_EQ(PaletteColor(31, false, GraphBackground::Black), Color::rgb(0xFFFFFF));
  EXPECT_EQ(PaletteColor(3, true, GraphBackground::Black),
            Color::rgb(0xEFEFEF));  // black and white
  EXPECT_EQ(PaletteColor(40, false, GraphBackground::White), Color::rgb(0x000000));
  EXPECT_EQ(BackgroundColor(GraphBackground::Navy), Color::rgb(0x000080));
  EXPECT_EQ(ForegroundColor(GraphBackground::Gray), Color::rgb(0x000000));
  // Black-and-white output: the foreground always stands out from the background (a gray
  // or navy graph must not come out black on black or white on white).
  EXPECT_EQ(BlackAndWhiteBackground(GraphBackground::White), Color::rgb(0xFFFFFF));
  EXPECT_EQ(BlackAndWhiteBackground(GraphBackground::Gray), Color::rgb(0xFFFFFF));
  EXPECT_EQ(BlackAndWhiteBackground(GraphBackground::Black), Color::rgb(0x000000));
  EXPECT_EQ(BlackAndWhiteBackground(GraphBackground::Navy), Color::rgb(0x000000));
  // Settings store colours as 0x00BBGGRR.
  EXPECT_EQ(PaletteColor(0, false, GraphBackground::White).toColorRef(), 0x0000FFu);
  EXPECT_EQ(Color::fromColorRef(0x800000), Color::rgb(0x000080));
}

}  // namespace
}  // namespace fw::graph
