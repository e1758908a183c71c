// Tools > add-in module: the open matrices exported as comma-separated values for the
// module, then the module run through the host's runner, which brings back any matrix
// the module leaves as TEMP.CSV or TEMP2.CSV. Tools > Add Module and Remove Module keep
// the module list; the caller rebuilds the Tools menu from it.
#pragma once

#include <functional>
#include <string>

#include "fenwix/commands/command_host.h"

namespace fw::commands {

// Runs the add-in module at `module` (a program, or a library called like an engine).
void AddInClick(CommandHost& host, const std::string& module);

// What the module-list commands reach of the program.
struct ModuleListContext {
  gui::Services& seams;
  QWidget* parent = nullptr;
  model::HistoryList& modules;           // the settings' "Module History"
  std::string programFolder;             // with its trailing "/"
  std::function<void()> buildToolsMenu;  // rebuilds the Tools menu and the menus' states
};

// Tools > Add Module: a module chosen in "Add Module" that is not listed yet joins the
// list and the menu, with the message naming it; one already listed changes nothing.
void AddModuleClick(ModuleListContext& context);
// Tools > Remove Module: the modules chosen in "Remove Module" leave the list and the menu.
void RemoveModuleClick(ModuleListContext& context);

}  // namespace fw::commands
