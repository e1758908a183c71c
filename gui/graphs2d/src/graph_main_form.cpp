// The 2-D ordination graph window: toolbar, menus, reading the files on activation,
// the axis-pair, scaling and reflection commands, and the layout on every resize.
// Every command returns at once while another one works (RunBusy).
#include "fenwix/graph/graph_main_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QToolButton>
#include <QToolTip>

#include "fenwix/formats/charset.h"
#include "fenwix/graph/graph_help.h"
#include "fenwix/graph/graph_state.h"
#include "fenwix/graph/save_names.h"
#include "fenwix/graph/scatter_draw.h"
#include "fenwix/kit/help_key.h"
#include "fenwix/kit/qt_canvas.h"
#include "fenwix/kit/worksheet_text.h"
#include "fenwix/model/paths.h"

namespace fw::graph {

namespace {

// A button of 26 placed 2 below the top leaves 2 free under it: 2 + 26 + 2 = 30.
constexpr int kToolbarHeight = 30;
constexpr int kButtonSize = 26;
constexpr int kGroupGap = 8;
// Room right of the preferences button when the window is at its narrowest.
constexpr int kMinWidthMargin = 14;
constexpr int kDefaultWidth = 800, kDefaultHeight = 640;
// How long a point's hint stays, in milliseconds.
constexpr int kPointHintMs = 2500;

// The question before columns are shown while the column points are not plotted (the
// entity name in UTF-8).
std::string NothingToPlotColumnsMsg(const std::string& colEntity) {
  return "Nothing to plot. Plotting " + colEntity +
         " requires column points options to be enabled.\rDo you wish that setting made for "
         "you now and continue?";
}

}  // namespace

// Made without a parent; CreateScatterPlot hands it to the client area, which then owns it and
// deletes it.
TScatterPlot::TScatterPlot(TGraphMainForm& owner) : QWidget(nullptr), owner_(owner) {
  setObjectName(QStringLiteral("ScatterPlot"));
  setAttribute(Qt::WA_TranslucentBackground);  // the window's colour shows through, as a paint box
}

// The plot draws its labels itself: it paints while one of them is dragged.
void TScatterPlot::paintEvent(QPaintEvent*) {
  // While a command works, the points and the layout may not belong together yet, so nothing is
  // drawn. Commands therefore clear RunBusy before they lay out and update the plot.
  if (owner_.Kit().RunBusy) return;
  QPainter painter(this);
  QtCanvas canvas(painter, logicalDpiY());
  owner_.PaintPlot(canvas, false);
}

// A left press on a label arms a drag, and the same press still goes on to the points. The label
// test uses the same layout and draw inputs as painting, so a label is found where it was drawn.
void TScatterPlot::mousePressEvent(QMouseEvent* event) {
  const Point at{int(event->position().x()), int(event->position().y())};
  if (event->button() == Qt::LeftButton) {
    QtTextMeasurer measurer;
    const ScatterDrawInputs in = owner_.DrawInputs();
    const std::optional<LabelId> label = LabelAt(
        owner_.Layout(), owner_.Ordination(), owner_.FileState(), in, measurer, logicalDpiY(), at);
    // Global coordinates are passed for dragging, while the point test below needs the plot's own.
    if (label)
      owner_.LabelMouseDown(label, false,
                            {int(event->globalPosition().x()), int(event->globalPosition().y())});
  }
  owner_.PaintBoxMouseDown(event->button(), at);
}

void TScatterPlot::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton)
    owner_.LabelDragOver({int(event->globalPosition().x()), int(event->globalPosition().y())},
                         event->modifiers() & Qt::ControlModifier);
}

// A double click opens the editing of the label under the mouse; during a drag it is ignored, so
// that a label is not edited while it moves.
void TScatterPlot::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || owner_.Kit().Dragging) return;
  QtTextMeasurer measurer;
  const std::optional<LabelId> label =
      LabelAt(owner_.Layout(), owner_.Ordination(), owner_.FileState(), owner_.DrawInputs(),
              measurer, logicalDpiY(), {int(event->position().x()), int(event->position().y())});
  if (label) owner_.EditDblClick(*label);
}

// A left release that ends a real drag stops here. Otherwise it reaches the points: the left
// button puts the general hint back, another button may open the labelling dialog.
void TScatterPlot::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && owner_.LabelEndDrag()) return;
  owner_.PaintBoxMouseUp(event->button(), {int(event->position().x()), int(event->position().y())});
}

TGraphMainForm::TGraphMainForm(GraphWindowHost& host, QWidget* parent)
    : QMainWindow(parent), host_(host) {
  setObjectName(QStringLiteral("TGraphMainForm"));
  setWindowTitle(QStringLiteral("Graph Ordination 2D"));
  // The client area comes first because the toolbar panel is created as its child. Toolbar and
  // menus must both exist before the window is first shown, since UpdateButtons sets the state of
  // both.
  client_ = new QWidget(this);
  client_->setObjectName(QStringLiteral("ClientArea"));
  client_->setAutoFillBackground(true);
  setCentralWidget(client_);
  CreateToolbar();
  CreateMenus();
  ConnectViewCommands();
  gui::AddHelpKey(this, [this] { host_.ShowHelp(GraphHelpContext("TGraphMainForm")); });
  // Wide enough for the whole toolbar, the overlay variable's box included.
  resize(std::max(kDefaultWidth, panel_->width()), kDefaultHeight);
}

TGraphMainForm::~TGraphMainForm() = default;

// A hidden toolbar counts as height 0, so the layout and the text window move up into its room.
int TGraphMainForm::ToolbarHeight() const {
  return host_.GraphOptions().GraphOptions.HideToolBar ? 0 : kToolbarHeight;
}
int TGraphMainForm::GraphKind() const { return plotKind_; }

// ---- Toolbar and menus ------------------------------------------------------------------

