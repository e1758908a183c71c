/*
 * Builds the preferences dialog of the two-way dendrogram, and with orderedMatrix set that of the
 * ordered matrix, on Format, Styles and Fonts pages. The constructor creates the controls, fills
 * them from options_ and only then connects the spacing and length boxes. Changes in those boxes
 * reach setup_.live at once; everything else waits in the controls, outlineColour_ and
 * fontsWorking_ until StoreOptions() writes options_ and Fonts() hands out the fonts. The tab
 * defaults go through the same loaders as the first filling.
 */
#include "fenwix/results_gui/twoway_options_form.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "fenwix/resultcore/matrix_coding.h"
#include "fenwix/results_gui/dendrogram_prefs.h"
#include "window_parts.h"

namespace fw::results_gui {

namespace {

namespace prefs = dendrogram_prefs;
using TwoWayOpts = model::TDendrogramOptions;
using parts::LegendOpts;

// The order counts: the enum below addresses checks by position, counted from 0, so "Distance
// scale" is 2 and "Show matrix coding legend" is 10. A row inserted higher up shifts these
// numbers. TransparentLegends belongs to the legend record, hence the null in the place of the
// dendrogram member.
constexpr auto kTwoWayChecks = prefs::WithGroupChecks<11>({{
    {"ClusterTitle", "Graph title", &TwoWayOpts::ClusterTitle},
    {"AxisTitles", "Axis Titles", &TwoWayOpts::AxisTitles},
    {"DistanceScale", "Distance scale", &TwoWayOpts::DistanceScaleTwoWay},
    {"InformationScale", "Information scale", &TwoWayOpts::InformationScaleTwoWay},
    {"RowLabels", "Row/Column labels", &TwoWayOpts::RowLabels},
    {"PrintBW", "Print in black and white", &TwoWayOpts::PrintBW},
    {"SaveBW", "Save in black and white", &TwoWayOpts::SaveBW},
    {"CopyBW", "Copy in black and white", &TwoWayOpts::CopyBW},
    {"TransparentLegends", "Transparent legends", nullptr, &LegendOpts::TransparentLegends},
    {"ShowHints", "Show graph hints", &TwoWayOpts::ShowHints},
    {"ShowMatrixCodingLegend", "Show matrix coding legend", &TwoWayOpts::ShowMatrixCodingLegend},
}});
enum : std::size_t { kDistance = 2, kInformation = 3, kTwoWayTransparent = 8, kCodingLegend = 10 };
// The outline weight has its own button in the Outlines box and takes the slot after the legend
// frame's, so it has no caption in the list below.
constexpr std::size_t kOutlineWeight = prefs::kLegendFrameWeight + 1;

constexpr auto kTwoWayWeightCaptions =
    std::to_array<const char*>({"Scale Lines", "Ticks", "Tree Lines", "Legend Frame"});

QSpinBox* NewSpin(QWidget* parent, const char* name, int lo, int hi) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(QString::fromLatin1(name));
  s->setRange(lo, hi);
  return s;
}

}  // namespace

// The pen is 2 pixels wide and centred on the rectangle's edge, so the rectangle is inset by 1 to
// keep the whole line inside. For a 16 by 16 icon it runs from 1 to 15, and the line covers 0 to 2
// and 14 to 16.
QIcon OutlineColourPicture(QSize size, std::int32_t outlineColour, int gradientColour) {
  QPixmap p(size);
  p.fill(Qt::transparent);
  QPainter g(&p);
  const graph::Color pen = graph::Color::fromColorRef(static_cast<std::uint32_t>(outlineColour));
  const graph::Color fill = resultcore::GradientColor(gradientColour);
  g.setPen(QPen(QColor(pen.r, pen.g, pen.b), 2));
  g.setBrush(QColor(fill.r, fill.g, fill.b));
  g.drawRect(QRect(1, 1, size.width() - 2, size.height() - 2));
  return QIcon(p);
}

