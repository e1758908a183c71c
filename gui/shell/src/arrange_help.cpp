// Window arrangement, the Window menu's graph-file display, the hint dialogs and the Help
// menu.
#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTableView>
#include <algorithm>
#include <filesystem>
#include <vector>

#include "child_state.h"
#include "fenwix/dialogs/font_form.h"
#include "fenwix/dialogs/info_forms.h"
#include "fenwix/dialogs/message_forms.h"
#include "fenwix/model/shell_messages.h"
#include "fenwix/model/window_layout.h"
#include "fenwix/shell/main_form.h"
#include "fenwix/shell/matrix_form.h"
#include "fenwix/shell/program_end.h"
#include "fenwix/shell/text_form.h"

namespace fw::gui {

namespace {

constexpr int kArrangePasses = 3;  // each pass may add or remove the area's scroll bars
constexpr int kMainHelpContext = 1;
constexpr int kFaqHelpContext = 2010;

// The project's README: beside the program, or at the top of the checkout it was built in
// (the program folder is <checkout>/<build>/bin); empty when neither holds one.
QString FindReadme(const std::string& programFolder) {
  namespace fs = std::filesystem;
  fs::path folder = fs::path(programFolder).lexically_normal();
  if (!folder.has_filename()) folder = folder.parent_path();
  for (const fs::path& candidate :
       {folder / "README.md", folder.parent_path().parent_path() / "README.md"}) {
    std::error_code ec;
    if (fs::is_regular_file(candidate, ec))
      return QString::fromStdString(fs::weakly_canonical(candidate, ec).string());
  }
  return {};
}

}  // namespace

void TMainForm::ToFront() {
  for (ChildKind k :
       {ChildKind::Result, ChildKind::Col, ChildKind::Row, ChildKind::Second, ChildKind::Main})
    if (QMdiSubWindow* w = windows_[k]) w->raise();
}

void TMainForm::Tile1Click() {
  ToFront();
  MdiArea->tileSubWindows();
}

// The standard MDI cascade: each window one title bar lower and further right than the one
// behind it, starting again at the top left after as many steps as fit in a third of the
// area's height; all of one size, the area less those steps, and never below the window's
// minimum size.
void TMainForm::Cascade1Click() {
  ToFront();
  std::vector<QMdiSubWindow*> stack;  // back to front, as ToFront left them
  for (ChildKind k :
       {ChildKind::Result, ChildKind::Col, ChildKind::Row, ChildKind::Second, ChildKind::Main})
    if (QMdiSubWindow* w = windows_[k]; w && !w->isMinimized()) stack.push_back(w);
  if (stack.empty()) return;
  for (QMdiSubWindow* w : stack)
    if (w->isMaximized()) ShowChildNormal(*w);
  // A hidden window left maximized would keep its buttons in the menu bar; it becomes
  // normal without being shown.
  for (QMdiSubWindow* w : MdiArea->subWindowList())
    if (!w->isVisible() && w->isMaximized())
      SetChildState(*w, w->windowState() & ~Qt::WindowMaximized);
  QMdiSubWindow* first = stack.front();
  int step = first->widget() ? first->widget()->y() : 0;  // the title bar and the frame above it
  if (step <= 0) step = first->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, first);
  step = std::max(step, 1);
  const QSize area = MdiArea->viewport()->size();
  const int stagger = std::max(1, area.height() / (3 * step));
  const QSize size(area.width() - stagger * step, area.height() - stagger * step);
  for (std::size_t i = 0; i < stack.size(); ++i) {
    QMdiSubWindow* w = stack[i];
    const int at = step * static_cast<int>(i % static_cast<std::size_t>(stagger + 1));
    const QSize s = size.expandedTo(w->minimumSizeHint()).expandedTo(w->minimumSize());
    w->setGeometry(at, at, s.width(), s.height());
    w->raise();
  }
  MdiArea->setActiveSubWindow(stack.back());
}

