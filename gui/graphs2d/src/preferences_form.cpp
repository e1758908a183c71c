// The preferences dialog of the 2-D ordination graph.
#include "fenwix/graph/preferences_form.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "fenwix/graph/graph_help.h"
#include "fenwix/graph/primitives.h"
#include "fenwix/kit/help_key.h"
#include "fenwix/kit/qt_canvas.h"
#include "fenwix/kit/worksheet_text.h"
#include "fenwix/model/inputchecks.h"

namespace fw::graph {

namespace {

using Opts = model::TGraphOptions;

// Ties a check box to one bool of the options through a member pointer, so loading, saving and
// building the boxes are plain loops over the table.
struct FlagControl {
  const char* name;
  const char* caption;  // empty: the row or column label
  bool Opts::*field;
  bool column;  // a column-point control
};

// The order is part of the layout: the constructor picks entries 3 to 6 as the row and column
// pairs, puts entries below 12 in the left column, and takes the last three for the Styles tab.
// Inserting or moving a row means adjusting those numbers.
const FlagControl kFlags[] = {
    {"ShowQuantitativeCheckBox", "Show side scatterplots", &Opts::ShowQuantitative, false},
    {"RegressionCheckBox", "Show regression line", &Opts::Regression, false},
    {"EnvelopeCheckBox", "Show envelope line", &Opts::Envelope, false},
    {"LabelPointsRowCheckBox", "", &Opts::LabelPointsRow, false},
    {"LabelPointsColCheckBox", "", &Opts::LabelPointsCol, true},
    {"PlotPointsRowCheckBox", "", &Opts::PlotPointsRow, false},
    {"PlotPointsColCheckBox", "", &Opts::PlotPointsCol, true},
    {"GraphTitleCheckBox", "Graph title", &Opts::ShowGraphTitle, false},
    {"AxisTitlesCheckBox", "Axis titles", &Opts::AxisTitles, false},
    {"TickMarksCheckBox", "Tick marks", &Opts::TickMarks, false},
    {"TickLabelsCheckBox", "Tick labels", &Opts::TickLabels, false},
    {"LabelEveryOtherTickCheckBox", "Label every other tick", &Opts::LabelEveryOtherTick, false},
    {"OverlayTickMarksCheckBox", "Overlay tick marks", &Opts::OverlayTickMarks, false},
    {"PrintBWCheckBox", "Print in black and white", &Opts::PrintBW, false},
    {"SaveBWCheckBox", "Save in black and white", &Opts::SaveBW, false},
    {"CopyBWCheckBox", "Copy in black and white", &Opts::CopyBW, false},
    {"HideToolBarCheckBox", "Hide toolbar", &Opts::HideToolBar, false},
    {"ShowHintsCheckBox", "Show graph hints", &Opts::ShowHints, false},
    {"ColorCodeCheckBox", "Color code categories", &Opts::ColorCode, false},
    {"SymbolCodeCheckBox", "Symbol code categories", &Opts::SymbolCode, false},
    {"ColorCodeVectorsCheckBox", "Color code vectors", &Opts::ColorCodeVectors, false},
    {"ShowLegendCheckBox", "Show legend", &Opts::ShowLegend, false},
    {"ShowLegendFrameCheckBox", "Show legend frame", &Opts::ShowLegendFrame, false},
    {"TransparentLegendsCheckBox", "Transparent legends", &Opts::TransparentLegends, false},
    {"QuadrantLabelingCheckBox", "Quadrant labeling", &Opts::QuadrantLabeling, false},
    {"JointPlotLabelsCheckBox", "Joint plot labels", &Opts::JointPlotLabels, false},
    {"SuccessionalArrowheadsCheckBox", "Show successional arrowheads",
     &Opts::SuccessionalArrowheads, false},
    {"JointPlotArrowheadsCheckBox", "Show joint plot arrowheads", &Opts::JointPlotArrowheads,
     false},
    {"ColumnLinesArrowheadsCheckBox", "Show column arrowheads", &Opts::ColumnLinesArrowheads,
     false},
};
// The last three live on the Styles tab.
constexpr std::size_t kFormatFlags = std::size(kFlags) - 3;

// Decides both which choices a style button's menu offers and how its preview is drawn.
enum class Pick { Symbol, Color, Weight, Arrowhead, OverlaySize };

// Like FlagControl, but for numeric options: get and set convert to and from int, because the
// fields need not share one type.
struct StyleControl {
  const char* name;
  const char* caption;
  Pick kind;
  int (*get)(const Opts&);
  void (*set)(Opts&, int);
};

// The lambdas capture nothing and so convert to plain function pointers. The cast to the field's
// own type lets one macro serve fields of different types, and narrows the value if that type is
// smaller.
#define FW_STYLE(NAME, CAPTION, KIND, FIELD)                                \
  StyleControl {                                                            \
    NAME, CAPTION, Pick::KIND, [](const Opts& o) { return int(o.FIELD); },  \
        [](Opts& o, int v) { o.FIELD = static_cast<decltype(o.FIELD)>(v); } \
  }

// Buttons are laid out in this order, eight to a column. The names are also the keys by which
// values are looked up, so a renamed button must be renamed in the comparisons and lookups below
// as well.
const StyleControl kStyles[] = {
    FW_STYLE("SymbolsRowButton", "Graphrow", Symbol, SymbolsRow),
    FW_STYLE("SymbolsColButton", "Graphcol", Symbol, SymbolsCol),
    FW_STYLE("ColorSymbolsRowButton", "Graphrow Color", Color, ColorSymbolsRow),
    FW_STYLE("ColorSymbolsColButton", "GraphCol Color", Color, ColorSymbolsCol),
    FW_STYLE("OverlaySymbolSizeButton", "Symbol Size", OverlaySize, OverlaySymbolSize),
    FW_STYLE("FrameButton", "Frame", Weight, WeightFrame),
    FW_STYLE("TicksButton", "Ticks", Weight, WeightTicks),
    FW_STYLE("LegendFrameButton", "Legend Frame", Weight, WeightLegendFrame),
    FW_STYLE("RegressionLinesButton", "Regression", Weight, WeightRegressionLines),
    FW_STYLE("EnvelopeLinesButton", "Envelopes", Weight, WeightEnvelopeLines),
    FW_STYLE("VectorsButton", "Successional", Weight, WeightVectors),
    FW_STYLE("GridsButton", "Grids", Weight, WeightGrids),
    FW_STYLE("JointPlotsButton", "Joint Plots", Weight, WeightJointPlots),
    FW_STYLE("ColumnLinesButton", "Columns", Weight, WeightColumnLines),
    FW_STYLE("ColorRegressionButton", "Regression", Color, ColorRegressionLines),
    FW_STYLE("ColorEnvelopesButton", "Envelopes", Color, ColorEnvelopeLines),
    FW_STYLE("ColorVectorsButton", "Successional", Color, ColorVectors),
    FW_STYLE("ColorGridButton", "Grids", Color, ColorGrids),
    FW_STYLE("ColorJointPlotsButton", "Joint Plots", Color, ColorJointPlots),
    FW_STYLE("ColorColumnsButton", "Columns", Color, ColorColumnLines),
    FW_STYLE("SuccessionalArrowheadsButton", "Successional Arrowheads", Arrowhead,
             SuccessionalWeightArrowheads),
    FW_STYLE("JointPlotArrowheadsButton", "Joint Plot Arrowheads", Arrowhead,
             JointPlotWeightArrowheads),
    FW_STYLE("ColumnLinesArrowheadsButton", "Column Arrowheads", Arrowhead,
             ColumnLinesWeightArrowheads),
};
#undef FW_STYLE

// Compares the text, not the pointer, so any equal string finds the entry. An unknown name gives
// null.
const StyleControl* styleOf(const char* name) {
  for (const StyleControl& s : kStyles)
    if (std::string_view(s.name) == name) return &s;
  return nullptr;
}

// These captions and the label names below run parallel to the font array: position k in each
// stands for font k.
constexpr auto kFontButtons = std::to_array<const char*>(
    {"Graph Title", "Row Labels", "Column Labels", "Axis Titles", "Joint Plot Labels",
     "Tick Labels", "Correlation Labels", "Legend Labels"});
constexpr auto kFontLabels = std::to_array<const char*>(
    {"GraphTitleLabel", "RowLabelsLabel", "ColumnLabelsLabel", "AxisTitlesLabel",
     "JointPlotLabelsLabel", "TickLabelsLabel", "CorrelationLabelsLabel", "LegendLabelsLabel"});

// The buttons share the group box as parent, which is what makes Qt keep them mutually exclusive.
// The returned vector keeps the order of items, so a position in it is the number stored in the
// options.
std::vector<QRadioButton*> radioGroup(QWidget* parent, QBoxLayout* layout, const char* name,
                                      const char* title, std::initializer_list<const char*> items) {
  auto* g = new QGroupBox(QString::fromLatin1(title), parent);
  g->setObjectName(QString::fromLatin1(name));
  auto* v = new QVBoxLayout(g);
  std::vector<QRadioButton*> out;
  for (const char* item : items) {
    out.push_back(new QRadioButton(QString::fromLatin1(item), g));
    v->addWidget(out.back());
  }
  layout->addWidget(g);
  return out;
}

void setIndex(const std::vector<QRadioButton*>& group, int i) {
  // A number outside the group leaves the current choice as it is.
  if (i >= 0 && i < static_cast<int>(group.size()))
    group[static_cast<std::size_t>(i)]->setChecked(true);
}

// With nothing checked the answer is 0, the first choice.
int indexOf(const std::vector<QRadioButton*>& group) {
  for (std::size_t i = 0; i < group.size(); ++i)
    if (group[i]->isChecked()) return static_cast<int>(i);
  return 0;
}

}  // namespace

// Works on copies: options_ and fonts_ change only in accept, while font choices collect in
// tempFonts_, so Cancel leaves both as they were passed in. The widgets are built from the tables
// first and filled by GetOptions at the very end.
TGraphOptionsForm::TGraphOptionsForm(const model::TGraphOptions& options,
                                     const std::array<model::TGraphFont, 8>& fonts,
                                     PreferencesContext context, DialogAsk ask, QWidget* parent)
    : QDialog(parent),
      options_(options),
      fonts_(fonts),
      tempFonts_(fonts),
      context_(std::move(context)),
      ask_(std::move(ask)) {
  setObjectName(QStringLiteral("TGraphOptionsForm"));
  setWindowTitle(QStringLiteral("Preferences"));
  setProperty("HelpContext", GraphHelpContext("TGraphOptionsForm"));
  auto* top = new QVBoxLayout(this);
  PreferencesPageControl = new QTabWidget(this);
  PreferencesPageControl->setObjectName(QStringLiteral("PreferencesPageControl"));
  top->addWidget(PreferencesPageControl);

  // Format.
  auto* format = new QWidget;
  auto* fl = new QHBoxLayout(format);
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  fl->addLayout(left);
  fl->addLayout(right);
  auto* envelope = new QGridLayout;
  envelope->addWidget(new QLabel(QStringLiteral("Flexibility ="), format), 0, 0);
  FlexibilityEdit = new QLineEdit(format);
  FlexibilityEdit->setObjectName(QStringLiteral("FlexibilityEdit"));
  FlexibilityEdit->setMaxLength(3);
  // This only keeps out characters other than digits; an empty text or a number out of range still
  // gets through and is caught in accept.
  FlexibilityEdit->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), format));
  envelope->addWidget(FlexibilityEdit, 0, 1);
  envelope->addWidget(new QLabel(QStringLiteral("Standard deviation ="), format), 1, 0);
  StdDevEdit = new QLineEdit(format);
  StdDevEdit->setObjectName(QStringLiteral("StdDevEdit"));
  StdDevEdit->setMaxLength(4);
  // Lets through the characters of a real number, exponent included, such as "1.5" or "1e-1".
  // Whether they form a valid number is again left to accept.
  StdDevEdit->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-+0-9eE.,]*")), format));
  envelope->addWidget(StdDevEdit, 1, 1);
  left->addLayout(envelope);
  // The row and column check boxes of points and labels carry only the entity names: each
  // pair stands in a box that says what it switches.
  QGroupBox* pairs[2] = {};
  for (int k = 0; k < 2; ++k) {
    pairs[k] = new QGroupBox(QString::fromLatin1(k == 0 ? "Label Points" : "Plot Points"), format);
    pairs[k]->setObjectName(
        QString::fromLatin1(k == 0 ? "LabelPointsGroupBox" : "PlotPointsGroupBox"));
    new QHBoxLayout(pairs[k]);
  }
  for (std::size_t i = 0; i < kFormatFlags; ++i) {
    const bool paired = i >= 3 && i <= 6;  // the Label Points and Plot Points pairs
    QWidget* holder = paired ? pairs[i <= 4 ? 0 : 1] : format;
    auto* c = new QCheckBox(QString::fromLatin1(kFlags[i].caption), holder);
    c->setObjectName(QString::fromLatin1(kFlags[i].name));
    if (paired) {
      holder->layout()->addWidget(c);
      // Each group box joins the column once, when its row check box (entry 3 or 5) comes by; the
      // column check box that follows goes into the same box.
      if (i == 3 || i == 5) left->addWidget(holder);
    } else {
      (i < 12 ? left : right)->addWidget(c);
    }
    // Any of these boxes may govern another, so each change reruns all the rules instead of one
    // rule of its own.
    connect(c, &QCheckBox::toggled, this, [this] { ApplyEnablingRules(); });
  }
  // The position is what gets stored in GraphColor: White is 0 and Navy 3. Reordering the items
  // would change the meaning of options already set.
  background_ = radioGroup(format, right, "BackgroundColorGroupBox", "Background Color",
                           {"White", "Gray", "Black", "Navy"});
  labelsFrom_ = radioGroup(format, right, "LabelsFromRadioGroupBox", "Row Labels From",
                           {"Graph Row File", "Second Matrix", "Group Number"});
  PreferencesPageControl->addTab(format, QStringLiteral("Format"));

  // Styles: each value button opens its picker as a menu of the choices.
  auto* styles = new QWidget;
  auto* sl = new QGridLayout(styles);
  auto* radios = new QVBoxLayout;
  frameType_ = radioGroup(styles, radios, "FrameTypeRadioGroup", "Frame Type",
                          {"Box", "Standard XY", "Centered XY"});
  tickType_ =
      radioGroup(styles, radios, "TickTypeRadioGroup", "Tick Type", {"In", "Out", "Crossed"});
  sl->addLayout(radios, 0, 0, 8, 1);
  // Column 0 holds the radio groups, so the buttons start in column 1.
  int row = 0, column = 1;
  for (const StyleControl& s : kStyles) {
    auto* b = new QToolButton(styles);
    b->setObjectName(QString::fromLatin1(s.name));
    b->setText(QString::fromLatin1(s.caption));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setIconSize(QSize(32, 16));
    // A click opens the menu straight away; the button has no action of its own.
    b->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(b);
    const auto add = [&](const QString& text, int value) {
      QAction* a = menu->addAction(text);
      // The name is captured as a pointer, which is sound because it points to a string literal of
      // the table and outlives the dialog.
      connect(a, &QAction::triggered, this,
              [this, name = s.name, value] { SetStyleValue(name, value); });
    };
    switch (s.kind) {
      case Pick::Weight:
        for (int w = 1; w <= 9; ++w) add(QString::number(w), w);
        break;
      case Pick::Arrowhead:
        for (int a = 0; a <= 3; ++a) add(QString::number(a), a);
        break;
      case Pick::OverlaySize:
        for (int z = 0; z <= 8; ++z) add(QString::number(z), z);
        break;
      case Pick::Color:
        for (int c = 0; c < 32; ++c) add(QString::number(c), c);
        break;
      case Pick::Symbol:
        // Shape and size are packed into one number as shape * 32 + size: shape 5 with size 3 is
        // 163, and 163 / 32 and 163 % 32 give them back. Sizes stop at 8, well below 32, so they
        // never run into the shape.
        for (int shape = 0; shape < 32; ++shape) {
          QMenu* sub = menu->addMenu(QStringLiteral("Shape %1").arg(shape));
          for (int size = 0; size <= 8; ++size) {
            QAction* a = sub->addAction(QStringLiteral("Size %1").arg(size));
            connect(a, &QAction::triggered, this,
                    [this, name = s.name, v = shape * 32 + size] { SetStyleValue(name, v); });
          }
        }
        break;
    }
    b->setMenu(menu);
    sl->addWidget(b, row, column);
    // After eight buttons the next column begins, so the 23 styles fill columns 1 and 2 and seven
    // rows of column 3. Row 8 and below stay free for the check boxes that follow.
    if (++row == 8) {
      row = 0;
      ++column;
    }
  }
  // No enabling rule reads these three, so they are not connected to ApplyEnablingRules.
  for (std::size_t i = kFormatFlags; i < std::size(kFlags); ++i) {
    auto* c = new QCheckBox(QString::fromLatin1(kFlags[i].caption), styles);
    c->setObjectName(QString::fromLatin1(kFlags[i].name));
    sl->addWidget(c, 8 + int(i - kFormatFlags), 1);
  }
  PreferencesPageControl->addTab(styles, QStringLiteral("Styles"));

  // Fonts.
  auto* fontsPage = new QWidget;
  auto* fg = new QGridLayout(fontsPage);
  for (int k = 0; k < 8; ++k) {
    auto* b = new QPushButton(QString::fromLatin1(kFontButtons[std::size_t(k)]), fontsPage);
    fg->addWidget(b, k, 0);
    fontLabels_[std::size_t(k)] = new QLabel(fontsPage);
    fontLabels_[std::size_t(k)]->setObjectName(QString::fromLatin1(kFontLabels[std::size_t(k)]));
    fg->addWidget(fontLabels_[std::size_t(k)], k, 1);
    connect(b, &QPushButton::clicked, this, [this, k] {
      // Without a font chooser in the context the buttons do nothing.
      if (!context_.ChooseFont) return;
      // An empty result leaves the font as it was. The flag is true only for k = 3, the axis
      // titles.
      if (auto f = context_.ChooseFont(tempFonts_[std::size_t(k)], k == 3)) {
        tempFonts_[std::size_t(k)] = *f;
        UpdateFonts();
      }
    });
  }
  PreferencesPageControl->addTab(fontsPage, QStringLiteral("Fonts"));

  auto* box = new QDialogButtonBox(
      QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
  box->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKBtn"));
  box->button(QDialogButtonBox::Ok)->setDefault(true);
  box->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelBtn"));
  box->button(QDialogButtonBox::Help)->setObjectName(QStringLiteral("HelpBtn"));
  box->button(QDialogButtonBox::Help)->setText(QStringLiteral("&Help"));
  gui::AddHelpKey(box->button(QDialogButtonBox::Help));  // F1 presses Help
  // The reset role keeps both default buttons from closing the dialog; they only refill its
  // controls.
  TabDefaultsButton = box->addButton(QStringLiteral("&Page Defaults"), QDialogButtonBox::ResetRole);
  TabDefaultsButton->setObjectName(QStringLiteral("TabDefaultsButton"));
  TabDefaultsButton->setToolTip(QStringLiteral("Set graph defaults on this tab"));
  AllDefaultsButton = box->addButton(QStringLiteral("&All Defaults"), QDialogButtonBox::ResetRole);
  AllDefaultsButton->setObjectName(QStringLiteral("AllDefaultsButton"));
  AllDefaultsButton->setToolTip(
      QStringLiteral("Set graph defaults on all tabs in this dialog box"));
  connect(TabDefaultsButton, &QPushButton::clicked, this, [this] { TabDefaultsButtonClick(); });
  connect(AllDefaultsButton, &QPushButton::clicked, this, [this] { AllDefaultsButtonClick(); });
  // accept is virtual, so this connection reaches the checks in TGraphOptionsForm::accept although
  // it names the base class.
  connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  top->addWidget(box);

  PreferencesPageControl->setCurrentIndex(context_.Tab);
  if (!context_.SecondOpen)
    for (QRadioButton* r : labelsFrom_) r->parentWidget()->setEnabled(false);
  // Has to come last: it finds the controls by name, and a page's controls become descendants of
  // the dialog only once addTab has taken the page in.
  GetOptions(options_);
}

