// The seams' implementations for the running program: Qt message boxes and file dialogs,
// dialogs run with exec(), the help pages of the program folder, and the real
// working-folder probe, the system's printers. (The engine-run service is the main
// window's, in gui/shell.)
#pragma once

#include <memory>

#include "fenwix/kit/help_service.h"
#include "fenwix/kit/seams.h"

class QIcon;

namespace fw::gui {

// The program's own icon (an ordination: points scattered about two axes), drawn at the
// sizes the desktop asks for.
QIcon ProgramIcon();

class QtMessageService final : public MessageService {
 public:
  int Show(const QString& text, MsgIcon icon, MsgButtons buttons, int helpContext) override;
};

// The extension a file dialog gives a name chosen or typed without one, for the file
// type `pair` of the dialog's filter: that type's ("*.wmf" -> "wmf"). A type that takes
// any file ("*", "*.*") gives none, so that a file without an extension (a program) is
// taken as it is; a dialog without types gives its defaultExt.
QString DefaultSuffix(const FileDialogSpec& spec, int pair);

class QtFileChooser final : public FileChooser {
 public:
  std::optional<QString> Open(const FileDialogSpec& spec) override;
  std::optional<QString> Save(const FileDialogSpec& spec) override;
  std::optional<FileChoice> SaveTyped(const FileDialogSpec& spec) override;
};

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
