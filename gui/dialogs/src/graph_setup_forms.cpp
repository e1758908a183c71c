// The dialogs of the Graph menu and its windows (see graph_setup_forms.h).
#include "fenwix/dialogs/graph_setup_forms.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <initializer_list>
#include <tuple>

#include "fenwix/dialogs/graph_setup_fields.h"
#include "fenwix/kit/worksheet_text.h"
#include "form_parts.h"

namespace fw::dialogs {
namespace {

using parts::Q;

// Entries are added in the order given, so list row i is entries[i]; Find and Selected depend on
// that. In this mode a plain click replaces the selection, and Ctrl or Shift extends it.
QListWidget* MakeMultiList(const char* name, const text::SheetTexts& entries, QWidget* parent) {
  auto* list = new QListWidget(parent);
  list->setObjectName(QString::fromLatin1(name));
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setMinimumHeight(180);
  for (const text::SheetText& e : entries) list->addItem(gui::FromWorksheet(e));
  return list;
}

QPushButton* MakeButton(const char* name, const QString& caption, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

// Walks the rows instead of asking selectedItems(), whose order Qt does not promise, so the result
// is ascending: picking row 4 and then row 1 yields 1, 4. No selection yields an empty vector.
std::vector<int> Selected(const QListWidget* list) {
  std::vector<int> out;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->isSelected()) out.push_back(i);
  return out;
}

}  // namespace

// ---- Select Row/Column For Outline ----------------------------------------------------

TSelectBoxForm::TSelectBoxForm(const DialogContext& context, const text::SheetTexts& rowNames,
                               const text::SheetTexts& colNames, QWidget* parent)
    : TSetupDialog(context, QStringLiteral("TSelectBoxForm"),
                   QStringLiteral("Select Row/Column For Outline"), kSelectBoxHelpContext, parent),
      rowNames_(rowNames),
      colNames_(colNames) {
  auto* columns = new QHBoxLayout();
  // Builds one half of the dialog, a group box with list, find edit and search button, and hands
  // the three controls back through reference parameters bound to the members. The buttons are
  // connected after both calls, since the member pointers are set by then.
  auto box = [this, columns](const char* boxName, const QString& caption, const char* listName,
                             const text::SheetTexts& names, const char* findLabel,
                             const char* editName, const char* buttonName, QListWidget*& list,
                             QLineEdit*& edit, QPushButton*& button) {
    auto* group = new QGroupBox(caption, this);
    group->setObjectName(QString::fromLatin1(boxName));
    auto* v = new QVBoxLayout(group);
    list = MakeMultiList(listName, names, group);
    v->addWidget(list);
    v->addWidget(new QLabel(QString::fromLatin1(findLabel), group));
    auto* row = new QHBoxLayout();
    edit = new QLineEdit(group);
    edit->setObjectName(QString::fromLatin1(editName));
    button = MakeButton(buttonName, QStringLiteral("Search"), group);
    row->addWidget(edit);
    row->addWidget(button);
    v->addLayout(row);
    columns->addWidget(group);
  };
  box("RowsGroupBox", QStringLiteral("Rows"), "RowsListBox", rowNames_, "Find Row:", "FindRowEdit",
      "FindRowButton", RowsListBox, FindRowEdit, FindRowButton);
  box("ColsGroupBox", QStringLiteral("Columns"), "ColsListBox", colNames_,
      "Find Column:", "FindColEdit", "FindColButton", ColsListBox, FindColEdit, FindColButton);
  Body()->addLayout(columns);
  connect(FindRowButton, &QPushButton::clicked, this, [this] { FindRowButtonClick(); });
  connect(FindColButton, &QPushButton::clicked, this, [this] { FindColButtonClick(); });
}

// Adds the entry matching the typed text to the selection and scrolls to it. Blank text is ignored
// without a message; an unmatched name brings the not-found message and puts the focus back in the
// edit. Trimming serves the blank test alone, so the search gets the text as typed.
void TSelectBoxForm::Find(QListWidget* list, QLineEdit* edit, const text::SheetTexts& names) {
  const QString typed = edit->text();
  if (typed.trimmed().isEmpty()) return;
  // The names are the worksheets' bytes: a name typed is sought in that set.
  if (const auto at = FindListEntry(names, gui::ToWorksheet(typed).text)) {
    // The position found in names serves directly as the list row, which holds because the list
    // was filled from the same names in the same order.
    QListWidgetItem* item = list->item(static_cast<int>(*at));
    item->setSelected(true);  // in addition to the entries already selected
    list->scrollToItem(item);
    return;
  }
  if (context_.messages)
    context_.messages->Show(Q(msg::NotFound(typed.toStdString())), gui::MsgIcon::Error,
                            gui::MsgButtons::Ok);
  edit->setFocus();
}

void TSelectBoxForm::FindRowButtonClick() { Find(RowsListBox, FindRowEdit, rowNames_); }
void TSelectBoxForm::FindColButtonClick() { Find(ColsListBox, FindColEdit, colNames_); }
std::vector<int> TSelectBoxForm::SelectedRows() const { return Selected(RowsListBox); }
std::vector<int> TSelectBoxForm::SelectedCols() const { return Selected(ColsListBox); }

// One selected entry in either list is enough: a row without a column passes, and so does the
// reverse. With both lists empty the message is shown and the dialog refuses.
bool TSelectBoxForm::ExtraChecks() {
  if (!SelectedRows().empty() || !SelectedCols().empty()) return true;
  ShowError(QString::fromLatin1(msg::kNothingSelected));
  return false;
}

// ---- Scatterplot Matrix ---------------------------------------------------------------

TScatterMatrixSetupForm::TScatterMatrixSetupForm(const DialogContext& context,
                                                 const ScatterMatrixSource& main,
                                                 const ScatterMatrixSource& second,
                                                 graph::TScatterMatrixRecord& record,
                                                 QWidget* parent)
    : TSetupDialog(context, QStringLiteral("TScatterMatrixSetupForm"),
                   QStringLiteral("Scatterplot Matrix"), kScatterMatrixHelpContext, parent),
      record_(record),
      mainRows_(main.rows),
      secondRows_(second.rows) {
  // The second matrix's variables join the main matrix's only when the rows correspond.
  const bool mainOn = main.open;
  // With both matrices open and equal rows, both boxes are on; with differing rows the second is
  // off and the main one stays on. If the main matrix is closed there is nothing to correspond
  // with, so an open second matrix is offered by itself.
  const bool secondOn = second.open && (!mainOn || main.rows == second.rows);
  auto* columns = new QHBoxLayout();
  auto box = [this, columns](int tag, const char* boxName, const QString& caption,
                             const char* listName, const text::SheetTexts& names, bool on,
                             const char* prefix) {
    auto* group = new QGroupBox(caption, this);
    group->setObjectName(QString::fromLatin1(boxName));
    auto* v = new QVBoxLayout(group);
    // A box that is off gets an empty list, not just a grey one, so Choice finds no selected
    // variables in it.
    QListWidget* list = MakeMultiList(listName, on ? names : text::SheetTexts{}, group);
    v->addWidget(list);
    const std::string p(prefix);
    // The temporary behind c_str() lasts until the end of the statement, which suffices because
    // MakeButton turns the name into a QString before returning. The prefix "Main" gives the
    // object name "MainSelectAllButton".
    QPushButton* all =
        MakeButton((p + "SelectAllButton").c_str(), QStringLiteral("Select All"), group);
    QPushButton* none =
        MakeButton((p + "SelectNoneButton").c_str(), QStringLiteral("Select None"), group);
    QPushButton* invert =
        MakeButton((p + "InvertButton").c_str(), QStringLiteral("Invert Selection"), group);
    for (QPushButton* b : {all, none, invert}) {
      b->setProperty("Tag", tag);
      v->addWidget(b);
    }
    // The tag is captured by value because this lambda's parameters are gone by the time a button
    // is clicked. It is 0 for the main matrix and 1 for the second, the same numbers ListOf and
    // Choice take.
    connect(all, &QPushButton::clicked, this, [this, tag] { SelectAllBtnClick(tag); });
    connect(none, &QPushButton::clicked, this, [this, tag] { SelectNoneBtnClick(tag); });
    connect(invert, &QPushButton::clicked, this, [this, tag] { InvertSelectionBtnClick(tag); });
    // The box and its three buttons are greyed together.
    group->setEnabled(on);
    // Disabling the group already greys its children; disabling the buttons themselves as well
    // keeps them off even if the group alone were enabled later.
    for (QPushButton* b : {all, none, invert}) b->setEnabled(on);
    columns->addWidget(group);
    // The order must match the two std::tie calls below. The three buttons share one type, so
    // swapping two of them would compile and give the members the wrong buttons.
    return std::tuple{group, list, all, none, invert};
  };
  std::tie(MainMatrixGroupBox, MainMatrixListBox, MainSelectAllButton, MainSelectNoneButton,
           MainInvertButton) = box(0, "MainMatrixGroupBox", QStringLiteral("Main Matrix"),
                                   "MainMatrixListBox", main.columns, mainOn, "Main");
  std::tie(SecondMatrixGroupBox, SecondMatrixListBox, SecondSelectAllButton, SecondSelectNoneButton,
           SecondInvertButton) = box(1, "SecondMatrixGroupBox", QStringLiteral("Second Matrix"),
                                     "SecondMatrixListBox", second.columns, secondOn, "Second");
  Body()->addLayout(columns);
  QLabel* note =
      AddLabel("NoteLabel", QStringLiteral("Select between 3 \nand 10 variables to \nplot."));
  note->setAlignment(Qt::AlignHCenter);
}

void TScatterMatrixSetupForm::SelectAllBtnClick(int tag) { ListOf(tag)->selectAll(); }
void TScatterMatrixSetupForm::SelectNoneBtnClick(int tag) { ListOf(tag)->clearSelection(); }

// Flips the items one by one; in an extended-selection list setSelected leaves the other items
// alone. With three entries and the first selected, the second and third end up selected.
void TScatterMatrixSetupForm::InvertSelectionBtnClick(int tag) {
  QListWidget* list = ListOf(tag);
  for (int i = 0; i < list->count(); ++i) list->item(i)->setSelected(!list->item(i)->isSelected());
}

// Pairs the 0-based row of a selected item with its name, read back from the list text, in
// ascending row order. Rows is filled from the matrix the tag stands for, even when nothing is
// selected.
graph::ScatterMatrixChoice TScatterMatrixSetupForm::Choice(int tag) const {
  graph::ScatterMatrixChoice c;
  const QListWidget* list = ListOf(tag);
  for (int i : Selected(list)) c.Selected.emplace_back(i, gui::NameFromList(list->item(i)->text()));
  c.Rows = tag == 0 ? mainRows_ : secondRows_;
  return c;
}

// Leaves the verdict on both selections to ChooseScatterMatrixVariables, which also receives
// record_. A returned text is the reason for refusing and is shown as the error; no text lets the
// dialog go on.
bool TScatterMatrixSetupForm::ExtraChecks() {
  if (const auto error = graph::ChooseScatterMatrixVariables(record_, Choice(0), Choice(1))) {
    ShowError(Q(*error));
    return false;
  }
  return true;
}

// ---- Distributions ----------------------------------------------------------------------

TDistributionsForm::TDistributionsForm(const DialogContext& context,
                                       const text::SheetTexts& quantitative, QWidget* parent)
    : TSetupDialog(context, QStringLiteral("TDistributionsForm"), QStringLiteral("Distributions"),
                   kDistributionsHelpContext, parent) {
  const auto table = DistributionsFields();
  auto* grid = new QGridLayout();
  grid->addWidget(MakeLabel("VariableLabel", QStringLiteral("Variable"), this), 0, 0);
  VariableComboBox = new QComboBox(this);
  VariableComboBox->setObjectName(QStringLiteral("VariableComboBox"));
  for (const text::SheetText& name : quantitative)
    VariableComboBox->addItem(gui::FromWorksheet(name));
  grid->addWidget(VariableComboBox, 1, 0);
  curveStepsLabel_ = MakeLabel("CurveStepsLabel", QStringLiteral("Curve steps"), this);
  grid->addWidget(curveStepsLabel_, 0, 1);
  CurveStepsEdit = MakeFieldEdit(FieldOf(table, "CurveStepsEdit"), this);
  grid->addWidget(CurveStepsEdit, 1, 1);
  grid->setColumnStretch(2, 1);
  Body()->addLayout(grid);

  DistributionTypeRadioGroup = new TRadioGroup(
      QStringLiteral("DistributionTypeRadioGroup"), QStringLiteral("Distribution Type"),
      {QStringLiteral("Continuous"), QStringLiteral("Discrete ")}, this);
  Body()->addWidget(DistributionTypeRadioGroup);

  LognormalDistributionGroupBox =
      new QGroupBox(QStringLiteral("Constant For Lognormal Distribution"), this);
  LognormalDistributionGroupBox->setObjectName(QStringLiteral("LognormalDistributionGroupBox"));
  auto* lognormal = new QVBoxLayout(LognormalDistributionGroupBox);
  lognormal->addWidget(
      MakeLabel("LogLabel", QStringLiteral("log(x + constant)"), LognormalDistributionGroupBox));
  LognormalMethodRadioGroup = new TRadioGroup(
      QStringLiteral("LognormalMethodRadioGroup"), QStringLiteral("Method"),
      {QStringLiteral("Automatic"), QStringLiteral("Manual")}, LognormalDistributionGroupBox);
  lognormal->addWidget(LognormalMethodRadioGroup);
  auto* constant = new QHBoxLayout();
  constantLabel_ =
      MakeLabel("ConstantLabel", QStringLiteral("Constant ="), LognormalDistributionGroupBox);
  ConstantEdit = MakeFieldEdit(FieldOf(table, "ConstantEdit"), LognormalDistributionGroupBox);
  constant->addWidget(constantLabel_);
  constant->addWidget(ConstantEdit);
  constant->addStretch();
  lognormal->addLayout(constant);
  Body()->addWidget(LognormalDistributionGroupBox);

  auto* fixed = new QHBoxLayout();
  fixedPercentLabel_ = MakeLabel(
      "FixedPercentLabel", QStringLiteral("Percent of range, fixed width for Kernel 4 "), this);
  DistributionsFixedPercentEdit =
      MakeFieldEdit(FieldOf(table, "DistributionsFixedPercentEdit"), this);
  fixed->addWidget(fixedPercentLabel_);
  fixed->addWidget(DistributionsFixedPercentEdit);
  fixed->addStretch();
  Body()->addLayout(fixed);

  // Room for an 8-character name in the list; the edits as wide as what they take.
  VariableComboBox->setMinimumContentsLength(10);
  // With this policy the width follows the minimum contents length set above and not the longest
  // entry, so long variable names do not stretch the dialog.
  VariableComboBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // Three digits of slack are added to the maximum length: an edit that takes 6 characters becomes
  // as wide as 9 zeros in its own font.
  for (QLineEdit* e : {CurveStepsEdit, ConstantEdit, DistributionsFixedPercentEdit})
    e->setFixedWidth(
        e->fontMetrics().horizontalAdvance(QString(e->maxLength() + 3, QLatin1Char('0'))));
  BindFields({table.begin(), table.end()});
  // One name is chosen whatever the setting holds; of several, the one last analysed.
  if (quantitative.size() == 1) {
    VariableComboBox->setCurrentIndex(0);
  } else {
    const text::SheetText last = text::SheetText::fromBytes(
        context.options ? context.options->DistributionsOptions.DistributionVariable : "");
    // Qt makes the first entry of a combo box current when it is added, so the index has to be set
    // explicitly. findText returns -1 if the stored name is not among the variables; nothing is
    // chosen then, and EarlyChecks asks for a variable. Case counts: "pH" does not match "PH".
    VariableComboBox->setCurrentIndex(VariableComboBox->findText(
        gui::FromWorksheet(last), Qt::MatchExactly | Qt::MatchCaseSensitive));
  }
  // Both groups share one handler because the enabled states depend on both indexes together. The
  // direct call at the end applies it to the values loaded by BindFields.
  connect(DistributionTypeRadioGroup, &TRadioGroup::Click, this,
          &TDistributionsForm::RadioGroupClick);
  connect(LognormalMethodRadioGroup, &TRadioGroup::Click, this,
          &TDistributionsForm::RadioGroupClick);
  RadioGroupClick();
}

// Works out the enabled states from the two radio indexes. The constant's edit and label sit
// inside the lognormal box, so they are greyed whenever that box is, even if on.constant is true;
// StoreExtra sees this through isEnabled().
void TDistributionsForm::RadioGroupClick() {
  const DistributionsEnabling on = DistributionsEnabled(DistributionTypeRadioGroup->ItemIndex(),
                                                        LognormalMethodRadioGroup->ItemIndex());
  LognormalDistributionGroupBox->setEnabled(on.continuous);
  LognormalMethodRadioGroup->setEnabled(on.continuous);
  for (QWidget* w : std::initializer_list<QWidget*>{
           CurveStepsEdit, curveStepsLabel_, DistributionsFixedPercentEdit, fixedPercentLabel_})
    w->setEnabled(on.continuous);
  ConstantEdit->setEnabled(on.constant);
  constantLabel_->setEnabled(on.constant);
}

void TDistributionsForm::showEvent(QShowEvent* event) {
  // Room for the matrix's name in the caption beside the title bar's buttons.
  const int wanted = fontMetrics().horizontalAdvance(windowTitle()) * 5 / 4 + 200;
  // Widens a window that is too narrow and does not shrink a wide one. A caption 400 pixels wide
  // asks for 400 * 5 / 4 + 200 = 700. Measuring at show time lets a caption set after construction
  // count.
  if (width() < wanted) resize(wanted, height());
  TSetupDialog::showEvent(event);
}

bool TDistributionsForm::EarlyChecks() {
  if (VariableComboBox->currentIndex() < 0) {
    ShowError(QString::fromLatin1(msg::kNoDistributionVariable));
    Refuse(VariableComboBox);
    return false;
  }
  // StoreExtra puts the settings of greyed edits back from this copy, so it has to be taken before
  // the bound fields are written to the options.
  if (context_.options) before_ = context_.options->DistributionsOptions;
  return true;
}

// Stores what the field table does not cover: the chosen variable's name, and the old values of
// greyed edits taken from before_. It relies on EarlyChecks having filled before_ and on the bound
// fields having been stored already; run earlier, its restored values would be overwritten.
void TDistributionsForm::StoreExtra() {
  if (!context_.options) return;
  model::TDistributionsOptions& o = context_.options->DistributionsOptions;
  o.DistributionVariable = gui::NameFromList(VariableComboBox->currentText()).bytes();
  // A greyed edit leaves its setting as it was, whatever it shows.
  if (!CurveStepsEdit->isEnabled()) o.CurveSteps = before_.CurveSteps;
  if (!ConstantEdit->isEnabled()) o.LognormalConstant = before_.LognormalConstant;
  if (!DistributionsFixedPercentEdit->isEnabled()) o.FixedPercent = before_.FixedPercent;
}

}  // namespace fw::dialogs
