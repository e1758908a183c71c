// The "Preferences" dialog (see preferences_form.h).
#include "fenwix/dialogs/preferences_form.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "fenwix/dialogs/setup_dialog.h"
#include "fenwix/model/inputchecks.h"
#include "form_parts.h"

namespace fw::dialogs {

namespace {

using parts::NamedButton;

// Builds the preferences dialog, which edits one set of options through check boxes, a spin edit
// and buttons. LoadControls copies options into the controls, and FormCloseQuery checks the spin
// edit and copies the controls back when OK is pressed. Message kinds are joined by a tag counted
// from 0, which picks the row in kMessageRows, the check box, the View button and the flag from
// SuppressFlag. The flags say "suppress" while the boxes say "show", so each passage between them
// is inverted. View writes its one flag to options_ at once, without waiting for OK.
struct MessageRow {
  const char* box;
  const char* caption;
};
// The position of a row is its tag, so the order must match the cases of SuppressFlag: row 3, the
// dendrogram, goes with case 3.
constexpr auto kMessageRows = std::to_array<MessageRow>({
    {"OpeningCheckBox", "Getting Started"},
    {"OrdGraphCheckBox", "Ordination"},
    {"NMSScoresCheckBox", "NMS Scores"},
    {"DendGraphCheckBox", "Dendrogram"},
    {"SpecGraphCheckBox", "Species-area Curves"},
    {"StressGraphCheckBox", "NMS Scree Plot"},
    {"MatchingNamesCheckBox", "Matching Row Names"},
});
// The array takes its size from the rows listed, so this stops the build when a row is added or
// dropped without changing kMessageKinds.
static_assert(kMessageRows.size() == kMessageKinds);

// Both limits serve the spin edit's range and the check in FormCloseQuery, which keeps the two in
// agreement.
constexpr int kMinHistory = 1;
constexpr int kMaxHistory = 50;

QCheckBox* NamedCheck(QWidget* parent, const char* name, const char* caption) {
  auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

}  // namespace

// Returns a reference, so the same lookup serves for reading a flag and for setting it.
bool& TMainOptionsForm::SuppressFlag(model::TMainOptions& o, int tag) {
  switch (tag) {
    case 0:
      return o.SuppressOpeningMsg;
    case 1:
      return o.SuppressOrdGraphMsg;
    case 2:
      return o.SuppressNMSScoresMsg;
    case 3:
      return o.SuppressDendGraphMsg;
    case 4:
      return o.SuppressSpecGraphMsg;
    case 5:
      return o.SuppressStressGraphMsg;
    // Tag 6 lands here, and so would a tag outside the range; callers keep to 0 up to
    // kMessageKinds - 1.
    default:
      return o.SuppressMatchingNamesMsg;
  }
}

TMainOptionsForm::TMainOptionsForm(model::TMainOptions& options, PreferencesHooks hooks,
                                   gui::MessageService* messages, gui::HelpService* help,
                                   QWidget* parent)
    : QDialog(parent),
      options_(options),
      hooks_(std::move(hooks)),
      messages_(messages),
      help_(help) {
  setObjectName(QStringLiteral("MainOptionsForm"));
  setWindowTitle(QStringLiteral("Preferences"));
  auto* layout = new QVBoxLayout(this);
  auto* columns = new QHBoxLayout();
  layout->addLayout(columns);

  auto* messagesBox = new QGroupBox(QStringLiteral("Messages"), this);
  messagesBox->setObjectName(QStringLiteral("MessagesGroupBox"));
  auto* grid = new QGridLayout(messagesBox);
  for (int t = 0; t < kMessageKinds; ++t) {
    const auto i = static_cast<std::size_t>(t);
    MessageBoxes[i] = NamedCheck(messagesBox, kMessageRows[i].box, kMessageRows[i].caption);
    // Object names count from 1 and tags from 0: the button with tag 0 is "ViewButton1".
    ViewButtons[i] =
        NamedButton(messagesBox, ("ViewButton" + std::to_string(t + 1)).c_str(), "View");
    ViewButtons[i]->setProperty("Tag", t);
    // The tag is captured by value, since the loop variable has moved on by the time a click
    // arrives.
    connect(ViewButtons[i], &QPushButton::clicked, this, [this, t] { ViewButtonClick(t); });
    grid->addWidget(MessageBoxes[i], t, 0);
    grid->addWidget(ViewButtons[i], t, 1);
  }
  columns->addWidget(messagesBox);

  auto* right = new QVBoxLayout();
  columns->addLayout(right);
  auto* sounds = new QGroupBox(QStringLiteral("Sounds"), this);
  sounds->setObjectName(QStringLiteral("SoundsGroupBox"));
  auto* soundsCol = new QVBoxLayout(sounds);
  EndBeepCheckBox = NamedCheck(sounds, "EndBeepCheckBox", "Analysis completion");
  ErrorBeepCheckBox = NamedCheck(sounds, "ErrorBeepCheckBox", "Analysis error");
  SearchBeepCheckBox = NamedCheck(sounds, "SearchBeepCheckBox", "Results search not found");
  for (QCheckBox* b : {EndBeepCheckBox, ErrorBeepCheckBox, SearchBeepCheckBox})
    soundsCol->addWidget(b);
  right->addWidget(sounds);

  auto* reopen = new QGroupBox(QStringLiteral("File | Reopen Menu"), this);
  reopen->setObjectName(QStringLiteral("ReopenGroupBox"));
  auto* reopenGrid = new QGridLayout(reopen);
  ReopenFilePathsCheckBox = NamedCheck(reopen, "ReopenFilePathsCheckBox", "Include file paths");
  ReopenFileHintsCheckBox = NamedCheck(reopen, "ReopenFileHintsCheckBox", "Show paths in hint");
  // Connected after both boxes exist, because the handler reads one and enables or disables the
  // other.
  connect(ReopenFilePathsCheckBox, &QCheckBox::toggled, this,
          [this] { ReopenFilePathsCheckBoxClick(); });
  ReopenMaxFilesEdit = new QSpinBox(reopen);
  ReopenMaxFilesEdit->setObjectName(QStringLiteral("ReopenMaxFilesEdit"));
  ReopenMaxFilesEdit->setRange(kMinHistory, kMaxHistory);
  auto* historyLabel = new QLabel(QStringLiteral("Maximum file history"), reopen);
  historyLabel->setBuddy(ReopenMaxFilesEdit);
  reopenGrid->addWidget(ReopenFilePathsCheckBox, 0, 0, 1, 2);
  reopenGrid->addWidget(ReopenFileHintsCheckBox, 1, 0, 1, 2);
  reopenGrid->addWidget(historyLabel, 2, 0);
  reopenGrid->addWidget(ReopenMaxFilesEdit, 2, 1);
  right->addWidget(reopen);

  auto* fonts = new QGroupBox(QStringLiteral("Screen / Printer Fonts"), this);
  fonts->setObjectName(QStringLiteral("FontsGroupBox"));
  auto* fontsRow = new QHBoxLayout(fonts);
  FontsButton = NamedButton(fonts, "FontsButton", "Fonts...");
  connect(FontsButton, &QPushButton::clicked, this, [this] {
    if (hooks_.fonts) hooks_.fonts();
  });
  fontsRow->addWidget(FontsButton);
  fontsRow->addStretch(1);
  right->addWidget(fonts);
  right->addStretch(1);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  Button1 = NamedButton(this, "Button1", "OK");
  Button2 = NamedButton(this, "Button2", "Cancel");
  AllDefaultsButton = NamedButton(this, "AllDefaultsButton", "&All Defaults");
  Button3 = NamedButton(this, "Button3", "&Help");
  for (QPushButton* b : {Button1, Button2, AllDefaultsButton, Button3}) buttons->addWidget(b);
  layout->addLayout(buttons);
  connect(Button1, &QPushButton::clicked, this, [this] { done(gui::mrOk); });
  connect(Button2, &QPushButton::clicked, this, [this] { done(gui::mrCancel); });
  connect(AllDefaultsButton, &QPushButton::clicked, this, [this] { AllDefaultsButtonClick(); });
  connect(Button3, &QPushButton::clicked, this, [this] {
    if (help_) help_->ShowContext(kPreferencesHelpContext);
  });

  // Comes last because LoadControls touches the controls made above without testing for null.
  LoadControls(options_);
}

void TMainOptionsForm::LoadControls(const model::TMainOptions& o) {
  // SuppressFlag takes a non-const reference, so the flags are read from a local copy and o stays
  // untouched.
  model::TMainOptions copy = o;
  for (int t = 0; t < kMessageKinds; ++t)
    MessageBoxes[static_cast<std::size_t>(t)]->setChecked(!SuppressFlag(copy, t));
  EndBeepCheckBox->setChecked(o.AnalysisEndBeep);
  ErrorBeepCheckBox->setChecked(o.AnalysisErrorBeep);
  SearchBeepCheckBox->setChecked(o.SearchNotFoundBeep);
  ReopenFilePathsCheckBox->setChecked(o.ReopenFilePaths);
  ReopenFileHintsCheckBox->setChecked(o.ReopenFileHints);
  ReopenMaxFilesEdit->setValue(o.ReopenMaxFiles);
  // A box that already has the wanted state emits no toggled signal, so the hint box is brought
  // into line by a direct call.
  ReopenFilePathsCheckBoxClick();
}

void TMainOptionsForm::ViewButtonClick(int tag) {
  if (tag < 0 || tag >= kMessageKinds) return;
  QCheckBox* box = MessageBoxes[static_cast<std::size_t>(tag)];
  // This refers to the flag inside options_, not to a copy. The box's present state goes in before
  // the hook runs.
  bool& suppressed = SuppressFlag(options_, tag);
  suppressed = !box->isChecked();
  if (hooks_.view) hooks_.view(tag);
  // The flag is read again after the hook, so if the hook changed it, the box follows.
  box->setChecked(!suppressed);
}

void TMainOptionsForm::ReopenFilePathsCheckBoxClick() {
  // Hints are offered only while the menu leaves the paths out; disabling the box keeps its check
  // mark.
  ReopenFileHintsCheckBox->setEnabled(!ReopenFilePathsCheckBox->isChecked());
}

// Changes the controls only; options_ takes the defaults when OK is accepted, and Cancel leaves it
// as it was.
void TMainOptionsForm::AllDefaultsButtonClick() { LoadControls(model::DefaultMainOptions); }

bool TMainOptionsForm::FormCloseQuery() {
  // The spin edit keeps arrows within its range, but a typed text is read as it stands.
  const QString typed = ReopenMaxFilesEdit->findChild<QLineEdit*>()->text();
  bool decimal = false;
  // A text that is no integer, or one too large for int, leaves decimal false and goes to the
  // check as an empty string.
  const int typedValue = typed.trimmed().toInt(&decimal);
  // Only decimal digits can be typed into the spin edit; anything else reads as out of range.
  const model::CheckResult r = model::CheckIntegerEdit(
      decimal ? typed.trimmed().toStdString() : std::string(), kMinHistory, kMaxHistory, false);
  if (!r) {
    if (messages_)
      messages_->Show(QString::fromStdString(r.message), gui::MsgIcon::Error, gui::MsgButtons::Ok);
    ReopenMaxFilesEdit->setFocus(Qt::OtherFocusReason);
    return false;
  }
  // Starting from the present options carries over any member that has no control in this dialog.
  model::TMainOptions o = options_;
  for (int t = 0; t < kMessageKinds; ++t)
    SuppressFlag(o, t) = !MessageBoxes[static_cast<std::size_t>(t)]->isChecked();
  o.AnalysisEndBeep = EndBeepCheckBox->isChecked();
  o.AnalysisErrorBeep = ErrorBeepCheckBox->isChecked();
  o.SearchNotFoundBeep = SearchBeepCheckBox->isChecked();
  o.ReopenFilePaths = ReopenFilePathsCheckBox->isChecked();
  o.ReopenFileHints = ReopenFileHintsCheckBox->isChecked();
  // Takes the number that was checked, not the spin edit's own value, which can differ from the
  // text while typing is unfinished.
  o.ReopenMaxFiles = typedValue;
  // Assigned in one step after the check has passed, so a refused OK changes nothing here.
  options_ = o;
  return true;
}

// Returning without calling the base keeps the dialog open after a refused OK; other results close
// it unchecked.
void TMainOptionsForm::done(int result) {
  if (result == gui::mrOk && !FormCloseQuery()) return;
  QDialog::done(result);
}

}  // namespace fw::dialogs
