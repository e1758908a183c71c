// The main window's life: creation of the child records and the bottom bar, the start-up
// checks and reads when it is first shown, the caption, the status panels and their
// layout, and the close that writes the settings and options files once.
#include "fenwix/shell/main_form.h"

#include <unistd.h>

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fenwix/dialogs/startin_form.h"
#include "fenwix/kit/alt_keys.h"
#include "fenwix/kit/dialog_keys.h"
#include "fenwix/kit/help_key.h"
#include "fenwix/kit/keyboard_return.h"
#include "fenwix/kit/qt_services.h"
#include "fenwix/model/optionsfile.h"
#include "fenwix/model/runner_core.h"
#include "fenwix/model/shell_messages.h"
#include "fenwix/model/startin.h"
#include "fenwix/model/window_layout.h"
#include "fenwix/platform/file_lock.h"
#include "fenwix/results/strfile.h"
#include "fenwix/shell/graph_windows.h"
#include "fenwix/shell/matrix_form.h"
#include "fenwix/shell/progress_form.h"
#include "fenwix/shell/replace_dialog.h"
#include "fenwix/shell/text_form.h"
#include "fenwix/shell/window_places.h"
#include "fenwix/workfiles.h"
#include "shown_name.h"

namespace fw::gui {

namespace {

constexpr int kBottomBarHeight = 24;
constexpr int kAppendButtonWidth = 130;

// What only the screen knows, for the settings file's first-start defaults.
class QtScreenDefaults final : public model::ScreenDefaults {
 public:
  model::ScreenSize screen() const override {
    const QScreen* s = QGuiApplication::primaryScreen();
    const QRect r = s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
    return {r.width(), r.height()};
  }
  model::ScreenSize clientArea(const model::WindowPlacement& w) const override {
    // A maximized main window has the whole screen; the menu bar and the status bar go.
    const model::ScreenSize full = screen();
    const bool maximized = w.State == static_cast<std::int32_t>(model::WindowState::Maximized);
    const int width = maximized ? full.Width : w.Width;
    const int height = maximized ? full.Height : w.Height;
    return {std::max(width - 8, 100), std::max(height - 60 - kBottomBarHeight, 100)};
  }
  model::ScreenSize designedSize(model::GraphWindow) const override { return {640, 480}; }
  std::int32_t buttonFaceColor() const override {
    const QColor c = QApplication::palette().color(QPalette::Button);
    return c.red() | (c.green() << 8) | (c.blue() << 16);
  }
};

// The bottom bar's panel of each child window, by kind.
constexpr auto kPanelNames = std::to_array<const char*>(
    {"MainPanel", "SecondPanel", "GraphPanel", "GraphColPanel", "ResultPanel"});
static_assert(kPanelNames.size() == kChildKindCount);

std::string CurrentFolder() {
  std::error_code ec;
  return std::filesystem::current_path(ec).string();
}

std::string ExecutableFolder() {
  const QString dir = QCoreApplication::applicationDirPath();
  return model::WithTrailingSlash(dir.toStdString());
}

}  // namespace

TMainForm::TMainForm(Services s, MainFormOptions options, QWidget* parent)
    : QMainWindow(parent), services(s), options_(std::move(options)) {
  setObjectName(QStringLiteral("MainForm"));
  // Every window and dialog of the program shows the program's icon.
  QApplication::setWindowIcon(ProgramIcon());
  setWindowIcon(QApplication::windowIcon());
  printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  FormCreate();
  ReplaceDialog1 =
      new TReplaceDialog([this](int context) { services.help->ShowContext(context); }, this);
  connect(ReplaceDialog1, &TReplaceDialog::Find, this, [this](FindAction a) { ResultsOnFind(a); });
}

TMainForm::~TMainForm() = default;

QWidget* TMainForm::GraphWindow(const char* className) const {
  return graphWindows_ ? graphWindows_->Find(className) : nullptr;
}

bool TMainForm::ShowGraph(QWidget* window) {
  if (!window) return false;
  // The window reads the matrices' files: what the grid holds unsaved is settled first.
  if (const GraphWindowSpec* spec = SpecOf(window)) {
    if (Reads(spec->reads, false) && !EditedOK(ChildKind::Main)) return false;
    if (Reads(spec->reads, true) && !EditedOK(ChildKind::Second)) return false;
  }
  ShowGraphWindow(window);
  return true;
}

void TMainForm::FormCreate() {
  VersionText = model::msg::kVersionText;
  ExecutablePath = options_.programDir.empty() ? ExecutableFolder()
                                               : model::WithTrailingSlash(options_.programDir);
  StartInFolder =
      model::WithTrailingSlash(options_.startIn.empty() ? CurrentFolder() : options_.startIn);
  Paths.StartInFolder = StartInFolder;

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  MdiArea = new QMdiArea(central);
  MdiArea->setObjectName(QStringLiteral("MdiArea"));
  MdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  MdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  MdiArea->viewport()->installEventFilter(this);
  layout->addWidget(MdiArea, 1);
  setCentralWidget(central);
  new KeyboardReturn(*this);  // a child of the window
  new HelpKeys(this);         // F1 in every window and dialog of the program
  new DialogKeys(this);       // Return, Space and Escape in every dialog
  // Alt with a character types nothing in any editor of the program, dialogs included: the
  // filter is on the application for as long as the window, its parent, lives.
  qApp->installEventFilter(new AltKeys(this));
  CreateBottomBar();
  layout->addWidget(BottomPanel);

  for (ChildKind k : kAllChildKinds) {
    TChildParams& p = ChildParams[k];
    p.Kind = k;
    p.Name = model::kChildNames[ToIndex(k)];
    panels_[k] = BottomPanel->findChild<QLabel*>(QString::fromLatin1(kPanelNames[ToIndex(k)]));
  }
  CurrentChild = &ChildParams[ChildKind::Main];
  // The progress window shows only while the program is the active application.
  connect(qApp, &QGuiApplication::applicationStateChanged, this,
          [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
              AppActivate();
            else if (state == Qt::ApplicationInactive)
              AppDeactivate();
          });
  CreateMenus();
  SetCaption();
  UpdatePanels();
  UpdateMenus();
}

void TMainForm::CreateBottomBar() {
  BottomPanel = new QWidget(this);
  BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
  BottomPanel->setFixedHeight(kBottomBarHeight);
  BottomPanel->installEventFilter(this);
  for (int k = 0; k < static_cast<int>(kChildKindCount); ++k) {
    auto* panel = new QLabel(BottomPanel);
    panel->setObjectName(QString::fromLatin1(kPanelNames[static_cast<std::size_t>(k)]));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    panel->setProperty("Tag", k);
    panel->setCursor(Qt::PointingHandCursor);
    panel->installEventFilter(this);
  }
  AppendResultsBtn = new QPushButton(QString::fromLatin1(model::msg::kAppendButton), BottomPanel);
  AppendResultsBtn->setObjectName(QStringLiteral("AppendResultsBtn"));
  AppendResultsBtn->setProperty("Tag", 4);
  AppendResultsBtn->setFixedWidth(kAppendButtonWidth);
  connect(AppendResultsBtn, &QPushButton::clicked, this, [this] {
    if (EndCellEdits()) AppendResult(TextSave::AppendButton);
  });
}

// Lays out the bottom bar: five panels of one width, the last taking the remainder.
void TMainForm::FormResize() {
  const int barWidth = BottomPanel->width();
  const model::PanelLayout p = model::LayoutPanels(barWidth, AppendResultsBtn->width());
  for (ChildKind k : kAllChildKinds)
    if (QLabel* panel = panels_[k])
      panel->setGeometry(p.left[ToIndex(k)], 0, p.width[ToIndex(k)], BottomPanel->height());
  AppendResultsBtn->setGeometry(p.buttonLeft, 0, AppendResultsBtn->width(), BottomPanel->height());
}

void TMainForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  FormResize();
  if (Painted) QTimer::singleShot(0, this, [this] { Arrange1Click(); });
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == BottomPanel && event->type() == QEvent::Resize) {
    FormResize();
  } else if (watched == MdiArea->viewport() && event->type() == QEvent::Paint && !Painted &&
             StartInWritable) {
    // The first paint: the Getting Started dialog, once the paint is over and the start's
    // own messages (an interrupted run put right, a file not reopened) have been answered:
    // a paint under one of those boxes leaves it to the end of FormShow.
    Painted = true;
    if (StartupDone) QTimer::singleShot(0, this, [this] { OpeningMessage(); });
  } else if (event->type() == QEvent::MouseButtonPress) {
    auto* panel = qobject_cast<QLabel*>(watched);
    if (panel && panel->parent() == BottomPanel) {
      if (EndCellEdits()) APanelClick(panel->property("Tag").toInt());
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

bool TMainForm::FormShow() {
  // The folder counts as the program's (the first paint's Getting Started, the settings
  // written at the end) only once it is held.
  StartInExists = StartInWritable = false;
  model::StartInStatus status = services.probe->Test(StartInFolder);
  for (;;) {
    if (status.ok() && HoldWorkingFolder(status)) break;
    // Held by another program: said before the dialog offers another folder.
    if (status.StartInWritable) {
      const std::string why = status.HeldByProgram
                                  ? model::msg::StartInHeld(StartInFolder)
                                  : model::msg::StartInCannotLock(StartInFolder, status.LockError);
      services.messages->Show(QString::fromStdString(why), MsgIcon::Error, MsgButtons::Ok);
    }
    dialogs::TStartInForm dialog(StartInFolder, services, this);
    services.dialogs->Run(dialog);
    if (dialog.ChosenFolder().empty()) {
      // No usable working folder: close without reading or writing any setting.
      QTimer::singleShot(0, this, &QWidget::close);
      return false;
    }
    StartInFolder = dialog.ChosenFolder();
    status = services.probe->Test(StartInFolder);
  }
  StartInExists = StartInWritable = true;
  Paths.StartInFolder = StartInFolder;
  // A run killed in this folder left the files of the run before aside: they go back before
  // the windows reopen the folder's files, so no window shows a killed run's scores.
  if (const std::string settled = model::settleInterruptedRun(StartInFolder); !settled.empty())
    services.messages->Show(QString::fromStdString(settled), MsgIcon::Warning, MsgButtons::Ok);
  CheckPrinters();  // before the settings, which give the page its orientation
  ReadSettings();
  LoadIniFiles();
  ProjectModified = false;
  SetCaption();
  StartupDone = true;
  if (Painted) QTimer::singleShot(0, this, [this] { OpeningMessage(); });
  return true;
}

void TMainForm::OpeningMessage() {
  if (!Settings.MainOptions.SuppressOpeningMsg) GettingStartedDialog();
}

// The working folder is this program's for its whole life: a second program (or fenwix-run)
// in it is refused while the lock is held, by the folder itself, also once a cleaner removed
// the lock file. False, with `status` saying why, when another
// took it since the folder was tested.
bool TMainForm::HoldWorkingFolder(model::StartInStatus& status) {
  auto lock = std::make_unique<platform::FileLock>(model::TakeProgramLock(StartInFolder));
  if (*lock) {
    lockFiles_.reset();  // the folder held before, if any, is let go with its lock files
    folderLock_ = std::move(lock);
    lockFiles_ = std::make_unique<model::FolderLockFiles>(*folderLock_, StartInFolder);
    return true;
  }
  status.HeldByProgram = lock->state() == platform::FileLock::State::Busy;
  if (!status.HeldByProgram) status.LockError = lock->error();
  return false;
}

void TMainForm::ReadSettings() {
  QtScreenDefaults screen;
  Settings = model::ReadIniFile(StartInFolder + files::kIni, screen);
  model::ReadOptionsFile(AnalysisOptions, StartInFolder + files::kOptions);
  model::ReadAdvisorFile(Advisor, StartInFolder + files::kAdvisor);
  ProjectFileName = Settings.ProjectFileName;
  Paths.DefaultPath = Settings.DefaultPath;
  for (ChildKind k : kAllChildKinds) {
    TChildParams& p = ChildParams[k];
    const model::ChildWindowPrefs& w = Settings.Children[ToIndex(k)];
    p.FileName = w.FileName;
    p.Width = w.Width, p.Height = w.Height, p.Top = w.Top, p.Left = w.Left;
    if (IsMatrix(k)) p.ColWidth = w.ColWidth, p.RowHeight = w.RowHeight;
    p.History = Settings.Graph.ChildHistories[ToIndex(k)];
  }
  DendrogramFile = Settings.Graph.DendrogramFile;
  TwoWayFile = Settings.Graph.TwoWayFile;
  SpeciesAreaFile = Settings.Graph.SpeciesAreaFile;
  // A stress file the scree plot would refuse is not offered.
  StressFile = stress::isDrawableStressFile(Settings.Graph.StressFile) ? Settings.Graph.StressFile
                                                                       : std::string();
  graphDisplay_[0]->setChecked(Settings.GraphFileDisplay == 0);
  graphDisplay_[1]->setChecked(Settings.GraphFileDisplay == 1);
  graphDisplay_[2]->setChecked(Settings.GraphFileDisplay == 2);

  if (HasPrinter)
    printer_->setPageOrientation(Settings.PrinterOrientation == 1 ? QPageLayout::Landscape
                                                                  : QPageLayout::Portrait);
  RestorePlacement(this, Settings.MainWindow);
  for (const GraphWindowSpec& spec : kGraphWindowSpecs) {
    QWidget* w = GraphWindow(spec.className);
    if (!w) continue;
    if (spec.place == model::GraphWindow::MoreInfo)
      RestorePlacement(w,
                       {0, w->width(), w->height(), Settings.MoreInfoTop, Settings.MoreInfoLeft});
    else
      RestorePlacement(w, Settings.GraphWindows[static_cast<std::size_t>(spec.place)]);
  }
}

void TMainForm::WriteSettings() {
  Settings.ProjectFileName = ProjectFileName;
  Settings.DefaultPath = Paths.DefaultPath;
  Settings.HasPrinter = HasPrinter;
  if (HasPrinter)
    Settings.PrinterOrientation =
        printer_->pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0;
  for (ChildKind k : kAllChildKinds) {
    const TChildParams& p = ChildParams[k];
    model::ChildWindowPrefs& w = Settings.Children[ToIndex(k)];
    w.FileName = p.FileName;
    w.Width = p.Width, w.Height = p.Height, w.Top = p.Top, w.Left = p.Left;
    if (IsMatrix(k)) w.ColWidth = p.ColWidth, w.RowHeight = p.RowHeight;
    Settings.Graph.ChildHistories[ToIndex(k)] = p.History;
  }
  Settings.Graph.DendrogramFile = DendrogramFile;
  Settings.Graph.TwoWayFile = TwoWayFile;
  Settings.Graph.SpeciesAreaFile = SpeciesAreaFile;
  Settings.Graph.StressFile = StressFile;
  Settings.MainWindow = PlacementOf(this, Settings.MainWindow);
  for (const GraphWindowSpec& spec : kGraphWindowSpecs) {
    const QWidget* w = GraphWindow(spec.className);
    if (!w) continue;
    if (spec.place == model::GraphWindow::MoreInfo) {
      Settings.MoreInfoTop = w->geometry().top();
      Settings.MoreInfoLeft = w->geometry().left();
    } else {
      model::WindowPlacement& stored = Settings.GraphWindows[static_cast<std::size_t>(spec.place)];
      stored = PlacementOf(w, stored);
    }
  }
  // The folder pulled from under the program (a USB stick, its empty mount point left at the
  // path): the settings stay unwritten rather than land on another disk.
  if (platform::FileLock::Displaced(StartInFolder + files::kProgramLock)) {
    SettingsMessage(model::msg::FolderDisplaced(StartInFolder, "The settings were not saved."));
    return;
  }
  // A file of the user's that the disk takes for the settings' own (fenwix5.ini on a stick that
  // keeps the case each name was made with) stays as it is.
  if (const auto [theirs, ours] =
          model::otherSpelling(StartInFolder, {files::kIni, files::kOptions});
      !theirs.empty()) {
    SettingsMessage(model::msg::OtherSpelling(
        StartInFolder + theirs, ours, "The settings were not saved.", "the program's settings"));
    return;
  }
  try {
    model::WriteIniFile(StartInFolder + files::kIni, Settings);
  } catch (const model::IniWriteError& e) {
    SettingsMessage(e.what());
  }
  if (const std::error_code ec =
          model::WriteOptionsFile(AnalysisOptions, StartInFolder + files::kOptions))
    SettingsMessage(model::msg::CouldNotOpen(StartInFolder + files::kOptions) + ": " +
                    ec.message());
}

void TMainForm::SettingsMessage(const std::string& text) {
  if (QuietSettings)
    std::fprintf(stderr, "%s\n", text.c_str());
  else
    services.messages->Show(QString::fromStdString(text), MsgIcon::Error, MsgButtons::Ok);
}

void TMainForm::WriteSettingsAtSignal() {
  if (!StartupDone || !StartInWritable || Closing) return;
  Closing = true;
  // The windows' places as the close's questions would have kept them, none asked.
  for (QMdiSubWindow* w : MdiArea->subWindowList()) {
    if (auto* m = qobject_cast<TMatrixForm*>(w)) m->KeepPlace();
    if (auto* t = qobject_cast<TTextForm*>(w)) t->KeepPlace();
  }
  QuietSettings = true;
  WriteSettings();
  QuietSettings = false;
}

void TMainForm::LoadIniFiles() {
  UpdateReopenMenu();
  model::HistoryList& coords = Settings.Graph.CoordinatesHistory;
  std::erase_if(coords, [](const std::string& f) {
    std::error_code ec;
    return !std::filesystem::exists(f, ec);
  });
  BuildToolsMenu();
  // The main matrix is opened last, so it ends on top. A record whose window was closed
  // holds only a folder, which is kept for the next file dialog.
  auto toReopen = [this](ChildKind k) {
    const std::string& f = ChildParams[k].FileName;
    std::error_code ec;
    return !f.empty() && !std::filesystem::is_directory(f, ec);
  };
  for (ChildKind k : {ChildKind::Result, ChildKind::Row, ChildKind::Col})
    if (toReopen(k)) OpenAText(k, model::TextOrigin::Elsewhere);
  for (ChildKind k : {ChildKind::Second, ChildKind::Main})
    if (toReopen(k)) OpenAMatrix(k);
  UpdateMenus();
}

void TMainForm::SetCaption() {
  setWindowTitle(QString::fromStdString(model::MainCaption(VersionText, ProjectFileName)));
}

void TMainForm::UpdateProjectModified() { ProjectModified = !ProjectFileName.empty(); }

void TMainForm::UpdatePanels() {
  static constexpr auto kSaveAs = std::to_array<const char*>(
      {"SaveAsMain", "SaveAsSecond", "SaveAsGraphRow", "SaveAsGraphCol", "SaveAsResult"});
  static constexpr auto kSaveAsCaptions = std::to_array<const char*>(
      {"&Main: ", "&Second: ", "&Graph Row: ", "Graph &Col: ", "&Result: "});
  static_assert(kSaveAs.size() == kChildKindCount && kSaveAsCaptions.size() == kChildKindCount);
  for (ChildKind k : kAllChildKinds) {
    const TChildParams& p = ChildParams[k];
    if (QLabel* panel = panels_[k]) {
      // F4's tip names the results file that the record keeps for Append.
      std::string shown = ShownName(p, k, windows_[k] != nullptr);
      std::string tip = shown == p.ShortName ? p.FileName : StartInFolder + files::kResult;
      // A text window names the file it shows, also when its record let go of it (a
      // temporary file discarded at the save question, then kept by a run that failed).
      if (const TTextForm* t = TextFormOf(k)) {
        const std::string& pane = t->PaneFiles[k == ChildKind::Col ? 1 : 0];
        if (!pane.empty()) {
          shown = model::FileNamePart(pane);
          tip = pane;
        }
      }
      panel->setText(QString::fromStdString(" " + p.Name + ":" + shown));
      panel->setToolTip(QString::fromStdString(tip));
    }
    if (QAction* a = MenuItem(QString::fromLatin1(kSaveAs[ToIndex(k)])))
      a->setText(QString::fromLatin1(kSaveAsCaptions[ToIndex(k)]) +
                 QString::fromStdString(p.ShortName));
  }
  // F4 says which report goes where: the results file appended to last, if any.
  const TChildParams& r = ChildParams[ChildKind::Result];
  const QString target = QString::fromStdString(model::msg::AppendTarget(
      model::FileNamePart(AppendedReport()), r.ShortName.empty() ? std::string() : r.FileName));
  if (AppendResultsBtn) AppendResultsBtn->setToolTip(target);
  if (QAction* a = MenuItem(QStringLiteral("AppendResults"))) a->setStatusTip(target);
}

int TMainForm::MdiChildCount() const { return static_cast<int>(MdiArea->subWindowList().size()); }

TMatrixForm* TMainForm::MatrixFormOf(ChildKind kind) const {
  return qobject_cast<TMatrixForm*>(windows_[kind]);
}

TTextForm* TMainForm::TextFormOf(ChildKind kind) const {
  return qobject_cast<TTextForm*>(windows_[kind]);
}

void TMainForm::WindowClosed(ChildKind kind) {
  TChildParams& p = ChildParams[kind];
  windows_[kind] = nullptr;
  p.FileName = model::FolderPart(p.FileName);
  p.ShortName.clear();
}

// The child windows' own close queries run first; then the settings are written once.
bool TMainForm::FormCloseQuery() {
  for (QMdiSubWindow* w : MdiArea->subWindowList()) {
    if (auto* m = qobject_cast<TMatrixForm*>(w); m && !m->FormCloseQuery()) return false;
    if (auto* t = qobject_cast<TTextForm*>(w); t && !t->FormCloseQuery()) return false;
  }
  return true;
}

void TMainForm::FormClose() {
  if (Closing) return;
  Closing = true;
  if (StartInWritable) {
    CkProjectModified();
    WriteSettings();
  }
  services.help->Quit();
}

void TMainForm::closeEvent(QCloseEvent* event) {
  if (RunBusy) {  // an engine is running on this thread; the program closes after it
    event->ignore();
    return;
  }
  if (!Closing && StartInWritable && !FormCloseQuery()) {
    event->ignore();
    return;
  }
  // Leaving the program asks about a modified project with Cancel: the program stays.
  if (!Closing && StartInWritable && ProjectModified) {
    const int answer = services.messages->Show(
        QString::fromStdString(model::msg::ProjectModified(ProjectFileName)), MsgIcon::Confirmation,
        MsgButtons::YesNoCancel);
    if (answer != mrYes && answer != mrNo) {
      event->ignore();
      return;
    }
    ProjectModified = false;
    if (answer == mrYes)
      SaveAProject();
    else
      ProjectFileName.clear();
  }
  FormClose();
  event->accept();
}

namespace {
// The gauge's progress windows: top-level windows named "ProgressDialog", caption "Progress"
// (an engine run's, and those of the program's own long operations).
std::vector<TProgressForm*> ProgressWindows() {
  std::vector<TProgressForm*> found;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("ProgressDialog") &&
        w->windowTitle() == QLatin1String("Progress"))
      if (auto* p = qobject_cast<TProgressForm*>(w)) found.push_back(p);
  return found;
}
}  // namespace

void TMainForm::AppActivate() {
  // Only the window of a run that goes on comes back: a finished run's window, or one put
  // out of the way of the run's message, stays hidden.
  for (TProgressForm* p : ProgressWindows()) p->ProgramActivated();
  // The hints of a run that ended while another application was active come now, after
  // the activation itself has been dealt with.
  if (!pendingHints_.empty()) QTimer::singleShot(0, this, [this] { ShowPendingHints(); });
}

void TMainForm::AppDeactivate() {
  for (TProgressForm* p : ProgressWindows()) p->hide();
}

void TMainForm::WorkingMsg(bool on) {
  if (on) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ++busyCursor_;
  } else if (busyCursor_ > 0) {
    QApplication::restoreOverrideCursor();
    --busyCursor_;
  }
}

}  // namespace fw::gui
