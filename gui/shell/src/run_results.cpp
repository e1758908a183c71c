// The main window's engine runs: the guards before a run, the run itself through the
// engine seam (the runner core with the progress window, in the program), and what the
// window makes of the outcome: the result text, the error box's aftermath, the graph
// score files in the Row and Col windows, the graph files of the scree plot, dendrogram
// and species-area windows with their hints, the dominance curves of a RANKABUN run, the
// distributions plot of a DENSITY run, and a new matrix offered as the Main or Second
// matrix. Every run that started ends through EndRun.
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <system_error>
#include <thread>

#include "child_state.h"
#include "fenwix/commands/command_host.h"
#include "fenwix/dialogs/shell_forms.h"
#include "fenwix/formats/engine_files.h"
#include "fenwix/formats/engines.h"
#include "fenwix/model/shell_messages.h"
#include "fenwix/model/wklayout.h"
#include "fenwix/results/strfile.h"
#include "fenwix/shell/gauge_session.h"
#include "fenwix/shell/graph_windows.h"
#include "fenwix/shell/main_form.h"
#include "fenwix/shell/matrix_form.h"
#include "fenwix/shell/matrix_model.h"
#include "fenwix/shell/program_end.h"
#include "fenwix/shell/progress_form.h"
#include "fenwix/workfiles.h"