void TMainForm::Arrange1Click() {
  for (int pass = 0; pass < kArrangePasses; ++pass) {
    const QSize area = MdiArea->viewport()->size();
    const auto places = model::ArrangePlaces(area.width(), area.height());
    for (ChildKind k : kAllChildKinds) {
      TChildParams& p = ChildParams[k];
      const model::Rect& r = places[ToIndex(k)];
      p.Left = r.left, p.Top = r.top, p.Width = r.width, p.Height = r.height;
      if (!windows_[k]) continue;
      ShowChildNormal(*windows_[k]);
      CurrentChild = &p;
      if (TMatrixForm* m = MatrixFormOf(k)) m->PositionWindow();
      if (TTextForm* t = TextFormOf(k)) t->PositionWindow();
    }
    QApplication::processEvents();
  }
}

void TMainForm::GraphCheckClick(int display) {
  Settings.GraphFileDisplay = display;
  for (std::size_t i = 0; i < 3; ++i) graphDisplay_[i]->setChecked(static_cast<int>(i) == display);
  if (TTextForm* t = TextFormOf(ChildKind::Row)) t->FormResize();
}

void TMainForm::SplitClick() {
  Settings.SplitVertically = !Settings.SplitVertically;
  if (TTextForm* t = TextFormOf(ChildKind::Row)) t->FormResize();
  UpdateMenus();
}

// The hint dialogs of the dialogs library; each writes its "Suppress...Msg" flag back.
int TMainForm::ShowHint(int kind, bool& suppressed, const std::string& text, bool graphColPresent) {
  dialogs::THintForm form(static_cast<dialogs::HintKind>(kind), suppressed, services.help, this,
                          graphColPresent);
  if (!text.empty()) form.MessageLabel->setText(QString::fromStdString(text));
  return services.dialogs->Run(form);
}

bool TMainForm::ProgramActive() const {
  return ProgramActiveProbe ? ProgramActiveProbe()
                            : QGuiApplication::applicationState() == Qt::ApplicationActive;
}

// A hint is a modal dialog, which the window system gives the keyboard as it shows: shown
// while the user works in another program, it would take the keys typed there (a space
// ticks its "Don't show this message any more"). It waits for the program instead.
void TMainForm::ShowRunHint(RunHint hint) {
  const bool kept = std::any_of(pendingHints_.begin(), pendingHints_.end(),
                                [hint](const PendingHint& p) { return p.hint == hint; });
  if (!kept) pendingHints_.push_back({hint, GraphColPresent});
  ShowPendingHints();
}

void TMainForm::ShowPendingHints() {
  if (showingHints_) return;  // the program activated again while a hint is up
  showingHints_ = true;
  while (!pendingHints_.empty() && ProgramActive() && !QApplication::activeModalWidget() &&
         !EndingWanted()) {
    const PendingHint next = pendingHints_.front();
    pendingHints_.erase(pendingHints_.begin());
    ShowHintNow(next);
  }
  showingHints_ = false;
}

namespace {
// Shows a hint with `window` maximised meanwhile; the window's state comes back after.
template <class Hint>
void WithMaximised(QMdiSubWindow* window, Hint&& hint) {
  const Qt::WindowStates was = window->windowState();
  ShowChildMaximized(*window);
  hint();
  SetChildState(*window, was);
}
}  // namespace

// Each hint explains its window while that window fills the main window; a hint whose
// window has been closed, or that the user has turned off, meanwhile is not shown.
void TMainForm::ShowHintNow(const PendingHint& pending) {
  const model::TMainOptions& o = Settings.MainOptions;
  QMdiSubWindow* result = Window(ChildKind::Result);
  switch (pending.hint) {
    case RunHint::Dendrogram:
      if (!o.SuppressDendGraphMsg && result) WithMaximised(result, [this] { DendGraphMsg(); });
      break;
    case RunHint::SpeciesArea:
      if (!o.SuppressSpecGraphMsg && result) WithMaximised(result, [this] { SpecGraphMsg(); });
      break;
    case RunHint::Stress:
      if (!o.SuppressStressGraphMsg && result) WithMaximised(result, [this] { StressGraphMsg(); });
      break;
    case RunHint::Ordination:
      if (QMdiSubWindow* row = Window(ChildKind::Row); row && !o.SuppressOrdGraphMsg) {
        // The hint speaks of both graph files side by side.
        const int display = Settings.GraphFileDisplay;
        GraphCheckClick(2);
        WithMaximised(row, [this, &pending] { OrdGraphMsg(pending.graphColPresent); });
        GraphCheckClick(display);
      }
      break;
    case RunHint::NewMain:
      CkTemp(ChildKind::Main);
      break;
    case RunHint::NewSecond:
      CkTemp(ChildKind::Second);
      break;
  }
}

