// The labels of a result window's picture that the user moves with the mouse and edits
// in place (titles, axis titles, legends). A window lists them with their boxes as laid
// out; the frame keeps what the user did to them (how far each was moved, the text typed
// for it) until the window reads its data file again, and the window's layout applies
// both, so that the screen and every exported picture show the labels where the user put
// them.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "fenwix/graph/canvas.h"

namespace fw::resultcore {

// A label as the window lays it out.
struct ScreenLabel {
  int Id = 0;            // the label whose text a double click edits
  int DragId = 0;        // what a drag moves: the label itself, or the legend it sits on
  graph::Rect Box{};     // where it is drawn now, its move included
  bool Editable = true;  // a double click edits the text in place
  std::string Text;
};

class LabelEdits {
 public:
  graph::Point Offset(int dragId) const;
  void Move(int dragId, graph::Point d);
  // The text the user typed for a label, or `laidOut` when there is none.
  std::string Text(int id, std::string_view laidOut) const;
  // The text the user typed for a label, or none.
  std::optional<std::string> Typed(int id) const;
  void SetText(int id, std::string text);
  // The typed texts of the labels from `firstId` on forgotten (labels made anew).
  void ForgetTexts(int firstId);
  // The typed text of one label forgotten (its text set anew by the window).
  void ForgetText(int id) { texts_.erase(id); }
  // The moves of the labels from `firstId` on forgotten: point labels back at their points
  // when the values they stand by change.
  void ForgetMoves(int firstId);
  // Every move and typed text forgotten (the data file is read again).
  void Clear();
  bool Empty() const { return offsets_.empty() && texts_.empty(); }

 private:
  std::map<int, graph::Point> offsets_;
  std::map<int, std::string> texts_;
};

// The label at p: the last one listed whose box holds it (a later label is drawn over an
// earlier one), or none.
std::optional<std::size_t> LabelAt(std::span<const ScreenLabel> labels, graph::Point p);

using graph::Moved;

}  // namespace fw::resultcore