void TGraphMainForm::CreateToolbar() {
  panel_ = new QWidget(client_);
  panel_->setObjectName(QStringLiteral("Panel1"));
  // The left edge of the next control. The helper below places a button there and moves x on by
  // 26, so the order of creation is the order on the screen.
  int x = 2;
  const auto button = [&](const char* name, const char* text, const char* hint, bool checkable) {
    auto* b = new QToolButton(panel_);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QString::fromLatin1(text));
    b->setToolTip(QString::fromLatin1(hint));
    b->setCheckable(checkable);
    b->setAutoRaise(true);
    b->setGeometry(x, 2, kButtonSize, kButtonSize);
    x += kButtonSize;
    return b;
  };
  const auto gap = [&] { x += kGroupGap; };
  // The elements of a braced list are evaluated from left to right, which keeps x in step with the
  // array. The six buttons fill 2 to 158, and after the gap the axis buttons start at 166. Other
  // methods use the indexes directly: 3, 4 and 5 are joint plot, vectors and grid.
  kindButtons_ = {button("ScatterPlotSpeedButton", "S", "Simple scatterplot", true),
                  button("OverlayMainSpeedButton", "M", "Overlay main matrix", true),
                  button("OverlaySecondSpeedButton", "2", "Overlay second matrix", true),
                  button("JointPlotSpeedButton", "J", "Joint plot (biplot)", true),
                  button("VectorsSpeedButton", "V", "Successional Vectors", true),
                  button("GridSpeedButton", "G", "Grid", true)};
  for (std::size_t k = 3; k < kindButtons_.size(); ++k) kindButtons_[k]->setEnabled(false);
  connect(kindButtons_[0], &QToolButton::clicked, this, [this] { ScatterPlotSpeedButtonClick(); });
  connect(kindButtons_[1], &QToolButton::clicked, this, [this] { OverlayMainSpeedButtonClick(); });
  connect(kindButtons_[2], &QToolButton::clicked, this,
          [this] { OverlaySecondSpeedButtonClick(); });
  gap();
  axisButtons_ = {button("A1vs2SpeedButton", "12", "1 vs 2", true),
                  button("A1vs3SpeedButton", "13", "1 vs 3", true),
                  button("A2vs3SpeedButton", "23", "2 vs 3", true)};
  // The buttons hold the choice that UpdateAxisButtons reads after the files are loaded, so one
  // has to be down from the start.
  axisButtons_[0]->setChecked(true);
  connect(axisButtons_[0], &QToolButton::clicked, this, [this] { A1vs2SpeedButtonClick(); });
  connect(axisButtons_[1], &QToolButton::clicked, this, [this] { A1vs3SpeedButtonClick(); });
  connect(axisButtons_[2], &QToolButton::clicked, this, [this] { A2vs3SpeedButtonClick(); });
  gap();
  scalingButtons_ = {button("RawScoresSpeedButton", "R", "Raw scores", true),
                     button("ProportionOfMaxSpeedButton", "P", "Proportion of max", true),
                     button("MinToMaxSpeedButton", "MM", "Min to max", true)};
  scalingButtons_[1]->setChecked(true);
  for (int s = 0; s < 3; ++s)
    connect(scalingButtons_[s], &QToolButton::clicked, this, [this, s] { ScalingButtonClick(s); });
  gap();
  // Index 0 is the horizontal and 1 the vertical reflection; the handler's tag is one higher, as
  // Graph.Reflect is indexed by 1 and 2.
  reflectButtons_ = {button("HorizontalSpeedButton", "H", "Reflect horizontally", true),
                     button("VerticalSpeedButton", "V", "Reflect vertically", true)};
  connect(reflectButtons_[0], &QToolButton::clicked, this,
          [this] { ReflectionSpeedButtonClick(1); });
  connect(reflectButtons_[1], &QToolButton::clicked, this,
          [this] { ReflectionSpeedButtonClick(2); });
  gap();
  for (const auto& [name, text, hint] : {std::tuple{"RotateSpeedButton", "Ro", "Rotate"},
                                         std::tuple{"PreferencesSpeedButton", "Pr", "Preferences"},
                                         std::tuple{"PrintSpeedButton", "Pt", "Print"}}) {
    // With the sizes above the preferences button starts at 424 and ends before 450, which gives a
    // minimum window width of 450 + 14 = 464.
    QToolButton* b = button(name, text, hint, false);
    b->setEnabled(false);
    // Compared through string_view, because == on two character pointers would compare addresses
    // and not the text.
    if (std::string_view(name) == "PrintSpeedButton") {
      printButton_ = b;
      connect(b, &QToolButton::clicked, this, [this] { PrintClick(); });
    }
    // The window is never narrower than the toolbar up to its preferences button.
    if (std::string_view(name) == "PreferencesSpeedButton")
      minToolbarWidth_ = b->geometry().right() + 1 + kMinWidthMargin;
  }
  gap();
  for (const auto& [name, text, hint] :
       {std::tuple{"CorrelationsMainSpeedButton", "CM", "Correlations with main matrix"},
        std::tuple{"CorrelationsSecondSpeedButton", "C2", "Correlations with second matrix"},
        std::tuple{"PercentVarianceSpeedButton", "%", "% of variance in distance matrix"}})
    button(name, text, hint, true)->setEnabled(false);
  gap();
  // Twice as wide as the other buttons, since UpdateButtons writes the cutoff value on it as text.
  auto* cutoff = new QToolButton(panel_);
  cutoffButton_ = cutoff;
  cutoff->setObjectName(QStringLiteral("VariableCutoffButton"));
  cutoff->setToolTip(QStringLiteral("Cutoff r2 value for joint plot"));
  cutoff->setGeometry(x, 2, 2 * kButtonSize, kButtonSize);
  cutoff->setEnabled(false);
  x += 2 * kButtonSize + kGroupGap;
  // The overlay variable and the spin button that steps through the variables.
  overlayCombo_ = new QComboBox(panel_);
  overlayCombo_->setObjectName(QStringLiteral("OverlayVarComboBox"));
  overlayCombo_->setGeometry(x, 3, 6 * kButtonSize, kButtonSize - 2);
  overlayCombo_->hide();
  // The activated signal comes from a choice by the user and not from setting the index in code,
  // so filling the box or stepping through it does not call this again.
  connect(overlayCombo_, &QComboBox::activated, this, [this](int i) {
    if (Kit().RunBusy) return;
    OverlayVarComboBoxChange(i);
  });
  x += 6 * kButtonSize + 2;
  overlaySpin_ = new QWidget(panel_);
  overlaySpin_->setObjectName(QStringLiteral("OverlaySpinButton"));
  overlaySpin_->setGeometry(x, 2, kButtonSize / 2 + 4, kButtonSize);
  // Up goes to the previous variable and down to the next one, as in a list read downwards. The
  // Graph menu's items and the P and N keys call the same two handlers.
  auto* up = new QToolButton(overlaySpin_);
  up->setArrowType(Qt::UpArrow);
  up->setGeometry(0, 0, kButtonSize / 2 + 4, kButtonSize / 2);
  connect(up, &QToolButton::clicked, this, [this] { OverlaySpinButtonUpClick(); });
  auto* down = new QToolButton(overlaySpin_);
  down->setArrowType(Qt::DownArrow);
  down->setGeometry(0, kButtonSize / 2, kButtonSize / 2 + 4, kButtonSize / 2);
  connect(down, &QToolButton::clicked, this, [this] { OverlaySpinButtonDownClick(); });
  overlaySpin_->hide();
  x += kButtonSize;
  // The last x is 814, so the panel is 818 wide; that exceeds the default width of 800, and the
  // constructor opens the window at 818.
  panel_->setGeometry(0, 0, x + 4, kToolbarHeight);
}

