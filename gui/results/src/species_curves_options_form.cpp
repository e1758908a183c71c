/*
 * Builds and runs the preferences dialog for species-area curves, driven by tables that tie each
 * control to a field of the options struct. The constructor creates the controls from those tables
 * and then loads them from options_, a private copy of the caller's options. LoadFormat() and
 * LoadStyles() carry values from options to controls, for the initial state and for the tab
 * defaults alike, and StoreOptions() carries them back. CheckOptions() tests the plot choice and
 * the two scale maxima, which are kept apart from options_. Rules() greys out the checks that
 * depend on others.
 */
#include "fenwix/results_gui/species_curves_options_form.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "fenwix/graph/number_format.h"
#include "fenwix/model/inputchecks.h"
#include "window_parts.h"

namespace fw::results_gui {

namespace {

using parts::kNothingToPlot;

constexpr int kCurvesOptionsHelp = 4555;

using CurvesOpts = model::TSpeciesCurvesOptions;
using parts::LegendOpts;

// Row order matters here: the index constants below and the list of parent boxes given to
// checks_.Make() both follow it. The legend rows pass nullptr as the first member pointer because
// their flags belong to the nested legend options, not to CurvesOpts itself.
constexpr auto kCurvesChecks = std::to_array<FlagCheck<CurvesOpts>>({
    {"SpeciesTitle", "Graph title", &CurvesOpts::SpeciesTitle},
    {"SpeciesAxisTitle", "Species axis title", &CurvesOpts::SpeciesAxisTitle},
    {"DistanceAxisTitle", "Distance axis title", &CurvesOpts::DistanceAxisTitle},
    {"NumSubplotsAxisTitle", "Number of subplots axis title", &CurvesOpts::NumSubplotsAxisTitle},
    {"SpeciesPlot", "Average number of species", &CurvesOpts::SpeciesPlot},
    {"DistancePlot", "Average distance", &CurvesOpts::DistancePlot},
    {"SpeciesConfidencePlot", "Species confidence bands", &CurvesOpts::SpeciesConfidencePlot},
    {"DistanceConfidencePlot", "Distance confidence bands", &CurvesOpts::DistanceConfidencePlot},
    {"TickMarks", "Tick marks", &CurvesOpts::TickMarks},
    {"TickLabels", "Tick labels", &CurvesOpts::TickLabels},
    {"LabelEveryOtherTick", "Label every other tick", &CurvesOpts::LabelEveryOtherTick},
    {"ShowLegend", "Show legend", nullptr, &LegendOpts::ShowLegend},
    {"ShowLegendFrame", "Show legend frame", nullptr, &LegendOpts::ShowLegendFrame},
    {"TransparentLegends", "Transparent legends", nullptr, &LegendOpts::TransparentLegends},
    {"PrintBW", "Print in black and white", &CurvesOpts::PrintBW},
    {"SaveBW", "Save in black and white", &CurvesOpts::SaveBW},
    {"CopyBW", "Copy in black and white", &CurvesOpts::CopyBW},
});
// Indices into kCurvesChecks, counted from its fifth row. The four title rows take 0 to 3, so
// kSpeciesPlot is 4, kCurvesTickMarks is 8 and kCurvesTransparent is 13. A row inserted or moved
// in the table must be matched here, or Rules() and CheckOptions() will read the wrong boxes.
enum : int {
  kSpeciesPlot = 4,
  kDistancePlot,
  kSpeciesBands,
  kDistanceBands,
  kCurvesTickMarks,
  kCurvesTickLabels,
  kCurvesEveryOther,
  kCurvesShowLegend,
  kCurvesShowLegendFrame,
  kCurvesTransparent
};

// Six fields against seven captions: the legend frame weight sits in the nested Legend struct,
// which a CurvesOpts member pointer cannot reach. Its picker is therefore weights_[6], addressed
// as weights_[kCurvesWeights.size()], and must stay last.
constexpr auto kCurvesWeights = std::to_array<std::uint16_t CurvesOpts::*>(
    {&CurvesOpts::WeightFrame, &CurvesOpts::WeightTicks, &CurvesOpts::WeightSpeciesLine,
     &CurvesOpts::WeightDistanceLine, &CurvesOpts::WeightSpeciesConfidenceLine,
     &CurvesOpts::WeightDistanceConfidenceLine});
constexpr auto kCurvesWeightCaptions =
    std::to_array<const char*>({"Frame", "Tics", "Species", "Distance", "Species Confidence",
                                "Distance Confidence", "Legend Frame"});
// Colors, styles and kCurveCaptions are parallel lists, so index 2 means the species confidence
// curve in each of them.
constexpr auto kCurvesColors = std::to_array<std::uint16_t CurvesOpts::*>(
    {&CurvesOpts::SpeciesColor, &CurvesOpts::DistanceColor, &CurvesOpts::SpeciesConfidenceColor,
     &CurvesOpts::DistanceConfidenceColor});
constexpr auto kCurvesStyleFields = std::to_array<std::uint16_t CurvesOpts::*>(
    {&CurvesOpts::SpeciesStyle, &CurvesOpts::DistanceStyle, &CurvesOpts::SpeciesConfidenceStyle,
     &CurvesOpts::DistanceConfidenceStyle});
constexpr auto kCurveCaptions = std::to_array<const char*>(
    {"Species", "Distance", "Species Confidence", "Distance Confidence"});

}  // namespace

// options_ must be a copy, since StoreOptions() writes to it while the caller's struct arrives as
// const. The two scale maxima start from the values now in use, not from the data maxima.
TSpeciesCurvesOptionsForm::TSpeciesCurvesOptionsForm(const model::TSpeciesCurvesOptions& options,
                                                     const std::array<model::TGraphFont, 4>& fonts,
                                                     const SpeciesCurvesMaxima& maxima,
                                                     graph::GraphWindowHost& services, int page,
                                                     QWidget* parent)
    : TPreferencesDialog(services, kCurvesOptionsHelp, page, parent),
      options_(options),
      maxima_(maxima),
      speciesMax_(maxima.SpeciesScaleMax),
      distanceMax_(maxima.DistanceScaleMax) {
  // ---- Format
  auto* fg = new QGridLayout(FormatPage());
  auto* titles = new QGroupBox(QStringLiteral("Titles"), FormatPage());
  auto* curves = new QGroupBox(QStringLiteral("Curves To Plot"), FormatPage());
  auto* ticks = new QGroupBox(QStringLiteral("Ticks"), FormatPage());
  auto* legend = new QGroupBox(QStringLiteral("Legend"), FormatPage());
  auto* bw = new QGroupBox(QStringLiteral("Black and White"), FormatPage());
  // A QVBoxLayout built with a parent installs itself as that widget's layout, so the pointers
  // need not be kept.
  for (QGroupBox* b : {titles, curves, ticks, legend, bw}) new QVBoxLayout(b);
  // One parent box for each of the 17 rows of kCurvesChecks, in row order: 4 titles, 4 curves, 3
  // ticks, 3 legend, 3 black and white.
  checks_.Make(kCurvesChecks,
               {titles, titles, titles, titles, curves, curves, curves, curves, ticks, ticks, ticks,
                legend, legend, legend, bw, bw, bw},
               this, [this] { Rules(); });
  // Bands on: the species top goes to the largest upper band; off: to the largest average.
  connect(checks_[kSpeciesBands], &QCheckBox::clicked, this, [this](bool on) {
    // The edit is created further down; reading the member at click time is what makes this work.
    // QCheckBox emits clicked for a user's click but not for setChecked(), and a click replaces
    // whatever was typed in the edit.
    SpeciesMaxEdit->setText(
        QString::fromStdString(ScaleMaxText(on ? maxima_.MaxSpeciesBand : maxima_.MaxAvgSpecies)));
  });
  auto* scale = new QGroupBox(QStringLiteral("Scale Maxima"), FormatPage());
  auto* sl = new QGridLayout(scale);
  SpeciesMaxEdit = new QLineEdit(scale);
  DistanceMaxEdit = new QLineEdit(scale);
  SpeciesMaxEdit->setObjectName(QStringLiteral("SpeciesMaxEdit"));
  DistanceMaxEdit->setObjectName(QStringLiteral("DistanceMaxEdit"));
  // QLineEdit applies the limit to setText() as well, so a longer text set from code would be cut
  // to 16 characters.
  for (QLineEdit* e : {SpeciesMaxEdit, DistanceMaxEdit}) e->setMaxLength(16);
  sl->addWidget(new QLabel(QStringLiteral("Average Species ="), scale), 0, 0);
  sl->addWidget(SpeciesMaxEdit, 0, 1);
  sl->addWidget(new QLabel(QStringLiteral("Average Distance ="), scale), 1, 0);
  sl->addWidget(DistanceMaxEdit, 1, 1);
  SpeciesMaxEdit->setText(QString::fromStdString(ScaleMaxText(maxima.SpeciesScaleMax)));
  DistanceMaxEdit->setText(QString::fromStdString(ScaleMaxText(maxima.DistanceScaleMax)));
  fg->addWidget(titles, 0, 0);
  fg->addWidget(curves, 0, 1);
  fg->addWidget(scale, 1, 1);
  fg->addWidget(ticks, 1, 0);
  fg->addWidget(legend, 2, 0);
  fg->addWidget(bw, 2, 1);
  background_ = AddRadioGroup(FormatPage(), fg, 3, 0, "Background Color",
                              {"White", "Gray", "Black", "Navy"}, "BackgroundColor");
  // The lambda runs only on a user's click, when AddPickers() has long since filled colors_.
  connect(background_, &QButtonGroup::idClicked, this, [this] {
    for (PickerButton* b : colors_) b->UpdatePreview();
  });

  // ---- Styles
  auto* sg = new QGridLayout(StylesPage());
  QWidget* weightsBox = AddPickers(StylesPage(), PickerKind::Weight, "Line Weights",
                                   kCurvesWeightCaptions, "WeightButton", weights_.data());
  // Spans two rows, leaving columns 1 and 2 for the colors, the tick type and the style groups.
  sg->addWidget(weightsBox, 0, 0, 2, 1);
  QWidget* colorsBox = AddPickers(StylesPage(), PickerKind::Color, "Colors", kCurveCaptions,
                                  "ColorButton", colors_.data());
  sg->addWidget(colorsBox, 0, 1);
  for (std::size_t i = 0; i < kCurvesStyleFields.size(); ++i) {
    // The four style groups form a 2 by 2 block starting at row 1, column 1. For i = 3 the cell is
    // row 1 + 3 / 2 = 2, column 1 + 3 % 2 = 2. The first two titles get " Curve" added, giving
    // "Species Curve".
    const std::string title = std::string(kCurveCaptions[i]) + (i < 2 ? " Curve" : "");
    styles_[i] = AddRadioGroup(StylesPage(), sg, 1 + int(i) / 2, 1 + int(i % 2), title.c_str(),
                               {"Solid", "Dashed", "Dot", "Dash dot", "Dash dot dot"});
  }
  tickType_ =
      AddRadioGroup(StylesPage(), sg, 0, 2, "Tick Type", {"In", "Out", "Crossed"}, "TickType");

  // ---- Fonts
  fontsWorking_.assign(fonts.begin(), fonts.end());
  // Four captions for the four fonts just copied into fontsWorking_.
  AddFontRows({"Graph Title", "Axis Titles", "Tick Labels", "Legend Labels"});

  // Loading has to wait until here because it writes to the checks, pickers and radio groups made
  // above.
  LoadFormat(options_);
  LoadStyles(options_);
  UpdateFonts();
}

QCheckBox* TSpeciesCurvesOptionsForm::Check(const char* objectName) const {
  return checks_.Named(objectName);
}

graph::GraphBackground TSpeciesCurvesOptionsForm::ChosenBackground() const {
  return ChosenBackgroundOf(background_);
}

// Does not touch the scale edits, which are not part of the options struct. Rules() comes last
// because it reads the check states that Load() has just set.
void TSpeciesCurvesOptionsForm::LoadFormat(const model::TSpeciesCurvesOptions& o) {
  checks_.Load(o);
  ChooseRadio(background_, o.GraphColor);
  Rules();
}

// Walks the same tables as StoreOptions(), so a field added to a table is both loaded and stored,
// provided the matching caption and array slot exist.
void TSpeciesCurvesOptionsForm::LoadStyles(const model::TSpeciesCurvesOptions& o) {
  for (std::size_t i = 0; i < kCurvesWeights.size(); ++i)
    weights_[i]->SetValue(o.*kCurvesWeights[i]);
  weights_[kCurvesWeights.size()]->SetValue(o.Legend.WeightLegendFrame);
  for (std::size_t i = 0; i < kCurvesColors.size(); ++i) colors_[i]->SetValue(o.*kCurvesColors[i]);
  for (std::size_t i = 0; i < kCurvesStyleFields.size(); ++i)
    ChooseRadio(styles_[i], o.*kCurvesStyleFields[i]);
  ChooseRadio(tickType_, o.TickType, 1);
}

// Disabling a box leaves its checked state alone, so a choice such as "Tick labels" is still there
// when tick marks are turned on again.
void TSpeciesCurvesOptionsForm::Rules() {
  const bool ticks = checks_[kCurvesTickMarks]->isChecked();
  checks_[kCurvesTickLabels]->setEnabled(ticks);
  checks_[kCurvesEveryOther]->setEnabled(ticks);
  const bool legend = checks_[kCurvesShowLegend]->isChecked();
  checks_[kCurvesShowLegendFrame]->setEnabled(legend);
  checks_[kCurvesTransparent]->setEnabled(legend);
  // The title rows have no index constant and are looked up by object name, so these strings must
  // match the table. An axis title stays available as long as either its average curve or its
  // bands are checked.
  Check("SpeciesAxisTitle")
      ->setEnabled(checks_[kSpeciesPlot]->isChecked() || checks_[kSpeciesBands]->isChecked());
  Check("DistanceAxisTitle")
      ->setEnabled(checks_[kDistancePlot]->isChecked() || checks_[kDistanceBands]->isChecked());
}

// LoadFormat() leaves the scale edits as they were, so they are set here, to the band maxima
// rather than the averages.
void TSpeciesCurvesOptionsForm::FormatTabDefaults() {
  LoadFormat(model::DefaultSpeciesCurvesOptions);
  SpeciesMaxEdit->setText(QString::fromStdString(ScaleMaxText(maxima_.MaxSpeciesBand)));
  DistanceMaxEdit->setText(QString::fromStdString(ScaleMaxText(maxima_.MaxDistanceBand)));
}

void TSpeciesCurvesOptionsForm::StylesTabDefaults() {
  LoadStyles(model::DefaultSpeciesCurvesOptions);
}

// Replaces the working fonts only; options_ is not involved.
void TSpeciesCurvesOptionsForm::FontsTabDefaults() {
  fontsWorking_.assign(model::DefaultSpeciesCurvesFonts.begin(),
                       model::DefaultSpeciesCurvesFonts.end());
}

// Requires at least one of the four curves, and brings the Format page forward so the user sees
// the boxes the message is about. The species scale is checked first, and the distance scale is
// not looked at if that fails.
bool TSpeciesCurvesOptionsForm::CheckOptions() {
  if (!checks_[kSpeciesPlot]->isChecked() && !checks_[kDistancePlot]->isChecked() &&
      !checks_[kSpeciesBands]->isChecked() && !checks_[kDistanceBands]->isChecked()) {
    Pages()->setCurrentIndex(kFormat);
    services_.ShowError(kNothingToPlot);
    return false;
  }
  // The lower limit follows what is drawn. With a largest average of 40 and a largest band of 52,
  // the limit comes from 52 when the bands are checked and from 40 when they are not.
  const float l1 = ScaleMaxShown(checks_[kSpeciesBands]->isChecked() ? maxima_.MaxSpeciesBand
                                                                     : maxima_.MaxAvgSpecies);
  if (!CheckScaleEdit(SpeciesMaxEdit, l1, 32000.0f, speciesMax_)) return false;
  const float l2 = ScaleMaxShown(checks_[kDistanceBands]->isChecked() ? maxima_.MaxDistanceBand
                                                                      : maxima_.MaxAvgDistance);
  // The upper limit lies just under the largest finite float, so it bounds the distance in name
  // only, whereas species stop at 32000.
  return CheckScaleEdit(DistanceMaxEdit, l2, 3.4e38f, distanceMax_);
}

void TSpeciesCurvesOptionsForm::StoreOptions() {
  checks_.Store(options_);
  // checkedId() is -1 when no button is checked, which would become 65535 in a uint16_t. The max()
  // turns it into 0, the first choice.
  options_.GraphColor = static_cast<std::uint16_t>(std::max(0, background_->checkedId()));
  for (std::size_t i = 0; i < kCurvesWeights.size(); ++i)
    options_.*kCurvesWeights[i] = static_cast<std::uint16_t>(weights_[i]->Value());
  options_.Legend.WeightLegendFrame =
      static_cast<std::uint16_t>(weights_[kCurvesWeights.size()]->Value());
  for (std::size_t i = 0; i < kCurvesColors.size(); ++i)
    options_.*kCurvesColors[i] = static_cast<std::uint16_t>(colors_[i]->Value());
  for (std::size_t i = 0; i < kCurvesStyleFields.size(); ++i)
    options_.*kCurvesStyleFields[i] =
        static_cast<std::uint16_t>(std::max(0, styles_[i]->checkedId()));
  options_.TickType = static_cast<std::uint16_t>(std::max(0, tickType_->checkedId()));
}

// The size must agree with the four font rows set up in the constructor.
std::array<model::TGraphFont, 4> TSpeciesCurvesOptionsForm::Fonts() const {
  return WorkingFonts<4>();
}

}  // namespace fw::results_gui
