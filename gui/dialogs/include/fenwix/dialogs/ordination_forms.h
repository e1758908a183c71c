// The setup dialogs of PCA, CCA, RA, DCA, TWINSPAN and Bray-Curtis ordination, each on
// its field table (analysis_fields.h). Captions and items that name the matrices'
// entities are completed from the names the command passes in.
#pragma once

#include <string>
#include <vector>

#include "fenwix/dialogs/setup_dialog.h"
#include "fenwix/formats/sheet_text.h"

class QListWidget;

namespace fw::dialogs {

class TPRINAXSetupForm final : public TSetupDialog {
  Q_OBJECT
 public:
  TPRINAXSetupForm(const DialogContext& context, const text::SheetText& colEntity,
                   QWidget* parent = nullptr);
  TRadioGroup* CalculateScoresForRadioGroup = nullptr;
};

struct CcaEntities {
  text::SheetText mainRow = "Stands";
  text::SheetText mainCol = "Species";
  text::SheetText secondCol = "Variables";
};

class TCcaSetupForm final : public TSetupDialog {
  Q_OBJECT
 public:
  TCcaSetupForm(const DialogContext& context, const CcaEntities& entities,
                QWidget* parent = nullptr);
  QCheckBox* RandomizationTestCheckBox = nullptr;
  TRadioGroup* NullHypothesisRadioGroup = nullptr;
  void RandomizationTestCheckBoxClick();
};

class TRaSetupForm final : public TSetupDialog {
  Q_OBJECT
 public:
  explicit TRaSetupForm(const DialogContext& context, QWidget* parent = nullptr);
};

class TDecoranaSetupForm final : public TSetupDialog {
  Q_OBJECT
 public:
  explicit TDecoranaSetupForm(const DialogContext& context, QWidget* parent = nullptr);
};

class TTwinSpanForm final : public TSetupDialog {
  Q_OBJECT
 public:
  explicit TTwinSpanForm(const DialogContext& context, QWidget* parent = nullptr);
  TRadioGroup* CutLevelsRadioGroup = nullptr;
  std::vector<QLineEdit*> CutLevelEdits;  // Edit1 .. Edit9

 protected:
  bool EarlyChecks() override;  // the cut-level walk, which stores the levels it passes
};

class TBcordSetupForm final : public TSetupDialog {
  Q_OBJECT
 public:
  TBcordSetupForm(const DialogContext& context, const text::SheetText& colEntity,
                  QWidget* parent = nullptr);

 protected:
  bool ExtraChecks() override;
};

class TBcordDeviationForm final : public TSetupDialog {
  Q_OBJECT
 public:
  explicit TBcordDeviationForm(const DialogContext& context, QWidget* parent = nullptr);
};

class TBcordSubjectiveForm final : public TSetupDialog {
  Q_OBJECT
 public:
  explicit TBcordSubjectiveForm(const DialogContext& context, QWidget* parent = nullptr);
};

class TBcordEndpointMethodForm final : public TSetupDialog {
  Q_OBJECT
 public:
  explicit TBcordEndpointMethodForm(const DialogContext& context, QWidget* parent = nullptr);
};

// Two endpoints of one subjective axis, appended to `pickList` on OK.
class TBcordPickListForm final : public TSetupDialog {
  Q_OBJECT
 public:
  // The picks are the rows' worksheet bytes, for the engine's selection.
  TBcordPickListForm(const DialogContext& context, const text::SheetText& rowEntity,
                     const text::SheetTexts& rowNames, std::vector<std::string>& pickList,
                     QWidget* parent = nullptr);
  QLabel* RowLabel = nullptr;
  QLabel* AxisLabel = nullptr;
  QListWidget* BcordListBox = nullptr;

 protected:
  bool ExtraChecks() override;
  void StoreExtra() override;

 private:
  std::vector<std::string>& pickList_;
};

}  // namespace fw::dialogs
