// The save dialogs of the graph and result windows, all held to the program's save-name
// guard: a reserved working-file name or a file the program holds is refused with the
// question whose Yes shows the dialog again. A name the window changes after the dialog
// (an extension added) is the name written, so a file of that name is asked about before
// it is replaced.
#pragma once

#include <optional>
#include <string>

#include "fenwix/graph/graph_hosts.h"

namespace fw::graph {

// The replace question about `file`, asked when a name completed after the dialog names
// an existing file; Yes replaces it.
std::string ReplaceQuestion(const std::string& file);

// `file` checked by the host's save-name guard, asking when it is refused.
SaveNameAnswer CheckSaveName(ResultWindowHost& host, const std::string& file);

// Has the save dialog of `r` make that check of the chosen file before it asks whether an
// existing file is replaced: a file the program holds is refused first.
void GuardInDialog(ResultWindowHost& host, OptionFileRequest& r);

// True when `file` may still be written (a remembered name checked again before a save
// without a dialog).
bool SaveNameFree(const ResultWindowHost& host, const std::string& file);

// The save dialog of `r` until its name passes the guard; none when cancelled. With
// `addDefaultExt` a name without extension gets `r.DefaultExt`, and when that makes the
// name of an existing file the replace question is asked (No: the dialog again).
std::optional<std::string> AskSaveFile(ResultWindowHost& host, OptionFileRequest r,
                                       bool addDefaultExt = false);

}  // namespace fw::graph
