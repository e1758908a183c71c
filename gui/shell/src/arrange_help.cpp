// Window arrangement, the Window menu's graph-file display, the hint dialogs, the Help
// menu and the unsaved-work guards.
#include <QApplication>
#include <QCheckBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTableView>

#include "fenwix/gui/font_form.h"
#include "fenwix/dialogs/message_forms.h"
#include "fenwix/gui/hint_dialogs.h"
#include "fenwix/gui/main_form.h"
#include "fenwix/gui/matrix_form.h"
#include "fenwix/gui/text_form.h"
#include "fenwix/shell/shell_messages.h"
#include "fenwix/shell/window_layout.h"

namespace fw::gui {

namespace {

constexpr int kArrangePasses = 3;  // each pass may add or remove the area's scroll bars
constexpr int kMainHelpContext = 1;
constexpr int kFaqHelpContext = 2010;

// The hints' texts.
constexpr const char* kGettingStarted =
    "Welcome to Fenwix.\n\n"
    "Open a data matrix with File > Open > Main Matrix (F7), or click the Main panel at the "
    "bottom of the window. A matrix is a worksheet (.wk1) with the sample units as rows and "
    "the species or other variables as columns. An optional second matrix holds "
    "environmental or grouping variables for the same sample units.\n\n"
    "Then choose an analysis from the Modify Data, Summary, Ordination or Groups menus.";
constexpr const char* kDendGraph =
    "The dendrogram of this cluster analysis can be drawn with Graph > Cluster Dendrogram.";
constexpr const char* kSpecGraph =
    "The species-area curve can be drawn with Graph > Species-area Curves.";
constexpr const char* kNMSScores =
    "NMS Scores places new sample units into an existing NMS ordination: the main matrix "
    "holds the new sample units, and the graph Row file the ordination they are fitted into.";

}  // namespace

void TMainForm::ToFront() {
  for (int k : {kResult, kCol, kRow, kSecond, kMain})
    if (QMdiSubWindow* w = ChildParams[static_cast<std::size_t>(k)].Form) w->raise();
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
    const auto places = shell::ArrangePlaces(area.width(), area.height());
    for (std::size_t k = 0; k < 5; ++k) {
      TChildParams& p = ChildParams[k];
      const shell::Rect& r = places[k];
      p.Left = r.left, p.Top = r.top, p.Width = r.width, p.Height = r.height;
      if (!p.Form) continue;
      p.Form->showNormal();
      CurrentChild = &p;
      if (auto* m = qobject_cast<TMatrixForm*>(p.Form)) m->PositionWindow();
      if (auto* t = qobject_cast<TTextForm*>(p.Form)) t->PositionWindow();
    }
    QApplication::processEvents();
  }
}

void TMainForm::GraphCheckClick(int display) {
  Settings.GraphFileDisplay = display;
  for (std::size_t i = 0; i < 3; ++i) graphDisplay_[i]->setChecked(static_cast<int>(i) == display);
  if (TTextForm* t = TextFormOf(kRow)) t->FormResize();
}

void TMainForm::SplitClick() {
  Settings.SplitVertically = !Settings.SplitVertically;
  if (TTextForm* t = TextFormOf(kRow)) t->FormResize();
  UpdateMenus();
}

bool TMainForm::ShowHint(const char* caption, const char* text, bool& suppressed) {
  THintMessageForm form(this, QString::fromLatin1(caption).remove(QLatin1Char(' ')),
                        QString::fromLatin1(caption), QString::fromLatin1(text));
  const int result = services.dialogs->Run(form);
  if (form.DontShowCheckBox->isChecked()) suppressed = true;
  return result == mrOk;
}

void TMainForm::GettingStartedDialog() {
  ShowHint("Getting Started", kGettingStarted, Settings.MainOptions.SuppressOpeningMsg);
}
// The hints of an ordination run come with their own texts, which depend on the files
// the run produced.
void TMainForm::OrdGraphMsg(bool graphColPresent) {
  dialogs::THintForm form(dialogs::HintKind::OrdGraph, Settings.MainOptions.SuppressOrdGraphMsg, services.help,
                          this, graphColPresent);
  services.dialogs->Run(form);
}
void TMainForm::DendGraphMsg() {
  ShowHint("Dendrogram Graph Message", kDendGraph, Settings.MainOptions.SuppressDendGraphMsg);
}
void TMainForm::SpecGraphMsg() {
  ShowHint("Species-area Curve Message", kSpecGraph, Settings.MainOptions.SuppressSpecGraphMsg);
}
void TMainForm::StressGraphMsg() {
  dialogs::THintForm form(dialogs::HintKind::StressGraph, Settings.MainOptions.SuppressStressGraphMsg, services.help,
                          this);
  services.dialogs->Run(form);
}

