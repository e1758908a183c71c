// The dialogs of the Graph menu and its windows: the row and column choice of the outline
// boxes ("Select Row/Column For Outline"), the variable choice of the scatterplot matrix
// and the distributions setup. Each is filled by its caller from plain values (names,
// row counts); none reads a window.
#pragma once

#include <string>
#include <vector>

#include "fenwix/dialogs/setup_dialog.h"
#include "fenwix/formats/sheet_text.h"
#include "fenwix/graph/scatter_matrix.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace fw::dialogs {

// The caller gives the main matrix's row and column names (none when its window is
// closed) and reads the selected entries of both lists after OK.
class TSelectBoxForm final : public TSetupDialog {
  Q_OBJECT

 public:
  TSelectBoxForm(const DialogContext& context, const text::SheetTexts& rowNames,
                 const text::SheetTexts& colNames, QWidget* parent = nullptr);
  QListWidget* RowsListBox = nullptr;
  QLineEdit* FindRowEdit = nullptr;
  QPushButton* FindRowButton = nullptr;
  QListWidget* ColsListBox = nullptr;
  QLineEdit* FindColEdit = nullptr;
  QPushButton* FindColButton = nullptr;

  void FindRowButtonClick();
  void FindColButtonClick();
  // The 0-based indexes of the selected entries, in list order.
  std::vector<int> SelectedRows() const;
  std::vector<int> SelectedCols() const;

 protected:
  bool ExtraChecks() override;

 private:
  void Find(QListWidget* list, QLineEdit* edit, const text::SheetTexts& names);
  text::SheetTexts rowNames_, colNames_;
};

// One matrix as the scatterplot matrix's setup sees it; `open` false for a closed window.
struct ScatterMatrixSource {
  bool open = false;
  text::SheetTexts columns;
  int rows = 0;
};

class TScatterMatrixSetupForm final : public TSetupDialog {
  Q_OBJECT

 public:
  // OK fills `record` with the chosen variables.
  TScatterMatrixSetupForm(const DialogContext& context, const ScatterMatrixSource& main,
                          const ScatterMatrixSource& second, graph::TScatterMatrixRecord& record,
                          QWidget* parent = nullptr);
  QGroupBox* MainMatrixGroupBox = nullptr;
  QListWidget* MainMatrixListBox = nullptr;
  QPushButton* MainSelectAllButton = nullptr;
  QPushButton* MainSelectNoneButton = nullptr;
  QPushButton* MainInvertButton = nullptr;
  QGroupBox* SecondMatrixGroupBox = nullptr;
  QListWidget* SecondMatrixListBox = nullptr;
  QPushButton* SecondSelectAllButton = nullptr;
  QPushButton* SecondSelectNoneButton = nullptr;
  QPushButton* SecondInvertButton = nullptr;

  // The buttons act on the list of their Tag: 0 main, 1 second.
  void SelectAllBtnClick(int tag);
  void SelectNoneBtnClick(int tag);
  void InvertSelectionBtnClick(int tag);

 protected:
  // The count check; when it passes the record is filled.
  bool ExtraChecks() override;

 private:
  QListWidget* ListOf(int tag) const { return tag == 0 ? MainMatrixListBox : SecondMatrixListBox; }
  graph::ScatterMatrixChoice Choice(int tag) const;
  graph::TScatterMatrixRecord& record_;
  int mainRows_, secondRows_;
};

// "Distributions": the variable is one of `quantitative`, the names of the "Q" columns of
// the chosen matrix.
class TDistributionsForm final : public TSetupDialog {
  Q_OBJECT

 public:
  TDistributionsForm(const DialogContext& context, const text::SheetTexts& quantitative,
                     QWidget* parent = nullptr);
  QComboBox* VariableComboBox = nullptr;
  QLineEdit* CurveStepsEdit = nullptr;
  TRadioGroup* DistributionTypeRadioGroup = nullptr;
  QGroupBox* LognormalDistributionGroupBox = nullptr;
  TRadioGroup* LognormalMethodRadioGroup = nullptr;
  QLineEdit* ConstantEdit = nullptr;
  QLineEdit* DistributionsFixedPercentEdit = nullptr;

  // The enabling rule, on every click of either radio group.
  void RadioGroupClick();

 protected:
  bool EarlyChecks() override;
  void StoreExtra() override;
  // Wide enough for the caption the command gave it.
  void showEvent(QShowEvent* event) override;

 private:
  QLabel* curveStepsLabel_ = nullptr;
  QLabel* constantLabel_ = nullptr;
  QLabel* fixedPercentLabel_ = nullptr;
  model::TDistributionsOptions before_;  // the edits' settings before OK
};

}  // namespace fw::dialogs
