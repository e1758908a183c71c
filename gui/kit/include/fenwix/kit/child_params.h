// The record of one child-window kind (0 Main matrix, 1 Second matrix, 2 graph Row file,
// 3 graph Col file, 4 Result file). Every kind has one record for the whole run, whether
// or not its window is open; a kind is open exactly when `Form` is set. Closing a window
// keeps the record's file (cut to its folder), history and placement.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fenwix/model/window_sections.h"

class QMdiSubWindow;
class QLabel;

namespace fw::gui {

enum ChildKind : int { kMain = 0, kSecond = 1, kRow = 2, kCol = 3, kResult = 4 };
inline constexpr int kDefaultColWidth = 83;
inline constexpr int kDefaultRowHeight = 20;

struct TChildParams {
  QMdiSubWindow* Form = nullptr;  // TMatrixForm for 0 and 1, TTextForm for 2 to 4
  std::uint8_t Index = 0;
  std::string Name;               // "Main", "Second", "Row", "Col", "Result"
  std::string FileName;           // file shown, or to reopen, or the folder to start in
  std::string ShortName;          // shown in the status panel and File > Save As
  std::int32_t Width = 0, Height = 0, Top = 0, Left = 0;
  std::int32_t ColWidth = kDefaultColWidth;
  std::int32_t RowHeight = kDefaultRowHeight;
  std::int32_t NumCols = 0;
  std::int32_t NumRows = 0;
  std::string ColEntity;
  std::string RowEntity;
  std::vector<std::string> RowNames;
  std::vector<std::string> ColNames;
  std::vector<std::string> ColTypes;  // "Q", "C" or "M" per column
  model::HistoryList History;         // newest first
  QLabel* Panel = nullptr;
  bool Temporary = false;  // an engine output or changed file not yet saved or appended
  bool Editing = false;    // 0, 1: edit mode; 4: the result text was edited
};

}  // namespace fw::gui