// Gives null for an unknown name, and the callers use the result unchecked, so each name asked for
// must stand in kFlags.
QCheckBox* TGraphOptionsForm::check(const char* name) const {
  return findChild<QCheckBox*>(QString::fromLatin1(name));
}

int TGraphOptionsForm::ActiveTab() const { return PreferencesPageControl->currentIndex(); }

// Loads the options, then adapts captions and enabling to the context. The Format values go in
// before the styles because the previews drawn by SetStyles read the background choice.
void TGraphOptionsForm::GetOptions(const model::TGraphOptions& o) {
  SetFormat(o, false);
  SetStyles(o);
  // Captions from the matrices' entity names.
  const QString row =
      gui::FromWorksheet(context_.RowLabel.empty() ? "Graphrow" : context_.RowLabel);
  const QString col =
      gui::FromWorksheet(context_.ColLabel.empty() ? "Graphcol" : context_.ColLabel);
  for (const char* n : {"LabelPointsRowCheckBox", "PlotPointsRowCheckBox"}) check(n)->setText(row);
  for (const char* n : {"LabelPointsColCheckBox", "PlotPointsColCheckBox"}) check(n)->setText(col);
  // Without an entity name the buttons keep their captions from the table; the check boxes above
  // have none there and so always get a text.
  if (!context_.RowLabel.empty()) {
    findChild<QToolButton*>(QStringLiteral("SymbolsRowButton"))->setText(row);
    findChild<QToolButton*>(QStringLiteral("ColorSymbolsRowButton"))->setText(row);
    findChild<QGroupBox*>(QStringLiteral("LabelsFromRadioGroupBox"))
        ->setTitle(row + QStringLiteral(" Labels From"));
  }
  if (!context_.ColLabel.empty())
    for (const char* n :
         {"SymbolsColButton", "ColorSymbolsColButton", "ColorColumnsButton", "ColumnLinesButton"})
      findChild<QToolButton*>(QString::fromLatin1(n))->setText(col);
  // Column points only where they can be shown.
  for (const char* n : {"LabelPointsColCheckBox", "PlotPointsColCheckBox"})
    check(n)->setEnabled(context_.ColumnPointsAllowed);
  findChild<QToolButton*>(QStringLiteral("SymbolsColButton"))
      ->setEnabled(context_.ColumnPointsAllowed);
  check("JointPlotArrowheadsCheckBox")->setEnabled(context_.SecondOpen);
  findChild<QToolButton*>(QStringLiteral("JointPlotArrowheadsButton"))
      ->setEnabled(context_.SecondOpen);
  UpdateFonts();
}

