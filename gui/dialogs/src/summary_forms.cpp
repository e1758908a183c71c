// The setup dialogs of the Summary menu (see summary_forms.h).
#include "fenwix/dialogs/summary_forms.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "fenwix/dialogs/format_forms.h"
#include "fenwix/dialogs/nms_setup_form.h"
#include "fenwix/kit/worksheet_text.h"

namespace fw::dialogs {
namespace {

// Shared by the three dialogs with a distance list, which so get the same object name and the same
// items from DistanceItems(). Each of them relies on the default caption.
TRadioGroup* DistanceGroup(QWidget* parent,
                           const QString& caption = QStringLiteral("Distance Measure")) {
  return new TRadioGroup(QStringLiteral("DistanceRadioGroup"), caption, DistanceItems(), parent);
}

}  // namespace

// The data type, aggregate, species list and name controls come ready made from
// AddCompactControls, and their pointers are copied into the form's members; only the
// summarization options are built here.
TCompactDataTypeForm::TCompactDataTypeForm(const DialogContext& context, QWidget* parent)
    : TSetupDialog(context, QStringLiteral("TCompactDataTypeForm"),
                   QStringLiteral("Compact Format Setup"), kCompactSummaryHelpContext, parent) {
  // One table feeds both AddCompactControls and BindFields, so the controls are made and bound
  // from the same entries.
  const auto table = CompactSummaryFields();
  const CompactControls c = AddCompactControls(this, Body(), "DataTypeRadioGroup", table);
  DataTypeRadioGroup = c.dataType;
  AggregateCheckBox = c.aggregate;
  SpeciesListCheckBox = c.speciesList;
  RowNameEdit = c.rowName;
  ColNameEdit = c.colName;
  auto* options = new QGroupBox(QStringLiteral("Summarization Options"), this);
  options->setObjectName(QStringLiteral("SummarizationGroupBox"));
  auto* box = new QVBoxLayout(options);
  StatisticalCheckBox = MakeCheckBox("StatisticalCheckBox", "Write statistical summaries", options);
  BreakpointsCheckBox =
      MakeCheckBox("BreakpointsCheckBox", "Separate summary for each break group", options);
  VerificationCheckBox =
      MakeCheckBox("VerificationCheckBox", "Write sample lists for verification", options);
  TreeListCheckBox = MakeCheckBox("TreeListCheckBox", "Write data in list format", options);
  for (QCheckBox* check :
       {StatisticalCheckBox, BreakpointsCheckBox, VerificationCheckBox, TreeListCheckBox})
    box->addWidget(check);
  Body()->addWidget(options);
  // Binding comes after the last control is created, because it loads the stored values into them.
  BindFields({table.begin(), table.end()});
  // Works on the same control set c, but with the fields of CompactSetupFields() instead of the
  // table bound above.
  OfferOtherNames(context, CompactSetupFields(), c);
}

// Only two things depend on the open matrices: the item texts, which are built from the row and
// column entity names, and whether the break down box can be used.
TRowColsForm::TRowColsForm(const DialogContext& context, const MatrixContext& matrices,
                           QWidget* parent)
    : TSetupDialog(context, QStringLiteral("TRowColsForm"), QStringLiteral("Row/Column Summary"),
                   kRowColsHelpContext, parent) {
  QStringList items;
  // Items are added in the order 0, 1, 2, so an item's place in the group matches the number given
  // to RowColItem.
  for (int i = 0; i < 3; ++i)
    items << gui::FromWorksheet(RowColItem(i, matrices.rowEntity, matrices.colEntity));
  RowColOptionRadioGroup =
      new TRadioGroup(QStringLiteral("RowColOptionRadioGroup"), QString(), items, this);
  Body()->addWidget(RowColOptionRadioGroup);
  // Spelled BreakDownCheckbox here but BreakDownCheckBox in TSpeciesListSetupForm. A
  // case-sensitive search finds just one of them, and the object names differ in the same way.
  BreakDownCheckbox =
      MakeCheckBox("BreakDownCheckbox", "Break down by grouping variable from second matrix", this);
  Body()->addWidget(BreakDownCheckbox);
  const auto table = RowColsFields();
  BindFields({table.begin(), table.end()});
  // Loaded first, then greyed without a second matrix: the stored value is kept.
  BreakDownCheckbox->setEnabled(matrices.secondOpen);
}

// OptionRadioGroup takes its two texts from the matrix entity names, while the output choices and
// the cutoff labels are fixed. The second matrix plays no part, so nothing is greyed here.
TOutliersForm::TOutliersForm(const DialogContext& context, const MatrixContext& matrices,
                             QWidget* parent)
    : TSetupDialog(context, QStringLiteral("TOutliersForm"), QStringLiteral("Outlier Analysis"),
                   kOutliersHelpContext, parent) {
  // Fetched before the controls, unlike in TRowColsForm, because CutoffEdit is made from its own
  // table entry.
  const auto table = OutliersFields();
  OptionRadioGroup =
      new TRadioGroup(QStringLiteral("OptionRadioGroup"), QStringLiteral("Outlier Analysis"),
                      {gui::FromWorksheet(OutlierItem(0, matrices.rowEntity, matrices.colEntity)),
                       gui::FromWorksheet(OutlierItem(1, matrices.rowEntity, matrices.colEntity))},
                      this);
  Body()->addWidget(OptionRadioGroup);
  DistanceRadioGroup = DistanceGroup(this);
  Body()->addWidget(DistanceRadioGroup);
  OutlierRadioGroup = new TRadioGroup(
      QStringLiteral("OutlierRadioGroup"), QStringLiteral("Outlier"),
      {QStringLiteral("Graph frequency distribution"), QStringLiteral("Write list of outliers"),
       QStringLiteral("Write ranked list"), QStringLiteral("All the above")},
      this);
  Body()->addWidget(OutlierRadioGroup);
  auto* cutoff = new QHBoxLayout();
  cutoff->addWidget(MakeLabel("CutoffLabel", "Cutoff =", this));
  CutoffEdit = MakeFieldEdit(FieldOf(table, "CutoffEdit"), this);
  cutoff->addWidget(CutoffEdit);
  cutoff->addWidget(MakeLabel("CutoffUnitLabel", "s.d.'s to flag outliers", this));
  cutoff->addStretch();
  Body()->addLayout(cutoff);
  BindFields({table.begin(), table.end()});
}

// The four boxes in the group are independent check boxes, not a radio group, so code numbers,
// code names and full names can be listed together. Aggregating and breaking down are separate
// settings outside that group.
TSpeciesListSetupForm::TSpeciesListSetupForm(const DialogContext& context,
                                             const MatrixContext& matrices, QWidget* parent)
    : TSetupDialog(context, QStringLiteral("TSpeciesListSetupForm"),
                   QStringLiteral("Species Lists Setup"), kSpeciesListSetupHelpContext, parent) {
  AggregateUnitsCheckBox = MakeCheckBox("AggregateUnitsCheckBox", "Aggregate sample units", this);
  Body()->addWidget(AggregateUnitsCheckBox);
  auto* include = new QGroupBox(QStringLiteral("Include In Lists"), this);
  include->setObjectName(QStringLiteral("IncludeGroupBox"));
  auto* box = new QVBoxLayout(include);
  SpeciesNumbersCheckBox = MakeCheckBox("SpeciesNumbersCheckBox", "Species code numbers", include);
  SpeciesNamesCheckBox = MakeCheckBox("SpeciesNamesCheckBox", "Species code names", include);
  FullNamesCheckBox = MakeCheckBox("FullNamesCheckBox", "Full species names", include);
  AbundanceValuesCheckBox = MakeCheckBox("AbundanceValuesCheckBox", "Abundance Values", include);
  for (QCheckBox* c :
       {SpeciesNumbersCheckBox, SpeciesNamesCheckBox, FullNamesCheckBox, AbundanceValuesCheckBox})
    box->addWidget(c);
  Body()->addWidget(include);
  BreakDownCheckBox = MakeCheckBox("BreakDownCheckBox",
                                   "Broken down by grouping variable from second matrix", this);
  Body()->addWidget(BreakDownCheckBox);
  const auto table = SpeciesListSetupFields();
  BindFields({table.begin(), table.end()});
  // Comes after BindFields, as in TRowColsForm: with a stored tick and no second matrix the box
  // shows ticked but grey, and the tick is not lost.
  BreakDownCheckBox->setEnabled(matrices.secondOpen);
}

// Check boxes rather than a radio group, so averages, counts and percentages can be chosen in
// combination.
TAggregateStatisticsForm::TAggregateStatisticsForm(const DialogContext& context, QWidget* parent)
    : TSetupDialog(context, QStringLiteral("TAggregateStatisticsForm"),
                   QStringLiteral("Aggregate Statistics"), kAggregateStatisticsHelpContext,
                   parent) {
  AggregateAveragesCheckBox = MakeCheckBox("AggregateAveragesCheckBox", "Averages", this);
  AggregateCountsCheckBox = MakeCheckBox("AggregateCountsCheckBox", "Counts", this);
  AggregatePercentagesCheckBox = MakeCheckBox("AggregatePercentagesCheckBox", "Percentages", this);
  for (QCheckBox* c :
       {AggregateAveragesCheckBox, AggregateCountsCheckBox, AggregatePercentagesCheckBox})
    Body()->addWidget(c);
  const auto table = AggregateStatisticsFields();
  BindFields({table.begin(), table.end()});
}

// The distance list is the whole dialog. It is the same group as in the other distance dialogs,
// but it is bound through a field table of its own.
TDistanceMeasureForm::TDistanceMeasureForm(const DialogContext& context, QWidget* parent)
    : TSetupDialog(context, QStringLiteral("TDistanceMeasureForm"),
                   QStringLiteral("Species-Area Curves Distance Measure"),
                   kSpeciesAreaDistanceHelpContext, parent) {
  DistanceRadioGroup = DistanceGroup(this);
  Body()->addWidget(DistanceRadioGroup);
  const auto table = SpeciesAreaDistanceFields();
  BindFields({table.begin(), table.end()});
}

// Two radio groups steer other controls: WriteToRadioGroup the spreadsheet box,
// DistanceCorrelationRadioGroup the distance list. The constructor builds everything, loads the
// stored values, connects both handlers and then calls each once to bring the enabled state in
// line.
TWriteDistanceMatrixSetupForm::TWriteDistanceMatrixSetupForm(const DialogContext& context,
                                                             QWidget* parent)
    : TSetupDialog(context, QStringLiteral("TWriteDistanceMatrixSetupForm"),
                   QStringLiteral("Write Distance Matrix"), kWriteDistanceMatrixHelpContext,
                   parent) {
  // These layouts have no parent yet; addLayout below hands left and right to columns, and columns
  // to the body.
  auto* columns = new QHBoxLayout();
  auto* left = new QVBoxLayout();
  auto* right = new QVBoxLayout();
  WriteToRadioGroup =
      new TRadioGroup(QStringLiteral("WriteToRadioGroup"), QStringLiteral("Write To"),
                      {QStringLiteral("Result file"), QStringLiteral("Spreadsheet file"),
                       QStringLiteral("Both files")},
                      this);
  left->addWidget(WriteToRadioGroup);
  SpreadsheetGroupBox = new QGroupBox(QStringLiteral("Spreadsheet"), this);
  SpreadsheetGroupBox->setObjectName(QStringLiteral("SpreadsheetGroupBox"));
  auto* sheet = new QVBoxLayout(SpreadsheetGroupBox);
  IncludeFENWIXHeaderRowsCheckBox = MakeCheckBox("IncludeFENWIXHeaderRowsCheckBox",
                                                 "Include Fenwix header rows", SpreadsheetGroupBox);
  sheet->addWidget(IncludeFENWIXHeaderRowsCheckBox);
  SpreadsheetFileTypeRadioGroup =
      new TRadioGroup(QStringLiteral("SpreadsheetFileTypeRadioGroup"), QStringLiteral("File Type"),
                      {QStringLiteral("*.wk1 (Lotus 1-2-3 spreadsheet)"),
                       QStringLiteral("*.csv (comma-separated values)")},
                      SpreadsheetGroupBox);
  sheet->addWidget(SpreadsheetFileTypeRadioGroup);
  left->addWidget(SpreadsheetGroupBox);
  DistanceCorrelationRadioGroup =
      new TRadioGroup(QStringLiteral("DistanceCorrelationRadioGroup"),
                      QStringLiteral("Distance or Correlation Matrix"),
                      {QStringLiteral("Distance"), QStringLiteral("Correlation")}, this);
  left->addWidget(DistanceCorrelationRadioGroup);
  // Both columns end in a stretch, so the shorter one keeps its groups at the top instead of
  // spreading them out.
  left->addStretch();
  DistanceRadioGroup = DistanceGroup(this);
  right->addWidget(DistanceRadioGroup);
  DistanceMatrixFormatRadioGroup = new TRadioGroup(
      QStringLiteral("DistanceMatrixFormatRadioGroup"), QStringLiteral("Distance Matrix Format"),
      {QStringLiteral("Full matrix"),
       QStringLiteral("List by numbers (row number, column number, value)"),
       QStringLiteral("List by names (row name, column name, value)")},
      this);
  right->addWidget(DistanceMatrixFormatRadioGroup);
  right->addStretch();
  columns->addLayout(left);
  columns->addLayout(right);
  Body()->addLayout(columns);
  const auto table = WriteDistanceMatrixFields();
  // Done before the connects, so loading the values cannot call a handler while other controls
  // still wait for theirs.
  BindFields({table.begin(), table.end()});
  connect(WriteToRadioGroup, &TRadioGroup::Click, this,
          &TWriteDistanceMatrixSetupForm::WriteToRadioGroupClick);
  connect(DistanceCorrelationRadioGroup, &TRadioGroup::Click, this,
          &TWriteDistanceMatrixSetupForm::DistanceCorrelationRadioGroupClick);
  // Nothing has called the handlers so far; without these two calls the loaded choices would not
  // grey anything until the user clicked.
  WriteToRadioGroupClick();
  DistanceCorrelationRadioGroupClick();
}

// SpreadsheetEnabled turns the chosen item into on or off. A Qt child disabled by itself stays
// disabled when its parent is enabled again, so the box and both its controls must get the same
// value.
void TWriteDistanceMatrixSetupForm::WriteToRadioGroupClick() {
  const bool on = SpreadsheetEnabled(WriteToRadioGroup->ItemIndex());
  SpreadsheetGroupBox->setEnabled(on);
  IncludeFENWIXHeaderRowsCheckBox->setEnabled(on);
  SpreadsheetFileTypeRadioGroup->setEnabled(on);
}

// Only greys or frees the list; the chosen measure stays selected and is there again when the list
// is enabled.
void TWriteDistanceMatrixSetupForm::DistanceCorrelationRadioGroupClick() {
  DistanceRadioGroup->setEnabled(DistanceListEnabled(DistanceCorrelationRadioGroup->ItemIndex()));
}

}  // namespace fw::dialogs
