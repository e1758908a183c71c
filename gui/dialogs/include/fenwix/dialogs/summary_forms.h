// The setup dialogs of the Summary menu: compact-format summary, row and column summary,
// outlier analysis, species lists and their aggregate statistics, the distance measure of
// the species-area curves and the distance-matrix writer. Each edits its variables of the
// settings record through its field table (summary_fields.h).
#pragma once

#include <string>

#include "fenwix/dialogs/setup_dialog.h"
#include "fenwix/dialogs/summary_fields.h"
#include "fenwix/formats/sheet_text.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;

namespace fw::dialogs {

// "Compact Format Setup" of the compact-format data summary.
class TCompactDataTypeForm final : public TSetupDialog {
  Q_OBJECT

 public:
  explicit TCompactDataTypeForm(const DialogContext& context, QWidget* parent = nullptr);
  TRadioGroup* DataTypeRadioGroup = nullptr;
  QCheckBox* AggregateCheckBox = nullptr;
  QCheckBox* SpeciesListCheckBox = nullptr;
  QLineEdit* RowNameEdit = nullptr;
  QLineEdit* ColNameEdit = nullptr;
  QCheckBox* StatisticalCheckBox = nullptr;
  QCheckBox* BreakpointsCheckBox = nullptr;
  QCheckBox* VerificationCheckBox = nullptr;
  QCheckBox* TreeListCheckBox = nullptr;
};

// The main matrix's entity names and whether a second matrix is open.
struct MatrixContext {
  text::SheetText rowEntity;
  text::SheetText colEntity;
  bool secondOpen = false;
};

class TRowColsForm final : public TSetupDialog {
  Q_OBJECT

 public:
  TRowColsForm(const DialogContext& context, const MatrixContext& matrices,
               QWidget* parent = nullptr);
  TRadioGroup* RowColOptionRadioGroup = nullptr;
  QCheckBox* BreakDownCheckbox = nullptr;
};

class TOutliersForm final : public TSetupDialog {
  Q_OBJECT

 public:
  TOutliersForm(const DialogContext& context, const MatrixContext& matrices,
                QWidget* parent = nullptr);
  TRadioGroup* OptionRadioGroup = nullptr;
  TRadioGroup* DistanceRadioGroup = nullptr;
  TRadioGroup* OutlierRadioGroup = nullptr;
  QLineEdit* CutoffEdit = nullptr;
};

class TSpeciesListSetupForm final : public TSetupDialog {
  Q_OBJECT

 public:
  TSpeciesListSetupForm(const DialogContext& context, const MatrixContext& matrices,
                        QWidget* parent = nullptr);
  QCheckBox* AggregateUnitsCheckBox = nullptr;
  QCheckBox* SpeciesNumbersCheckBox = nullptr;
  QCheckBox* SpeciesNamesCheckBox = nullptr;
  QCheckBox* FullNamesCheckBox = nullptr;
  QCheckBox* AbundanceValuesCheckBox = nullptr;
  QCheckBox* BreakDownCheckBox = nullptr;
};

class TAggregateStatisticsForm final : public TSetupDialog {
  Q_OBJECT

 public:
  explicit TAggregateStatisticsForm(const DialogContext& context, QWidget* parent = nullptr);
  QCheckBox* AggregateAveragesCheckBox = nullptr;
  QCheckBox* AggregateCountsCheckBox = nullptr;
  QCheckBox* AggregatePercentagesCheckBox = nullptr;
};

// "Species-Area Curves Distance Measure".
class TDistanceMeasureForm final : public TSetupDialog {
  Q_OBJECT

 public:
  explicit TDistanceMeasureForm(const DialogContext& context, QWidget* parent = nullptr);
  TRadioGroup* DistanceRadioGroup = nullptr;
};

class TWriteDistanceMatrixSetupForm final : public TSetupDialog {
  Q_OBJECT

 public:
  explicit TWriteDistanceMatrixSetupForm(const DialogContext& context, QWidget* parent = nullptr);
  TRadioGroup* WriteToRadioGroup = nullptr;
  QGroupBox* SpreadsheetGroupBox = nullptr;
  QCheckBox* IncludeFENWIXHeaderRowsCheckBox = nullptr;
  TRadioGroup* SpreadsheetFileTypeRadioGroup = nullptr;
  TRadioGroup* DistanceRadioGroup = nullptr;
  TRadioGroup* DistanceMatrixFormatRadioGroup = nullptr;
  TRadioGroup* DistanceCorrelationRadioGroup = nullptr;

  void WriteToRadioGroupClick();
  void DistanceCorrelationRadioGroupClick();
};

}  // namespace fw::dialogs