int TMainForm::NMSScoresMsg() {
  THintMessageForm form(this, QStringLiteral("NMSScoresMsgForm"), QStringLiteral("NMS Scores Message"),
                        QString::fromLatin1(kNMSScores), true);
  const int result = services.dialogs->Run(form);
  if (form.DontShowCheckBox->isChecked()) Settings.MainOptions.SuppressNMSScoresMsg = true;
  return result;
}

void TMainForm::MatchingNamesMsg(const std::string& text) {
  THintMessageForm form(this, QStringLiteral("MatchingNamesMsgForm"),
                        QStringLiteral("Matching Row Names Message"),
                        QString::fromStdString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
  services.dialogs->Run(form);
  if (form.DontShowCheckBox->isChecked()) Settings.MainOptions.SuppressMatchingNamesMsg = true;
}

void TMainForm::OpeningMatchingNamesMsg() { MatchingNamesMsg(shell::msg::kMatchingNamesExample); }

void TMainForm::FontClick() {
  TFontForm form(*this);
  if (services.dialogs->Run(form) != mrOk) return;
  for (int k : {kMain, kSecond})
    if (TMatrixForm* m = MatrixFormOf(k)) {
      m->SetFont();
      m->StringGrid1->viewport()->update();
    }
  for (int k : {kRow, kCol, kResult})
    if (TTextForm* t = TextFormOf(k)) t->SetFont();
}

void TMainForm::Contents1Click() { services.help->ShowContext(kMainHelpContext); }
void TMainForm::FrequentlyAskedQuestions1Click() { services.help->ShowContext(kFaqHelpContext); }
void TMainForm::HowToUseHelp1Click() { services.help->HowToUse(); }

// ---- Unsaved-work guards. Nothing opened in this window set is temporary or edited yet;
// the question names what would be lost, and the Save and Append answers come with the
// save commands (until then OK discards and Cancel keeps).
namespace {
int AskDiscard(TMainForm& f, int index) {
  const TChildParams& p = f.ChildParams[static_cast<std::size_t>(index)];
  if (!p.Form) return mrOk;
  const std::string label = index == kResult && p.Temporary ? std::string("RESULT.TXT") : p.ShortName;
  const std::string text = p.Editing ? label + " edited.  Changes will be lost."
                                     : "Current temporary " + label + " file will be lost.";
  return f.services.messages->Show(QString::fromStdString(text), MsgIcon::Warning, MsgButtons::OkCancel) == mrOk
             ? mrDiscard
             : mrCancel;
}
}  // namespace

bool TMainForm::ModifiedOK(int index) {
  TChildParams& p = ChildParams[static_cast<std::size_t>(index)];
  bool ok = true;
  if (index == kResult) {
    if (TTextForm* t = TextFormOf(kResult); t && t->ResultModified()) p.Editing = true;
  }
  if (p.Temporary || (index == kResult && p.Editing)) {
    if (AskDiscard(*this, index) == mrDiscard) {
      p.Temporary = false;
      if (index < kResult) {
        p.FileName = shell::FolderPart(p.FileName);
        p.ShortName.clear();
      } else {
        p.Editing = false;
      }
    } else {
      ok = false;
    }
  }
  UpdatePanels();
  UpdateMenus();
  return ok;
}

bool TMainForm::EditedOK(int index) {
  TChildParams& p = ChildParams[static_cast<std::size_t>(index)];
  bool ok = true;
  TMatrixForm* m = MatrixFormOf(index);
  if (m && p.Editing && m->Modified) {
    if (AskDiscard(*this, index) == mrDiscard) p.Editing = false;
    else ok = false;
  }
  UpdatePanels();
  UpdateMenus();
  return ok;
}

}  // namespace fw::gui