// The base class is initialised first, so setup.helpContext is read before setup is moved into
// setup_. options_ is a working copy; the caller's record is not changed from here.
TDendrogramTwoWayOptionsForm::TDendrogramTwoWayOptionsForm(
    const model::TDendrogramOptions& options, const std::array<model::TGraphFont, 5>& fonts,
    graph::GraphWindowHost& services, int page, Setup setup, QWidget* parent)
    : TPreferencesDialog(services, setup.helpContext, page, parent),
      options_(options),
      setup_(std::move(setup)) {
  setObjectName(QStringLiteral("TDendrogramTwoWayOptionsForm"));
  // ---- Format
  const prefs::FormatControls format = prefs::MakeFormatPage(
      *this, checks_, kTwoWayChecks, [this] { Rules(); },
      [this] {
        // Passes the background checked at this moment, not the one in options_, so the order
        // dialog can match a choice that has not been stored yet.
        if (setup_.symbolOrder) setup_.symbolOrder(static_cast<int>(ChosenBackground()));
      });
  SymbolsAndColorsButton = format.SymbolsAndColors;
  LegendOrientation = format.Orientation;
  orientationBox_ = format.OrientationBox;
  background_ = format.Background;

  // ---- Styles
  auto* sg = new QGridLayout(StylesPage());
  // Spans two grid rows, beside Line Spacing in row 0 and Dendrogram Length in row 1.
  sg->addWidget(AddPickers(StylesPage(), PickerKind::Weight, "Line Weights", kTwoWayWeightCaptions,
                           "WeightButton", weights_.data()),
                0, 0, 2, 1);
  auto* spacingBox = new QGroupBox(QStringLiteral("Line Spacing"), StylesPage());
  auto* spl = new QHBoxLayout(spacingBox);
  LineSpacingEdit = NewSpin(spacingBox, "LineSpacingEdit", model::domain::kLineSpacing.lo,
                            model::domain::kLineSpacing.hi);
  spl->addWidget(LineSpacingEdit);
  spl->addWidget(new QLabel(QStringLiteral("pixels"), spacingBox));
  sg->addWidget(spacingBox, 0, 1);
  auto* lengthBox = new QGroupBox(QStringLiteral("Dendrogram Length"), StylesPage());
  lengthBox->setObjectName(QStringLiteral("DendrogramLength"));
  lengthBox_ = lengthBox;
  auto* ll = new QGridLayout(lengthBox);
  RowsLengthEdit = NewSpin(lengthBox, "RowsLengthEdit", model::domain::kDendrogramLength.lo,
                           model::domain::kDendrogramLength.hi);
  ColumnsLengthEdit = NewSpin(lengthBox, "ColumnsLengthEdit", model::domain::kDendrogramLength.lo,
                              model::domain::kDendrogramLength.hi);
  ll->addWidget(new QLabel(QStringLiteral("Rows"), lengthBox), 0, 0);
  ll->addWidget(RowsLengthEdit, 0, 1);
  ll->addWidget(new QLabel(QStringLiteral("Columns"), lengthBox), 1, 0);
  ll->addWidget(ColumnsLengthEdit, 1, 1);
  ll->addWidget(new QLabel(QStringLiteral("pixels"), lengthBox), 0, 2, 2, 1);
  EqualLength = new QCheckBox(QStringLiteral("Equal Length"), lengthBox);
  EqualLength->setObjectName(QStringLiteral("EqualLength"));
  ll->addWidget(EqualLength, 2, 0, 1, 3);
  sg->addWidget(lengthBox, 1, 1);
  MatrixElement = AddRadioGroup(StylesPage(), sg, 2, 0, "Matrix Element", {"Square", "Circle"},
                                "MatrixElement");
  MatrixCoding =
      AddRadioGroup(StylesPage(), sg, 2, 1, "Matrix Coding",
                    {"Presence-absence", "Percentiles by columns", "Percentiles by matrix",
                     "Relative values by columns", "Relative values by matrix"},
                    "MatrixCoding");
  // Relies on AddRadioGroup() making the button group a child of its box; the box is kept so that
  // the whole group can be greyed below.
  codingBox_ = qobject_cast<QWidget*>(MatrixCoding->parent());
  GradientColor = AddRadioGroup(StylesPage(), sg, 3, 0, "Gradient Color",
                                {"Black", "Red", "Green", "Blue"}, "GradientColor");
  // The outlines' colour above their weight.
  auto* outlines = new QGroupBox(QStringLiteral("Outlines"), StylesPage());
  auto* ol = new QGridLayout(outlines);
  OutlineColorButton = new QPushButton(QStringLiteral("Color"), outlines);
  OutlineColorButton->setObjectName(QStringLiteral("OutlineColor"));
  // In a QDialog an auto-default button with the focus is pressed by Enter; without this, Enter
  // could open the colour dialog instead of reaching the default button.
  OutlineColorButton->setAutoDefault(false);
  ol->addWidget(OutlineColorButton, 0, 0, 1, 2);
  auto* outlineWeight = new PickerButton(*this, PickerKind::Weight, 1, outlines);
  outlineWeight->setObjectName(QStringLiteral("OutlineWeight"));
  // Has to be filled before LoadStyles() runs, which sets a value through this pointer.
  weights_[kOutlineWeight] = outlineWeight;
  ol->addWidget(outlineWeight, 1, 0);
  ol->addWidget(new QLabel(QStringLiteral("Weight"), outlines), 1, 1);
  sg->addWidget(outlines, 3, 1);
  connect(OutlineColorButton, &QPushButton::clicked, this, [this] {
    const graph::Color c = graph::Color::fromColorRef(static_cast<std::uint32_t>(outlineColour_));
    QColorDialog dialog(QColor(c.r, c.g, c.b), this);
    dialog.setObjectName(QStringLiteral("ColorDialog"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    // Leaving the dialog without accepting keeps outlineColour_ and its icon as they were.
    if (services_.RunDialog(dialog) != QDialog::Accepted) return;
    const QColor q = dialog.currentColor();
    outlineColour_ = static_cast<std::int32_t>(
        graph::Color{std::uint8_t(q.red()), std::uint8_t(q.green()), std::uint8_t(q.blue())}
            .toColorRef());
    ShowOutlineColour();
  });

  // ---- Fonts
  fontsWorking_.assign(fonts.begin(), fonts.end());
  AddFontRows({"Graph Title", "Axis Titles", "Row/Column Labels", "Tick Labels", "Legend Labels"});

  // Loaded before the spin boxes are connected, so filling them does not call setup_.live with
  // half-loaded values.
  LoadFormat(options_);
  LoadStyles(options_);
  UpdateFonts();
  // The ordered matrix has no trees, scales or vertical legend; a matrix with negative
  // values is coded by column percentiles whatever is chosen.
  if (setup_.orderedMatrix) {
    orientationBox_->setEnabled(false);
    lengthBox_->setEnabled(false);
    checks_[kDistance]->setEnabled(false);
    checks_[kInformation]->setEnabled(false);
  }
  codingBox_->setEnabled(!setup_.codingFixed);
  connect(GradientColor, &QButtonGroup::idClicked, this, [this] { ShowOutlineColour(); });
  connect(LineSpacingEdit, &QSpinBox::valueChanged, this, [this] { Live(); });
  // With Equal Length checked, the first box only copies its value and the second one's handler
  // reports it. Say both are 200 and Rows becomes 250: Columns is set to 250, its handler finds
  // Rows equal and calls Live() once with 250 and 250. The comparison also stops the two from
  // setting each other without end.
  connect(RowsLengthEdit, &QSpinBox::valueChanged, this, [this](int v) {
    if (EqualLength->isChecked() && ColumnsLengthEdit->value() != v)
      ColumnsLengthEdit->setValue(v);
    else
      Live();
  });
  connect(ColumnsLengthEdit, &QSpinBox::valueChanged, this, [this](int v) {
    if (EqualLength->isChecked() && RowsLengthEdit->value() != v)
      RowsLengthEdit->setValue(v);
    else
      Live();
  });
  // Takes the longer of the two, so 120 and 300 both become 300. Only the box that changes sends a
  // signal, and its handler calls Live(); if they are already equal nothing happens.
  connect(EqualLength, &QCheckBox::clicked, this, [this] {
    const int longer = std::max(RowsLengthEdit->value(), ColumnsLengthEdit->value());
    RowsLengthEdit->setValue(longer);
    ColumnsLengthEdit->setValue(longer);
  });
}

QCheckBox* TDendrogramTwoWayOptionsForm::Check(const char* objectName) const {
  return checks_.Named(objectName);
}

graph::GraphBackground TDendrogramTwoWayOptionsForm::ChosenBackground() const {
  return ChosenBackgroundOf(background_);
}

// Reports all three values whichever one changed. The callback is optional, and an empty
// std::function would throw when called.
void TDendrogramTwoWayOptionsForm::Live() {
  if (setup_.live)
    setup_.live(LineSpacingEdit->value(), RowsLengthEdit->value(), ColumnsLengthEdit->value());
}

// The outline colour on the gradient colour chosen on the same page.
void TDendrogramTwoWayOptionsForm::ShowOutlineColour() {
  // checkedId() is -1 when no button is checked; the first colour stands in for it.
  OutlineColorButton->setIcon(OutlineColourPicture(OutlineColorButton->iconSize(), outlineColour_,
                                                   std::max(0, GradientColor->checkedId())));
}

void TDendrogramTwoWayOptionsForm::LoadFormat(const model::TDendrogramOptions& o) {
  checks_.Load(o);
  ChooseRadio(LegendOrientation, o.LegendOrientation);
  ChooseRadio(background_, o.GraphColor);
  // Comes last because the rules read the check boxes just loaded.
  Rules();
}

void TDendrogramTwoWayOptionsForm::LoadStyles(const model::TDendrogramOptions& o) {
  prefs::LoadWeights(weights_.data(), o);
  weights_[kOutlineWeight]->SetValue(o.WeightBoxes);
  LineSpacingEdit->setValue(o.LineSpacing);
  RowsLengthEdit->setValue(o.DendrogramLengthRows);
  ColumnsLengthEdit->setValue(o.DendrogramLengthCols);
  ChooseRadio(MatrixElement, o.MatrixElementSymbol);
  ChooseRadio(MatrixCoding, o.MatrixCoding);
  ChooseRadio(GradientColor, o.MatrixCodingColor);
  outlineColour_ = o.BoxDrawColor;
  // Needs both the gradient colour and outlineColour_ in place, so it follows them.
  ShowOutlineColour();
}

// Nothing to show without a coding; a frame for the group legend when it shows or for
// the matrix coding legend; transparency only with a frame.
void TDendrogramTwoWayOptionsForm::Rules() {
  const bool legend =
      prefs::GroupRules(checks_, SymbolsAndColorsButton, checks_[kTwoWayTransparent],
                        checks_[kCodingLegend]->isChecked());
  // The ordered matrix is tested here again, because this runs after construction too and would
  // otherwise enable the box that the constructor greyed.
  orientationBox_->setEnabled(legend && !setup_.orderedMatrix);
}

// Changes the controls only; options_ keeps its values until StoreOptions().
void TDendrogramTwoWayOptionsForm::FormatTabDefaults() {
  LoadFormat(model::DefaultDendrogramOptions);
}

void TDendrogramTwoWayOptionsForm::StylesTabDefaults() {
  // The spin boxes are connected by now, so defaults that differ from the current lengths or
  // spacing show in the window at once through Live().
  LoadStyles(model::DefaultDendrogramOptions);
}

void TDendrogramTwoWayOptionsForm::FontsTabDefaults() {
  fontsWorking_.assign(model::DefaultDendrogramFonts.begin(), model::DefaultDendrogramFonts.end());
}

// Copies every page but the fonts into options_. An unchecked radio group gives -1, which is
// raised to 0 before the cast; as a 16-bit unsigned number it would become 65535.
void TDendrogramTwoWayOptionsForm::StoreOptions() {
  checks_.Store(options_);
  options_.LegendOrientation =
      static_cast<std::uint16_t>(std::max(0, LegendOrientation->checkedId()));
  options_.GraphColor = static_cast<std::uint16_t>(std::max(0, background_->checkedId()));
  prefs::StoreWeights(weights_.data(), options_);
  options_.WeightBoxes = static_cast<std::uint16_t>(weights_[kOutlineWeight]->Value());
  options_.LineSpacing = LineSpacingEdit->value();
  options_.DendrogramLengthRows = RowsLengthEdit->value();
  options_.DendrogramLengthCols = ColumnsLengthEdit->value();
  options_.MatrixElementSymbol =
      static_cast<std::uint16_t>(std::max(0, MatrixElement->checkedId()));
  // While the coding is fixed the group is disabled and does not stand for a choice by the user,
  // so the stored MatrixCoding is kept for matrices where it can be chosen.
  if (!setup_.codingFixed) options_.MatrixCoding = std::max(0, MatrixCoding->checkedId());
  options_.MatrixCodingColor = static_cast<std::uint16_t>(std::max(0, GradientColor->checkedId()));
  options_.BoxDrawColor = outlineColour_;
}

std::array<model::TGraphFont, 5> TDendrogramTwoWayOptionsForm::Fonts() const {
  return WorkingFonts<5>();
}

}  // namespace fw::results_gui
