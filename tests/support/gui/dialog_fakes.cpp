// Scripted seams for the dialog tests.
#include "dialog_fakes.h"

#include <QPushButton>

namespace fwdlg {

// Stands in for modal dialogs by running scripted steps on them, so no event loop is entered here.
QApplication& App() {
  static int argc = 1;
  static char name[] = "dialogs_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = QApplication::instance()
                                 ? static_cast<QApplication*>(QApplication::instance())
                                 : new QApplication(argc, argv);
  return *app;
}

int FakeDialogs::Run(QDialog& dialog) {
  shown.push_back(dialog.objectName());
  titles.push_back(dialog.windowTitle());
  if (script.empty()) return fw::gui::mrCancel;
  auto step = std::move(script.front());
  // Popped before the step runs, so a dialog opened inside the step takes the following entry
  // instead of this one again.
  script.pop_front();
  return step(dialog);
}

int PressOk(QDialog& dialog) {
  dialog.setResult(fw::gui::mrNone);
  if (auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("Button1"))) ok->click();
  return dialog.result();
}

}  // namespace fwdlg
