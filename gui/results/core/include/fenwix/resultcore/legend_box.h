// The box of a curve legend: its fill unless the legends are transparent, and its
// frame along the four edges in the foreground colour.
#pragma once

#include "fenwix/graph/canvas.h"
#include "fenwix/graph/primitives.h"
#include "fenwix/model/window_sections.h"

namespace fw::resultcore {

// Draws the box; the frame is the legend's frame weight, one more while printing.
// Returns the frame's width (0 without a frame).
int DrawLegendBox(graph::Canvas& canvas, const graph::Rect& box, const model::TLegendOptions& l,
                  graph::GraphBackground bg, bool bw, bool printing);

}  // namespace fw::resultcore
