// The program's seams: every message box, file dialog, nested dialog, help request and
// engine run goes through one of these small interfaces. The program installs the Qt
// implementations (qt_services.h); tests install scripted fakes, so nothing ever waits
// for a person. Modal results keep the classic numbering that dialogs and callers share.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>

#include "fenwix/model/printers.h"
#include "fenwix/model/runner_core.h"
#include "fenwix/model/startin.h"

class QDialog;

namespace fw::gui {

enum ModalResult : int {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrYes = 6,
  mrNo = 7,
  mrAppend = 6,
  mrDiscard = 7
};

enum class MsgIcon { Information, Warning, Error, Confirmation };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, YesNoHelp, YesCancel };

// Message boxes. Returns the modal result of the button pressed.
class MessageService {
 public:
  virtual ~MessageService() = default;
  virtual int Show(const QString& text, MsgIcon icon, MsgButtons buttons, int helpContext = 0) = 0;
};

struct FileDialogSpec {
  QString title;
  QString filter;      // "Lotus 1-2-3 (*.wk1)|*.wk1": description and pattern pairs
  QString defaultExt;  // without the dot
  QString fileName;    // proposed name
  QString folder;      // starting folder
  int helpContext = 0;
  int filterIndex = 0;           // the file type offered first: the zero-based pair of `filter`
  bool confirmOverwrite = true;  // a save dialog asks before choosing an existing file
  // The program's check of a chosen file, made before the dialog takes it and before its own
  // "already exists. Replace?": mrOk takes the file; mrYes keeps the dialog open for another
  // choice, mrCancel gives up (the check has shown why). Empty: every file is taken.
  std::function<int(const QString& path)> check;
};

// A file chosen in a save dialog, with the file type chosen under "Files of type".
struct FileChoice {
  QString path;
  int filterIndex = 0;  // the zero-based pair of the filter
};

// Open and save dialogs; nullopt when the user cancels.
class FileChooser {
 public:
  virtual ~FileChooser() = default;
  virtual std::optional<QString> Open(const FileDialogSpec& spec) = 0;
  virtual std::optional<QString> Save(const FileDialogSpec& spec) = 0;
  // A save dialog whose file type matters: the type chosen comes back with the file (a
  // name typed without extension gets the chosen type's).
  virtual std::optional<FileChoice> SaveTyped(const FileDialogSpec& spec) {
    const std::optional<QString> path = Save(spec);
    if (!path) return std::nullopt;
    return FileChoice{*path, spec.filterIndex};
  }
};

// Shows a dialog modally and returns its modal result. The dialog is made and filled by the
// caller; a fake can set its controls and press its buttons instead of running it.
class DialogFactory {
 public:
  virtual ~DialogFactory() = default;
  virtual int Run(QDialog& dialog) = 0;
};

// Help pages by help context number.
class HelpService {
 public:
  virtual ~HelpService() = default;
  virtual void ShowContext(int context) = 0;
  virtual void HowToUse() = 0;  // the help system's own instructions
  virtual void Quit() {}
};

// Engine runs (the runner core with the program's host), through which the run
// commands start the engines.
class EngineService {
 public:
  virtual ~EngineService() = default;
  virtual model::RunOutcome Run(const model::RunRequest& request) = 0;
  virtual bool Busy() const = 0;
  // What refuses the run of `request` whatever the user answers (model::runRefusal); empty
  // when nothing does.
  virtual std::string Refusal(const model::RunRequest& /*request*/) { return {}; }
};

// The working-folder probe (exists, a file can be made in it).
class FolderProbe {
 public:
  virtual ~FolderProbe() = default;
  virtual model::StartInStatus Test(const std::string& folder) = 0;
};

// Documents, programs and addresses handed to the desktop, in place of the system
// shell's "open" verb and its file associations.
class DesktopService {
 public:
  virtual ~DesktopService() = default;
  // Opens a document, folder or address with the program the desktop chooses.
  virtual bool Open(const QString& target) = 0;
  // Starts a program with its parameters in a folder, not waiting for it.
  virtual bool Start(const QString& program, const QStringList& arguments,
                     const QString& folder) = 0;
  // The desktop's program for files of the extension (without the point); empty for none.
  virtual QString AssociatedProgram(const QString& extension) = 0;
};

// The printers the system offers now: its queues, read afresh at each call, and the PDF file
// printer.
class PrinterSource {
 public:
  virtual ~PrinterSource() = default;
  virtual model::PrinterList Printers() = 0;
};

struct Services {
  MessageService* messages = nullptr;
  FileChooser* files = nullptr;
  DialogFactory* dialogs = nullptr;
  HelpService* help = nullptr;
  EngineService* engines = nullptr;  // may stay empty until runs are wired
  FolderProbe* probe = nullptr;
  DesktopService* desktop = nullptr;
  PrinterSource* printers = nullptr;
};

}  // namespace fw::gui
