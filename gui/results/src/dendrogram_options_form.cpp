#include "fenwix/results_gui/dendrogram_options_form.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace fw::results_gui {

namespace {

constexpr int kHelp = 4570;

using O = model::TDendrogramOptions;
using L = model::TLegendOptions;

constexpr std::array<FlagCheck<O>, 11> kChecks{{
    {"ClusterTitle", "Graph title", &O::ClusterTitle},
    {"DistanceScale", "Distance scale", &O::DistanceScale},
    {"InformationScale", "Information scale", &O::InformationScale},
    {"RowLabels", "Row labels", &O::RowLabels},
    {"PrintBW", "Print in black and white", &O::PrintBW},
    {"SaveBW", "Save in black and white", &O::SaveBW},
    {"TransparentLegends", "Transparent Legends", nullptr, &L::TransparentLegends},
    {"SymbolCode", "Symbol code categories", &O::SymbolCode},
    {"ColorCode", "Color code categories", &O::ColorCode},
    {"ShowLegend", "Show legend", nullptr, &L::ShowLegend},
    {"ShowLegendFrame", "Show legend frame", nullptr, &L::ShowLegendFrame},
}};
enum : std::size_t { kTransparent = 6, kSymbolCode, kColorCode, kShowLegend, kShowLegendFrame };

constexpr std::array<std::uint16_t O::*, 3> kWeights{&O::ScaleLine, &O::WeightTicks, &O::TreeLines};
constexpr std::array<const char*, 4> kWeightCaptions{"Scale Lines", "Ticks", "Tree Lines",
                                                     "Legend Frame"};

}  // namespace

TDendrogramOptionsForm::TDendrogramOptionsForm(const model::TDendrogramOptions& options,
                                               const std::array<model::TGraphFont, 5>& fonts,
                                               graph::GraphWindowHost& services, int page,
                                               std::function<void(int)> liveSpacing,
                                               std::function<void(int)> symbolOrder,
                                               QWidget* parent)
    : TPreferencesDialog(services, kHelp, page, parent),
      options_(options),
      liveSpacing_(std::move(liveSpacing)) {
  // ---- Format
  auto* fg = new QGridLayout(FormatPage());
  auto* show = new QGroupBox(QStringLiteral("Show"), FormatPage());
  auto* groups = new QGroupBox(QStringLiteral("Groups"), FormatPage());
  groups->setObjectName(QStringLiteral("Groups"));
  new QVBoxLayout(show);
  auto* gl = new QVBoxLayout(groups);
  std::array<QWidget*, kChecks.size()> boxes{};
  for (std::size_t i = 0; i < kChecks.size(); ++i) boxes[i] = i < kSymbolCode ? show : groups;
  checks_.Make(kChecks, boxes, this, [this] { Rules(); });
  // The button stands below the two codings.
  SymbolsAndColorsButton = new QPushButton(QStringLiteral("Symbols and Colors"), groups);
  SymbolsAndColorsButton->setObjectName(QStringLiteral("SymbolsAndColors"));
  SymbolsAndColorsButton->setAutoDefault(false);
  gl->insertWidget(2, SymbolsAndColorsButton);
  connect(SymbolsAndColorsButton, &QPushButton::clicked, this, [this, symbolOrder] {
    if (symbolOrder) symbolOrder(static_cast<int>(ChosenBackground()));
  });
  LegendOrientation = AddRadioGroup(groups, nullptr, 0, 0, "Legend Orientation",
                                    {"Vertical", "Horizontal"}, "LegendOrientation");
  LegendOrientationBox = qobject_cast<QWidget*>(LegendOrientation->parent());
  gl->addWidget(LegendOrientationBox);
  background_ = AddRadioGroup(FormatPage(), fg, 1, 0, "Background Color",
                              {"White", "Gray", "Black", "Navy"}, "BackgroundColor");
  fg->addWidget(show, 0, 0);
  fg->addWidget(groups, 0, 1, 2, 1);

  // ---- Styles
  auto* sg = new QGridLayout(StylesPage());
  QWidget* weightsBox = AddPickers(StylesPage(), PickerKind::Weight, "Line Weights",
                                   kWeightCaptions, "WeightButton", weights_.data());
  sg->addWidget(weightsBox, 0, 0);
  auto* spacingBox = new QGroupBox(QStringLiteral("Line Spacing"), StylesPage());
  auto* spl = new QHBoxLayout(spacingBox);
  LineSpacingEdit = new QSpinBox(spacingBox);
  LineSpacingEdit->setObjectName(QStringLiteral("LineSpacingEdit"));
  LineSpacingEdit->setRange(model::domain::kLineSpacing.lo, model::domain::kLineSpacing.hi);
  spl->addWidget(LineSpacingEdit);
  spl->addWidget(new QLabel(QStringLiteral("pixels"), spacingBox));
  sg->addWidget(spacingBox, 0, 1);
  sg->setRowStretch(1, 1);

  // ---- Fonts
  fontsWorking_.assign(fonts.begin(), fonts.end());
  AddFontRows({"Graph Title", "Axis Titles", "Row Labels", "Tick Labels", "Legend Labels"});

  LoadFormat(options_);
  LoadStyles(options_);
  UpdateFonts();
  // Each new spacing goes to the window at once; Cancel puts the old one back there.
  connect(LineSpacingEdit, &QSpinBox::valueChanged, this, [this](int v) {
    if (liveSpacing_) liveSpacing_(v);
  });
}

