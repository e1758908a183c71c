// The Graph menu's commands that show a graph window made at start.
#include <filesystem>

#include "fenwix/graph/graph_main_form.h"
#include "fenwix/graph/graph_state.h"
#include "fenwix/shell/graph_windows.h"
#include "fenwix/shell/main_form.h"
#include "fenwix/model/runner_core.h"
#include "fenwix/workfiles.h"

namespace fw::gui {

namespace fs = std::filesystem;

// Graph > Graph Ordination > 2D: settle matrix edits, give the graph the open matrices as
// the working worksheets, work in the start-in folder and show the 2-D graph modally.
void TMainForm::GraphOrdinationClick() {
  if (graph::Kit().RunBusy || (services.engines && services.engines->Busy())) return;
  if (!EditedOK(ChildKind::Main) || !EditedOK(ChildKind::Second)) return;
  const auto copy = [this](ChildKind kind, const char* name) {
    const TChildParams& p = ChildParams[kind];
    if (!Window(kind)) return true;
    const fs::path target = fs::path(StartInFolder) / name;
    if (model::sameFile(p.FileName, target) || model::copyFileKeepDate(p.FileName, target))
      return true;
    services.messages->Show(QString::fromStdString("Could not save " + p.FileName + " to " + target.string()),
                            MsgIcon::Error, MsgButtons::Ok);
    return false;
  };
  if (!copy(ChildKind::Main, files::kWork) || !copy(ChildKind::Second, files::kWork2)) return;
  std::error_code ec;
  fs::current_path(StartInFolder, ec);
  if (!GraphMainForm) return;
  GraphMainForm->setWindowModality(Qt::ApplicationModal);
  GraphMainForm->show();
  GraphMainForm->raise();
  GraphMainForm->activateWindow();
}

}  // namespace fw::gui
