/*
 * Builds the preferences dialog of the 3-D window and carries the options between the settings and
 * its controls. Tables at the top tie each check box, line weight and colour to its option, and
 * their order links them to the controls by index. The constructor makes all controls first and
 * then fills them; edits stay in the controls and in fontsWorking_ until StoreOptions writes them
 * to the settings. The default buttons' methods go through the same loading code with fresh
 * options, so they too change only what is displayed. CheckOptions must agree before storing, as
 * StoreOptions itself tests nothing.
 */
#include "fenwix/view3d/preferences_form.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <tuple>

#include "fenwix/graph/symbol_order_form.h"
#include "fenwix/kit/worksheet_text.h"
#include "fenwix/view3d/ordination3d_form.h"
#include "named_radios.h"

namespace fw::view3d {

namespace {

constexpr int kPreferencesHelp = 18;
using O = model::TGraph3DOptions;

// The check boxes of the pages, each with the flag it edits, in the order made.
struct CheckSpec {
  // Becomes the object name of the box, by which Check finds it.
  const char* name;
  const char* caption;
  // A pointer to the member, so that one loop can load every flag and another can store them,
  // without a line for each box.
  bool O::*field;
  // Decides whether LoadFormat or LoadStyles sets the box, and so which page's defaults reset it.
  // StoreOptions writes all boxes whatever their page.
  bool styles;  // on the Styles page
};
// The position of an entry is used in two more places: the owner array in the constructor, which
// names its group box, and the enum below, which names the boxes Rules needs. A new entry in the
// middle means changing both.
constexpr auto kChecks = std::to_array<CheckSpec>({
    {"GraphTitleCheckBox", "Graph title", &O::ShowGraphTitle, false},
    {"AxisTitlesCheckBox", "Axis titles", &O::AxisTitles, false},
    {"TickMarksCheckBox", "Tick marks", &O::TickMarks, false},
    {"TickLabelsCheckBox", "Tick labels", &O::TickLabels, false},
    {"LabelEveryOtherTickCheckBox", "Label every other tick", &O::LabelEveryOtherTick, false},
    {"TransparentLegendsCheckBox", "Transparent legends", &O::TransparentLegends, false},
    {"ShowHintsCheckBox", "Show graph hints", &O::ShowHints, false},
    {"PrintBWCheckBox", "Print in black and white", &O::PrintBW, false},
    {"SaveBWCheckBox", "Save in black and white", &O::SaveBW, false},
    {"CopyBWCheckBox", "Copy in black and white", &O::CopyBW, false},
    {"PlotPointsRowCheckBox", "Graphrow", &O::PlotPointsRow, false},
    {"PlotPointsColCheckBox", "Graphcol", &O::PlotPointsCol, false},
    {"ColorCodeCheckBox", "Color code categories", &O::ColorCode, false},
    {"ShowLegendCheckBox", "Show legend", &O::ShowLegend, false},
    {"ShowLegendFrameCheckBox", "Show legend frame", &O::ShowLegendFrame, false},
    {"BackDropCheckBox", "Backdrop", &O::Backdrop, false},
    {"CubeFrameCheckBox", "Cube frame", &O::CubeFrame, false},
    {"ZAxisCheckBox", "Z axis", &O::ZAxis, false},
    {"BaseLineCheckBox", "Baseline", &O::BaseLine, false},
    {"ContinuousLabelingCheckBox", "Continuous rotation labeling", &O::ContinuousLabeling, false},
    {"LabelOneAxisSideCheckBox", "Label one axis side", &O::LabelOneAxisSide, false},
    {"AdjustableLabelsCheckBox", "Adjustable labels", &O::AdjustableLabels, false},
    {"ShowDialsCheckBox", "Show rotation dials", &O::ThreeDDials, false},
    {"JointPlotLabelsCheckBox", "Joint plot labels", &O::JointPlotLabels, false},
    {"JointPlotArrowheadsCheckBox", "Show arrowheads", &O::JointPlotArrowheads, true},
    {"ColumnLinesArrowheadsCheckBox", "Show arrowheads", &O::ColumnLinesArrowheads, true},
});
// Positions in kChecks. Counting from 0, tick marks are entry 2, so the next three names are 3, 4
// and 5; the second run starts at 10 with the rows and ends at 14 with the legend frame.
enum : int {
  kTickMarks = 2,
  kTickLabels,
  kEveryOther,
  kTransparent,
  kRows = 10,
  kCols,
  kColorCode,
  kShowLegend,
  kShowLegendFrame
};

// The weights, their object names and their captions are three lists read with one index, so they
// must keep the same order and length.
constexpr auto kWeights =
    std::to_array<std::uint16_t O::*>({&O::WeightSymbols, &O::WeightFrame, &O::WeightLegendFrame,
                                       &O::WeightJointPlots, &O::WeightColumnLines});
constexpr auto kWeightNames = std::to_array<const char*>(
    {"SymbolsButton", "FrameButton", "LegendFrameButton", "JointPlotsButton", "ColumnLinesButton"});
constexpr auto kWeightCaptions =
    std::to_array<const char*>({"Symbols", "Frame", "Legend Frame", "Joint Plots", "Columns"});
// Colour codes: symbols of rows and columns, joint plots, column lines, frame.
constexpr auto kColorNames =
    std::to_array<const char*>({"ColorSymbolsRowButton", "ColorSymbolsColButton",
                                "ColorJointPlotsButton", "ColorColumnsButton", "ColorFrameButton"});
// The entries for rows and columns, at 0, 1 and 3, are only fallbacks. The constructor puts the
// worksheet's own entity names there when it has them.
constexpr auto kColorCaptions = std::to_array<const char*>(
    {"Graphrow Color", "GraphCol Color", "Joint Plots", "Columns", "Lines"});

// Reads a colour by its position in kColorNames. An index outside 0 to 3 gives the frame colour.
int ColorOf(const O& o, int i) {
  switch (i) {
    case 0:
      return o.ColorSymbolsRow;
    case 1:
      return o.ColorSymbolsCol;
    case 2:
      return o.ColorJointPlots;
    case 3:
      return o.ColorColumnLines;
    default:
      return o.ColorFrame;
  }
}

// The counterpart of ColorOf, with the same order of cases; if the two differed, a colour would be
// loaded from one option and stored in another. The last three are narrowed to 16 bits.
void SetColor(O& o, int i, int v) {
  switch (i) {
    case 0:
      o.ColorSymbolsRow = v;
      break;
    case 1:
      o.ColorSymbolsCol = v;
      break;
    case 2:
      o.ColorJointPlots = static_cast<std::uint16_t>(v);
      break;
    case 3:
      o.ColorColumnLines = static_cast<std::uint16_t>(v);
      break;
    default:
      o.ColorFrame = static_cast<std::uint16_t>(v);
  }
}

QSpinBox* Spin(QWidget* owner, const char* name, int low, int high) {
  auto* s = new QSpinBox(owner);
  s->setObjectName(QString::fromLatin1(name));
  // Qt holds later values within this range as well: in a box of 1 to 10, a stored size of 25
  // shows as 10.
  s->setRange(low, high);
  return s;
}

}  // namespace

TOrdination3DGraphOptionsForm::TOrdination3DGraphOptionsForm(TOrdination3DForm& window,
                                                             graph::GraphWindowHost& services,
                                                             model::Graph3DSection& settings,
                                                             int page, QWidget* parent)
    : TPreferencesDialog(services, kPreferencesHelp, page, parent), settings_(settings) {
  setWindowTitle(QStringLiteral("Preferences"));
  setObjectName(QStringLiteral("TOrdination3DGraphOptionsForm"));
  const graph::MatrixFacts main = services.Matrix(0);
  // Column points can be offered only when there is a column file and the ordination in the window
  // has column points. This is settled once, when the dialog opens, and applied by Rules.
  colPointsEnabled_ =
      services.GraphFiles().Col.has_value() && window.Ordination().ColPoints.has_value();
  // ---- Format
  auto* fg = new QGridLayout(FormatPage());
  auto* show = new QGroupBox(QStringLiteral("Show"), FormatPage());
  auto* bw = new QGroupBox(QStringLiteral("Black and White"), FormatPage());
  auto* plot = new QGroupBox(QStringLiteral("Plot Points"), FormatPage());
  plot->setObjectName(QStringLiteral("PlotPointsGroupBox"));
  auto* groups = new QGroupBox(QStringLiteral("Groups"), FormatPage());
  groups->setObjectName(QStringLiteral("GroupsGroupBox"));
  auto* frame = new QGroupBox(QStringLiteral("Frame"), FormatPage());
  auto* rotation = new QGroupBox(QStringLiteral("Continuous Rotation Delay"), FormatPage());
  rotation->setObjectName(QStringLiteral("RotationDelayGroupBox"));
  auto* labels = new QGroupBox(QStringLiteral("Labels"), FormatPage());
  auto* jointHeads = new QGroupBox(QStringLiteral("Joint Plot Arrowheads"), StylesPage());
  jointHeads->setObjectName(QStringLiteral("JointPlotArrowheadsGroupBox"));
  auto* columnHeads = new QGroupBox(QStringLiteral("Column Lines Arrowheads"), StylesPage());
  columnHeads->setObjectName(QStringLiteral("ColumnLinesArrowheadsGroupBox"));
  // The loop that makes the check boxes adds them through the layout of their group, so the
  // layouts must exist before it runs. The rotation group is not in this list; it gets its own
  // layout further down.
  for (QGroupBox* b : {show, bw, plot, groups, frame, labels, jointHeads, columnHeads})
    new QVBoxLayout(b);
  // One group box for each entry of kChecks, in the same order. Entry 5, transparent legends, goes
  // to the groups although its neighbours belong to the "Show" box, and the last two go to the
  // Styles page.
  QGroupBox* owner[] = {show,   show,   show,   show,       show,       groups, show,
                        bw,     bw,     bw,     plot,       plot,       groups, groups,
                        groups, frame,  frame,  frame,      frame,      labels, labels,
                        labels, labels, labels, jointHeads, columnHeads};
  for (std::size_t i = 0; i < kChecks.size(); ++i) {
    auto* c = new QCheckBox(QString::fromUtf8(kChecks[i].caption), owner[i]);
    c->setObjectName(QString::fromLatin1(kChecks[i].name));
    owner[i]->layout()->addWidget(c);
    checks_.push_back(c);
    // clicked comes only from the user, not from setChecked. Loading a page therefore does not run
    // Rules once for each box, and LoadFormat calls it at the end instead.
    connect(c, &QCheckBox::clicked, this, [this] { Rules(); });
  }
  // The groups' colours (and symbols), on the background chosen here.
  groupsButton_ = new QPushButton(QStringLiteral("Colors"), groups);
  groupsButton_->setObjectName(QStringLiteral("GroupsSymbolOrderButton"));
  groups->layout()->addWidget(groupsButton_);
  connect(groupsButton_, &QPushButton::clicked, this, [this] {
    // Open pop-ups are put away before the modal dialog appears.
    HidePopups();
    graph::TLegendSymbolOrderForm form(services_.GraphOptions().GraphOptions, this,
                                       [this](int c) { services_.ShowHelp(c); });
    form.setWindowTitle(QStringLiteral("Groups Colors"));
    // The form gets the background chosen on this page, even if it is not stored yet. No choice
    // gives an id of -1, which is taken as the first colour.
    form.SetBackgroundIndex(std::max(0, background_->checkedId()));
    services_.RunDialog(form);
  });
  // The plain captions of these two boxes give way to the names the main matrix uses for its rows
  // and columns, if it has them.
  if (!main.RowEntity.empty()) checks_[kRows]->setText(gui::FromWorksheet(main.RowEntity));
  if (!main.ColEntity.empty()) checks_[kCols]->setText(gui::FromWorksheet(main.ColEntity));
  auto* rl = new QVBoxLayout(rotation);
  RotationDelayTrackBar = new QSlider(Qt::Horizontal, rotation);
  RotationDelayTrackBar->setObjectName(QStringLiteral("RotationDelayTrackBar"));
  // The same limits as the faster and slower buttons of the 3-D window, so the slider cannot set a
  // delay those buttons could not reach.
  RotationDelayTrackBar->setRange(kMinRotationDelay, kMaxRotationDelay);
  RotationDelayLabel = new QLabel(rotation);
  RotationDelayLabel->setObjectName(QStringLiteral("RotationDelayLabel"));
  rl->addWidget(RotationDelayTrackBar);
  rl->addWidget(RotationDelayLabel);
  // Fires only when the value really changes, which is why LoadFormat also writes the label
  // itself.
  connect(RotationDelayTrackBar, &QSlider::valueChanged, this, [this] { DelayLabel(); });
  fg->addWidget(show, 0, 0);
  fg->addWidget(plot, 0, 1);
  fg->addWidget(groups, 1, 1);
  fg->addWidget(bw, 1, 0);
  fg->addWidget(frame, 2, 0);
  fg->addWidget(labels, 2, 1);
  fg->addWidget(rotation, 3, 1);
  background_ = Radios(FormatPage(), fg, 3, 0, "ThreeDBackgroundColorGroupBox", "Background Color",
                       {"White", "Gray", "Black", "Navy"});
  // The colour buttons draw their previews again when the background changes, since
  // ChosenBackground now gives a different answer.
  connect(background_, &QButtonGroup::idClicked, this, [this] {
    for (results_gui::PickerButton* b : colors_) b->UpdatePreview();
  });

  // ---- Styles
  auto* sg = new QGridLayout(StylesPage());
  auto* weightsBox = new QGroupBox(QStringLiteral("Line Weights"), StylesPage());
  weightsBox->setObjectName(QStringLiteral("WeightsGroupBox"));
  auto* wl = new QGridLayout(weightsBox);
  for (std::size_t i = 0; i < kWeights.size(); ++i) {
    weights_[i] =
        new results_gui::PickerButton(*this, results_gui::PickerKind::Weight, 1, weightsBox);
    weights_[i]->setObjectName(QString::fromLatin1(kWeightNames[i]));
    wl->addWidget(weights_[i], int(i), 0);
    // Weight 4 is that of the column lines, so it is labelled with the worksheet's name for the
    // columns when there is one.
    const QString caption = i == 4 && !main.ColEntity.empty()
                                ? gui::FromWorksheet(main.ColEntity)
                                : QString::fromLatin1(kWeightCaptions[i]);
    wl->addWidget(new QLabel(caption, weightsBox), int(i), 1);
  }
  sg->addWidget(weightsBox, 0, 0, 2, 1);
  // The colours in three groups: the lines, the symbols and the frame.
  auto* lineColors = new QGroupBox(QStringLiteral("Line Colors"), StylesPage());
  lineColors->setObjectName(QStringLiteral("LinesColorGroupBox"));
  auto* symbolColors = new QGroupBox(QStringLiteral("Symbol Colors"), StylesPage());
  symbolColors->setObjectName(QStringLiteral("SymbolsColorsGroupBox"));
  auto* frameColor = new QGroupBox(QStringLiteral("Frame Color"), StylesPage());
  frameColor->setObjectName(QStringLiteral("FrameColorsGroupBox"));
  // One group box for each colour, in the order of kColorNames: two for symbols, two for lines and
  // one for the frame.
  QGroupBox* colorOwner[] = {symbolColors, symbolColors, lineColors, lineColors, frameColor};
  for (QGroupBox* b : {lineColors, symbolColors, frameColor}) new QGridLayout(b);
  for (std::size_t i = 0; i < kColorNames.size(); ++i) {
    QGroupBox* box = colorOwner[i];
    // The cast holds because the loop above gave each of these three boxes a QGridLayout.
    auto* cl = static_cast<QGridLayout*>(box->layout());
    colors_[i] = new results_gui::PickerButton(*this, results_gui::PickerKind::Color, 0, box);
    colors_[i]->setObjectName(QString::fromLatin1(kColorNames[i]));
    // Counts the rows of each box separately: the first symbol colour finds 0 items and takes row
    // 0, the second finds 2 and takes row 1, while the first line colour starts at row 0 of its
    // own box.
    const int row = cl->count() / 2;  // a button and its caption a row
    cl->addWidget(colors_[i], row, 0);
    QString caption = QString::fromLatin1(kColorCaptions[i]);
    if (i == 0 && !main.RowEntity.empty()) caption = gui::FromWorksheet(main.RowEntity) + " Color";
    if (i == 1 && !main.ColEntity.empty()) caption = gui::FromWorksheet(main.ColEntity) + " Color";
    if (i == 3 && !main.ColEntity.empty()) caption = gui::FromWorksheet(main.ColEntity);
    cl->addWidget(new QLabel(caption, box), row, 1);
  }
  auto* colorColumn = new QVBoxLayout;
  for (QGroupBox* b : {lineColors, symbolColors, frameColor}) colorColumn->addWidget(b);
  sg->addLayout(colorColumn, 0, 1, 2, 1);
  // The symbols of the rows and the columns, and their sizes.
  auto* symbols = new QGroupBox(QStringLiteral("Symbols"), StylesPage());
  symbols->setObjectName(QStringLiteral("SymbolsGroupBox"));
  auto* yl = new QGridLayout(symbols);
  symbolRow_ = Radios(symbols, yl, 0, 0, "SymbolRowRadioGroup", "Row",
                      {"Cube lines", "Cube solid", "Pyramid lines", "Pyramid solid", "Asterisk"});
  symbolCol_ = Radios(symbols, yl, 0, 1, "SymbolColRadioGroup", "Col",
                      {"Cube lines", "Cube solid", "Pyramid lines", "Pyramid solid", "Asterisk"});
  sg->addWidget(symbols, 0, 2, 1, 2);
  auto* sizes = new QGroupBox(QStringLiteral("Symbol Sizes"), StylesPage());
  sizes->setObjectName(QStringLiteral("SymbolsSizeGroupBox"));
  auto* zl = new QHBoxLayout(sizes);
  auto sizeGroup = [sizes, zl](const char* title, const char* name) {
    auto* box = new QGroupBox(QString::fromLatin1(title), sizes);
    auto* l = new QVBoxLayout(box);
    l->addWidget(new QLabel(QStringLiteral("Size as % of range"), box));
    QSpinBox* spin = Spin(box, name, 1, 10);
    l->addWidget(spin);
    zl->addWidget(box);
    return spin;
  };
  symbolRowSize_ = sizeGroup("Row", "SymbolRowSizeSpinEdit");
  symbolColSize_ = sizeGroup("Col", "SymbolColSizeSpinEdit");
  sg->addWidget(sizes, 1, 2);
  tickType_ =
      Radios(StylesPage(), sg, 1, 3, "TickTypeRadioGroup", "Tick Type", {"In", "Out", "Crossed"});
  // Each kind of arrowhead: shown or not, its size and its symbol.
  auto arrowheads = [](QGroupBox* box, const char* spinName, const char* radiosName) {
    box->layout()->addWidget(new QLabel(QStringLiteral("Size as % of range"), box));
    QSpinBox* spin = Spin(box, spinName, 1, 10);
    box->layout()->addWidget(spin);
    // No layout is passed here, so the box around the radio buttons is fetched as the parent of
    // the button group and added by hand on the next line.
    QButtonGroup* symbol = Radios(box, nullptr, 0, 0, radiosName, "Symbol", {"Lines", "Solid"});
    box->layout()->addWidget(qobject_cast<QWidget*>(symbol->parent()));
    return std::pair{spin, symbol};
  };
  std::tie(jointArrowSize_, jointArrow_) =
      arrowheads(jointHeads, "JointPlotArrowheadsSpinEdit", "JointPlotArrowheadsSymbolGroupBox");
  std::tie(columnArrowSize_, columnArrow_) = arrowheads(
      columnHeads, "ColumnLinesArrowheadsSpinEdit", "ColumnLinesArrowheadsSymbolGroupBox");
  sg->addWidget(jointHeads, 2, 0, 1, 2);
  sg->addWidget(columnHeads, 2, 2, 1, 2);

  // ---- Fonts
  fontsWorking_.assign(settings.Graph3DFonts.begin(), settings.Graph3DFonts.end());
  AddFontRows({"Graph Title", "Symbol Labels", "Axis Titles", "Joint Plot Labels", "Tick Labels",
               "Legend Labels"});

  // Loading comes last because it writes to controls from both pages, and Rules, which it calls,
  // also needs the groups button. All of them must have been made by now.
  LoadFormat(settings.Graph3DOptions);
  LoadStyles(settings.Graph3DOptions);
  UpdateFonts();
}

// Finds a check box by its object name from kChecks. An unknown name gives a null pointer, so the
// caller has to test the result.
QCheckBox* TOrdination3DGraphOptionsForm::Check(const char* objectName) const {
  for (QCheckBox* c : checks_)
    if (c->objectName() == QLatin1String(objectName)) return c;
  return nullptr;
}

graph::GraphBackground TOrdination3DGraphOptionsForm::ChosenBackground() const {
  return results_gui::ChosenBackgroundOf(background_);
}

void TOrdination3DGraphOptionsForm::DelayLabel() {
  // The slider holds a delay step; TimerInterval turns it into the milliseconds the 3-D window
  // sets its timer to.
  RotationDelayLabel->setText(
      QStringLiteral("%1 milliseconds").arg(TimerInterval(RotationDelayTrackBar->value())));
}

// Tick labels need tick marks; the legend needs colour coding, its frame the legend,
// and transparency follows the frame.
void TOrdination3DGraphOptionsForm::Rules() {
  const bool ticks = checks_[kTickMarks]->isChecked();
  checks_[kTickLabels]->setEnabled(ticks);
  checks_[kEveryOther]->setEnabled(ticks);
  // A greyed box keeps its tick, so turning colour coding off and on again brings back the earlier
  // choices for the legend.
  const bool legend = checks_[kColorCode]->isChecked();
  checks_[kShowLegend]->setEnabled(legend);
  groupsButton_->setEnabled(legend);
  // Colour coding is tested again beside the legend's tick, because that tick can still be set
  // while its box is grey.
  checks_[kShowLegendFrame]->setEnabled(legend && checks_[kShowLegend]->isChecked());
  checks_[kTransparent]->setEnabled(checks_[kShowLegendFrame]->isEnabled());
  checks_[kCols]->setEnabled(colPointsEnabled_);
}

// Fills the Format page from the given options, which may be the stored ones or fresh defaults.
// The boxes of the Styles page are skipped, so resetting one page leaves the other alone.
void TOrdination3DGraphOptionsForm::LoadFormat(const O& o) {
  for (std::size_t i = 0; i < kChecks.size(); ++i)
    if (!kChecks[i].styles) checks_[i]->setChecked(o.*(kChecks[i].field));
  results_gui::ChooseRadio(background_, o.ThreeDColor);
  RotationDelayTrackBar->setValue(
      std::clamp<int>(o.RotationDelay, kMinRotationDelay, kMaxRotationDelay));
  // Needed here because setting the slider to the value it already has sends no signal, and the
  // label would stay empty or old.
  DelayLabel();
  // setChecked does not run Rules, so the greyed states are worked out once all boxes are set.
  Rules();
}

void TOrdination3DGraphOptionsForm::LoadStyles(const O& o) {
  for (std::size_t i = 0; i < kChecks.size(); ++i)
    if (kChecks[i].styles) checks_[i]->setChecked(o.*(kChecks[i].field));
  for (std::size_t i = 0; i < kWeights.size(); ++i)
    weights_[i]->SetValue(std::clamp<int>(o.*(kWeights[i]), 1, 9));
  for (std::size_t i = 0; i < colors_.size(); ++i)
    colors_[i]->SetValue(std::clamp(ColorOf(o, int(i)), 0, 31));
  results_gui::ChooseRadio(tickType_, o.TickType);
  results_gui::ChooseRadio(symbolRow_, o.SymbolRow);
  results_gui::ChooseRadio(symbolCol_, o.SymbolCol);
  results_gui::ChooseRadio(jointArrow_, o.JointPlotArrowSymbol);
  results_gui::ChooseRadio(columnArrow_, o.ColumnLinesArrowSymbol);
  symbolRowSize_->setValue(o.SymbolRowSize);
  symbolColSize_->setValue(o.SymbolColSize);
  jointArrowSize_->setValue(o.JointPlotArrowSize);
  columnArrowSize_->setValue(o.ColumnLinesArrowSize);
}

// Default options are put into the controls only; the settings change when the dialog stores.
void TOrdination3DGraphOptionsForm::FormatTabDefaults() { LoadFormat(model::TGraph3DOptions{}); }
void TOrdination3DGraphOptionsForm::StylesTabDefaults() { LoadStyles(model::TGraph3DOptions{}); }
void TOrdination3DGraphOptionsForm::FontsTabDefaults() {
  // Only the working copy is replaced here, not the fonts in the settings.
  fontsWorking_.assign(model::DefaultGraph3DFonts.begin(), model::DefaultGraph3DFonts.end());
}

bool TOrdination3DGraphOptionsForm::CheckOptions() {
  // The columns count only if their box is ticked and can be used. With the rows unticked and the
  // columns ticked but grey, because there are no column points, there is nothing to plot and the
  // check fails.
  const bool cols = checks_[kCols]->isEnabled() && checks_[kCols]->isChecked();
  if (checks_[kRows]->isChecked() || cols) return true;
  // The page with the boxes in question is brought to the front before the message, so the user
  // can see what to change.
  Pages()->setCurrentIndex(kFormat);
  services_.ShowError("Nothing to plot. Please check Plot Points.");
  return false;
}

// Copies every control back into the settings, greyed boxes included, so their ticks are still
// there the next time the dialog opens.
void TOrdination3DGraphOptionsForm::StoreOptions() {
  O& o = settings_.Graph3DOptions;
  for (std::size_t i = 0; i < kChecks.size(); ++i) o.*(kChecks[i].field) = checks_[i]->isChecked();
  // A group with no button chosen gives -1, which would turn into 65535 in 16 bits. Raising it to
  // 0 first stores the first choice instead; the other radio groups below are treated the same
  // way.
  o.ThreeDColor = static_cast<std::uint16_t>(std::max(0, background_->checkedId()));
  o.RotationDelay = RotationDelayTrackBar->value();
  for (std::size_t i = 0; i < kWeights.size(); ++i)
    o.*(kWeights[i]) = static_cast<std::uint16_t>(weights_[i]->Value());
  // Goes through SetColor, whose cases follow the order in which the colour buttons were made.
  for (std::size_t i = 0; i < colors_.size(); ++i) SetColor(o, int(i), colors_[i]->Value());
  o.TickType = static_cast<std::uint16_t>(std::max(0, tickType_->checkedId()));
  o.SymbolRow = static_cast<std::uint16_t>(std::max(0, symbolRow_->checkedId()));
  o.SymbolCol = static_cast<std::uint16_t>(std::max(0, symbolCol_->checkedId()));
  o.JointPlotArrowSymbol = static_cast<std::uint16_t>(std::max(0, jointArrow_->checkedId()));
  o.ColumnLinesArrowSymbol = static_cast<std::uint16_t>(std::max(0, columnArrow_->checkedId()));
  o.SymbolRowSize = symbolRowSize_->value();
  o.SymbolColSize = symbolColSize_->value();
  o.JointPlotArrowSize = jointArrowSize_->value();
  o.ColumnLinesArrowSize = columnArrowSize_->value();
  // Stops at the shorter of the two lists, so a working copy of another length can neither be read
  // past its end nor write beyond the settings' fonts.
  for (std::size_t i = 0; i < settings_.Graph3DFonts.size() && i < fontsWorking_.size(); ++i)
    settings_.Graph3DFonts[i] = fontsWorking_[i];
}

}  // namespace fw::view3d
