// The main window: an MDI frame with the menu bar, the five child windows (Main and Second
// matrices, the graph Row and Col files, the Result file) and the bottom bar of status
// panels. It owns the five child records, the settings read from FENWIX5.INI, the
// settings record of the analyses (FENWIX5.TMP) and the advisor state, and reaches the
// user only through its seams. Start-up: construct, show(), FormShow(); false from
// FormShow means no usable working folder, and the program ends without reading or
// writing any setting.
#pragma once

#include <QMainWindow>
#include <QRect>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fenwix/kit/child_params.h"
#include "fenwix/kit/seams.h"
#include "fenwix/model/advisor.h"
#include "fenwix/model/kept_text.h"
#include "fenwix/model/menu_state.h"
#include "fenwix/model/paths.h"
#include "fenwix/model/printers.h"
#include "fenwix/model/runner_core.h"
#include "fenwix/model/save_guard.h"
#include "fenwix/model/settings.h"
#include "fenwix/model/settings_file.h"
#include "fenwix/platform/files.h"
#include "fenwix/shell/child_window_host.h"
#include "fenwix/shell/text_saves.h"

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QMenuBar;
class QModelIndex;
class QPrinter;
class QPushButton;

namespace fw::commands {
class AdvisorCommandHost;
class SelectionMarks;
}  // namespace fw::commands

namespace fw::model {
class FolderLockFiles;
}

namespace fwgui {
class TMainFormTestAccess;
}

namespace fw::gui {

class GaugeSession;
class GraphWindows;
class TMatrixForm;
class TReplaceDialog;
class TTextForm;
enum class FindAction;

// What File > Print and File > Save As act on: a window kind's file, or RESULT.TXT.
enum class FileItem : int { Main = 0, Second = 1, Row = 2, Col = 3, Result = 4, ResultTxt = 5 };
constexpr FileItem FileItemOf(ChildKind kind) { return static_cast<FileItem>(ToInt(kind)); }

// File > Switch Matrix.
enum class MatrixSwitch : int { MainToSecond = 0, SecondToMain = 1, Swap = 2 };

struct MainFormOptions {
  std::string startIn;     // the working folder; empty: the process's current folder
  std::string programDir;  // where the engines live; empty: the executable's folder
};

class TMainForm : public QMainWindow, private ChildWindowHost {
  Q_OBJECT

 public:
  TMainForm(Services services, MainFormOptions options, QWidget* parent = nullptr);
  ~TMainForm() override;

  // ---- Start-up, the engine seam installed by the program, and the application's focus.
  bool FormShow();
  // Told to end by a signal: the settings written as the program's own close writes them (the
  // windows' places as they stand, the recent files, the options), asking nothing; a message
  // the write would show goes to the standard error. Nothing before the start has read the
  // settings, and nothing once the close has written them.
  void WriteSettingsAtSignal();
  void SetEngineService(EngineService* engines) { services.engines = engines; }
  // The program became the active application: the progress window of a run that goes on
  // shows again, and the hints of a run that ended meanwhile come up.
  void AppActivate();
  static void AppDeactivate();  // hides the progress windows: another application is active
  // The graph windows the menus show; null while there are none.
  void SetGraphWindows(GraphWindows* windows) { graphWindows_ = windows; }
  // The graph window of that class name (its object name); null when there is none.
  QWidget* GraphWindow(const char* className) const;
  // Shows a graph window in front, once the unsaved edits of the matrices it reads are
  // settled (saved or given up as the user answers); false when the user cancelled.
  bool ShowGraph(QWidget* window);

