// "Advisor Setup" (see prescribe_form.h).
#include "fenwix/dialogs/prescribe_form.h"

#include <QCheckBox>

namespace fw::dialogs {

// Asks whether the main and second matrices hold species data, loading two flags into check boxes
// and writing them back through StoreExtra, which the base calls once an OK has passed its checks.
TPrescribeForm::TPrescribeForm(const DialogContext& context, model::AdvisorDataTypes& types,
                               bool secondOpen, QWidget* parent)
    : TSetupDialog(context, QStringLiteral("TPrescribeForm"), QStringLiteral("Advisor Setup"),
                   kProfileHelpContext, parent),
      types_(types) {
  MainCheckBox =
      AddCheck("MainCheckBox",
               QStringLiteral("Main matrix contains species abundance or presence absence data"));
  SecondCheckBox =
      AddCheck("SecondCheckBox",
               QStringLiteral("Second matrix contains species abundance or presence absence data"));
  MainCheckBox->setChecked(types.MainAbundancePresenceData != 0);
  SecondCheckBox->setChecked(types.SecondAbundancePresenceData != 0);
  // Disabling the box does not clear it, so StoreExtra still writes back its loaded state.
  SecondCheckBox->setEnabled(secondOpen);
}

void TPrescribeForm::StoreExtra() {
  // Any nonzero value loads as checked and is stored as 1.
  types_.MainAbundancePresenceData = MainCheckBox->isChecked() ? 1 : 0;
  types_.SecondAbundancePresenceData = SecondCheckBox->isChecked() ? 1 : 0;
}

}  // namespace fw::dialogs