void TGraphMainForm::CreateMenus() {
  QMenuBar* bar = menuBar();
  const auto menu = [&](const char* name, const char* caption) {
    QMenu* m = bar->addMenu(QString::fromLatin1(caption));
    m->setObjectName(QString::fromLatin1(name));
    return m;
  };
  // Items start disabled unless the caller passes true. Those that depend on a plot, a printer or
  // the files are enabled later, by UpdateButtons or a menu's own handler.
  const auto item = [&](QMenu* m, const char* name, const char* caption, bool enabled = false) {
    QAction* a = m->addAction(QString::fromLatin1(caption));
    a->setObjectName(QString::fromLatin1(name));
    a->setEnabled(enabled);
    return a;
  };

  QMenu* file = menu("File1", "&File");
  // The signal comes just before the menu opens, which gives the handler the chance to bring its
  // items up to date without following every change in between.
  connect(file, &QMenu::aboutToShow, this, [this] { FileClick(); });
  saveItem_ = item(file, "SaveGraph1", "&Save Graph");
  connect(saveItem_, &QAction::triggered, this, [this] { SaveGraphClick(); });
  saveAsItem_ = item(file, "SaveGraphAs1", "Save Graph &As...");
  connect(saveAsItem_, &QAction::triggered, this, [this] { SaveGraphAsClick(); });
  resolutionItem_ = item(file, "Resolution1", "&Resolution", true);
  connect(resolutionItem_, &QAction::triggered, this, [this] { ResolutionClick(); });
  for (const auto& [name, caption] : {std::pair{"SaveScoresAs1", "Sa&ve Scores As..."},
                                      {"SaveEnvelopeCurves1", "Save &Envelope Curves"}})
    item(file, name, caption);
  connect(item(file, "OpenPreferences1", "&Open Preferences", true), &QAction::triggered, this,
          [this] { OpenPreferences1Click(); });
  connect(item(file, "SavePreferencesAs1", "Sa&ve Preferences As...", true), &QAction::triggered,
          this, [this] { SavePreferencesAs1Click(); });
  printItem_ = item(file, "Print1", "&Print...");
  connect(printItem_, &QAction::triggered, this, [this] { PrintClick(); });
  printSetupItem_ = item(file, "PrintSetup1", "Pri&nt Setup...");
  connect(printSetupItem_, &QAction::triggered, this, [this] { PrintSetupClick(); });
  pageSetupItem_ = item(file, "PageSetup1", "Pa&ge Setup...");
  connect(pageSetupItem_, &QAction::triggered, this, [this] { PageSetupClick(); });
  file->addSeparator();
  connect(item(file, "Exit1", "&Close", true), &QAction::triggered, this, [this] { Exit1Click(); });

  QMenu* edit = menu("Edit1", "&Edit");
  connect(edit, &QMenu::aboutToShow, this, [this] { EditClick(); });
  copyItem_ = item(edit, "Copy1", "&Copy");
  // A disabled action does not react to its shortcut, so Ctrl+C and Ctrl+B do nothing until
  // UpdateButtons has found a plot.
  copyItem_->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
  connect(copyItem_, &QAction::triggered, this, [this] { Copy2ClipboardClick(0); });
  copyBitmapItem_ = item(edit, "CopyAsBitmap1", "Copy As &Bitmap");
  copyBitmapItem_->setShortcut(QKeySequence(QStringLiteral("Ctrl+B")));
  connect(copyBitmapItem_, &QAction::triggered, this, [this] { Copy2ClipboardClick(1); });
  selectAllItem_ = item(edit, "SelectAll1", "Select &All");
  selectAllItem_->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
  connect(selectAllItem_, &QAction::triggered, this, [this] { SelectAll1Click(); });

  QMenu* graph = menu("Graph1", "&Graph");
  connect(graph, &QMenu::aboutToShow, this, [this] { Graph1Click(); });
  simpleItem_ = item(graph, "SimpleScatterplot1", "Simple S&catterplot", true);
  connect(simpleItem_, &QAction::triggered, this, [this] { ScatterPlotSpeedButtonClick(); });
  overlayMainItem_ = item(graph, "OverlayFromMainMatrix1", "Overlay From &Main Matrix", true);
  connect(overlayMainItem_, &QAction::triggered, this, [this] { OverlayMainSpeedButtonClick(); });
  overlaySecondItem_ = item(graph, "OverlayFromSecondMatrix1", "Overlay From &Second Matrix", true);
  connect(overlaySecondItem_, &QAction::triggered, this,
          [this] { OverlaySecondSpeedButtonClick(); });
  for (const auto& [name, caption] : {std::pair{"JointPlotBiplot1", "&Joint Plot (Biplot)"},
                                      {"SuccessionalVectors1", "Successional &Vectors"},
                                      {"Grid1", "&Grid"}})
    item(graph, name, caption);
  graph->addSeparator();
  QAction* next = item(graph, "NextOverlay1", "&Next Overlay", true);
  // F2 and F3 work as menu shortcuts, whereas N and P, which do the same, are handled in
  // keyPressEvent.
  next->setShortcut(Qt::Key_F2);
  connect(next, &QAction::triggered, this, [this] { OverlaySpinButtonDownClick(); });
  QAction* previous = item(graph, "PreviousOverlay1", "&Previous Overlay", true);
  previous->setShortcut(Qt::Key_F3);
  connect(previous, &QAction::triggered, this, [this] { OverlaySpinButtonUpClick(); });
  cutoffItem_ = item(graph, "CutoffMenuItem", "Joint Plot &Cutoff");
  graph->addSeparator();
  speciesItems_ = {item(graph, "SpeciesAsPoints1", "Species As Poin&ts"),
                   item(graph, "SpeciesAsLines1", "Species As &Lines"),
                   item(graph, "SpeciesAsBoth1", "Species As &Both")};
  for (int k = 0; k < 3; ++k) {
    // A click on a checkable item flips its mark before the handler runs. SpeciesAsClick therefore
    // sets all three marks again on its way out, also when it refuses the change.
    speciesItems_[k]->setCheckable(true);
    connect(speciesItems_[k], &QAction::triggered, this, [this, k] { SpeciesAsClick(k); });
  }

  QMenu* axes = menu("Axes1", "&Axes");
  const std::array<const char*, 6> axisCaptions{"1 vs 2",    "1 vs 3",    "2 vs 3",
                                                "1 vs Rank", "2 vs Rank", "3 vs Rank"};
  const std::array<const char*, 6> axisNames{"N1vs21",    "N1vs31",    "N2vs31",
                                             "N1vsRank1", "N2vsRank1", "N3vsRank1"};
  // The index is the tag of AxisClick: 0 to 2 are pairs of axes, 3 to 5 one axis against rank.
  // Captions, names and items have to keep this common order.
  for (int t = 0; t < 6; ++t) {
    axisItems_[t] = item(axes, axisNames[t], axisCaptions[t], true);
    axisItems_[t]->setCheckable(true);
    connect(axisItems_[t], &QAction::triggered, this, [this, t] { AxisClick(t); });
  }
  connect(axes, &QMenu::aboutToShow, this, [this] { Axes1Click(); });

  QMenu* scaling = menu("Scaling1", "&Scaling");
  const std::array<const char*, 5> scalingCaptions{"&Raw Scores", "&Proportion Of Max",
                                                   "&Min To Max", "Reflect &Vertically",
                                                   "Reflect &Horizontally"};
  const std::array<const char*, 5> scalingNames{"RawScores1", "ProportionOfMax1", "MinToMax1",
                                                "ReflectVertically1", "ReflectHorizontally1"};
  for (int t = 0; t < 5; ++t) {
    scalingItems_[t] = item(scaling, scalingNames[t], scalingCaptions[t], true);
    scalingItems_[t]->setCheckable(true);
    // Tags 0 to 2 are the scalings. The menu lists vertical before horizontal, the reverse of the
    // toolbar, so tag 3 becomes reflection 2 and tag 4 becomes reflection 1.
    connect(scalingItems_[t], &QAction::triggered, this, [this, t] {
      if (t <= 2)
        ScalingButtonClick(t);
      else
        ReflectionSpeedButtonClick(t == 3 ? 2 : 1);
    });
  }
  connect(scaling, &QMenu::aboutToShow, this, [this] { Scaling1Click(); });

  QMenu* rotate = menu("Rotate1", "&Rotate");
  for (const auto& [name, caption] : {std::pair{"ByAngle1", "By &Angle..."},
                                      {"ByAngleContinuous1", "By Angle &Continuous..."},
                                      {"ByVariableMainMatrix1", "By Variable &Main Matrix..."},
                                      {"ByVariableSecondMatrix1", "By Variable &Second Matrix..."}})
    item(rotate, name, caption);
  rotate->setEnabled(false);
  groupsMenu_ = menu("Groups1", "Grou&ps");
  groupsItem_ = item(groupsMenu_, "SelectGroupingVariable1", "&Select Grouping Variable", true);
  connect(groupsItem_, &QAction::triggered, this, [this] { SelectGroupClick(); });
  connect(groupsMenu_, &QMenu::aboutToShow, this, [this] { GroupsClick(); });
  // Opened up by MakeGroupingLists once there is a list of grouping variables.
  groupsMenu_->setEnabled(false);
  QMenu* stats = menu("Statistics1", "S&tatistics");
  for (const auto& [name, caption] :
       {std::pair{"CorrelationsWithMainMatrix1", "Correlations With &Main Matrix"},
        {"CorrelationsWithSecondMatrix1", "Correlations With &Second Matrix"},
        {"PercentOfVarianceInDistanceMatrix1", "&Percent Of Variance In Distance Matrix"}})
    item(stats, name, caption);
  QMenu* options = menu("Options1", "&Options");
  item(options, "Preferences1", "&Preferences...");
  QMenu* help = menu("Help1", "&Help");
  connect(item(help, "Contents1", "&Contents", true), &QAction::triggered, this,
          [this] { Contents1Click(); });
  connect(item(help, "HowToUseHelp1", "&How To Use Help", true), &QAction::triggered, this,
          [this] { HowToUseHelp1Click(); });
}