// Fills the Format tab without touching options_. onlyEnabledColumns is set for the defaults and
// clear for the first load, where a greyed box must show its stored value too.
void TGraphOptionsForm::SetFormat(const model::TGraphOptions& o, bool onlyEnabledColumns) {
  FlexibilityEdit->setText(QString::number(o.Flexibility));
  StdDevEdit->setText(QString::fromStdString(o.EnvelopeStdDev));
  for (std::size_t i = 0; i < kFormatFlags; ++i) {
    QCheckBox* c = check(kFlags[i].name);
    // A greyed column box keeps its mark, so pressing a defaults button does not alter a setting
    // the user cannot reach here.
    if (onlyEnabledColumns && kFlags[i].column && !c->isEnabled()) continue;
    c->setChecked(o.*kFlags[i].field);
  }
  setIndex(background_, o.GraphColor);
  setIndex(labelsFrom_, o.LabelsFrom);
  // toggled fires only for boxes that really change, so the rules are run once more in case none
  // did.
  ApplyEnablingRules();
}

void TGraphOptionsForm::SetStyles(const model::TGraphOptions& o) {
  setIndex(frameType_, o.FrameType);
  setIndex(tickType_, o.TickType);
  for (const StyleControl& s : kStyles) {
    // The chosen number lives in the button's "Tag" property, the only place it is held until
    // accept copies it to the options.
    findChild<QToolButton*>(QString::fromLatin1(s.name))->setProperty("Tag", s.get(o));
    DrawPreview(s.name);
  }
  for (std::size_t i = kFormatFlags; i < std::size(kFlags); ++i)
    check(kFlags[i].name)->setChecked(o.*kFlags[i].field);
}

