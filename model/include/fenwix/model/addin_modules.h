// The add-in module list of the Tools menu: full paths in the order added, kept in the
// settings file's section "Module History". How a module is named in the menu and the
// dialogs, how the list grows and shrinks, and where the module browser starts.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "fenwix/model/window_sections.h"

namespace fw::model {

inline constexpr int kModuleEntryHelpContext = 1026;   // each module entry of the Tools menu
inline constexpr int kModuleFormsHelpContext = 11501;  // "Add Module" and "Remove Module"
inline constexpr int kModuleFileHelpContext = 10006;   // the open dialog "Module File"
inline constexpr const char* kAddInModulesFolder = "Add-In Modules";

// The file name without its folder, with the first "." and the three characters after it
// removed ("sort.so" -> "sort", "plot" -> "plot").
std::string ModuleDisplayName(const std::string& path);

// One module entry of the Tools menu at 0-based list position p.
struct ModuleEntry {
  std::string caption;  // "&" + key + " " + display name; keys "1".."9", then "A", "B", ...
  std::string name;     // "AddIn" + position
};
ModuleEntry MakeModuleEntry(int position, const std::string& path);

// "<display name> added to Tools.  Select Tools to run."
std::string ModuleAddedMessage(const std::string& path);

// Appends `path` unless it is empty or the same file is listed already; true when added.
bool AddModule(HistoryList& modules, const std::string& path);
// Removes the entries at the given positions (any order, out-of-range ones ignored).
void RemoveModules(HistoryList& modules, std::vector<int> positions);
// Drops every module whose file no longer exists; true when any was dropped.
bool DropMissingModules(HistoryList& modules,
                        const std::function<bool(const std::string&)>& exists);

// The module a path typed in "Add Module" names: an absolute path as it is, any other
// relative to `folder` (the folder the browser starts in); blanks around it dropped.
std::string TypedModulePath(const std::string& typed, const std::string& folder);
// Why `path` cannot be added as a module, in the words the dialog shows; empty when it
// can. A library is a file ending in ".so"; any other file is a program and must be
// executable, since the runner starts it as it is.
std::string ModuleProblem(const std::string& path);

// True when the module at `path` is a library (called like an engine), false for a program
// (started in a terminal window of its own).
bool IsModuleLibrary(const std::string& path);
// Why the add-in program at `path` cannot run now, as the message shows it: no display, or no
// terminal program to show its window. Empty when it can, and for a library.
std::string ConsoleProblem(const std::string& path);

// The module browser's starting folder: <program folder>Add-In Modules while the list is
// empty, else the folder of the last module added.
std::string ModuleBrowseFolder(const HistoryList& modules, const std::string& programFolder);
// The module's description beside it: its path with the extension replaced by ".txt"
// (a dot in a folder name is not taken for the extension).
std::string ModuleDescriptionFile(const std::string& path);

}  // namespace fw::model
