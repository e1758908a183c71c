// Recent-file lists (newest first) and the entries of the File > Reopen submenus built
// from them. A path already listed moves to the top; "already listed" means the same
// file (its identity, not its spelling: names are case-sensitive here). A list is
// pruned of missing files and trimmed to the preference "ReopenMaxFiles" whenever
// its submenu is rebuilt, so between an insertion and the rebuild it may hold one more.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "fenwix/model/window_sections.h"

namespace fw::model {

// Reopen kinds: -2 projects, -1 histories without a submenu, 0..4 the child windows,
// 5..9 the dendrogram, two-way dendrogram, species-area, scree-plot and distributions files.
inline constexpr int kProjectKind = -2;
inline constexpr int kNoSubmenuKind = -1;
inline constexpr int kReopenHelpContext = 1026;

// A hand-edited settings file may hold a maximum below 1; at least one entry is kept.
inline int EffectiveMaxFiles(int reopenMaxFiles) { return reopenMaxFiles < 1 ? 1 : reopenMaxFiles; }

// Records `path` as the newest entry.
void AddToHistory(HistoryList& history, std::string_view path, int reopenMaxFiles);

// Drops entries whose file does not exist (last to first), then trims the end to the maximum.
void PruneHistory(HistoryList& history, int reopenMaxFiles,
                  const std::function<bool(const std::string&)>& exists);

// One entry of a Reopen submenu.
struct ReopenEntry {
  std::string caption;  // "&" accelerator " " full path or file name
  std::string name;     // "Reopen" + position
  std::string hint;     // the full path
};
// Accelerator of the entry at 0-based position p: "1".."9", then "A", "B", ...
std::string ReopenAccelerator(int position);
ReopenEntry MakeReopenEntry(int position, const std::string& path, bool fullPaths);

// The submenu of a kind: its object name and caption; position kind + 2 under "Reopen".
struct ReopenSubmenu {
  const char* name;
  const char* caption;
};
ReopenSubmenu ReopenSubmenuOf(int kind);  // kind -2 or 0..9

}  // namespace fw::model
