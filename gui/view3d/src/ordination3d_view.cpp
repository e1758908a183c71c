// The 3-D window's controls and how they turn the view: the tool bar, the menus, the
// knob panel, the continuous-rotation timer, the keyboard, and the mouse that names
// the point under it.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <tuple>

#include "fenwix/graph/graph_dialogs.h"
#include "fenwix/graph/graph_state.h"
#include "fenwix/graph/view_dialogs.h"
#include "fenwix/kit/click_hint.h"
#include "fenwix/kit/help_key.h"
#include "fenwix/kit/qt_canvas.h"
#include "fenwix/kit/worksheet_text.h"
#include "fenwix/view3d/knob.h"
#include "fenwix/view3d/ordination3d_form.h"

namespace fw::view3d {

namespace {

// Help page numbers handed to host_.ShowHelp and, for the print setup, to host_.PrintDialog. The
// window's own page is reached in two ways, from Help > Contents and from F1.
constexpr int kWindowHelp = 18, kPrintSetupHelp = 4511, kHowToUseHelp = 11003;
constexpr int kClickHintPause = 2500;  // a clicked point's name stays this long

// Adds one button to the bar and returns it for the caller to connect. The bar is its parent and
// deletes it. A checkable button flips its own state before clicked is emitted, so a handler sees
// the new state, and one that refuses the click has to put the old state back.
QToolButton* Button(QToolBar* bar, const char* name, const QString& text, const QString& hint,
                    bool checkable = false) {
  auto* b = new QToolButton(bar);
  b->setObjectName(QString::fromLatin1(name));
  b->setText(text);
  b->setToolTip(hint);
  b->setCheckable(checkable);
  bar->addWidget(b);
  return b;
}

}  // namespace

void TOrdination3DForm::MakeToolBar() {
  auto* bar = addToolBar(QStringLiteral("Tools"));
  // FormClick looks the tool bar up by this object name, so the two strings must stay the same.
  bar->setObjectName(QStringLiteral("ToolBar"));
  bar->setMovable(false);
  printButton_ = Button(bar, "PrintSpeedButton", QStringLiteral("Print"), QStringLiteral("Print"));
  connect(printButton_, &QToolButton::clicked, this, [this] { PrintClick(); });
  bar->addSeparator();
  scatterButton_ = Button(bar, "ScatterPlotSpeedButton", QStringLiteral("Scatter"),
                          QStringLiteral("Simple scatterplot"), true);
  jointButton_ = Button(bar, "JointPlotSpeedButton", QStringLiteral("Joint"),
                        QStringLiteral("Joint plot (biplot)"), true);
  connect(scatterButton_, &QToolButton::clicked, this, [this] { ScatterPlotClick(); });
  connect(jointButton_, &QToolButton::clicked, this, [this] { JointPlotClick(); });
  // The button starts without text; UpdateButtons writes the current cutoff value on it.
  cutoffButton_ = Button(bar, "VariableCutoffButton", QString(),
                         QStringLiteral("Cutoff r2 value for joint plot"));
  connect(cutoffButton_, &QToolButton::clicked, this, [this] { VariableCutoffButtonClick(); });
  bar->addSeparator();
  yLeftButton_ = Button(bar, "YRotateClockwiseSpeedButton", QStringLiteral("\u25C0"),
                        QStringLiteral("Rotate"));
  yRightButton_ =
      Button(bar, "YRotateCounterSpeedButton", QStringLiteral("\u25B6"), QStringLiteral("Rotate"));
  // The sign is the direction of the step. YCounterClick also remembers it, so a later continuous
  // rotation carries on the same way.
  connect(yLeftButton_, &QToolButton::clicked, this, [this] { YCounterClick(1); });
  connect(yRightButton_, &QToolButton::clicked, this, [this] { YCounterClick(-1); });
  yContinuous_ = Button(bar, "YRotateContinuousSpeedButton", QStringLiteral("\u21BB"),
                        QStringLiteral("Rotate continuously"), true);
  auto* panUp = Button(bar, "PanUpSpeedButton", QStringLiteral("\u2191"), QStringLiteral("Pan up"));
  auto* panDown =
      Button(bar, "PanDownSpeedButton", QStringLiteral("\u2193"), QStringLiteral("Pan down"));
  auto* zoomIn = Button(bar, "ZoomInSpeedButton", QStringLiteral("+"), QStringLiteral("Zoom in"));
  auto* zoomOut =
      Button(bar, "ZoomOutSpeedButton", QStringLiteral("\u2212"), QStringLiteral("Zoom out"));
  connect(panUp, &QToolButton::clicked, this, [this] { CameraTripodClick(1); });
  connect(panDown, &QToolButton::clicked, this, [this] { CameraTripodClick(-1); });
  connect(zoomIn, &QToolButton::clicked, this, [this] { CameraZoomClick(1); });
  connect(zoomOut, &QToolButton::clicked, this, [this] { CameraZoomClick(-1); });
  fasterButton_ = Button(bar, "FasterRotationSpeedButton", QStringLiteral("\u00BB"),
                         QStringLiteral("Faster continuous rotation"));
  slowerButton_ = Button(bar, "SlowerRotationSpeedButton", QStringLiteral("\u00AB"),
                         QStringLiteral("Slower continuous rotation"));
  // The tag moves the delay, not the speed: -1 shortens the wait between steps and so turns
  // faster, 1 lengthens it.
  connect(fasterButton_, &QToolButton::clicked, this, [this] { RotationDelayClick(-1); });
  connect(slowerButton_, &QToolButton::clicked, this, [this] { RotationDelayClick(1); });
  xUpButton_ = Button(bar, "XRotateClockwiseSpeedButton", QStringLiteral("\u25B2"),
                      QStringLiteral("Rotate"));
  xDownButton_ =
      Button(bar, "XRotateCounterSpeedButton", QStringLiteral("\u25BC"), QStringLiteral("Rotate"));
  connect(xUpButton_, &QToolButton::clicked, this, [this] { XCounterClick(1); });
  connect(xDownButton_, &QToolButton::clicked, this, [this] { XCounterClick(-1); });
  xContinuous_ = Button(bar, "XRotateContinuousSpeedButton", QStringLiteral("\u21BA"),
                        QStringLiteral("Rotate continuously"), true);
  // SetContinuous takes the state of both axes at once, so either button sends both. The clicked
  // button has already flipped when this runs, and the other keeps what it had.
  for (QToolButton* b : {xContinuous_, yContinuous_})
    connect(b, &QToolButton::clicked, this,
            [this] { SetContinuous(xContinuous_->isChecked(), yContinuous_->isChecked()); });
  auto* gif = Button(bar, "AnimatedGifSpeedButton", QStringLiteral("GIF"),
                     QStringLiteral("Create animated GIF"));
  connect(gif, &QToolButton::clicked, this, [this] { SaveAnimatedGifAsClick(); });
  bar->addSeparator();
  // Each pair is an object name and a tool tip. The position in the array is the scaling mode
  // itself: ScalingClick stores it and casts it to graph::AxisScalingMode, so the order cannot be
  // changed freely.
  const std::array<std::pair<const char*, const char*>, 3> scaling{
      {{"RawScoresSpeedButton", "Raw scores"},
       {"ProportionOfMaxSpeedButton", "Proportion of max"},
       {"MinToMaxSpeedButton", "Min to max"}}};
  const std::array<const char*, 3> scalingText{"Raw", "Prop", "0-100"};
  for (int i = 0; i < 3; ++i) {
    scalingButtons_[i] = Button(bar, scaling[i].first, QString::fromLatin1(scalingText[i]),
                                QString::fromLatin1(scaling[i].second), true);
    connect(scalingButtons_[i], &QToolButton::clicked, this, [this, i] { ScalingClick(i); });
  }
  bar->addSeparator();
  auto* prefs =
      Button(bar, "PreferencesSpeedButton", QStringLiteral("Prefs"), QStringLiteral("Preferences"));
  connect(prefs, &QToolButton::clicked, this, [this] { PreferencesSpeedButtonClick(); });
  // These are the buttons that make sense only with a plot on screen; UpdateButtons greys them
  // together. The plot type, cutoff, scaling and preferences buttons are left out because they are
  // not tied to that condition there.
  viewButtons_ = {printButton_, yLeftButton_, yRightButton_, yContinuous_, panUp,
                  panDown,      zoomIn,       zoomOut,       xUpButton_,   xDownButton_,
                  xContinuous_, gif,          fasterButton_, slowerButton_};
}

void TOrdination3DForm::MakeMenus() {
  QMenuBar* bar = menuBar();
  // Makes one menu entry and returns its action, so that callers can keep the ones whose text,
  // tick or enabled state changes later.
  auto item = [this](QMenu* menu, const char* name, const char* caption, auto slot) {
    QAction* a = menu->addAction(QString::fromUtf8(caption));
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  QMenu* file = bar->addMenu(QStringLiteral("&File"));
  file->setObjectName(QStringLiteral("File1"));
  connect(file, &QMenu::aboutToShow, this, [this] { FileClick(); });
  saveGraphItem_ = item(file, "SaveGraph1", "&Save Graph", [this] { SaveGraphClick(); });
  saveGraphAsItem_ =
      item(file, "SaveGraphAs1", "Save Graph &As...", [this] { SaveGraphAsClick(); });
  // The argument tells the shared save handlers which scores to write: 0 from the Rows menu, 1
  // from the Cols menu.
  QMenu* scores = file->addMenu(QStringLiteral("Sa&ve Scores As..."));
  QMenu* rows = scores->addMenu(QStringLiteral("&Rows:"));
  rowsItem_ = rows->menuAction();
  rowsItem_->setObjectName(QStringLiteral("Rows1"));
  item(rows, "RowsTextFile1", "&Text File", [this] { SaveScoresAsTextFileClick(0); });
  item(rows, "RowsSpreadsheet1", "&Spreadsheet", [this] { SaveAsSpreadsheetClick(0); });
  addToSecondItem_ = item(rows, "AddToSecond1", "&Add To Second:", [this] { AddToSecondClick(); });
  QMenu* cols = scores->addMenu(QStringLiteral("&Cols:"));
  colsItem_ = cols->menuAction();
  colsItem_->setObjectName(QStringLiteral("Cols1"));
  item(cols, "ColsTextFile1", "&Text File", [this] { SaveScoresAsTextFileClick(1); });
  item(cols, "ColsSpreadsheet1", "&Spreadsheet", [this] { SaveAsSpreadsheetClick(1); });
  resolutionItem_ = item(file, "Resolution1", "&Resolution", [this] { ResolutionClick(); });
  gifItem_ = item(file, "SaveAnimatedGifAs1", "Save &Animated GIF As...",
                  [this] { SaveAnimatedGifAsClick(); });
  file->addSeparator();
  item(file, "OpenPreferences1", "&Open Preferences", [this] { OpenPreferences1Click(); });
  item(file, "SavePreferencesAs1", "Sa&ve Preferences As...",
       [this] { SavePreferencesAs1Click(); });
  file->addSeparator();
  printItem_ = item(file, "Print1", "&Print...", [this] { PrintClick(); });
  printSetupItem_ = item(file, "PrintSetup1", "Pri&nt Setup...", [this] {
    // The entry is greyed without a printer, but the test is repeated here before a QPrinter is
    // made, and nothing opens while the window is busy.
    if (busy_ || !host_.PrinterPresent()) return;
    QPrinter printer(QPrinter::HighResolution);
    host_.PrintDialog(printer, false, kPrintSetupHelp);
  });
  pageSetupItem_ = item(file, "PageSetup1", "Pa&ge Setup...", [this] { PageSetupClick(); });
  // A second handler on the same signal as FileClick. Qt runs them in the order they were
  // connected, so this one has the last word on the two setup entries, and it asks about the
  // printer each time the menu opens.
  connect(file, &QMenu::aboutToShow, this, [this] {
    printSetupItem_->setEnabled(host_.PrinterPresent());
    pageSetupItem_->setEnabled(host_.PrinterPresent());
  });
  file->addSeparator();
  item(file, "Exit1", "&Close", [this] { close(); });

  QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
  edit->setObjectName(QStringLiteral("Edit1"));
  QAction* copy = item(edit, "CopyAsBitmap1", "Copy As &Bitmap", [this] { CopyAsGraphicClick(); });
  copy->setShortcut(QKeySequence(QStringLiteral("Ctrl+B")));
  // The caption carries the current output scale, so it is rewritten at each opening. Only %1 is
  // replaced and the last percent sign stays: a scale of 200 ends the caption with 200%.
  connect(edit, &QMenu::aboutToShow, this, [this, copy] {
    copy->setText(
        QStringLiteral("Copy as &Bitmap:   %1%").arg(host_.OutputSettings().ResolutionScale));
    copy->setEnabled(plot_ != PlotKind::None);
  });

  QMenu* graphMenu = bar->addMenu(QStringLiteral("&Graph"));
  graphMenu->setObjectName(QStringLiteral("Graph1"));
  // These captions only stand in until the menu opens; the handler below then puts the name of the
  // column entity in place of "Species".
  const std::array<const char*, 3> species{"Species As Poin&ts", "Species As &Lines",
                                           "Species As &Both"};
  for (int i = 0; i < 3; ++i) {
    speciesItems_[i] = item(graphMenu,
                            i == 0   ? "SpeciesAsPoints1"
                            : i == 1 ? "SpeciesAsLines1"
                                     : "SpeciesAsBoth1",
                            species[i], [this, i] { SpeciesAsClick(i); });
    speciesItems_[i]->setCheckable(true);
  }
  // Clicking a checkable action flips its tick, so the ticks are set again from
  // files_.SpeciesDisplay at every opening. Its numeric value is compared with the index, so a
  // value of 1 ticks the Lines entry alone. Without column points the three entries are grey.
  connect(graphMenu, &QMenu::aboutToShow, this, [this] {
    const QString c = gui::FromWorksheet(ColEntity());
    speciesItems_[0]->setText(c + QStringLiteral(" As Poin&ts"));
    speciesItems_[1]->setText(c + QStringLiteral(" As &Lines"));
    speciesItems_[2]->setText(c + QStringLiteral(" As &Both"));
    for (int i = 0; i < 3; ++i) {
      speciesItems_[i]->setChecked(static_cast<int>(files_.SpeciesDisplay) == i);
      speciesItems_[i]->setEnabled(graph_.ColPoints.has_value());
    }
  });

  QMenu* orient = bar->addMenu(QStringLiteral("O&rientation"));
  orient->setObjectName(QStringLiteral("Orientation1"));
  orientationItem_ = orient->menuAction();
  QMenu* h = orient->addMenu(QStringLiteral("Rotate &Horizontally"));
  item(h, "YCounterClockwise1", "&Left", [this] { YCounterClick(1); });
  item(h, "YClockwise1", "&Right", [this] { YCounterClick(-1); });
  // The tool bar buttons hold the real state of continuous rotation. The entry therefore asks for
  // the opposite of its button and passes the other axis through unchanged; its own tick is only
  // refreshed from the button when the submenu opens.
  QAction* yc = item(h, "YContinuously1", "&Continuously", [this] {
    SetContinuous(xContinuous_->isChecked(), !yContinuous_->isChecked());
  });
  QMenu* v = orient->addMenu(QStringLiteral("Rotate &Vertically"));
  item(v, "XCounterClockwise1", "&Up", [this] { XCounterClick(1); });
  item(v, "XClockwise1", "&Down", [this] { XCounterClick(-1); });
  QAction* xc = item(v, "XContinuously1", "&Continuously", [this] {
    SetContinuous(!xContinuous_->isChecked(), yContinuous_->isChecked());
  });
  xc->setCheckable(true);
  yc->setCheckable(true);
  connect(h, &QMenu::aboutToShow, this, [this, yc] { yc->setChecked(yContinuous_->isChecked()); });
  connect(v, &QMenu::aboutToShow, this, [this, xc] { xc->setChecked(xContinuous_->isChecked()); });
  item(orient, "PanUp1", "Pan &Up", [this] { CameraTripodClick(1); });
  item(orient, "PanDown1", "Pan &Down", [this] { CameraTripodClick(-1); });
  item(orient, "ZoomIn1", "Zoom &In", [this] { CameraZoomClick(1); });
  item(orient, "ZoomOut1", "Zoom &Out", [this] { CameraZoomClick(-1); });
  QAction* faster = item(orient, "FasterContinuousRotation1", "&Faster Continuous Rotation",
                         [this] { RotationDelayClick(-1); });
  QAction* slower = item(orient, "SlowerContinuousRotation1", "&Slower Continuous Rotation",
                         [this] { RotationDelayClick(1); });
  // Only the limits of the delay are tested here. Whether a plot is shown need not be, since
  // UpdateButtons greys the whole Orientation menu without one.
  connect(orient, &QMenu::aboutToShow, this, [this, faster, slower] {
    faster->setEnabled(options_.rotationDelay > kMinRotationDelay);
    slower->setEnabled(options_.rotationDelay < kMaxRotationDelay);
  });

  QMenu* groups = bar->addMenu(QStringLiteral("Grou&ps"));
  groups->setObjectName(QStringLiteral("Groups1"));
  selectGroupItem_ =
      item(groups, "SelectGroup1", "&Select Grouping Variable", [this] { SelectGroupClick(); });
  // Choosing a group needs colour coding, a second matrix that matches the rows and at least one
  // grouping variable. The pointer is tested before the list behind it is read, so the order of
  // the conditions matters.
  connect(groups, &QMenu::aboutToShow, this, [this] {
    const graph::GraphKit& kit = host_.Kit();
    selectGroupItem_->setEnabled(options_.colorCode && SecondMatchesRows() &&
                                 kit.GroupingVariables && !kit.GroupingVariables->empty());
  });
  QMenu* options = bar->addMenu(QStringLiteral("&Options"));
  item(options, "Preferences1", "&Preferences...", [this] { PreferencesSpeedButtonClick(); });
  QMenu* help = bar->addMenu(QStringLiteral("&Help"));
  item(help, "Contents1", "&Contents", [this] { host_.ShowHelp(kWindowHelp); });
  item(help, "HowToUseHelp1", "&How To Use Help", [this] { host_.ShowHelp(kHowToUseHelp); });
  gui::AddHelpKey(this, [this] { host_.ShowHelp(kWindowHelp); });  // F1: the window's page
}

void TOrdination3DForm::MakeKnobPanel() {
  // The panel is a child of box_, so it lies over the drawing and its coordinates count from the
  // top left corner of the box.
  knobPanel_ = new QWidget(box_);
  knobPanel_->setObjectName(QStringLiteral("KnobPanel"));
  knobPanel_->setGeometry(0, 0, 144, 106);
  knobPanel_->setAutoFillBackground(true);
  // Builds one column of the panel: title, knob and value label. The label comes back through the
  // reference parameter and the knob as the result. The tag says which angle the knob sets, 0 for
  // horizontal and 1 for vertical.
  auto make = [this](int x, const char* name, const char* caption, int tag, QLabel*& value) {
    auto* title = new QLabel(QString::fromLatin1(caption), knobPanel_);
    title->setGeometry(x, 2, 56, 14);
    title->setAlignment(Qt::AlignHCenter);
    auto* knob = new TmKnob(knobPanel_);
    knob->setObjectName(QString::fromLatin1(name));
    knob->SetFaceColor(palette().color(QPalette::Dark));
    knob->SetMax(360);
    knob->move(x + 3, 18);
    // The callback is attached after the maximum is set and the knob moved, so neither step can
    // reach KnobChange and turn the view.
    knob->changed = [this, tag](int v) { KnobChange(tag, v); };
    value = new QLabel(QStringLiteral("0"), knobPanel_);
    value->setGeometry(x, 80, 66, 14);
    value->setAlignment(Qt::AlignHCenter);
    return knob;
  };
  hKnob_ = make(2, "HorizonalKnob", "Horizontal", 0, hKnobLabel_);
  vKnob_ = make(74, "VerticalKnob", "Vertical", 1, vKnobLabel_);
  // Small step buttons beside each knob's value: one degree either way.
  const std::array<std::tuple<const char*, const char*, int, int, bool>, 4> steps{
      {{"SpeedButton3", "\u25C0", 4, 1, false},
       {"SpeedButton2", "\u25B6", 54, -1, false},
       {"SpeedButton4", "\u25B2", 76, 1, true},
       {"SpeedButton5", "\u25BC", 126, -1, true}}};
  // Each pair of buttons sits on the two ends of a value label. The left label covers 2 to 68, its
  // buttons 4 to 18 and 54 to 68; the right label covers 74 to 140, its buttons 76 to 90 and 126
  // to 140. The tag and the axis are copied into the handler, which outlives the loop.
  for (const auto& [name, text, x, tag, tilt] : steps) {
    auto* b = new QToolButton(knobPanel_);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QString::fromUtf8(text));
    b->setGeometry(x, 80, 14, 14);
    connect(b, &QToolButton::clicked, this, [this, tag = tag, tilt = tilt] {
      if (tilt)
        XCounterClick(tag);
      else
        YCounterClick(tag);
    });
  }
  hKnobLabel_->setObjectName(QStringLiteral("HorizonalKnobLabel"));
  vKnobLabel_->setObjectName(QStringLiteral("VerticalKnobLabel"));
  auto* close = new QToolButton(knobPanel_);
  close->setObjectName(QStringLiteral("SpeedButton6"));
  close->setText(QStringLiteral("x"));
  // 130 plus the width of 14 gives 144, the right edge of the panel.
  close->setGeometry(130, 0, 14, 14);
  connect(close, &QToolButton::clicked, this, [this] {
    // Both copies of the setting are cleared. If options_.dials stayed set, the next
    // UpdateKnobPanel would bring the panel back; the value in settings_ is the one the
    // preferences edit.
    options_.dials = false;
    settings_->Graph3DOptions.ThreeDDials = false;
    knobPanel_->hide();
  });
  knobPanel_->hide();
}

void TOrdination3DForm::UpdateKnobPanel() {
  // The dials are shown only when they are wanted and there is a plot to turn.
  knobPanel_->setVisible(options_.dials && plot_ != PlotKind::None);
  // Qt also reports a child as not visible while its window is hidden, so before the window is
  // shown this returns without touching the knobs.
  if (!knobPanel_->isVisible()) return;
  knobPanel_->raise();
  hKnob_->SetPosition(camera_.yAngle);
  vKnob_->SetPosition(camera_.xAngle);
}

// Brings buttons and menu entries into line with the plot, the printer, the delay and the stored
// graph options. Handlers call it after changing any of these, so the new value must be stored
// before the call.
void TOrdination3DForm::UpdateButtons() {
  const bool shown = plot_ != PlotKind::None;
  // The broad rule comes first. The print, faster and slower buttons are in this list too and get
  // their stricter conditions further down, so the order must be kept.
  for (QToolButton* b : viewButtons_) b->setEnabled(shown);
  for (QAction* a : {saveGraphAsItem_, gifItem_, orientationItem_}) a->setEnabled(shown);
  // Without a printer nothing can be printed or set up: the items and the button are grey.
  printItem_->setEnabled(shown && host_.PrinterPresent());
  printButton_->setEnabled(printItem_->isEnabled());
  printSetupItem_->setEnabled(host_.PrinterPresent());
  pageSetupItem_->setEnabled(host_.PrinterPresent());
  fasterButton_->setEnabled(shown && options_.rotationDelay > kMinRotationDelay);
  slowerButton_->setEnabled(shown && options_.rotationDelay < kMaxRotationDelay);
  // The joint plot needs Matrix(1) to be open, and the cutoff button follows it because the value
  // has no use otherwise.
  jointButton_->setEnabled(host_.Matrix(1).Open);
  cutoffButton_->setEnabled(jointButton_->isEnabled());
  cutoffButton_->setText(QString::fromStdString(host_.GraphOptions().VariableCutoff));
  // The stored value is forced into 0 to 2 so that exactly one scaling button is always checked: a
  // stored 7 checks the third, a stored -1 the first.
  const int scaling = std::clamp<int>(host_.GraphOptions().AxisScaling, 0, 2);
  for (int i = 0; i < 3; ++i) scalingButtons_[i]->setChecked(i == scaling);
  UpdateKnobPanel();
}

void TOrdination3DForm::SetHint() {
  // With hints turned off the text is empty, which is how the setting takes effect here.
  paintBoxHint_ = settings_->Graph3DOptions.ShowHints
                      ? QStringLiteral("Click on a point to temporarily show the name")
                      : QString();
}

void TOrdination3DForm::SetRotateHints() {
  // Up and down are two readings of one angle that add up to 360: an xAngle of 30 shows as 30
  // degrees up and 330 degrees down.
  xDownButton_->setToolTip(QStringLiteral("Rotated down %1 degrees").arg(360 - camera_.xAngle));
  xUpButton_->setToolTip(QStringLiteral("Rotated up %1 degrees").arg(camera_.xAngle));
  yRightButton_->setToolTip(QStringLiteral("Rotated right %1 degrees").arg(camera_.yAngle));
  yLeftButton_->setToolTip(QStringLiteral("Rotated left %1 degrees").arg(360 - camera_.yAngle));
  // The stored delay is a step, not a time. TimerInterval turns it into milliseconds, the same
  // conversion used when the timer is set, so the tool tip shows the real interval.
  const QString d =
      QStringLiteral("Current delay: %1 milliseconds").arg(TimerInterval(options_.rotationDelay));
  fasterButton_->setToolTip(QStringLiteral("Faster continuous rotation\n") + d);
  slowerButton_->setToolTip(QStringLiteral("Slower continuous rotation\n") + d);
  // Hidden knobs are left where they are; UpdateKnobPanel sets them when the panel appears. The
  // value labels below are always written.
  if (knobPanel_->isVisible()) {
    hKnob_->SetPosition(camera_.yAngle);
    vKnob_->SetPosition(camera_.xAngle);
  }
  vKnobLabel_->setText(QString::number(camera_.xAngle));
  hKnobLabel_->setText(QString::number(camera_.yAngle));
}

// ---- Rotation ----------------------------------------------------------------------------------

void TOrdination3DForm::PaintOrResize() {
  if (plot_ == PlotKind::None) return;
  // The quadrants are worked out from the new angles with the previous ones as a starting point,
  // then compared with those the scene was last built for.
  quadrants_ = GetQuadrants(camera_, quadrants_);
  const bool same =
      quadrants_.turn == builtQuadrants_.turn && quadrants_.view == builtQuadrants_.view;
  // Drawing the existing scene again is enough while the quadrants stay the same. Once they
  // change, the scene has to be built anew, but only if the Z axis or the backdrop is shown.
  if (same || (!options_.zAxis && !options_.backdrop))
    Draw();
  else
    Rebuild();
}

// Turns the view one step about one axis. Only the sign of the tag counts, and zero goes the
// positive way. The direction is kept in xStep_, so clicking against a running rotation also
// reverses it. The click is dropped while the window is busy or has no plot.
void TOrdination3DForm::XCounterClick(int tag) {
  if (busy_ || plot_ == PlotKind::None) return;
  xStep_ = tag < 0 ? -1 : 1;
  camera_.xAngle = StepAngle(camera_.xAngle, xStep_);
  SetRotateHints();
  PaintOrResize();
}

void TOrdination3DForm::YCounterClick(int tag) {
  if (busy_ || plot_ == PlotKind::None) return;
  yStep_ = tag < 0 ? -1 : 1;
  // The angle must be changed before the hints and the drawing, since both read it from camera_.
  camera_.yAngle = StepAngle(camera_.yAngle, yStep_);
  SetRotateHints();
  PaintOrResize();
}

bool TOrdination3DForm::TimerRunning() const { return timer_->isActive(); }
int TOrdination3DForm::TimerIntervalMs() const { return timer_->interval(); }

// The one place where continuous rotation starts and stops, for the tool bar, the menus and the
// popup. setChecked does not emit clicked, so setting the buttons here cannot call this method
// again.
void TOrdination3DForm::SetContinuous(bool tilt, bool turn) {
  xContinuous_->setChecked(tilt);
  yContinuous_->setChecked(turn);
  const bool run = (tilt || turn) && plot_ != PlotKind::None;
  // The interval is set before the early return, so a changed delay also reaches a timer that is
  // already running.
  timer_->setInterval(TimerInterval(options_.rotationDelay));
  // Nothing more to do when the timer is already in the wanted state, for example when a second
  // axis joins a running rotation: TimerTimer reads both buttons at every tick.
  if (run == timer_->isActive()) return;
  if (run) {
    timer_->start();
  } else {
    timer_->stop();
    // The labels come back with a new build.
    if (!options_.continuousLabeling && plot_ != PlotKind::None) Rebuild();
  }
}

// One step of continuous rotation for each axis whose button is down. A tick that arrives while
// the window is busy is dropped, so steps do not pile up behind slow drawing.
void TOrdination3DForm::TimerTimer() {
  if (busy_ || plot_ == PlotKind::None) return;
  const bool tilt = xContinuous_->isChecked(), turn = yContinuous_->isChecked();
  if (!tilt && !turn) return;
  busy_ = true;
  // Each rotation goes on the way its last step went.
  if (tilt) camera_.xAngle = StepAngle(camera_.xAngle, xStep_);
  if (turn) camera_.yAngle = StepAngle(camera_.yAngle, yStep_);
  // Both angles are changed first, so turning about two axes costs a single drawing per tick.
  SetRotateHints();
  PaintOrResize();
  busy_ = false;
  // Lets waiting clicks and keys through between steps. busy_ is cleared before this, because the
  // handlers would otherwise ignore exactly the input being delivered here.
  QApplication::processEvents();
}

void TOrdination3DForm::CameraTripodClick(int tag) {
  if (busy_ || plot_ == PlotKind::None) return;
  // Panning only shifts the viewport, 10 units a click, so three clicks up add 30. The angles stay
  // as they are, so the scene is drawn again without looking at the quadrants.
  camera_.viewportShift += tag * 10;
  Draw();
}

void TOrdination3DForm::CameraZoomClick(int tag) {
  if (busy_ || plot_ == PlotKind::None) return;
  // Zooming changes only the camera's distance, so like panning it needs a drawing and no new
  // build.
  camera_.distance = ZoomedDistance(camera_.distance, tag);
  Draw();
}

// Moves the delay one step and writes it to the working options and to the settings. The timer
// takes the new interval at once; the tool tips show it, and UpdateButtons greys the button whose
// limit has been reached.
void TOrdination3DForm::RotationDelayClick(int tag) {
  options_.rotationDelay = StepRotationDelay(options_.rotationDelay, tag);
  settings_->Graph3DOptions.RotationDelay = options_.rotationDelay;
  timer_->setInterval(TimerInterval(options_.rotationDelay));
  SetRotateHints();
  UpdateButtons();
}

void TOrdination3DForm::KnobChange(int tag, int value) {
  if (busy_ || plot_ == PlotKind::None) return;
  // The horizontal knob turns about the y axis and the vertical knob about the x axis. The angle
  // is taken as it is and the step directions are left alone, so continuous rotation keeps its
  // way.
  if (tag == 0)
    camera_.yAngle = value;
  else
    camera_.xAngle = value;
  SetRotateHints();
  PaintOrResize();
}

// Carries out an entry of the right-button menu; the tag is its position in the captions of
// PaintBoxMouseUp. An unknown tag returns before anything is drawn.
void TOrdination3DForm::RotationPopupMenuClick(int tag) {
  switch (tag) {
    case 0:
      SetContinuous(false, false);
      break;
    case 1:
    case 2:
      RotationDelayClick(tag == 1 ? -1 : 1);
      break;
    case 3:
      // The start position comes from a default Camera, so it has no second definition here. Only
      // the angle is reset; pan and zoom stay.
      camera_.yAngle = Camera{}.yAngle;
      break;
    case 4:
      camera_.xAngle = Camera{}.xAngle;
      break;
    case 5:
      camera_.xAngle = Camera{}.xAngle;
      camera_.yAngle = Camera{}.yAngle;
      break;
    default:
      return;
  }
  SetRotateHints();
  PaintOrResize();
}

void TOrdination3DForm::ScalingClick(int mode) {
  if (busy_ || plot_ == PlotKind::None) {
    // The clicked button has already flipped itself, so even a refused click must set the three
    // buttons back to the stored mode.
    UpdateButtons();
    return;
  }
  // The order matters: the mode goes into the options, which UpdateButtons reads, and into the
  // graph, whose coordinates are recalculated before the scene is built from them.
  host_.GraphOptions().AxisScaling = mode;
  graph_.AxisScaling = static_cast<graph::AxisScalingMode>(mode);
  graph::RecalcCoordinates(graph_);
  UpdateButtons();
  Rebuild();
}

void TOrdination3DForm::PaintBoxMouseDown(Qt::MouseButton button, int x, int y) {
  // Cleared before the guard below, so a press that is refused leaves no old hit or drag behind.
  // During continuous rotation a right click therefore still opens the menu with its entry for
  // stopping.
  mouseHit_ = false;
  dragging_.reset();
  if (busy_ || timer_->isActive() || scene_.empty || image_.isNull()) return;
  busy_ = true;
  const QSize size = SurfaceSize();
  const Viewport vp = ViewportFor(size.width(), size.height() + ToolbarHeight(), ToolbarHeight(),
                                  camera_.viewportShift);
  // The scene's positions are projected again with the current camera and pan, so the test matches
  // the view as it is now, not as it was when the scene was built.
  const Mat4 mv = ModelView(camera_), pr = Perspective();
  const auto tips = ProjectItems(scene_.tipPositions, mv, pr, vp);
  const auto rows = ProjectItems(scene_.itemPositions[0], mv, pr, vp);
  const auto cols = ProjectItems(scene_.itemPositions[1], mv, pr, vp);
  const std::optional<Hit> hit = HitTest(tips, rows, cols, x, y, size.height());
  // A drag starts only where no point or vector tip was hit, with the left button, and when the
  // settings allow labels to be moved.
  if (!hit && button == Qt::LeftButton && settings_->Graph3DOptions.AdjustableLabels) {
    // A title, vector label or the legend under the mouse: dragged from here.
    const QPoint at(x, y);
    // The legend is tested first and wins over any label beneath it. After that the first label
    // containing the mouse is taken, and labels with an empty key cannot be dragged.
    if (LegendRect().contains(at)) dragging_ = "legend";
    for (const DrawnLabel& l : DrawnLabels())
      if (!dragging_ && !l.key.empty() && l.rect.contains(at)) dragging_ = l.key;
    dragFrom_ = at;
  }
  if (hit) {
    static const auto kTitles = std::to_array<text::SheetText>({"Axis 1", "Axis 2", "Axis 3"});
    if (hit->kind == HitKind::Tip) {
      // The hit counts along the tips as they lie in the scene, which need not be the order of
      // vectors_. vectorOrder leads back to the right vector and its name.
      const int index = scene_.vectorOrder[static_cast<std::size_t>(hit->item)];
      hint_ = vectors_[static_cast<std::size_t>(index)].name;
    } else {
      // A hit that is neither a tip nor a row is a column, so the column points must be present
      // here. The three coordinates are read from slots 1 to 3 of the point, not from 0.
      const auto& list = hit->kind == HitKind::Row ? graph_.RowPoints : *graph_.ColPoints;
      const graph::GraphPoint& p = list[static_cast<std::size_t>(hit->item)];
      hint_ = PointHint(p.Name, {p.Coord[1], p.Coord[2], p.Coord[3]}, kTitles);
    }
    // Remembered for PaintBoxMouseUp, which does not open the rotation menu after a right click on
    // a point.
    mouseHit_ = true;
    QString text = gui::FromWorksheet(hint_);
    // Names may hold carriage returns as line breaks; they become newlines for the text of the
    // hint.
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    clickHint_->Show(text, box_->mapToGlobal(QPoint(x, y)), kClickHintPause);
  }
  busy_ = false;
}

void TOrdination3DForm::FormClick() {
  // Gives the tool bar the focus after a left click in the drawing; without a bar of that name
  // nothing happens.
  if (auto* bar = findChild<QToolBar*>(QStringLiteral("ToolBar")))
    bar->setFocus(Qt::MouseFocusReason);
}

void TOrdination3DForm::PaintBoxMouseUp(Qt::MouseButton button, int x, int y) {
  dragging_.reset();
  if (button == Qt::LeftButton) FormClick();
  SetHint();
  // The menu belongs to a right click on empty space. After a hit the same click has already shown
  // a name.
  if (button != Qt::RightButton || mouseHit_ || plot_ == PlotKind::None) return;
  QMenu popup(this);
  popup.setObjectName(QStringLiteral("RotationPopupMenu"));
  const std::array<const char*, 6> captions{
      "Stop Continuous Rotation ", "Faster Continuous Rotation", "Slower Continuous Rotation",
      "Horizontal Start Position", "Vertical Start Postion",     "Default Start Position"};
  // The index serves as the tag for RotationPopupMenuClick, so captions and cases must keep the
  // same order. The first three entries are greyed when they could do nothing: no rotation to
  // stop, or the delay at its limit.
  for (int i = 0; i < 6; ++i) {
    if (i == 3) popup.addSeparator();
    QAction* a = popup.addAction(QString::fromLatin1(captions[i]));
    connect(a, &QAction::triggered, this, [this, i] { RotationPopupMenuClick(i); });
    if (i == 0) a->setEnabled(timer_->isActive());
    if (i == 1) a->setEnabled(options_.rotationDelay > kMinRotationDelay);
    if (i == 2) a->setEnabled(options_.rotationDelay < kMaxRotationDelay);
  }
  popup.exec(box_->mapToGlobal(QPoint(x, y)));
}

// ---- Groups and the joint plot's cutoff --------------------------------------------------------

void TOrdination3DForm::SelectGroupClick() {
  graph::GraphKit& kit = host_.Kit();
  if (busy_ || !SecondMatchesRows() || !kit.GroupingVariables || kit.GroupingVariables->empty())
    return;
  text::SheetTexts names;
  for (const graph::GroupingVariable& v : *kit.GroupingVariables) names.push_back(v.Name);
  graph::TColorGroupForm form(names, kit.GroupVariable, this);
  if (host_.RunDialog(form) != QDialog::Accepted) return;
  const int chosen = form.ItemIndex();
  // A negative index means no choice was made. The upper test keeps the stored index within the
  // list the form was given.
  if (chosen < 0 || chosen >= static_cast<int>(names.size())) return;
  // Both variables get the choice, so none is left pending. The row colours depend on it and are
  // made before the scene is built again.
  kit.GroupVariable = kit.PendingGroupVariable = chosen;
  MakeRowColours();
  if (plot_ != PlotKind::None) Rebuild();
}

void TOrdination3DForm::VariableCutoffButtonClick() {
  if (busy_) return;
  model::GraphOptionsSection& section = host_.GraphOptions();
  // A copy, because the section is overwritten below and the old cutoff is needed afterwards to
  // see whether it changed.
  const std::string before = section.VariableCutoff;
  graph::TVariableCutoffForm form(
      before, section.VectorScale, graph_.BiplotLines,
      [this](graph::AskKind, const std::string& text) {
        host_.ShowError(text);
        return true;
      },
      this);
  form.setWindowTitle(graph_.BiplotLines ? QStringLiteral("Biplot Cutoff")
                                         : QStringLiteral("Joint Plot Cutoff"));
  if (host_.RunDialog(form) != QDialog::Accepted) return;
  section.VariableCutoff = form.Cutoff();
  section.VectorScale = form.VectorScale();
  UpdateButtons();
  if (plot_ == PlotKind::Joint) {
    // A new cutoff can change which vectors are shown, so the list is made again; if that fails it
    // is emptied, so that vectors chosen by the old cutoff do not stay on screen. A change of the
    // scale alone needs only the new build.
    if (section.VariableCutoff != before && !MakeJointList()) vectors_.clear();
    Rebuild();
  }
}

// Arrows turn and tilt the view by a degree (left and right the way the tool bar's
// left and right buttons and the Orientation menu's Left and Right turn it), + and -
// move the camera in and out.
void TOrdination3DForm::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Left:
      YCounterClick(1);
      break;
    case Qt::Key_Right:
      YCounterClick(-1);
      break;
    case Qt::Key_Up:
      XCounterClick(1);
      break;
    case Qt::Key_Down:
      XCounterClick(-1);
      break;
    case Qt::Key_Plus:
      CameraZoomClick(1);
      break;
    case Qt::Key_Minus:
      CameraZoomClick(-1);
      break;
    default:
      // Other keys go to the base class, so they are not swallowed here.
      QMainWindow::keyPressEvent(event);
  }
}

}  // namespace fw::view3d
