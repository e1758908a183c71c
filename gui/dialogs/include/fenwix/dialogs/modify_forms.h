// The dialogs of the Modify Data commands: the value dialogs (power, general and named
// relativizations, constant, fewer than N), the confirmations (arcsine, transpose,
// shuffle), the selection lists that mark rows or columns, the row filter, the random
// sample and the matrix multiplication setup with its warning. The value dialogs edit
// the settings record through their field tables; the lists read and write the marks
// their caller hands them. The commands set the captions and labels they say.
#pragma once

#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fenwix/dialogs/modify_fields.h"
#include "fenwix/dialogs/setup_dialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;

namespace fw::dialogs {

// The base of these dialogs: a refuse-or-cancel message (error icon, OK and Cancel) keeps
// the dialog open on OK and closes it with Cancel, writing nothing.
class TModifyDialog : public TSetupDialog {
  Q_OBJECT

 public:
  using TSetupDialog::TSetupDialog;
  void done(int result) override;

 protected:
  // Starts in the value or list (the base widens it to its caption).
  void showEvent(QShowEvent* event) override;
  bool RefuseOrCancel(const char* text, QWidget* control);
  // The close query failed in a way that ends the command: the dialog closes with Cancel.
  void CancelAfterCheck() { cancelAfterRefusal_ = true; }

 private:
  bool cancelAfterRefusal_ = false;
};

class TTransPowerForm final : public TModifyDialog {
  Q_OBJECT

 public:
  explicit TTransPowerForm(const DialogContext& context, QWidget* parent = nullptr);
  QLineEdit* PowerPValueEdit = nullptr;
};

class TRelGeneralForm final : public TModifyDialog {
  Q_OBJECT

 public:
  TRelGeneralForm(const DialogContext& context, const text::SheetText& rowEntity,
                  const text::SheetText& colEntity, QWidget* parent = nullptr);
  QLineEdit* RelPValueEdit = nullptr;
  TRadioGroup* RowColRadioGroup = nullptr;
};

class TRelOptionsForm final : public TModifyDialog {
  Q_OBJECT

 public:
  TRelOptionsForm(const DialogContext& context, const text::SheetText& rowEntity,
                  const text::SheetText& colEntity, int helpContext = kRelOptionsHelpContext,
                  QWidget* parent = nullptr);
  QLabel* FormulaLabel = nullptr;
  TRadioGroup* RowColRadioGroup = nullptr;
};

class TMulAddConstantForm final : public TModifyDialog {
  Q_OBJECT

 public:
  TMulAddConstantForm(const DialogContext& context, const text::SheetText& rowEntity,
                      const text::SheetText& colEntity, QWidget* parent = nullptr);
  QLineEdit* ConstantEdit = nullptr;
  TRadioGroup* MulAddValueRadioGroup = nullptr;
  TRadioGroup* RowColRadioGroup = nullptr;
};

class TDeleteNForm final : public TModifyDialog {
  Q_OBJECT

 public:
  // `maxN`: the largest N accepted.
  TDeleteNForm(const DialogContext& context, int maxN, QWidget* parent = nullptr);
  const int MaxN;
  QLabel* DeleteLabel = nullptr;
  QLabel* FewerLabel = nullptr;
  QLineEdit* NValueEdit = nullptr;
};

class TTransArcForm final : public TModifyDialog {
  Q_OBJECT

 public:
  explicit TTransArcForm(const DialogContext& context, int helpContext = kTransArcHelpContext,
                         QWidget* parent = nullptr);
  QLabel* SquareLabel = nullptr;  // hidden unless the square-root variant
};

class TTransposeForm final : public TModifyDialog {
  Q_OBJECT

 public:
  // `matrixName`: the window name of the transposed matrix ("Main", "Second").
  TTransposeForm(const DialogContext& context, const std::string& matrixName,
                 QWidget* parent = nullptr);
  QLabel* Label1 = nullptr;
};

class TShuffleForm final : public TModifyDialog {
  Q_OBJECT

 public:
  explicit TShuffleForm(const DialogContext& context, QWidget* parent = nullptr);
};

// The three selection lists: which one decides the object name, help context and
// designed labels.
enum class SelectionListKind : int { Transform = 0, Delete = 1, MulAdd = 2 };

class TSelectionListForm final : public TModifyDialog {
  Q_OBJECT

