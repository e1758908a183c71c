// Every door through which the text of a Result, Graph Row or Graph Col window is written
// to a file. Each writes through TMainForm::WritePaneText naming its door, which keeps the
// bytes the pane was read or last written with (TTextForm::SavedText) and makes the bytes
// written the pane's own; the window tests drive every door of this list, and every ordered
// pair of them, so that a door added here is tested as the others are. The doors and their
// table are made from one list (text_saves.def), so that a door cannot miss its row.
#pragma once

#include <array>

#include "fenwix/kit/child_params.h"

namespace fw::gui {

enum class TextSave {
#define FW_TEXT_SAVE(door, window) door,
#include "fenwix/shell/text_saves.def"
#undef FW_TEXT_SAVE
};

struct TextSaveDoor {
  TextSave door;
  ChildKind window;  // the window whose pane is written
};

inline constexpr auto kTextSaveDoors = std::to_array<TextSaveDoor>({
#define FW_TEXT_SAVE(door, window) {TextSave::door, ChildKind::window},
#include "fenwix/shell/text_saves.def"
#undef FW_TEXT_SAVE
});

}  // namespace fw::gui
