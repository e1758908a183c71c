/*
 * Lets the user choose which distributions to plot and type the title of the vertical axis. The
 * constructor fills the list in the caller's order and selects the present choice, so row numbers
 * serve as the caller's indexes. Closing with OK goes through done, which checks the input and
 * stores the chosen rows and the title only if it passes, so the results are to be read only after
 * the dialog was accepted.
 */
#include "fenwix/results_gui/distributions_selection_form.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "fenwix/formats/text.h"
#include "fenwix/graph/distributions.h"
#include "fenwix/kit/qt_canvas.h"
#include "fenwix/kit/worksheet_text.h"
#include "fenwix/model/celltext.h"

namespace fw::results_gui {

namespace {
constexpr int kDistributionsSelectionHelp = 505;
}  // namespace

TSpeciesListForm::TSpeciesListForm(graph::GraphWindowHost& services, const text::SheetTexts& items,
                                   const std::vector<int>& selected,
                                   const std::string& verticalTitle, QWidget* parent)
    : QDialog(parent), services_(services) {
  setObjectName(QStringLiteral("TSpeciesListForm"));
  setWindowTitle(QStringLiteral("Distributions"));
  auto* layout = new QVBoxLayout(this);
  auto* box = new QGroupBox(QStringLiteral("Distributions"), this);
  auto* grid = new QGridLayout(box);
  SpeciesListBox = new QListWidget(box);
  SpeciesListBox->setObjectName(QStringLiteral("SpeciesListBox"));
  SpeciesListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
  for (const text::SheetText& item : items) SpeciesListBox->addItem(gui::FromWorksheet(item));
  // The list gives null for a row it does not have, so an index of 5 in a list of three is
  // skipped.
  for (int i : selected)
    if (QListWidgetItem* item = SpeciesListBox->item(i)) item->setSelected(true);
  grid->addWidget(SpeciesListBox, 0, 0, 2, 1);
  grid->addWidget(new QLabel(QStringLiteral("Select\ndistributions\nto plot."), box), 0, 1);
  SelectAllButton = new QPushButton(QStringLiteral("Select All"), box);
  SelectAllButton->setObjectName(QStringLiteral("SelectAllButton"));
  // Keeps the Enter key from pressing this button when it has the focus; OK is made the default
  // below.
  SelectAllButton->setAutoDefault(false);
  connect(SelectAllButton, &QPushButton::clicked, SpeciesListBox, &QListWidget::selectAll);
  grid->addWidget(SelectAllButton, 1, 1);
  layout->addWidget(box);
  layout->addWidget(new QLabel(QStringLiteral("Vertical Axis Title"), this));
  Vertical2DAxisEdit = new QLineEdit(graph::fromDataText(verticalTitle), this);
  Vertical2DAxisEdit->setObjectName(QStringLiteral("Vertical2DAxisEdit"));
  layout->addWidget(Vertical2DAxisEdit);
  auto* buttons = new QDialogButtonBox(
      QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  buttons->button(QDialogButtonBox::Help)->setText(QStringLiteral("&Help"));
  // QDialog::accept ends in the virtual done, so the check there runs before the dialog can close.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(buttons, &QDialogButtonBox::helpRequested, this,
          [this] { services_.ShowHelp(kDistributionsSelectionHelp); });
  layout->addWidget(buttons);
}

// Cancel passes straight through without a check. For OK, returning without calling QDialog::done
// keeps the dialog open, so the user can correct the input.
void TSpeciesListForm::done(int result) {
  if (result != QDialog::Accepted) {
    QDialog::done(result);
    return;
  }
  // Walking the rows from the top gives the indexes in rising order, whatever order they were
  // clicked in: clicking row 2 and then row 0 gives 0, 2.
  std::vector<int> chosen;
  for (int i = 0; i < SpeciesListBox->count(); ++i)
    if (SpeciesListBox->item(i)->isSelected()) chosen.push_back(i);
  const std::string title = Vertical2DAxisEdit->text().toStdString();
  const graph::SelectionCheck check =
      graph::CheckDistributionSelection(static_cast<int>(chosen.size()), title);
  if (check.Fault != graph::SelectionFault::None) {
    services_.ShowError(check.Message);
    // The focus goes to the field that has to be corrected: the title if it is missing, else the
    // list.
    if (check.Fault == graph::SelectionFault::NoTitle)
      Vertical2DAxisEdit->setFocus();
    else
      SpeciesListBox->setFocus();
    return;
  }
  // Stored only after the check, so a refused attempt leaves the earlier results alone. The title
  // is checked as typed and trimmed only when it is stored.
  selected_ = std::move(chosen);
  title_ = std::string(fw::text::trimControls(title));
  QDialog::done(result);
}

}  // namespace fw::results_gui