 public:
  // The list shows `names`, selecting the marked ones; OK writes the selection to `marks`
  // (sized to the names), Cancel leaves them as they were. `helpContext` 0: the list's own.
  TSelectionListForm(const DialogContext& context, SelectionListKind kind,
                     const text::SheetTexts& names, std::vector<bool>& marks, int helpContext = 0,
                     QWidget* parent = nullptr);
  QLabel* RowColLabel = nullptr;
  QLabel* MarkLabel = nullptr;
  QLabel* MulAddLabel = nullptr;         // constants only
  QPushButton* MarkAllButton = nullptr;  // not in the deletion list
  QListWidget* SpeciesListBox = nullptr;

  void MarkAllButtonClick();

 protected:
  bool ExtraChecks() override;
  void StoreExtra() override;

 private:
  SelectionListKind kind_;
  std::vector<bool>& marks_;
};

// The remembered row-filter criterion (INI section "Delete Filters").
struct RowFilterMemory {
  std::string& columnName;
  std::string& compareValue;
  std::int32_t& logic;
};

struct RowFilterSetup {
  text::SheetTexts filterColumns;  // the filtering matrix's column names
  int filterMatrix = 0;            // 0 main, 1 second
  // The filtering matrix's data rows whole (data column j at element j); none when the
  // matrix could not be read completely.
  std::function<std::optional<std::vector<std::vector<float>>>()> loadFilterMatrix;
  std::vector<bool>* targetMarks = nullptr;  // the row marks of the modified matrix
  int targetRows = 0;                        // its row count
};

class TDeleteFForm final : public TModifyDialog {
  Q_OBJECT

 public:
  TDeleteFForm(const DialogContext& context, RowFilterSetup setup, RowFilterMemory memory,
               QWidget* parent = nullptr);
  const int FilterMatrix;
  QLabel* RowColLabel = nullptr;
  QLabel* MarkLabel = nullptr;
  QListWidget* SpeciesListBox = nullptr;
  QComboBox* LogicComboBox = nullptr;
  QLineEdit* CompareValueEdit = nullptr;

 protected:
  bool ExtraChecks() override;
  void StoreExtra() override;

 private:
  RowFilterSetup setup_;
  RowFilterMemory memory_;
};

class TRandomSampleForm final : public TModifyDialog {
  Q_OBJECT

 public:
  // `sampledRows`: rows of the sampled matrix; `secondColumns` empty with `secondOpen` false.
  TRandomSampleForm(const DialogContext& context, int sampledRows, bool secondOpen, int secondRows,
                    const text::SheetTexts& secondColumns, QWidget* parent = nullptr);
  TRadioGroup* SimpleOrStratifiedRadioGroup = nullptr;
  QLabel* RowsSimpleLabel = nullptr;
  QLineEdit* RowsSimpleEdit = nullptr;
  QLabel* RowsStratifiedLabel = nullptr;
  QLineEdit* RowsStratifiedEdit = nullptr;
  QLabel* StratificationVariableLabel = nullptr;
  QListWidget* StratificationVariableListBox = nullptr;

  void SimpleOrStratifiedClick();

 protected:
  bool ExtraChecks() override;
  void StoreExtra() override;
};

class TMultiplyTypeForm final : public TModifyDialog {
  Q_OBJECT

 public:
  TMultiplyTypeForm(const DialogContext& context, const MatrixShape& a, const MatrixShape& e,
                    QWidget* parent = nullptr);
  std::array<QRadioButton*, kMultiplyKinds> MultTypeRadioButtons{};
  QLabel* MainLabel = nullptr;
  QLabel* SecondLabel = nullptr;
  std::array<QLabel*, 3> ColsLabels{};
  QCheckBox* NormalizeCheckBox = nullptr;
  TRadioGroup* DivideRadioGroup = nullptr;

  int CheckedKind() const;
  void MultTypeGroupBoxClick();

 protected:
  void StoreExtra() override;

 private:
  MatrixShape a_;
};

// The shapes of the two matrices do not allow the product (multiplication, weighted
// averaging): the shapes shown, OK (also on Escape) and Help.
class TMatrixWarningForm final : public TModifyDialog {
  Q_OBJECT

 public:
  TMatrixWarningForm(const DialogContext& context, const MatrixShape& a, const MatrixShape& e,
                     QWidget* parent = nullptr);
  void reject() override;
  QLabel* RowsLabel1 = nullptr;
  QLabel* RowsLabel2 = nullptr;
  QLabel* TypeLabel1 = nullptr;
  QLabel* Label6 = nullptr;
  QLabel* Label7 = nullptr;
  QLabel* TypeLabel2 = nullptr;
};

}  // namespace fw::dialogs