void TMainForm::GettingStartedDialog() {
  ShowHint(static_cast<int>(dialogs::HintKind::OpenDialog), Settings.MainOptions.SuppressOpeningMsg,
           windows_[ChildKind::Main] ? dialogs::kGettingStartedWithMatrix : std::string());
}
void TMainForm::OrdGraphMsg(bool graphColPresent) {
  ShowHint(static_cast<int>(dialogs::HintKind::OrdGraph), Settings.MainOptions.SuppressOrdGraphMsg,
           {}, graphColPresent);
}
void TMainForm::DendGraphMsg() {
  ShowHint(static_cast<int>(dialogs::HintKind::DendGraph),
           Settings.MainOptions.SuppressDendGraphMsg);
}
void TMainForm::SpecGraphMsg() {
  ShowHint(static_cast<int>(dialogs::HintKind::SpecGraph),
           Settings.MainOptions.SuppressSpecGraphMsg);
}
void TMainForm::StressGraphMsg() {
  ShowHint(static_cast<int>(dialogs::HintKind::StressGraph),
           Settings.MainOptions.SuppressStressGraphMsg);
}
void TMainForm::MatchingNamesMsg(const std::string& text) {
  QString shown = QString::fromStdString(text);
  shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  ShowHint(static_cast<int>(dialogs::HintKind::MatchingNames),
           Settings.MainOptions.SuppressMatchingNamesMsg, shown.toStdString());
}

void TMainForm::OpeningMatchingNamesMsg() { MatchingNamesMsg(model::msg::kMatchingNamesExample); }

void TMainForm::FontClick() {
  dialogs::TFontForm form(Settings.ChildFonts, FontsTabIndex, services.dialogs, services.help,
                          this);
  const int answer = services.dialogs->Run(form);
  FontsTabIndex = form.TabIndex();
  if (answer != mrOk) return;
  Settings.ChildFonts = form.WorkingFonts;
  for (ChildKind k : {ChildKind::Main, ChildKind::Second})
    if (TMatrixForm* m = MatrixFormOf(k)) {
      m->SetFont();
      m->StringGrid1->viewport()->update();
    }
  for (ChildKind k : {ChildKind::Row, ChildKind::Col, ChildKind::Result})
    if (TTextForm* t = TextFormOf(k)) t->SetFont();
}

void TMainForm::Contents1Click() { services.help->ShowContext(kMainHelpContext); }
void TMainForm::FrequentlyAskedQuestions1Click() { services.help->ShowContext(kFaqHelpContext); }
void TMainForm::HowToUseHelp1Click() { services.help->HowToUse(); }

namespace {
dialogs::ProgramFacts FactsOf(const std::string& programFolder) {
  return {QStringLiteral(FW_PROGRAM_NAME), QStringLiteral(FW_PROGRAM_VERSION),
          FindReadme(programFolder), QStringLiteral(FW_SUPPORT_MAIL)};
}
}  // namespace

void TMainForm::TechnicalSupport1Click() {
  dialogs::TTechnicalHelpForm form(FactsOf(ExecutablePath), services, this);
  services.dialogs->Run(form);
}

void TMainForm::InternetSupport1Click() {
  dialogs::TInternetForm form(FactsOf(ExecutablePath), services, this);
  services.dialogs->Run(form);
}

void TMainForm::About1Click() {
  dialogs::TAboutForm form(FactsOf(ExecutablePath), services.help, this);
  services.dialogs->Run(form);
}

}  // namespace fw::gui