// A button whose "Tag" has not been set yet reads as 0.
int TGraphOptionsForm::StyleValue(const char* button) const {
  return findChild<QToolButton*>(QString::fromLatin1(button))->property("Tag").toInt();
}

// Called by the menu entries. The value is stored first, so the comparison and the previews below
// already see it.
void TGraphOptionsForm::SetStyleValue(const char* button, int value) {
  findChild<QToolButton*>(QString::fromLatin1(button))->setProperty("Tag", value);
  const std::string_view name(button);
  // Equal row and column symbols only bring up a message; the choice stands. The packed numbers
  // are compared, so the same shape in another size, 163 against 164, passes without one. An empty
  // ask_ skips the message.
  if ((name == "SymbolsRowButton" || name == "SymbolsColButton") &&
      StyleValue("SymbolsRowButton") == StyleValue("SymbolsColButton") && ask_)
    ask_(AskKind::ErrorOk, kSameSymbolsMsg);
  // All previews are redrawn because some borrow from other buttons: symbols take their colour
  // from the colour buttons, the overlay size uses the row symbol's shape, and arrowheads use the
  // joint plot colour.
  for (const StyleControl& s : kStyles) DrawPreview(s.name);
}

// The value's picture beside its button: a symbol, a colour, a bar of the weight or an
// arrow, on the background chosen in this dialog.
void TGraphOptionsForm::DrawPreview(const char* button) {
  const StyleControl* s = styleOf(button);
  auto* b = findChild<QToolButton*>(QString::fromLatin1(button));
  if (!s || !b) return;
  const int value = b->property("Tag").toInt();
  // The radio position is cast directly, so the order of the background buttons has to match the
  // GraphBackground values.
  const GraphBackground bg = static_cast<GraphBackground>(indexOf(background_));
  QPixmap pix(32, 16);
  const Color back = BackgroundColor(bg);
  // Weights get a fixed light gray, since their bar is black and would vanish on a black
  // background.
  pix.fill(s->kind == Pick::Weight ? QColor(Qt::lightGray) : QColor(back.r, back.g, back.b));
  {
    // The inner block ends the painter before the pixmap is handed to the icon.
    QPainter painter(&pix);
    QtCanvas canvas(painter, 96);
    switch (s->kind) {
      case Pick::Weight:
        // The bar is as many pixels high as the weight and sits around the middle row: weight 5
        // runs from 8 - 2 = 6 to 11, weight 9 from 4 to 13.
        canvas.fillRect({2, 8 - value / 2, 30, 8 - value / 2 + value}, {0, 0, 0});
        break;
      case Pick::Color: {
        const Color c = PaletteColor(value, false, bg);
        canvas.fillRect({1, 1, 31, 15}, c);
        break;
      }
      case Pick::Symbol: {
        const int color = std::string_view(button) == "SymbolsRowButton"
                              ? StyleValue("ColorSymbolsRowButton")
                              : StyleValue("ColorSymbolsColButton");
        // Undoes the packing of the symbol menu: the quotient is the shape, the remainder the
        // size.
        DrawSymbol(canvas, {16, 8}, value / 32, PaletteColor(color, false, bg), value % 32);
        break;
      }
      case Pick::OverlaySize:
        // Only the shape is taken from the row symbol; the size is the overlay's own value.
        DrawSymbol(canvas, {16, 8}, StyleValue("SymbolsRowButton") / 32,
                   PaletteColor(StyleValue("ColorSymbolsRowButton"), false, bg), value);
        break;
      case Pick::Arrowhead: {
        const Color c = PaletteColor(StyleValue("ColorJointPlotsButton"), false, bg);
        canvas.setPen({c, 1, PenStyle::Solid});
        canvas.setBrush({c, BrushStyle::Solid});
        // The shaft is drawn here and the head added at its right end, so arrowhead styles can be
        // compared on the same line.
        canvas.moveTo({2, 8});
        canvas.lineTo({26, 8});
        DrawArrowhead(canvas, {2, 8}, {26, 8}, static_cast<unsigned>(value), true);
        break;
      }
    }
  }
  b->setIcon(QIcon(pix));
}

