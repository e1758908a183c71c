// The group-test dialogs (see group_forms.h).
#include "fenwix/dialogs/group_forms.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "fenwix/dialogs/analysis_fields.h"
#include "fenwix/dialogs/dialog_messages.h"
#include "fenwix/dialogs/nms_setup_form.h"
#include "fenwix/kit/list_selection.h"
#include "fenwix/kit/worksheet_text.h"
#include "fenwix/model/paths.h"
#include "fenwix/model/wksheet.h"
#include "fenwix/platform/files.h"
#include "form_parts.h"

namespace fw::dialogs {
namespace {

using parts::Q;
using parts::SelectedRow;
using parts::Table;

// Row i of the list is items[i], which lets WriteChoice use the selected row as an index into the
// column types and TPerMANOVAForm compare the rows of two lists. The form is the parent, while
// column decides where the list is placed.
QListWidget* AddList(TSetupDialog* form, QVBoxLayout* column, const char* name,
                     const text::SheetTexts& items) {
  auto* list = new QListWidget(form);
  list->setObjectName(QString::fromLatin1(name));
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  gui::SelectCurrentItem(list);
  for (const text::SheetText& s : items) list->addItem(gui::FromWorksheet(s));
  column->addWidget(list);
  return list;
}

// Selects the first entry whose worksheet bytes equal name; a later duplicate is not reached.
// Without a match both the current row and the selection are cleared, since Qt keeps them apart.
// SelectedRow then gives -1 and the form's ExtraChecks asks for a choice.
void SelectName(QListWidget* list, const std::string& name) {
  for (int i = 0; i < list->count(); ++i)
    if (gui::NameFromList(list->item(i)->text()).bytes() == name) {
      list->setCurrentRow(i);
      return;
    }
  list->setCurrentRow(-1);
  list->clearSelection();
}

const QString kSelectOne =
    QStringLiteral("You selected 0 variables.\nYou must select exactly ONE variable.");

}  // namespace

// ---- Grouping matrix and variables -----------------------------------------------------

TMRPPGroupingMatrixForm::TMRPPGroupingMatrixForm(const DialogContext& context, QWidget* parent)
    : TSetupDialog(context, QStringLiteral("TMRPPGroupingMatrixForm"),
                   QStringLiteral("Grouping Matrix"), kGroupingMatrixHelpContext, parent) {
  AddRadio("GroupingIndexRadioGroup", QStringLiteral("Define Classes From"),
           {QStringLiteral("Main Matrix"), QStringLiteral("Secondary Matrix")});
  BindFields(Table(GroupingMatrixFields()));
}

TMRPPGroupVariableForm::TMRPPGroupVariableForm(const DialogContext& context,
                                               const GroupingMatrixInfo& matrix,
                                               GroupingChoice& choice, QWidget* parent)
    : TMRPPGroupVariableForm(context, matrix, choice, false, parent) {}

// Serves both the grouping and the blocking dialog: the flag picks the form name, caption, help
// context, label word and stored variable name used for preselection. It is kept in blocking_
// because the checks and the storing differ too.
TMRPPGroupVariableForm::TMRPPGroupVariableForm(const DialogContext& context,
                                               const GroupingMatrixInfo& matrix,
                                               GroupingChoice& choice, bool blocking,
                                               QWidget* parent)
    : TSetupDialog(
          context,
          blocking ? QStringLiteral("TBMRPPGroupVariableForm")
                   : QStringLiteral("TMRPPGroupVariableForm"),
          blocking ? QStringLiteral("Blocking Variable") : QStringLiteral("Grouping Variable"),
          blocking ? kBlockingVariableHelpContext : kGroupVariableHelpContext, parent),
      matrix_(matrix),
      choice_(choice),
      blocking_(blocking) {
  ColLabel = AddLabel("ColLabel", gui::FromWorksheet(matrix.colEntity));
  // "Select ONE GROUPING variable from Second Matrix" reads as one line above the list.
  auto* line = new QHBoxLayout;
  // Appends one named label to the line, so the calls below must stay in reading order. Splitting
  // the sentence gives the word for the variable's role and the matrix name labels of their own.
  const auto part = [&](const char* name, const QString& text) {
    auto* l = new QLabel(text, this);
    l->setObjectName(QString::fromLatin1(name));
    line->addWidget(l);
    return l;
  };
  part("SelectLabel", QStringLiteral("Select ONE"));
  VariableLabel =
      part("VariableLabel", blocking ? QStringLiteral("BLOCKING") : QStringLiteral("GROUPING"));
  part("VariableWordLabel", QStringLiteral("variable"));
  MatrixLabel =
      part("MatrixLabel", QStringLiteral("from ") + Q(matrix.name) + QStringLiteral(" Matrix"));
  line->addStretch();
  Column()->addLayout(line);
  MrppListBox = AddList(this, Column(), "MrppListBox", matrix.colNames);
  if (context.options)
    SelectName(MrppListBox,
               blocking ? context.options->BMRPPVarName.str() : context.options->MRPPVarName.str());
  MrppListBox->setFocus();  // the arrow keys choose a variable at once
}

// Writes the selected column to choice_ and its name to the options. A row must be selected: for
// -1 item() returns null, which is dereferenced here. ExtraChecks makes sure of that before it
// calls this for the blocking form.
void TMRPPGroupVariableForm::WriteChoice() {
  const int row = SelectedRow(MrppListBox);
  const text::SheetText name = gui::NameFromList(MrppListBox->item(row)->text());
  // The type list may be shorter than the name list. With 5 names and 3 types, row 4 gives an
  // empty type and, for a grouping variable, column -1, while row 1 gives its own type and column
  // 1.
  const bool typed = row >= 0 && static_cast<std::size_t>(row) < matrix_.colTypes.size();
  choice_.type = typed ? matrix_.colTypes[static_cast<std::size_t>(row)] : std::string();
  // The blocking form leaves the column as it is and reports just the type through choice_.
  if (!blocking_) choice_.column = typed ? row : -1;
  if (!context_.options) return;
  (blocking_ ? context_.options->BMRPPVarName : context_.options->MRPPVarName) = name.bytes();
}

bool TMRPPGroupVariableForm::ExtraChecks() {
  if (SelectedRow(MrppListBox) < 0) return RefuseOrCancel(kSelectOne, MrppListBox);
  if (!blocking_) return true;
  // The blocking variable is stored before it is compared with the grouping variable.
  WriteChoice();
  // Names are compared when the grouping matrix setting is 1; otherwise the same name is accepted.
  // As WriteChoice has already run, the blocking name stays in the options even when the
  // comparison refuses it.
  if (context_.options && context_.options->MRPPGroupingMatrix == 1 &&
      context_.options->BMRPPVarName == context_.options->MRPPVarName.str())
    return RefuseOrCancel(QStringLiteral("The grouping and blocking variable can not be the same."),
                          MrppListBox);
  return true;
}

// The blocking form has written its choice in ExtraChecks, so this is left to the grouping form.
void TMRPPGroupVariableForm::StoreExtra() {
  if (!blocking_) WriteChoice();
}

TBMRPPGroupVariableForm::TBMRPPGroupVariableForm(const DialogContext& context,
                                                 const GroupingMatrixInfo& matrix,
                                                 GroupingChoice& choice, QWidget* parent)
    : TMRPPGroupVariableForm(context, matrix, choice, true, parent) {}

TGroupCWarningForm::TGroupCWarningForm(const DialogContext& context, QWidget* parent)
    : TSetupDialog(context, QStringLiteral("TGroupCWarningForm"),
                   QStringLiteral("Incompatibility Warning"), kGroupCWarningHelpContext, parent) {
  const char* lines[] = {"This program requires either a",
                         "categorical variable or a class",
                         "variable (such as presence/absence",
                         "or cover classes) as the grouping",
                         "variable. If you use continuous data",
                         "to define groups, those values are",
                         "truncated after the decimal point to",
                         "determine group membership.",
                         "Do you wish to continue?"};
  // Numbering from 1 gives the labels the names Label1 to Label9 in line order. SpeakOfBlocks
  // finds its lines by these names, so adding or moving a line means adjusting the numbers there.
  int i = 1;
  for (const char* line : lines) {
    const std::string name = "Label" + std::to_string(i++);
    AddLabel(name.c_str(), QString::fromLatin1(line));
  }
}

// Rewords the warning for a blocking variable by replacing the three lines that speak of grouping,
// the 4th, 6th and 8th. The labels are used without a null check, so the names given in the
// constructor must stay in step.
void TGroupCWarningForm::SpeakOfBlocks() {
  findChild<QLabel*>(QStringLiteral("Label4"))
      ->setText(QStringLiteral("or cover classes) as the blocking"));
  findChild<QLabel*>(QStringLiteral("Label6"))
      ->setText(QStringLiteral("to define blocks, those values are"));
  findChild<QLabel*>(QStringLiteral("Label8"))
      ->setText(QStringLiteral("determine block membership."));
}

// ---- Setups ------------------------------------------------------------------------------

TMRPPGroupWeightForm::TMRPPGroupWeightForm(const DialogContext& context, QWidget* parent)
    : TSetupDialog(context, QStringLiteral("TMRPPGroupWeightForm"), QStringLiteral("MRPP Setup"),
                   kMrppSetupHelpContext, parent) {
  NewColumn();
  AddRadio("DistanceRadioGroup", QStringLiteral("Distance Measure"), DistanceItems());
  NewColumn();
  AddRadio("OptionRadioGroup", QStringLiteral("Weighting Of Groups"),
           {QStringLiteral("n/sum(n)               (recommended)"), QStringLiteral("n-1/sum(n-1)"),
            QStringLiteral("1/g                       (not recommended)"),
            QStringLiteral("n(n-1)/sum(n(n-1))  (not recommended)")});
  AddCheck("ExcludeCheckBox", QStringLiteral("Exclude one or more groups from comparison"));
  AddCheck("PairwiseCheckBox", QStringLiteral("Make pairwise comparisons"));
  AddCheck("TransformCheckBox", QStringLiteral("Rank transform distance matrix"));
  Column()->addStretch();
  BindFields(Table(MrppSetupFields()));
}

TBMRPPGroupWeightForm::TBMRPPGroupWeightForm(const DialogContext& context, QWidget* parent)
    : TSetupDialog(context, QStringLiteral("TBMRPPGroupWeightForm"),
                   QStringLiteral("Blocked MRPP (MRBP) Setup"), kBmrppSetupHelpContext, parent) {
  // This form offers just two distance measures, so a button's index is not the stored code.
  // BmrppItemOfCode translates on the way in, below, and BmrppCodeOfItem on the way out, in
  // StoreExtra.
  DistanceRadioGroup =
      AddRadio("DistanceRadioGroup", QStringLiteral("Distance Measure"),
               {QStringLiteral("Euclidean (Pythagorean)"), QStringLiteral("Squared Euclidean")});
  AddCheck("AverageCheckBox", QStringLiteral("Average distance function commensuration"));
  AddCheck("MedianCheckBox", QStringLiteral("Median alignment"));
  AddCheck("ExcludeCheckBox", QStringLiteral("Exclude one or more groups from comparison"));
  AddCheck("PairwiseCheckBox", QStringLiteral("Make pairwise comparisons"));
  BindFields(Table(BmrppSetupFields()));
  if (context.options)
    DistanceRadioGroup->SetItemIndex(BmrppItemOfCode(context.options->BMRPPOptions.BMRPPDistance));
}

// With no button chosen the index is negative and the stored distance is left alone; cast to the
// unsigned type, such a value would turn into a large code.
void TBMRPPGroupWeightForm::StoreExtra() {
  if (context_.options && DistanceRadioGroup->ItemIndex() >= 0)
    context_.options->BMRPPOptions.BMRPPDistance =
        static_cast<std::uint16_t>(BmrppCodeOfItem(DistanceRadioGroup->ItemIndex()));
}

TIndicatorSetupForm::TIndicatorSetupForm(const DialogContext& context, QWidget* parent)
    : TSetupDialog(context, QStringLiteral("TIndicatorSetupForm"),
                   QStringLiteral("Indicator Species Analysis Setup"), kIndicatorSetupHelpContext,
                   parent) {
  AddCheck("ExcludeCheckBox", QStringLiteral("Exclude one or more groups"));
  AddCheck("RandomizationTestCheckBox", QStringLiteral("Randomization test"));
  BindFields(Table(IndicatorSetupFields()));
}

TMantelTestForm::TMantelTestForm(const DialogContext& context, QWidget* parent)
    : TSetupDialog(context, QStringLiteral("TMantelTestForm"), QStringLiteral("Mantel Test Setup"),
                   kMantelSetupHelpContext, parent) {
  NewColumn();
  AddRadio("MainDistanceRadioGroup", QStringLiteral("Main Distance Measure"), DistanceItems());
  AddCheck("MainMatrixCheckBox", QStringLiteral("Main matrix is already a distance matrix"));
  NewColumn();
  AddRadio("SecondDistanceRadioGroup", QStringLiteral("Second Distance Measure"), DistanceItems());
  AddCheck("SecondMatrixCheckBox", QStringLiteral("Second matrix is already a distance matrix"));
  NewColumn();
  auto* output = new QGroupBox(QStringLiteral("Output Options"), this);
  output->setObjectName(QStringLiteral("OutputOptionsGroupBox"));
  auto* box = new QVBoxLayout(output);
  // These boxes are made by hand because AddCheck takes no parent and they have to sit inside the
  // output group box. Their pointers are not kept, so the object name is what identifies them to
  // the field table.
  for (const auto& [name, caption] :
       {std::pair{"ListFirstCheckBox", "List first distance matrix"},
        std::pair{"ListSecondCheckBox", "List second distance matrix"},
        std::pair{"WriteListCheckBox", "Write matrices in list format"}}) {
    auto* c = new QCheckBox(QString::fromLatin1(caption), output);
    c->setObjectName(QString::fromLatin1(name));
    box->addWidget(c);
  }
  Column()->addWidget(output);
  AddRadio(
      "RandomizationTestRadioGroup", QStringLiteral("Method For Calculating P-value"),
      {QStringLiteral("Mantel's asymptotic approximation"), QStringLiteral("Randomization test")});
  Column()->addStretch();
  BindFields(Table(MantelSetupFields()));
}

// ---- PERMANOVA ----------------------------------------------------------------------------

TPerMANOVAForm::TPerMANOVAForm(const DialogContext& context, const text::SheetTexts& secondColumns,
                               QWidget* parent)
    : TSetupDialog(context, QStringLiteral("TPerMANOVAForm"), QStringLiteral("PerMANOVA Setup"),
                   kPerMANOVASetupHelpContext, parent) {
  NewColumn();
  AddRadio("DistanceRadioGroup", QStringLiteral("Distance Measure"), DistanceItems());
  DesignRadioGroup =
      AddRadio("DesignRadioGroup", QStringLiteral("Design"),
               {QStringLiteral("One way"), QStringLiteral("Two-way factorial"),
                QStringLiteral("One fixed factor and one level nested"),
                QStringLiteral("Two levels nested"), QStringLiteral("Randomized complete blocks")});
  NewColumn();
  Factor1Label = AddLabel("Factor1Label", QStringLiteral("Factor One"));
  Factor1VariableListBox = AddList(this, Column(), "Factor1VariableListBox", secondColumns);
  NewColumn();
  Factor2Label = AddLabel("Factor2Label", QStringLiteral("Factor Two"));
  Factor2VariableListBox = AddList(this, Column(), "Factor2VariableListBox", secondColumns);
  DesignLabel = new QLabel(this);
  DesignLabel->setObjectName(QStringLiteral("DesignLabel"));
  DesignLabel->setWordWrap(true);
  // Added to the body and not to the current column, so that the design sentence, like the check
  // boxes after it, is not confined to the column of factor two.
  Body()->addWidget(DesignLabel);
  for (const auto& [name, caption] :
       {std::pair{"RandomizationTestCheckBox", "Randomization test"},
        std::pair{"PairwiseCheckBox", "Make pairwise comparisons"},
        std::pair{"WriteFStatisticsCheckBox",
                  "Write F statistics for each permutation (bulky output)"},
        std::pair{"CountUniqueValuesCheckBox",
                  "Count unique values of F (recommended for small data sets)"}}) {
    auto* c = new QCheckBox(QString::fromLatin1(caption), this);
    c->setObjectName(QString::fromLatin1(name));
    Body()->addWidget(c);
  }
  // Connected before BindFields and SelectName, so DesignClick may already run while the settings
  // are being loaded. It reads both lists and both factor labels and writes DesignLabel, so those
  // have to be created above this line.
  connect(DesignRadioGroup, &TRadioGroup::Click, this, [this] { DesignClick(); });
  for (QListWidget* l : {Factor1VariableListBox, Factor2VariableListBox})
    connect(l, &QListWidget::itemSelectionChanged, this, [this] { DesignClick(); });
  BindFields(Table(PerMANOVASetupFields()));
  if (context.options) {
    SelectName(Factor1VariableListBox, context.options->PerMANOVAOptions.PerMANOVAFactor1);
    SelectName(Factor2VariableListBox, context.options->PerMANOVAOptions.PerMANOVAFactor2);
  }
  // Covers the case in which loading changed neither the design nor a selection and so raised no
  // signal; the sentence and the state of factor two would otherwise be unset.
  DesignClick();
}

void TPerMANOVAForm::DesignClick() {
  // Gives the bracketed text for one factor: the selected name, or the label's caption while
  // nothing is selected. A selected "Site" becomes "[Site]", and an untouched first list gives
  // "[Factor One]".
  auto factor = [](QListWidget* list, QLabel* label) {
    const int row = SelectedRow(list);
    return text::joined("[", gui::NameFromList(row < 0 ? label->text() : list->item(row)->text()),
                        "]");
  };
  const int design = DesignRadioGroup->ItemIndex();
  // Index 0 is the one-way design, which has a single factor; a negative index, with no design
  // chosen, greys the second factor as well. ExtraChecks and StoreExtra read the list's enabled
  // state instead of testing the design again.
  Factor2Label->setEnabled(design > 0);
  Factor2VariableListBox->setEnabled(Factor2Label->isEnabled());
  DesignLabel->setText(gui::FromWorksheet(
      PerMANOVADesignSentence(design, factor(Factor1VariableListBox, Factor1Label),
                              factor(Factor2VariableListBox, Factor2Label))));
}

// Factor one is required for whatever design is chosen. Factor two is looked at when its list is
// enabled, so a row still selected in the greyed list neither counts nor clashes with factor one.
bool TPerMANOVAForm::ExtraChecks() {
  const QString nothing = QStringLiteral("Nothing selected.  Select one item in list.");
  const int one = SelectedRow(Factor1VariableListBox);
  if (one < 0) return RefuseOrCancel(nothing, Factor1VariableListBox);
  if (!Factor2VariableListBox->isEnabled()) return true;
  const int two = SelectedRow(Factor2VariableListBox);
  if (two < 0) return RefuseOrCancel(nothing, Factor2VariableListBox);
  // Both lists were filled from the same columns in the same order, so equal rows mean the same
  // variable and no names need comparing.
  if (one == two)
    return RefuseOrCancel(QStringLiteral("Variables can't be the same."), Factor1VariableListBox);
  return true;
}

// Needs the selections ExtraChecks asks for, because item() gives null for row -1. With the second
// list greyed PerMANOVAFactor2 keeps its stored name, ready for a later switch back to a design
// with two factors.
void TPerMANOVAForm::StoreExtra() {
  if (!context_.options) return;
  auto& o = context_.options->PerMANOVAOptions;
  o.PerMANOVAFactor1 =
      gui::NameFromList(Factor1VariableListBox->item(SelectedRow(Factor1VariableListBox))->text())
          .bytes();
  if (Factor2VariableListBox->isEnabled())
    o.PerMANOVAFactor2 =
        gui::NameFromList(Factor2VariableListBox->item(SelectedRow(Factor2VariableListBox))->text())
            .bytes();
}

// ---- Exclude Groups -------------------------------------------------------------------------

namespace {
const QString kCheckMark = QString(QChar(0x2713));
}

TMRPPGroupNumbersForm::TMRPPGroupNumbersForm(const DialogContext& context,
                                             const ExcludeGroupsSetup& setup, QWidget* parent)
    : TSetupDialog(context, QStringLiteral("TMRPPGroupNumbersForm"),
                   QStringLiteral("Exclude Groups"), kExcludeGroupsHelpContext, parent),
      setup_(setup) {
  // The grid, values_ and marks_ run in parallel: row i shows the group text values_[i], and
  // marks_[i] tells whether it is to be excluded. The tick in column 0 merely mirrors marks_, so a
  // change of mark has to go through SetMark to keep the two alike.
  GroupVarName = AddLabel("GroupVarName", gui::FromWorksheet(setup.variable));
  AddLabel("CheckGroupsLabel", QStringLiteral("Check groups"));
  AddLabel("ToExcludeLabel", QStringLiteral("to exclude"));
  GroupsStringGrid = new QTableWidget(this);
  GroupsStringGrid->setObjectName(QStringLiteral("GroupsStringGrid"));
  GroupsStringGrid->setColumnCount(2);
  GroupsStringGrid->horizontalHeader()->hide();
  GroupsStringGrid->verticalHeader()->hide();
  GroupsStringGrid->verticalHeader()->setDefaultSectionSize(16 + 4);
  GroupsStringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  GroupsStringGrid->setTabKeyNavigation(false);  // Tab goes on to the buttons
  GroupsStringGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  GroupsStringGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  GroupsStringGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  GroupsStringGrid->horizontalHeader()->setStretchLastSection(true);
  GroupsStringGrid->setColumnWidth(0, 24);
  // In a Qt item view mouse events arrive at the viewport and key events at the view itself, so
  // the filter has to be installed on both for eventFilter to see clicks and keys.
  GroupsStringGrid->viewport()->installEventFilter(this);
  GroupsStringGrid->installEventFilter(this);
  Column()->addWidget(GroupsStringGrid);
  auto* row = new QHBoxLayout();
  CheckAllButton = new QPushButton(QStringLiteral("Check All"), this);
  CheckAllButton->setObjectName(QStringLiteral("CheckAllButton"));
  UnCheckAllButton = new QPushButton(QStringLiteral("Uncheck All"), this);
  UnCheckAllButton->setObjectName(QStringLiteral("UnCheckAllButton"));
  for (QPushButton* b : {CheckAllButton, UnCheckAllButton}) row->addWidget(b);
  Column()->addLayout(row);
  connect(CheckAllButton, &QPushButton::clicked, this, [this] { CheckAllButtonClick(); });
  connect(UnCheckAllButton, &QPushButton::clicked, this, [this] { UnCheckAllButtonClick(); });

  // The groups: the integer parts of the variable's cells.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const std::optional<GroupValues> read = model::readGroupCodes(setup.matrixFile, setup.column);
  if (!read) {
    // Override cursors form a stack, so both ways out of the reading must take theirs off again.
    // Here this comes before ShowError, so the message does not appear under a wait cursor.
    QApplication::restoreOverrideCursor();
    ShowError(QStringLiteral("Error reading ") + Q(setup.matrixFile));
    // Leaves GroupsLoaded unset and the grid without rows; showEvent sees the flag and closes the
    // dialog with a cancel result.
    return;
  }
  const GroupValues& groups = *read;
  QApplication::restoreOverrideCursor();
  if (groups.truncated && context_.messages)
    context_.messages->Show(
        QStringLiteral("Maximum number of groups is 100.Showing only first 100 found groups"),
        gui::MsgIcon::Warning, gui::MsgButtons::Ok);
  // The groups are kept as text because the saved marks are compared as text. ExtraChecks writes
  // these same strings, so a group must get the same text each time for its mark to be found
  // again.
  for (double v : groups.values) values_.push_back(GroupText(v));
  marks_.assign(values_.size(), false);
  // Without groups the grid still gets one row as a placeholder. That row has no items and no
  // entry in marks_, hence the range checks in Marked and SetMark.
  GroupsStringGrid->setRowCount(std::max<int>(1, static_cast<int>(values_.size())));
  for (int i = 0; i < GroupCount(); ++i) {
    GroupsStringGrid->setItem(i, 0, new QTableWidgetItem(QStringLiteral(" ")));
    GroupsStringGrid->setItem(i, 1, new QTableWidgetItem(Q(values_[static_cast<std::size_t>(i)])));
  }
  GroupsLoaded = true;

  // The marks of the last confirmation for this matrix file and variable.
  if (const auto text = platform::ReadWholeFile(setup.groupsFile)) {
    // A saved mark whose group is no longer among the values is dropped: saved "3" with groups 1,
    // 2 and 4 marks nothing. If the file can't be read, the dialog starts with no marks.
    for (const std::string& g : GroupsFileMarks(*text, setup.matrixFile, setup.variable))
      for (int i = 0; i < GroupCount(); ++i)
        if (values_[static_cast<std::size_t>(i)] == g) {
          SetMark(i, true);
          break;
        }
  }
  if (GroupCount() > 0) GroupsStringGrid->setCurrentCell(0, 1);
  GroupsStringGrid->setFocus();
}

// at() checks the range, so a row outside the groups throws std::out_of_range; -1 becomes a huge
// index in the cast and is caught too.
QString TMRPPGroupNumbersForm::GroupTextAt(int row) const {
  return Q(values_.at(static_cast<std::size_t>(row)));
}

// A row outside the groups counts as unmarked, so callers may pass the -1 a table returns when it
// has no current row.
bool TMRPPGroupNumbersForm::Marked(int row) const {
  return row >= 0 && row < GroupCount() && marks_[static_cast<std::size_t>(row)];
}

void TMRPPGroupNumbersForm::SetMark(int row, bool on) {
  if (row < 0 || row >= GroupCount()) return;  // the empty list's placeholder row
  // The stored mark and the visible tick change together here. The range check above also protects
  // item(), which is null in the placeholder row.
  marks_[static_cast<std::size_t>(row)] = on;
  GroupsStringGrid->item(row, 0)->setText(on ? kCheckMark : QStringLiteral(" "));
}

// A positive value marks the current row, a negative one clears it and 0 toggles: on a marked row,
// 0 clears and 1 leaves it marked. With no current row SetMark ignores the call.
void TMRPPGroupNumbersForm::MarkCurrent(int how) {
  const int row = GroupsStringGrid->currentRow();
  SetMark(row, how > 0 || (how == 0 && !Marked(row)));
}

void TMRPPGroupNumbersForm::CheckAllButtonClick() {
  for (int i = 0; i < GroupCount(); ++i) SetMark(i, true);
}

void TMRPPGroupNumbersForm::UnCheckAllButtonClick() {
  for (int i = 0; i < GroupCount(); ++i) SetMark(i, false);
}

void TMRPPGroupNumbersForm::showEvent(QShowEvent* event) {
  TSetupDialog::showEvent(event);
  // The closing waits for the event loop through a zero timer, since done() called while the
  // dialog is still being shown could come before its modal loop has started. With this as the
  // context, the call is dropped if the dialog is destroyed first.
  if (!GroupsLoaded) QTimer::singleShot(0, this, [this] { done(gui::mrCancel); });
}

// Turns clicks and keys on the grid into marks. Returning true swallows the event, so the table
// does not handle it as well; what is not recognised, such as the arrow keys, goes on to the base
// class and then to the table.
bool TMRPPGroupNumbersForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == GroupsStringGrid->viewport() && event->type() == QEvent::MouseButtonPress) {
    const auto* m = static_cast<QMouseEvent*>(event);
    // The event comes from the viewport, so its y is already in the coordinates rowAt expects. As
    // the table does not get to see the click, the row has to be made current by hand before it is
    // toggled.
    const int row = GroupsStringGrid->rowAt(m->position().toPoint().y());
    if (row >= 0) GroupsStringGrid->setCurrentCell(row, 1);
    MarkCurrent(0);
    return true;
  }
  if (watched == GroupsStringGrid && event->type() == QEvent::KeyPress) {
    const auto* k = static_cast<QKeyEvent*>(event);
    switch (k->key()) {
      case Qt::Key_Space:
        MarkCurrent(0);
        return true;
      case Qt::Key_Plus:
      case Qt::Key_Insert:
        MarkCurrent(1);
        return true;
      case Qt::Key_Minus:
      case Qt::Key_Delete:
        MarkCurrent(-1);
        return true;
      default:
        break;
    }
  }
  return TSetupDialog::eventFilter(watched, event);
}

// Saves the marked groups along with the matrix file and variable, which the constructor passes to
// GroupsFileMarks to find them again. The file is written before the test for an empty set, so
// having no marks is stored too.
bool TMRPPGroupNumbersForm::ExtraChecks() {
  std::vector<std::string> excluded;
  for (int i = 0; i < GroupCount(); ++i)
    if (Marked(i)) excluded.push_back(values_[static_cast<std::size_t>(i)]);
  const std::string text = GroupsFileText(setup_.matrixFile, setup_.variable, excluded);
  // A true result means that the write failed: the error names the file, and the dialog stays open
  // with the grid as the place to go on.
  if (platform::ReplaceFileContents(setup_.groupsFile, text, model::LinksFor(setup_.groupsFile))) {
    ShowError(Q(msg::FileAccessError(setup_.groupsFile)));
    Refuse(GroupsStringGrid);
    return false;
  }
  if (!excluded.empty()) return true;
  // Nothing marked is not accepted outright; RefuseOrCancel shows the text, and its result becomes
  // the result of the check.
  return RefuseOrCancel(
      QStringLiteral("Exclude groups is selected, but no groups are checked to exclude."),
      GroupsStringGrid);
}

}  // namespace fw::dialogs
