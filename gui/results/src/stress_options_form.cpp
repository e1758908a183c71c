/*
 * Builds and runs the preferences dialog for the NMS scree plot, using tables of member pointers
 * to link controls with option fields. The constructor creates the controls, disables those for
 * randomized data when there is none, and then loads the current options. LoadFormat() and
 * LoadStyles() fill the controls and StoreOptions() reads them back into the dialog's own copy.
 * DrawnMaximum() links the curve boxes to the scale: it supplies the value shown after a click or
 * a reset and the lower limit that CheckOptions() enforces.
 */
#include "fenwix/results_gui/stress_options_form.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "fenwix/graph/number_format.h"
#include "fenwix/model/inputchecks.h"
#include "fenwix/results_gui/real_key_validator.h"
#include "window_parts.h"

namespace fw::results_gui {

namespace {

using parts::kNothingToPlot;

constexpr int kStressOptionsHelp = 4565;
constexpr int kEditLength = 8;
constexpr float kHighestStress = 100.0f;

using StressOpts = model::TStressOptions;
using parts::LegendOpts;

// The constants below and the parent list in the constructor rely on this row order. Legend rows
// leave the first pointer null and use the second, since those flags live in the nested legend
// options.
constexpr auto kStressChecks = std::to_array<FlagCheck<StressOpts>>({
    {"StressTitle", "Graph title", &StressOpts::StressTitle},
    {"StressAxisTitle", "Stress axis title", &StressOpts::StressAxisTitle},
    {"DimensionsAxisTitle", "Dimensions axis title", &StressOpts::DimensionsAxisTitle},
    {"RandomizedLinesPlot", "Randomized data lines", &StressOpts::RandomizedLinesPlot},
    {"RealDataLinesPlot", "Real data lines", &StressOpts::RealDataLinesPlot},
    {"RandomizedSymbolsPlot", "Randomized data symbols", &StressOpts::RandomizedSymbolsPlot},
    {"RealDataSymbolsPlot", "Real data symbols", &StressOpts::RealDataSymbolsPlot},
    {"TickMarks", "Tick marks", &StressOpts::TickMarks},
    {"TickLabels", "Tick labels", &StressOpts::TickLabels},
    {"LabelEveryOtherTick", "Label every other tick", &StressOpts::LabelEveryOtherTick},
    {"ShowLegend", "Show legend", nullptr, &LegendOpts::ShowLegend},
    {"ShowLegendFrame", "Show legend frame", nullptr, &LegendOpts::ShowLegendFrame},
    {"TransparentLegends", "Transparent legends", nullptr, &LegendOpts::TransparentLegends},
    {"PrintBW", "Print in black and white", &StressOpts::PrintBW},
    {"SaveBW", "Save in black and white", &StressOpts::SaveBW},
    {"CopyBW", "Copy in black and white", &StressOpts::CopyBW},
});
// Positions in kStressChecks. Three title rows come first, so counting starts at 3: kRealSymbols
// is 6, kStressTickMarks 7 and kStressTransparent 12. Change the table and these constants
// together.
enum : std::size_t {
  kRandomizedLines = 3,
  kRealLines,
  kRandomizedSymbols,
  kRealSymbols,
  kStressTickMarks,
  kStressTickLabels,
  kStressEveryOther,
  kStressShowLegend,
  kStressShowLegendFrame,
  kStressTransparent
};

// Four fields for five captions. The fifth picker, weights_[4], edits Legend.WeightLegendFrame,
// which is outside StressOpts proper and so is loaded and stored by a separate statement.
constexpr auto kStressWeights = std::to_array<std::uint16_t StressOpts::*>(
    {&StressOpts::WeightFrame, &StressOpts::WeightTicks, &StressOpts::WeightRandomizedLine,
     &StressOpts::WeightRealDataLine});
constexpr auto kStressWeightCaptions =
    std::to_array<const char*>({"Frame", "Tics", "Randomized Data", "Real Data", "Legend Frame"});
// Lines come before symbols, and randomized before real within each pair. The constructor depends
// on this when it disables entries 0 and 2.
constexpr auto kStressColors = std::to_array<std::uint16_t StressOpts::*>(
    {&StressOpts::RandomizedLineColor, &StressOpts::RealDataLineColor,
     &StressOpts::RandomizedSymbolColor, &StressOpts::RealDataSymbolColor});
constexpr auto kColorCaptions = std::to_array<const char*>(
    {"Randomized Data Lines", "Real Data Lines", "Randomized Data Symbols", "Real Data Symbols"});
constexpr auto kSymbols = std::to_array<std::uint16_t StressOpts::*>(
    {&StressOpts::RandomizedSymbol, &StressOpts::RealDataSymbol});
constexpr auto kStressStyleFields = std::to_array<std::uint16_t StressOpts::*>(
    {&StressOpts::RandomizedStyle, &StressOpts::RealDataStyle});
constexpr auto kDataCaptions = std::to_array<const char*>({"Randomized Data", "Real Data"});

}  // namespace

// Works on a copy of the options, which StoreOptions() later overwrites from the controls.
// scaleMax_ begins as the scale top in use and is the variable CheckOptions() passes to
// CheckScaleEdit().
TStressOptionsForm::TStressOptionsForm(const model::TStressOptions& options,
                                       const std::array<model::TGraphFont, 4>& fonts,
                                       const StressMaxima& maxima, graph::GraphWindowHost& services,
                                       int page, QWidget* parent)
    : TPreferencesDialog(services, kStressOptionsHelp, page, parent),
      options_(options),
      maxima_(maxima),
      scaleMax_(maxima.StressScaleMax) {
  // ---- Format
  auto* fg = new QGridLayout(FormatPage());
  auto* titles = new QGroupBox(QStringLiteral("Titles"), FormatPage());
  auto* curves = new QGroupBox(QStringLiteral("Curves To Plot"), FormatPage());
  auto* ticks = new QGroupBox(QStringLiteral("Ticks"), FormatPage());
  auto* legend = new QGroupBox(QStringLiteral("Legend"), FormatPage());
  auto* bw = new QGroupBox(QStringLiteral("Black and White"), FormatPage());
  for (QGroupBox* b : {titles, curves, ticks, legend, bw}) new QVBoxLayout(b);
  // The braces give one parent per table row, 16 in total: 3 titles, 4 curves, 3 ticks, 3 legend,
  // 3 black and white.
  checks_.Make(kStressChecks,
               {titles, titles, titles, curves, curves, curves, curves, ticks, ticks, ticks, legend,
                legend, legend, bw, bw, bw},
               this, [this] { Rules(); });
  // A click on a curve: the axis top goes to the largest stress of what is drawn.
  for (std::size_t i : {kRandomizedLines, kRealLines, kRandomizedSymbols, kRealSymbols})
    connect(checks_[i], &QCheckBox::clicked, this, [this] { ShowScale(DrawnMaximum()); });
  auto* scale = new QGroupBox(QStringLiteral("Scale Maxima"), FormatPage());
  auto* sl = new QGridLayout(scale);
  StressMaxEdit = new QLineEdit(scale);
  StressMaxEdit->setObjectName(QStringLiteral("StressMaxEdit"));
  StressMaxEdit->setMaxLength(kEditLength);
  // The edit is the validator's parent and so deletes it; setValidator() by itself does not take
  // ownership.
  StressMaxEdit->setValidator(new RealKeyValidator(StressMaxEdit));
  sl->addWidget(new QLabel(QStringLiteral("Stress ="), scale), 0, 0);
  sl->addWidget(StressMaxEdit, 0, 1);
  // Needs StressMaxEdit to exist, so it cannot move above the lines that create it.
  ShowScale(maxima.StressScaleMax);
  fg->addWidget(titles, 0, 0);
  fg->addWidget(curves, 0, 1);
  fg->addWidget(ticks, 1, 0);
  fg->addWidget(scale, 1, 1);
  fg->addWidget(legend, 2, 0);
  fg->addWidget(bw, 2, 1);
  background_ = AddRadioGroup(FormatPage(), fg, 3, 0, "Background Color",
                              {"White", "Gray", "Black", "Navy"}, "BackgroundColor");
  connect(background_, &QButtonGroup::idClicked, this, [this] {
    for (PickerButton* b : Pickers()) b->UpdatePreview();
  });

  // ---- Styles
  auto* sg = new QGridLayout(StylesPage());
  QWidget* colorsBox = AddPickers(StylesPage(), PickerKind::Color, "Colors", kColorCaptions,
                                  "ColorButton", colors_.data());
  sg->addWidget(colorsBox, 0, 0);
  QWidget* weightsBox = AddPickers(StylesPage(), PickerKind::Weight, "Line Weights",
                                   kStressWeightCaptions, "WeightButton", weights_.data());
  sg->addWidget(weightsBox, 0, 1);
  QWidget* symbolsBox = AddPickers(StylesPage(), PickerKind::Symbol, "Symbols", kDataCaptions,
                                   "SymbolButton", symbols_.data());
  sg->addWidget(symbolsBox, 0, 2);
  // Row 1 holds the randomized style in column 0 and the real one in column 1, which leaves column
  // 2 for the tick type.
  for (std::size_t i = 0; i < kStressStyleFields.size(); ++i)
    styles_[i] = AddRadioGroup(StylesPage(), sg, 1, int(i), kDataCaptions[i],
                               {"Solid", "Dashed", "Dot", "Dash dot", "Dash dot dot"},
                               i == 0 ? "RandomizedStyle" : "RealDataStyle");
  tickType_ =
      AddRadioGroup(StylesPage(), sg, 1, 2, "Tick Type", {"In", "Out", "Crossed"}, "TickType");

  // ---- Fonts
  fontsWorking_.assign(fonts.begin(), fonts.end());
  // Captions for the four entries of fontsWorking_, the same number that Fonts() returns.
  AddFontRows({"Graph Title", "Axis Titles", "Tick Labels", "Legend Labels"});

  // Without randomized runs their controls have nothing to act on.
  if (!maxima_.HasRandomizedData) {
    // Index 0 is the randomized entry in the symbol and style tables, 0 and 2 in the colors, and 2
    // in the weights. A QButtonGroup is not a widget, so the style group is disabled through the
    // parent of its first button, which in Qt disables the child buttons too. Rules() does not
    // touch these controls, so it cannot enable them again.
    for (QWidget* w : std::initializer_list<QWidget*>{
             checks_[kRandomizedLines], checks_[kRandomizedSymbols], colors_[0], colors_[2],
             symbols_[0], weights_[2], styles_[0]->buttons().front()->parentWidget()})
      w->setEnabled(false);
  }
  // Runs after every control exists, because the load functions index straight into the checks,
  // pickers and radio groups.
  LoadFormat(options_);
  LoadStyles(options_);
  UpdateFonts();
}

QCheckBox* TStressOptionsForm::Check(const char* objectName) const {
  return checks_.Named(objectName);
}

graph::GraphBackground TStressOptionsForm::ChosenBackground() const {
  return ChosenBackgroundOf(background_);
}

void TStressOptionsForm::ShowScale(float v) {
  StressMaxEdit->setText(QString::fromStdString(ScaleMaxText(v)));
}

// Lines and symbols count equally: either one puts the randomized data on the plot.
bool TStressOptionsForm::RandomizedChecked() const {
  return checks_[kRandomizedLines]->isChecked() || checks_[kRandomizedSymbols]->isChecked();
}

// The largest stress of the curves checked: the randomized runs' highest, and the real
// data's when it is drawn too and lies above it.
float TStressOptionsForm::DrawnMaximum() const {
  // With no randomized box checked the result is the real maximum, even if the real boxes are
  // clear too. Take a real maximum of 55 and a randomized one of 50: real alone gives 55,
  // randomized alone 50, both 55.
  if (!RandomizedChecked()) return maxima_.MaxRealStress;
  const bool real = checks_[kRealLines]->isChecked() || checks_[kRealSymbols]->isChecked();
  return real ? std::max(maxima_.MaxRandomizedStress, maxima_.MaxRealStress)
              : maxima_.MaxRandomizedStress;
}

// Leaves the scale edit alone; a caller that wants a new value there must call ShowScale() itself.
// Rules() follows Load() because it reads the boxes.
void TStressOptionsForm::LoadFormat(const model::TStressOptions& o) {
  checks_.Load(o);
  ChooseRadio(background_, o.GraphColor, 0);
  Rules();
}

void TStressOptionsForm::LoadStyles(const model::TStressOptions& o) {
  for (std::size_t i = 0; i < kStressWeights.size(); ++i)
    weights_[i]->SetValue(o.*kStressWeights[i]);
  // size() is 4 here, the slot after the table's own weights, matching the "Legend Frame" caption.
  weights_[kStressWeights.size()]->SetValue(o.Legend.WeightLegendFrame);
  for (std::size_t i = 0; i < kStressColors.size(); ++i) colors_[i]->SetValue(o.*kStressColors[i]);
  for (std::size_t i = 0; i < kSymbols.size(); ++i) symbols_[i]->SetValue(o.*kSymbols[i]);
  for (std::size_t i = 0; i < kStressStyleFields.size(); ++i)
    ChooseRadio(styles_[i], o.*kStressStyleFields[i], 0);
  ChooseRadio(tickType_, o.TickType, 1);
}

// Only enables or disables; the checked state survives, so turning the legend back on brings back
// the earlier frame and transparency choices.
void TStressOptionsForm::Rules() {
  const bool ticks = checks_[kStressTickMarks]->isChecked();
  checks_[kStressTickLabels]->setEnabled(ticks);
  checks_[kStressEveryOther]->setEnabled(ticks);
  const bool legend = checks_[kStressShowLegend]->isChecked();
  checks_[kStressShowLegendFrame]->setEnabled(legend);
  checks_[kStressTransparent]->setEnabled(legend);
}

// The defaults must be loaded first, since DrawnMaximum() reads the curve boxes. The explicit
// ShowScale() is needed because loading does not go through the click handlers.
void TStressOptionsForm::FormatTabDefaults() {
  LoadFormat(model::DefaultStressOptions);
  ShowScale(DrawnMaximum());
}

void TStressOptionsForm::StylesTabDefaults() { LoadStyles(model::DefaultStressOptions); }

void TStressOptionsForm::FontsTabDefaults() {
  fontsWorking_.assign(model::DefaultStressFonts.begin(), model::DefaultStressFonts.end());
}

// Fails with the Format page in front when no line or symbol is checked.
bool TStressOptionsForm::CheckOptions() {
  if (!RandomizedChecked() && !checks_[kRealLines]->isChecked() &&
      !checks_[kRealSymbols]->isChecked()) {
    Pages()->setCurrentIndex(kFormat);
    services_.ShowError(kNothingToPlot);
    return false;
  }
  // The lower limit is worked out from the boxes as they stand now, so a top that was high enough
  // for real data alone can be refused once randomized data is drawn. The upper limit is 100.
  const float low = ScaleMaxShown(DrawnMaximum());
  return CheckScaleEdit(StressMaxEdit, low, kHighestStress, scaleMax_);
}

// Does no checking of its own. Each loop uses the same table as LoadStyles(), which keeps the two
// directions in step. The scale top is not stored here, as it is not a field of the options.
void TStressOptionsForm::StoreOptions() {
  checks_.Store(options_);
  // With no button checked, checkedId() returns -1; max() makes that 0 before the cast, which
  // would otherwise give 65535.
  options_.GraphColor = static_cast<std::uint16_t>(std::max(0, background_->checkedId()));
  for (std::size_t i = 0; i < kStressWeights.size(); ++i)
    options_.*kStressWeights[i] = static_cast<std::uint16_t>(weights_[i]->Value());
  options_.Legend.WeightLegendFrame =
      static_cast<std::uint16_t>(weights_[kStressWeights.size()]->Value());
  for (std::size_t i = 0; i < kStressColors.size(); ++i)
    options_.*kStressColors[i] = static_cast<std::uint16_t>(colors_[i]->Value());
  for (std::size_t i = 0; i < kSymbols.size(); ++i)
    options_.*kSymbols[i] = static_cast<std::uint16_t>(symbols_[i]->Value());
  for (std::size_t i = 0; i < kStressStyleFields.size(); ++i)
    options_.*kStressStyleFields[i] =
        static_cast<std::uint16_t>(std::max(0, styles_[i]->checkedId()));
  options_.TickType = static_cast<std::uint16_t>(std::max(0, tickType_->checkedId()));
}

std::array<model::TGraphFont, 4> TStressOptionsForm::Fonts() const { return WorkingFonts<4>(); }

}  // namespace fw::results_gui
