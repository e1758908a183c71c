// Label dragging state.
#include "fenwix/graph/label_drag.h"

#include <cstdlib>
#include <iterator>

namespace fw::graph {

// Reports a label drag as steps between successive positions and keeps offsets per label and axis
// pair. Begin sets the position the first Move measures from.
void DragTracker::Begin(Point at) {
  origin_ = at;
  dragging_ = lockH_ = lockV_ = false;
}

Point DragTracker::Move(Point at, bool ctrl) {
  if (!dragging_) {
    dragging_ = true;
    lockH_ = lockV_ = false;
    // Ctrl counts only on the first move: 2 across and 9 down locks x, and the lock holds until
    // the drag ends.
    if (ctrl) {
      if (std::abs(at.x - origin_.x) < std::abs(at.y - origin_.y))
        lockH_ = true;
      else
        lockV_ = true;
    }
  }
  const Point d{lockH_ ? 0 : at.x - origin_.x, lockV_ ? 0 : at.y - origin_.y};
  origin_ = at;
  return d;
}

// False means no Move came since Begin, as with a plain click.
bool DragTracker::End() {
  const bool was = dragging_;
  dragging_ = false;
  return was;
}

Point LabelOffsetTable::Offset(LabelId id, int axisPair) const {
  const auto it = table_.find(id);
  return it == table_.end() ? Point{} : it->second.slot(axisPair);
}

void LabelOffsetTable::Drag(LabelId id, int axisPair, Point d) {
  table_[id].drag(axisPair, d.x, d.y);
}

void LabelOffsetTable::ZeroLabelMoved() {
  // erase returns the next entry, so the iterator advances only when nothing was removed.
  for (auto it = table_.begin(); it != table_.end();) {
    const LabelKind k = it->first.Kind;
    if (k == LabelKind::RowPoint || k == LabelKind::ColPoint || k == LabelKind::JointPlot)
      it = table_.erase(it);
    else
      ++it;
  }
}

}  // namespace fw::graph