// Shows each pending font as its name and size, written in that font itself. Reads tempFonts_, so
// it must run after every change there.
void TGraphOptionsForm::UpdateFonts() {
  for (std::size_t k = 0; k < 8; ++k) {
    const model::TGraphFont& f = tempFonts_[k];
    fontLabels_[k]->setText(QString::fromStdString(f.Name) + QStringLiteral(" Size: ") +
                            QString::number(f.Size));
    QFont font(QString::fromStdString(f.Name));
    font.setPointSize(f.Size);
    fontLabels_[k]->setFont(font);
  }
}

// Only greys controls and never clears them: a box that is switched off keeps its mark, gets it
// back unchanged when re-enabled, and is still read by accept.
void TGraphOptionsForm::ApplyEnablingRules() {
  // 1. Tick labels follow the tick marks.
  const bool ticks = check("TickMarksCheckBox")->isChecked();
  check("TickLabelsCheckBox")->setEnabled(ticks);
  check("LabelEveryOtherTickCheckBox")->setEnabled(ticks);
  // 2 and 3. The legend needs a coding; its frame needs the legend.
  const bool coded = check("ColorCodeCheckBox")->isChecked() ||
                     check("SymbolCodeCheckBox")->isChecked() ||
                     check("ColorCodeVectorsCheckBox")->isChecked();
  check("ShowLegendCheckBox")->setEnabled(coded);
  // Testing the mark alone would not do, since Show legend can stay checked while greyed. With no
  // coding on, the frame and transparency boxes go grey whatever its mark.
  const bool legend = coded && check("ShowLegendCheckBox")->isChecked();
  check("ShowLegendFrameCheckBox")->setEnabled(legend);
  check("TransparentLegendsCheckBox")->setEnabled(legend);
  // 4. Side plots: their lines, and the envelope's parameters.
  const bool sides = check("ShowQuantitativeCheckBox")->isChecked();
  check("RegressionCheckBox")->setEnabled(sides);
  check("EnvelopeCheckBox")->setEnabled(sides);
  // The same chain as for the legend: a checked but greyed envelope box does not open its two
  // parameters.
  const bool envelope = sides && check("EnvelopeCheckBox")->isChecked();
  FlexibilityEdit->setEnabled(envelope);
  StdDevEdit->setEnabled(envelope);
}

