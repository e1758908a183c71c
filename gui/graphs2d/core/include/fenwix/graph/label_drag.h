// Moving graph labels and legends with the mouse, free of any window: the drag in
// progress (the last mouse position and the direction lock that Ctrl sets on the
// first movement) and the drag offsets of every label of a graph, one per axis
// pair, so that a label keeps its own place in each view.
#pragma once

#include <compare>
#include <map>

#include "fenwix/graph/canvas.h"
#include "fenwix/graph/labels.h"

namespace fw::graph {

// One drag from the button press to its release. Positions are screen positions.
class DragTracker {
 public:
  // The button went down on a draggable object: the drag is pending.
  void Begin(Point at);
  // The mouse moved to `at`: the movement since the last position, with the axis
  // that Ctrl locked on the first movement of the drag left out. The first move
  // sets Dragging; with Ctrl down it locks the horizontal movement when the first
  // step went more up or down than sideways, else the vertical one.
  Point Move(Point at, bool ctrl);
  // The button was released: true when the drag had moved (Dragging is cleared).
  bool End();

  bool Dragging() const { return dragging_; }
  bool LockHorizontal() const { return lockH_; }
  bool LockVertical() const { return lockV_; }
  Point Origin() const { return origin_; }

 private:
  Point origin_;
  bool dragging_ = false;
  bool lockH_ = false;
  bool lockV_ = false;
};

// The draggable labels of the 2-D ordination graph.
enum class LabelKind : int {
  Title,
  XAxisTitle,
  YAxisTitle,
  RowPoint,
  ColPoint,
  Overlay,
  JointPlot
};

struct LabelId {
  LabelKind Kind = LabelKind::Title;
  int Index = 0;  // the point, overlay label or joint-plot item; 0 for the titles
  friend auto operator<=>(const LabelId&, const LabelId&) = default;
};

// The drag offsets of the labels of one graph; a label never dragged has (0, 0) in every slot.
class LabelOffsetTable {
 public:
  Point Offset(LabelId id, int axisPair) const;
  void Drag(LabelId id, int axisPair, Point d);
  // Every point label and joint-plot label goes back to its anchor in all three axis pairs.
  void ZeroLabelMoved();
  void Clear() { table_.clear(); }

 private:
  std::map<LabelId, LabelOffsets> table_;
};

}  // namespace fw::graph
