// Where the user's record of the program's own files lies (see NoteOwn in files.h).
#pragma once

#include <filesystem>

namespace fw::platform {

// The folder of that record ($XDG_STATE_HOME/fenwix5/own, or ~/.local/state/fenwix5/own), for
// a message that asks the user to make it writable; empty when neither XDG_STATE_HOME nor HOME
// names one (no note can then be made).
std::filesystem::path OwnRecordFolder();

}  // namespace fw::platform
