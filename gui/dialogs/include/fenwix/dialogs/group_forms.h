// The group-test dialogs: the grouping matrix, the grouping and blocking variables, the
// warning about a non-categorical variable, the MRPP, blocked MRPP, indicator species,
// Mantel and PERMANOVA setups, and "Exclude Groups", which lists the groups of the chosen
// variable and writes the group exclusion file.
#pragma once

#include <string>
#include <vector>

#include "fenwix/dialogs/setup_dialog.h"
#include "fenwix/formats/sheet_text.h"

class QListWidget;
class QTableWidget;

namespace fw::dialogs {

class TMRPPGroupingMatrixForm final : public TSetupDialog {
  Q_OBJECT
 public:
  explicit TMRPPGroupingMatrixForm(const DialogContext& context, QWidget* parent = nullptr);
};

// The columns of the grouping matrix as the variable dialogs list them.
struct GroupingMatrixInfo {
  std::string name = "Main";  // the window's name
  text::SheetText colEntity = "Species";
  text::SheetTexts colNames;
  std::vector<std::string> colTypes;  // "Q", "C" or "M" per column with a type entry
};

// What the variable dialogs tell the command besides the option they store.
struct GroupingChoice {
  std::string type;  // "Q", "C", "M", or empty without a type entry
  int column = -1;   // the grouping variable's column; -1 without a type entry
};

// "Grouping Variable" (MRPPVarName) or, with `blocking`, "Blocking Variable" (BMRPPVarName).
class TMRPPGroupVariableForm : public TSetupDialog {
  Q_OBJECT
 public:
  TMRPPGroupVariableForm(const DialogContext& context, const GroupingMatrixInfo& matrix,
                         GroupingChoice& choice, QWidget* parent = nullptr);
  QLabel* ColLabel = nullptr;
  QLabel* VariableLabel = nullptr;
  QLabel* MatrixLabel = nullptr;
  QListWidget* MrppListBox = nullptr;

 protected:
  TMRPPGroupVariableForm(const DialogContext& context, const GroupingMatrixInfo& matrix,
                         GroupingChoice& choice, bool blocking, QWidget* parent);
  bool ExtraChecks() override;
  void StoreExtra() override;

 private:
  void WriteChoice();
  GroupingMatrixInfo matrix_;
  GroupingChoice& choice_;
  bool blocking_;
};

class TBMRPPGroupVariableForm final : public TMRPPGroupVariableForm {
  Q_OBJECT
 public:
  TBMRPPGroupVariableForm(const DialogContext& context, const GroupingMatrixInfo& matrix,
                          GroupingChoice& choice, QWidget* parent = nullptr);
};

class TGroupCWarningForm final : public TSetupDialog {
  Q_OBJECT
 public:
  explicit TGroupCWarningForm(const DialogContext& context, QWidget* parent = nullptr);
  // The three labels that speak of groups, for the blocking variable's warning.
  void SpeakOfBlocks();
};

class TMRPPGroupWeightForm final : public TSetupDialog {
  Q_OBJECT
 public:
  explicit TMRPPGroupWeightForm(const DialogContext& context, QWidget* parent = nullptr);
};

class TBMRPPGroupWeightForm final : public TSetupDialog {
  Q_OBJECT
 public:
  explicit TBMRPPGroupWeightForm(const DialogContext& context, QWidget* parent = nullptr);
  TRadioGroup* DistanceRadioGroup = nullptr;

 protected:
  void StoreExtra() override;
};

class TIndicatorSetupForm final : public TSetupDialog {
  Q_OBJECT
 public:
  explicit TIndicatorSetupForm(const DialogContext& context, QWidget* parent = nullptr);
};

class TMantelTestForm final : public TSetupDialog {
  Q_OBJECT
 public:
  explicit TMantelTestForm(const DialogContext& context, QWidget* parent = nullptr);
};

class TPerMANOVAForm final : public TSetupDialog {
  Q_OBJECT
 public:
  TPerMANOVAForm(const DialogContext& context, const text::SheetTexts& secondColumns,
                 QWidget* parent = nullptr);
  TRadioGroup* DesignRadioGroup = nullptr;
  QLabel* Factor1Label = nullptr;
  QLabel* Factor2Label = nullptr;
  QListWidget* Factor1VariableListBox = nullptr;
  QListWidget* Factor2VariableListBox = nullptr;
  QLabel* DesignLabel = nullptr;
  void DesignClick();

 protected:
  bool ExtraChecks() override;
  void StoreExtra() override;
};

// What "Exclude Groups" reads and writes.
struct ExcludeGroupsSetup {
  std::string matrixFile;    // the grouping matrix's full path
  text::SheetText variable;  // MRPPVarName
  int column = -1;           // GroupingVariableColumn
  std::string groupsFile;    // GROUPS.TMP or GROUPS2.TMP in the working folder
};

class TMRPPGroupNumbersForm final : public TSetupDialog {
  Q_OBJECT
 public:
  TMRPPGroupNumbersForm(const DialogContext& context, const ExcludeGroupsSetup& setup,
                        QWidget* parent = nullptr);

  bool GroupsLoaded = false;
  QLabel* GroupVarName = nullptr;
  QTableWidget* GroupsStringGrid = nullptr;
  QPushButton* CheckAllButton = nullptr;
  QPushButton* UnCheckAllButton = nullptr;

  int GroupCount() const { return static_cast<int>(values_.size()); }
  QString GroupTextAt(int row) const;
  bool Marked(int row) const;
  // Marking the current row: +1 set, -1 clear, 0 toggle. The empty list's placeholder row
  // takes no mark.
  void MarkCurrent(int how);
  void CheckAllButtonClick();
  void UnCheckAllButtonClick();

 protected:
  void showEvent(QShowEvent* event) override;  // a list that could not be loaded closes
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool ExtraChecks() override;  // writes the file

 private:
  void SetMark(int row, bool on);
  ExcludeGroupsSetup setup_;
  std::vector<std::string> values_;
  std::vector<bool> marks_;
};

}  // namespace fw::dialogs
