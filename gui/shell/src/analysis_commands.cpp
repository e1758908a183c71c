// The main window as the host of the menu commands: the commands themselves
// (fenwix/commands/) reach the window's records, guards, seams and runner through this
// adapter, which lives for one command.
#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <filesystem>

#include "fenwix/commands/addin_commands.h"
#include "fenwix/commands/advisor_commands.h"
#include "fenwix/commands/file_commands.h"
#include "fenwix/commands/graph_commands.h"
#include "fenwix/commands/memory_commands.h"
#include "fenwix/commands/modify_commands.h"
#include "fenwix/commands/ordination_commands.h"
#include "fenwix/commands/profile_commands.h"
#include "fenwix/commands/summary_commands.h"
#include "fenwix/dialogs/message_forms.h"
#include "fenwix/graph/graph_state.h"
#include "fenwix/graph/scatter_matrix.h"
#include "fenwix/model/history.h"
#include "fenwix/model/inputchecks.h"
#include "fenwix/model/runner_core.h"
#include "fenwix/results_gui/scatter_matrix_form.h"
#include "fenwix/shell/graph_windows.h"
#include "fenwix/shell/main_form.h"
#include "fenwix/shell/text_form.h"
#include "fenwix/workfiles.h"

namespace fw::gui {

namespace fs = std::filesystem;

namespace {

constexpr int kCoordinatesFileHelpContext = 4029;
constexpr std::uint16_t kLabelsFromSecond = 1;  // "Row Labels From": "Second Matrix"

// The class (the object name) of the window a graph command shows: a kind without its case
// does not build.
constexpr const char* ClassNameOf(commands::GraphWindowKind kind) {
  using K = commands::GraphWindowKind;
  switch (kind) {
    case K::Ordination2D:
      return "TGraphMainForm";
    case K::Ordination3D:
      return "TOrdination3DForm";
    case K::Stress:
      return "TStressGraphForm";
    case K::Dendrogram:
      return "TDendrogramGraphForm";
    case K::TwoWayDendrogram:
      return "TDendrogramTwoWayGraphForm";
    case K::OrderedMatrix:
      return "TOrderedMatrixForm";
    case K::SpeciesCurves:
      return "TSpeciesCurvesGraphForm";
    case K::Scatterplot:
      return "TScatterplotForm";
    case K::ScatterMatrix:
      return "TScatterMatrixForm";
  }
  // The switch has no default, so only a value that is none of the listed kinds gets here.
  return nullptr;
}

}  // namespace

// Holds no state of the window's own, just a reference to it, so what a command changes through
// the references handed out here is changed in the window itself and stays after the host is gone.
// The host is a local object of the function that starts the command, so a command must not keep
// it, or a reference to its spare record, for work done later.
class MainCommandHost final : public commands::AdvisorCommandHost {
 public:
  explicit MainCommandHost(TMainForm& form) : f_(form) {}

  Services& Seams() override { return f_.services; }
  model::AnalysisOptions& Options() override { return f_.AnalysisOptions; }
  std::map<std::string, int>* RememberedPages() override { return &f_.DialogPages; }
  const TChildParams& Child(ChildKind k) const override { return f_.ChildParams[k]; }
  // The window is asked, not the record: ChildParams has a record for a kind whose window is
  // closed too, so Child(k) alone does not tell whether a matrix or text is open.
  bool IsOpen(ChildKind k) const override { return f_.Window(k) != nullptr; }
  QWidget* DialogParent() override { return &f_; }
  bool ModifiedOK(ChildKind k) override { return f_.ModifiedOK(k); }
  bool EditedOK(ChildKind k) override { return f_.EditedOK(k); }
  model::SaveNameGuard SaveGuard() const override { return f_.SaveGuard(); }
  // Busy when one of three says so: the main window, the graph windows' kit or the engines. The
  // last two may not exist yet, so each pointer is tested before it is followed.
  bool RunBusy() const override {
    return f_.RunBusy || (f_.graphWindows_ && f_.graphWindows_->Kit().RunBusy) ||
           (f_.services.engines && f_.services.engines->Busy());
  }

  // The main window's runner adds the open matrices and shows what the run left.
  void DoFunction(const model::RunRequest& request) override { f_.DoFunction(request); }
  bool RunChecks(const model::RunRequest& request) override { return f_.RunChecks(request); }
  bool ReadNamesTellApart(const model::RunRequest& request) override {
    return f_.NamesTellApart(request);
  }
  bool RunPossible(const model::RunRequest& request) override { return f_.RunPossible(request); }

