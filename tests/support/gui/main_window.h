// The main window of the window tests: one TMainForm over a fresh working folder holding
// a copy of the sample matrix gradients.wk1, driven through the scripted seams, and
// closed when the fixture goes.
#pragma once

#include <QSize>
#include <QString>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "fenwix/shell/main_form.h"
#include "fw_test.h"
#include "gui_fakes.h"

namespace fw::gui {
class RunnerEngineService;
}

class QLineEdit;

namespace fwgui {

struct MainWindowSetup {
  std::filesystem::path programDir{};  // where the engines live; empty: the program's folder
  bool engines = false;                // engine runs through the runner core (the program's own)
  fw::gui::EngineService* engineService{};  // else this test's own engine seam, if any
  QSize size{};                             // empty: the window keeps its own size
};

class MainWindow {
 public:
  explicit MainWindow(MainWindowSetup setup = {});
  ~MainWindow();
  // Shows the window and runs its start-up; false when it found no usable working folder.
  bool Start();
  // `file` (a name in the working folder, or a path) becomes the kind's file and opens in
  // its window, as a Reopen entry does without the history.
  void Open(fw::gui::ChildKind kind, const std::filesystem::path& file);
  // Closes the window (its close queries run) and lets the closing events through.
  void Close();
  // The user types `text` into a cell of the kind's matrix window and leaves its editor open.
  QLineEdit* TypeInto(int col, int row, const QString& text,
                      fw::gui::ChildKind kind = fw::gui::ChildKind::Main);
  // Chooses the menu item `item` as a user does: the menus are brought up to date as opening
  // them does, and the item must be there and enabled. The events it posts wait for the caller.
  ::testing::AssertionResult ChooseMenuItem(const char* item);

  fwtest::TempDir work;
  Fakes f;
  std::unique_ptr<fw::gui::TMainForm> form;
  std::unique_ptr<fw::gui::RunnerEngineService> engines;  // with MainWindowSetup::engines
};

// What a window test sets inside the main window before it acts: the settings (hint
// suppression, fonts), the analyses' settings record, the busy flag of a run, and a
// child record (its file name, its Temporary flag).
class TMainFormTestAccess {
 public:
  static fw::model::SettingsFile& Settings(fw::gui::TMainForm& form) { return form.Settings; }
  static fw::model::AnalysisOptions& Options(fw::gui::TMainForm& form) {
    return form.AnalysisOptions;
  }
  static void SetRunBusy(fw::gui::TMainForm& form, bool busy) { form.RunBusy = busy; }
  // The help service that the window and its dialogs ask from now on.
  static void SetHelp(fw::gui::TMainForm& form, fw::gui::HelpService* help) {
    form.services.help = help;
  }
  // Whether the program counts as the active application (empty: the window system's word).
  static void SetProgramActive(fw::gui::TMainForm& form, std::function<bool()> active) {
    form.ProgramActiveProbe = std::move(active);
  }
  // As if the system had a printer installed (or none).
  // Offers TEMP.WK1 (Main) or TEMP2.WK1 (Second) as a finished run does.
  static void OfferNewMatrix(fw::gui::TMainForm& form, fw::gui::ChildKind kind) {
    form.CkTemp(kind);
  }
  static fw::gui::TChildParams& Record(fw::gui::TMainForm& form, fw::gui::ChildKind kind) {
    return form.ChildParams[kind];
  }
  // Names the file of a graph result window (kinds 5 to 9) as File > Open does.
  static void SetGraphResultFile(fw::gui::TMainForm& form, int kind, const std::string& path) {
    form.SetGraphResultFile(kind, path);
  }
  // Shows the RESULT.TXT in the working folder as a finished run does (unsaved).
  static void ShowRunResult(fw::gui::TMainForm& form) { form.OpenResultFile(); }
  // Ends the matrix window's editing as its End Edit button does.
  static void EndEdit(fw::gui::TMainForm& form, fw::gui::ChildKind kind) {
    form.MatrixEndEditClick(kind);
  }
};

// The test engines' folder (FW_TESTBIN_DIR).
std::filesystem::path TestEngineDir();

}  // namespace fwgui
