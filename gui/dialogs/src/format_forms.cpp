// The file-type and format dialogs of the import and export commands (see format_forms.h).
#include "fenwix/dialogs/format_forms.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <utility>

#include "fenwix/dialogs/summary_fields.h"

namespace fw::dialogs {
namespace {

// The captions are appended in code order, so a button's index in the radio group is the file
// format code itself: index 2 stands for code 2. TFileTypeForm relies on this when it hands the
// result of PreselectedFormat straight to SetItemIndex.
QStringList FormatItems() {
  QStringList items;
  // FormatInfo's result is dereferenced unchecked, so the codes from 0 to kFileFormatCount - 1
  // need an entry without gaps. A new format takes both an entry and a larger count.
  for (int code = 0; code < kFileFormatCount; ++code)
    items << QString::fromLatin1(FormatInfo(code)->radioItem);
  return items;
}

}  // namespace

TFileTypeForm::TFileTypeForm(const DialogContext& context, const QString& caption, int helpContext,
                             const std::string& lastFile, QWidget* parent)
    : TSetupDialog(context, QStringLiteral("TFileTypeForm"), caption, helpContext, parent) {
  FileFormatRadioGroup = new TRadioGroup(QStringLiteral("FileFormatRadioGroup"),
                                         QStringLiteral("File Format"), FormatItems(), this);
  Body()->addWidget(FileFormatRadioGroup);
  const auto table = FileTypeFields();
  // BindFields receives just the specs, no pointers, so the controls they name must already exist
  // here under matching object names.
  BindFields({table.begin(), table.end()});
  // Set after BindFields, so the format picked from the stored type and the last file is the one
  // shown, whatever the binding put into the group. Without options the group stays as BindFields
  // left it.
  if (context.options)
    FileFormatRadioGroup->SetItemIndex(PreselectedFormat(context.options->FileType, lastFile));
}

// Creates the controls of the compact-format setup and appends them to body in reading order: data
// type, two check boxes, then a grid with the two name edits. The caller names the radio group and
// passes the field table, which must hold entries for RowNameEdit and ColNameEdit. It gets the
// pointers back to copy into its members, and binding to the settings is left to it.
CompactControls AddCompactControls(QWidget* dialog, QVBoxLayout* body, const char* groupName,
                                   std::span<const FieldSpec> table) {
  CompactControls c;
  c.dataType = new TRadioGroup(
      QString::fromLatin1(groupName), QStringLiteral("Data Type"),
      {QStringLiteral("List of individual trees"),
       QStringLiteral("Quantitative (sample x species)"), QStringLiteral("Presence list")},
      dialog);
  body->addWidget(c.dataType);
  c.aggregate = MakeCheckBox("AggregateCheckBox", "Aggregate sample units on entry", dialog);
  c.speciesList = MakeCheckBox("SpeciesListCheckBox", "List species file", dialog);
  body->addWidget(c.aggregate);
  body->addWidget(c.speciesList);
  auto* grid = new QGridLayout();
  QLabel* rowLabel = MakeLabel("RowNameLabel", "Name for rows (eg. plots, stands)", dialog);
  grid->addWidget(rowLabel, 0, 0);
  c.rowName = MakeFieldEdit(FieldOf(table, "RowNameEdit"), dialog);
  rowLabel->setBuddy(c.rowName);
  grid->addWidget(c.rowName, 0, 1);
  QLabel* colLabel = MakeLabel("ColNameLabel", "Name for columns (eg. lichens, species)", dialog);
  grid->addWidget(colLabel, 1, 0);
  c.colName = MakeFieldEdit(FieldOf(table, "ColNameEdit"), dialog);
  colLabel->setBuddy(c.colName);
  grid->addWidget(c.colName, 1, 1);
  body->addLayout(grid);
  return c;
}

// Fills a name edit that is still blank from the field of the same control name in another table,
// so a name stored there is offered here. It judges by the text in the edit and therefore has to
// run after BindFields.
void OfferOtherNames(const DialogContext& context, std::span<const FieldSpec> otherTable,
                     const CompactControls& c) {
  if (!context.options) return;
  // The trimmed text decides: an edit holding just spaces counts as blank and is overwritten, one
  // holding "plots" is kept. Rows and columns are judged separately, so one may be filled and the
  // other left.
  for (auto [edit, control] : {std::pair{c.rowName, "RowNameEdit"}, {c.colName, "ColNameEdit"}})
    if (edit->text().trimmed().isEmpty())
      edit->setText(
          QString::fromStdString(LoadField(FieldOf(otherTable, control), *context.options)));
}

TImportDataTypeForm::TImportDataTypeForm(const DialogContext& context, QWidget* parent)
    : TSetupDialog(context, QStringLiteral("TImportDataTypeForm"),
                   QStringLiteral("Compact Format Setup"), kCompactSetupHelpContext, parent) {
  const auto table = CompactSetupFields();
  // The order of steps matters: the controls are made first, then bound to this form's own table,
  // and the names from CompactSummaryFields come last as a fallback for edits still blank.
  const CompactControls c = AddCompactControls(this, Body(), "DataTypeGroup", table);
  DataTypeGroup = c.dataType;
  AggregateCheckBox = c.aggregate;
  SpeciesListCheckBox = c.speciesList;
  RowNameEdit = c.rowName;
  ColNameEdit = c.colName;
  BindFields({table.begin(), table.end()});
  OfferOtherNames(context, CompactSummaryFields(), c);
}

TTreeDataForm::TTreeDataForm(const DialogContext& context, QWidget* parent)
    : TSetupDialog(context, QStringLiteral("TTreeDataForm"), QStringLiteral("Tree Data"),
                   kTreeDataHelpContext, parent) {
  const auto table = TreeDataFields();
  UnitsRadioGroup = new TRadioGroup(
      QStringLiteral("UnitsRadioGroup"), QStringLiteral("Units For Tree Data"),
      {QStringLiteral("DBH, cm"), QStringLiteral("DBH, in"), QStringLiteral("Basal area, sq. cm"),
       QStringLiteral("Basal area, sq. dm"), QStringLiteral("Basal area, sq. in")},
      this);
  Body()->addWidget(UnitsRadioGroup);
  auto* quadrat = new QHBoxLayout();
  quadrat->addWidget(MakeLabel("QuadratSizeLabel", "Quadrat size in hectares =", this));
  QuadratSizeEdit = MakeFieldEdit(FieldOf(table, "QuadratSizeEdit"), this);
  quadrat->addWidget(QuadratSizeEdit);
  Body()->addLayout(quadrat);
  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  auto* panel = new QVBoxLayout(Panel1);
  ExcludeTreesCheckBox =
      MakeCheckBox("ExcludeTreesCheckBox", "Exclude trees below certain size", Panel1);
  panel->addWidget(ExcludeTreesCheckBox);
  auto* cutoff = new QHBoxLayout();
  cutoff->addWidget(MakeLabel("TreeCutoffLabel", "Tree size cutoff      <", Panel1));
  TreeCutoffEdit = MakeFieldEdit(FieldOf(table, "TreeCutoffEdit"), Panel1);
  cutoff->addWidget(TreeCutoffEdit);
  panel->addLayout(cutoff);
  Body()->addWidget(Panel1);
  BindFields({table.begin(), table.end()});
}

// Starts from the base class's flags, which must run parallel to Fields(), and replaces the flag
// of the cutoff edit by the state of the exclude box: unticked gives false, ticked gives true,
// whatever the base class decided. The other flags pass through unchanged.
std::vector<bool> TTreeDataForm::CheckedFields() const {
  std::vector<bool> checked = TSetupDialog::CheckedFields();
  // The cutoff is found by its control name, not by a fixed index, so the table can be reordered
  // without touching this loop.
  for (std::size_t i = 0; i < Fields().size(); ++i)
    if (std::string_view(Fields()[i].control) == "TreeCutoffEdit")
      checked[i] = ExcludeTreesCheckBox->isChecked();
  return checked;
}

TTreeMainForm::TTreeMainForm(const DialogContext& context, QWidget* parent)
    : TSetupDialog(context, QStringLiteral("TTreeMainForm"),
                   QStringLiteral("Main Matrix Tree Data"), kTreeMainHelpContext, parent) {
  TreeDataRadioGroup = new TRadioGroup(
      QStringLiteral("TreeDataRadioGroup"), QStringLiteral("Tree Data Main Matrix"),
      {QStringLiteral("Use basal areas"), QStringLiteral("Use tree count data")}, this);
  Body()->addWidget(TreeDataRadioGroup);
  const auto table = TreeMainFields();
  BindFields({table.begin(), table.end()});
}

TImportDatabaseForm::TImportDatabaseForm(const DialogContext& context, QWidget* parent)
    : TSetupDialog(context, QStringLiteral("TImportDatabaseForm"),
                   QStringLiteral("List (Database) Format"), kListFormatHelpContext, parent) {
  const auto table = ImportListFields();
  MethodRadioGroup = new TRadioGroup(QStringLiteral("MethodRadioGroup"), QStringLiteral("Method"),
                                     {QStringLiteral("Create species spreadsheet"),
                                      QStringLiteral("Create list format spreadsheet")},
                                     this);
  Body()->addWidget(MethodRadioGroup);
  FirstLineCheckBox = MakeCheckBox("FirstLineCheckBox", "Read field names from first line", this);
  Body()->addWidget(FirstLineCheckBox);
  ContentsGroupBox = new QGroupBox(QStringLiteral("Spreadsheet Contents"), this);
  ContentsGroupBox->setObjectName(QStringLiteral("ContentsGroupBox"));
  auto* grid = new QGridLayout(ContentsGroupBox);
  RowsLabel = MakeLabel("RowsLabel", "Rows are", ContentsGroupBox);
  RowsEdit = MakeFieldEdit(FieldOf(table, "RowsEdit"), ContentsGroupBox);
  ColsLabel = MakeLabel("ColsLabel", "Columns are", ContentsGroupBox);
  ColsEdit = MakeFieldEdit(FieldOf(table, "ColsEdit"), ContentsGroupBox);
  RowsLabel->setBuddy(RowsEdit);
  ColsLabel->setBuddy(ColsEdit);
  grid->addWidget(RowsLabel, 0, 0);
  grid->addWidget(RowsEdit, 0, 1);
  grid->addWidget(ColsLabel, 1, 0);
  grid->addWidget(ColsEdit, 1, 1);
  Body()->addWidget(ContentsGroupBox);
  // The six boxes are independent, so several delimiters can be ticked at once, unlike the radio
  // group of TExportDatabaseForm, where one excludes the others.
  auto* delimiters = new QGroupBox(QStringLiteral("Delimiters"), this);
  delimiters->setObjectName(QStringLiteral("DelimitersGroupBox"));
  auto* column = new QVBoxLayout(delimiters);
  TabCheckBox = MakeCheckBox("TabCheckBox", "Tab", delimiters);
  CommaCheckBox = MakeCheckBox("CommaCheckBox", "Comma", delimiters);
  SemicolonCheckBox = MakeCheckBox("SemicolonCheckBox", "Semicolon", delimiters);
  SpaceCheckBox = MakeCheckBox("SpaceCheckBox", "Space", delimiters);
  DoubleQuotesCheckBox = MakeCheckBox("DoubleQuotesCheckBox", "Double quotes", delimiters);
  SingleQuotesCheckBox = MakeCheckBox("SingleQuotesCheckBox", "Single quotes", delimiters);
  for (QCheckBox* b : {TabCheckBox, CommaCheckBox, SemicolonCheckBox, SpaceCheckBox,
                       DoubleQuotesCheckBox, SingleQuotesCheckBox})
    column->addWidget(b);
  Body()->addWidget(delimiters);
  BindFields({table.begin(), table.end()});
  // Connected after BindFields, so that values set there do not run the handler through these
  // connections. The direct call below then brings the enabled states in line with the loaded
  // values.
  connect(MethodRadioGroup, &TRadioGroup::Click, this, [this] { FirstLineClick(); });
  connect(FirstLineCheckBox, &QCheckBox::toggled, this, [this] { FirstLineClick(); });
  FirstLineClick();
}

// The labels and edits sit inside the contents box and follow its enabled state.
void TImportDatabaseForm::FirstLineClick() {
  const int method = MethodRadioGroup->ItemIndex();
  FirstLineCheckBox->setEnabled(FirstLineEnabled(method));
  // A disabled check box keeps its tick, so the method is passed along with isChecked(); the tick
  // alone would not tell whether the box counts for the chosen method.
  ContentsGroupBox->setEnabled(ContentsEnabled(method, FirstLineCheckBox->isChecked()));
}

TExportDatabaseForm::TExportDatabaseForm(const DialogContext& context, ExportListShape shape,
                                         QWidget* parent)
    : TSetupDialog(
          context, QStringLiteral("TExportDatabaseForm"),
          shape == ExportListShape::Compact ? QStringLiteral("Compact Data Format")
                                            : QStringLiteral("List (Database) Format"),
          shape == ExportListShape::Compact ? kCompactExportHelpContext : kListFormatHelpContext,
          parent) {
  // The controls of both shapes are created in either case, because the single table from
  // ExportListFields is bound for both. What does not apply to a shape is hidden, not left out.
  NumbersRadioGroup =
      new TRadioGroup(QStringLiteral("NumbersRadioGroup"), QStringLiteral("Write Numbers As"),
                      {QStringLiteral("Integers"), QStringLiteral("Real numbers"),
                       QStringLiteral("Scientific notation")},
                      this);
  DelimiterRadioGroup = new TRadioGroup(
      QStringLiteral("DelimiterRadioGroup"), QStringLiteral("Delimiter"),
      {QStringLiteral("Tab"), QStringLiteral("Comma"), QStringLiteral("Space")}, this);
  QuotedStringsCheckBox = MakeCheckBox("QuotedStringsCheckBox", "Quoted strings", this);
  OmitZerosCheckBox = MakeCheckBox("OmitZerosCheckBox", "Omit zeros", this);
  SingleLineCheckBox =
      MakeCheckBox("SingleLineCheckBox", "Single line per row, comma delimited", this);
  auto* grid = new QGridLayout();
  grid->addWidget(NumbersRadioGroup, 0, 0);
  grid->addWidget(DelimiterRadioGroup, 0, 1);
  Body()->addLayout(grid);
  // A hidden widget takes no room in a Qt layout, so hiding the delimiter group leaves the numbers
  // group alone in its row, and the hidden boxes leave no gap at the bottom.
  if (shape == ExportListShape::Compact) {
    DelimiterRadioGroup->hide();
    QuotedStringsCheckBox->hide();
    OmitZerosCheckBox->hide();
    Body()->addWidget(SingleLineCheckBox);  // in the place of the quoted-strings box
    Body()->addWidget(QuotedStringsCheckBox);
    Body()->addWidget(OmitZerosCheckBox);
  } else {
    Body()->addWidget(QuotedStringsCheckBox);
    Body()->addWidget(OmitZerosCheckBox);
    Body()->addWidget(SingleLineCheckBox);
    SingleLineCheckBox->hide();
    // Kept as a flag because isVisible() is false for a child until the dialog itself is shown,
    // and SingleLineCheckBoxClick already runs from this constructor. It has to be cleared before
    // that first call.
    singleLineShown_ = false;
  }
  const auto table = ExportListFields();
  BindFields({table.begin(), table.end()});
  connect(SingleLineCheckBox, &QCheckBox::toggled, this, [this] { SingleLineCheckBoxClick(); });
  SingleLineCheckBoxClick();
}

// Passes both whether the single-line box belongs to this dialog and whether it is ticked, so a
// tick loaded into the hidden box can be told from one the user sees and can change.
void TExportDatabaseForm::SingleLineCheckBoxClick() {
  NumbersRadioGroup->setEnabled(NumbersEnabled(singleLineShown_, SingleLineCheckBox->isChecked()));
}

}  // namespace fw::dialogs
