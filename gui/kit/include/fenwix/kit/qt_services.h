// The seams' implementations for the running program: Qt message boxes and file dialogs,
// dialogs run with exec(), the help pages of the program folder, and the real
// working-folder probe, the system's printers. (The engine-run service is the main
// window's, in gui/shell.)
#pragma once

#include <array>
#include <memory>
#include <span>

#include "fenwix/kit/help_service.h"
#include "fenwix/kit/seams.h"

class QFileDialog;
class QIcon;

namespace fw::gui {

// The program's own icon (an ordination: points scattered about two axes), drawn at the
// sizes the desktop asks for.
QIcon ProgramIcon();

// The buttons of each kind of message box, in their order, and what each answers: the boxes
// are made from this list. Escape gives Cancel where the box has it, else No, else OK. A box
// with Help shows the message's help page from its "&Help" button and stays.
struct MessageKind {
  MsgButtons buttons;
  std::array<int, 3> answers;  // the buttons' modal results; mrNone after the last
  bool help;
  int escape;  // the answer of Escape and of the close box
};
std::span<const MessageKind> MessageKinds();
const MessageKind& MessageKindOf(MsgButtons buttons);

class QtMessageService final : public MessageService {
 public:
  explicit QtMessageService(HelpService* help = nullptr) : help_(help) {}
  void SetHelp(HelpService* help) { help_ = help; }
  int Show(const QString& text, MsgIcon icon, MsgButtons buttons, int helpContext) override;

 private:
  HelpService* help_;
};

// The extension a file dialog gives a name chosen or typed without one, for the file
// type `pair` of the dialog's filter: that type's ("*.wmf" -> "wmf"). A type that takes
// any file ("*", "*.*") gives none, so that a file without an extension (a program) is
// taken as it is; a dialog without types gives its defaultExt.
QString DefaultSuffix(const FileDialogSpec& spec, int pair);

// The open and save dialogs. A dialog with a help context has a Help button, and F1 in it,
// that ask `help` for that context's page.
class QtFileChooser final : public FileChooser {
 public:
  explicit QtFileChooser(HelpService* help = nullptr) : help_(help) {}
  void SetHelp(HelpService* help) { help_ = help; }
  std::optional<QString> Open(const FileDialogSpec& spec) override;
  std::optional<QString> Save(const FileDialogSpec& spec) override;
  std::optional<FileChoice> SaveTyped(const FileDialogSpec& spec) override;

 private:
  HelpService* help_;
};

// The dialog that QtFileChooser runs for `spec`, made but not shown (open or save as asked),
// with its Help button and F1 when the request carries a help context and `help` is given.
std::unique_ptr<QFileDialog> MakeFileDialog(const FileDialogSpec& spec, bool save,
                                            HelpService* help);

class ExecDialogFactory final : public DialogFactory {
 public:
  int Run(QDialog& dialog) override;
};

class RealFolderProbe final : public FolderProbe {
 public:
  model::StartInStatus Test(const std::string& folder) override;
};

// The desktop through Qt: QDesktopServices, detached processes and xdg-mime.
class QtDesktopService final : public DesktopService {
 public:
  bool Open(const QString& target) override;
  bool Start(const QString& program, const QStringList& arguments, const QString& folder) override;
  QString AssociatedProgram(const QString& extension) override;
};

// The printer queues of the system's print support (QPrinterInfo), and Qt's own PDF file
// printer, which every installation has.
class QtPrinterSource final : public PrinterSource {
 public:
  model::PrinterList Printers() override;
};

// All of the above, owned together; `services()` hands out the pointers.
class DefaultServices {
 public:
  DefaultServices();
  Services services();

 private:
  QtMessageService messages_;
  QtFileChooser files_;
  ExecDialogFactory dialogs_;
  BrowserHelpService help_{ProgramHelpFolder(), messages_};
  RealFolderProbe probe_;
  QtDesktopService desktop_;
  QtPrinterSource printers_;
};

// The message text for display: each "\r\n" and each lone "\r" becomes "\n".
QString DisplayText(const QString& text);

}  // namespace fw::gui
