/*
 * Lets the user edit the dendrogram's options on Format, Styles and Fonts tabs. The constructor
 * builds the controls and then fills them from options_, a copy of the caller's record that stays
 * as it was until StoreOptions writes the controls back. The buttons for defaults refill controls
 * or working fonts only. Line spacing is the exception to waiting for OK: each change is also
 * passed to the caller through liveSpacing_.
 */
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

#include "fenwix/results_gui/dendrogram_prefs.h"
#include "window_parts.h"

namespace fw::results_gui {

namespace {

constexpr int kDendrogramOptionsHelp = 4570;

namespace prefs = dendrogram_prefs;
using DendrogramOpts = model::TDendrogramOptions;
using parts::LegendOpts;

// A flag lies either in the options record or, where the first pointer is null, in its legend
// part. The 7 is the number of entries listed here.
constexpr auto kDendrogramChecks = prefs::WithGroupChecks<7>({{
    {"ClusterTitle", "Graph title", &DendrogramOpts::ClusterTitle},
    {"DistanceScale", "Distance scale", &DendrogramOpts::DistanceScale},
    {"InformationScale", "Information scale", &DendrogramOpts::InformationScale},
    {"RowLabels", "Row labels", &DendrogramOpts::RowLabels},
    {"PrintBW", "Print in black and white", &DendrogramOpts::PrintBW},
    {"SaveBW", "Save in black and white", &DendrogramOpts::SaveBW},
    {"TransparentLegends", "Transparent Legends", nullptr, &LegendOpts::TransparentLegends},
}});
// The place of TransparentLegends in the table above, counted from 0; an entry put in before it
// moves this number too.
constexpr std::size_t kDendrogramTransparent = 6;

constexpr auto kDendrogramWeightCaptions =
    std::to_array<const char*>({"Scale Lines", "Ticks", "Tree Lines", "Legend Frame"});

}  // namespace

TDendrogramOptionsForm::TDendrogramOptionsForm(const model::TDendrogramOptions& options,
                                               const std::array<model::TGraphFont, 5>& fonts,
                                               graph::GraphWindowHost& services, int page,
                                               std::function<void(int)> liveSpacing,
                                               std::function<void(int, QWidget*)> symbolOrder,
                                               QWidget* parent)
    : TPreferencesDialog(services, kDendrogramOptionsHelp, page, parent),
      options_(options),
      liveSpacing_(std::move(liveSpacing)) {
  // ---- Format
  const prefs::FormatControls format = prefs::MakeFormatPage(
      *this, checks_, kDendrogramChecks, [this] { Rules(); },
      [this, symbolOrder] {
        // Passes on the background now chosen in the dialog, which may not be stored yet.
        if (symbolOrder) symbolOrder(static_cast<int>(ChosenBackground()), this);
      });
  SymbolsAndColorsButton = format.SymbolsAndColors;
  LegendOrientation = format.Orientation;
  LegendOrientationBox = format.OrientationBox;
  background_ = format.Background;

  // ---- Styles
  auto* sg = new QGridLayout(StylesPage());
  QWidget* weightsBox = AddPickers(StylesPage(), PickerKind::Weight, "Line Weights",
                                   kDendrogramWeightCaptions, "WeightButton", weights_.data());
  sg->addWidget(weightsBox, 0, 0);
  auto* spacingBox = new QGroupBox(QStringLiteral("Line Spacing"), StylesPage());
  auto* spl = new QHBoxLayout(spacingBox);
  LineSpacingEdit = new QSpinBox(spacingBox);
  LineSpacingEdit->setObjectName(QStringLiteral("LineSpacingEdit"));
  // The range is set before any value is loaded, so a stored spacing outside it is moved to the
  // nearer limit by the spin box.
  LineSpacingEdit->setRange(model::domain::kLineSpacing.lo, model::domain::kLineSpacing.hi);
  spl->addWidget(LineSpacingEdit);
  spl->addWidget(new QLabel(QStringLiteral("pixels"), spacingBox));
  sg->addWidget(spacingBox, 0, 1);
  sg->setRowStretch(1, 1);

  // ---- Fonts
  fontsWorking_.assign(fonts.begin(), fonts.end());
  AddFontRows({"Graph Title", "Axis Titles", "Row Labels", "Tick Labels", "Legend Labels"});

  // Loading waits until the controls exist, because LoadFormat also runs Rules over the button and
  // the orientation box made above.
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
  // Run last, since the rules decide from the check boxes just loaded.
  Rules();
}

void TDendrogramOptionsForm::LoadStyles(const model::TDendrogramOptions& o) {
  prefs::LoadWeights(weights_.data(), o);
  LineSpacingEdit->setValue(o.LineSpacing);
}

// Legend controls follow the coding: nothing to show without a coding, no frame
// without a legend, and the frame's own choices only with a frame.
void TDendrogramOptionsForm::Rules() {
  // The shared rules receive the button and the transparency box; their result is needed here only
  // for the orientation box, which this form handles itself.
  const bool legend =
      prefs::GroupRules(checks_, SymbolsAndColorsButton, checks_[kDendrogramTransparent], false);
  LegendOrientationBox->setEnabled(legend);
}

void TDendrogramOptionsForm::FormatTabDefaults() {
  // The defaults go into a local record and from there into the controls. options_ is untouched,
  // so Cancel still discards them.
  model::TDendrogramOptions o = model::DefaultDendrogramOptions;
  o.AxisTitles = options_.AxisTitles;  // not on this page
  LoadFormat(o);
}

// If the default spacing differs from the one shown, setting it fires the spin box's signal, and
// the window follows at once.
void TDendrogramOptionsForm::StylesTabDefaults() { LoadStyles(model::DefaultDendrogramOptions); }

void TDendrogramOptionsForm::FontsTabDefaults() {
  fontsWorking_.assign(model::DefaultDendrogramFonts.begin(), model::DefaultDendrogramFonts.end());
}

// Fields without a control keep the values they came with, because options_ is changed in place.
void TDendrogramOptionsForm::StoreOptions() {
  checks_.Store(options_);
  // checkedId is -1 when no button is chosen; without the lower limit of 0 the cast to 16 bits
  // would store 65535.
  options_.LegendOrientation =
      static_cast<std::uint16_t>(std::max(0, LegendOrientation->checkedId()));
  options_.GraphColor = static_cast<std::uint16_t>(std::max(0, background_->checkedId()));
  prefs::StoreWeights(weights_.data(), options_);
  options_.LineSpacing = LineSpacingEdit->value();
}

std::array<model::TGraphFont, 5> TDendrogramOptionsForm::Fonts() const { return WorkingFonts<5>(); }

}  // namespace fw::results_gui
