// Geometry of the draggable graph labels, free of any window: the drag offsets a
// label keeps per axis pair, where a label attached to a point goes, and where the
// in-place editor opens over a label.
#pragma once

#include "fenwix/graph/canvas.h"
#include "fenwix/graph/coordinates.h"

namespace fw::graph {

// One drag offset per offset slot; the slot in force is AxisPair (1..3 in the 2-D
// ordination graph, 1 in every other graph window), so a label dragged in one axis
// pair keeps its own place in each.
struct LabelOffsets {
  OneBased<Point, 3> Offsets;
  Point& slot(int axisPair) { return Offsets[axisPair >= 1 && axisPair <= 3 ? axisPair : 1]; }
  const Point& slot(int axisPair) const {
    return Offsets[axisPair >= 1 && axisPair <= 3 ? axisPair : 1];
  }
  void drag(int axisPair, int dx, int dy) {
    slot(axisPair).x += dx;
    slot(axisPair).y += dy;
  }
  void zero() { Offsets = {}; }
};

// Top-left corner of a label attached to a point at pixel (x, y) of its plot `box`:
// above its anchor, moved by the point's quadrant offsets and the label's drag offset.
Point AnchoredLabelPosition(const Rect& box, Point point, int labelDX, int labelDY,
                            Point dragOffset, int labelHeight);

// The in-place editor over a label: left, top and width. A vertical label's editor is
// right-aligned with it unless that would reach past the window's left edge.
Rect EditorPlacement(const Rect& target, bool vertical, int textLength, int captionWidth,
                     int editorHeight);

}  // namespace fw::graph