void TGraphOptionsForm::FormatTabDefaults() { SetFormat(model::DefaultGraphOptions, true); }
void TGraphOptionsForm::StylesTabDefaults() { SetStyles(model::DefaultGraphOptions); }
// Replaces the pending fonts only; fonts_ still holds the ones passed in until OK.
void TGraphOptionsForm::FontsTabDefaults() {
  tempFonts_ = model::DefaultGraphFonts;
  UpdateFonts();
}

void TGraphOptionsForm::TabDefaultsButtonClick() {
  // The cases follow the order of the addTab calls: Format 0, Styles 1, Fonts 2. A tab inserted
  // between them would shift these numbers.
  switch (ActiveTab()) {
    case 0:
      FormatTabDefaults();
      break;
    case 1:
      StylesTabDefaults();
      break;
    case 2:
      FontsTabDefaults();
      break;
    default:
      break;
  }
}

void TGraphOptionsForm::AllDefaultsButtonClick() {
  // Format goes first so that the default background is in place when the style previews are
  // drawn.
  FormatTabDefaults();
  StylesTabDefaults();
  FontsTabDefaults();
}

// Checks both edit fields before anything is written, so a refused OK leaves options_ and fonts_
// as they were and the dialog open.
void TGraphOptionsForm::accept() {
  // Taken before the checks, because a refusal switches to the Format tab and would hide which tab
  // was in use.
  context_.Tab = ActiveTab();
  const auto refuse = [&](QLineEdit* edit, const std::string& message) {
    if (ask_) ask_(AskKind::ErrorOk, message);
    // Both checked fields are on the Format tab, which must be in front before the field can take
    // the focus.
    PreferencesPageControl->setCurrentIndex(0);
    edit->setFocus();
  };
  const std::string flexibility = FlexibilityEdit->text().toStdString();
  // Must precede the stoi below, which throws on an empty text.
  if (const model::CheckResult c = model::CheckIntegerEdit(flexibility, 1, 100, false); !c) {
    refuse(FlexibilityEdit, c.message);
    return;
  }
  const std::string stdDev = StdDevEdit->text().toStdString();
  if (const model::CheckResult c = model::CheckRealEdit(stdDev, false, 0.0f, 3.0f); !c) {
    refuse(StdDevEdit, c.message);
    return;
  }
  model::TGraphOptions& o = options_;
  o.Flexibility = std::stoi(flexibility);
  // Kept as the text typed, not as a number, so it comes back in the same form when the dialog is
  // filled again.
  o.EnvelopeStdDev = stdDev;
  // Covers the whole table, the three boxes of the Styles tab and greyed ones included.
  for (const FlagControl& f : kFlags) o.*f.field = check(f.name)->isChecked();
  o.GraphColor = static_cast<std::uint16_t>(indexOf(background_));
  o.LabelsFrom = static_cast<std::uint16_t>(indexOf(labelsFrom_));
  o.FrameType = static_cast<std::uint16_t>(indexOf(frameType_));
  o.TickType = static_cast<std::uint16_t>(indexOf(tickType_));
  for (const StyleControl& s : kStyles) s.set(o, StyleValue(s.name));
  fonts_ = tempFonts_;
  // The base version closes the dialog with the Accepted result; an unqualified call would run
  // this method again without end.
  QDialog::accept();
}

}  // namespace fw::graph
