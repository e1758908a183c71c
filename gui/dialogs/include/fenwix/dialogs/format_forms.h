// The dialogs of the import and export commands: the file-type dialog, the compact-format
// import setup with its two tree-data dialogs, and the list-format (database) dialogs of
// import and export, the latter also in its compact-export shape. Each edits its variables
// of the settings record through its field table (import_export_fields.h); the callers set
// captions and help contexts where the commands say so.
#pragma once

#include "fenwix/dialogs/import_export_fields.h"
#include "fenwix/dialogs/setup_dialog.h"

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace fw::dialogs {

// "File Format": the workbook row stays visible but disabled until workbooks are read.
class TFileTypeForm final : public TSetupDialog {
  Q_OBJECT

 public:
  // `lastFile`: the file last imported or exported; ".xls" preselects the workbook format.
  TFileTypeForm(const DialogContext& context, const QString& caption, int helpContext,
                const std::string& lastFile, QWidget* parent = nullptr);
  TRadioGroup* FileFormatRadioGroup = nullptr;
};

// The controls both compact-format setup dialogs (import and summary) show in their
// body: the data-type group named `groupName`, the aggregate and species-list boxes,
// and the row and column name edits of `table`.
struct CompactControls {
  TRadioGroup* dataType = nullptr;
  QCheckBox* aggregate = nullptr;
  QCheckBox* speciesList = nullptr;
  QLineEdit* rowName = nullptr;
  QLineEdit* colName = nullptr;
};
CompactControls AddCompactControls(QWidget* dialog, QVBoxLayout* body, const char* groupName,
                                   std::span<const FieldSpec> table);
// The compact-data import and summary keep their own row and column names; an empty one
// starts from the other dialog's (`otherTable`), so that names typed in one are offered in
// the other.
void OfferOtherNames(const DialogContext& context, std::span<const FieldSpec> otherTable,
                     const CompactControls& c);

class TImportDataTypeForm final : public TSetupDialog {
  Q_OBJECT

 public:
  explicit TImportDataTypeForm(const DialogContext& context, QWidget* parent = nullptr);
  TRadioGroup* DataTypeGroup = nullptr;
  QCheckBox* AggregateCheckBox = nullptr;
  QCheckBox* SpeciesListCheckBox = nullptr;
  QLineEdit* RowNameEdit = nullptr;
  QLineEdit* ColNameEdit = nullptr;
};

class TTreeDataForm final : public TSetupDialog {
  Q_OBJECT

 public:
  explicit TTreeDataForm(const DialogContext& context, QWidget* parent = nullptr);
  TRadioGroup* UnitsRadioGroup = nullptr;
  QLineEdit* QuadratSizeEdit = nullptr;
  QWidget* Panel1 = nullptr;
  QCheckBox* ExcludeTreesCheckBox = nullptr;
  QLineEdit* TreeCutoffEdit = nullptr;

 protected:
  // The cutoff is checked only while trees below it are excluded.
  std::vector<bool> CheckedFields() const override;
};

class TTreeMainForm final : public TSetupDialog {
  Q_OBJECT

 public:
  explicit TTreeMainForm(const DialogContext& context, QWidget* parent = nullptr);
  TRadioGroup* TreeDataRadioGroup = nullptr;
};

class TImportDatabaseForm final : public TSetupDialog {
  Q_OBJECT

 public:
  explicit TImportDatabaseForm(const DialogContext& context, QWidget* parent = nullptr);
  TRadioGroup* MethodRadioGroup = nullptr;
  QCheckBox* FirstLineCheckBox = nullptr;
  QGroupBox* ContentsGroupBox = nullptr;
  QLabel* RowsLabel = nullptr;
  QLineEdit* RowsEdit = nullptr;
  QLabel* ColsLabel = nullptr;
  QLineEdit* ColsEdit = nullptr;
  QCheckBox* TabCheckBox = nullptr;
  QCheckBox* CommaCheckBox = nullptr;
  QCheckBox* SemicolonCheckBox = nullptr;
  QCheckBox* SpaceCheckBox = nullptr;
  QCheckBox* DoubleQuotesCheckBox = nullptr;
  QCheckBox* SingleQuotesCheckBox = nullptr;

  void FirstLineClick();
};

enum class ExportListShape : int { List = 0, Compact = 1 };

// The list-format export; in the compact shape (caption "Compact Data Format") only the
// numbers group and the single-line box are shown. Hidden controls are written back too.
class TExportDatabaseForm final : public TSetupDialog {
  Q_OBJECT

 public:
  TExportDatabaseForm(const DialogContext& context, ExportListShape shape,
                      QWidget* parent = nullptr);
  TRadioGroup* NumbersRadioGroup = nullptr;
  TRadioGroup* DelimiterRadioGroup = nullptr;
  QCheckBox* QuotedStringsCheckBox = nullptr;
  QCheckBox* OmitZerosCheckBox = nullptr;
  QCheckBox* SingleLineCheckBox = nullptr;

  void SingleLineCheckBoxClick();

 private:
  bool singleLineShown_ = true;
};

}  // namespace fw::dialogs
