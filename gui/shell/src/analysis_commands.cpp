// The main window as the host of the analysis and graph commands: the commands themselves
// (fenwix/commands/commands.h) reach the window's records, guards, seams and runner
// through this adapter, which lives for one command.
#include <QApplication>
#include <QMdiSubWindow>

#include <filesystem>

#include "fenwix/commands/commands.h"
#include "fenwix/commands/import_export.h"
#include "fenwix/graph/graph_state.h"
#include "fenwix/shell/main_form.h"
#include "fenwix/model/history.h"
#include "fenwix/model/runner_core.h"
#include "fenwix/workfiles.h"

namespace fw::gui {

namespace fs = std::filesystem;

namespace {

constexpr int kCoordinatesFileHelpContext = 4029;
constexpr std::uint16_t kLabelsFromSecond = 1;  // "Row Labels From": "Second Matrix"

class MainCommandHost final : public dialogs::FileCommandHost {
 public:
  explicit MainCommandHost(TMainForm& form) : f_(form) {}

  Services& Seams() override { return f_.services; }
  model::AnalysisOptions& Options() override { return f_.AnalysisOptions; }
  const TChildParams& Child(ChildKind k) const override { return f_.ChildParams[k]; }
  bool IsOpen(ChildKind k) const override { return f_.Window(k) != nullptr; }
  QWidget* DialogParent() override { return &f_; }
  bool ModifiedOK(ChildKind k) override { return f_.ModifiedOK(k); }
  bool EditedOK(ChildKind k) override { return f_.EditedOK(k); }
  bool RunBusy() const override {
    return f_.RunBusy || graph::Kit().RunBusy || (f_.services.engines && f_.services.engines->Busy());
  }

  // The main window's runner adds the open matrices and shows what the run left.
  void DoFunction(const model::RunRequest& request) override { f_.DoFunction(request); }

  model::PathDefaults& Paths() override { return f_.Paths; }
  void SetCurrentChild(ChildKind k) override { f_.CurrentChild = &f_.ChildParams[k]; }

  model::HistoryList& CoordinatesHistory() override { return f_.Settings.Graph.CoordinatesHistory; }

  // The open dialog "Starting Coordinates File": the chosen file heads the history and
  // becomes the NMS starting configuration.
  bool CoordinatesFileName() override {
    FileDialogSpec spec;
    spec.title = QStringLiteral("Starting Coordinates File");
    spec.filter = QStringLiteral("Graph file (*.gph)|*.gph|All files (*.*)|*.*");
    spec.defaultExt = QStringLiteral("gph");
    const std::string& current = f_.AnalysisOptions.NMSRandomFile;
    spec.fileName = QString::fromStdString(fs::path(current).filename().string());
    spec.folder = QString::fromStdString(current.empty() ? f_.StartInFolder : fs::path(current).parent_path().string());
    spec.helpContext = kCoordinatesFileHelpContext;
    const auto chosen = f_.services.files->Open(spec);
    if (!chosen) return false;
    const std::string path = chosen->toStdString();
    model::AddToHistory(CoordinatesHistory(), path, f_.Settings.MainOptions.ReopenMaxFiles);
    f_.AnalysisOptions.NMSRandomFile = path;
    return true;
  }

  bool RowLabelsFromSecond() const override {
    return f_.Settings.Graph.Graph.GraphOptions.LabelsFrom == kLabelsFromSecond;
  }
  void SetVarianceDistance(int code) override { f_.Settings.Graph.Graph.VarianceDistance = code; }

  bool CopyWorkMatrices() override {
    for (const auto& [index, name] :
         {std::pair{ChildKind::Main, files::kWork}, std::pair{ChildKind::Second, files::kWork2}}) {
      const TChildParams& p = Child(index);
      if (!f_.Window(index)) continue;
      const fs::path target = fs::path(f_.StartInFolder) / name;
      if (model::sameFile(p.FileName, target) || model::copyFileKeepDate(p.FileName, target)) continue;
      f_.services.messages->Show(QString::fromStdString("Could not save " + p.FileName + " to " + target.string()),
                                 MsgIcon::Error, MsgButtons::Ok);
      return false;
    }
    return true;
  }

  // The windows made at start, found by their class name; shown modally.
  void ShowGraphWindow(dialogs::GraphWindowKind kind) override {
    const QString name = kind == dialogs::GraphWindowKind::Ordination3D ? QStringLiteral("TOrdination3DForm")
                                                                          : QStringLiteral("TStressGraphForm");
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->objectName() != name) continue;
      w->setWindowModality(Qt::ApplicationModal);
      w->show();
      w->raise();
      w->activateWindow();
      return;
    }
  }

 private:
  TMainForm& f_;
};

}  // namespace

void TMainForm::NMSClick() {
  MainCommandHost host(*this);
  dialogs::NMSClick(host);
}

void TMainForm::Graph3DOrdinationClick() {
  MainCommandHost host(*this);
  dialogs::Graph3DOrdinationClick(host);
}

void TMainForm::ImportMatrixClick(ChildKind kind) {
  MainCommandHost host(*this);
  dialogs::ImportMatrixClick(host, kind);
}

void TMainForm::ConvertToMatrix(ChildKind kind, const std::string& file) {
  MainCommandHost host(*this);
  dialogs::ConvertToMatrix(host, kind, file);
}

void TMainForm::DoExportClick(ChildKind kind) {
  MainCommandHost host(*this);
  dialogs::DoExportClick(host, kind);
}

void TMainForm::NMSStressClick() {
  MainCommandHost host(*this);
  dialogs::NMSStressClick(host);
}

}  // namespace fw::gui