// ---- Lifecycle ----------------------------------------------------------------------------

void TGraphMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // A spontaneous event comes from the window system, for example on restoring a minimized window;
  // the files are not read again for that.
  if (event->spontaneous()) return;
  // FormShow must come first: it clears Activated, without which FormActivate would return at once
  // on a second showing.
  FormShow();
  FormActivate();
}

// Back in a window left open while a matrix was edited, saved or replaced: the groups and
// legend it drew are made again from the matrices as they are now.
void TGraphMainForm::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // Activation changes are reported on losing the focus too; only the gain matters here.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) RedrawIfMatricesChanged();
}

// Does nothing without a plot, before the window is ready, during a command, or while the kit's
// copies are still current. The simple scatterplot button also comes here when its plot is already
// shown.
void TGraphMainForm::RedrawIfMatricesChanged() {
  GraphKit& kit = Kit();
  if (!plot_ || !Activated || kit.RunBusy || !kit.CopiesStale()) return;
  // The colour list is made before the layout, because FormResize takes the legend's captions and
  // decides from the list whether there is a legend at all.
  MakeColorList(true);
  FormResize();
  client_->update();
}

void TGraphMainForm::FormShow() {
  Activated = false;
  AllButtonsUp();
}

// Sets the window up once for each showing: colours and scaling from the preferences, then the
// files, the coordinates, the groups and the state of the controls. RunBusy stays set throughout,
// so that no command or painting meets half-read data.
void TGraphMainForm::FormActivate() {
  GraphKit& kit = Kit();
  if (Activated || kit.RunBusy) return;
  AddedToSecond = false;
  HeaderWritten = false;  // the first report of this showing has its header
  kit.RunBusy = true;
  SetBackgroundColors();
  Graph.AxisScaling = static_cast<AxisScalingMode>(host_.GraphOptions().AxisScaling);
  if (!ReadGraphFiles()) {
    // The flag has to go off on this way out as well, or the commands would stay blocked.
    // Activated remains false, so a later showing tries again. The close is queued because this
    // runs inside the show event.
    kit.RunBusy = false;
    // The window closes itself once the message has been seen.
    QMetaObject::invokeMethod(
        this, [this] { close(); }, Qt::QueuedConnection);
    return;
  }
  cutoffItem_->setText(Graph.BiplotLines ? QStringLiteral("Biplot &Cutoff")
                                         : QStringLiteral("Joint Plot &Cutoff"));
  // Reflection and rotation of an earlier showing are undone before the coordinates are computed,
  // and the buttons are raised to match.
  Graph.Reflect = {};
  for (QToolButton* b : reflectButtons_) b->setChecked(false);
  Graph.TotalRotation = {};
  RecalcCoordinates(Graph);
  MakeGroupingLists();
  SetToolBar();
  const bool second = SecondMatrixOpen();
  // The second-matrix overlay is offered just when that matrix is open; its button and its menu
  // item must agree.
  kindButtons_[2]->setEnabled(second);
  overlaySecondItem_->setEnabled(second);
  UpdateButtons();
  Activated = true;
  kit.RunBusy = kit.Dragging = kit.LabelEditing = false;
}

// Builds the grouping variables anew and finds the one chosen before by its name, since its
// position may have changed. Without a match the first variable (0) is used; of several with the
// same name the last one wins. The pending choice is kept equal to the current one.
void TGraphMainForm::MakeGroupingLists() {
  GraphKit& kit = Kit();
  kit.GroupVariable = kit.PendingGroupVariable = 0;
  kit.FreeGroupingLists();
  kit.MakeGroupingVariableList();
  groupsMenu_->setEnabled(kit.GroupingVariables.has_value());
  if (kit.GroupingVariables)
    for (std::size_t i = 0; i < kit.GroupingVariables->size(); ++i)
      if ((*kit.GroupingVariables)[i].Name == GroupVariableName)
        kit.GroupVariable = kit.PendingGroupVariable = static_cast<int>(i);
}

void TGraphMainForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  FormResize();
}

// Computes the whole layout from the window size, the options and the current graph, then places
// the widgets. It serves not just resizing: commands that change coordinates, titles, legend or
// overlay end here too, because painting and mouse tests read the stored layout_.
void TGraphMainForm::FormResize() {
  if (memo_ && memo_->isVisible()) {
    const int top = ToolbarHeight();
    // The text window keeps a margin of 4 on each side: in a client area of 800 by 640 below a
    // toolbar of 30 it is placed at 4, 34 and measures 792 by 602.
    memo_->setGeometry(4, top + 4, client_->width() - 8, client_->height() - top - 8);
    return;
  }
  if (!plot_ || Graph.RowPoints.empty()) return;
  const model::GraphOptionsSection& section = host_.GraphOptions();
  QtTextMeasurer measurer;
  // The inputs hold pointers to the options, the fonts and the local measurer; they serve this one
  // call and must not outlive it.
  ScatterInputs in;
  in.Options = &section.GraphOptions;
  in.Fonts = &section.GraphFonts;
  in.Measurer = &measurer;
  in.PixelsPerInch = plot_->logicalDpiY();
  in.ClientWidth = client_->width();
  in.ClientHeight = client_->height();
  in.ToolbarHeight = ToolbarHeight();
  in.GraphKind = plotKind_;
  in.Title = Files.GraphTitle;
  in.XTitle = AxisTitles.XCaption(Graph);
  in.YTitle = AxisTitles.YCaption(Graph);
  in.QuantitativeOverlay = Overlay.QuantitativeOverlay;
  // The side plots need both flags; without them the layout gets no span, values or texts of the
  // overlay.
  in.OverlayActive = Overlay.OverlayActive && Overlay.HasOverlayPlots;
  if (in.OverlayActive) {
    in.OverlayMin = OverlaySpan.Min;
    in.OverlayMax = OverlaySpan.Max;
    in.OverlayValues = Overlay.Values;
    in.OverlayTexts = Overlay.Stats.Captions;
    // Entries 2 and 5 are replaced after the copy, so the side plots carry the axis titles used by
    // the main plot and not those in the stored statistics.
    in.OverlayTexts[2] = in.XTitle;
    in.OverlayTexts[5] = in.YTitle;
  }
  // A legend takes room only when there are both colour groups and captions to list.
  in.GroupList = Kit().ColorList.has_value() && !Legend.Captions.empty();
  if (in.GroupList) {
    in.LegendTitle = text::toUtf8(Legend.Title);
    for (const std::string& c : Legend.Captions) in.LegendEntries.emplace_back(c);
  }
  layout_ = LayoutScatterPlot(Graph, Files, in);
  if (layout_.NothingToPlot) {
    // The old plot is hidden and the side widgets are placed before the message, which would
    // otherwise stand over a picture that no longer fits the options.
    plot_->hide();
    PlaceSideWidgets();
    host_.ShowError(kNothingToPlotMsg);
    return;
  }
  const Rect& b = layout_.Bounds;
  plot_->setGeometry(b.left, b.top, b.width(), b.height());
  plot_->show();
  plot_->update();
  PlaceSideWidgets();
}

