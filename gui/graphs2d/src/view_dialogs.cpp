// The dialogs of the ordination graph's view and statistics commands.
#include "fenwix/graph/view_dialogs.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "fenwix/graph/graph_help.h"
#include "fenwix/graph/graph_reports.h"
#include "fenwix/graph/number_format.h"
#include "fenwix/kit/list_selection.h"
#include "fenwix/kit/worksheet_text.h"
#include "fenwix/model/inputchecks.h"

namespace fw::graph {

namespace {

// OK, Cancel and Help under the dialog's controls.
void addButtons(QDialog* d, QBoxLayout* layout, int helpContext) {
  layout->addWidget(OkCancelHelpButtons(d, helpContext));
}

// A group of radio buttons with `checked` on (the first when out of range).
std::vector<QRadioButton*> viewRadioGroup(QDialog* d, QBoxLayout* layout, const char* name,
                                          const char* title, const std::vector<const char*>& items,
                                          int checked) {
  auto* g = new QGroupBox(QString::fromLatin1(title), d);
  g->setObjectName(QString::fromLatin1(name));
  auto* v = new QVBoxLayout(g);
  std::vector<QRadioButton*> out;
  for (const char* item : items) {
    // Sharing the group box as parent makes the radio buttons exclusive among themselves, apart
    // from other groups in the dialog.
    auto* r = new QRadioButton(QString::fromLatin1(item), g);
    v->addWidget(r);
    out.push_back(r);
  }
  // With three items, 3 or -1 becomes 0. The list must not be empty, since an entry is checked
  // right after this.
  if (checked < 0 || checked >= static_cast<int>(out.size())) checked = 0;
  out[static_cast<std::size_t>(checked)]->setChecked(true);
  layout->addWidget(g);
  return out;
}

// Returns the position in the list the group was built from, so the order of the items defines the
// meaning of the result. With no button checked it gives 0.
int checkedIndex(const std::vector<QRadioButton*>& group) {
  for (std::size_t i = 0; i < group.size(); ++i)
    if (group[i]->isChecked()) return static_cast<int>(i);
  return 0;
}

}  // namespace

// The text passed in also becomes the initial cutoff_, which stays unchanged until an entry passes
// the check in accept.
TVariableCutoffForm::TVariableCutoffForm(const std::string& cutoff, int vectorScale, bool biplot,
                                         DialogAsk ask, QWidget* parent)
    : QDialog(parent), ask_(std::move(ask)), cutoff_(cutoff) {
  setObjectName(QStringLiteral("TVariableCutoffForm"));
  setWindowTitle(biplot ? QStringLiteral("Biplot Cutoff") : QStringLiteral("Joint Plot Cutoff"));
  auto* v = new QVBoxLayout(this);
  auto* row1 = new QHBoxLayout;
  row1->addWidget(new QLabel(QStringLiteral("Cutoff r2 value:"), this));
  VariableCutoffEdit = new QLineEdit(QString::fromStdString(cutoff), this);
  VariableCutoffEdit->setObjectName(QStringLiteral("VariableCutoffEdit"));
  // Four characters hold a point and three decimals, such as .999.
  VariableCutoffEdit->setMaxLength(4);
  row1->addWidget(VariableCutoffEdit);
  v->addLayout(row1);
  auto* row2 = new QHBoxLayout;
  row2->addWidget(new QLabel(QStringLiteral("Vector scaling:"), this));
  VectorScalingSpinEdit = new QSpinBox(this);
  VectorScalingSpinEdit->setObjectName(QStringLiteral("VectorScalingSpinEdit"));
  // The range has to come before the value: a new spin box ends at 99 and would cut a scale of 150
  // down to that.
  VectorScalingSpinEdit->setRange(1, 1000);
  VectorScalingSpinEdit->setSingleStep(5);
  VectorScalingSpinEdit->setValue(vectorScale);
  // Biplot vectors end at the engine's scores: their length is not the user's to scale.
  VectorScalingSpinEdit->setEnabled(!biplot);
  row2->addWidget(VectorScalingSpinEdit);
  row2->addWidget(new QLabel(QStringLiteral("%"), this));
  v->addLayout(row2);
  addButtons(this, v, GraphHelpContext("TVariableCutoffForm"));
}

// Closes the dialog only when the text passes as a number within the limits 0 and 0.999. Otherwise
// the dialog stays open with the focus back in the edit and cutoff_ untouched.
void TVariableCutoffForm::accept() {
  const std::string text = VariableCutoffEdit->text().toStdString();
  const model::CheckResult check = model::CheckRealEdit(text, false, 0.0f, 0.999f);
  if (!check) {
    // The callback may be empty; the entry is then refused without a message.
    if (ask_) ask_(AskKind::ErrorOk, check.message);
    VariableCutoffEdit->setFocus();
    return;
  }
  // The number is read back from the text and formatted again, so the result has one form however
  // the user typed it.
  cutoff_ = FormatFloat(".000", model::RealOfEdit(text));
  QDialog::accept();
}

// Also works for a biplot: a disabled spin box still returns the value it was given, held within 1
// to 1000.
int TVariableCutoffForm::VectorScale() const { return VectorScalingSpinEdit->value(); }

TRotateByForm::TRotateByForm(int rotateBy, bool secondOpen, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TRotateByForm"));
  setWindowTitle(QStringLiteral("Rotate Graph"));
  auto* v = new QVBoxLayout(this);
  std::vector<const char*> items{"Angle", "Angle continuous", "Variable main matrix"};
  // The optional choice goes last, so indices 0 to 2 mean the same with or without a second
  // matrix. If 3 is passed in while none is open, the group falls back to Angle.
  if (secondOpen) items.push_back("Variable second matrix");
  RotateByRadioGroup = viewRadioGroup(this, v, "RotateByRadioGroup", "Rotate By", items, rotateBy);
  addButtons(this, v, GraphHelpContext("TRotateByForm"));
}

// Reads the buttons directly, so the index matches the order of the items in the constructor: 2 is
// the main matrix variable.
int TRotateByForm::RotateBy() const { return checkedIndex(RotateByRadioGroup); }

// The total is only displayed; changing the spin box here does not update it. The two numbers are
// separate inputs from the caller.
TRotateAForm::TRotateAForm(int degrees, int totalDegrees, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TRotateAForm"));
  setWindowTitle(QStringLiteral("Rotate By Angle"));
  auto* v = new QVBoxLayout(this);
  // The dial: the angles at the four compass points around the spin box.
  auto* dial = new QGridLayout;
  dial->addWidget(new QLabel(QStringLiteral("90"), this), 0, 1, Qt::AlignCenter);
  dial->addWidget(new QLabel(QStringLiteral("180"), this), 1, 0, Qt::AlignCenter);
  dial->addWidget(new QLabel(QStringLiteral("0"), this), 1, 2, Qt::AlignCenter);
  dial->addWidget(new QLabel(QStringLiteral("-90"), this), 2, 1, Qt::AlignCenter);
  RotationSpinEdit = new QSpinBox(this);
  RotationSpinEdit->setObjectName(QStringLiteral("RotationSpinEdit"));
  // Set before the value, since a spin box starts with a minimum of 0 and would turn -45 into 0.
  // Angles beyond a full turn either way are held at the limit.
  RotationSpinEdit->setRange(-360, 360);
  RotationSpinEdit->setSingleStep(5);
  RotationSpinEdit->setValue(degrees);
  dial->addWidget(RotationSpinEdit, 1, 1);
  v->addLayout(dial);
  v->addWidget(new QLabel(QStringLiteral("Rotation degrees:"), this));
  auto* total = new QHBoxLayout;
  total->addWidget(new QLabel(QStringLiteral("Total degrees:"), this));
  TotalDegreesLabel = new QLabel(QString::number(totalDegrees), this);
  TotalDegreesLabel->setObjectName(QStringLiteral("TotalDegreesLabel"));
  total->addWidget(TotalDegreesLabel);
  v->addLayout(total);
  addButtons(this, v, GraphHelpContext("TRotateAForm"));
}

// Gives the angle in the spin box, not the total shown below it.
int TRotateAForm::Degrees() const { return RotationSpinEdit->value(); }

TRotateByVarForm::TRotateByVarForm(const std::string& matrixName, const text::SheetText& rowEntity,
                                   const text::SheetTexts& names, DialogAsk ask, QWidget* parent)
    : QDialog(parent), ask_(std::move(ask)) {
  setObjectName(QStringLiteral("TRotateByVarForm"));
  setWindowTitle(QString::fromStdString("Rotate By Variable " + matrixName + " Matrix"));
  auto* v = new QVBoxLayout(this);
  v->addWidget(new QLabel(QStringLiteral("Select ONE"), this));
  v->addWidget(new QLabel(QStringLiteral("rotation variable"), this));
  RowLabel = new QLabel(gui::FromWorksheet(rowEntity), this);
  RowLabel->setObjectName(QStringLiteral("RowLabel"));
  v->addWidget(RowLabel);
  VarListBox = new QListWidget(this);
  VarListBox->setObjectName(QStringLiteral("VarListBox"));
  VarListBox->setSelectionMode(QAbstractItemView::SingleSelection);
  gui::SelectCurrentItem(VarListBox);
  // Names are added in the order given, so a list row is also the index into the caller's names.
  for (const text::SheetText& n : names) VarListBox->addItem(gui::FromWorksheet(n));
  v->addWidget(VarListBox);
  addButtons(this, v, GraphHelpContext("TRotateByVarForm"));
}

// Accepts with one selected row, and the third name gives variable_ 2. With nothing selected, the
// answer to the message decides between staying open and cancelling.
void TRotateByVarForm::accept() {
  const QList<QListWidgetItem*> sel = VarListBox->selectedItems();
  if (!sel.isEmpty()) {
    variable_ = VarListBox->row(sel.front());
    QDialog::accept();
    return;
  }
  // A positive answer returns the user to the list. Any other answer, or an empty callback,
  // rejects the dialog, so it cannot be accepted without a variable.
  if (ask_ && ask_(AskKind::ErrorOkCancel, kNothingSelectedMsg))
    VarListBox->setFocus();
  else
    reject();
}

TPercentOfVarianceNewForm::TPercentOfVarianceNewForm(int measure, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("TPercentOfVarianceNewForm"));
  setWindowTitle(QStringLiteral("Percent Of Variance Setup"));
  auto* v = new QVBoxLayout(this);
  for (const char* line : {"Select a distance measure for the original space.",
                           "(Recommended: use same distance as in ordination method.",
                           "Distance measure for ordination space is always Euclidean.)"})
    v->addWidget(new QLabel(QString::fromLatin1(line), this));
  // The radio buttons follow the order of this table, so the number passed in and the one Measure
  // returns are both positions in it. A number outside the table selects its first measure.
  const auto& names = VarianceMeasureNames();
  DistanceRadioGroup =
      viewRadioGroup(this, v, "DistanceRadioGroup", "Distance Measure",
                     std::vector<const char*>(names.begin(), names.end()), measure);
  addButtons(this, v, GraphHelpContext("TPercentOfVarianceNewForm"));
}

// The position is read from the buttons at the time of the call, so the dialog must still exist
// when the caller asks.
int TPercentOfVarianceNewForm::Measure() const { return checkedIndex(DistanceRadioGroup); }

}  // namespace fw::graph
