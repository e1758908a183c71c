// The advisor wizard window and its More Information window (see wizard_form.h).
#include "fenwix/dialogs/wizard_form.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <filesystem>

#include "fenwix/kit/desktop_shell.h"
#include "fenwix/platform/files.h"
#include "fenwix/workfiles.h"

namespace fw::dialogs {

namespace fs = std::filesystem;

namespace {

// Each byte becomes one character. The length is passed along, because without it the text would
// end at the first zero byte.
QString Latin(const std::string& s) {
  return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

QPushButton* MakeWizardButton(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(QString::fromLatin1(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

// A whole file's bytes; false when it cannot be read.
bool ReadWhole(const fs::path& path, std::string& bytes) {
  // The error_code overload reports a missing or unreachable path as false instead of throwing.
  // bytes is written only after the read succeeded, so a failure leaves the caller's string alone.
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  auto read = platform::ReadWholeFile(path);
  if (!read) return false;
  bytes = std::move(*read);
  return true;
}

std::string QuestionFileOf(const std::string& programFolder) {
  return (fs::path(programFolder) / files::kQueries).string();
}

}  // namespace

// An empty result means the file can be read. It is read in full for this test, so a file that
// exists but cannot be opened also gives the message.
std::string MissingQuestionFile(const std::string& programFolder) {
  std::string text;
  if (ReadWhole(QuestionFileOf(programFolder), text)) return {};
  return QuestionFileOf(programFolder) + " not found";
}

// ---- More Information -------------------------------------------------------------

TMoreInfoForm::TMoreInfoForm(gui::HelpService* help, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TMoreInfoForm"));
  setWindowTitle(QStringLiteral("More Information"));
  auto* layout = new QVBoxLayout(this);
  RichEdit1 = new QTextEdit(this);
  RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
  RichEdit1->setReadOnly(true);
  RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  layout->addWidget(RichEdit1);
  auto* row = new QHBoxLayout;
  OKButton = MakeWizardButton(this, "OKButton", "OK");
  HelpButton = MakeWizardButton(this, "HelpButton", "&Help");
  row->addStretch();
  row->addWidget(OKButton);
  row->addWidget(HelpButton);
  row->addStretch();
  layout->addLayout(row);
  connect(OKButton, &QPushButton::clicked, this, [this] { done(gui::mrOk); });
  // With a null help the button does nothing. helpContext is looked up at the click, so the value
  // MoreInfoButtonClick sets before showing the window is the one used.
  connect(HelpButton, &QPushButton::clicked, this, [this, help] {
    if (help) help->ShowContext(helpContext);
  });
  resize(480, 340);
}

// ---- The wizard ---------------------------------------------------------------------

TWizardForm::TWizardForm(WizardContext context, QWidget* parent)
    : QDialog(parent), ctx_(std::move(context)) {
  setObjectName(QStringLiteral("TWizardForm"));
  setWindowTitle(QStringLiteral("Advisor Wizard"));
  auto* layout = new QVBoxLayout(this);

  auto* top = new QHBoxLayout;
  NodeLabel = new QLabel(this);
  NodeLabel->setObjectName(QStringLiteral("NodeLabel"));
  NodeLabel->setToolTip(QStringLiteral("Click to show Go To Node"));
  NodeLabel->setCursor(Qt::PointingHandCursor);
  // A QLabel has no clicked signal, so eventFilter turns a mouse release on it into
  // NodeLabelClick.
  NodeLabel->installEventFilter(this);
  StepLabel = new QLabel(this);
  StepLabel->setObjectName(QStringLiteral("StepLabel"));
  top->addWidget(NodeLabel);
  top->addStretch();
  top->addWidget(StepLabel);
  layout->addLayout(top);

  GoToNodeGroup = new QGroupBox(QStringLiteral("Go To Node"), this);
  GoToNodeGroup->setObjectName(QStringLiteral("GoToNodeGroup"));
  GoToNodeGroup->installEventFilter(this);
  auto* go = new QHBoxLayout(GoToNodeGroup);
  GoToNodeEdit = new QLineEdit(GoToNodeGroup);
  GoToNodeEdit->setObjectName(QStringLiteral("GoToNodeEdit"));
  GoToNodeEdit->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), GoToNodeEdit));
  GoButton = MakeWizardButton(GoToNodeGroup, "GoButton", "Go");
  go->addWidget(GoToNodeEdit);
  go->addWidget(GoButton);
  GoToNodeGroup->hide();
  layout->addWidget(GoToNodeGroup);

  QuestionGroup = new QGroupBox(QStringLiteral("Question"), this);
  QuestionGroup->setObjectName(QStringLiteral("QuestionGroup"));
  auto* q = new QVBoxLayout(QuestionGroup);
  QuestionMemo = new QPlainTextEdit(QuestionGroup);
  QuestionMemo->setObjectName(QStringLiteral("QuestionMemo"));
  QuestionMemo->setReadOnly(true);
  QuestionMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
  q->addWidget(QuestionMemo);
  layout->addWidget(QuestionGroup, 1);

  AnswerRadioGroup = new QGroupBox(QStringLiteral("Answer"), this);
  AnswerRadioGroup->setObjectName(QStringLiteral("AnswerRadioGroup"));
  // Created empty here; ShowNode fetches it again with a static_cast, so its type must stay
  // QVBoxLayout.
  new QVBoxLayout(AnswerRadioGroup);
  answerButtons_ = new QButtonGroup(this);
  connect(answerButtons_, &QButtonGroup::idToggled, this, [this](int, bool) { UpdateButtons(); });
  layout->addWidget(AnswerRadioGroup);

  ReferenceBox = new QGroupBox(this);
  ReferenceBox->setObjectName(QStringLiteral("ReferenceBox"));
  auto* ref = new QHBoxLayout(ReferenceBox);
  TitleLabel = new QLabel(QStringLiteral("Reference book:"), ReferenceBox);
  TitleLabel->setObjectName(QStringLiteral("TitleLabel"));
  PageLabel = new QLabel(ReferenceBox);
  PageLabel->setObjectName(QStringLiteral("PageLabel"));
  for (QLabel* l : {TitleLabel, PageLabel}) {
    l->setCursor(Qt::PointingHandCursor);
    l->installEventFilter(this);
  }
  ref->addWidget(TitleLabel);
  ref->addWidget(PageLabel);
  ref->addStretch();
  ReferenceBox->hide();
  layout->addWidget(ReferenceBox);

  auto* nav = new QHBoxLayout;
  BackButton = MakeWizardButton(this, "BackButton", "< &Back");
  NextButton = MakeWizardButton(this, "NextButton", "&Next >");
  StartOverButton = MakeWizardButton(this, "StartOverButton", "&Start Over");
  MoreInfoButton = MakeWizardButton(this, "MoreInfoButton", "More Info");
  for (QPushButton* b : {BackButton, NextButton, StartOverButton, MoreInfoButton})
    nav->addWidget(b);
  layout->addLayout(nav);
  auto* bottom = new QHBoxLayout;
  SaveExitButton = MakeWizardButton(this, "SaveExitButton", "Save && Exit");
  OKButton = MakeWizardButton(this, "OKButton", "OK");
  CancelButton = MakeWizardButton(this, "CancelButton", "Cancel");
  HelpButton = MakeWizardButton(this, "HelpButton", "&Help");
  for (QPushButton* b : {SaveExitButton, OKButton, CancelButton, HelpButton}) bottom->addWidget(b);
  layout->addLayout(bottom);

  connect(NextButton, &QPushButton::clicked, this, &TWizardForm::NextButtonClick);
  connect(BackButton, &QPushButton::clicked, this, &TWizardForm::BackButtonClick);
  connect(StartOverButton, &QPushButton::clicked, this, &TWizardForm::StartOverButtonClick);
  connect(MoreInfoButton, &QPushButton::clicked, this, &TWizardForm::MoreInfoButtonClick);
  connect(GoButton, &QPushButton::clicked, this, &TWizardForm::GoToNodeButtonClick);
  connect(GoToNodeEdit, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
  connect(SaveExitButton, &QPushButton::clicked, this, [this] { done(kWizardSaveExit); });
  connect(OKButton, &QPushButton::clicked, this, [this] { done(gui::mrOk); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { done(gui::mrCancel); });
  connect(HelpButton, &QPushButton::clicked, this, &TWizardForm::HelpButtonClick);
  // Enter and Backspace act on the window whichever control has the focus.
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
  // Created after the loop above, as findChildren would otherwise pick up its controls too, and
  // Enter in that window would press the wizard's Next.
  MoreInfo = new TMoreInfoForm(ctx_.services.help, this);

  resize(560, 480);
  // Must come last: showing the first node writes to controls all over the window and to MoreInfo.
  FormCreate();
}

// Covers a wizard destroyed without done, which otherwise releases the module.
TWizardForm::~TWizardForm() { module_.Release(); }

// Resumes at the caller's node and step when the pointers are set, and otherwise keeps the
// members' values. A question file that cannot be read is only noted in loaded_; FormActivate
// reports it later.
void TWizardForm::FormCreate() {
  steps_.clear();
  if (ctx_.wizardNode) node_ = *ctx_.wizardNode;
  if (ctx_.wizardStep) step_ = *ctx_.wizardStep;
  std::string text;
  loaded_ = ReadWhole(QuestionFileOf(ctx_.programFolder), text);
  if (loaded_) lines_ = model::SplitQueryLines(text);
  WizardUpdate();
  UpdateButtons();
}

void TWizardForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The zero timer lets the show event finish first, so messages from FormActivate come from the
  // event loop and not from within the show.
  if (!activated_) QTimer::singleShot(0, this, [this] { FormActivate(); });
}

// Runs the start-up checks in order: question file, work matrices, module, first module call. The
// first failure ends them and posts a close. A repeated call does no work and just tells whether
// the wizard is still open.
bool TWizardForm::FormActivate() {
  if (activated_) return !closed_;
  // Set before the checks, so another show event during an error message does not start them
  // again.
  activated_ = true;
  if (!loaded_) {
    ShowError(QuestionFileOf(ctx_.programFolder) + " not found");
    PostClose();
    return false;
  }
  std::error_code ec;
  fs::current_path(ctx_.startInFolder, ec);
  if (ctx_.copyWorkMatrices && !ctx_.copyWorkMatrices()) {
    PostClose();
    return false;
  }
  const auto bind = module_.Load(ctx_.programFolder);
  if (bind != model::WizardModule::Bind::Bound) {
    ShowError(model::WizardModule::Message(bind, module_.path()));
    PostClose();
    return false;
  }
  // The opening call passes three zeros; a result of 0 means failure, and the reason is looked for
  // in the error file.
  if (CallModule(0, 0, 0) == 0) {
    DisplayError();
    PostClose();
    return false;
  }
  return true;
}

// Every call to the module goes through here. The current folder belongs to the whole process and
// may have moved since the last call, so it is set each time. state is 0 for opening and answering
// and 1 for closing, and the closing call leaves the error file alone.
std::int32_t TWizardForm::CallModule(std::int32_t node, std::int32_t answer, std::int32_t state) {
  std::error_code ec;
  fs::current_path(ctx_.startInFolder, ec);
  // The error file then tells of this call only.
  if (state == 0) platform::RemoveFile(fs::path(ctx_.startInFolder) / files::kError);
  return module_.Call(node, answer, state);
}

// Queued, so done runs from the event loop after FormActivate has returned false, not in the
// middle of it.
void TWizardForm::PostClose() {
  QMetaObject::invokeMethod(
      this, [this] { done(gui::mrCancel); }, Qt::QueuedConnection);
}

void TWizardForm::ShowError(const std::string& text) {
  if (ctx_.services.messages)
    ctx_.services.messages->Show(Latin(text), gui::MsgIcon::Error, gui::MsgButtons::Ok);
}

// Shows what the last call left in the error file. A missing file, or one with only spaces and
// line ends, falls back to the fixed text.
void TWizardForm::DisplayError() {
  std::error_code ec;
  fs::current_path(ctx_.startInFolder, ec);
  std::string bytes, text;
  if (ReadWhole(fs::path(ctx_.startInFolder) / files::kError, bytes))
    for (const std::string& line : model::SplitQueryLines(bytes)) text += line + "\n";
  if (text.find_first_not_of(" \n") == std::string::npos) text = "Operation failed";
  ShowError(text);
}

// ---- Showing a node -----------------------------------------------------------------

int TWizardForm::ItemIndex() const {
  const auto buttons = answerButtons_->buttons();
  for (int i = 0; i < buttons.size(); ++i)
    if (buttons[i]->isChecked()) return i;
  return -1;
}

void TWizardForm::SetItemIndex(int index) {
  const auto buttons = answerButtons_->buttons();
  if (index >= 0 && index < buttons.size()) buttons[index]->setChecked(true);
}

// buttons() returns a copy, so removing from the group inside the loop does not disturb it. The
// labels are the action lines ShowNode adds. steps_ is not cleared here.
void TWizardForm::ClearAnswers() {
  for (QAbstractButton* b : answerButtons_->buttons()) {
    answerButtons_->removeButton(b);
    delete b;
  }
  for (QLabel* l : AnswerRadioGroup->findChildren<QLabel*>()) delete l;
  answers_.clear();
}

void TWizardForm::ShowNode(const model::QueryNode& node) {
  conclusion_ = node.conclusion;
  QStringList question;
  for (const std::string& line : node.question) question << Latin(line);
  QuestionMemo->setPlainText(question.join(QLatin1Char('\n')));
  helpContext_ = node.helpContext.value_or(kWizardHelpContext);
  // WizardUpdate has hidden the box already, so a node without a page needs no else branch.
  if (node.page) {
    PageLabel->setText(QStringLiteral("See page ") + Latin(*node.page));
    ReferenceBox->show();
  }
  ClearAnswers();
  auto* box = static_cast<QVBoxLayout*>(AnswerRadioGroup->layout());
  for (std::size_t i = 0; i < node.answers.size(); ++i) {
    auto* b = new QRadioButton(Latin(node.answers[i].text), AnswerRadioGroup);
    b->setObjectName(QStringLiteral("Answer%1").arg(i));
    // These buttons did not exist when the constructor installed the filter on the other controls.
    b->installEventFilter(this);
    answerButtons_->addButton(b, static_cast<int>(i));
    box->addWidget(b);
  }
  // A conclusion's actions are listed for reading; their codes are what Run executes.
  for (const model::QueryAction& a : node.actions) {
    auto* l = new QLabel(Latin(a.description.empty() ? a.code : a.description), AnswerRadioGroup);
    box->addWidget(l);
    // Appends, so steps_ must be empty on entry: FormCreate, Back, Start Over and Go clear it
    // first, and Next gets this far only while it is empty.
    steps_.push_back(a.code);
  }
  answers_ = node.answers;
  QStringList more;
  for (const std::string& line : node.moreInfo) more << Latin(line);
  MoreInfo->RichEdit1->setPlainText(more.join(QLatin1Char('\n')));
}

void TWizardForm::WizardUpdate() {
  ReferenceBox->hide();
  NodeLabel->setText(QStringLiteral("Node: %1").arg(node_));
  const model::QueryLookup q = model::FindQueryNode(lines_, node_);
  if (q.found) ShowNode(q.node);
  if (q.errorLine > 0)
    ShowError(model::QueryErrorMessage(q.errorLine, node_,
                                       (fs::path(ctx_.programFolder) / files::kQueries).string()));
}

// Derives captions and enabled states from the members and changes none of them; call it after
// changing node_, step_, back_, steps_ or the node shown.
void TWizardForm::UpdateButtons() {
  GoButton->setEnabled(!GoToNodeEdit->text().isEmpty());
  NextButton->setEnabled(ItemIndex() >= 0 || answers_.empty());
  BackButton->setEnabled(!back_.empty());
  StepLabel->setText(QStringLiteral("Step %1").arg(step_));
  NextButton->setText(steps_.empty() ? QStringLiteral("&Next >") : QStringLiteral("Run"));
  QuestionGroup->setTitle(conclusion_ ? QStringLiteral("Conclusion") : QStringLiteral("Question"));
  AnswerRadioGroup->setTitle(conclusion_ ? QStringLiteral("Action") : QStringLiteral("Answer"));
  SaveExitButton->setEnabled(node_ > 1);
}

// ---- Moving through the tree --------------------------------------------------------

void TWizardForm::NextButtonClick() {
  const int chosen = ItemIndex();
  if (!answers_.empty() && chosen < 0) {
    ShowError("Please select an answer before continuing.");
    return;
  }
  if (!steps_.empty()) {
    done(kWizardRun);
    return;
  }
  if (answers_.empty()) return;  // neither answers nor actions: there is no next node
  // The module is given the answer's target and the zero-based choice, and its result decides the
  // node shown. For the second answer with target 12 the call is (12, 1, 0); if it returns 15,
  // node 15 comes next.
  const std::int32_t next = CallModule(answers_[static_cast<std::size_t>(chosen)].next, chosen, 0);
  // Nothing has been changed yet, so after the message the user is still on the same node with the
  // same answer.
  if (next == 0) {
    DisplayError();
    return;
  }
  // History and choice are filed under the old number, so both lines must come before node_
  // changes.
  back_.push_back(node_);
  visited_[node_] = chosen;
  node_ = next;
  WizardUpdate();
  if (const auto it = visited_.find(node_); it != visited_.end()) SetItemIndex(it->second);
  ++step_;
  UpdateButtons();
}

// Undoes one Next without calling the module. With back_ holding 1, 4 and node 9 shown at step 3,
// it goes to node 4 at step 2 and leaves 1 in back_. visited_ is kept, so the old answer is
// selected again.
void TWizardForm::BackButtonClick() {
  if (back_.empty()) return;
  // Without this a conclusion's actions would survive and the button would still say Run.
  steps_.clear();
  node_ = back_.back();
  back_.pop_back();
  WizardUpdate();
  if (const auto it = visited_.find(node_); it != visited_.end()) SetItemIndex(it->second);
  --step_;
  UpdateButtons();
}

void TWizardForm::StartOverButtonClick() {
  steps_.clear();
  visited_.clear();
  back_.clear();
  node_ = 1;
  step_ = 1;
  WizardUpdate();
  UpdateButtons();
}

void TWizardForm::NodeLabelClick() {
  const bool show = GoToNodeGroup->isHidden();
  GoToNodeGroup->setVisible(show);
  NodeLabel->setToolTip(show ? QStringLiteral("Click to hide Go To Node")
                             : QStringLiteral("Click to show Go To Node"));
  if (show) GoToNodeEdit->setFocus();
}

void TWizardForm::GoToNodeButtonClick() {
  const QString typed = GoToNodeEdit->text();
  bool ok = false;
  const std::int32_t wanted = typed.toInt(&ok);
  // The lookup comes before any change, so a number that is not found keeps the current node and
  // history. A number that does not fit an int, such as 99999999999, skips the search.
  const model::QueryLookup q = ok ? model::FindQueryNode(lines_, wanted) : model::QueryLookup{};
  if (q.found) {
    steps_.clear();
    node_ = wanted;
    step_ = 1;
    visited_.clear();
    back_.clear();
    WizardUpdate();
    UpdateButtons();
  } else if (q.errorLine > 0) {
    ShowError(model::QueryErrorMessage(q.errorLine, node_,
                                       (fs::path(ctx_.programFolder) / files::kQueries).string()));
  } else {
    ShowError("Node " + typed.toStdString() + " not found");
  }
}

void TWizardForm::MoreInfoButtonClick() {
  MoreInfo->helpContext = helpContext_;
  if (ctx_.services.dialogs) ctx_.services.dialogs->Run(*MoreInfo);
}

void TWizardForm::AnalysisBookClick() {
  gui::OpenWebPage(ctx_.services, QString::fromLatin1(kReferenceBookAddress));
}

void TWizardForm::HelpButtonClick() {
  if (ctx_.services.help) ctx_.services.help->ShowContext(helpContext_);
}

// ---- Keys, clicks and closing -------------------------------------------------------

// Enter acts as Next and Backspace as Back, each only when its button is enabled;
// Backspace in the Go To Node field edits the field. Escape closes as OK.
bool TWizardForm::HandleKey(int key) {
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // The key counts as handled even with Next disabled; passed on, Enter could press a default
      // button of the dialog.
      if (NextButton->isEnabled()) NextButtonClick();
      return true;
    case Qt::Key_Backspace:
      if (GoToNodeEdit->hasFocus()) return false;
      if (BackButton->isEnabled()) BackButtonClick();
      return true;
    case Qt::Key_Escape:
      // Through done this sets the caller's node and step back to 1, unlike Cancel, which leaves
      // them as they were.
      done(gui::mrOk);
      return true;
    default:
      return false;
  }
}

void TWizardForm::keyPressEvent(QKeyEvent* event) {
  if (!HandleKey(event->key())) QDialog::keyPressEvent(event);
}

// Watches the child controls; keys the window itself receives go through keyPressEvent. Returning
// true stops the event, so a focused control does not see an Enter or Backspace that HandleKey
// took.
bool TWizardForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress)
    return HandleKey(static_cast<QKeyEvent*>(event)->key()) || QDialog::eventFilter(watched, event);
  if (event->type() == QEvent::MouseButtonRelease) {
    if (watched == NodeLabel || watched == GoToNodeGroup) {
      NodeLabelClick();
      return true;
    }
    if (watched == TitleLabel || watched == PageLabel) {
      AnalysisBookClick();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// QDialog calls this when the window is closed from the title bar; Escape is normally taken by
// HandleKey before it gets here.
void TWizardForm::reject() { done(gui::mrCancel); }

// The closing buttons, Escape and reject all end here. Run and Save & Exit store node and step, OK
// stores 1 for both, and other results leave the caller's values alone. closed_ limits the storing
// and the module's closing call to the first pass.
void TWizardForm::done(int result) {
  if (!closed_) {
    closed_ = true;
    if (result == kWizardRun || result == kWizardSaveExit) {
      if (ctx_.wizardNode) *ctx_.wizardNode = node_;
      if (ctx_.wizardStep) *ctx_.wizardStep = step_;
    } else if (result == gui::mrOk) {
      if (ctx_.wizardNode) *ctx_.wizardNode = 1;
      if (ctx_.wizardStep) *ctx_.wizardStep = 1;
    }
    visited_.clear();
    back_.clear();
    // The closing call needs the module still loaded, so it precedes Release. Its result is
    // ignored.
    if (module_.bound()) CallModule(node_, 0, 1);
    module_.Release();
  }
  QDialog::done(result);
}

}  // namespace fw::dialogs
