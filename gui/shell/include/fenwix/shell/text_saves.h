// Every door through which the text of a Result, Graph Row or Graph Col window is written
// to a file. Each writes through TMainForm::WritePaneText naming its door, which keeps the
// bytes the pane was read or last written with (TTextForm::SavedText) and makes the bytes
// written the pane's own; the window tests drive every door of this list, and every ordered
// pair of them, so that a door added here is tested as the others are.
#pragma once

#include <array>

#include "fenwix/kit/child_params.h"

namespace fw::gui {

enum class TextSave {
  SaveAsRow,             // File > Save As > Graph Row (F2)
  SaveAsCol,             // File > Save As > Graph Col
  SaveAsResult,          // File > Save As > Result (F3): the user's results file shown
  SaveAsResultTxt,       // File > Save As > RESULT.TXT: the run's report shown
  AppendMenu,            // File > Append Results (F4): an edited report is written first
  AppendButton,          // the bottom bar's "F4 Append Results"
  QuestionSaveRow,       // Save at "Graph Row File Not Saved"
  QuestionSaveCol,       // Save at "Graph Col File Not Saved"
  QuestionSaveResult,    // Save at "Results File Not Saved"
  QuestionAppendResult,  // Append at "Results File Not Saved"
};

struct TextSaveDoor {
  TextSave door;
  ChildKind window;  // the window whose pane is written
};

inline constexpr std::array<TextSaveDoor, 10> kTextSaveDoors{{
    {TextSave::SaveAsRow, ChildKind::Row},
    {TextSave::SaveAsCol, ChildKind::Col},
    {TextSave::SaveAsResult, ChildKind::Result},
    {TextSave::SaveAsResultTxt, ChildKind::Result},
    {TextSave::AppendMenu, ChildKind::Result},
    {TextSave::AppendButton, ChildKind::Result},
    {TextSave::QuestionSaveRow, ChildKind::Row},
    {TextSave::QuestionSaveCol, ChildKind::Col},
    {TextSave::QuestionSaveResult, ChildKind::Result},
    {TextSave::QuestionAppendResult, ChildKind::Result},
}};

}  // namespace fw::gui
