// The main window of the window tests.
#include "main_window.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <cstdlib>

#include "fenwix/shell/engine_service.h"
#include "fenwix/shell/matrix_form.h"
#include "fenwix/shell/matrix_model.h"

namespace fwgui {

namespace fs = std::filesystem;
using fw::gui::ChildKind;

// Drives a real main window over a temporary working folder. Construction copies the sample and
// wires the fakes, Start shows the window, and the other calls then act on the form. Close
// destroys the form, so they need it still open.
fs::path TestEngineDir() {
  const char* dir = std::getenv("FW_TESTBIN_DIR");
  return dir ? fs::path(dir) : fs::path();
}

MainWindow::MainWindow(MainWindowSetup setup) {
  // Qt needs the application object before the first widget.
  App();
  fs::copy_file(fwtest::sourceDir() / "samples" / "gradients.wk1", work / "gradients.wk1");
  fw::gui::Services services = f.services();
  services.engines = setup.engineService;
  form = std::make_unique<fw::gui::TMainForm>(
      services, fw::gui::MainFormOptions{work.path().string(), setup.programDir.string()});
  // This service is built on the form, so it can only be handed over once the form exists.
  if (setup.engines) {
    engines = std::make_unique<fw::gui::RunnerEngineService>(*form);
    form->SetEngineService(engines.get());
  }
  if (!setup.size.isEmpty()) form->resize(setup.size);
}

// Members are destroyed in reverse order, engines before form; closing here lets the form go
// first.
MainWindow::~MainWindow() { Close(); }

bool MainWindow::Start() {
  form->show();
  return form->FormShow();
}

void MainWindow::Open(ChildKind kind, const fs::path& file) {
  // A relative "a.wk1" becomes a path inside the work folder.
  TMainFormTestAccess::Record(*form, kind).FileName =
      (file.is_absolute() ? file : work / file).string();
  if (fw::gui::IsMatrix(kind))
    form->OpenAMatrix(kind);
  else
    form->OpenAText(kind, fw::model::TextOrigin::Elsewhere);  // as the user opens it
}

QLineEdit* MainWindow::TypeInto(int col, int row, const QString& text, ChildKind kind) {
  fw::gui::TMatrixForm& matrix = *form->MatrixFormOf(kind);
  QTableView* grid = matrix.StringGrid1;
  matrix.SelectCell(col, row, false);
  QApplication::processEvents();
  // The model takes row before column, SelectCell the reverse.
  const QModelIndex at = matrix.Model->index(row, col);
  // Selecting the cell may already have opened its editor.
  if (!grid->indexWidget(at)) grid->edit(at);
  auto* edit = qobject_cast<QLineEdit*>(grid->indexWidget(at));
  EXPECT_NE(edit, nullptr);
  if (edit) edit->setText(text);
  return edit;
}

void MainWindow::Close() {
  // The destructor calls this again after an explicit Close.
  if (!form) return;
  form->close();
  QApplication::processEvents();
  form.reset();
}

::testing::AssertionResult MainWindow::ChooseMenuItem(const char* item) {
  form->UpdateMenus();
  QAction* a = form->MenuItem(QString::fromLatin1(item));
  if (a == nullptr) return ::testing::AssertionFailure() << "no menu item " << item;
  if (!a->isEnabled()) return ::testing::AssertionFailure() << item << " is not enabled";
  a->trigger();
  return ::testing::AssertionSuccess();
}

}  // namespace fwgui
