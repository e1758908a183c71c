// The cluster analysis dialogs: the one-way and two-way setups, the flexible-beta value,
// the group membership variable added to the second matrix, and the warning shown when
// the linkage method does not suit the distance.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "fenwix/dialogs/setup_dialog.h"
#include "fenwix/formats/sheet_text.h"

namespace fw::dialogs {

class TClustrSetupForm final : public TSetupDialog {
  Q_OBJECT
 public:
  explicit TClustrSetupForm(const DialogContext& context, QWidget* parent = nullptr);
  TRadioGroup* DistanceRadioGroup = nullptr;
  QCheckBox* MainDistanceMatrixCheckBox = nullptr;
  QCheckBox* MainDistancesSquaredCheckBox = nullptr;
  void MainDistanceMatrixClick();
};

class TClustrSetupTwoWayForm final : public TSetupDialog {
  Q_OBJECT
 public:
  TClustrSetupTwoWayForm(const DialogContext& context, const text::SheetText& colEntity,
                         QWidget* parent = nullptr);
  TRadioGroup* ClusteringColumnsRadioGroup = nullptr;
};

class TClustrBetaForm final : public TSetupDialog {
  Q_OBJECT
 public:
  explicit TClustrBetaForm(const DialogContext& context, QWidget* parent = nullptr);
};

// `secondColumns`: the second matrix's column names while it is open with a name list.
class TClustrGroupForm final : public TSetupDialog {
  Q_OBJECT
 public:
  TClustrGroupForm(const DialogContext& context, int mainRows,
                   std::optional<text::SheetTexts> secondColumns, QWidget* parent = nullptr);
  QLabel* RowLabel = nullptr;

 protected:
  bool ExtraChecks() override;

 private:
  std::optional<text::SheetTexts> secondColumns_;
};

class TClustrWarningForm final : public TSetupDialog {
  Q_OBJECT
 public:
  TClustrWarningForm(const DialogContext& context, int method, QWidget* parent = nullptr);
  QLabel* MethodLabel = nullptr;
};

// The distance list of the cluster dialogs: the first seven measures.
QStringList ClusterDistanceItems();
QStringList LinkageItems();

}  // namespace fw::dialogs