namespace fw::gui {

namespace fs = std::filesystem;

namespace {

constexpr int kDistributionsPlotKind = 9;  // the graph result file kind of the distributions plot
constexpr int kImportOption = 1;           // "ImportExportOption": import
// How often the program looks whether work on another thread has ended.
constexpr int kBesidePollMs = 20;

bool Present(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

}  // namespace

// Every open matrix that the run reads has names that its results can tell apart; the user
// is told of the first pair that they could not. An import reads no open matrix.
bool TMainForm::NamesTellApart(const model::RunRequest& request) {
  // The export before a second stage reads the main matrix whatever the options held before.
  if (request.name == "PORTER" && AnalysisOptions.ImportExportOption == kImportOption &&
      !request.runDivisive && request.dcara == 0)
    return true;
  // Only the matrices the engine reads, each with its own entity names.
  const unsigned read = model::matricesRead(request);
  for (ChildKind k : {ChildKind::Main, ChildKind::Second}) {
    if (!Window(k) || !(read & (k == ChildKind::Main ? kReadsMain : kReadsSecond))) continue;
    const TChildParams& r = ChildParams[k];
    const std::string clash =
        model::NameClashMessage(r.Name, r.RowNames, r.RowEntity, r.ColNames, r.ColEntity);
    if (clash.empty()) continue;
    services.messages->Show(QString::fromStdString(clash), MsgIcon::Error, MsgButtons::Ok);
    return false;
  }
  return true;
}

// A file of the user's that a window shows and the run writes or removes in the working
// folder: the user is told and the run refused. The program's own working files are the save
// questions' to guard.
bool TMainForm::RunOutputShown(const model::RunRequest& request) {
  model::RunRequest r = request;
  r.exportOnly = r.name == "PORTER" && AnalysisOptions.ImportExportOption != kImportOption;
  const std::vector<std::string> shown = UsersShownFiles();
  for (const std::string& name : model::runOutputs(r)) {
    const std::string f = StartInFolder + name;
    if (!Present(f)) continue;
    for (const std::string& s : shown)
      if (!s.empty() && Present(s) && model::sameFile(f, s)) {
        services.messages->Show(QString::fromStdString(model::msg::OutputShown(f)), MsgIcon::Error,
                                MsgButtons::Ok);
        return true;
      }
  }
  return false;
}

bool TMainForm::RunPossible(const model::RunRequest& request) {
  if (!services.engines) return true;
  const std::string why = services.engines->Refusal(request);
  if (why.empty()) return true;
  services.messages->Show(QString::fromStdString(why), MsgIcon::Error, MsgButtons::Ok);
  return false;
}

bool TMainForm::RunChecks(const model::RunRequest& request) {
  if (RunBusy || (services.engines && services.engines->Busy())) return false;
  PerChild<bool> wasOpen;
  for (ChildKind k : {ChildKind::Main, ChildKind::Second}) wasOpen[k] = Window(k) != nullptr;
  if (!EditedOK(ChildKind::Main) || !EditedOK(ChildKind::Second)) return false;
  // A new matrix never saved goes with its window when its edit is discarded: the run would
  // read no matrix, or a working copy of another one, where the window showed this one.
  for (ChildKind k : {ChildKind::Main, ChildKind::Second})
    if (wasOpen[k] && !Window(k)) {
      services.messages->Show(
          QString::fromStdString(model::msg::MatrixDiscardedBeforeRun(ChildParams[k].Name)),
          MsgIcon::Information, MsgButtons::Ok);
      return false;
    }
  // The command asked RunPossible before its first question (CheckRunFolder); asked again
  // here for a run that started otherwise.
  return NamesTellApart(request) && !RunOutputShown(request) && RunPossible(request);
}

void TMainForm::DoFunction(const model::RunRequest& request) {
  if (!RunChecks(request)) return;
  // A signal to end meanwhile cancels the run, closes its messages and questions as their
  // Cancel does, and ends the program once the run has let its files go (program_end.h).
  const EndingHold hold;
  if (!services.engines) {
    services.messages->Show(QString::fromStdString(model::msg::NoEngines(request.name)),
                            MsgIcon::Error, MsgButtons::Ok);
    return;
  }
  RunBusy = true;
  pendingHints_.clear();  // an earlier run's hints no longer speak of what the windows show
  ExpectGraphFiles = request.expectGraphFiles;
  model::RunRequest r = request;
  r.mainMatrix =
      Window(ChildKind::Main) ? fs::path(ChildParams[ChildKind::Main].FileName) : fs::path();
  r.secondMatrix =
      Window(ChildKind::Second) ? fs::path(ChildParams[ChildKind::Second].FileName) : fs::path();
  r.exportOnly = r.name == "PORTER" && AnalysisOptions.ImportExportOption != kImportOption;
  for (const std::string& f : UsersShownFiles()) r.shownFiles.emplace_back(f);
  resultStampBeforeRun_ = platform::WrittenStampOf(StartInFolder + files::kResult);
  const model::RunOutcome out = services.engines->Run(r);

  if (out.stage == model::RunStage::EngineFailed) {
    EngineRan = true;
    // The error box has been shown over the failed run's report, which stays unsaved like
    // any run's. What the other windows show keeps its mark: the last run's graph files are
    // back as they were, and a new matrix accepted earlier is still not saved.
    if (QMdiSubWindow* result = Window(ChildKind::Result)) {
      result->raise();
      MdiArea->setActiveSubWindow(result);
    }
    EndRun();
    return;
  }
  if (out.stage != model::RunStage::Succeeded) {
    EndRun();
    return;
  }
  EngineRan = true;
  // The last run's graph files that this run replaced with none of its own are gone: their
  // windows go before any hint or question of the run comes up over them.
  CloseGoneGraphWindows();
  OpenRunResultFile();
  if (out.dendrogramFile) {
    DendrogramFile = out.dendrogramFile->string();
    ShowRunHint(RunHint::Dendrogram);
  }
  if (out.twoWayFile) {
    TwoWayFile = out.twoWayFile->string();
    ShowRunHint(RunHint::Dendrogram);
  }
  if (out.speciesAreaFile) {
    SpeciesAreaFile = out.speciesAreaFile->string();
    // The window reads the new file when it is next shown.
    if (QWidget* w = GraphWindow("TSpeciesCurvesGraphForm")) w->setProperty("FileRead", false);
    ShowRunHint(RunHint::SpeciesArea);
  }
  if (engineOutput(r.name) == EngineOutput::Stress && !out.stressFile &&
      Present(StartInFolder + files::kTempStress)) {
    EndRun();  // the stress file could not be copied (the user has been told)
    return;
  }
  if (out.stressFile) {
    // The scree plot is offered only for a stress file it can draw: several runs without
    // the step down write one line of values without the file's head, a single run none.
    const bool drawable = stress::isDrawableStressFile(*out.stressFile);
    StressFile = drawable ? out.stressFile->string() : std::string();
    if (QWidget* w = GraphWindow("TStressGraphForm")) w->setProperty("FileRead", false);
    if (drawable) ShowRunHint(RunHint::Stress);
  }
  if (out.dominancePresent) {
    // The scatterplot window plots the dominance worksheet.
    if (QWidget* w = GraphWindow("TScatterplotForm")) {
      w->setProperty("DominanceMode", true);
      w->setWindowTitle(QStringLiteral("Dominance Curves Plot"));
      ShowGraph(w);
    }
  }
  if (out.distribFile) {
    // The distributions plot reads the run's file afresh when it is shown.
    DistributionsFile = out.distribFile->string();
    if (QWidget* w = GraphWindow("TDistributionsPlotForm")) w->setProperty("FileRead", false);
    ShowGraphResultWindow(kDistributionsPlotKind);
  }
  if (ExpectGraphFiles && out.graphRowPresent) {
    TChildParams& row = ChildParams[ChildKind::Row];
    row.FileName = StartInFolder + files::kGraphRow;
    row.Temporary = true;
    OpenAText(ChildKind::Row, model::TextOrigin::Program);
    GraphColPresent = out.graphColPresent;
    if (GraphColPresent) {
      TChildParams& col = ChildParams[ChildKind::Col];
      col.FileName = StartInFolder + files::kGraphCol;
      col.Temporary = true;
      OpenAText(ChildKind::Col, model::TextOrigin::Program);
    }
    if (!Settings.MainOptions.SuppressOrdGraphMsg) {
      if (!Window(ChildKind::Row)) {
        EndRun();
        return;
      }
      ShowRunHint(RunHint::Ordination);
    }
  }
  // The new-matrix questions are dialogs like the hints: they wait for the program too.
  if (Present(StartInFolder + files::kTemp)) ShowRunHint(RunHint::NewMain);
  if (Present(StartInFolder + files::kTemp2)) ShowRunHint(RunHint::NewSecond);
  EndRun();
}

// The Result window shows the run's RESULT.TXT while its record keeps the user's results
// file, which Save, Append and the guards refer to.
void TMainForm::OpenResultFile() { ShowRunReport(StartInFolder + files::kResult); }

void TMainForm::ShowRunReport(const std::string& path) {
  if (!Present(path)) return;
  TChildParams& r = ChildParams[ChildKind::Result];
  const std::string kept = r.FileName;
  const std::string keptName = r.ShortName;
  r.FileName = path;
  OpenAText(ChildKind::Result, model::TextOrigin::Program);
  if (!r.FileName.empty()) {
    r.FileName = kept;
    r.ShortName = keptName;
    r.Temporary = true;
    runReport_ = path;
  }
  UpdatePanels();
}

void TMainForm::ShowFailedReport(const std::string& report) {
  if (model::sameFile(report, StartInFolder + files::kResult))
    OpenRunResultFile();
  else
    ShowRunReport(report);
}

void TMainForm::OpenRunResultFile() {
  const platform::WrittenStamp stamp = platform::WrittenStampOf(StartInFolder + files::kResult);
  if (stamp.present && stamp != resultStampBeforeRun_) OpenResultFile();
}

void TMainForm::CkTemp(ChildKind kind) {
  const char* name = kind == ChildKind::Main ? files::kTemp : files::kTemp2;
  const std::string temp = StartInFolder + name;
  if (!Present(temp)) return;
  TChildParams& r = ChildParams[kind];
  {
    // A matrix without rows or columns is never offered: no analysis could read it.
    model::WkSheet probe(temp);
    probe.SetupIndex(true);
    if (probe.Unreadable || probe.Params.NumRows < 1 || probe.Params.NumCols < 1) {
      services.messages->Show(QString::fromStdString(model::msg::EmptyNewMatrix(temp, r.Name)),
                              MsgIcon::Error, MsgButtons::Ok);
      return;
    }
  }

  // A preview of the new matrix across the top of the client area, the Result window
  // below it, while the question is asked.
  const QSize area = MdiArea->viewport()->size();
  QMdiSubWindow* result = Window(ChildKind::Result);
  const int previewHeight = result ? area.height() / 2 : area.height();
  auto preview = std::make_unique<TMatrixForm>(static_cast<ChildWindowHost&>(*this));
  preview->setAttribute(Qt::WA_DeleteOnClose, false);
  MdiArea->addSubWindow(preview.get());
  preview->Sheet = model::WkSheet(temp);
  preview->setWindowTitle(QString::fromStdString(temp));
  preview->FullScan = false;
  preview->SetupWindow();
  preview->StringGrid1->horizontalHeader()->setDefaultSectionSize(
      ChildParams[ChildKind::Main].ColWidth);
  preview->StringGrid1->verticalHeader()->setDefaultSectionSize(
      ChildParams[ChildKind::Main].RowHeight);
  preview->setGeometry(0, 0, area.width(), previewHeight);
  preview->show();
  QRect resultPlace;
  Qt::WindowStates resultState;
  if (result) {
    resultPlace = result->geometry();
    resultState = result->windowState();
    ShowChildNormal(*result);
    result->setGeometry(0, previewHeight, area.width(), area.height() - previewHeight);
    result->raise();
  }

  dialogs::TAskUseTempForm ask(services.help, this);
  ask.Label1->setText(QString::fromStdString(model::msg::UseNewMatrix(name, r.Name)));
  const int answer = services.dialogs->Run(ask);

  if (result) {
    result->setGeometry(resultPlace);
    SetChildState(*result, resultState);
  }
  MdiArea->removeSubWindow(preview.get());
  preview.reset();

  if (answer != mrOk || !ModifiedOK(kind))
    return;  // Discard leaves the file for the next run to delete
  const std::string work = StartInFolder + (kind == ChildKind::Main ? files::kWork : files::kWork2);
  if (!CopyFile(temp, work)) return;
  r.FileName = work;
  OpenAMatrix(kind);
  if (Window(kind)) r.Temporary = true;
  UpdatePanels();
  UpdateMenus();
}

std::string TMainForm::RunBeside(const std::string& caption,
                                 const std::function<void(const std::function<bool()>&)>& work) {
  // A signal to end cancels the work, which ends before the program does.
  const EndingHold hold;
  TProgressForm progress(this);
  progress.Start();
  progress.Update(caption.c_str());
  std::atomic<bool> cancel{false}, done{false};
  std::string failure;
  std::thread worker;
  try {
    worker = std::thread([&] {
      failure = commands::RunCaught([&] { work([&cancel] { return cancel.load(); }); });
      done.store(true);
    });
  } catch (const std::system_error&) {
    // No thread to be had (a process or thread limit): the work is done here.
    failure = commands::RunCaught([&] { work([] { return false; }); });
    done.store(true);
  }
  while (!done.load()) {
    if (progress.Gauge(0)) cancel.store(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(kBesidePollMs));
  }
  if (worker.joinable()) worker.join();
  progress.Finish();
  return failure;
}

std::unique_ptr<GaugeSession> TMainForm::LoadGauge() const {
  return GaugeSession::Load(ExecutablePath);
}

void TMainForm::CloseGoneGraphWindows() {
  if (!ExpectGraphFiles) return;
  // A window that showed the previous run's (deleted) graph file goes away.
  // Its file is gone: nothing is left to save.
  for (const auto& [kind, name] :
       {std::pair{ChildKind::Row, files::kGraphRow}, std::pair{ChildKind::Col, files::kGraphCol}}) {
    if (Present(StartInFolder + name)) continue;
    ChildParams[kind].Temporary = false;
    CloseAClick(kind);
  }
}

void TMainForm::EndRun() {
  AnalysisOptions.DCARA = 0;
  CloseGoneGraphWindows();
  KeepUnreplacedGraphFiles();
  ForgetGoneGraphResultFiles();
  ExpectGraphFiles = false;
  UpdateMenus();
  UpdatePanels();
  RunBusy = false;
  GiveBackFocus();
  ShowPendingHints();  // those that waited for a question of the run to be answered
}

// The progress window had the keyboard while the engine ran; when it hides, nothing of the
// program may have it again until a click. The main window becomes active again, and the
// focus goes to the active child window (the run's result when it opened one, else the
// window the user was in), or to the main window itself when no child is open. A run that
// ends while another application is active leaves the keyboard where the user is typing.
void TMainForm::GiveBackFocus() {
  if (!isVisible() || QApplication::activeModalWidget()) return;
  if (QGuiApplication::applicationState() != Qt::ApplicationActive) return;
  QWidget* target = this;
  if (QMdiSubWindow* active = MdiArea->activeSubWindow(); active && active->widget()) {
    QWidget* inside = active->widget()->focusWidget();
    target = inside && inside->isVisible() ? inside : active->widget();
  }
  if (!isActiveWindow()) activateWindow();
  target->setFocus(Qt::OtherFocusReason);
}

}  // namespace fw::gui
