// Drawing of graph legends and turned axis titles onto a canvas: what the legend
// box and the vertical title labels paint, on the screen and, while a graph is
// exported, onto the output canvas at their current places. The label controls
// themselves (dragging, in-place editing) live with the windows.
#pragma once

#include <string>
#include <vector>

#include "fenwix/graph/canvas.h"
#include "fenwix/graph/graph_state.h"

namespace fw::graph {

// A label as placed by the window's layout: position and size in the parent window.
struct PlacedLabel {
  Rect bounds;
  std::string caption;
};

struct LegendEntryLabel {
  PlacedLabel label;
  int pointIndex = 0;  // a row point of the entry's group: its symbol and colour are drawn
};

struct LegendLayout {
  Rect legend;               // the legend box in its parent window
  Point origin;              // where the box is drawn on the canvas: (0, 0) on the screen
  bool showFrame = true;     // "Show Legend Frame"
  int frameWeight = 1;       // "Weight Legend Frame", 1 pixel more when printing
  bool transparent = false;  // "Transparent Legends"
  int symbolX = 0;           // symbol column from the box's left edge
  int symbolSize = 0;        // symbol size 0..8
  PlacedLabel title;
  std::vector<LegendEntryLabel> entries;
  bool exporting = false;  // also write the captions, in `font`
  Font font;               // "Legend Labels"
};

// Background, frame, one symbol per entry and, when exporting, the captions. bw draws
// every symbol in the foreground colour.
void DrawLegend(Canvas& canvas, const LegendLayout& layout, const GraphKit& kit, bool bw);

// A caption turned by 90 degrees (running upwards) whose lower end is at `bottomLeft`,
// on a clear background; the canvas's font and brush are restored afterwards.
void DrawVerticalText(Canvas& canvas, Point bottomLeft, const Font& font,
                      const std::string& caption);

}  // namespace fw::graph