  // ---- What the menus, the other windows and the program read.
  void UpdateMenus() override;
  QAction* MenuItem(const QString& objectName) const;
  // The kind's window; null while it is closed.
  QMdiSubWindow* Window(ChildKind kind) const override { return windows_[kind]; }
  TMatrixForm* MatrixFormOf(ChildKind kind) const;
  TTextForm* TextFormOf(ChildKind kind) const;
  const TChildParams& Child(ChildKind kind) const { return ChildParams[kind]; }
  const model::SettingsFile& Preferences() const override { return Settings; }
  const model::AnalysisOptions& Options() const { return AnalysisOptions; }
  const std::string& StartIn() const { return StartInFolder; }  // with trailing "/"
  const std::string& StressFileName() const { return StressFile; }
  bool IsRunBusy() const { return RunBusy; }
  bool HasEngineRun() const { return EngineRan; }
  bool HasGraphCol() const { return GraphColPresent; }
  int FontsPage() const { return FontsTabIndex; }  // the fonts dialog's page last shown
  void WorkingMsg(bool on);                        // the busy cursor, for the graph windows too
  // The save-name guard over every file the program holds now: each "save as" of the
  // program, its windows and its commands checks the chosen name with it.
  model::SaveNameGuard SaveGuard() const;
  // The files the open child windows show (a matrix's sheet, a text window's panes).
  std::vector<std::string> ShownFiles() const;
  // Those of them that are the user's: a run that would write one is refused. The program's
  // own working files are not among them (the file a temporary record's window shows, the
  // run's graph score files in the Row and Col windows and its report in the Result window,
  // also once the save question let them go): the save questions guard them, and the run
  // then replaces them.
  std::vector<std::string> UsersShownFiles() const;
  // Where an edited matrix of `kind` is written before it is copied to `target`: the working
  // folder's TEMP.WK1 or TEMP2.WK1, or `target` itself while a matrix window shows that file.
  std::string EditScratch(ChildKind kind, const std::string& target) const;

