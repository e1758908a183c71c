/*
 * Lets the user edit the distributions plot's options on Format, Styles and Fonts tabs. The
 * constructor builds the controls, then LoadFormat and LoadStyles fill them from options_, and
 * Rules enables or disables those that depend on others. The defaults go the same way through the
 * two load methods, without touching options_. CheckOptions refuses a choice that would plot
 * nothing, and StoreOptions copies the controls back into options_, which keeps its old values
 * until then.
 */
#include "fenwix/results_gui/distributions_options_form.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "fenwix/graph/symbol_order_form.h"
#include "window_parts.h"

namespace fw::results_gui {

namespace {

constexpr int kDistributionsOptionsHelp = 4514;  // the page of its preferences

using DistributionsOpts = model::TDistributionsPlotOptions;
using parts::LegendOpts;

using DistributionsCheck = FlagCheck<DistributionsOpts>;

// The Format page's check boxes; the group they stand in follows from their place.
constexpr auto kDistributionsChecks = std::to_array<DistributionsCheck>({
    {"GraphTitle", "Graph title", &DistributionsOpts::GraphTitle},
    {"AxisTitles", "Axis titles", &DistributionsOpts::AxisTitles},
    {"TickMarks", "Tick marks", &DistributionsOpts::TickMarks},
    {"TickLabels", "Tick labels", &DistributionsOpts::TickLabels},
    {"LabelEveryOtherTick", "Label every other tick", &DistributionsOpts::LabelEveryOtherTick},
    {"PrintBW", "Print in black and white", &DistributionsOpts::PrintBW},
    {"SaveBW", "Save in black and white", &DistributionsOpts::SaveBW},
    {"CopyBW", "Copy in black and white", &DistributionsOpts::CopyBW},
    {"HideToolBar", "Hide toolbar", &DistributionsOpts::HideToolBar},
    {"ShowHints", "Show graph hints", &DistributionsOpts::ShowHints},
    {"PlotPoints", "Plot points", &DistributionsOpts::DistributionsPoints},
    {"LabelPoints", "Label points", &DistributionsOpts::DistributionsLabels},
    {"PlotLines", "Plot lines", &DistributionsOpts::DistributionsLines},
    {"ColorCode", "Color code categories", &DistributionsOpts::ColorCode},
    {"SymbolCode", "Symbol code categories", &DistributionsOpts::SymbolCode},
    {"ShowLegend", "Show legend", nullptr, &LegendOpts::ShowLegend},
    {"ShowLegendFrame", "Show legend frame", nullptr, &LegendOpts::ShowLegendFrame},
    {"TransparentLegends", "Transparent legends", nullptr, &LegendOpts::TransparentLegends},
});
// Places in the check box table, counted from 0: GraphTitle is 0, TickMarks 2 and
// TransparentLegends 17. They must move with the table, because Rules, CheckOptions and the
// grouping into boxes all rely on them.
enum : int {
  kDistributionsTickMarks = 2,
  kDistributionsTickLabels = 3,
  kDistributionsEveryOther = 4,
  kDistributionsPlotPoints = 10,
  kDistributionsLabelPoints = 11,
  kDistributionsPlotLines = 12,
  kDistributionsColorCode = 13,
  kDistributionsSymbolCode = 14,
  kDistributionsShowLegend = 15,
  kDistributionsShowLegendFrame = 16,
  kDistributionsTransparent = 17,
};

// The order is fixed by LoadStyles and StoreOptions, which use weights_[0] for the frame, 1 for
// the ticks, 2 for the lines and 3 for the legend frame.
constexpr auto kDistributionsWeightCaptions =
    std::to_array<const char*>({"Frame", "Tics", "Distribution", "Legend Frame"});

}  // namespace

TDistributionsOptionsForm::TDistributionsOptionsForm(
    const model::TDistributionsPlotOptions& options, const std::array<model::TGraphFont, 5>& fonts,
    bool severalShown, graph::GraphWindowHost& services, int page, QWidget* parent)
    : TPreferencesDialog(services, kDistributionsOptionsHelp, page, parent),
      options_(options),
      severalShown_(severalShown) {
  // ---- Format
  auto* fg = new QGridLayout(FormatPage());
  auto* general = new QGroupBox(FormatPage());
  auto* distributions = new QGroupBox(QStringLiteral("Distributions"), FormatPage());
  GroupsBox = new QGroupBox(QStringLiteral("Groups"), FormatPage());
  GroupsBox->setObjectName(QStringLiteral("GroupsGroupBox"));
  // Each box gets its layout now; the button added further down goes through GroupsBox->layout(),
  // which would be null without this.
  for (QGroupBox* b : {general, distributions, GroupsBox}) new QVBoxLayout(b);
  std::array<QWidget*, kDistributionsChecks.size()> boxes{};
  // The place in the table picks the box: ShowHints at 9 is general, 10 to 12 belong to the
  // distributions, and ColorCode at 13 starts the groups.
  for (std::size_t i = 0; i < kDistributionsChecks.size(); ++i)
    boxes[i] = i < kDistributionsPlotPoints  ? general
               : i < kDistributionsColorCode ? distributions
                                             : GroupsBox;
  checks_.Make(kDistributionsChecks, boxes, this, [this] { Rules(); });
  SymbolsAndColors = new QPushButton(QStringLiteral("Symbols and Colors"), GroupsBox);
  SymbolsAndColors->setObjectName(QStringLiteral("GroupsSymbolOrderButton"));
  // Push buttons in a dialog are automatic defaults, so without this Enter could open the symbol
  // order dialog when the button has the focus.
  SymbolsAndColors->setAutoDefault(false);
  GroupsBox->layout()->addWidget(SymbolsAndColors);
  connect(SymbolsAndColors, &QPushButton::clicked, this, [this] { SymbolsAndColorsClick(); });
  // Spans two rows, so it stands beside both the distributions and the groups box.
  fg->addWidget(general, 0, 0, 2, 1);
  fg->addWidget(distributions, 0, 1);
  fg->addWidget(GroupsBox, 1, 1);
  background_ =
      AddRadioGroup(FormatPage(), fg, 2, 1, "Background Color", {"White", "Gray", "Black", "Navy"});
  // idClicked comes only from the user's clicks, not from a choice made by code, which is why
  // LoadFormat refreshes the previews itself.
  connect(background_, &QButtonGroup::idClicked, this, [this] {
    for (PickerButton* b : Pickers()) b->UpdatePreview();
  });

  // ---- Styles
  auto* sg = new QGridLayout(StylesPage());
  frameType_ =
      AddRadioGroup(StylesPage(), sg, 0, 0, "Frame Type", {"Box", "Standard XY", "Centered XY"});
  tickType_ = AddRadioGroup(StylesPage(), sg, 1, 0, "Tick Type", {"In", "Out", "Crossed"});
  // Each button is a child of its group box, which deletes it; the members assigned from this
  // helper are plain pointers that own nothing.
  auto picker = [this, sg](int row, int column, const char* title, PickerKind kind,
                           const char* name, const char* caption) {
    auto* box = new QGroupBox(QString::fromLatin1(title), StylesPage());
    auto* grid = new QGridLayout(box);
    auto* b = new PickerButton(*this, kind, kind == PickerKind::Weight ? 1 : 0, box);
    b->setObjectName(QString::fromLatin1(name));
    grid->addWidget(b, 0, 0);
    grid->addWidget(new QLabel(QString::fromLatin1(caption), box), 0, 1);
    sg->addWidget(box, row, column);
    return b;
  };
  SymbolPicker = picker(0, 1, "Symbol", PickerKind::Symbol, "SymbolButton", "Symbol");
  SymbolColorPicker =
      picker(1, 1, "Symbol Colors", PickerKind::Color, "SymbolColorButton", "Color");
  LineColorPicker =
      picker(2, 1, "Line Colors", PickerKind::Color, "LineColorButton", "Distribution");
  auto* weightsBox = new QGroupBox(QStringLiteral("Line Weights"), StylesPage());
  auto* wl = new QGridLayout(weightsBox);
  for (std::size_t i = 0; i < kDistributionsWeightCaptions.size(); ++i) {
    weights_[i] = new PickerButton(*this, PickerKind::Weight, 1, weightsBox);
    weights_[i]->setObjectName(QStringLiteral("WeightButton%1").arg(i));
    wl->addWidget(weights_[i], int(i), 0);
    wl->addWidget(new QLabel(QString::fromUtf8(kDistributionsWeightCaptions[i]), weightsBox),
                  int(i), 1);
  }
  sg->addWidget(weightsBox, 2, 0);

  // ---- Fonts
  fontsWorking_.assign(fonts.begin(), fonts.end());
  AddFontRows({"Graph Title", "Row Labels", "Axis Titles", "Tick Labels", "Legend Labels"});

  // Loading comes after both pages are built, because LoadFormat refreshes the pickers of the
  // Styles page as well as running Rules on the Format page.
  LoadFormat(options_);
  LoadStyles(options_);
  UpdateFonts();
}

QCheckBox* TDistributionsOptionsForm::Check(const char* objectName) const {
  return checks_.Named(objectName);
}

graph::GraphBackground TDistributionsOptionsForm::ChosenBackground() const {
  return ChosenBackgroundOf(background_);
}

void TDistributionsOptionsForm::LoadFormat(const model::TDistributionsPlotOptions& o) {
  checks_.Load(o);
  ChooseRadio(background_, o.GraphColor);
  // Done after the background radio is set, so the previews are redrawn for the new background and
  // not for the previous one.
  for (PickerButton* b : Pickers()) b->UpdatePreview();
  Rules();
}

void TDistributionsOptionsForm::LoadStyles(const model::TDistributionsPlotOptions& o) {
  ChooseRadio(frameType_, o.FrameType);
  ChooseRadio(tickType_, o.TickType, 1);
  SymbolPicker->SetValue(o.Symbols);
  SymbolColorPicker->SetValue(o.ColorSymbols);
  LineColorPicker->SetValue(o.ColorDistributionsLines);
  weights_[0]->SetValue(o.WeightFrame);
  weights_[1]->SetValue(o.WeightTicks);
  weights_[2]->SetValue(o.WeightLines);
  weights_[3]->SetValue(o.Legend.WeightLegendFrame);
}

// Tick labels follow the tick marks; the legend follows the group coding; with one
// distribution shown the group and legend settings cannot be changed.
void TDistributionsOptionsForm::Rules() {
  // Disabling a box leaves its check mark alone, so tick labels switched on earlier are still on
  // when the tick marks come back.
  const bool ticks = checks_[kDistributionsTickMarks]->isChecked();
  checks_[kDistributionsTickLabels]->setEnabled(ticks);
  checks_[kDistributionsEveryOther]->setEnabled(ticks);
  const bool coded = checks_[kDistributionsColorCode]->isChecked() ||
                     checks_[kDistributionsSymbolCode]->isChecked();
  // The settings depend on each other in steps. With several distributions, color coding on and
  // the legend off, ShowLegend and the symbols button are enabled while the legend's frame and
  // transparency are not; checking ShowLegend enables those two as well.
  const bool legend = severalShown_ && coded;
  checks_[kDistributionsShowLegend]->setEnabled(legend);
  SymbolsAndColors->setEnabled(legend);
  const bool frame = legend && checks_[kDistributionsShowLegend]->isChecked();
  checks_[kDistributionsShowLegendFrame]->setEnabled(frame);
  checks_[kDistributionsTransparent]->setEnabled(frame);
  GroupsBox->setEnabled(severalShown_);
  if (!severalShown_) {
    // These five are the table's entries from 13 to 17, the same ones that were placed in
    // GroupsBox.
    for (int i : {kDistributionsColorCode, kDistributionsSymbolCode, kDistributionsShowLegend,
                  kDistributionsShowLegendFrame, kDistributionsTransparent})
      checks_[std::size_t(i)]->setEnabled(false);
  }
}

void TDistributionsOptionsForm::SymbolsAndColorsClick() {
  graph::TLegendSymbolOrderForm form(services_.GraphOptions().GraphOptions, this,
                                     [this](int c) { services_.ShowHelp(c); });
  // With no background chosen checkedId is -1, and the first one, 0, is used.
  form.SetBackgroundIndex(std::max(0, background_->checkedId()));
  // The position below is worked out from the form's size, so the size is settled first. With this
  // dialog at x 100 and 640 wide, a form 400 wide goes to x 220; their bottom edges are set level.
  form.adjustSize();
  form.move(x() + (width() - form.width()) / 2, y() + height() - form.height());
  services_.RunDialog(form);
}

void TDistributionsOptionsForm::FormatTabDefaults() {
  // Only the controls change here, so the defaults can still be given up with Cancel.
  LoadFormat(model::DefaultDistributionsPlotOptions);
}
void TDistributionsOptionsForm::StylesTabDefaults() {
  LoadStyles(model::DefaultDistributionsPlotOptions);
}
void TDistributionsOptionsForm::FontsTabDefaults() {
  // The defaults are the scatterplot's fonts, put into the working copy only.
  fontsWorking_.assign(model::DefaultScatterplotFonts.begin(),
                       model::DefaultScatterplotFonts.end());
}

// One of points, labels or lines is enough to pass. Otherwise the Format tab is brought to the
// front before the message, so that the three boxes concerned are in view, and the result is
// false.
bool TDistributionsOptionsForm::CheckOptions() {
  if (checks_[kDistributionsPlotPoints]->isChecked() ||
      checks_[kDistributionsLabelPoints]->isChecked() ||
      checks_[kDistributionsPlotLines]->isChecked())
    return true;
  Pages()->setCurrentIndex(kFormat);
  services_.ShowError(kDistributionsNothingToPlot);
  return false;
}

void TDistributionsOptionsForm::StoreOptions() {
  checks_.Store(options_);
  // Without the lower limit, the -1 of a group with no button chosen would be stored as 65535 in
  // the 16-bit field. The same holds for the frame and tick types below.
  options_.GraphColor = static_cast<std::uint16_t>(std::max(0, background_->checkedId()));
  options_.FrameType = static_cast<std::uint16_t>(std::max(0, frameType_->checkedId()));
  options_.TickType = static_cast<std::uint16_t>(std::max(0, tickType_->checkedId()));
  options_.Symbols = static_cast<std::uint16_t>(SymbolPicker->Value());
  // The two colours are stored as the pickers give them, without the narrowing to 16 bits used for
  // the symbol and the weights.
  options_.ColorSymbols = SymbolColorPicker->Value();
  options_.ColorDistributionsLines = LineColorPicker->Value();
  options_.WeightFrame = static_cast<std::uint16_t>(weights_[0]->Value());
  options_.WeightTicks = static_cast<std::uint16_t>(weights_[1]->Value());
  options_.WeightLines = static_cast<std::uint16_t>(weights_[2]->Value());
  options_.Legend.WeightLegendFrame = static_cast<std::uint16_t>(weights_[3]->Value());
}

std::array<model::TGraphFont, 5> TDistributionsOptionsForm::Fonts() const {
  std::array<model::TGraphFont, 5> f{};
  // Stops at the shorter of the two lists: missing fonts stay value-initialized, and fonts beyond
  // the fifth are left out.
  for (std::size_t i = 0; i < f.size() && i < fontsWorking_.size(); ++i) f[i] = fontsWorking_[i];
  return f;
}

}  // namespace fw::results_gui
