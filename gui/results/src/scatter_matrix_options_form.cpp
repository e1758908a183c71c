/*
 * Lets the user edit a copy of the scatterplot matrix options and fonts on a Format, a Styles and
 * a Fonts page. The constructor builds the widgets and then fills them through LoadFormat and
 * LoadStyles, which also serve the buttons for the defaults. StoreOptions carries the widgets'
 * state back into options_, while font changes live in fontsWorking_ and are handed out by Fonts.
 * The caller's own options are not written here.
 */
#include "fenwix/results_gui/scatter_matrix_options_form.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

namespace fw::results_gui {

namespace {

constexpr int kScatterMatrixOptionsHelp = 4514;  // the page of its preferences
constexpr int kJitterMin = 1, kJitterMax = 20;

using MatrixOpts = model::TScatterMatrixOptions;

using MatrixCheck = FlagCheck<MatrixOpts>;
// Each row ties an object name and a caption to the flag it edits. Check finds a box by that
// object name, and the constructor's array of parent widgets takes its size from this table.
constexpr auto kScatterMatrixChecks = std::to_array<MatrixCheck>({
    {"GraphTitle", "Graph title", &MatrixOpts::GraphTitle},
    {"PrintBW", "Print in black and white", &MatrixOpts::PrintBW},
    {"SaveBW", "Save in black and white", &MatrixOpts::SaveBW},
    {"CopyBW", "Copy in black and white", &MatrixOpts::CopyBW},
    {"HideToolBar", "Hide toolbar", &MatrixOpts::HideToolBar},
});

QGroupBox* Box(QWidget* page, const char* title) {
  auto* b = new QGroupBox(QString::fromLatin1(title), page);
  // The layout installs itself in the box, which is why callers may cast box->layout() back to
  // QGridLayout.
  new QGridLayout(b);
  return b;
}

PickerButton* Picker(TPreferencesDialog& dialog, QGroupBox* box, PickerKind kind, const char* name,
                     const char* caption) {
  auto* b = new PickerButton(dialog, kind, kind == PickerKind::Weight ? 1 : 0, box);
  b->setObjectName(QString::fromLatin1(name));
  auto* grid = static_cast<QGridLayout*>(box->layout());
  // The picker and its caption take fixed cells, so a box has room for one picker.
  grid->addWidget(b, 0, 0);
  grid->addWidget(new QLabel(QString::fromLatin1(caption), box), 0, 1);
  return b;
}

}  // namespace

TScatterMatrixOptionsForm::TScatterMatrixOptionsForm(const model::TScatterMatrixOptions& options,
                                                     const std::array<model::TGraphFont, 2>& fonts,
                                                     graph::GraphWindowHost& services, int page,
                                                     QWidget* parent)
    : TPreferencesDialog(services, kScatterMatrixOptionsHelp, page, parent), options_(options) {
  // ---- Format
  auto* fl = new QVBoxLayout(FormatPage());
  std::array<QWidget*, kScatterMatrixChecks.size()> boxes{};
  boxes.fill(FormatPage());
  checks_.Make(kScatterMatrixChecks, boxes, this, [] {});
  auto* bgBox = new QGroupBox(QStringLiteral("Background Color"), FormatPage());
  auto* bgl = new QVBoxLayout(bgBox);
  background_ = new QButtonGroup(bgBox);
  // The ids 0 to 3 follow the order of the names and are what GraphColor stores, so Black is 2.
  // Reordering the list would change the meaning of stored options.
  int id = 0;
  for (const char* c : {"White", "Gray", "Black", "Navy"}) {
    auto* r = new QRadioButton(QString::fromLatin1(c), bgBox);
    background_->addButton(r, id++);
    bgl->addWidget(r);
  }
  fl->addWidget(bgBox);
  fl->addStretch(1);
  // idClicked reports only clicks by the user; LoadFormat, which checks a button from code,
  // refreshes the previews itself.
  connect(background_, &QButtonGroup::idClicked, this, [this] {
    for (PickerButton* b : Pickers()) b->UpdatePreview();
  });

  // ---- Styles
  auto* sl = new QGridLayout(StylesPage());
  QGroupBox* weights = Box(StylesPage(), "Line Weights");
  QGroupBox* symbols = Box(StylesPage(), "Symbols");
  QGroupBox* colors = Box(StylesPage(), "Symbol Colors");
  FramePicker = Picker(*this, weights, PickerKind::Weight, "FrameWeightButton", "Frame");
  SymbolPicker = Picker(*this, symbols, PickerKind::Symbol, "SymbolButton", "Scatter Matrix");
  ColorPicker = Picker(*this, colors, PickerKind::Color, "ColorButton", "Scatter Matrix");
  sl->addWidget(weights, 0, 0);
  sl->addWidget(symbols, 0, 1);
  sl->addWidget(colors, 1, 1);
  QGroupBox* jitter = Box(StylesPage(), "Jittering of Axes");
  auto* jl = static_cast<QGridLayout*>(jitter->layout());
  XTrackBar = new QSlider(Qt::Horizontal, jitter);
  YTrackBar = new QSlider(Qt::Horizontal, jitter);
  XTrackBar->setObjectName(QStringLiteral("XTrackBar"));
  YTrackBar->setObjectName(QStringLiteral("YTrackBar"));
  XLabel = new QLabel(jitter);
  YLabel = new QLabel(jitter);
  EqualJittering = new QCheckBox(QStringLiteral("Equal Jittering"), jitter);
  EqualJittering->setObjectName(QStringLiteral("EqualJittering"));
  EqualJittering->setChecked(true);
  // Both bars and both labels exist before the first connect, since TrackBarMoved touches all
  // four. The range is set before connecting, so lifting a bar's initial 0 to 1 does not call it.
  for (QSlider* t : {XTrackBar, YTrackBar}) {
    t->setRange(kJitterMin, kJitterMax);
    connect(t, &QSlider::valueChanged, this, [this, t] { TrackBarMoved(t); });
  }
  jl->addWidget(XLabel, 0, 0);
  jl->addWidget(XTrackBar, 0, 1);
  jl->addWidget(YLabel, 1, 0);
  jl->addWidget(YTrackBar, 1, 1);
  jl->addWidget(EqualJittering, 2, 0, 1, 2);
  sl->addWidget(jitter, 1, 0);

  // ---- Fonts
  fontsWorking_.assign(fonts.begin(), fonts.end());
  AddFontRows({"Graph Title", "Scatter Matrix Titles"});

  // Loading comes last because it writes to the pickers, bars and buttons created above.
  LoadFormat(options_);
  LoadStyles(options_);
  UpdateFonts();
}

QCheckBox* TScatterMatrixOptionsForm::Check(const char* objectName) const {
  return checks_.Named(objectName);
}

graph::GraphBackground TScatterMatrixOptionsForm::ChosenBackground() const {
  return ChosenBackgroundOf(background_);
}

// Each bar's label follows it; with "Equal Jittering" the other bar follows too.
void TScatterMatrixOptionsForm::TrackBarMoved(QSlider* moved) {
  XLabel->setText(QStringLiteral("X: %1 %").arg(XTrackBar->value()));
  YLabel->setText(QStringLiteral("Y: %1 %").arg(YTrackBar->value()));
  if (!EqualJittering->isChecked()) return;
  QSlider* other = moved == XTrackBar ? YTrackBar : XTrackBar;
  // Setting the other bar calls this method again through valueChanged. With X moved to 12 and Y
  // at 5, Y becomes 12, the nested call rewrites the labels, finds equal values and stops.
  if (other->value() != moved->value()) other->setValue(moved->value());
}

void TScatterMatrixOptionsForm::LoadFormat(const model::TScatterMatrixOptions& o) {
  checks_.Load(o);
  // A stored value above 3 has no button, so it selects White.
  if (QAbstractButton* b = background_->button(o.GraphColor <= 3 ? o.GraphColor : 0))
    b->setChecked(true);
  for (PickerButton* b : Pickers()) b->UpdatePreview();
}

// The X bar is set before the Y bar: with "Equal Jittering" checked both end at Y's value.
void TScatterMatrixOptionsForm::LoadStyles(const model::TScatterMatrixOptions& o) {
  FramePicker->SetValue(o.WeightFrame);
  SymbolPicker->SetValue(o.SymbolsScatterMatrix);
  ColorPicker->SetValue(o.ColorSymbols);
  XTrackBar->setValue(o.XJitteringPercent);
  YTrackBar->setValue(o.YJitteringPercent);
  // A bar that already holds its value emits no valueChanged, so this call makes sure that the
  // labels are filled.
  TrackBarMoved(YTrackBar);
}

void TScatterMatrixOptionsForm::FormatTabDefaults() {
  // Changes only the widgets of this page; options_ keeps its values until StoreOptions runs.
  LoadFormat(model::DefaultScatterMatrixOptions);
}
void TScatterMatrixOptionsForm::StylesTabDefaults() {
  LoadStyles(model::DefaultScatterMatrixOptions);
}
void TScatterMatrixOptionsForm::FontsTabDefaults() {
  fontsWorking_.assign(model::DefaultScatterMatrixFonts.begin(),
                       model::DefaultScatterMatrixFonts.end());
}

void TScatterMatrixOptionsForm::StoreOptions() {
  checks_.Store(options_);
  // checkedId is -1 while no button is checked; the lower bound turns that into 0, White, before
  // the cast to an unsigned type.
  options_.GraphColor = static_cast<std::uint16_t>(std::max(0, background_->checkedId()));
  options_.WeightFrame = static_cast<std::uint16_t>(FramePicker->Value());
  options_.SymbolsScatterMatrix = static_cast<std::uint16_t>(SymbolPicker->Value());
  options_.ColorSymbols = ColorPicker->Value();
  options_.XJitteringPercent = XTrackBar->value();
  options_.YJitteringPercent = YTrackBar->value();
}

std::array<model::TGraphFont, 2> TScatterMatrixOptionsForm::Fonts() const {
  // The result has two fonts whatever fontsWorking_ holds: absent ones keep their default values
  // and surplus ones are ignored.
  std::array<model::TGraphFont, 2> f{};
  for (std::size_t i = 0; i < f.size() && i < fontsWorking_.size(); ++i) f[i] = fontsWorking_[i];
  return f;
}

}  // namespace fw::results_gui