  // ---- Commands of the menus and buttons that are also given from outside the window,
  // and the unsaved-work guards the child windows ask.
  void OpenAMatrix(ChildKind kind);
  void OpenAMatrixClick(ChildKind kind);
  // Shows the record's file in its text window. A graph file is the program's whatever
  // `origin` says; a result file is shown as `origin` says: the program's (a run's report,
  // the results file the reports were appended to) or one the user chose.
  void OpenAText(ChildKind kind, model::TextOrigin origin);
  void OpenATextClick(ChildKind kind);
  void ReOpenClick(int kind, const std::string& path);
  bool CloseAClick(ChildKind kind);  // false when the user kept the window open
  void SwitchAMatrix(MatrixSwitch how);
  void Delete1Click();
  bool ModifiedOK(ChildKind kind) override;
  bool EditedOK(ChildKind kind) override;
  void SaveClick(ChildKind kind);  // File > Save > Main / Second Matrix
  // File > Append Results, through `door` (the menu item, the bottom bar's button or the
  // save question's Append).
  bool AppendResult(TextSave door = TextSave::AppendMenu);
  void EditMatrixClick(ChildKind kind);
  void MatrixParametersClick(ChildKind kind);
  void MatrixNewClick(ChildKind kind);  // File > New > Main / Second Matrix
  void Arrange1Click();
  void SplitClick();
  void GettingStartedDialog();
  void OrdGraphMsg(bool graphColPresent = false);  // both graph files: the five-line text
  void StressGraphMsg();
  void FontClick();  // File > Font...
  // A menu command (fenwix/commands/), run with the window as its host.
  void RunCommand(const std::function<void(commands::AdvisorCommandHost&)>& command);
  // ---- Projects (projects.cpp): the File menu's project commands and the save question.
  void NewProjectClick();
  void OpenProjectClick();
  void OpenAProject(const std::string& path);
  void SaveProjectClick();
  void SaveProjectAsClick();
  bool SaveAProject();  // false when the project file could not be written
  bool CkProjectModified();
  const std::string& ProjectFile() const { return ProjectFileName; }
  bool IsProjectModified() const { return ProjectModified; }
  // ---- Options > Preferences.
  void PreferencesClick();
  // ---- Graph result files (graph_files.cpp): File > Open's dendrogram, two-way
  // dendrogram, species-area, scree-plot and distributions files, kinds 5 to 9 of the
  // Reopen lists. Setting a file records it and has its window read it when next shown.
  void OpenDendrogram(const std::string& path);
  void OpenTwoWayDendrogram(const std::string& path);
  void OpenSpeciesAreaCurves(const std::string& path);
  void OpenStress(const std::string& path);
  bool OpenADendrogram();
  bool OpenATwoWayDendrogram();
  bool OpenASpeciesAreaCurves();
  bool OpenAStress();
  bool OpenADistributionsFile();
  void DendrogramOpenClick();
  void DendrogramTwoWayOpenClick();
  void SpeciesAreaCurvesOpenClick();
  void StressOpenClick();
  void OpenDistributionsFileClick();
  const std::string& GraphResultFile(int kind) const;  // kinds 5 to 9
  // Engine runs and what they leave (run_results.cpp): the guards, the run through
  // services.engines, then the result, error, graph-file and new-matrix handling.
  void DoFunction(const model::RunRequest& request);
  // The checks that can refuse the run of `request`, made before any question that would
  // discard a window's content for it: the matrices' unsaved edits settled (a new matrix
  // discarded there refuses the run), the name check, a file of the run shown in a window.
  // False when the run is refused (the user has been told, or cancelled).
  bool RunChecks(const model::RunRequest& request);
  bool NamesTellApart(const model::RunRequest& request);
  // Nothing refuses the run of `request` whatever the user answers (EngineService::Refusal);
  // false, the user told why, when something does.
  bool RunPossible(const model::RunRequest& request);
  bool RunOutputShown(const model::RunRequest& request);
  // Printing, copying and searching text (text_print.cpp, edit_text.cpp).
  void PrintAFile(FileItem item);
  void PrintSetupClick();
  QPrinter& Printer() { return *printer_; }  // the page setup every print starts from
  bool PrinterInstalled() const { return HasPrinter; }
  // Reads the system's printers afresh (a queue added or removed since is seen): whether
  // printing is offered, and the printer the next print dialog starts on.
  void CheckPrinters();
  // After a print dialog's OK: the printer chosen there is the one the next print starts on.
  void PrinterChosen(const QPrinter& printer);
  // A graph window's printer before its print dialog: the printers read afresh, then the
  // printer, page and PDF file that File > Print would start on.
  void StartPrinter(QPrinter& printer);
  void EditClick() override;  // the Edit menu opens, a key or button comes up in a window
  void UpdateCopy();
  void Copy1Click();
  void SelectAllClick();
  void Find1Click();
  void ResultsOnFind(FindAction action);
  TReplaceDialog* ReplaceDialog() const { return ReplaceDialog1; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The shell's own parts that work on the window's records: the command adapter, the
  // engine service, the graph windows' host, and the tests' access to the settings.
  friend class MainCommandHost;
  friend class RunnerEngineService;
  friend class MainFormGraphHost;
  friend class ::fwgui::TMainFormTestAccess;

  // ---- Start-up and close.
  void FormCreate();
  void CreateMenus();
  void CreateBottomBar();
  void ListChildWindows(QMenu* window);
  void FormResize();
  bool FormCloseQuery();
  void FormClose();
  bool HoldWorkingFolder(model::StartInStatus& status);
  void OpeningMessage();  // the Getting Started dialog unless switched off
  void ReadSettings();
  void WriteSettings();
  void SettingsMessage(const std::string& text);
  void LoadIniFiles();
  void SetCaption();
  void UpdateProjectModified();
  // The graph preferences, histories and graph windows' files as a project or the settings
  // file holds them, gathered from the records and windows, and given back to them.
  model::AllGraphOptions CurrentGraphSettings() const;
  void TakeGraphSettings(const model::AllGraphOptions& graph);
  bool GuardsAllowProjectChange();
  void SetGraphResultFile(int kind, const std::string& path);
  bool AskGraphResultFile(int kind);
  void ShowGraphResultWindow(int kind);

  // ---- Menu state and panels.
  model::MenuInputs CurrentMenuInputs() const;
  void UpdatePanels() override;
  QMenu* AddMenu(QWidget* parent, const char* name, const char* caption);
  QAction* AddItem(QMenu* menu, const char* name, const char* caption,
                   std::function<void()> onClick, const QKeySequence& key = {});
  // An item that runs a menu command with the window as its host.
  QAction* AddCommand(QMenu* menu, const char* name, const char* caption,
                      std::function<void(commands::AdvisorCommandHost&)> command,
                      const QKeySequence& key = {});

  // ---- Commands reached only through the window's own menus.
  void AddInClick(int index);  // Tools > the add-in module at `index` of the module list
  void AddModuleClick();       // Tools > Add Module
  void RemoveModuleClick();    // Tools > Remove Module
  bool SaveAsClick(FileItem item);
  void CloseAllClick();
  void MatrixEndEditClick(ChildKind kind);
  void Tile1Click();
  void Cascade1Click();
  void GraphCheckClick(int display);
  void DendGraphMsg();
  void SpecGraphMsg();
  void Contents1Click();
  void FrequentlyAskedQuestions1Click();
  void HowToUseHelp1Click();
  void TechnicalSupport1Click();
  void InternetSupport1Click();
  void About1Click();
  // The menu bar's commands by object name, the entries of the menus the program fills,
  // and the Modify Data menu's entries (modify_menu.cpp).
  std::map<std::string, std::function<void()>, std::less<>> MenuCommands();
  void FillMenu(QMenu* menu);
  void CreateModifyMenu(QMenu* modify);

  // ---- Opening matrices and text files; recent-file lists.
  bool CreateMatrixForm();
  bool OpenMatrix();
  bool OpenText(model::TextOrigin origin);
  void APanelClick(int tag);  // the status panel's Tag: the kind's number
  void AddToHistory(int kind, model::HistoryList& history, const std::string& path);
  void BuildReopenSubmenu(int kind, model::HistoryList& history);
  void UpdateReopenMenu();
  void BuildToolsMenu();
  bool FileBlocked(const std::string& path);
  bool OfferCopyOfRunFile(const std::string& file);
  // Asks for the file of record `kind` to open, starting in its history; on a
  // choice it becomes the record's file and joins the history. False: nothing
  // chosen; `retry` set when a refused reserved name should be asked again.
  bool ChooseFileToOpen(ChildKind kind, FileDialogSpec spec, bool& retry);
  bool CopyFile(const std::string& source, const std::string& target);
  void ConvertToMatrix(ChildKind kind,
                       const std::string& file);  // a chosen file that is no worksheet

  // ---- Switching the matrices between the Main and Second windows.
  void RenameWorkCopies();
  void SwapMatrixRecords();

  // ---- Unsaved-work guards, saving, appending and closing (save_close.cpp).
  int CkModifiedOK(ChildKind kind);  // the save question's result; 1 when the window is not open
  bool AnswerSaveQuestion(ChildKind kind, bool edit);  // false on Cancel
  // The answer to the last save question (mrOk, mrAppend, mrDiscard or mrCancel); mrNone
  // until one is asked.
  int LastSaveAnswer = 0;
  // Save As of the kind's window; a text window's pane is written through `door` (the menu
  // item or the save question's Save), a matrix ignores it.
  bool SaveAs(ChildKind kind, TextSave door);
  // Writes the text of the door's window to `path`, keeping the bytes it was read with.
  bool WritePaneText(TextSave door, const std::string& path);
  // The edited matrix to its own file (Save As for a new one); false when nothing was written.
  bool SaveMatrix(ChildKind kind);
  bool AppendName();
  // Whether `target` is refused as the results file (a held name, or a file read as a
  // matrix or workbook), the question asked; `again`: the user chose to pick another.
  bool AppendRefused(const model::SaveNameGuard& guard, const std::string& target, bool& again);
  bool MatrixRefused(const std::string& target, bool& again);  // a matrix or workbook
  // The run's report the Result window shows, the one Append Results adds: RESULT.TXT, or
  // the report of a failed run set aside while it is still unsaved.
  std::string AppendedReport() const;
  // True when `guard` refuses `target`, after asking; `again` tells whether the user
  // chose to pick another file.
  bool SaveNameRefused(const model::SaveNameGuard& guard, const std::string& target, bool& again);
  // Has the save dialog of `spec` ask `guard` of the chosen file before its own question about
  // replacing an existing file.
  void RefuseInDialog(FileDialogSpec& spec, const model::SaveNameGuard& guard);

  // ---- Matrix editing (edit_matrix.cpp).
  void EndEditing();  // for CurrentChild, dropping the grid's edits
  bool MayLeaveCell(TMatrixForm& m, const QModelIndex& from, const QModelIndex& to);
  bool CellTextAccepted(TMatrixForm& m, const QModelIndex& at);
  // A cell edit still under way in the kind's matrix window (or in both) ends as leaving the
  // cell does, through the cell's checks; false, the user told, when they refuse it. Every
  // command runs this first.
  bool EndCellEdit(ChildKind kind);
  bool EndCellEdits();
  bool SaveEdit(const std::string& path);  // the edited matrix of CurrentChild

  // ---- Window arrangement and hint dialogs.
  void ToFront();
  void MatchingNamesMsg(const std::string& text);
  void OpeningMatchingNamesMsg();  // the matching-names message with its example text
  int ShowHint(int kind, bool& suppressed, const std::string& text = {},
               bool graphColPresent = false);
  // The hints that explain a run's result windows, in the order a run shows them, and
  // the questions that offer the run's new matrices after them.
  enum class RunHint { Dendrogram, SpeciesArea, Stress, Ordination, NewMain, NewSecond };
  struct PendingHint {
    RunHint hint;
    bool graphColPresent = false;  // the ordination hint's text names both graph files
  };
  // A hint or question of the run that ends: shown at once while the program is the active
  // application, else kept (once) until it is again; either way after those kept before it.
  void ShowRunHint(RunHint hint);
  // The kept hints, in order, each with its window maximised meanwhile, as long as the
  // program stays active and no other dialog is up.
  void ShowPendingHints();
  void ShowHintNow(const PendingHint& pending);
  // Whether the program is the active application: the window system's word unless a test
  // puts its own in ProgramActiveProbe.
  bool ProgramActive() const;

  // ---- What an engine run leaves.
  void OpenResultFile();
  // The report of a run, `path` (RESULT.TXT, or a failed run's report set aside), in the
  // Result window, unsaved, while the record keeps the user's results file.
  void ShowRunReport(const std::string& path);
  // The report of a run that failed, `report`, behind the error box (RESULT.TXT only when
  // this run wrote it).
  void ShowFailedReport(const std::string& report);
  // The file of the kind's window is one of the program's own working files.
  bool ProgramsOwnFile(ChildKind kind, const std::string& shown) const;
  // RESULT.TXT when the run in hand has written it: a run that writes no report (a
  // comma-delimited import) leaves the Result window as it was.
  void OpenRunResultFile();
  void CkTemp(ChildKind kind);  // offers TEMP.WK1 (0) or TEMP2.WK1 (1) as the new matrix
  // Runs `work` on another thread while the progress window shows `caption` and keeps the
  // program painting; its Cancel reaches `work` through the function it is given. Empty
  // when `work` ran to its end, else what stopped it: what it threw is caught on its
  // thread, and when the system gives no thread it runs on this one (without Cancel).
  std::string RunBeside(const std::string& caption,
                        const std::function<void(const std::function<bool()>&)>& work);
  void EndRun();
  // After a run that writes graph score files: the Row and Col windows whose file is gone.
  void CloseGoneGraphWindows();
  // After a run: the graph result files (dendrogram, two-way, species-area, stress,
  // distributions) that are no longer there are named no more.
  void ForgetGoneGraphResultFiles();
  std::string& GraphResultSlot(int kind);
  // After a command: a graph file whose save question was answered Discard, but which no
  // run replaced (the run failed, was cancelled, wrote nothing or never started), is named
  // by its record again, the Discard standing; its window closes when the file is gone.
  void KeepUnreplacedGraphFiles();
  // The keyboard back to the program after a run: the progress window that held it is gone.
  void GiveBackFocus();
  // The gauge library for the program's own long operations; null when it is missing.
  std::unique_ptr<GaugeSession> LoadGauge() const;

  int GraphFileDisplay() const { return Settings.GraphFileDisplay; }
  bool SplitVertically() const { return Settings.SplitVertically; }
  int MdiChildCount() const;
  model::HistoryList& HistoryOfKind(int kind);

  // The child windows' side of the main window.
  Services& Seams() override { return services; }
  TChildParams& Record(ChildKind kind) override { return ChildParams[kind]; }
  TChildParams& CurrentRecord() override { return *CurrentChild; }
  void WindowClosed(ChildKind kind) override;
  QWidget* HostWidget() override { return this; }

  // ---- Run state.
  bool RunBusy = false;
  platform::WrittenStamp resultStampBeforeRun_;  // RESULT.TXT as the run found it
  std::string runReport_;  // the run's report the Result window showed last, empty for none
  PerChild<std::string> discardedGraph_;   // the graph file a Discard unnamed, until it is replaced
  std::vector<PendingHint> pendingHints_;  // a run's hints waiting for the program's activation
  bool showingHints_ = false;
  std::function<bool()> ProgramActiveProbe;
  bool EngineRan = false;
  bool GraphColPresent = false;
  bool ExpectGraphFiles = false;

  // ---- State shared with the child windows.
  Services services;
  PerChild<TChildParams> ChildParams;
  TChildParams* CurrentChild = nullptr;
  std::string ExecutablePath;  // with trailing "/"
  std::string StartInFolder;   // with trailing "/"
  bool StartInExists = false;
  bool StartInWritable = false;
  bool HasPrinter = false;
  std::string VersionText;
  std::string ProjectFileName;
  bool ProjectModified = false;
  bool Painted = false;
  bool StartupDone = false;  // FormShow's reads and messages are over
  bool Closing = false;
  bool QuietSettings = false;    // WriteSettings's messages go to the standard error
  model::SettingsFile Settings;  // preferences, placements, fonts, histories
  model::AnalysisOptions AnalysisOptions = model::DefaultAnalysisOptions;
  model::AdvisorState Advisor;
  model::PathDefaults Paths;
  std::string DendrogramFile, TwoWayFile, SpeciesAreaFile, StressFile;
  std::string DistributionsFile;      // the distributions plot's file (its header record's name)
  int DistributionsKind = 0;          // what the distributions plot expects; 4 a distributions file
  std::vector<std::string> PickList;  // Bray-Curtis subjective endpoints, kept between commands
  std::shared_ptr<commands::SelectionMarks> SelectionMarks;  // the marks of the name lists
  int FontsTabIndex = 0;                   // the fonts dialog's page last shown, for this run only
  std::map<std::string, int> DialogPages;  // the setup dialogs' pages last shown, for this run
  QMdiArea* MdiArea = nullptr;
  QWidget* BottomPanel = nullptr;
  QPushButton* AppendResultsBtn = nullptr;

  MainFormOptions options_;
  std::unique_ptr<platform::FileLock>
      folderLock_;  // the working folder, held for the program's life
  // Its lock files, which go as the program lets the folder go (before folderLock_ does).
  std::unique_ptr<model::FolderLockFiles> lockFiles_;
  PerChild<QMdiSubWindow*> windows_;  // the window showing each kind; null while closed
  PerChild<QLabel*> panels_;          // the status panel of each kind
  QMenu* reopenMenu_ = nullptr;
  QMenu* toolsMenu_ = nullptr;
  std::array<QAction*, 3> graphDisplay_{};
  QAction* split_ = nullptr;
  int busyCursor_ = 0;
  GraphWindows* graphWindows_ = nullptr;
  std::unique_ptr<QPrinter> printer_;
  model::PrinterInUse printerInUse_;  // what printer_ prints on
  TReplaceDialog* ReplaceDialog1 = nullptr;
  // The window the next copy takes from (a kind's number; -1 none) and a matrix's block.
  int copyKind_ = -1;
  QRect copyBlock_;
};

}  // namespace fw::gui
