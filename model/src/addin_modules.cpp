// The add-in module list (see addin_modules.h).
#include "fenwix/model/addin_modules.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "fenwix/model/history.h"
#include "fenwix/model/paths.h"
#include "fenwix/model/shell_messages.h"
#include "fenwix/platform/console.h"
#include "fenwix/workfiles.h"

namespace fw::model {

namespace fs = std::filesystem;

// Takes the name from the path, then erases the first dot and at most three characters after it:
// "soil.exe" shows as "soil". A name without a dot stays whole.
std::string ModuleDisplayName(const std::string& path) {
  std::string name = FileNamePart(path);
  const std::size_t dot = name.find('.');
  if (dot != std::string::npos) name.erase(dot, 4);
  return name;
}

ModuleEntry MakeModuleEntry(int position, const std::string& path) {
  // Caption and key both derive from the position, so entries have to be made again once a removal
  // has shifted the modules behind it.
  return {"&" + ReopenAccelerator(position) + " " + ModuleDisplayName(path),
          "AddIn" + std::to_string(position)};
}

std::string ModuleAddedMessage(const std::string& path) {
  return ModuleDisplayName(path) + " added to Tools.  Select Tools to run.";
}

bool AddModule(HistoryList& modules, const std::string& path) {
  if (path.empty()) return false;
  // Paths are compared with SameFile rather than as text. A refused path leaves the list as it
  // was; an accepted one goes to the end, where ModuleBrowseFolder looks for the latest module.
  if (std::any_of(modules.begin(), modules.end(),
                  [&](const std::string& m) { return SameFile(m, path); }))
    return false;
  modules.push_back(path);
  return true;
}

void RemoveModules(HistoryList& modules, std::vector<int> positions) {
  // Last first, so that the positions still to go keep their meaning.
  std::sort(positions.begin(), positions.end(), std::greater<>());
  // A position given twice must go once: with {1, 3, 1} a second erase at 1 would take the module
  // that had moved up into that place.
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  for (int p : positions)
    if (p >= 0 && static_cast<std::size_t>(p) < modules.size()) modules.erase(modules.begin() + p);
}

bool DropMissingModules(HistoryList& modules,
                        const std::function<bool(const std::string&)>& exists) {
  const std::size_t before = modules.size();
  // The caller supplies the test for existence; the modules that stay keep their order, and the
  // result tells whether the list shrank.
  std::erase_if(modules, [&](const std::string& m) { return !exists(m); });
  return modules.size() != before;
}

std::string TypedModulePath(const std::string& typed, const std::string& folder) {
  const std::size_t first = typed.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const fs::path p(typed.substr(first, typed.find_last_not_of(" \t") + 1 - first));
  // The path is normalised as text alone, without looking at the disk: "../x/mod.so" typed with
  // folder "/a/b" gives "/a/x/mod.so".
  return (p.is_absolute() ? p : fs::path(folder) / p).lexically_normal().string();
}

std::string ModuleProblem(const std::string& path) {
  if (path.empty())
    return "No module chosen.  Type the path of a program or library, or choose one with Browse.";
  // With an error code given, status reports a failure through it instead of throwing.
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (!fs::exists(st)) return "Could not find " + path;
  if (!fs::is_regular_file(st)) return path + " is not a program or library.";
  // A library is loaded rather than executed, so it may lack the execute permission that a program
  // needs.
  if (!IsModuleLibrary(path) && ::access(path.c_str(), X_OK) != 0)
    return path + " can not be run.  A program needs permission to execute; a library " +
           "ends in " + files::kLibrarySuffix + ".";
  return {};
}

bool IsModuleLibrary(const std::string& path) {
  std::string ext = fs::path(path).extension().string();
  // The suffix is compared in lower case, so ".SO" and ".so" count alike. The cast to unsigned
  // char is needed because tolower is undefined for negative values.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == files::kLibrarySuffix;
}

std::string ConsoleProblem(const std::string& path) {
  // A library needs no terminal window, so the search for a terminal is made for programs alone.
  if (IsModuleLibrary(path)) return {};
  const platform::Terminal t = platform::FindTerminal();
  return t.program.empty() ? msg::NoConsole(path, t.missing) : std::string();
}

std::string ModuleBrowseFolder(const HistoryList& modules, const std::string& programFolder) {
  // The two parts are joined as they stand, with no separator put between them.
  if (modules.empty()) return programFolder + kAddInModulesFolder;
  return fs::path(modules.back()).parent_path().string();
}

std::string ModuleDescriptionFile(const std::string& path) {
  return fs::path(path).replace_extension(".txt").string();
}

}  // namespace fw::model
