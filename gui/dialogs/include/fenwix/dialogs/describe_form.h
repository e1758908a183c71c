// The run description dialog: caption the command's name, "Descriptive title for
// results:", `DescribeEdit` (80 characters) editing "Description"; no check; Enter acts
// as OK.
#pragma once

#include <QString>

#include "fenwix/dialogs/setup_dialog.h"

class QLineEdit;

namespace fw::dialogs {

inline constexpr int kDescribeHelpContext = 2011;

class TDescribeForm final : public TSetupDialog {
  Q_OBJECT

 public:
  TDescribeForm(const DialogContext& context, const QString& caption, QWidget* parent = nullptr);
  QLineEdit* DescribeEdit = nullptr;
};

// Shows the description dialog through the dialog seam; true on OK.
bool GetDescription(const DialogContext& context, gui::DialogFactory& dialogs,
                    const QString& caption, QWidget* parent = nullptr);

}  // namespace fw::dialogs
