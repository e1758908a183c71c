// Plot symbols, the 32-colour palette, arrowheads and dashed lines: the drawing
// primitives every graph window uses, drawn on the canvas interface only.
// Symbol code = shape * 32 + size (shape 0..31, size 0..8; half extent size + 1);
// colour code = palette index 0..31, entries 30 and 31 following the background.
#pragma once

#include <array>

#include "fenwix/graph/canvas.h"

namespace fw::graph {

constexpr int kSymbolShapes = 32;
constexpr int kPaletteSize = 32;

// The graph colour option ("Graph Color", "Background Color").
enum class GraphBackground : int { White = 0, Gray = 1, Black = 2, Navy = 3 };

// The background of a graph colour option's value; a value past Navy gives White.
constexpr GraphBackground GraphBackgroundOf(int graphColor) {
  return static_cast<GraphBackground>(graphColor <= 3 ? graphColor : 0);
}

Color BackgroundColor(GraphBackground bg);
// Frame, ticks, text and the symbols of black-and-white output.
Color ForegroundColor(GraphBackground bg);
// The foreground colour when `bw`, else palette entry `index` (30 and 31 by the
// background). An index outside 0..31 gives the foreground colour.
Color PaletteColor(int index, bool bw, GraphBackground bg);
// The background of black-and-white output (saving, copying, printing): white under a
// dark foreground, black under a light one, so that the drawing always shows.
Color BlackAndWhiteBackground(GraphBackground bg);

// Draws shape 0..31 of half extent size + 1 around `point` with a solid one-pixel
// pen of `color`; filled shapes use a solid brush of that colour, open ones a clear
// brush. Another shape draws nothing.
void DrawSymbol(Canvas& canvas, Point point, int shape, Color color, int size);

// The corners of an arrowhead: the middle of its base, one side, the tip, the other side.
using Arrowhead = std::array<Point, 4>;

// A filled arrowhead at `tip` of the line from `from`, pointing away from `from`, 8f long
// and 6f wide with f = weight / 3 + 1, in the pen's colour; its corners. A zero-length
// line points right when `flag` is set, left otherwise.
Arrowhead DrawArrowhead(Canvas& canvas, Point from, Point tip, unsigned weight, bool flag);

// Where the dash pattern of one curve stands; it carries over between the curve's
// segments. A new curve starts from a fresh state.
struct DashState {
  int DashRemaining = 0;  // pixels left in the current dash or gap
  int DashIndex = 0;      // next dash of the style, 0..2
  bool DashOn = false;    // the current piece is a dash
};

// Line styles of dashed curves: 0 solid, 1 long dashes, 2 short dashes, 3 long-short,
// 4 long-short-short; another style draws solid.
constexpr int kDashStyles = 5;

// A dashed line from (x0, y0), where the pen already is, to (x1, y1); gaps are the pen
// width + 3 pixels long. Continues the curve's pattern from `dash` and leaves it there.
void DashedLineTo(Canvas& canvas, DashState& dash, int x0, int y0, int x1, int y1, int style);

}  // namespace fw::graph
