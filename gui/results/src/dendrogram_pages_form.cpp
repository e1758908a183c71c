// The dendrogram's print-pages question.
#include "fenwix/results_gui/dendrogram_pages_form.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "fenwix/kit/help_key.h"
#include "fenwix/model/window_sections.h"

namespace fw::results_gui {

// Asks over how many pages to spread the dendrogram. The suggested number appears only as text;
// the edit starts at the number passed in, so a suggestion counts only if the user types it.
TDendrogramPages::TDendrogramPages(int pages, int suggested,
                                   std::function<void(int context)> showHelp, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("TDendrogramPages"));
  setWindowTitle(QStringLiteral("Dendrogram Pages"));
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("Expand dendrogram graphic over:"), this));
  PagesEdit = new QSpinBox(this);
  PagesEdit->setObjectName(QStringLiteral("PagesEdit"));
  // The range must come before the value: a spin box starts with 0 to 99 and would cut a value of
  // 100 to 99.
  PagesEdit->setRange(model::domain::kPrintingPages.lo, model::domain::kPrintingPages.hi);
  PagesEdit->setValue(pages);
  row->addWidget(PagesEdit);
  row->addWidget(new QLabel(QStringLiteral("page(s)"), this));
  layout->addLayout(row);
  PagesToPrintLabel = new QLabel(
      QStringLiteral("For this size dendrogram we suggest %1 page(s)").arg(suggested), this);
  PagesToPrintLabel->setObjectName(QStringLiteral("PagesToPrintLabel"));
  layout->addWidget(PagesToPrintLabel);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // The help role triggers neither accepted nor rejected, so asking for help leaves the dialog
  // open.
  HelpButton = buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
  HelpButton->setObjectName(QStringLiteral("HelpButton"));
  // The callback is moved into the connection, which keeps it for the dialog's life; an empty one
  // makes the button do nothing.
  connect(HelpButton, &QPushButton::clicked, this, [showHelp = std::move(showHelp)] {
    if (showHelp) showHelp(kDendrogramPagesHelpContext);
  });
  gui::AddHelpKey(HelpButton);
  layout->addWidget(buttons);
}

int TDendrogramPages::Pages() const { return PagesEdit->value(); }

}  // namespace fw::results_gui
