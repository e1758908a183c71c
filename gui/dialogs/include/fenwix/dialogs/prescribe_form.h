// "Advisor Setup": two facts about the data for the advisor's profile, whether the main
// and the second matrix hold species abundances or presence-absence data. The second box
// is greyed while no second matrix is open and then keeps its value. OK writes both flags
// (1 ticked, 0 not); Cancel writes nothing.
#pragma once

#include "fenwix/dialogs/setup_dialog.h"
#include "fenwix/model/advisor.h"

class QCheckBox;

namespace fw::dialogs {

inline constexpr int kProfileHelpContext = 1502;

class TPrescribeForm final : public TSetupDialog {
  Q_OBJECT

 public:
  TPrescribeForm(const DialogContext& context, model::AdvisorDataTypes& types, bool secondOpen,
                 QWidget* parent = nullptr);

  QCheckBox* MainCheckBox = nullptr;
  QCheckBox* SecondCheckBox = nullptr;

 protected:
  void StoreExtra() override;

 private:
  model::AdvisorDataTypes& types_;
};

}  // namespace fw::dialogs