// Releases all that the window read or copied and lets it close in every case; closeEvent accepts
// without asking for the result.
bool TGraphMainForm::FormCloseQuery() {
  host_.WorkingMsg(true);
  // The points go before the graphs: FreeGraphs recomputes coordinates after switching vectors
  // off, and with no row points left it skips that work.
  FreeGraphFiles();
  FreeGraphs();
  // The groups' legend was read from the second matrix: it goes with the kit's lists.
  Legend.Title.clear();
  Legend.Captions.clear();
  Legend.FirstRows.clear();
  Kit().FreeGroupingLists();
  Kit().FreeMatrixData();
  host_.WorkingMsg(false);
  return true;
}

void TGraphMainForm::closeEvent(QCloseEvent* event) {
  FormCloseQuery();
  event->accept();
}

// ---- Files and plots ------------------------------------------------------------------------

AbortPoll TGraphMainForm::StartAbortableLoop() {
  // Clears an Escape left from earlier, which would otherwise stop the new loop at its first poll.
  // The returned poll refers to this window, and during an export it reports no abort, whatever
  // key was pressed.
  Kit().AbortFlag = 0;
  return [this] { return !Out.Exporting && Kit().AbortRequested(); };
}

// Reads the row and column files of the host into Graph and Files and brings the controls that
// depend on them up to date. False means that the caller must not go on with the graph.
bool TGraphMainForm::ReadGraphFiles() {
  host_.WorkingMsg(true);
  bool busy = true;  // the busy cursor goes off before a message box
  GraphKit& kit = Kit();
  // The qualified name is needed, since the member of the same name hides the free function here.
  const bool ok = fw::graph::ReadGraphFiles(
      Graph, Files, host_.GraphFiles().Row, host_.GraphFiles().Col,
      [this, &busy](const std::string& m) {
        if (busy) host_.WorkingMsg(false);
        busy = false;
        host_.ShowError(m);
      },
      StartAbortableLoop());
  // If a message was shown, the callback has already switched the working state off; it must not
  // be done twice.
  if (busy) host_.WorkingMsg(false);
  if (!ok) return false;
  kit.PointCount = Files.PointCount;
  // Captions edited by hand belong to the points just replaced and would appear on the wrong ones.
  EditedCaptions.clear();
  for (int k = 0; k < 3; ++k) {
    speciesItems_[k]->setEnabled(Graph.ColPoints.has_value());
    speciesItems_[k]->setChecked(static_cast<int>(Files.SpeciesDisplay) == k);
  }
  UpdateAxisButtons();
  return true;
}

void TGraphMainForm::FreeGraphFiles() {
  Graph.RowPoints.clear();
  // Reset and not merely cleared: an absent column list, unlike an empty one, tells the rest of
  // the window that there are no column points.
  Graph.ColPoints.reset();
}

// Takes down whatever is shown and leaves the window without a graph, while the points stay.
// Commands that change the kind of graph call it before they build the new one.
void TGraphMainForm::FreeGraphs() {
  host_.WorkingMsg(true);
  Graph.JointPlotList.reset();
  // Vectors take part in the coordinates, so switching them off calls for a new computation as
  // long as there are points.
  if (Graph.VectorsActive && !Graph.RowPoints.empty()) {
    Graph.VectorsActive = false;
    RecalcCoordinates(Graph);
  }
  Graph.VectorsActive = false;
  if (memo_) memo_->hide();
  if (plot_) {
    // The widget is only hidden; CreateScatterPlot uses it again. The kind of graph is what
    // UpdateButtons goes by when it disables saving, copying and printing.
    plot_->hide();
    plotKind_ = kNoGraph;
  }
  FreeOverlay();
  if (legend_) legend_->hide();
  host_.WorkingMsg(false);
  client_->update();
}

// Prepares a fresh plot of the given kind but does not lay it out; the caller follows with
// FormResize. The plot widget has to exist before SetHint and CheckLabelsAssigned, which return at
// once without it.
void TGraphMainForm::CreateScatterPlot(int kind) {
  if (!plot_) {
    plot_ = new TScatterPlot(*this);
    plot_->setParent(client_);
    // Puts the plot beneath its sibling widgets, so that the legend stays on top and can be
    // grasped.
    plot_->lower();
    plot_->hide();
  }
  plotKind_ = kind;
  Out.SaveFileName.clear();  // a new plot asks for its file name on its first save
  ZeroLabelMoved();
  // Dragged positions were meant for the previous picture; labels and legend start again where the
  // layout puts them.
  Legend.DragOffset = {};
  Kit().Styles = PointStylesOf(host_.GraphOptions().GraphOptions);
  CreateGroupingControls();
  SetHint();
  CheckLabelsAssigned();
  MakeColorList(true);
  if (host_.GraphOptions().GraphOptions.LabelsFrom != 0) LoadRowLabels();
}

// Gathers what painting and the label tests need. The result points into this window, the kit and
// the host's options, so it is fetched anew for each use: loading preferences or new row captions
// would leave an older one out of date.
ScatterDrawInputs TGraphMainForm::DrawInputs() const {
  const model::GraphOptionsSection& section = host_.GraphOptions();
  ScatterDrawInputs in;
  in.Options = &section.GraphOptions;
  in.Fonts = &section.GraphFonts;
  in.Kit = &Kit();
  in.Exporting = Out.Exporting;
  in.Printing = Out.Printing;
  in.ShowTitle = section.GraphOptions.ShowGraphTitle;
  in.ShowAxisTitles = section.GraphOptions.AxisTitles;
  in.Title = Files.GraphTitle;
  in.XTitle = AxisTitles.XCaption(Graph);
  in.YTitle = AxisTitles.YCaption(Graph);
  in.Offsets = &LabelOffsets;
  in.AxisPair = Graph.AxisPair;
  in.QuantitativeOverlay = Overlay.QuantitativeOverlay;
  if (Overlay.QuantitativeOverlay) {
    in.OverlayValues = Overlay.Values;
    in.OverlayMin = OverlaySpan.Min;
    in.OverlayRange = OverlaySpan.Range;
  }
  // Without captions of their own the rows keep the default, and their labels come from the
  // points.
  if (RowCaptions) in.RowCaptions = &*RowCaptions;
  in.EditedCaptions = &EditedCaptions;
  in.VectorScale = section.VectorScale;
  return in;
}

