// The five child-window kinds and the record of each: Main and Second matrices, the graph
// Row and Col files and the Result file. Every kind has one record for the whole run,
// whether or not its window is open; closing a window keeps the record's file (cut to its
// folder), history and placement. The record holds no window: the main window keeps its
// windows and status panels to itself, so commands and dialogs see plain values only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fenwix/formats/held_rows.h"
#include "fenwix/formats/sheet_text.h"
#include "fenwix/model/window_sections.h"

namespace fw::gui {

enum class ChildKind : int { Main = 0, Second = 1, Row = 2, Col = 3, Result = 4 };
// Whether `k` is one of the kinds above: a kind without its case does not build.
constexpr bool IsChildKind(ChildKind k) {
  switch (k) {
    case ChildKind::Main:
    case ChildKind::Second:
    case ChildKind::Row:
    case ChildKind::Col:
    case ChildKind::Result:
      return true;
  }
  return false;
}
inline constexpr auto kAllChildKinds = std::to_array<ChildKind>(
    {ChildKind::Main, ChildKind::Second, ChildKind::Row, ChildKind::Col, ChildKind::Result});
inline constexpr std::size_t kChildKindCount = kAllChildKinds.size();
// Every kind once, in its order, and one name of the settings' sections for each.
static_assert([] {
  for (std::size_t i = 0; i < kChildKindCount; ++i)
    if (static_cast<std::size_t>(kAllChildKinds[i]) != i) return false;
  return held::memberCount(IsChildKind) == static_cast<int>(kChildKindCount) &&
         model::kChildNames.size() == kChildKindCount;
}());

// The number of a kind where a number is what is stored: menu tags, the INI sections of
// the child windows, the options file's matrix choice.
constexpr int ToInt(ChildKind kind) { return static_cast<int>(kind); }
constexpr std::size_t ToIndex(ChildKind kind) { return static_cast<std::size_t>(kind); }
// The kind of a stored number; numbers outside 0..4 are taken as the nearest kind.
constexpr ChildKind ChildKindOf(int n) {
  const int last = static_cast<int>(kChildKindCount) - 1;
  return static_cast<ChildKind>(n < 0 ? 0 : n > last ? last : n);
}
constexpr bool IsMatrix(ChildKind kind) {
  return kind == ChildKind::Main || kind == ChildKind::Second;
}
constexpr bool IsGraph(ChildKind kind) { return kind == ChildKind::Row || kind == ChildKind::Col; }

// One value per child-window kind, indexed by the kind.
template <class T>
class PerChild {
 public:
  T& operator[](ChildKind k) { return items_[ToIndex(k)]; }
  const T& operator[](ChildKind k) const { return items_[ToIndex(k)]; }
  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::array<T, kChildKindCount> items_{};
};

inline constexpr int kDefaultColWidth = 83;
inline constexpr int kDefaultRowHeight = 20;

struct TChildParams {
  ChildKind Kind = ChildKind::Main;
  std::string Name;       // "Main", "Second", "Row", "Col", "Result"
  std::string FileName;   // file shown, or to reopen, or the folder to start in
  std::string ShortName;  // shown in the status panel and File > Save As
  std::int32_t Width = 0, Height = 0, Top = 0, Left = 0;
  std::int32_t ColWidth = kDefaultColWidth;
  std::int32_t RowHeight = kDefaultRowHeight;
  std::int32_t NumCols = 0;
  std::int32_t NumRows = 0;
  // The matrix's labels and names as the worksheet holds them (text::toUtf8 shows them).
  text::SheetText ColEntity;
  text::SheetText RowEntity;
  text::SheetTexts RowNames;
  text::SheetTexts ColNames;
  std::vector<std::string> ColTypes;  // "Q", "C" or "M" per column
  model::HistoryList History;         // newest first
  bool Temporary = false;             // an engine output or changed file not yet saved or appended
  bool Editing = false;               // Main, Second: edit mode; Result: the result text was edited
};

}  // namespace fw::gui
