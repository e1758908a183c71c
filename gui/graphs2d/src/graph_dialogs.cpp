// The small dialogs of the graph windows.
#include "fenwix/graph/graph_dialogs.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace fw::graph {

namespace {

const char* const kHelpContextProperty = "HelpContext";

// OK, Cancel and Help in a row; OK is the default button, so Enter acts as OK.
QDialogButtonBox* buttons(QDialog* d, int helpContext) {
  d->setProperty(kHelpContextProperty, helpContext);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, d);
  box->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKBtn"));
  box->button(QDialogButtonBox::Ok)->setDefault(true);
  box->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelBtn"));
  box->button(QDialogButtonBox::Help)->setObjectName(QStringLiteral("HelpBtn"));
  box->button(QDialogButtonBox::Help)->setText(QStringLiteral("&Help"));
  QObject::connect(box, &QDialogButtonBox::accepted, d, &QDialog::accept);
  QObject::connect(box, &QDialogButtonBox::rejected, d, &QDialog::reject);
  return box;
}

QListWidget* list(QWidget* parent, const char* name, bool multi) {
  auto* l = new QListWidget(parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setSelectionMode(multi ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
  return l;
}

}  // namespace

QPushButton* DialogHelpButton(QDialog& dialog) { return dialog.findChild<QPushButton*>(QStringLiteral("HelpBtn")); }

int DialogHelpContext(const QDialog& dialog) { return dialog.property(kHelpContextProperty).toInt(); }

TColorGroupForm::TColorGroupForm(const std::vector<std::string>& variables, int itemIndex, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("TColorGroupForm"));
  setWindowTitle(QStringLiteral("Select Grouping Variable"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Grouping variable:"), this));
  ColorCategoryListBox = list(this, "ColorCategoryListBox", false);
  for (const std::string& v : variables) ColorCategoryListBox->addItem(QString::fromStdString(v));
  if (itemIndex >= 0 && itemIndex < ColorCategoryListBox->count()) ColorCategoryListBox->setCurrentRow(itemIndex);
  layout->addWidget(ColorCategoryListBox);
  layout->addWidget(buttons(this, 4543));
}

int TColorGroupForm::ItemIndex() const { return ColorCategoryListBox->currentRow(); }

TPtLabelForm::TPtLabelForm(const Items& rows, const Items& cols, const std::string& rowEntity,
                           const std::string& colEntity, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("TPtLabelForm"));
  setWindowTitle(QStringLiteral("Label Points"));
  auto* grid = new QGridLayout(this);
  const auto column = [&](int c, const Items& items, const std::string& entity, const char* listName,
                          const char* labelName, const char* clearName, QListWidget*& box, QLabel*& label,
                          QPushButton*& clear) {
    label = new QLabel(QString::fromStdString(entity), this);
    label->setObjectName(QString::fromLatin1(labelName));
    box = list(this, listName, true);
    for (const auto& [name, marked] : items) {
      box->addItem(QString::fromStdString(name));
      box->item(box->count() - 1)->setSelected(marked);
    }
    clear = new QPushButton(QStringLiteral("Clear"), this);
    clear->setObjectName(QString::fromLatin1(clearName));
    clear->setProperty("Tag", c);
    connect(clear, &QPushButton::clicked, this, [this, c] { ClearButtonClick(c); });
    grid->addWidget(label, 0, c);
    grid->addWidget(box, 1, c);
    grid->addWidget(clear, 2, c);
    label->setVisible(!items.empty());
    box->setVisible(!items.empty());
    clear->setVisible(!items.empty());
  };
  column(0, rows, rowEntity, "StandsListBox", "StandsLabel", "StandsClearButton", StandsListBox, StandsLabel,
         StandsClearButton);
  column(1, cols, colEntity, "SpeciesListBox", "SpeciesLabel", "SpeciesClearButton", SpeciesListBox, SpeciesLabel,
         SpeciesClearButton);
  grid->addWidget(buttons(this, 4527), 3, 0, 1, 2);
}

std::vector<bool> TPtLabelForm::Marks(int which) const {
  const QListWidget* box = which == 0 ? StandsListBox : SpeciesListBox;
  std::vector<bool> marks;
  for (int i = 0; i < box->count(); ++i) marks.push_back(box->item(i)->isSelected());
  return marks;
}

void TPtLabelForm::ClearButtonClick(int tag) { (tag == 0 ? StandsListBox : SpeciesListBox)->clearSelection(); }

}  // namespace fw::graph