// On the screen the plot alone; on an output canvas also the side plots and the legend,
// each at its place relative to the graph's left edge (the left side plot's, when shown).
void TGraphMainForm::PaintPlot(Canvas& canvas, bool bw) {
  // No abort polling here: Qt paints inside its event handling, which must not be re-entered.
  if (!Out.Exporting) {
    // On the screen the side plots and the legend are widgets of their own and paint themselves.
    PaintAndDraw(canvas, layout_, Graph, Files, DrawInputs(), bw);
    return;
  }
  const Rect& b = layout_.Bounds;
  const bool sides = layout_.Overlay.Active && Overlay.HasOverlayPlots;
  // The output's zero point is the left edge of the leftmost plot and the top of the main plot, so
  // positions in the window do not leave an empty margin in the picture.
  const Point origin{sides ? layout_.Overlay.Left.Bounds.left : b.left, b.top};
  const Mapping m = canvas.mapping();
  // Runs one drawing with its zero point moved to the given place. Lowering the window origin
  // moves the picture right and down: with the left side plot at 10 and the main plot at 110, the
  // origin is lowered by 100 and the main plot's x = 0 lands at 100.
  const auto shifted = [&](Point to, auto&& draw) {
    Mapping t = m;
    t.windowOrg.x -= to.x;
    t.windowOrg.y -= to.y;
    canvas.setMapping(t);
    draw();
    // Back to the mapping found at the start, so that the shifts of several parts do not add up.
    canvas.setMapping(m);
  };
  shifted({b.left - origin.x, 0},
          [&] { PaintAndDraw(canvas, layout_, Graph, Files, DrawInputs(), bw); });
  if (sides)
    for (int k = 0; k < 2; ++k) {
      const Rect& r = k == 0 ? layout_.Overlay.Lower.Bounds : layout_.Overlay.Left.Bounds;
      shifted({r.left - origin.x, r.top - origin.y}, [&] { PaintOverlaySide(canvas, k, bw); });
    }
  if (legend_ && legend_->isVisible()) {
    // The layout's place plus the drag offset, so the output shows the legend where the user has
    // put it.
    const Point at{layout_.Legend.left + Legend.DragOffset.x - origin.x,
                   layout_.Legend.top + Legend.DragOffset.y - origin.y};
    shifted(at, [&] { PaintLegend(canvas, {0, 0}, bw); });
  }
}

void TGraphMainForm::ScatterPlotSpeedButtonClick() {
  GraphKit& kit = Kit();
  if (kit.RunBusy) return;
  // The button is checkable and a second click would raise it; it is pressed again, since the plot
  // stays. With this plot already shown, the rest is a refresh if the matrices have changed.
  kindButtons_[0]->setChecked(true);
  if (plotKind_ == kSimpleScatter) {
    RedrawIfMatricesChanged();
    return;
  }
  kit.RunBusy = true;
  FreeGraphs();
  CreateScatterPlot(kSimpleScatter);
  // The busy state ends before the layout, because paint events draw nothing while it lasts.
  kit.RunBusy = false;
  FormResize();
  UpdateButtons();
}

// ---- Axes, scaling and reflection -----------------------------------------------------------

void TGraphMainForm::AllButtonsUp() {
  for (QToolButton* b : kindButtons_) b->setChecked(false);
}

// Proportion of max has no meaning against rank: the scaling falls back to raw scores.
void TGraphMainForm::AllAxisButtonsUp() {
  for (QToolButton* b : axisButtons_) b->setChecked(false);
  // The stored preference changes along with the graph, and going back to a pair of axes does not
  // bring the old scaling back. The caller sets the scaling buttons right through UpdateButtons.
  if (scalingButtons_[1]->isChecked()) {
    host_.GraphOptions().AxisScaling = 0;
    Graph.AxisScaling = AxisScalingMode::Raw;
  }
}

void TGraphMainForm::AxisButtonDown(int pair) {
  // Pairs count from 1 and buttons from 0; exactly one button ends up down.
  for (int k = 0; k < 3; ++k) axisButtons_[k]->setChecked(k == pair - 1);
}

// Fits the axis controls to the number of axes in the files and then takes the shown pair from the
// buttons. It runs after each successful reading, so a pair chosen earlier survives as long as the
// new files have the axes for it.
void TGraphMainForm::UpdateAxisButtons() {
  if (Graph.AxisCount == 1) AllAxisButtonsUp();
  axisButtons_[0]->setEnabled(Files.HasAxis2);
  axisItems_[0]->setEnabled(Files.HasAxis2);
  for (int k = 1; k <= 2; ++k) {
    axisButtons_[k]->setEnabled(Files.HasAxis3);
    axisItems_[k]->setEnabled(Files.HasAxis3);
  }
  const bool noneDown = !axisButtons_[0]->isChecked() && !axisButtons_[1]->isChecked() &&
                        !axisButtons_[2]->isChecked();
  // With two axes, 1 vs 2 is the one possible pair and is forced. With three, a button that is
  // down is respected, and the default is set when none is, as after a rank view.
  if (Files.HasAxis2 && (!Files.HasAxis3 || noneDown)) {
    AxisButtonDown(1);
    Graph.RankMode = false;
  }
  // The pair number and the two axes have to be set together: button 2 vs 3 gives pair 3 and axes
  // 2 and 3, and no button at all is treated as 1 vs 2.
  if (axisButtons_[1]->isChecked()) {
    Graph.AxisPair = 2;
    Graph.ShownAxes = {1, 3};
  } else if (axisButtons_[2]->isChecked()) {
    Graph.AxisPair = 3;
    Graph.ShownAxes = {2, 3};
  } else {
    Graph.AxisPair = 1;
    Graph.ShownAxes = {1, 2};
  }
}

void TGraphMainForm::SetAxisPair(int pair) {
  AxisButtonDown(pair);
  GraphKit& kit = Kit();
  if (kit.RunBusy) return;
  // Taken here and released in UpdateAxis, once the coordinates agree with the new axes.
  kit.RunBusy = true;
  static constexpr auto kPairs = std::to_array<std::array<int, 2>>({{1, 2}, {1, 3}, {2, 3}});
  Graph.AxisPair = pair;
  // The table is indexed from 0: pair 2 reads entry 1 and shows axes 1 and 3.
  Graph.ShownAxes = kPairs[pair - 1];
  Graph.RankMode = false;
  UpdateAxis();
  UpdateButtons();
}

void TGraphMainForm::A1vs2SpeedButtonClick() { SetAxisPair(1); }
void TGraphMainForm::A1vs3SpeedButtonClick() { SetAxisPair(2); }
void TGraphMainForm::A2vs3SpeedButtonClick() { SetAxisPair(3); }

// Second half of the axis and reflection commands. The caller has set RunBusy; it is cleared after
// the coordinates are done and before the redraw, which could not paint otherwise.
void TGraphMainForm::UpdateAxis() {
  RecalcCoordinates(Graph);
  Kit().RunBusy = false;
  UpdateScatterPlot();
}

// A new view recomputes the overlay's statistics for the axes now shown.
void TGraphMainForm::UpdateScatterPlot() {
  if (!plot_) return;
  GraphKit& kit = Kit();
  // The correlations can be computed anew only while the kit still holds the second matrix. The
  // cutoff is applied afterwards, because it works on the fresh correlations.
  if (Graph.JointPlotList && kit.MatrixDataLoaded && kit.MatrixDataIndex == MatrixWhich::Second) {
    CalcJointPlotCorrelations(Graph, kit.MatrixData, kit.MatrixTyped);
    JointPlotCutoff(Graph, ParseVariableCutoff(host_.GraphOptions().VariableCutoff));
  }
  // Choosing the same variable again renews its statistics for the new coordinates; without side
  // plots a new layout is enough.
  if (Overlay.HasOverlayPlots)
    OverlayVarComboBoxChange(Overlay.OverlayIndex);
  else
    FormResize();
}

