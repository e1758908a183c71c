// The Modify Data dialogs (see modify_forms.h).
#include "fenwix/dialogs/modify_forms.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "fenwix/kit/list_selection.h"
#include "fenwix/kit/worksheet_text.h"
#include "fenwix/model/inputchecks.h"
#include "form_parts.h"

namespace fw::dialogs {
namespace {

using parts::Q;
using parts::SelectedRow;

// Order and count are kept, so row i of a list or radio group filled from this is items[i]. The
// index-based lookups below depend on that.
QStringList ToList(const text::SheetTexts& items) {
  QStringList out;
  for (const text::SheetText& s : items) out << gui::FromWorksheet(s);
  return out;
}

// An edit with its caption in front, on one row.
QLineEdit* AddEditRow(QVBoxLayout* body, QWidget* parent, const QString& caption,
                      const FieldSpec& field) {
  auto* row = new QHBoxLayout();
  auto* label = new QLabel(caption, parent);
  row->addWidget(label);
  QLineEdit* edit = MakeFieldEdit(field, parent);
  // The buddy link ties the caption to its edit for keyboard and accessibility use. The stretch
  // added after the edit takes up the spare width of the row.
  label->setBuddy(edit);
  row->addWidget(edit);
  row->addStretch();
  body->addLayout(row);
  return edit;
}

// The parent owns the list. The object name is set so that the widget can be found by name.
QListWidget* MakeList(const char* name, QAbstractItemView::SelectionMode mode, QWidget* parent) {
  auto* list = new QListWidget(parent);
  list->setObjectName(QString::fromLatin1(name));
  list->setSelectionMode(mode);
  // Only single-selection lists tie the selection to the current item. In a multiple-selection
  // list that would disturb the user's set of marks.
  if (mode == QAbstractItemView::SingleSelection) gui::SelectCurrentItem(list);
  list->setMinimumHeight(160);
  return list;
}

// Looks for the whole text with case respected, so "pH" does not match "PH". With duplicate names
// the first one wins, and a name that is no longer in the list leaves the selection alone.
void SelectByText(QListWidget* list, const text::SheetText& text) {
  const auto found =
      list->findItems(gui::FromWorksheet(text), Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (found.isEmpty()) return;
  found.front()->setSelected(true);
  list->setCurrentItem(found.front());
}

}  // namespace

// ---- Base --------------------------------------------------------------------------

void TModifyDialog::done(int result) {
  // The base done() may run the checks, and a check may call RefuseOrCancel, which raises this
  // flag. Clearing it first means that only a refusal from this very attempt can turn into a
  // cancel.
  cancelAfterRefusal_ = false;
  TSetupDialog::done(result);
  if (cancelAfterRefusal_) {
    // Cleared before closing so that nothing is left over for a later use of the dialog. The
    // second call goes straight to the base class and does not come through this override again.
    cancelAfterRefusal_ = false;
    TSetupDialog::done(gui::mrCancel);
  }
}

void TModifyDialog::showEvent(QShowEvent* event) {
  TSetupDialog::showEvent(event);
  // The user starts in the dialog's value or list, not on its buttons.
  const auto edits = findChildren<QLineEdit*>();
  // A list takes precedence over an edit, so a dialog with both starts in the list. A dialog with
  // neither keeps the focus that the base class gave it.
  const auto lists = findChildren<QListWidget*>();
  if (!lists.isEmpty())
    lists.front()->setFocus(Qt::OtherFocusReason);
  else if (!edits.isEmpty())
    edits.front()->setFocus(Qt::OtherFocusReason);
}

// Shows the error with OK and Cancel. OK keeps the dialog open and hands the control to Refuse;
// Cancel only raises a flag, which done() acts on once the checks have returned. The result is
// false either way, so a check can return this call directly. With no message service the answer
// counts as OK.
bool TModifyDialog::RefuseOrCancel(const char* text, QWidget* control) {
  const int answer = context_.messages
                         ? context_.messages->Show(QString::fromLatin1(text), gui::MsgIcon::Error,
                                                   gui::MsgButtons::OkCancel)
                         : gui::mrOk;
  if (answer == gui::mrOk)
    Refuse(control);
  else
    cancelAfterRefusal_ = true;
  return false;
}

// ---- Value dialogs -----------------------------------------------------------------

TTransPowerForm::TTransPowerForm(const DialogContext& context, QWidget* parent)
    : TModifyDialog(context, QStringLiteral("TTransPowerForm"),
                    QStringLiteral("Power Transformation"), kTransPowerHelpContext, parent) {
  // One table serves twice: FieldOf picks the spec that shapes the edit, and BindFields gets the
  // whole list afterwards, when the edit already exists under the same name.
  const auto table = TransPowerFields();
  Body()->addWidget(new QLabel(QStringLiteral("b = (Xi,j)<sup>p</sup>"), this));
  Body()->addWidget(new QLabel(QStringLiteral("p = 0.0 gives p/a, p = .5 square root etc."), this));
  PowerPValueEdit =
      AddEditRow(Body(), this, QStringLiteral("p = "), FieldOf(table, "PowerPValueEdit"));
  BindFields({table.begin(), table.end()});
}

TRelGeneralForm::TRelGeneralForm(const DialogContext& context, const text::SheetText& rowEntity,
                                 const text::SheetText& colEntity, QWidget* parent)
    : TModifyDialog(context, QStringLiteral("TRelGeneralForm"),
                    QStringLiteral("General Relativization"), kRelGeneralHelpContext, parent) {
  const auto table = RelGeneralFields();
  Body()->addWidget(new QLabel(QStringLiteral("Xij/((sumXj**p)**1/p"), this));
  Body()->addWidget(new QLabel(QStringLiteral("Totals (p=1)"), this));
  Body()->addWidget(new QLabel(QStringLiteral("Sum of squares (p=2)"), this));
  RelPValueEdit = AddEditRow(Body(), this, QStringLiteral("p ="), FieldOf(table, "RelPValueEdit"));
  // The choices come from the caller's row and column entity names, so the wording follows the
  // matrix in use while the item positions stay the same.
  RowColRadioGroup =
      new TRadioGroup(QStringLiteral("RowColRadioGroup"), QStringLiteral("Relativize by"),
                      ToList(EntityItems(rowEntity, colEntity)), this);
  Body()->addWidget(RowColRadioGroup);
  BindFields({table.begin(), table.end()});
}

// The window caption, the formula and the radio group's title are left blank here, and the help
// context comes from the caller, so the form is not tied to one relativization.
TRelOptionsForm::TRelOptionsForm(const DialogContext& context, const text::SheetText& rowEntity,
                                 const text::SheetText& colEntity, int helpContext, QWidget* parent)
    : TModifyDialog(context, QStringLiteral("TRelOptionsForm"), QString(), helpContext, parent) {
  const auto table = RelOptionsFields();
  FormulaLabel = MakeLabel("FormulaLabel", QString(), this);
  Body()->addWidget(FormulaLabel);
  RowColRadioGroup = new TRadioGroup(QStringLiteral("RowColRadioGroup"), QString(),
                                     ToList(EntityItems(rowEntity, colEntity)), this);
  Body()->addWidget(RowColRadioGroup);
  BindFields({table.begin(), table.end()});
}

TMulAddConstantForm::TMulAddConstantForm(const DialogContext& context,
                                         const text::SheetText& rowEntity,
                                         const text::SheetText& colEntity, QWidget* parent)
    : TModifyDialog(context, QStringLiteral("TMulAddConstantForm"),
                    QStringLiteral("Multiply Or Add A Constant"), kMulAddHelpContext, parent) {
  const auto table = MulAddConstantFields();
  ConstantEdit =
      AddEditRow(Body(), this, QStringLiteral("Constant ="), FieldOf(table, "ConstantEdit"));
  // Item 0 multiplies and item 1 adds. The position is what a choice field can store, so
  // reordering the captions would change the meaning of a stored choice.
  MulAddValueRadioGroup = new TRadioGroup(
      QStringLiteral("MulAddValueRadioGroup"), QString(),
      {QStringLiteral("Multiply by constant"), QStringLiteral("Add a constant")}, this);
  Body()->addWidget(MulAddValueRadioGroup);
  RowColRadioGroup = new TRadioGroup(QStringLiteral("RowColRadioGroup"), QStringLiteral("Apply to"),
                                     ToList(EntityItems(rowEntity, colEntity)), this);
  Body()->addWidget(RowColRadioGroup);
  BindFields({table.begin(), table.end()});
}

TDeleteNForm::TDeleteNForm(const DialogContext& context, int maxN, QWidget* parent)
    : TModifyDialog(context, QStringLiteral("TDeleteNForm"),
                    QStringLiteral("Fewer Than N Non-Zero Values"), kDeleteNHelpContext, parent),
      MaxN(maxN) {
  // The spec is built from maxN rather than taken from a fixed table, because the limit depends on
  // the matrix. The same spec both shapes the edit and is bound for its checks.
  const FieldSpec field = DeleteNField(maxN);
  DeleteLabel = MakeLabel("DeleteLabel", QString(), this);
  FewerLabel = MakeLabel("FewerLabel", QStringLiteral("FEWER than N non-zero values."), this);
  Body()->addWidget(DeleteLabel);
  Body()->addWidget(FewerLabel);
  NValueEdit = AddEditRow(Body(), this, QStringLiteral("N ="), field);
  BindFields({field});
}

// ---- Confirmations -----------------------------------------------------------------

TTransArcForm::TTransArcForm(const DialogContext& context, int helpContext, QWidget* parent)
    : TModifyDialog(context, QStringLiteral("TTransArcForm"), QString(), helpContext, parent) {
  auto* formula = new QHBoxLayout();
  formula->addWidget(new QLabel(QStringLiteral("b = 2 / pi * arcsin(Xi, j )"), this));
  // The exponent is a label of its own, aligned to the top so that it looks raised. It starts
  // hidden, which leaves the plain arcsine formula; when shown, the formula reads as the arcsine
  // of the square root.
  SquareLabel = MakeLabel("SquareLabel", QStringLiteral("\u00BD"), this);
  SquareLabel->setAlignment(Qt::AlignTop);
  SquareLabel->hide();
  formula->addWidget(SquareLabel);
  formula->addStretch();
  Body()->addLayout(formula);
  Body()->addWidget(new QLabel(QStringLiteral("Are data between 0 and 1, inclusive?"), this));
  Body()->addWidget(new QLabel(QStringLiteral("If not, select a relativization"), this));
}

TTransposeForm::TTransposeForm(const DialogContext& context, const std::string& matrixName,
                               QWidget* parent)
    : TModifyDialog(context, QStringLiteral("TTransposeForm"),
                    QStringLiteral("Transpose Main Matrix"), kTransposeHelpContext, parent) {
  // The matrix name is put into the text when the dialog is built, so a later change of name is
  // not reflected.
  Label1 = MakeLabel("Label1", Q("Transpose " + matrixName + " Matrix"), this);
  Body()->addWidget(Label1);
}

TShuffleForm::TShuffleForm(const DialogContext& context, QWidget* parent)
    : TModifyDialog(context, QStringLiteral("TShuffleForm"), QStringLiteral("Shuffle Data"),
                    kShuffleHelpContext, parent) {
  // A plain confirmation: no field is bound, so OK has no value of this form to check or store.
  Body()->addWidget(new QLabel(QStringLiteral("Shuffle (randomize) data within columns."), this));
}

// ---- Selection lists ---------------------------------------------------------------

TSelectionListForm::TSelectionListForm(const DialogContext& context, SelectionListKind kind,
                                       const text::SheetTexts& names, std::vector<bool>& marks,
                                       int helpContext, QWidget* parent)
    : TModifyDialog(context,
                    kind == SelectionListKind::Transform ? QStringLiteral("TTransForm")
                    : kind == SelectionListKind::Delete  ? QStringLiteral("TDeleteSForm")
                                                         : QStringLiteral("TMulAddListForm"),
                    QString(),
                    helpContext != 0                       ? helpContext
                    : kind == SelectionListKind::Transform ? kTransListHelpContext
                    : kind == SelectionListKind::Delete    ? kDeleteSHelpContext
                                                           : kMulAddHelpContext,
                    parent),
      kind_(kind),
      marks_(marks) {
  // Gives each name one mark before the loop below indexes them. With five names, three old marks
  // are kept and two unmarked ones added, while eight old marks are cut to five. This changes the
  // caller's vector at once, even if the dialog is later cancelled.
  marks_.resize(names.size(), false);
  auto* columns = new QHBoxLayout();
  auto* left = new QVBoxLayout();
  RowColLabel = MakeLabel("RowColLabel", QString(), this);
  left->addWidget(RowColLabel);
  SpeciesListBox = MakeList("SpeciesListBox", QAbstractItemView::ExtendedSelection, this);
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Creating the item with the list as its parent inserts it immediately. That has to come
    // first, because an item outside a list cannot be selected.
    auto* item = new QListWidgetItem(gui::FromWorksheet(names[i]), SpeciesListBox);
    item->setSelected(marks_[i]);
  }
  left->addWidget(SpeciesListBox);
  columns->addLayout(left);
  auto* right = new QVBoxLayout();
  MarkLabel = MakeLabel("MarkLabel",
                        kind == SelectionListKind::MulAdd ? QStringLiteral("Mark Columns")
                                                          : QStringLiteral("Mark columns"),
                        this);
  right->addWidget(MarkLabel);
  if (kind == SelectionListKind::Transform)
    right->addWidget(new QLabel(QStringLiteral("to transform"), this));
  if (kind == SelectionListKind::Delete)
    right->addWidget(new QLabel(QStringLiteral("to delete"), this));
  if (kind == SelectionListKind::MulAdd) {
    // This label exists only for the MulAdd kind, so code that uses it must know the kind.
    MulAddLabel = MakeLabel("MulAddLabel", QString(), this);
    right->addWidget(MulAddLabel);
  }
  // The Delete kind gets no such button, since ExtraChecks refuses a deletion that marks
  // everything.
  if (kind != SelectionListKind::Delete) {
    MarkAllButton = new QPushButton(QStringLiteral("All Columns"), this);
    MarkAllButton->setObjectName(QStringLiteral("MarkAllButton"));
    connect(MarkAllButton, &QPushButton::clicked, this, [this] { MarkAllButtonClick(); });
    right->addWidget(MarkAllButton);
  }
  right->addStretch();
  columns->addLayout(right);
  Body()->addLayout(columns);
}

// Works because the list allows extended selection. The marks themselves are not touched until
// StoreExtra.
void TSelectionListForm::MarkAllButtonClick() { SpeciesListBox->selectAll(); }

// Each kind needs at least one marked row. Only Delete also has an upper limit: of 12 columns, 11
// may be deleted but not 12. Both refusals let the user cancel the whole dialog from the message.
bool TSelectionListForm::ExtraChecks() {
  const auto marked = SpeciesListBox->selectedItems().size();
  if (marked == 0) return RefuseOrCancel(msg::kNothingSelectedMany, SpeciesListBox);
  // Deleting every row or column would leave a matrix that no analysis can read.
  if (kind_ == SelectionListKind::Delete && marked == SpeciesListBox->count())
    return RefuseOrCancel(msg::kEverythingMarked, SpeciesListBox);
  return true;
}

// Writes every row, selected or not, so marks the user has taken away are cleared as well. The
// loop stops at the shorter of list and vector.
void TSelectionListForm::StoreExtra() {
  for (int i = 0; i < SpeciesListBox->count() && static_cast<std::size_t>(i) < marks_.size(); ++i)
    marks_[static_cast<std::size_t>(i)] = SpeciesListBox->item(i)->isSelected();
}

// ---- Row filter --------------------------------------------------------------------

TDeleteFForm::TDeleteFForm(const DialogContext& context, RowFilterSetup setup,
                           RowFilterMemory memory, QWidget* parent)
    : TModifyDialog(context, QStringLiteral("TDeleteFForm"), QString(), kDeleteFHelpContext,
                    parent),
      FilterMatrix(setup.filterMatrix),
      setup_(std::move(setup)),
      memory_(memory) {
  auto* columns = new QHBoxLayout();
  auto* left = new QVBoxLayout();
  RowColLabel = MakeLabel("RowColLabel", QString(), this);
  left->addWidget(RowColLabel);
  SpeciesListBox = MakeList("SpeciesListBox", QAbstractItemView::SingleSelection, this);
  // The items go in unsorted in column order, because ExtraChecks passes the selected row straight
  // to FilterRows as the column index.
  SpeciesListBox->addItems(ToList(setup_.filterColumns));
  left->addWidget(SpeciesListBox);
  left->addWidget(new QLabel(QStringLiteral("filter column"), this));
  columns->addLayout(left);
  auto* right = new QGridLayout();
  MarkLabel = MakeLabel("MarkLabel", QString(), this);
  right->addWidget(MarkLabel, 0, 0, 1, 2);
  right->addWidget(new QLabel(QStringLiteral("Delete rows with"), this), 1, 0, 1, 2);
  right->addWidget(new QLabel(QStringLiteral("Logic"), this), 2, 0);
  LogicComboBox = new QComboBox(this);
  LogicComboBox->setObjectName(QStringLiteral("LogicComboBox"));
  // The position in this box is the logic code: it goes to FilterRows and into the remembered
  // criterion. The items must therefore keep their order.
  for (const char* item : kFilterLogicItems) LogicComboBox->addItem(QString::fromLatin1(item));
  right->addWidget(LogicComboBox, 2, 1);
  right->addWidget(new QLabel(QStringLiteral("Compare value"), this), 3, 0);
  CompareValueEdit = new QLineEdit(this);
  CompareValueEdit->setObjectName(QStringLiteral("CompareValueEdit"));
  CompareValueEdit->setMaxLength(8);
  // The validator only restrains typing, and the edit owns it. Whether the text is a complete
  // number in range is decided in ExtraChecks.
  CompareValueEdit->setValidator(new KeyFilterValidator(KeyFilter::Real, CompareValueEdit));
  right->addWidget(CompareValueEdit, 3, 1);
  right->setRowStretch(4, 1);
  columns->addLayout(right);
  Body()->addLayout(columns);
  // FormCreate: the remembered criterion.
  SelectByText(SpeciesListBox, text::SheetText::fromBytes(memory_.columnName));
  CompareValueEdit->setText(Q(memory_.compareValue));
  // A remembered code outside 0 to 5, such as -1 or 6, falls back to the first item instead of
  // leaving the box without a choice.
  LogicComboBox->setCurrentIndex(memory_.logic >= 0 && memory_.logic < 6 ? memory_.logic : 0);
}

// Runs from cheap to costly: the column, then the compare value, and only then the load and the
// filtering. The marks are valid for deletion only when this returns true, because a refusal over
// the row count leaves the last result in them.
bool TDeleteFForm::ExtraChecks() {
  const int column = SelectedRow(SpeciesListBox);
  if (column < 0) return RefuseOrCancel(msg::kNothingSelectedOne, SpeciesListBox);
  const std::string text = CompareValueEdit->text().toStdString();
  // The bounds are minus and plus 2 to the 31st power, which a float holds exactly.
  const model::CheckResult check = model::CheckRealEdit(text, false, -2147483648.0f, 2147483648.0f);
  if (!check) {
    ShowError(Q(check.message));
    Refuse(CompareValueEdit);
    return false;
  }
  // Converted only after the check has passed, using the locale's decimal separator, so the
  // comparison uses the number as the user writes it.
  const float against = model::RealOfEdit(text, model::LocaleDecimalSeparator());
  // The target is the caller's own vector, not a copy. The pointer is used without a test, so the
  // setup must supply it.
  std::vector<bool>& marks = *setup_.targetMarks;
  // No mark of an earlier command or try may survive into this deletion.
  marks.assign(static_cast<std::size_t>(setup_.targetRows), false);
  // The matrix is loaded anew on each try. A missing loader gives the same empty result as a
  // failed load.
  auto rows = setup_.loadFilterMatrix ? setup_.loadFilterMatrix() : std::nullopt;
  // The filtering matrix read whole, row for row with the modified one, or nothing is marked.
  if (!rows || rows->size() != marks.size()) {
    // Another column or value could not help here, so the dialog is cancelled rather than kept
    // open for a correction.
    CancelAfterCheck();
    return false;
  }
  const RowFilterResult r = FilterRows(*rows, column, LogicComboBox->currentIndex(), against);
  marks = r.marks;
  // With 10 rows, a count of 0 or 10 is refused and 1 to 9 is accepted. The focus goes to the
  // logic box, as the criterion is what has to change.
  if (r.count == 0) return RefuseOrCancel(msg::kNoRowsMet, LogicComboBox);
  if (r.count == marks.size()) return RefuseOrCancel(msg::kAllRowsMet, LogicComboBox);
  return true;
}

// Needs a selected row, since item() returns null for -1; ExtraChecks has already refused that
// case. The name is turned back from its list form into bytes, the form in which the constructor
// looks it up next time.
void TDeleteFForm::StoreExtra() {
  memory_.columnName =
      gui::NameFromList(SpeciesListBox->item(SelectedRow(SpeciesListBox))->text()).bytes();
  memory_.compareValue = CompareValueEdit->text().left(8).toStdString();
  memory_.logic = LogicComboBox->currentIndex();
}

// ---- Random sample -----------------------------------------------------------------

TRandomSampleForm::TRandomSampleForm(const DialogContext& context, int sampledRows, bool secondOpen,
                                     int secondRows, const text::SheetTexts& secondColumns,
                                     QWidget* parent)
    : TModifyDialog(context, QStringLiteral("TRandomSampleForm"), QStringLiteral("Random Sample"),
                    kRandomSampleHelpContext, parent) {
  // Entry 0 describes the simple count and entry 1 the count for each group. The edits and the
  // binding below both rely on this order.
  const auto fields = RandomSampleFields(sampledRows);
  SimpleOrStratifiedRadioGroup = new TRadioGroup(
      QStringLiteral("SimpleOrStratifiedRadioGroup"), QStringLiteral("Random Sample"),
      {QStringLiteral("Simple"), QStringLiteral("Stratified")}, this);
  Body()->addWidget(SimpleOrStratifiedRadioGroup);
  auto* keep = new QGroupBox(QStringLiteral("Rows To Keep"), this);
  auto* grid = new QGridLayout(keep);
  RowsSimpleLabel = MakeLabel("RowsSimpleLabel", QStringLiteral("Rows"), keep);
  RowsSimpleEdit = MakeFieldEdit(fields[0], keep);
  RowsStratifiedLabel =
      MakeLabel("RowsStratifiedLabel", QStringLiteral("Rows in each group"), keep);
  RowsStratifiedEdit = MakeFieldEdit(fields[1], keep);
  RowsSimpleLabel->setBuddy(RowsSimpleEdit);
  RowsStratifiedLabel->setBuddy(RowsStratifiedEdit);
  grid->addWidget(RowsSimpleLabel, 0, 0);
  grid->addWidget(RowsSimpleEdit, 0, 1);
  grid->addWidget(RowsStratifiedLabel, 1, 0);
  grid->addWidget(RowsStratifiedEdit, 1, 1);
  Body()->addWidget(keep);
  StratificationVariableLabel =
      MakeLabel("StratificationVariableLabel", QStringLiteral("Stratification Variable"), this);
  StratificationVariableListBox =
      MakeList("StratificationVariableListBox", QAbstractItemView::SingleSelection, this);
  Body()->addWidget(StratificationVariableLabel);
  Body()->addWidget(StratificationVariableListBox);
  // The edits are filled here, not from the table: a stored count is shown only when it
  // is below the row count.
  auto belowRows = [](const std::string& stored, int rows) {
    // With 20 rows, "19" and " 5 " pass, while "20" and "abc" do not. Text that is no whole number
    // leaves ok false, so its value is never used.
    bool ok = false;
    const int n = QString::fromStdString(stored).trimmed().toInt(&ok);
    return ok && n < rows;
  };
  const model::AnalysisOptions* o = context.options;
  if (o && !o->RandomSampleOptions.RowsSimple.empty() &&
      belowRows(o->RandomSampleOptions.RowsSimple, sampledRows))
    RowsSimpleEdit->setText(Q(o->RandomSampleOptions.RowsSimple));
  // Stratified sampling takes its groups from the second matrix. Without one, the choice is fixed
  // to Simple and the variable list is hidden, which ExtraChecks later relies on.
  if (secondOpen) {
    if (o && !o->RandomSampleOptions.RowsStatified.empty() &&
        belowRows(o->RandomSampleOptions.RowsStatified, secondRows))
      RowsStratifiedEdit->setText(Q(o->RandomSampleOptions.RowsStatified));
    // Any stored value other than 1, or no options at all, means Simple.
    SimpleOrStratifiedRadioGroup->SetItemIndex(
        o && o->RandomSampleOptions.SimpleOrStratified == 1 ? 1 : 0);
    StratificationVariableListBox->addItems(ToList(secondColumns));
    if (o)
      SelectByText(StratificationVariableListBox,
                   text::SheetText::fromBytes(o->RandomSampleOptions.StratificationVariable));
  } else {
    SimpleOrStratifiedRadioGroup->SetItemIndex(0);
    SimpleOrStratifiedRadioGroup->setEnabled(false);
    StratificationVariableLabel->hide();
    StratificationVariableListBox->hide();
  }
  connect(SimpleOrStratifiedRadioGroup, &TRadioGroup::Click, this,
          [this] { SimpleOrStratifiedClick(); });
  // Called once by hand so that the enabled controls match the initial choice without waiting for
  // a click.
  SimpleOrStratifiedClick();
  // Bound for their checks and write-back only (their texts were set above).
  std::vector<FieldSpec> bound{fields[0], fields[1]};
  bound.push_back({FieldKind::Choice, "SimpleOrStratifiedRadioGroup", "SimpleOrStratified"});
  // Binding may load the stored options into the widgets, which would bring back a count turned
  // away above or a Stratified choice with no second matrix. The prepared values are saved first
  // and put back afterwards.
  const QString simple = RowsSimpleEdit->text(), stratified = RowsStratifiedEdit->text();
  const int kind = SimpleOrStratifiedRadioGroup->ItemIndex();
  BindFields(std::move(bound));
  RowsSimpleEdit->setText(simple);
  RowsStratifiedEdit->setText(stratified);
  SimpleOrStratifiedRadioGroup->SetItemIndex(kind);
}

// Exactly one of the two counts is open for input at a time. The variable list goes with the
// stratified one, and texts in disabled edits are kept, so switching back loses nothing.
void TRandomSampleForm::SimpleOrStratifiedClick() {
  const bool stratified = SimpleOrStratifiedRadioGroup->ItemIndex() == 1;
  RowsSimpleEdit->setEnabled(!stratified);
  RowsSimpleLabel->setEnabled(!stratified);
  RowsStratifiedEdit->setEnabled(stratified);
  RowsStratifiedLabel->setEnabled(stratified);
  StratificationVariableListBox->setEnabled(stratified);
  StratificationVariableLabel->setEnabled(stratified);
}

bool TRandomSampleForm::ExtraChecks() {
  // isHidden() is true only for a widget hidden on purpose, whereas isVisible() would also be
  // false while the dialog itself is not shown. A variable is required only for Stratified.
  if (!StratificationVariableListBox->isHidden() &&
      SimpleOrStratifiedRadioGroup->ItemIndex() == 1 &&
      SelectedRow(StratificationVariableListBox) < 0)
    return RefuseOrCancel(msg::kNothingSelectedOne, StratificationVariableListBox);
  return true;
}

void TRandomSampleForm::StoreExtra() {
  if (!context_.options) return;
  // A disabled edit is written as it stands, a blank one too.
  context_.options->RandomSampleOptions.RowsSimple = RowsSimpleEdit->text().toStdString();
  context_.options->RandomSampleOptions.RowsStatified = RowsStratifiedEdit->text().toStdString();
  // The variable is replaced only for a stratified sample with a selected row. A simple sample
  // therefore leaves the earlier name in place for next time.
  const int row = SelectedRow(StratificationVariableListBox);
  if (SimpleOrStratifiedRadioGroup->ItemIndex() == 1 && row >= 0)
    context_.options->RandomSampleOptions.StratificationVariable =
        gui::NameFromList(StratificationVariableListBox->item(row)->text()).bytes();
}

// ---- Multiplication ----------------------------------------------------------------

TMultiplyTypeForm::TMultiplyTypeForm(const DialogContext& context, const MatrixShape& a,
                                     const MatrixShape& e, QWidget* parent)
    : TModifyDialog(context, QStringLiteral("TMultiplyTypeForm"),
                    QStringLiteral("Multiplication Setup"), kMultiplyHelpContext, parent),
      a_(a) {
  const int stored = context.options ? context.options->MultiplyOptions.MultiplyType : 0;
  // The layout step works out all texts, enabled states and the initial choice from the two shapes
  // and the stored kind; this constructor only applies them. Without options the stored kind
  // counts as 0.
  const MultiplyLayout l = LayoutMultiply(a, e, stored);
  MainLabel = MakeLabel("MainLabel", gui::FromWorksheet(l.mainLabel), this);
  SecondLabel = MakeLabel("SecondLabel", gui::FromWorksheet(l.secondLabel), this);
  Body()->addWidget(MainLabel);
  Body()->addWidget(SecondLabel);
  static constexpr auto kColsNames =
      std::to_array<const char*>({"ColsLabel1", "ColsLabel2", "ColsLabel3"});
  for (std::size_t i = 0; i < 3; ++i) {
    ColsLabels[i] = MakeLabel(kColsNames[i], gui::FromWorksheet(l.colsLabels[i]), this);
    // The first two labels belong to the products that need equal row counts, the third to the one
    // that needs the main columns to equal the second matrix's rows. A greyed label shows which
    // condition fails.
    ColsLabels[i]->setEnabled(i < 2 ? l.sameRows : l.colsRows);
    Body()->addWidget(ColsLabels[i]);
  }
  auto* box = new QGroupBox(QStringLiteral("Multiplication Type"), this);
  box->setObjectName(QStringLiteral("MultTypeGroupBox"));
  auto* boxLayout = new QVBoxLayout(box);
  // The group makes the buttons exclusive and uses the kind as each button's id.
  auto* group = new QButtonGroup(box);
  static constexpr auto kCaptions = std::to_array<const char*>({
      "Calculate A'E and use it to replace E",
      "Calculate A`E, make it main matrix, and use A` as second matrix",
      "Calculate (A`E)`, make it main matrix, and use E` as second matrix",
      "Calculate AE and use it to replace E",
      "Calculate AE and save it as a graph file",
  });
  static_assert(kCaptions.size() == kMultiplyKinds);
  // One index serves the caption, object name, enabled flag, group id and array slot, so all of
  // them must follow the same order of kinds.
  for (int k = 0; k < kMultiplyKinds; ++k) {
    auto* b = new QRadioButton(QString::fromLatin1(kCaptions[static_cast<std::size_t>(k)]), box);
    b->setObjectName(QStringLiteral("MultType%1RadioButton").arg(k));
    b->setEnabled(l.kindEnabled[static_cast<std::size_t>(k)]);
    group->addButton(b, k);
    boxLayout->addWidget(b);
    MultTypeRadioButtons[static_cast<std::size_t>(k)] = b;
  }
  // A negative kind means that none is preselected, and CheckedKind() then returns -1 until the
  // user picks one.
  if (l.checkedKind >= 0)
    MultTypeRadioButtons[static_cast<std::size_t>(l.checkedKind)]->setChecked(true);
  Body()->addWidget(box);
  NormalizeCheckBox =
      new QCheckBox(QStringLiteral("Normalize matrices before multiplication"), this);
  NormalizeCheckBox->setObjectName(QStringLiteral("NormalizeCheckBox"));
  Body()->addWidget(NormalizeCheckBox);
  // The last two captions are only beginnings. Item 1 is completed just below and stays fixed,
  // while item 2 depends on the chosen kind and is rewritten at each click.
  DivideRadioGroup = new TRadioGroup(
      QStringLiteral("DivideRadioGroup"), QStringLiteral("Division After Multiplication"),
      {QStringLiteral("None"), QStringLiteral("By "), QStringLiteral("By ")}, this);
  static_cast<QAbstractButton*>(DivideRadioGroup->Button(1))
      ->setText(gui::FromWorksheet(l.divideByN));
  Body()->addWidget(DivideRadioGroup);
  const auto table = MultiplyFields();
  BindFields({table.begin(), table.end()});
  connect(group, &QButtonGroup::idClicked, this, [this] { MultTypeGroupBoxClick(); });
  // idClicked reports clicks by the user, not setChecked(), so the caption for the preselected
  // kind has to be set by hand.
  MultTypeGroupBoxClick();
}

// Returns the position of the checked button, from 0 up to kMultiplyKinds - 1, or -1 when none is
// checked. Callers have to allow for -1.
int TMultiplyTypeForm::CheckedKind() const {
  for (int k = 0; k < kMultiplyKinds; ++k)
    if (MultTypeRadioButtons[static_cast<std::size_t>(k)]->isChecked()) return k;
  return -1;
}

// Rebuilds the third division caption from the main matrix's shape, kept in a_ for this purpose,
// and the current kind. The kind may still be -1 here.
void TMultiplyTypeForm::MultTypeGroupBoxClick() {
  static_cast<QAbstractButton*>(DivideRadioGroup->Button(2))
      ->setText(gui::FromWorksheet(DivideTotalsItem(a_, CheckedKind())));
}

// The radio buttons are not among the bound fields set up here, so their choice is stored by hand.
// With no button checked the earlier kind stays, and -1 never reaches the unsigned field.
void TMultiplyTypeForm::StoreExtra() {
  const int kind = CheckedKind();
  if (context_.options && kind >= 0)
    context_.options->MultiplyOptions.MultiplyType = static_cast<std::uint16_t>(kind);
}

TMatrixWarningForm::TMatrixWarningForm(const DialogContext& context, const MatrixShape& a,
                                       const MatrixShape& e, QWidget* parent)
    : TModifyDialog(context, QStringLiteral("TMatrixWarningForm"),
                    QStringLiteral("Matrix Incompatibility Warning"), kMultiplyHelpContext,
                    parent) {
  RowsLabel1 = MakeLabel("RowsLabel1", QStringLiteral("The number of rows in the main and"), this);
  RowsLabel2 = MakeLabel("RowsLabel2", QStringLiteral("second matrices must be the same OR"), this);
  TypeLabel1 = MakeLabel("TypeLabel1", QStringLiteral("be the same for "), this);
  Label6 = MakeLabel("Label6", Q(MainSizeLine(a)), this);
  Label7 = MakeLabel("Label7", Q(SecondSizeLine(e)), this);
  TypeLabel2 = MakeLabel("TypeLabel2", QStringLiteral(" is not possible."), this);
  // The labels and the two unnamed lines form one running text of eight lines, so the order of
  // these calls is the reading order.
  Body()->addWidget(RowsLabel1);
  Body()->addWidget(RowsLabel2);
  Body()->addWidget(new QLabel(QStringLiteral("The number of columns in main and the"), this));
  Body()->addWidget(new QLabel(QStringLiteral("number of rows in second matrix must"), this));
  Body()->addWidget(TypeLabel1);
  Body()->addWidget(Label6);
  Body()->addWidget(Label7);
  Body()->addWidget(TypeLabel2);
  // One button closes it: OK is also the cancel button.
  Button2->hide();
}

// Escape counts as OK here, because the warning offers no choice. The call still passes through
// TModifyDialog::done().
void TMatrixWarningForm::reject() { done(gui::mrOk); }

}  // namespace fw::dialogs