  model::PathDefaults& Paths() override { return f_.Paths; }
  // The pointer goes to a record inside the window, so it stays good after the host ends.
  // EndEditing and SaveEdit take their matrix from CurrentChild, so it has to name the right kind
  // before they are called.
  void SetCurrentChild(ChildKind k) override { f_.CurrentChild = &f_.ChildParams[k]; }
  // The same CkTemp call that the NewMain and NewSecond hints end in, but made at once, without
  // their wait for the program to be active.
  void OfferNewMatrix(ChildKind k) override { f_.CkTemp(k); }
  std::string RunBeside(const std::string& caption,
                        const std::function<void(const std::function<bool()>&)>& work) override {
    return f_.RunBeside(caption, work);
  }

  // Made at the first request and then kept by the window, so marks set by one command are found
  // by the next.
  commands::SelectionMarks& Marks() override {
    if (!f_.SelectionMarks) f_.SelectionMarks = std::make_shared<commands::SelectionMarks>();
    return *f_.SelectionMarks;
  }
  dialogs::RowFilterMemory FilterMemory() override {
    model::AllGraphOptions& g = f_.Settings.Graph;
    return {g.DeleteColumnName, g.DeleteCompareValue, g.DeleteLogic};
  }

  model::HistoryList& CoordinatesHistory() override { return f_.Settings.Graph.CoordinatesHistory; }

  // The open dialog "Starting Coordinates File": the chosen file heads the history and
  // becomes the NMS starting configuration.
  bool CoordinatesFileName() override {
    FileDialogSpec spec;
    spec.title = QStringLiteral("Starting Coordinates File");
    spec.filter = QStringLiteral("Graph file (*.gph)|*.gph|All files (*.*)|*.*");
    spec.defaultExt = QStringLiteral("gph");
    const std::string& current = f_.AnalysisOptions.NMSRandomFile;
    // For a current file /data/run1.gph the dialog starts with the name run1.gph in the folder
    // /data. With no current file the name is empty and the folder is the start-in folder; a bare
    // run1.gph has no parent path, so its folder is passed as empty.
    spec.fileName = QString::fromStdString(fs::path(current).filename().string());
    spec.folder = QString::fromStdString(
        current.empty() ? f_.StartInFolder : fs::path(current).parent_path().string());
    spec.helpContext = kCoordinatesFileHelpContext;
    const auto chosen = f_.services.files->Open(spec);
    // A cancelled dialog leaves both the history and the NMS option as they were.
    if (!chosen) return false;
    const std::string path = chosen->toStdString();
    model::AddToHistory(CoordinatesHistory(), path, f_.Settings.MainOptions.ReopenMaxFiles);
    f_.AnalysisOptions.NMSRandomFile = path;
    return true;
  }

  std::string StartInFolder() const override { return f_.StartInFolder; }
  std::vector<std::string>& PickList() override { return f_.PickList; }
  // A suppressed message counts as agreed to and no dialog is made. Otherwise only OK gives true.
  // The flag is bound by reference, so a tick in the dialog reaches the stored setting.
  bool NMSScoresMessage() override {
    bool& suppressed = f_.Settings.MainOptions.SuppressNMSScoresMsg;
    return suppressed ||
           f_.ShowHint(static_cast<int>(dialogs::HintKind::NMSScores), suppressed) == mrOk;
  }
  void AddToHistory(ChildKind k, const std::string& path) override {
    f_.AddToHistory(static_cast<int>(ToIndex(k)), f_.ChildParams[k].History, path);
  }
  // 0 is the graph history and 1 the text history; every other value gets the spreadsheet history.
  model::HistoryList& ScoresHistory(int kind) override {
    model::AllGraphOptions& g = f_.Settings.Graph;
    return kind == 0   ? g.ScoresGraphHistory
           : kind == 1 ? g.ScoresTextHistory
                       : g.ScoresSpreadsheetHistory;
  }

  std::string ProgramFolder() const override { return f_.ExecutablePath; }
  model::SettingsFile& Preferences() override { return f_.Settings; }
  model::AdvisorState& Advisor() override { return f_.Advisor; }
  bool EngineRan() const override { return f_.EngineRan; }
  void ClearEngineRan() override { f_.EngineRan = false; }
  // The handler bound to the menu item, as the menu starts it.
  void ShowCurrentProfile() override {
    // Going through the action keeps the menu's own rule: Qt ignores trigger() on an item that has
    // been disabled. Without such an item nothing happens.
    if (QAction* item = f_.MenuItem(QStringLiteral("ShowCurrentProfile"))) item->trigger();
  }
  bool CopyFile(const std::string& source, const std::string& target) override {
    return f_.CopyFile(source, target);
  }
  void OpenResultFile() override { f_.OpenResultFile(); }
  // -1 means that no result window is open. It cannot be mistaken for an empty result, since an
  // empty Qt text document still has one block.
  int ResultLineCount() const override {
    const TTextForm* text = f_.TextFormOf(ChildKind::Result);
    return text ? text->RichEdit1->document()->blockCount() : -1;
  }
  void ScrollResult(int lines) override {
    if (TTextForm* text = f_.TextFormOf(ChildKind::Result)) {
      QScrollBar* bar = text->RichEdit1->verticalScrollBar();
      // Stops at the end of the text: from 40, a scroll by 30 with a maximum of 60 ends at 60.
      bar->setValue(std::min(bar->maximum(), bar->value() + lines));
    }
  }
  void UpdateMenus() override { f_.UpdateMenus(); }

