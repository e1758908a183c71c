// The scatterplot preferences dialog.
#include "fenwix/results_gui/scatterplot_options_form.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "fenwix/graph/symbol_order_form.h"
#include "fenwix/kit/worksheet_text.h"
#include "fenwix/resultcore/scatterplot.h"
#include "window_parts.h"

namespace fw::results_gui {

namespace {

// Builds a tabbed scatterplot preferences dialog, fills it from a set of options and fonts, and
// reads the edited values back. The constructor makes the widgets first, then runs the load
// methods, which need them all to exist. Most check boxes are driven by one table whose positions
// also serve as indices, while radio groups, pickers and sliders are handled one by one. Edits
// live in the widgets until StoreOptions copies them into options_; fonts are kept apart in
// fontsWorking_ and leave through Fonts(). Rules() greys out boxes that depend on others, and
// syncing_ keeps the two jitter sliders from driving each other.
constexpr int kScatterplotOptionsHelp = 2;
// Both sliders share this range, so the dialog cannot produce a jitter of zero.
constexpr int kMinJitter = 1;
constexpr int kMaxJitter = 20;

using ScatterplotOpts = model::TScatterplotOptions;
using parts::LegendOpts;

using ScatterplotCheck = FlagCheck<ScatterplotOpts>;

// Row order is a contract: the enum below, the boxes array in the constructor and checks_ all use
// the same positions. Rows with a null third field point to a flag in the legend options instead
// of the main ones. The first two captions are placeholders that the constructor replaces.
constexpr auto kScatterplotChecks = std::to_array<ScatterplotCheck>({
    {"LabelPointsRowCheckBox", "Graphrow", &ScatterplotOpts::LabelPointsRow},
    {"PlotPointsRowCheckBox", "Graphrow", &ScatterplotOpts::PlotPointsRow},
    {"GraphTitleCheckBox", "Graph title", &ScatterplotOpts::GraphTitle},
    {"AxisTitlesCheckBox", "Axis titles", &ScatterplotOpts::AxisTitles},
    {"TickMarksCheckBox", "Tick marks", &ScatterplotOpts::TickMarks},
    {"TickLabelsCheckBox", "Tick labels", &ScatterplotOpts::TickLabels},
    {"LabelEveryOtherTickCheckBox", "Label every other tick",
     &ScatterplotOpts::LabelEveryOtherTick},
    {"PrintBWCheckBox", "Print in black and white", &ScatterplotOpts::PrintBW},
    {"SaveBWCheckBox", "Save in black and white", &ScatterplotOpts::SaveBW},
    {"CopyBWCheckBox", "Copy in black and white", &ScatterplotOpts::CopyBW},
    {"HideToolBarCheckBox", "Hide toolbar", &ScatterplotOpts::HideToolBar},
    {"ShowHintsCheckBox", "Show graph hints", &ScatterplotOpts::ShowHints},
    {"ColorCodeCheckBox", "Color code categories", &ScatterplotOpts::ColorCode},
    {"SymbolCodeCheckBox", "Symbol code categories", &ScatterplotOpts::SymbolCode},
    {"ShowLegendCheckBox", "Show legend", nullptr, &LegendOpts::ShowLegend},
    {"ShowLegendFrameCheckBox", "Show legend frame", nullptr, &LegendOpts::ShowLegendFrame},
    {"TransparentLegendsCheckBox", "Transparent legends", nullptr, &LegendOpts::TransparentLegends},
});
// Positions in kScatterplotChecks, named only where code needs a particular box. The explicit
// values jump over unnamed rows: 4 is the tick marks row, then 12 resumes at colour coding after
// rows 7 to 11. Inserting or moving a table row means renumbering here.
enum : int {
  kScatterplotLabelPoints = 0,
  kScatterplotPlotPoints,
  kScatterplotTickMarks = 4,
  kScatterplotTickLabels,
  kScatterplotEveryOther,
  kScatterplotColorCode = 12,
  kScatterplotSymbolCode,
  kScatterplotShowLegend,
  kScatterplotShowLegendFrame,
  kScatterplotTransparent
};

}  // namespace

// The base dialog is built first because the pages filled below come from it. options_ is a
// working copy, so the caller's options stay untouched while the user edits.
TScatterplotOptionsForm::TScatterplotOptionsForm(const model::TScatterplotOptions& options,
                                                 const std::array<model::TGraphFont, 5>& fonts,
                                                 const ScatterplotPreferencesContext& context,
                                                 graph::GraphWindowHost& services, int page,
                                                 QWidget* parent)
    : TPreferencesDialog(services, kScatterplotOptionsHelp, page, parent),
      options_(options),
      context_(context) {
  setObjectName(QStringLiteral("TScatterplotOptionsForm"));
  // ---- Format
  auto* fg = new QGridLayout(FormatPage());
  auto* label = new QGroupBox(QStringLiteral("Label Points"), FormatPage());
  auto* plot = new QGroupBox(QStringLiteral("Plot Points"), FormatPage());
  auto* show = new QGroupBox(QStringLiteral("Show"), FormatPage());
  auto* bw = new QGroupBox(QStringLiteral("Black and White"), FormatPage());
  GroupsBox = new QGroupBox(QStringLiteral("Groups"), FormatPage());
  GroupsBox->setObjectName(QStringLiteral("GroupsBox"));
  // Parent box for each table row, by position. Row 16, the transparent legends box, goes back to
  // the Show group, so it stays visible when GroupsBox is hidden. A new table row needs an entry
  // here too, or the loop below reads past the end.
  QGroupBox* boxes[] = {label, plot, show, show,      show,      show,      show,      bw,  bw,
                        bw,    show, show, GroupsBox, GroupsBox, GroupsBox, GroupsBox, show};
  // The loop below adds through layout(), which would be null without this.
  for (QGroupBox* b : {label, plot, show, bw, GroupsBox}) new QVBoxLayout(b);
  for (std::size_t i = 0; i < kScatterplotChecks.size(); ++i) {
    auto* c = new QCheckBox(QString::fromUtf8(kScatterplotChecks[i].caption), boxes[i]);
    c->setObjectName(QString::fromLatin1(kScatterplotChecks[i].name));
    boxes[i]->layout()->addWidget(c);
    checks_[i] = c;
    // clicked fires for user actions but not for setChecked, so loading many boxes does not run
    // Rules() each time; LoadFormat calls it once at the end.
    connect(c, &QCheckBox::clicked, this, [this] { Rules(); });
  }
  // This box is not in the table, so LoadFormat and StoreOptions handle it separately through its
  // object name.
  auto* quadrant = new QCheckBox(QStringLiteral("Quadrant labeling"), show);
  quadrant->setObjectName(QStringLiteral("QuadrantLabelingCheckBox"));
  show->layout()->addWidget(quadrant);
  auto* order = new QPushButton(QStringLiteral("Symbols and Colors"), GroupsBox);
  order->setObjectName(QStringLiteral("GroupsSymbolOrderButton"));
  GroupsBox->layout()->addWidget(order);
  // The groups' symbols and colours, on the background chosen here.
  connect(order, &QPushButton::clicked, this, [this] {
    graph::TLegendSymbolOrderForm form(services_.GraphOptions().GraphOptions, this,
                                       [this](int c) { services_.ShowHelp(c); });
    // checkedId() is -1 when no button is checked; that becomes background 0.
    form.SetBackgroundIndex(std::max(0, background_->checkedId()));
    services_.RunDialog(form);
  });
  fg->addWidget(label, 0, 0);
  fg->addWidget(plot, 1, 0);
  fg->addWidget(show, 0, 1, 3, 1);
  fg->addWidget(bw, 2, 0);
  fg->addWidget(GroupsBox, 0, 2, 2, 1);
  background_ =
      AddRadioGroup(FormatPage(), fg, 3, 0, "Background Color", {"White", "Gray", "Black", "Navy"});
  labelsFrom_ = AddRadioGroup(FormatPage(), fg, 3, 1, "Row Labels From",
                              {"Graph Row File", "Second Matrix", "Group Number"});
  // The group box is reached through its first button, so the unchecked cast depends on
  // AddRadioGroup parenting the buttons directly to a QGroupBox.
  LabelsFromBox = static_cast<QGroupBox*>(labelsFrom_->button(0)->parentWidget());
  LabelsFromBox->setObjectName(QStringLiteral("LabelsFromRadioGroupBox"));
  LabelsFromBox->setEnabled(context_.SecondOpen);
  connect(background_, &QButtonGroup::idClicked, this, [this] {
    for (PickerButton* b : Pickers()) b->UpdatePreview();
  });

  // ---- Styles
  auto* sg = new QGridLayout(StylesPage());
  frameType_ =
      AddRadioGroup(StylesPage(), sg, 0, 0, "Frame Type", {"Box", "Standard XY", "Centered XY"});
  tickType_ = AddRadioGroup(StylesPage(), sg, 0, 1, "Tick Type", {"In", "Out", "Crossed"});
  auto* symbols = new QGroupBox(QStringLiteral("Symbols"), StylesPage());
  auto* syl = new QGridLayout(symbols);
  SymbolsRowButton = new PickerButton(*this, PickerKind::Symbol, 3, symbols);
  SymbolsRowButton->setObjectName(QStringLiteral("SymbolsRowButton"));
  ColorSymbolsRowButton = new PickerButton(*this, PickerKind::Color, 4, symbols);
  ColorSymbolsRowButton->setObjectName(QStringLiteral("ColorSymbolsRowButton"));
  syl->addWidget(SymbolsRowButton, 0, 0);
  syl->addWidget(ColorSymbolsRowButton, 1, 0);
  sg->addWidget(symbols, 1, 0);
  auto* weights = new QGroupBox(QStringLiteral("Line Weights"), StylesPage());
  auto* wl = new QGridLayout(weights);
  const char* weightNames[] = {"FrameButton", "TicksButton", "LegendFrameButton"};
  const char* weightCaptions[] = {"Frame", "Tics", "Legend Frame"};
  // The position fixes the meaning: 0 is the frame, 1 the ticks, 2 the legend frame. LoadStyles
  // and StoreOptions use the same numbers.
  for (std::size_t i = 0; i < weights_.size(); ++i) {
    weights_[i] = new PickerButton(*this, PickerKind::Weight, 1, weights);
    weights_[i]->setObjectName(QString::fromLatin1(weightNames[i]));
    wl->addWidget(weights_[i], int(i), 0);
    wl->addWidget(new QLabel(QString::fromUtf8(weightCaptions[i]), weights), int(i), 1);
  }
  sg->addWidget(weights, 1, 1);
  auto* jitter = new QGroupBox(QStringLiteral("Jittering of Axes"), StylesPage());
  auto* jl = new QGridLayout(jitter);
  XTrackBar = new QSlider(Qt::Horizontal, jitter);
  YTrackBar = new QSlider(Qt::Horizontal, jitter);
  XTrackBar->setObjectName(QStringLiteral("XTrackBar"));
  YTrackBar->setObjectName(QStringLiteral("YTrackBar"));
  XJitteringLabel = new QLabel(jitter);
  YJitteringLabel = new QLabel(jitter);
  XJitteringLabel->setObjectName(QStringLiteral("XJitteringLabel"));
  YJitteringLabel->setObjectName(QStringLiteral("YJitteringLabel"));
  EqualJitteringCheckBox = new QCheckBox(QStringLiteral("Equal Jittering"), jitter);
  EqualJitteringCheckBox->setObjectName(QStringLiteral("EqualJitteringCheckBox"));
  EqualJitteringCheckBox->setChecked(true);
  for (QSlider* t : {XTrackBar, YTrackBar}) {
    // The range is set before connecting because raising the minimum to 1 moves a new slider off 0
    // and emits valueChanged, which would otherwise reach TrackBarChange during construction.
    t->setRange(kMinJitter, kMaxJitter);
    connect(t, &QSlider::valueChanged, this, [this, t] { TrackBarChange(t); });
  }
  jl->addWidget(XJitteringLabel, 0, 0);
  jl->addWidget(XTrackBar, 0, 1);
  jl->addWidget(YJitteringLabel, 1, 0);
  jl->addWidget(YTrackBar, 1, 1);
  jl->addWidget(EqualJitteringCheckBox, 2, 1);
  connect(EqualJitteringCheckBox, &QCheckBox::clicked, this, [this] {
    // Either way the lower bar rises to the higher one.
    const int high = std::max(XTrackBar->value(), YTrackBar->value());
    syncing_ = true;
    XTrackBar->setValue(high);
    YTrackBar->setValue(high);
    syncing_ = false;
    UpdateJittering();
  });
  sg->addWidget(jitter, 2, 0, 1, 2);

  // ---- Fonts
  fontsWorking_.assign(fonts.begin(), fonts.end());
  // The captions follow the order of the fonts array, which is also the order Fonts() returns.
  AddFontRows({"Graph Title", "Row Labels", "Axis Titles", "Tick Labels", "Legend Labels"},
              resultcore::kScatterAxisTitles);

  // Captions by what the points are.
  text::SheetText rowCaption = "Graphrow";
  // Dominance mode takes precedence over a main row label, and "Graphrow" remains when neither
  // applies. The hidden groups keep their states, so StoreOptions still writes them. A main row
  // label of "Site" gives the title "Site Labels From".
  if (context_.DominanceMode) {
    rowCaption = context_.DominRowLabel;
    GroupsBox->hide();
    LabelsFromBox->hide();
  } else if (!context_.MainRowLabel.empty()) {
    rowCaption = context_.MainRowLabel;
    LabelsFromBox->setTitle(
        gui::FromWorksheet(text::joined(context_.MainRowLabel, " Labels From")));
  }
  SymbolsRowButton->setText(gui::FromWorksheet(rowCaption));
  // Only the fallback caption differs from that of the symbol button; with a custom label both
  // buttons show the same text.
  ColorSymbolsRowButton->setText(
      gui::FromWorksheet(context_.DominanceMode || !context_.MainRowLabel.empty()
                             ? rowCaption
                             : text::SheetText("Graphrow Color")));
  checks_[kScatterplotLabelPoints]->setText(gui::FromWorksheet(rowCaption));
  checks_[kScatterplotPlotPoints]->setText(gui::FromWorksheet(rowCaption));

  // Loading comes last because it touches widgets from both pages, and Rules() also looks up the
  // symbol order button.
  LoadFormat(options_);
  LoadStyles(options_);
  UpdateFonts();
}

// Looks through the table first, comparing text rather than pointers, then falls back to a search
// of the child widgets, which is how the quadrant box is found. An unknown name gives null.
QCheckBox* TScatterplotOptionsForm::Check(const char* objectName) const {
  for (std::size_t i = 0; i < kScatterplotChecks.size(); ++i)
    if (std::string_view(kScatterplotChecks[i].name) == objectName) return checks_[i];
  return findChild<QCheckBox*>(QString::fromLatin1(objectName));
}

graph::GraphBackground TScatterplotOptionsForm::ChosenBackground() const {
  return ChosenBackgroundOf(background_);
}

void TScatterplotOptionsForm::LoadFormat(const model::TScatterplotOptions& o) {
  for (std::size_t i = 0; i < kScatterplotChecks.size(); ++i)
    checks_[i]->setChecked(FlagOf(o, kScatterplotChecks[i]));
  Check("QuadrantLabelingCheckBox")->setChecked(o.QuadrantLabeling);
  // A stored colour above 3 has no button, so 7 selects button 0. The row label source below is
  // treated the same way with a limit of 2.
  if (QAbstractButton* b = background_->button(o.GraphColor <= 3 ? o.GraphColor : 0))
    b->setChecked(true);
  if (QAbstractButton* b = labelsFrom_->button(o.LabelsFrom <= 2 ? o.LabelsFrom : 0))
    b->setChecked(true);
  Rules();
}

void TScatterplotOptionsForm::LoadStyles(const model::TScatterplotOptions& o) {
  if (QAbstractButton* b = frameType_->button(o.FrameType <= 2 ? o.FrameType : 0))
    b->setChecked(true);
  // Unlike the other radio groups, an out-of-range tick type falls back to button 1, not 0.
  if (QAbstractButton* b = tickType_->button(o.TickType <= 2 ? o.TickType : 1)) b->setChecked(true);
  SymbolsRowButton->SetValue(o.SymbolsRow);
  ColorSymbolsRowButton->SetValue(o.ColorSymbolsRow);
  weights_[0]->SetValue(o.WeightFrame);
  weights_[1]->SetValue(o.WeightTicks);
  weights_[2]->SetValue(o.Legend.WeightLegendFrame);
  // Equal Jittering may be ticked while loading. Without this guard, stored values of 5 and 12
  // would both end at 12, because setting Y would drag X along.
  syncing_ = true;
  // Values outside the slider range are pulled in: 0 loads as 1 and 35 as 20. StoreOptions then
  // writes back the adjusted value, even if the user never moved the slider.
  XTrackBar->setValue(std::clamp(int(o.XJitteringPercent), kMinJitter, kMaxJitter));
  YTrackBar->setValue(std::clamp(int(o.YJitteringPercent), kMinJitter, kMaxJitter));
  syncing_ = false;
  // Needed even though the sliders report changes: a slider already at the loaded value emits
  // nothing, so on first load with 1 the label would stay blank.
  UpdateJittering();
}

// Ticks' labels need ticks; the legend needs a coding; its frame needs the legend.
void TScatterplotOptionsForm::Rules() {
  // These rules change only whether boxes are enabled, never whether they are checked, so a greyed
  // box keeps its state and StoreOptions still saves it.
  const bool ticks = checks_[kScatterplotTickMarks]->isChecked();
  checks_[kScatterplotTickLabels]->setEnabled(ticks);
  checks_[kScatterplotEveryOther]->setEnabled(ticks);
  const bool coding =
      checks_[kScatterplotColorCode]->isChecked() || checks_[kScatterplotSymbolCode]->isChecked();
  checks_[kScatterplotShowLegend]->setEnabled(coding);
  // The groups' symbols and colours can be chosen whenever a coding is on.
  if (auto* order = findChild<QPushButton*>(QStringLiteral("GroupsSymbolOrderButton")))
    order->setEnabled(coding);
  // Coding is tested again because the legend box can stay checked while disabled. With both
  // codings off and the legend checked, this is false and the frame box is greyed as well.
  const bool legend = coding && checks_[kScatterplotShowLegend]->isChecked();
  checks_[kScatterplotShowLegendFrame]->setEnabled(legend);
  // The frame box has to be enabled but need not be checked. Dominance mode rules transparency out
  // altogether.
  checks_[kScatterplotTransparent]->setEnabled(!context_.DominanceMode && legend &&
                                               checks_[kScatterplotShowLegendFrame]->isEnabled());
}

void TScatterplotOptionsForm::UpdateJittering() {
  XJitteringLabel->setText(QStringLiteral("X: %1 %").arg(XTrackBar->value()));
  YJitteringLabel->setText(QStringLiteral("Y: %1 %").arg(YTrackBar->value()));
}

// Dragging X to 7 with Equal Jittering on sets Y to 7; Y's own signal re-enters here, finds
// syncing_ set and only refreshes the labels.
void TScatterplotOptionsForm::TrackBarChange(QSlider* moved) {
  if (!syncing_ && EqualJitteringCheckBox->isChecked()) {
    syncing_ = true;
    (moved == XTrackBar ? YTrackBar : XTrackBar)->setValue(moved->value());
    syncing_ = false;
  }
  UpdateJittering();
}

// Resets the widgets of this tab only; options_ keeps its old values until StoreOptions runs.
void TScatterplotOptionsForm::FormatTabDefaults() { LoadFormat(model::DefaultScatterplotOptions); }
void TScatterplotOptionsForm::StylesTabDefaults() { LoadStyles(model::DefaultScatterplotOptions); }
void TScatterplotOptionsForm::FontsTabDefaults() {
  fontsWorking_.assign(model::DefaultScatterplotFonts.begin(),
                       model::DefaultScatterplotFonts.end());
}

// At least one of plotting or labelling the points must be on. Otherwise the page holding those
// boxes is brought forward before the error appears, and false is returned with options_
// unchanged.
bool TScatterplotOptionsForm::CheckOptions() {
  if (!checks_[kScatterplotPlotPoints]->isChecked() &&
      !checks_[kScatterplotLabelPoints]->isChecked()) {
    Pages()->setCurrentIndex(kFormat);
    services_.ShowError(kScatterNothingToPlot);
    return false;
  }
  return true;
}

// Mirrors LoadFormat and LoadStyles, so an option added to one side needs its counterpart on the
// other. Fonts are not written here.
void TScatterplotOptionsForm::StoreOptions() {
  for (std::size_t i = 0; i < kScatterplotChecks.size(); ++i)
    FlagOf(options_, kScatterplotChecks[i]) = checks_[i]->isChecked();
  options_.QuadrantLabeling = Check("QuadrantLabelingCheckBox")->isChecked();
  // Without the lower bound, the -1 for no selection would become 65535 in the unsigned 16-bit
  // cast.
  options_.GraphColor = static_cast<std::uint16_t>(std::max(0, background_->checkedId()));
  options_.LabelsFrom = static_cast<std::uint16_t>(std::max(0, labelsFrom_->checkedId()));
  options_.FrameType = static_cast<std::uint16_t>(std::max(0, frameType_->checkedId()));
  options_.TickType = static_cast<std::uint16_t>(std::max(0, tickType_->checkedId()));
  options_.SymbolsRow = static_cast<std::uint16_t>(SymbolsRowButton->Value());
  options_.ColorSymbolsRow = ColorSymbolsRowButton->Value();
  options_.WeightFrame = static_cast<std::uint16_t>(weights_[0]->Value());
  options_.WeightTicks = static_cast<std::uint16_t>(weights_[1]->Value());
  options_.Legend.WeightLegendFrame = static_cast<std::uint16_t>(weights_[2]->Value());
  options_.XJitteringPercent = XTrackBar->value();
  options_.YJitteringPercent = YTrackBar->value();
}

std::array<model::TGraphFont, 5> TScatterplotOptionsForm::Fonts() const {
  std::array<model::TGraphFont, 5> f{};
  // Both sizes bound the copy: a short working list leaves the remaining fonts value-initialized,
  // and entries beyond the fifth are dropped.
  for (std::size_t i = 0; i < f.size() && i < fontsWorking_.size(); ++i) f[i] = fontsWorking_[i];
  return f;
}

}  // namespace fw::results_gui