void TGraphMainForm::Axes1Click() {
  for (int t = 0; t < 3; ++t) axisItems_[t]->setChecked(axisButtons_[t]->isChecked());
  // Joint plot, vectors and grid exclude the rank views, so those items are greyed while one of
  // these buttons is down.
  const bool rankAllowed = !kindButtons_[3]->isChecked() && !kindButtons_[4]->isChecked() &&
                           !kindButtons_[5]->isChecked();
  axisItems_[3]->setEnabled(rankAllowed);
  axisItems_[4]->setEnabled(rankAllowed && Files.HasAxis2);
  axisItems_[5]->setEnabled(rankAllowed && Files.HasAxis3);
  // In rank mode AxisPair holds the single axis, so 2 marks item 4, which is 2 vs Rank. Without
  // the test of RankMode the pair 1 vs 3, also number 2, would mark it too.
  for (int k = 1; k <= 3; ++k) axisItems_[k + 2]->setChecked(Graph.RankMode && Graph.AxisPair == k);
}

void TGraphMainForm::AxisClick(int tag) {
  if (tag <= 2) {
    SetAxisPair(tag + 1);
    return;
  }
  // Raises the pair buttons and leaves proportion of max before the coordinates are computed
  // below.
  AllAxisButtonsUp();
  GraphKit& kit = Kit();
  if (!kit.RunBusy) {
    kit.RunBusy = true;
    const int k = tag - 2;
    Graph.AxisPair = k;
    // The second entry is the following axis, going round at the end: tags 3, 4 and 5 give axes 1
    // and 2, 2 and 3, 3 and 1.
    Graph.ShownAxes = {k, k == 3 ? 1 : k + 1};
    Graph.RankMode = true;
    UpdateAxis();
  }
  UpdateButtons();
}

void TGraphMainForm::ScalingButtonClick(int scaling) {
  // The buttons do not exclude each other by themselves; exactly the chosen one is set down, also
  // after a choice from the menu.
  for (int s = 0; s < 3; ++s) scalingButtons_[s]->setChecked(s == scaling);
  GraphKit& kit = Kit();
  if (kit.RunBusy) return;
  kit.RunBusy = true;
  // The options and the graph each keep the scaling: the first is saved with the preferences and
  // read on the next showing, the second is what the coordinates are computed with.
  host_.GraphOptions().AxisScaling = static_cast<std::int16_t>(scaling);
  Graph.AxisScaling = static_cast<AxisScalingMode>(scaling);
  RecalcCoordinates(Graph);
  kit.RunBusy = false;
  UpdateScatterPlot();
}

void TGraphMainForm::Scaling1Click() {
  for (int s = 0; s < 3; ++s) scalingItems_[s]->setChecked(scalingButtons_[s]->isChecked());
  // The menu and the toolbar hold the reflections in opposite order, so item 3 goes with button 1
  // and item 4 with button 0.
  scalingItems_[3]->setChecked(reflectButtons_[1]->isChecked());
  scalingItems_[4]->setChecked(reflectButtons_[0]->isChecked());
}

// Each call flips one direction, so a second call restores the first view. The button is set from
// the flag, because the command can come from the menu, where the button has not been clicked.
void TGraphMainForm::ReflectionSpeedButtonClick(int tag) {
  Graph.Reflect[tag] = !Graph.Reflect[tag];
  reflectButtons_[tag - 1]->setChecked(Graph.Reflect[tag]);
  GraphKit& kit = Kit();
  if (kit.RunBusy) return;
  kit.RunBusy = true;
  UpdateAxis();
}

// ---- Preference files ---------------------------------------------------------------------------

namespace {
constexpr const char* kOptionFileFilter = "Graph 2D option file (*.op2)|*.op2";
constexpr const char* kOptionFileExt = "op2";
constexpr int kOpenPreferencesHelp = 4508;
constexpr int kSavePreferencesHelp = 4509;
}  // namespace

// Replaces all graph options by those of the chosen file; cancelling the dialog changes nothing.
void TGraphMainForm::OpenPreferences1Click() {
  OptionFileRequest r;
  r.Filter = kOptionFileFilter;
  r.DefaultExt = kOptionFileExt;
  r.HelpContext = kOpenPreferencesHelp;
  const std::optional<std::string> file = host_.ChooseFile(r);
  if (!file) return;
  host_.SetDefaultPath(*file);
  host_.GraphOptions() = model::ReadGraphOptionsFile(*file);
  // The graph keeps its own copy of the scaling, which must follow the new options before the
  // coordinates are computed and the buttons are set from it.
  Graph.AxisScaling = static_cast<AxisScalingMode>(host_.GraphOptions().AxisScaling);
  RecalcCoordinates(Graph);
  UpdateButtons();
  UpdatePreferences();
}

void TGraphMainForm::SavePreferencesAs1Click() {
  OptionFileRequest r;
  r.Title = "Save Preferences File As";
  r.Filter = kOptionFileFilter;
  r.DefaultExt = kOptionFileExt;
  r.FileName = std::string("Graph5.") + kOptionFileExt;
  r.HelpContext = kSavePreferencesHelp;
  const std::optional<std::string> file = AskSaveFile(host_, r);
  if (!file) return;
  host_.SetDefaultPath(*file);
  // A failed write ends in a message that names the file; the options in use are not affected.
  try {
    model::WriteGraphOptionsFile(*file, host_.GraphOptions());
  } catch (const model::IniWriteError&) {
    host_.ShowError(model::FileAccessErrorMsg(*file));
  }
}

// The window after new preferences: toolbar, colours, symbols, hint and a new layout.
void TGraphMainForm::UpdatePreferences() {
  if (Kit().RunBusy) return;
  host_.WorkingMsg(true);
  SetToolBar();
  SetBackgroundColors();
  SetHint();
  // The working state ends before the label check, which may put a question to the user.
  host_.WorkingMsg(false);
  CheckLabelsAssigned();
  MakeColorList(false);
  LoadRowLabels();
  // A quantitative overlay depends on the options beyond the layout and is built anew through its
  // variable; otherwise laying out again is enough.
  if (Overlay.HasOverlayPlots && Overlay.QuantitativeOverlay)
    OverlayVarComboBoxChange(Overlay.OverlayIndex);
  else if (plot_)
    FormResize();
  client_->update();
}

// ---- Mouse labelling of single points ----------------------------------------------------------

void TGraphMainForm::PaintBoxMouseDown(Qt::MouseButton button, Point at) {
  GraphKit& kit = Kit();
  if (kit.RunBusy || !plot_ || !plot_->isVisible()) return;
  kit.RunBusy = true;
  // Cleared on each accepted press and set when a point is found. The release of the right button
  // reads it to tell a click on empty space from one on a point.
  pointHit_ = false;
  PaintBoxLabelToggle(button, true, at);
  kit.RunBusy = false;
}

// The left button's release puts back the general hint where a point was hit. For another button
// the dialog opens only if the press found no point.
void TGraphMainForm::PaintBoxMouseUp(Qt::MouseButton button, Point at) {
  if (!plot_ || !plot_->isVisible()) return;
  if (button == Qt::LeftButton)
    PaintBoxLabelToggle(button, false, at);
  else if (!pointHit_)
    PointLabelDialog();
}

