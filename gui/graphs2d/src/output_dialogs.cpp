// The resolution and page setup dialogs of the graph output.
#include "fenwix/graph/output_dialogs.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "fenwix/graph/graph_dialogs.h"
#include "fenwix/graph/graph_help.h"
#include "fenwix/graph/graph_main_form.h"

namespace fw::graph {

namespace {

// The range goes in before the value because a new QSpinBox spans 0 to 99: a value of 192 set
// first would be cut to 99. Once the range stands, a value outside it moves to the nearer end.
QSpinBox* spin(QWidget* parent, const char* name, int min, int max, int step, int value) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(QString::fromLatin1(name));
  s->setRange(min, max);
  s->setSingleStep(step);
  s->setValue(value);
  return s;
}

}  // namespace

// A screen resolution of zero or less falls back to 96, so DpiChanged can divide by ppi_ without a
// zero check.
TResolutionForm::TResolutionForm(int resolutionScale, int screenPixelsPerInch, QWidget* parent)
    : QDialog(parent), ppi_(screenPixelsPerInch > 0 ? screenPixelsPerInch : 96) {
  setObjectName(QStringLiteral("TResolutionForm"));
  setWindowTitle(QStringLiteral("Resolution For Save And Copy"));
  auto* grid = new QGridLayout(this);
  // With ppi_ at 96 the arrows step through 96, 192, 288 and 384, matching 100 to 400 percent in
  // the other box.
  DPISpinEdit = spin(this, "DPISpinEdit", ppi_, 4 * ppi_, ppi_, ppi_);
  PercentSpinEdit = spin(this, "PercentSpinEdit", 100, 400, 100, 100);
  OneToOneButton = new QPushButton(QStringLiteral("100%"), this);
  OneToOneButton->setObjectName(QStringLiteral("OneToOneButton"));
  OneToOneButton->setAutoDefault(false);
  grid->addWidget(new QLabel(QStringLiteral("Dots per inch:"), this), 0, 0);
  grid->addWidget(DPISpinEdit, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Percent of screen:"), this), 1, 0);
  grid->addWidget(PercentSpinEdit, 1, 1);
  grid->addWidget(OneToOneButton, 1, 2);
  grid->addWidget(OkCancelHelpButtons(this, GraphHelpContext("TResolutionForm")), 2, 0, 1, 3);
  connect(DPISpinEdit, &QSpinBox::valueChanged, this, [this](int v) { DpiChanged(v); });
  connect(PercentSpinEdit, &QSpinBox::valueChanged, this, [this](int v) { PercentChanged(v); });
  connect(OneToOneButton, &QPushButton::clicked, this, [this] { PercentSpinEdit->setValue(100); });
  PercentSpinEdit->setValue(resolutionScale);
  // setValue emits no signal when the box already holds 100, so the handler is called directly to
  // give the 100% button its first state.
  PercentChanged(PercentSpinEdit->value());
}

int TResolutionForm::ResolutionScale() const { return PercentSpinEdit->value(); }

// Each box sets the other in whole multiples of the screen resolution.
void TResolutionForm::DpiChanged(int dpi) {
  // Setting one box runs the other's handler at once. updating_ keeps that nested call from
  // writing back over the number being typed.
  if (!updating_) {
    updating_ = true;
    // Integer division drops the remainder first: 200 at 96 gives 2, so 200 percent, while this
    // box keeps its 200.
    PercentSpinEdit->setValue(dpi / ppi_ * 100);
    updating_ = false;
  }
  OneToOneButton->setEnabled(PercentSpinEdit->value() != 100);
}

void TResolutionForm::PercentChanged(int percent) {
  if (!updating_) {
    updating_ = true;
    // Rounded down the same way: 250 percent gives 2 * 96 = 192.
    DPISpinEdit->setValue(percent / 100 * ppi_);
    updating_ = false;
  }
  OneToOneButton->setEnabled(percent != 100);
}

TPageSetupForm::TPageSetupForm(const GraphOutputSettings& settings, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("TPageSetupForm"));
  setWindowTitle(QStringLiteral("Page Setup"));
  auto* grid = new QGridLayout(this);
  PrintScaleSpinEdit = spin(this, "PrintScaleSpinEdit", 1, 1000, 5, settings.PrintScale);
  TopMarginScaleSpinEdit = spin(this, "TopMarginScaleSpinEdit", 0, 100, 5, settings.TopMarginScale);
  LeftMarginScaleSpinEdit =
      spin(this, "LeftMarginScaleSpinEdit", 0, 100, 5, settings.LeftMarginScale);
  const auto row = [&](int r, const char* before, QSpinBox* box, const char* after) {
    grid->addWidget(new QLabel(QString::fromLatin1(before), this), r, 0);
    grid->addWidget(box, r, 1);
    grid->addWidget(new QLabel(QString::fromLatin1(after), this), r, 2);
  };
  row(0, "Print:", PrintScaleSpinEdit, "% of the page");
  row(1, "Top margin:", TopMarginScaleSpinEdit, "% of top and bottom margin");
  row(2, "Left margin:", LeftMarginScaleSpinEdit, "% of left and right margin");
  grid->addWidget(OkCancelHelpButtons(this, GraphHelpContext("TPageSetupForm")), 3, 0, 1, 3);
}

GraphOutputSettings TPageSetupForm::Settings(const GraphOutputSettings& base) const {
  // Starting from base carries over the fields this dialog does not show, such as ResolutionScale.
  GraphOutputSettings s = base;
  s.PrintScale = PrintScaleSpinEdit->value();
  s.TopMarginScale = TopMarginScaleSpinEdit->value();
  s.LeftMarginScale = LeftMarginScaleSpinEdit->value();
  return s;
}

}  // namespace fw::graph
