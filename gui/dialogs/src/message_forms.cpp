// The hint messages (see message_forms.h).
#include "fenwix/dialogs/message_forms.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <array>

#include "fenwix/dialogs/setup_dialog.h"
#include "fenwix/formats/held_rows.h"
#include "fenwix/kit/help_key.h"
#include "fenwix/kit/seams.h"

namespace fw::dialogs {
namespace {

// One row for each kind, in the kinds' order.
struct HintRow {
  // The key that ties a row to its enumerator. Only the order check below reads it, since lookups
  // go by position.
  HintKind kind;
  HintSpec spec;
};
// Each spec lists class name, caption, help context, text and whether a Cancel button is wanted.
// An empty text for OrdGraph is filled in by the form's constructor.
constexpr auto kHints = std::to_array<HintRow>({
    {HintKind::OpenDialog,
     {"TOpenDialogForm", "Getting Started", 6002,
      "To start, open a matrix file by\nselecting File | Open | Main Matrix\nor by clicking on "
      "\"Main:\" at\n"
      "the bottom of the screen.",
      false}},
    {HintKind::OrdGraph, {"TOrdGraphMsgForm", "Ordination Graph Message", 6003, "", false}},
    {HintKind::NMSScores,
     {"TNMSScoresMsgForm", "NMS Scores Message", 6004,
      "NMS Scores calculates scores for new items based on\nan existing gradient model.  The model "
      "consists of a set\n"
      "of ordination scores (a saved graph file) and the original\ndata upon which those scores "
      "are "
      "based.  The new\n"
      "items should be present in the main matrix.",
      true}},
    {HintKind::DendGraph,
     {"TDendGraphMsgForm", "Dendrogram Graph Message", 6005,
      "After inspecting this cluster analysis\nresult file, select Graph in the menu\nabove to "
      "graph the dendrogram.",
      false}},
    {HintKind::SpecGraph,
     {"TSpecGraphMsgForm", "Species-area Curves Graph Message", 6006,
      "After inspecting this species-area analysis\nresult file, select Graph in the menu\n"
      "above to graph the species-area curves.",
      false}},
    {HintKind::StressGraph,
     {"TStressGraphMsgForm", "NMS Stress Graph Message", 6007,
      "After inspecting this NMS analysis\nresult file, select Graph in the menu\nabove to graph "
      "the NMS Scree Plot.",
      false}},
    {HintKind::MatchingNames,
     {"TMatchingNamesMsgForm", "Matching Row Names Message", 6009, "", false}},
});

}  // namespace

// HintSpecOf indexes by the kind's number, so a row out of place would show another message's text
// and help. This stops the build instead.
static_assert(held::rowsInMemberOrder<HintKind, HintRow>(kHints, &HintRow::kind, IsHintKind));

// There is no range check, so the kind must be a real enumerator. The reference points into a
// constant table and stays valid for the whole run.
const HintSpec& HintSpecOf(HintKind kind) { return kHints[static_cast<std::size_t>(kind)].spec; }

// With both false the text has three lines and speaks of "this ordination graph file". With both
// true it says "these" and "files", and the third line runs on into two more about the pair of
// graph files.
QString OrdGraphMessageText(bool both) {
  QStringList lines;
  lines << QStringLiteral("After inspecting ") +
               (both ? QStringLiteral("these") : QStringLiteral("this")) +
               QStringLiteral(" ordination graph");
  lines << QStringLiteral("file") + (both ? QStringLiteral("s") : QString()) +
               QStringLiteral(", select Graph in the menu above");
  lines << QStringLiteral("to graph the results.") +
               (both ? QStringLiteral("  DCA, RA, and CCA") : QString());
  if (both) {
    lines << QStringLiteral("create two graph files.  You can graph");
    lines << QStringLiteral("each individually or both simultaneously.");
  }
  return lines.join(QLatin1Char('\n'));
}

// The caller's flag is kept and written again in done(), so it must outlive the dialog.
// graphColPresent matters only for the OrdGraph kind.
THintForm::THintForm(HintKind kind, bool& suppressed, gui::HelpService* help, QWidget* parent,
                     bool graphColPresent)
    : QDialog(parent), suppressed_(suppressed), help_(help) {
  const HintSpec& spec = HintSpecOf(kind);
  helpContext_ = spec.helpContext;
  setObjectName(QString::fromLatin1(spec.className));
  setWindowTitle(QString::fromLatin1(spec.caption));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  const QString text = kind == HintKind::OrdGraph ? OrdGraphMessageText(graphColPresent)
                                                  : QString::fromLatin1(spec.text);
  MessageLabel = new QLabel(text, this);
  MessageLabel->setObjectName(QStringLiteral("MessageLabel"));
  // Plain text keeps the line breaks of the table and stops Qt from reading the message as rich
  // text.
  MessageLabel->setTextFormat(Qt::PlainText);
  layout->addWidget(MessageLabel);
  DontShowCheckBox = new QCheckBox(QStringLiteral("Don't show this message any more"), this);
  DontShowCheckBox->setObjectName(QStringLiteral("DontShowCheckBox"));
  // Starting from the caller's flag means that closing with the box untouched leaves the flag as
  // it was.
  DontShowCheckBox->setChecked(suppressed);
  layout->addWidget(DontShowCheckBox);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  Button1 = new QPushButton(QStringLiteral("OK"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  buttons->addWidget(Button1);
  connect(Button1, &QPushButton::clicked, this, [this] { done(gui::mrOk); });
  // Without this button the dialog can still be cancelled by Escape, which goes through reject().
  if (spec.withCancel) {
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    buttons->addWidget(Button2);
    connect(Button2, &QPushButton::clicked, this, [this] { done(gui::mrCancel); });
  }
  Button3 = new QPushButton(QStringLiteral("&Help"), this);
  Button3->setObjectName(QStringLiteral("Button3"));
  buttons->addWidget(Button3);
  // Help leaves the dialog open, and without a help service the click does nothing.
  connect(Button3, &QPushButton::clicked, this, [this] {
    if (help_) help_->ShowContext(helpContext_);
  });
  gui::AddHelpKey(Button3);
  layout->addLayout(buttons);
}

// OK, Cancel and Escape all end here, so the check box is stored even when the answer is Cancel.
void THintForm::done(int result) {
  suppressed_ = DontShowCheckBox->isChecked();
  QDialog::done(result);
}

// The width is settled before the base handler runs, because that handler places the dialog on the
// screen.
void THintForm::showEvent(QShowEvent* event) {
  WidenToCaption(*this);
  QDialog::showEvent(event);
}

// The base version would close with Qt's own rejected code; callers get mrCancel here, as from the
// Cancel button.
void THintForm::reject() { done(gui::mrCancel); }

}  // namespace fw::dialogs
