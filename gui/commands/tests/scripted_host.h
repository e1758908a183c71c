// The command host of the command tests: scripted seams, the child records and their
// open flags set by the test, and a record of what the commands asked of the program
// (guards, runs, the current matrix, graph windows). The runner writes the options file
// into `folder`, as the program's runner does before an engine runs.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fenwix/commands/advisor_commands.h"
#include "fenwix/commands/command_host.h"
#include "fenwix/commands/modify_commands.h"
#include "fenwix/graph/scatter_matrix.h"
#include "fenwix/kit/dialog_keys.h"
#include "fenwix/model/option_ranges.h"
#include "fenwix/model/optionsfile.h"
#include "fenwix/model/settings_file.h"
#include "gui_fakes.h"

namespace fw::commands {

// A scripted answer to a dialog the command shows.
using Step = std::function<int(QDialog&)>;

inline Step Ok() {
  return [](QDialog& d) { return fwgui::PressOk(d); };
}
inline Step Cancel() {
  return [](QDialog&) { return static_cast<int>(gui::mrCancel); };
}

// The value of `key` in an options file as the runner writes it, "?" when it is missing.
inline std::string ValueOf(const std::string& file, const std::string& key) {
  const std::size_t at = file.find("\r\n" + key + "\r\n");
  if (at == std::string::npos) return "?";
  const std::size_t start = at + key.size() + 4;
  return file.substr(start, file.find("\r\n", start) - start);
}

struct ScriptedHost final : AdvisorCommandHost {
  // The keys of the dialogs, as the main window gives them to the application.
  QApplication& app = fwgui::App();
  gui::DialogKeys keys{nullptr};
  fwgui::FakeMessages messages;
  fwgui::FakeFiles files;
  fwgui::FakeHelp help;
  fwgui::FakeDialogs dialogs;
  gui::Services services{&messages, &files, &dialogs, &help, nullptr, nullptr};
  model::AnalysisOptions options;
  model::PathDefaults paths;
  gui::PerChild<gui::TChildParams> children;
  gui::PerChild<bool> open;
  model::HistoryList history;
  std::filesystem::path folder;
  std::vector<model::RunRequest> runs;
  std::vector<gui::ChildKind> guarded;
  std::optional<gui::ChildKind> current;
  std::vector<GraphWindowKind> windows;
  std::vector<gui::ChildKind> offered;  // new matrices offered
  SelectionMarks marks;
  std::string filterColumn, filterValue = "0";
  std::int32_t filterLogic = 0;
  bool refuseGuard = false;  // ModifiedOK answers Cancel
  int variance = -1;

  ScriptedHost() {
    for (gui::ChildKind k : gui::kAllChildKinds)
      children[k].Name = model::kChildNames[gui::ToIndex(k)];
  }
  gui::Services& Seams() override { return services; }
  model::AnalysisOptions& Options() override { return options; }
  const gui::TChildParams& Child(gui::ChildKind k) const override { return children[k]; }
  bool IsOpen(gui::ChildKind k) const override { return open[k]; }
  QWidget* DialogParent() override { return nullptr; }
  bool ModifiedOK(gui::ChildKind k) override {
    guarded.push_back(k);
    return !refuseGuard;
  }
  bool EditedOK(gui::ChildKind) override { return true; }
  // The program's guard over the open windows' files and the working folder.
  model::SaveNameGuard SaveGuard() const override {
    model::HeldFiles held;
    for (gui::ChildKind k : gui::kAllChildKinds)
      if (open[k]) held.windows.push_back(children[k].FileName);
    held.workingFolder = folder.empty() ? std::string() : folder.string() + "/";
    return model::SaveNameGuard(held);
  }
  std::function<void(const model::RunRequest&)> onRun;  // what the scripted run leaves behind
  void DoFunction(const model::RunRequest& r) override {
    runs.push_back(r);
    // Every run a command makes is one of the runs the list of command runs gives its engine,
    // which fenwix-run holds its runs to.
    EXPECT_EQ(model::UnsentRunRefusal(r.name, options), "");
    EXPECT_FALSE(model::WriteOptionsFile(options, folder / "FENWIX5.TMP", '.'));
    if (onRun) onRun(r);
  }
  bool RunBusy() const override { return false; }
  model::HistoryList& CoordinatesHistory() override { return history; }
  bool CoordinatesFileName() override { return false; }
  bool RowLabelsFromSecond() const override { return false; }
  void SetVarianceDistance(int code) override { variance = code; }
  bool CopyWorkMatrices() override { return true; }
  void ShowGraphWindow(GraphWindowKind kind) override { windows.push_back(kind); }
  graph::TScatterMatrixRecord scatterMatrix;
  graph::TScatterMatrixRecord& ScatterMatrixVariables() override { return scatterMatrix; }
  model::PathDefaults& Paths() override { return paths; }
  void SetCurrentChild(gui::ChildKind k) override { current = k; }
  std::string StartInFolder() const override { return folder.string() + "/"; }
  std::vector<std::string>& PickList() override { return pickList; }
  std::vector<std::string> pickList;
  bool scoresMessageOk = true;
  std::vector<std::pair<gui::ChildKind, std::string>> historyAdds;
  std::array<model::HistoryList, 3> scoresHistories;
  bool NMSScoresMessage() override { return scoresMessageOk; }
  void AddToHistory(gui::ChildKind k, const std::string& path) override {
    historyAdds.emplace_back(k, path);
  }
  model::HistoryList& ScoresHistory(int kind) override {
    return scoresHistories[static_cast<std::size_t>(kind)];
  }
  void OfferNewMatrix(gui::ChildKind k) override { offered.push_back(k); }
  // The Cancel that work run beside the program's thread sees: never pressed unless set.
  std::function<bool()> besideCancel;
  std::string RunBeside(const std::string&,
                        const std::function<void(const std::function<bool()>&)>& work) override {
    return RunCaught([&] { work(besideCancel ? besideCancel : [] { return false; }); });
  }
  SelectionMarks& Marks() override { return marks; }
  // The advisor's side: the steps record the profile command and the runs' EngineRan.
  model::SettingsFile preferences;
  model::AdvisorState advisor;
  bool engineRan = false;
  int profiles = 0;
  std::string ProgramFolder() const override { return folder.string() + "/"; }
  model::SettingsFile& Preferences() override { return preferences; }
  model::AdvisorState& Advisor() override { return advisor; }
  bool EngineRan() const override { return engineRan; }
  void ClearEngineRan() override { engineRan = false; }
  void ShowCurrentProfile() override { ++profiles; }
  bool CopyFile(const std::string&, const std::string&) override { return true; }
  void OpenResultFile() override {}
  int ResultLineCount() const override { return -1; }
  void ScrollResult(int) override {}
  void UpdateMenus() override {}
  dialogs::RowFilterMemory FilterMemory() override {
    return {filterColumn, filterValue, filterLogic};
  }
};

}  // namespace fw::commands
