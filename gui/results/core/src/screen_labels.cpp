// Moves and typed texts of the labels of a result window (see screen_labels.h).
#include "fenwix/resultcore/screen_labels.h"

namespace fw::resultcore {

graph::Point LabelEdits::Offset(int dragId) const {
  const auto it = offsets_.find(dragId);
  return it == offsets_.end() ? graph::Point{} : it->second;
}

// Moves add up: (5, 0) followed by (3, 2) gives (8, 2). An id not seen before starts at zero.
void LabelEdits::Move(int dragId, graph::Point d) {
  graph::Point& o = offsets_[dragId];
  o.x += d.x;
  o.y += d.y;
}

std::string LabelEdits::Text(int id, std::string_view laidOut) const {
  const auto it = texts_.find(id);
  return it == texts_.end() ? std::string(laidOut) : it->second;
}

// Unlike Text, this tells a label never typed over from one whose typed text is empty.
std::optional<std::string> LabelEdits::Typed(int id) const {
  const auto it = texts_.find(id);
  return it == texts_.end() ? std::nullopt : std::optional<std::string>(it->second);
}

void LabelEdits::SetText(int id, std::string text) { texts_[id] = std::move(text); }

// Drops every id from firstId upwards in one cut, which relies on the map being ordered by id.
void LabelEdits::ForgetTexts(int firstId) {
  texts_.erase(texts_.lower_bound(firstId), texts_.end());
}

void LabelEdits::ForgetMoves(int firstId) {
  offsets_.erase(offsets_.lower_bound(firstId), offsets_.end());
}

void LabelEdits::Clear() {
  offsets_.clear();
  texts_.clear();
}

// Searches backwards, so the label listed last wins. Right and bottom edges are outside, and
// adjoining boxes never both match.
std::optional<std::size_t> LabelAt(std::span<const ScreenLabel> labels, graph::Point p) {
  for (std::size_t i = labels.size(); i-- > 0;) {
    const graph::Rect& b = labels[i].Box;
    if (p.x >= b.left && p.x < b.right && p.y >= b.top && p.y < b.bottom) return i;
  }
  return std::nullopt;
}

}  // namespace fw::resultcore
