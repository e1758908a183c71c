// Scripted stand-ins for the program's seams, and the one QApplication of a test binary.
#pragma once

#include <QApplication>
#include <QDialog>
#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "fenwix/kit/qt_services.h"
#include "fenwix/kit/seams.h"

namespace fwgui {

QApplication& App();

// Records every message and its icon; answers from the script, else OK, or No to a question.
struct FakeMessages final : fw::gui::MessageService {
  std::vector<QString> shown;
  std::vector<fw::gui::MsgIcon> icons;
  std::vector<fw::gui::MsgButtons> buttonSets;  // the buttons of each message
  std::deque<int> answers;
  std::function<void(const QString&)> onShow;  // called as each message shows
  int Show(const QString& text, fw::gui::MsgIcon icon, fw::gui::MsgButtons buttons, int) override;
  bool saw(const QString& part) const;
};

// Records every file dialog (and whether it was a save dialog); answers from the script. As
// the program's dialog does, a chosen file goes through the dialog's own check first
// (FileDialogSpec::check), and a save dialog then asks whether an existing file is replaced
// (recorded in `replaceAsked`, answered from `replace`, else Yes); a file refused or not replaced
// takes the next answer.
struct FakeFiles final : fw::gui::FileChooser {
  std::deque<std::optional<QString>> answers;  // nullopt: cancelled
  std::vector<QString> replaceAsked;
  std::deque<bool> replace;
  std::vector<fw::gui::FileDialogSpec> asked;
  std::vector<bool> saved;
  std::optional<QString> Open(const fw::gui::FileDialogSpec& spec) override;
  std::optional<QString> Save(const fw::gui::FileDialogSpec& spec) override;
  // The file type chosen in each typed save dialog, in order (none left: the one offered).
  std::deque<int> chosenTypes;
  std::optional<fw::gui::FileChoice> SaveTyped(const fw::gui::FileDialogSpec& spec) override;

 private:
  std::optional<QString> Next(const fw::gui::FileDialogSpec& spec, bool save);
};

// Runs each dialog through the next scripted step; with no step left, through `otherwise`
// when set, else it answers Cancel.
struct FakeDialogs final : fw::gui::DialogFactory {
  std::deque<std::function<int(QDialog&)>> script;
  std::function<int(QDialog&)> otherwise;
  std::vector<QString> shown;  // object names, in order
  std::vector<QString> titles;
  int Run(QDialog& dialog) override;
};

// Presses OK (as a click) and returns what the dialog's modal result became.
int PressOk(QDialog& dialog);

// Runs `dialog` as the program does, modally, and types `keys` into it as a user does once it
// is the active window, each to the widget with the focus (Tab moves it from where the dialog
// puts it); the dialog's modal result. A dialog the keys leave open is closed as cancelled.
int AnswerByKeys(QDialog& dialog, const std::vector<QKeyCombination>& keys);
// The same, with Tab pressed until the focus is on the button captioned `caption` (its "&"
// left out) and then `key` pressed there.
int AnswerOnButton(QDialog& dialog, const QString& caption, QKeyCombination key);

// Presses `key` in `window` as a user does: the window shown and active, the key sent to the
// widget with the focus, through the window system's shortcuts first. False when the window
// could not be made active.
bool PressKey(QWidget& window, Qt::Key key);

// Records the help contexts asked for.
struct FakeHelp final : fw::gui::HelpService {
  std::vector<int> contexts;
  void ShowContext(int context) override { contexts.push_back(context); }
  void HowToUse() override {}
};

// The real probe, except for folders listed as unusable (tests run as root, who may write
// anywhere, so a read-only folder is made by the seam).
struct FakeProbe final : fw::gui::FolderProbe {
  std::set<std::string> readOnly;
  fw::model::StartInStatus Test(const std::string& folder) override;
};

// Records what would have been handed to the desktop; answers from `works`.
struct FakeDesktop final : fw::gui::DesktopService {
  bool works = true;
  std::vector<QString> opened, started;
  QString association;
  bool Open(const QString& target) override;
  bool Start(const QString& program, const QStringList& arguments, const QString& folder) override;
  QString AssociatedProgram(const QString&) override { return association; }
};

// The system's printers as the test sets them: by default no queue at all, the machine that
// most Linux desktops are, with the PDF file printer. Counts the times they were read.
struct FakePrinters final : fw::gui::PrinterSource {
  fw::model::PrinterList list;
  int reads = 0;
  fw::model::PrinterList Printers() override {
    ++reads;
    return list;
  }
};

// Records the name of every engine a run asks for, and runs none.
struct FakeEngines final : fw::gui::EngineService {
  std::vector<std::string> runs;
  fw::model::RunOutcome Run(const fw::model::RunRequest& r) override {
    runs.push_back(r.name);
    return {};
  }
  bool Busy() const override { return false; }
};

// Every seam but the engines: the fakes, with the program's own help service over the
// fake message boxes (with no help folder, so that each request says it has no page).
struct Fakes {
  FakeMessages messages;
  FakeFiles files;
  FakeDialogs dialogs;
  fw::gui::BrowserHelpService help{"", messages};
  FakeProbe probe;
  FakeDesktop desktop;
  FakePrinters printers;
  fw::gui::Services services();
};

}  // namespace fwgui
