// Window arrangement, the Window menu's graph-file display, the hint dialogs and the Help
// menu.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTableView>

#include "fenwix/dialogs/font_form.h"
#include "fenwix/dialogs/message_forms.h"
#include "fenwix/model/shell_messages.h"
#include "fenwix/model/window_layout.h"
#include "fenwix/shell/main_form.h"
#include "fenwix/shell/matrix_form.h"
#include "fenwix/shell/text_form.h"

namespace fw::gui {

namespace {

constexpr int kArrangePasses = 3;  // each pass may add or remove the area's scroll bars
constexpr int kMainHelpContext = 1;
constexpr int kFaqHelpContext = 2010;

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

void TMainForm::Cascade1Click() {
  ToFront();
  MdiArea->cascadeSubWindows();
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
      windows_[k]->showNormal();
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
  dialogs::THintForm form(static_cast<dialogs::HintKind>(kind), suppressed, services.help, this, graphColPresent);
  if (!text.empty()) form.MessageLabel->setText(QString::fromStdString(text));
  return services.dialogs->Run(form);
}

void TMainForm::GettingStartedDialog() {
  ShowHint(static_cast<int>(dialogs::HintKind::OpenDialog), Settings.MainOptions.SuppressOpeningMsg);
}
void TMainForm::OrdGraphMsg(bool graphColPresent) {
  ShowHint(static_cast<int>(dialogs::HintKind::OrdGraph), Settings.MainOptions.SuppressOrdGraphMsg, {},
           graphColPresent);
}
void TMainForm::DendGraphMsg() {
  ShowHint(static_cast<int>(dialogs::HintKind::DendGraph), Settings.MainOptions.SuppressDendGraphMsg);
}
void TMainForm::SpecGraphMsg() {
  ShowHint(static_cast<int>(dialogs::HintKind::SpecGraph), Settings.MainOptions.SuppressSpecGraphMsg);
}
void TMainForm::StressGraphMsg() {
  ShowHint(static_cast<int>(dialogs::HintKind::StressGraph), Settings.MainOptions.SuppressStressGraphMsg);
}
void TMainForm::MatchingNamesMsg(const std::string& text) {
  QString shown = QString::fromStdString(text);
  shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  ShowHint(static_cast<int>(dialogs::HintKind::MatchingNames), Settings.MainOptions.SuppressMatchingNamesMsg,
           shown.toStdString());
}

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

}  // namespace fw::gui