// Handles press (act is true) and release for the points under the mouse. A left press shows a
// point's name and coordinates, a right press switches its label. Lists that are not plotted are
// passed over, and the right button also skips lists labelled as a whole.
void TGraphMainForm::PaintBoxLabelToggle(Qt::MouseButton button, bool act, Point at) {
  const model::TGraphOptions& o = host_.GraphOptions().GraphOptions;
  for (int f = 0; f < 2; ++f) {
    const bool plotted = f == 0 ? o.PlotPointsRow : o.PlotPointsCol;
    const bool labelled = f == 0 ? o.LabelPointsRow : o.LabelPointsCol;
    if (!plotted || (button == Qt::RightButton && labelled)) continue;
    const std::vector<GraphPoint>& list = f == 0 ? Graph.RowPoints : *Graph.ColPoints;
    // Points lying on top of one another can all be hit; a right press then switches the label of
    // each of them.
    for (int i : PointsHit(layout_, Graph, o, f, at)) {
      pointHit_ = true;
      if (!act) {
        SetHint();
      } else if (button == Qt::RightButton) {
        std::vector<bool>& shown = Files.LabelShown[f];
        // The marks get the length of the list before they are indexed; added points start
        // unlabelled.
        shown.resize(list.size(), false);
        shown[i] = !shown[i];
        // Without this flag the marks are kept but not counted as labels, as the labelling dialog
        // shows when it fills its boxes.
        Files.LabelsToggled[f] = true;
        plot_->update();
      } else if (button == Qt::LeftButton) {
        const GraphPoint& p = list[i];
        // The graph files hold the points' names as the engines wrote them, in the
        // worksheets' set.
        QString hint = gui::FromWorksheet(
            PointHintText(p.Name, p.Coord[Graph.ShownAxes[0]], p.Coord[Graph.ShownAxes[1]]));
        // The text separates its lines with a carriage return, while a Qt tooltip breaks at a line
        // feed.
        hint.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        plot_->setToolTip(hint);
        QToolTip::showText(QCursor::pos(), hint, plot_, {}, kPointHintMs);
      }
    }
  }
}

// Gives the plot its general hint, or an empty text when hints are off, which removes the hint of
// a point left from a press.
void TGraphMainForm::SetHint() {
  if (!plot_) return;
  const model::TGraphOptions& o = host_.GraphOptions().GraphOptions;
  QString hint = o.ShowHints ? QString::fromLatin1(ScatterHintText(o)) : QString();
  hint.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  plot_->setToolTip(hint);
}

// The column display: the items carry the column entity's name.
void TGraphMainForm::Graph1Click() {
  const QString entity = gui::FromWorksheet(ColEntity());
  speciesItems_[0]->setText(entity + QStringLiteral(" As Poin&ts"));
  speciesItems_[1]->setText(entity + QStringLiteral(" As &Lines"));
  speciesItems_[2]->setText(entity + QStringLiteral(" As &Both"));
  for (QAction* a : speciesItems_) a->setEnabled(Graph.ColPoints.has_value());
}

void TGraphMainForm::SpeciesAsClick(int tag) {
  // Puts the marks back to the display really in force, undoing the flip that the click itself has
  // made.
  const auto checkShown = [this] {
    for (int j = 0; j < 3; ++j)
      speciesItems_[j]->setChecked(j == static_cast<int>(Files.SpeciesDisplay));
  };
  if (Kit().RunBusy) {
    checkShown();
    return;
  }
  model::TGraphOptions& o = host_.GraphOptions().GraphOptions;
  // Column points switched off in the options would make the choice invisible. Yes turns them on
  // in the options themselves; No leaves display and marks as they were.
  if (!o.PlotPointsCol) {
    if (!host_.Ask(Question::InformationYesNo,
                   NothingToPlotColumnsMsg(text::toUtf8(ColEntity())))) {
      checkShown();
      return;
    }
    o.PlotPointsCol = true;
  }
  Files.SpeciesDisplay = static_cast<SpeciesAs>(tag);
  checkShown();
  UpdateScatterPlot();
}

void TGraphMainForm::Contents1Click() { host_.ShowHelp(kContentsHelpContext); }
void TGraphMainForm::HowToUseHelp1Click() { host_.ShowHelp(kHowToUseHelpContext); }

// Compares the matrix as the host describes it with the number of row points in the graph files,
// and reports a difference itself, so a caller just stops on false.
bool TGraphMainForm::EntitiesMatchMatrix(int matrix) {
  if (host_.Matrix(matrix).Rows == Files.PointCount[0]) return true;
  host_.ShowError(RowsAgainstPointsMsg(host_.Matrix(matrix).Name, host_.Matrix(matrix).Rows,
                                       Files.PointCount[0]));
  return false;
}

// Like EntitiesMatchMatrix, but for the rows actually loaded into the kit against the points now
// in memory; the matrix number serves only for the name in the message.
bool TGraphMainForm::LoadedRowsMatch(int matrix) {
  const int points = static_cast<int>(Graph.RowPoints.size());
  if (Kit().MatrixDataRows == points) return true;
  host_.ShowError(RowsAgainstPointsMsg(host_.Matrix(matrix).Name, Kit().MatrixDataRows, points));
  return false;
}

void TGraphMainForm::keyPressEvent(QKeyEvent* event) {
  // While a label is being edited, no key may step the overlay or set the abort flag.
  if (Kit().LabelEditing) return;
  if (event->key() == Qt::Key_Escape) {
    // Only a request: a running loop sees it at its next poll, and StartAbortableLoop clears it
    // before the next one.
    Kit().AbortFlag = 1;  // the Abort button's request
    return;
  }
  if (event->key() == Qt::Key_N) {
    OverlaySpinButtonDownClick();
    return;
  }
  if (event->key() == Qt::Key_P) {
    OverlaySpinButtonUpClick();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

// ---- Toolbar state ---------------------------------------------------------------------------

// Saving, copying and printing follow the plot.
void TGraphMainForm::UpdateButtons() {
  const bool shown = plotKind_ != kNoGraph;
  saveAsItem_->setEnabled(shown);
  // Plain saving needs a file name, and a new plot has none until it has been saved under one.
  saveItem_->setEnabled(shown && !Out.SaveFileName.empty());
  copyItem_->setEnabled(shown);
  copyBitmapItem_->setEnabled(shown);
  printItem_->setEnabled(shown && host_.PrinterPresent());
  printButton_->setEnabled(shown && host_.PrinterPresent());
  printSetupItem_->setEnabled(host_.PrinterPresent());
  pageSetupItem_->setEnabled(host_.PrinterPresent());
  // Set from the graph and not from the last click, so the buttons also follow a fall-back to raw
  // scores or newly opened preferences.
  for (int s = 0; s < 3; ++s)
    scalingButtons_[s]->setChecked(s == static_cast<int>(Graph.AxisScaling));
  // Against rank, proportion of max is not on offer, neither as a button nor in the menu.
  scalingButtons_[1]->setEnabled(!Graph.RankMode);
  scalingItems_[1]->setEnabled(!Graph.RankMode);
  simpleItem_->setEnabled(true);
  cutoffButton_->setText(QString::fromStdString(host_.GraphOptions().VariableCutoff));
  overlayCombo_->setVisible(Overlay.HasOverlayPlots);
  overlaySpin_->setVisible(Overlay.HasOverlayPlots);
  UpdateViewButtons();
}

// Shows or hides the toolbar by its height. The minimum width protects the buttons up to the
// preferences and is dropped with the toolbar, so the window can then be made narrower.
void TGraphMainForm::SetToolBar() {
  const int h = ToolbarHeight();
  panel_->setVisible(h > 0);
  panel_->resize(panel_->width(), h);
  setMinimumWidth(h > 0 ? minToolbarWidth_ : 0);
}

void TGraphMainForm::SetBackgroundColors() {
  const model::TGraphOptions& o = host_.GraphOptions().GraphOptions;
  Kit().Styles = PointStylesOf(o);
  const Color bg = Kit().Background();
  QPalette pal = client_->palette();
  // The client area fills itself with this palette colour, and the translucent plot lets it
  // through, so the plot needs no background of its own on the screen.
  pal.setColor(QPalette::Window, QColor(bg.r, bg.g, bg.b));
  client_->setPalette(pal);
}

}  // namespace fw::graph