  bool RowLabelsFromSecond() const override {
    return f_.Settings.Graph.Graph.GraphOptions.LabelsFrom == kLabelsFromSecond;
  }
  void SetVarianceDistance(int code) override { f_.Settings.Graph.Graph.VarianceDistance = code; }

  // Copies the files on disk, so cells typed into a grid but not yet saved are not in the copies.
  // The first failure is shown and ends the loop; a main matrix copied before the second one
  // failed stays copied.
  bool CopyWorkMatrices() override {
    for (const auto& [index, name] :
         {std::pair{ChildKind::Main, files::kWork}, std::pair{ChildKind::Second, files::kWork2}}) {
      const TChildParams& p = Child(index);
      // A closed matrix is no failure: with neither window open the result is true and nothing is
      // copied.
      if (!f_.Window(index)) continue;
      const fs::path target = fs::path(f_.StartInFolder) / name;
      // The test for the same file comes first, so a matrix opened from the work file itself is
      // never copied onto itself.
      if (model::sameFile(p.FileName, target) || model::copyFileKeepDate(p.FileName, target))
        continue;
      f_.services.messages->Show(
          QString::fromStdString("Could not save " + p.FileName + " to " + target.string()),
          MsgIcon::Error, MsgButtons::Ok);
      return false;
    }
    return true;
  }

  // The windows made at start (the 3-D and scree windows found by their class name),
  // shown modally; the 2-D graph works in the start-in folder.
  void ShowGraphWindow(commands::GraphWindowKind kind) override {
    QWidget* window = f_.GraphWindow(ClassNameOf(kind));
    // The current folder belongs to the whole process and is not put back here. The error code
    // keeps a failed change from throwing; the graph is then shown with the folder as it was.
    if (kind == commands::GraphWindowKind::Ordination2D) {
      std::error_code ec;
      fs::current_path(f_.StartInFolder, ec);
    }
    if (!window) return;
    // The window is kept between showings, so its mode and title are set anew each time, before it
    // appears.
    if (kind == commands::GraphWindowKind::Scatterplot) {
      window->setProperty("DominanceMode", false);
      window->setWindowTitle(QStringLiteral("Scatterplot"));
    }
    f_.ShowGraph(window);
  }
  // Without graph windows the caller still gets a record it can write to, but what is written
  // there is lost when the host ends.
  graph::TScatterMatrixRecord& ScatterMatrixVariables() override {
    return f_.graphWindows_ ? f_.graphWindows_->ScatterMatrix().Variables() : spareVariables_;
  }

 private:
  TMainForm& f_;
  graph::TScatterMatrixRecord spareVariables_;  // while the graph windows are not made
};

void TMainForm::RunCommand(const std::function<void(commands::AdvisorCommandHost&)>& command) {
  MainCommandHost host(*this);
  command(host);
  // Has to follow the command, since only then is it known which discarded graph files the run
  // replaced.
  KeepUnreplacedGraphFiles();  // a graph file discarded for a run that did not replace it
}

void TMainForm::AddInClick(int index) {
  // With three modules, 0 to 2 go on, while -1 and 3 return with nothing done.
  if (index < 0 || static_cast<std::size_t>(index) >= Settings.ModuleList.size()) return;
  MainCommandHost host(*this);
  commands::AddInClick(host, Settings.ModuleList[static_cast<std::size_t>(index)]);
  // An add-in's command ends with the same graph-file step as RunCommand.
  KeepUnreplacedGraphFiles();
}

void TMainForm::AddModuleClick() {
  // No host is needed here: the command works on the module list itself and gets a callback that
  // builds the Tools menu again. AddInClick finds a module by its position in this list, so menu
  // and list have to agree.
  commands::ModuleListContext c{services, this, Settings.ModuleList, ExecutablePath,
                                [this] { BuildToolsMenu(); }};
  commands::AddModuleClick(c);
}

void TMainForm::RemoveModuleClick() {
  // Taking out an entry moves the later ones down: with the second of three gone, the third
  // answers to index 1 instead of 2, so positions taken from an older menu no longer fit.
  commands::ModuleListContext c{services, this, Settings.ModuleList, ExecutablePath,
                                [this] { BuildToolsMenu(); }};
  commands::RemoveModuleClick(c);
}

void TMainForm::ConvertToMatrix(ChildKind kind, const std::string& file) {
  // This host serves the one conversion; the graph-file step that ends RunCommand is not part of
  // it.
  MainCommandHost host(*this);
  commands::ConvertToMatrix(host, kind, file);
}

}  // namespace fw::gui