QCheckBox* TDendrogramOptionsForm::Check(const char* objectName) const {
  return checks_.Named(objectName);
}

graph::GraphBackground TDendrogramOptionsForm::ChosenBackground() const {
  return ChosenBackgroundOf(background_);
}

void TDendrogramOptionsForm::LoadFormat(const model::TDendrogramOptions& o) {
  checks_.Load(o);
  ChooseRadio(LegendOrientation, o.LegendOrientation);
  ChooseRadio(background_, o.GraphColor);
  Rules();
}

void TDendrogramOptionsForm::LoadStyles(const model::TDendrogramOptions& o) {
  for (std::size_t i = 0; i < kWeights.size(); ++i) weights_[i]->SetValue(o.*kWeights[i]);
  weights_[kWeights.size()]->SetValue(o.Legend.WeightLegendFrame);
  LineSpacingEdit->setValue(o.LineSpacing);
}

// Legend controls follow the coding: nothing to show without a coding, no frame
// without a legend, and the frame's own choices only with a frame.
void TDendrogramOptionsForm::Rules() {
  const bool coding = checks_[kColorCode]->isChecked() || checks_[kSymbolCode]->isChecked();
  checks_[kShowLegend]->setEnabled(coding);
  SymbolsAndColorsButton->setEnabled(coding);
  const bool frame = coding && checks_[kShowLegend]->isChecked();
  checks_[kShowLegendFrame]->setEnabled(frame);
  checks_[kTransparent]->setEnabled(frame);
  LegendOrientationBox->setEnabled(frame);
}

void TDendrogramOptionsForm::FormatTabDefaults() {
  model::TDendrogramOptions o = model::DefaultDendrogramOptions;
  o.AxisTitles = options_.AxisTitles;  // not on this page
  LoadFormat(o);
}

void TDendrogramOptionsForm::StylesTabDefaults() { LoadStyles(model::DefaultDendrogramOptions); }

void TDendrogramOptionsForm::FontsTabDefaults() {
  fontsWorking_.assign(model::DefaultDendrogramFonts.begin(), model::DefaultDendrogramFonts.end());
}

void TDendrogramOptionsForm::StoreOptions() {
  checks_.Store(options_);
  options_.LegendOrientation =
      static_cast<std::uint16_t>(std::max(0, LegendOrientation->checkedId()));
  options_.GraphColor = static_cast<std::uint16_t>(std::max(0, background_->checkedId()));
  for (std::size_t i = 0; i < kWeights.size(); ++i)
    options_.*kWeights[i] = static_cast<std::uint16_t>(weights_[i]->Value());
  options_.Legend.WeightLegendFrame =
      static_cast<std::uint16_t>(weights_[kWeights.size()]->Value());
  options_.LineSpacing = LineSpacingEdit->value();
}

std::array<model::TGraphFont, 5> TDendrogramOptionsForm::Fonts() const { return WorkingFonts<5>(); }

}  // namespace fw::results_gui
