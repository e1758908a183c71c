// The main window of the window tests.
#include "main_window.h"

#include <cstdlib>

#include "fenwix/shell/engine_service.h"

namespace fwgui {

namespace fs = std::filesystem;
using fw::gui::ChildKind;

fs::path TestEngineDir() {
  const char* dir = std::getenv("FW_TESTBIN_DIR");
  return dir ? fs::path(dir) : fs::path();
}

MainWindow::MainWindow(MainWindowSetup setup) {
  App();
  fs::copy_file(fwtest::sourceDir() / "samples" / "gradients.wk1", work / "gradients.wk1");
  fw::gui::Services services = f.services();
  services.engines = setup.engineService;
  form = std::make_unique<fw::gui::TMainForm>(
      services, fw::gui::MainFormOptions{work.path().string(), setup.programDir.string()});
  if (setup.engines) {
    engines = std::make_unique<fw::gui::RunnerEngineService>(*form);
    form->SetEngineService(engines.get());
  }
  if (!setup.size.isEmpty()) form->resize(setup.size);
}

MainWindow::~MainWindow() { Close(); }

bool MainWindow::Start() {
  form->show();
  return form->FormShow();
}

void MainWindow::Open(ChildKind kind, const fs::path& file) {
  TMainFormTestAccess::Record(*form, kind).FileName =
      (file.is_absolute() ? file : work / file).string();
  if (fw::gui::IsMatrix(kind))
    form->OpenAMatrix(kind);
  else
    form->OpenAText(kind);
}

void MainWindow::Close() {
  if (!form) return;
  form->close();
  QApplication::processEvents();
  form.reset();
}

}  // namespace fwgui
