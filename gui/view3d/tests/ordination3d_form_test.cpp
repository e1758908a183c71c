// The 3-D ordination window. Without a display it says that OpenGL is missing and
// closes. Under a virtual X display with Mesa: the rows' colour at the pixels where the
// CPU projection puts them, the frame's colour on its edges and the background
// elsewhere, tick labels at the projected anchors, and joint-plot tips where their
// scores project.
#include "fenwix/view3d/ordination3d_form.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QWindow>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "../../graphs2d/tests/graph_host_fake.h"
#include "fenwix/animation/animated_image.h"
#include "fenwix/animation/animation_viewer.h"
#include "fenwix/animation/qt_picture.h"
#include "fenwix/graph/graph_dialogs.h"
#include "fenwix/graph/output_dialogs.h"
#include "fenwix/graph/picture_output.h"
#include "fenwix/graph/save_names.h"
#include "fenwix/graph/symbol_order_form.h"
#include "fenwix/graph/view_dialogs.h"
#include "fenwix/imaging/animlist.h"
#include "fenwix/imaging/iterator.h"
#include "fenwix/kit/help_key.h"
#include "fenwix/model/paths.h"
#include "fenwix/model/wksheet.h"
#include "fenwix/view3d/animation_form.h"
#include "fenwix/view3d/knob.h"
#include "fenwix/view3d/preferences_form.h"
#include "fw_test.h"
#include "gui_fakes.h"

namespace fw::view3d {
namespace {

using graph::FakeHost;
using graph::FakeMatrices;
using graph::MatrixWhich;

bool HaveTool(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

struct Window3D {
  fwtest::TempDir dir;
  FakeHost host;
  FakeMatrices matrices;
  graph::GraphKit& kit = host.BindMatrices(&matrices);
  model::Graph3DSection settings;
  model::TAnimatedGifOptions gif;
  std::unique_ptr<TOrdination3DForm> form;
  explicit Window3D(const std::string& rows) {
    graph::app();
    fwtest::writeFile(dir / "GRAPHROW.GPH", rows);
    host.rowFile = (dir / "GRAPHROW.GPH").string();
    host.folder = dir.path().string() + "/";
    host.section.AxisScaling = 0;  // raw scores: the working coordinates are the file's
    form = std::make_unique<TOrdination3DForm>(host, &settings, &gif);
    form->resize(640, 560);
  }
  void show() {
    form->show();
    QApplication::processEvents();
  }
};

const std::string kRows =
    graph::header("NMS of gradients", 4) + graph::pointLine("S1", {1.0, 2.0, -1.0}) +
    graph::pointLine("S2", {-1.0, 0.5, 0.0}) + graph::pointLine("S3", {0.5, -1.5, 2.0}) +
    graph::pointLine("S4", {-0.5, -1.0, 3.0});

TEST(NoDisplay, OpeningTheWindowSaysOpenGlIsMissingAndCloses) {
  Window3D w(kRows);
  w.show();
  ASSERT_EQ(w.host.errors.size(), 1u);
  EXPECT_NE(w.host.errors[0].find("The 3D graph needs OpenGL"), std::string::npos);
  QApplication::processEvents();
  EXPECT_FALSE(w.form->isVisible());
  EXPECT_FALSE(w.form->GLReady());
  w.form->ScatterPlotClick();  // nothing to draw with: no crash, nothing shown
  EXPECT_EQ(w.form->Plot(), PlotKind::None);
}

// The colour within a pixel of a window position (y from the bottom).
bool ColourNear(const QImage& img, const WindowPoint& at, Color c) {
  const int x = static_cast<int>(at.x), y = img.height() - 1 - static_cast<int>(at.y);
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const int px = x + dx, py = y + dy;
      if (px < 0 || py < 0 || px >= img.width() || py >= img.height()) continue;
      if (graph::pixel(img, px, py) == c) return true;
    }
  return false;
}

Viewport ViewportOf(const TOrdination3DForm& f) {
  const QSize s = f.SurfaceSize();
  return ViewportFor(s.width(), s.height() + f.ToolbarHeight(), f.ToolbarHeight(),
                     f.View().viewportShift);
}

TEST(Gl, RowsFrameAndBackgroundWhereTheProjectionPutsThem) {
  Window3D w(kRows);
  w.show();
  ASSERT_TRUE(w.host.errors.empty()) << w.host.errors[0];
  ASSERT_TRUE(w.form->GLReady());
  w.form->ScatterPlotClick();
  const QImage img = w.form->Picture();
  ASSERT_FALSE(img.isNull());
  ASSERT_EQ(img.size(), w.form->SurfaceSize());
  if (const char* a = std::getenv("FW_ARTIFACTS")) {
    std::filesystem::create_directories(a);
    w.form->Composed().save(QString::fromStdString(std::string(a) + "/view3d_scatter.png"));
  }
  const Scene& s = w.form->CurrentScene();
  const Mat4 mv = ModelView(w.form->View()), pr = Perspective();
  const Viewport vp = ViewportOf(*w.form);
  const View3DOptions& o = w.form->Options();
  const Color rowColour = CodeColour(o.colorSymbolsRow, o.background);
  const auto items = ProjectItems(s.itemPositions[0], mv, pr, vp);
  ASSERT_EQ(items.size(), 4u);
  for (const auto& it : items) EXPECT_TRUE(ColourNear(img, it.at, rowColour)) << it.item;
  // The middle of the front bottom edge is frame, the image's corner background.
  const Color frame = CodeColour(o.colorFrame, o.background);
  const Vec3 a = s.tickAnchors[0].front(), b = s.tickAnchors[0].back();
  const Vec3 mid{(a.x + b.x) / 2, -1, 1};
  auto m = Project(mid, mv, pr, vp);
  ASSERT_TRUE(m);
  EXPECT_TRUE(ColourNear(img, *m, frame));
  EXPECT_EQ(graph::pixel(img, 2, 2), BackgroundColour(o.background));
  // Tick labels: the front and right sides at the default angles, at their anchors.
  int front = 0, right = 0;
  for (const auto& t : w.form->Texts()) {
    front += t.anchorRow == 0;
    right += t.anchorRow == 3;
    EXPECT_NE(t.anchorRow, 1);
    EXPECT_NE(t.anchorRow, 2);
  }
  EXPECT_GT(front, 0);
  EXPECT_GT(right, 0);
  // The composed picture carries the texts: it differs from the bare one.
  EXPECT_NE(w.form->Composed(), img);
}

TEST(Gl, JointPlotTipsWhereTheirScoresProject) {
  Window3D w(kRows);
  w.host.second = true;
  w.host.secondRows = 4;
  // depth follows axis 1 exactly; elev against axis 2; group is categorical.
  w.matrices.set(MatrixWhich::Second, {"depth", "elev", "group"}, "QQC",
                 {{1.0f, 1, 1}, {-1.0f, 2, 1}, {0.5f, 0, 2}, {-0.5f, 5, 2}});
  w.show();
  ASSERT_TRUE(w.form->GLReady());
  w.form->JointPlotClick();
  ASSERT_EQ(w.form->Plot(), PlotKind::Joint);
  const Scene& s = w.form->CurrentScene();
  ASSERT_FALSE(s.tipPositions.empty());
  const Mat4 mv = ModelView(w.form->View()), pr = Perspective();
  const Viewport vp = ViewportOf(*w.form);
  const View3DOptions& o = w.form->Options();
  const Color joint = CodeColour(o.colorJointPlots, o.background);
  for (const auto& tip : ProjectItems(s.tipPositions, mv, pr, vp))
    EXPECT_TRUE(ColourNear(w.form->Picture(), tip.at, joint)) << tip.item;
  // depth correlates 1 with axis 1: half the cube's width from the centroid.
  EXPECT_NEAR(s.tipPositions[0].x - s.origin.x, 1.0f, 1e-4);
  bool labelled = false;
  for (const auto& t : w.form->Texts())
    labelled |= t.role == TextRole::JointLabel && t.text == "depth";
  EXPECT_TRUE(labelled);
}

// ---- Without a display: the knob widget and the preferences dialog ------------------------------

void Mouse(QWidget* w, QEvent::Type type, QPoint at) {
  QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)),
                type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// Press at 340 degrees, move through 351 to 0: the knob turns from 350 by 20 to 10.
int DragKnob(TmKnob& k, std::vector<int>* reported) {
  if (reported) k.changed = [reported](int v) { reported->push_back(v); };
  Mouse(&k, QEvent::MouseButtonPress, {23, 11});
  Mouse(&k, QEvent::MouseMove, {27, 10});
  Mouse(&k, QEvent::MouseMove, {30, 10});
  Mouse(&k, QEvent::MouseButtonRelease, {30, 10});
  return k.Position();
}

TEST(NoDisplayKnob, DragWrapsAndReportsOnlyDraggedChanges) {
  graph::app();
  TmKnob k;
  ASSERT_EQ(k.size(), QSize(60, 60));
  std::vector<int> reported;
  k.SetPosition(350);  // from code: nothing reported
  EXPECT_EQ(DragKnob(k, &reported), 10);
  EXPECT_EQ(reported, (std::vector<int>{1, 10}));
  k.SetAllowUserDrag(false);
  reported.clear();
  EXPECT_EQ(DragKnob(k, &reported), 10);
  EXPECT_TRUE(reported.empty());
}

TEST(NoDisplayPreferences, NothingToPlotKeepsTheDialogOpenAndOkStoresTheDelay) {
  Window3D w(kRows);
  TOrdination3DGraphOptionsForm f(*w.form, w.host, w.settings, 0);
  EXPECT_EQ(f.RotationDelayLabel->text(), "40 milliseconds");
  f.RotationDelayTrackBar->setValue(25);
  EXPECT_EQ(f.RotationDelayLabel->text(), "500 milliseconds");
  f.RotationDelayTrackBar->setValue(1);
  EXPECT_EQ(f.RotationDelayLabel->text(), "20 milliseconds");
  // No column file: column points are disabled, so unchecking the rows leaves nothing.
  EXPECT_FALSE(f.Check("PlotPointsColCheckBox")->isEnabled());
  f.Check("PlotPointsRowCheckBox")->setChecked(false);
  f.Pages()->setCurrentIndex(2);
  f.done(QDialog::Accepted);
  ASSERT_EQ(w.host.errors.size(), 1u);
  EXPECT_EQ(w.host.errors[0], "Nothing to plot. Please check Plot Points.");
  EXPECT_EQ(f.Pages()->currentIndex(), 0);
  EXPECT_EQ(w.settings.Graph3DOptions.RotationDelay, 2);  // nothing stored
  f.Check("PlotPointsRowCheckBox")->setChecked(true);
  f.Background()->button(2)->setChecked(true);
  // The groups' colours on the background chosen here; none without colour coding.
  int background = -1;
  w.host.dialogScript = [&](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), "Groups Colors");
    background = dynamic_cast<graph::TLegendSymbolOrderForm&>(d).BackgroundIndex();
    return static_cast<int>(QDialog::Rejected);
  };
  auto* colors = f.findChild<QPushButton*>("GroupsSymbolOrderButton");
  ASSERT_NE(colors, nullptr);
  colors->click();
  EXPECT_EQ(background, 2);
  f.Check("ColorCodeCheckBox")->click();
  EXPECT_FALSE(colors->isEnabled());
  EXPECT_FALSE(f.Check("ShowLegendCheckBox")->isEnabled());
  f.done(QDialog::Accepted);
  EXPECT_EQ(w.settings.Graph3DOptions.RotationDelay, 1);
  EXPECT_EQ(w.settings.Graph3DOptions.ThreeDColor, 2);
}

// Each "Show arrowheads" sits in the group that names its lines, with its size and symbol;
// the colour buttons sit in the line, symbol and frame groups.
TEST(NoDisplayPreferences, StylesGroupsNameWhatTheirControlsEdit) {
  Window3D w(kRows);
  TOrdination3DGraphOptionsForm f(*w.form, w.host, w.settings, 1);
  const std::array<std::array<const char*, 4>, 2> heads{
      {{"JointPlotArrowheadsGroupBox", "Joint Plot Arrowheads", "JointPlotArrowheadsCheckBox",
        "JointPlotArrowheadsSpinEdit"},
       {"ColumnLinesArrowheadsGroupBox", "Column Lines Arrowheads", "ColumnLinesArrowheadsCheckBox",
        "ColumnLinesArrowheadsSpinEdit"}}};
  for (const auto& [name, title, check, spin] : heads) {
    auto* box = f.findChild<QGroupBox*>(name);
    ASSERT_NE(box, nullptr) << name;
    EXPECT_EQ(box->title(), title);
    ASSERT_NE(box->findChild<QCheckBox*>(check), nullptr) << check;
    EXPECT_EQ(box->findChild<QCheckBox*>(check)->text(), "Show arrowheads");
    EXPECT_NE(box->findChild<QSpinBox*>(spin), nullptr) << spin;
    EXPECT_EQ(box->findChildren<QRadioButton*>().size(), 2);
  }
  const std::array<std::pair<const char*, const char*>, 5> colours{
      {{"ColorSymbolsRowButton", "Symbol Colors"},
       {"ColorSymbolsColButton", "Symbol Colors"},
       {"ColorJointPlotsButton", "Line Colors"},
       {"ColorColumnsButton", "Line Colors"},
       {"ColorFrameButton", "Frame Color"}}};
  for (const auto& [button, group] : colours) {
    auto* b = f.findChild<QWidget*>(button);
    ASSERT_NE(b, nullptr) << button;
    auto* box = qobject_cast<QGroupBox*>(b->parentWidget());
    ASSERT_NE(box, nullptr) << button;
    EXPECT_EQ(box->title(), group) << button;
  }
}

// The cutoff is held as the user types it, in the locale's decimal separator, and written
// with a point whatever the locale.
TEST(NoDisplayPreferences, Op3FilesHoldTheSharedGraphOptions) {
  Window3D w(kRows);
  const std::string cutoff = std::string(1, fw::model::LocaleDecimalSeparator()) + "350";
  w.host.section.VariableCutoff = cutoff;
  w.host.section.VectorScale = 150;
  w.host.answers = {(w.dir / "mine").string()};
  w.form->SavePreferencesAs1Click();
  ASSERT_EQ(w.host.requests.size(), 1u);
  EXPECT_EQ(w.host.requests[0].Title, "Save Preferences File As");
  EXPECT_EQ(w.host.requests[0].FileName, "Graph5.op3");
  EXPECT_EQ(w.host.requests[0].Filter, "Graph 3D option file (*.op3)|*.op3");
  ASSERT_TRUE(std::filesystem::exists(w.dir / "mine.op3"));
  EXPECT_NE(fwtest::readFile(w.dir / "mine.op3").find("[Graph Options]"), std::string::npos);
  EXPECT_NE(fwtest::readFile(w.dir / "mine.op3").find("Variable Cutoff=.350"), std::string::npos);
  w.host.section = {};
  w.host.answers = {(w.dir / "mine.op3").string()};
  w.form->OpenPreferences1Click();
  EXPECT_EQ(w.host.section.VariableCutoff, cutoff);
  EXPECT_EQ(w.host.section.VectorScale, 150);
}

// The picture's hint is off when the window opens; a click (or a plot, below) sets it by
// "Show Hints".
TEST(NoDisplay, ThePictureHintFollowsShowHints) {
  Window3D w(kRows);
  EXPECT_TRUE(w.form->PaintBoxHint().isEmpty());
  w.form->PaintBoxMouseUp(Qt::LeftButton, 5, 5);
  EXPECT_EQ(w.form->PaintBoxHint(), "Click on a point to temporarily show the name");
  w.settings.Graph3DOptions.ShowHints = false;
  w.form->UpdatePreferences();
  EXPECT_TRUE(w.form->PaintBoxHint().isEmpty());
  w.form->PaintBoxMouseUp(Qt::LeftButton, 5, 5);
  EXPECT_TRUE(w.form->PaintBoxHint().isEmpty());
}

// Without a printer the Print button and item, Print Setup and Page Setup are grey, and
// Page Setup asks nothing; with one its dialog stores the page placement on OK.
TEST(NoDisplay, ThePrinterCommandsNeedAPrinter) {
  for (const bool printer : {false, true}) {
    Window3D w(kRows);
    w.host.printer = printer;
    w.form->UpdatePreferences();
    EXPECT_FALSE(w.form->findChild<QToolButton*>("PrintSpeedButton")->isEnabled());  // no plot
    EXPECT_EQ(w.form->findChild<QAction*>("PrintSetup1")->isEnabled(), printer);
    EXPECT_EQ(w.form->findChild<QAction*>("PageSetup1")->isEnabled(), printer);
    int dialogs = 0;
    w.host.dialogScript = [&dialogs](QDialog& d) {
      ++dialogs;
      auto& f = dynamic_cast<graph::TPageSetupForm&>(d);
      f.PrintScaleSpinEdit->setValue(80);
      return int(QDialog::Accepted);
    };
    w.form->PageSetupClick();
    EXPECT_EQ(dialogs, printer ? 1 : 0);
    EXPECT_EQ(w.host.output.PrintScale, printer ? 80 : 60);
  }
}

// ---- Under a virtual display: rotation, output and the recorder --------------------------------

struct Shown3D : Window3D {
  explicit Shown3D(const std::string& rows = kRows) : Window3D(rows) {
    form->resize(420, 380);
    show();
    EXPECT_TRUE(form->GLReady());
    form->ScatterPlotClick();
  }
};

// F1 in the window opens its page, as Help > Contents does; in the recorder's dialog, the
// program's key for every dialog with a Help button opens the recorder's page.
TEST(Gl, F1AndContentsOpenTheWindowsPageAndTheRecordersItsOwn) {
  Shown3D w;
  w.form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.form.get(), fwtest::kHangLimitMs));
  QTest::keyClick(w.form.get(), Qt::Key_F1);
  w.form->findChild<QAction*>("Contents1")->trigger();
  EXPECT_EQ(w.host.helpAsked, (std::vector<int>{18, 18}));

  gui::HelpKeys keys(nullptr);
  w.host.helpAsked.clear();
  w.host.answers = {(w.dir / "help.gif").string()};
  w.host.dialogScript = [](QDialog& d) {
    EXPECT_TRUE(fwgui::PressKey(d, Qt::Key_F1));
    d.hide();
    return int(QDialog::Rejected);
  };
  w.form->SaveAnimatedGifAsClick();
  EXPECT_EQ(w.host.helpAsked, std::vector<int>{34});
}

TEST(Gl, StepsAndTheTimerPassThroughZeroAnd360) {
  Shown3D w;
  ASSERT_EQ(w.form->Plot(), PlotKind::Scatter);
  EXPECT_EQ(w.form->View().yAngle, 45);
  w.form->View().yAngle = 1;
  w.form->YCounterClick(-1);
  EXPECT_EQ(w.form->View().yAngle, 0);
  w.form->SetContinuous(false, true);
  EXPECT_TRUE(w.form->TimerRunning());
  EXPECT_EQ(w.form->TimerIntervalMs(), 40);
  // The steps below are taken by hand: the real timer is held, or on a slow machine it
  // would step once more inside a step's own event processing.
  w.form->findChild<QTimer*>("Timer")->stop();
  w.form->TimerTimer();
  EXPECT_EQ(w.form->View().yAngle, 359);
  w.form->YCounterClick(1);
  EXPECT_EQ(w.form->View().yAngle, 360);
  w.form->TimerTimer();
  EXPECT_EQ(w.form->View().yAngle, 1);
  w.form->SetContinuous(false, false);
  EXPECT_FALSE(w.form->TimerRunning());
  // Zoom stops at the centre; the arrows and the knobs turn the view too.
  for (int i = 0; i < 40; ++i) w.form->CameraZoomClick(1);
  EXPECT_EQ(w.form->View().distance, 0.0f);
  const int tilt = w.form->View().xAngle;
  QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
  QApplication::sendEvent(w.form.get(), &up);
  EXPECT_EQ(w.form->View().xAngle, tilt + 1);
  // Left is one way whichever control says it: the tool bar's button, the menu, the key.
  const int turn = w.form->View().yAngle;
  w.form->findChild<QToolButton*>("YRotateClockwiseSpeedButton")->click();
  const int byButton = w.form->View().yAngle;
  EXPECT_NE(byButton, turn);
  w.form->View().yAngle = turn;
  w.form->findChild<QAction*>("YCounterClockwise1")->trigger();
  EXPECT_EQ(w.form->View().yAngle, byButton);
  w.form->View().yAngle = turn;
  QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
  QApplication::sendEvent(w.form.get(), &left);
  EXPECT_EQ(w.form->View().yAngle, byButton);
  // A click hands the keyboard to the tool bar, and the keys still turn the view from there.
  w.form->FormClick();
  auto* bar = w.form->findChild<QToolBar*>("ToolBar");
  ASSERT_NE(bar, nullptr);
  w.form->View().yAngle = turn;
  QKeyEvent leftOnBar(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
  QApplication::sendEvent(bar, &leftOnBar);
  EXPECT_EQ(w.form->View().yAngle, byButton);
  ASSERT_TRUE(w.form->KnobPanel()->isVisible());
  w.form->HorizontalKnob()->SetPosition(350);
  EXPECT_EQ(DragKnob(*w.form->HorizontalKnob(), nullptr), 10);
  EXPECT_EQ(w.form->View().yAngle, 10);
  EXPECT_EQ(w.form->findChild<QLabel*>("HorizonalKnobLabel")->text(), "10");
}

QAction* MenuItem(const TOrdination3DForm& f, const char* name) {
  return f.findChild<QAction*>(QString::fromLatin1(name));
}

// Items that need a picture wait for a plot; the score items name the main matrix's
// entities; the species items need a column file; a knob turn updates the buttons' hints.
TEST(Gl, MenusFollowThePlotAndNameTheEntities) {
  Window3D w(kRows);
  w.host.printer = true;
  w.show();
  ASSERT_TRUE(w.form->GLReady());
  for (const char* name : {"SaveGraphAs1", "SaveAnimatedGifAs1", "Print1"})
    EXPECT_FALSE(MenuItem(*w.form, name)->isEnabled()) << name;
  EXPECT_FALSE(w.form->findChild<QToolButton*>("PrintSpeedButton")->isEnabled());
  EXPECT_FALSE(w.form->findChild<QMenu*>("Orientation1")->menuAction()->isEnabled());
  EXPECT_TRUE(w.form->PaintBoxHint().isEmpty());
  w.form->ScatterPlotClick();
  EXPECT_EQ(w.form->PaintBoxHint(), "Click on a point to temporarily show the name");
  for (const char* name : {"SaveGraphAs1", "SaveAnimatedGifAs1", "Print1"})
    EXPECT_TRUE(MenuItem(*w.form, name)->isEnabled()) << name;
  EXPECT_TRUE(w.form->findChild<QToolButton*>("PrintSpeedButton")->isEnabled());
  EXPECT_TRUE(w.form->findChild<QMenu*>("Orientation1")->menuAction()->isEnabled());
  emit w.form->findChild<QMenu*>("File1")->aboutToShow();
  EXPECT_EQ(MenuItem(*w.form, "Rows1")->text(), "&Rows: Stands");
  EXPECT_EQ(MenuItem(*w.form, "Cols1")->text(), "&Cols: Species");
  EXPECT_FALSE(MenuItem(*w.form, "Cols1")->isEnabled());
  emit w.form->findChild<QMenu*>("Graph1")->aboutToShow();
  EXPECT_EQ(MenuItem(*w.form, "SpeciesAsPoints1")->text(), "Species As Poin&ts");
  EXPECT_FALSE(MenuItem(*w.form, "SpeciesAsPoints1")->isEnabled());
  w.form->KnobChange(1, 30);
  EXPECT_EQ(w.form->findChild<QToolButton*>("XRotateClockwiseSpeedButton")->toolTip(),
            "Rotated up 30 degrees");
  EXPECT_EQ(w.form->findChild<QToolButton*>("XRotateCounterSpeedButton")->toolTip(),
            "Rotated down 330 degrees");
}

TEST(Gl, WithoutZAxisAndBackdropRotationNeverRebuilds) {
  Shown3D w;
  w.settings.Graph3DOptions.ZAxis = false;
  w.settings.Graph3DOptions.Backdrop = false;
  w.form->UpdatePreferences();
  const int builds = w.form->BuildCount();
  for (int i = 0; i < 180; ++i) w.form->YCounterClick(1);
  EXPECT_EQ(w.form->BuildCount(), builds);
  w.settings.Graph3DOptions.ZAxis = true;
  w.form->UpdatePreferences();
  const int again = w.form->BuildCount();
  for (int i = 0; i < 180; ++i) w.form->YCounterClick(1);
  EXPECT_GT(w.form->BuildCount(), again);  // the quadrants changed: new frames
}

TEST(Gl, AClickOnAProjectedPointNamesIt) {
  Shown3D w;
  const Scene& s = w.form->CurrentScene();
  const auto items = ProjectItems(s.itemPositions[0], ModelView(w.form->View()), Perspective(),
                                  ViewportOf(*w.form));
  ASSERT_FALSE(items.empty());
  const ScreenItem& it = items.front();
  const int h = w.form->SurfaceSize().height();
  w.form->PaintBoxMouseDown(Qt::LeftButton, static_cast<int>(it.at.x) + 3,
                            h - static_cast<int>(it.at.y) - 2);
  ASSERT_TRUE(w.form->MouseHit());
  const graph::GraphPoint& p = w.form->Ordination().RowPoints[static_cast<std::size_t>(it.item)];
  EXPECT_EQ(w.form->LastHint(), PointHint(p.Name, {p.Coord[1], p.Coord[2], p.Coord[3]},
                                          {"Axis 1", "Axis 2", "Axis 3"}));
  EXPECT_EQ(w.form->LastHint().bytes().rfind(p.Name.bytes() + "\rAxis 1: ", 0), 0u);
  w.form->PaintBoxMouseDown(Qt::LeftButton, 1, 1);  // the corner: nothing
  EXPECT_FALSE(w.form->MouseHit());
  // A click of the mouse: the name is on the screen once the button is up (the release
  // hands the keyboard to the tool bar, which takes no hint away).
  auto* box = w.form->findChild<QWidget*>("Ordination3DPaintBox");
  ASSERT_NE(box, nullptr);
  QTest::mouseClick(box, Qt::LeftButton, {},
                    QPoint(static_cast<int>(it.at.x) + 3, h - static_cast<int>(it.at.y) - 2));
  ASSERT_TRUE(w.form->MouseHit());
  QApplication::processEvents();
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text().toStdString().rfind(p.Name.bytes() + "\nAxis 1: ", 0), 0u);
}

TEST(Gl, TwoHundredPercentBitmapIsTwiceTheSizeAndTheWindowKeepsItsPicture) {
  Shown3D w;
  const QImage before = w.form->Picture();
  w.host.output.ResolutionScale = 200;
  w.host.yesNo = {true};  // continue without the labels
  const std::string file = (w.dir / "view.bmp").string();
  w.host.answers = {file};
  w.form->SaveGraphAsClick();
  ASSERT_EQ(w.host.questions.size(), 1u);
  EXPECT_EQ(w.host.questions[0],
            "Saving the 3D graph with resolution greater than 100%\rwill not include any graph "
            "labels or the legend.\rDo you want to continue at the current resolution of 200%?");
  QImage saved(QString::fromStdString(file));
  ASSERT_FALSE(saved.isNull());
  EXPECT_EQ(saved.size(), 2 * w.form->SurfaceSize());
  EXPECT_EQ(w.form->Picture(), before);
  if (const char* a = std::getenv("FW_ARTIFACTS"))
    saved.save(QString::fromStdString(std::string(a) + "/view3d_200.png"));
  // Black and white: nothing but the two colours; No to the question saves nothing.
  w.settings.Graph3DOptions.SaveBW = true;
  w.host.yesNo = {true};
  w.form->SaveGraphClick();
  const QImage bw = QImage(QString::fromStdString(file)).convertToFormat(QImage::Format_RGB32);
  bool two = true, black = false;
  for (int y = 0; y < bw.height(); y += 3)
    for (int x = 0; x < bw.width(); x += 3) {
      const QRgb c = bw.pixel(x, y) & 0xFFFFFF;
      two &= c == 0 || c == 0xFFFFFF;
      black |= c == 0;
    }
  EXPECT_TRUE(two);
  EXPECT_TRUE(black);
  std::filesystem::remove(file);
  w.host.yesNo = {false};
  w.form->SaveGraphClick();
  EXPECT_FALSE(std::filesystem::exists(file));
  // At 100 % the picture as shown, labels included.
  w.host.output.ResolutionScale = 100;
  w.settings.Graph3DOptions.SaveBW = false;
  w.form->SaveGraphClick();
  EXPECT_EQ(QImage(QString::fromStdString(file)).convertToFormat(QImage::Format_RGB32),
            w.form->Composed());
}

// Save Graph As writes the type its name says: a metafile name is refused with the offer
// to choose again and nothing is written under it; a JPEG name under the bitmap type
// gives a JPEG, a bitmap name under the JPEG type a bitmap, and Save Graph keeps the type.
TEST(Gl, SaveGraphAsWritesTheTypeItsNameSays) {
  Shown3D w;
  const std::string emf = (w.dir / "pic.emf").string(), jpg = (w.dir / "pic.jpg").string(),
                    bmp = (w.dir / "pic.bmp").string();
  const auto starts = [](const std::string& file, const std::string& signature) {
    return fwtest::readFile(file).substr(0, signature.size()) == signature;
  };
  w.host.answers = {emf, jpg};
  w.host.chosenTypes = {0, 0};
  w.host.yesNo = {true};
  w.form->SaveGraphAsClick();
  ASSERT_EQ(w.host.questions.size(), 1u);
  EXPECT_EQ(w.host.questions[0], emf + graph::kBitmapsOnlyMessage);
  EXPECT_EQ(w.host.requests[0].Filter, "Bitmap (*.bmp)|*.bmp|JPEG (*.jpg)|*.jpg");
  EXPECT_FALSE(std::filesystem::exists(emf));
  EXPECT_TRUE(starts(jpg, "\xFF\xD8\xFF"));
  EXPECT_EQ(w.form->GraphFileName(), jpg);
  std::filesystem::remove(jpg);
  w.form->SaveGraphClick();
  EXPECT_TRUE(starts(jpg, "\xFF\xD8\xFF"));

  w.host.answers = {bmp};
  w.host.chosenTypes = {1};
  w.form->SaveGraphAsClick();
  EXPECT_EQ(w.host.requests.back().FilterIndex, 1);  // JPEG, as last saved
  EXPECT_TRUE(starts(bmp, "BM"));
  EXPECT_EQ(QImage(QString::fromStdString(bmp)).convertToFormat(QImage::Format_RGB32),
            w.form->Composed());
  // No to the refusal: nothing is written, the last file stays the one saved.
  w.host.answers = {emf};
  w.host.yesNo = {false};
  w.form->SaveGraphAsClick();
  EXPECT_FALSE(std::filesystem::exists(emf));
  EXPECT_EQ(w.form->GraphFileName(), bmp);
  EXPECT_TRUE(w.host.errors.empty());
}

// Every save of the window chosen over a file the program holds is refused and leaves it
// byte for byte; a picture name completed after the dialog is asked about when it exists.
TEST(Gl, EverySaveOverAHeldFileIsRefusedAndLeavesItWhole) {
  struct Case {
    const char* command;
    void (TOrdination3DForm::*run)();
    const char* target;
  };
  const Case cases[] = {
      {"picture over the main matrix", &TOrdination3DForm::SaveGraphAsClick, "main.wk1"},
      {"preferences over the second matrix", &TOrdination3DForm::SavePreferencesAs1Click,
       "env.wk1"},
      {"animated GIF over the project", &TOrdination3DForm::SaveAnimatedGifAsClick, "study.prj"},
  };
  const auto prepare = [](Shown3D& w) {
    for (const char* f : {"main.wk1", "env.wk1", "study.prj"})
      fwtest::writeFile(w.dir / f, std::string("the bytes of ") + f);
    w.host.mainFile = (w.dir / "main.wk1").string();
    w.host.second = true;
    w.host.secondFile = (w.dir / "env.wk1").string();
    w.host.held = {(w.dir / "study.prj").string()};
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    Shown3D w;
    prepare(w);
    const std::string target = (w.dir / c.target).string();
    w.host.answers = {target, std::nullopt};
    (w.form.get()->*c.run)();
    EXPECT_EQ(w.host.reservedAsked, std::vector<std::string>{model::FileInUseMessage(target)});
    EXPECT_TRUE(w.host.replaceAsked.empty());  // refused before the dialog asks to replace it
    EXPECT_EQ(w.host.requests.size(), 2u);
    EXPECT_EQ(fwtest::readFile(target), std::string("the bytes of ") + c.target);
  }
  for (const int tag : {0, 1}) {
    SCOPED_TRACE(tag == 0 ? "scores as text" : "scores as a spreadsheet");
    Shown3D w;
    prepare(w);
    const std::string target = (w.dir / "main.wk1").string();
    w.host.answers = {target, std::nullopt};
    if (tag == 0)
      w.form->SaveScoresAsTextFileClick(0);
    else
      w.form->SaveAsSpreadsheetClick(0);
    EXPECT_EQ(w.host.reservedAsked, std::vector<std::string>{model::FileInUseMessage(target)});
    EXPECT_TRUE(w.host.replaceAsked.empty());
    EXPECT_EQ(fwtest::readFile(target), "the bytes of main.wk1");
  }
  // "fig.png" typed under the bitmap type: fig.png.bmp exists; No keeps it, Yes writes it.
  for (const bool replace : {false, true}) {
    Shown3D w;
    const std::string completed = (w.dir / "fig.png.bmp").string();
    fwtest::writeFile(completed, "an older picture");
    w.host.answers = {(w.dir / "fig.png").string(), std::nullopt};
    w.host.chosenTypes = {0, 0};
    w.host.yesNo = {replace};
    w.form->SaveGraphAsClick();
    EXPECT_EQ(w.host.questions, std::vector<std::string>{graph::ReplaceQuestion(completed)});
    if (replace) {
      EXPECT_EQ(w.form->GraphFileName(), completed);
      EXPECT_EQ(fwtest::readFile(completed).substr(0, 2), "BM");
    } else {
      EXPECT_EQ(fwtest::readFile(completed), "an older picture");
    }
  }
}

// The score text of the rows as worked out by hand from the file's raw scores, written the
// same with a comma-decimal locale in force.
TEST(Gl, RowScoresTextIsTheSameInAGermanLocale) {
  Shown3D w;
  const std::string expected =
      "NMS of gradients\r\n"
      "     4\r\n"
      "S1           1.00000     2.00000    -1.00000\r\n"
      "S2          -1.00000      .50000      .00000\r\n"
      "S3            .50000    -1.50000     2.00000\r\n"
      "S4           -.50000    -1.00000     3.00000\r\n";
  const std::string c = (w.dir / "c.gph").string(), de = (w.dir / "de.gph").string();
  w.host.answers = {c};
  w.form->SaveScoresAsTextFileClick(0);
  EXPECT_EQ(w.host.requests.back().Title, "Save Stands Scores As");
  const std::string oldC = std::setlocale(LC_ALL, nullptr);
  const QLocale oldQ;
  const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  w.host.answers = {de};
  w.form->SaveScoresAsTextFileClick(0);
  std::setlocale(LC_ALL, oldC.c_str());
  QLocale::setDefault(oldQ);
  EXPECT_TRUE(german) << "de_DE.UTF-8 is not installed";
  EXPECT_EQ(fwtest::readFile(c), expected);
  EXPECT_EQ(fwtest::readFile(de), expected);
}

// The scores are the file's from the moment the window shows: File > Save Scores As >
// Rows writes them as text and as a worksheet before any plot has been drawn.
TEST(Gl, RowScoresAreSavedBeforeAnyPlotIsDrawn) {
  Window3D w(kRows);
  w.show();
  ASSERT_TRUE(w.form->GLReady());
  ASSERT_EQ(w.form->Plot(), PlotKind::None);
  const std::string text = (w.dir / "rows.gph").string(), sheet = (w.dir / "rows.wk1").string();
  w.host.answers = {text};
  w.form->SaveScoresAsTextFileClick(0);
  EXPECT_EQ(fwtest::readFile(text),
            "NMS of gradients\r\n"
            "     4\r\n"
            "S1           1.00000     2.00000    -1.00000\r\n"
            "S2          -1.00000      .50000      .00000\r\n"
            "S3            .50000    -1.50000     2.00000\r\n"
            "S4           -.50000    -1.00000     3.00000\r\n");
  w.host.answers = {sheet};
  w.host.dialogScript = [](QDialog&) { return static_cast<int>(QDialog::Accepted); };
  w.form->SaveAsSpreadsheetClick(0);
  model::WkSheet back(sheet);
  back.SetupIndex(true);
  ASSERT_FALSE(back.Unreadable);
  EXPECT_EQ(back.Params.NumRows, 4);
  EXPECT_EQ(back.Params.NumCols, 3);
  std::string cell;
  back.GetCell(2, 6, cell, true);  // S3 on axis 2 (the rows start at row 4)
  EXPECT_EQ(QString::fromStdString(cell).toDouble(), -1.5);
  EXPECT_TRUE(w.host.errors.empty());
  ASSERT_EQ(w.form->Plot(), PlotKind::None);
}

TEST(Gl, AddToSecondKeepsEveryOldCellAndMarksOnlyAWrittenFile) {
  Shown3D w;
  w.host.second = true;
  w.host.secondRows = 4;
  w.host.secondFile = (w.dir / "env.wk1").string();
  fwtest::writeFile(w.host.secondFile, graph::PointsSecondSheet({"S1", "S2", "S3", "S4"}));
  model::WkSheet old(w.host.secondFile);
  old.SetupIndex(true);
  ASSERT_FALSE(old.Unreadable);
  std::map<std::pair<int, int>, std::string> oldCells;
  for (int row = 0; row < 8; ++row)
    for (int col = 0; col < 3; ++col) old.GetCell(col, row, oldCells[{col, row}], true);
  w.host.dialogScript = [](QDialog& d) {
    auto& f = dynamic_cast<graph::TSpreadParamsForm&>(d);
    EXPECT_EQ(f.windowTitle(), "env.wk1 Parameters");
    f.XAxisEdit->setText(QStringLiteral("NMS1"));
    return static_cast<int>(QDialog::Accepted);
  };
  // Unsaved edits not settled (the user cancelled): nothing happens.
  w.host.settled = false;
  w.form->AddToSecondClick();
  EXPECT_EQ(w.host.settleAsked, 1);
  EXPECT_FALSE(w.form->AddedToSecond());
  // The working folder cannot take TEMP2.WK1: said so, the matrix as it was, not marked.
  w.host.settled = true;
  const std::string original = fwtest::readFile(w.host.secondFile);
  w.host.folder = (w.dir / "missing" / "").string();
  w.form->AddToSecondClick();
  ASSERT_EQ(w.host.errors.size(), 1u);
  EXPECT_EQ(w.host.errors[0], "File access error TEMP2.WK1");
  EXPECT_EQ(fwtest::readFile(w.host.secondFile), original);
  EXPECT_FALSE(w.form->AddedToSecond());
  w.host.folder = w.dir.path().string() + "/";
  w.form->AddToSecondClick();
  ASSERT_EQ(w.host.errors.size(), 1u) << w.host.errors.back();
  EXPECT_TRUE(w.form->AddedToSecond());
  EXPECT_EQ(w.host.secondRewritten, 1);
  model::WkSheet back(w.host.secondFile);
  back.SetupIndex(true);
  ASSERT_FALSE(back.Unreadable);
  EXPECT_EQ(back.Params.NumCols, 5);
  std::string b;
  for (const auto& [at, text] : oldCells) {
    if (at.second <= 1 && at.first == 0) continue;  // the counts, rewritten
    back.GetCell(at.first, at.second, b, true);
    EXPECT_EQ(b, text) << at.first << "," << at.second;
  }
  back.GetCell(3, 3, b, true);
  EXPECT_EQ(b, "NMS1");
  back.GetCell(5, 2, b, true);
  EXPECT_EQ(b, "Q");
  back.GetCell(3, 4, b, true);
  EXPECT_EQ(QString::fromStdString(b).toDouble(), 1.0);  // S1 on axis 1
  // Once added, the command does nothing for this graph.
  const std::string added = fwtest::readFile(w.host.secondFile);
  w.form->AddToSecondClick();
  EXPECT_EQ(fwtest::readFile(w.host.secondFile), added);
}

// The names typed for the scores reach the worksheets in their own bytes, one a letter, or
// are refused by name (a long one, one the second matrix holds), as in the 2-D window; and
// the window's menus and the save dialog show the accented entity names as typed.
TEST(Gl, TypedAxisNamesReachTheWorksheetInItsSetAndMenusShowAccentedNames) {
  Shown3D w;
  w.host.rowEntity = graph::kAccentedRows;
  w.host.colEntity = graph::kAccentedCols;
  const std::string before = w.host.SecondOnDisk(w.dir.path());
  emit w.form->findChild<QMenu*>("File1")->aboutToShow();
  EXPECT_EQ(MenuItem(*w.form, "Rows1")->text(), QStringLiteral("&Rows: Flächen"));
  EXPECT_EQ(MenuItem(*w.form, "Cols1")->text(), QStringLiteral("&Cols: Espèces"));
  emit w.form->findChild<QMenu*>("Graph1")->aboutToShow();
  EXPECT_EQ(MenuItem(*w.form, "SpeciesAsPoints1")->text(), QStringLiteral("Espèces As Poin&ts"));

  const auto typeNames = [](QString x, QString y, QString z) {
    return [x, y, z](QDialog& d) {
      auto& f = dynamic_cast<graph::TSpreadParamsForm&>(d);
      f.XAxisEdit->setText(x);
      f.YAxisEdit->setText(y);
      f.ZAxisEdit->setText(z);
      f.accept();
      return f.result() == QDialog::Accepted ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
  };
  w.host.dialogScript =
      typeNames(QStringLiteral("Böhm"), QStringLiteral("VeryLongAxisName2"), QStringLiteral("Z"));
  w.form->AddToSecondClick();
  EXPECT_EQ(w.host.errors, std::vector<std::string>{"The name \"VeryLongAxisName2\" has 17 "
                                                    "characters: a worksheet name has at most 8."});
  w.host.errors.clear();
  w.host.dialogScript =
      typeNames(QStringLiteral("Böhm"), QStringLiteral("pH"), QStringLiteral("Axis 3"));
  w.form->AddToSecondClick();
  EXPECT_EQ(w.host.errors,
            std::vector<std::string>{"The name \"pH\" is a column of env.wk1 already."});
  EXPECT_EQ(fwtest::readFile(w.host.secondFile), before);
  EXPECT_FALSE(w.form->AddedToSecond());
  w.host.errors.clear();
  w.host.dialogScript =
      typeNames(QStringLiteral("Böhm"), QStringLiteral("Zürich"), QStringLiteral("Axis 3"));
  w.form->AddToSecondClick();
  ASSERT_TRUE(w.host.errors.empty()) << w.host.errors.front();
  model::WkSheet back(w.host.secondFile);
  back.SetupIndex(true);
  ASSERT_FALSE(back.Unreadable);
  std::string b;
  const std::array<std::string, 3> want{"B\xF6hm", "Z\xFCrich", "Axis 3"};
  for (int a = 0; a < 3; ++a) {
    back.GetCell(3 + a, 3, b, true);
    EXPECT_EQ(b, want[std::size_t(a)]) << a;
  }

  // Save Scores As > Spreadsheet: the title names the entity as typed, the file the bytes.
  const std::string scores = (w.dir / "scores.wk1").string();
  w.host.answers = {scores};
  w.form->SaveAsSpreadsheetClick(0);
  ASSERT_FALSE(w.host.requests.empty());
  EXPECT_EQ(QString::fromUtf8(w.host.requests.back().Title),
            QStringLiteral("Save Flächen Scores As"));
  model::WkSheet sheet(scores);
  sheet.SetupIndex(true);
  ASSERT_FALSE(sheet.Unreadable);
  for (int a = 0; a < 3; ++a) {
    sheet.GetCell(1 + a, 3, b, true);
    EXPECT_EQ(b, want[std::size_t(a)]) << a;
  }
  sheet.GetCell(1, 0, b, true);
  EXPECT_EQ(b,
            "Fl\xE4"
            "chen");
}

// The joint plot shows the added columns at once: the graph's copy of the second matrix is
// read again from its rewritten file (here pH, quantitative, and soil, categorical, then the
// three axes, each correlating 1 with its own axis).
TEST(Gl, AddToSecondShowsTheNewColumnsInTheJointPlotAtOnce) {
  Shown3D w;
  w.host.second = true;
  w.host.secondRows = 4;
  w.host.section.VariableCutoff = ".000";
  w.host.secondFile = (w.dir / "env.wk1").string();
  fwtest::writeFile(w.host.secondFile, graph::PointsSecondSheet({"S1", "S2", "S3", "S4"}));
  w.matrices.setFromFile(MatrixWhich::Second, w.host.secondFile);
  w.host.onSecondRewritten = [&w] {
    w.matrices.setFromFile(MatrixWhich::Second, w.host.secondFile);
  };
  w.form->UpdatePreferences();
  w.form->JointPlotClick();
  ASSERT_EQ(w.form->Plot(), PlotKind::Joint);
  ASSERT_EQ(w.form->CurrentScene().tipPositions.size(), 1u);  // pH
  w.host.dialogScript = [](QDialog&) { return static_cast<int>(QDialog::Accepted); };
  w.form->AddToSecondClick();
  ASSERT_TRUE(w.host.errors.empty()) << w.host.errors.front();
  ASSERT_TRUE(w.form->AddedToSecond());
  EXPECT_EQ(w.kit.MatrixData.front().size(), 5u);
  EXPECT_EQ(w.form->CurrentScene().tipPositions.size(), 4u);
}

// giftext's listing of a file: its lines.
std::vector<std::string> GifText(const std::string& file) {
  std::vector<std::string> lines;
  const std::string cmd = "giftext '" + file + "' 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return lines;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) lines.emplace_back(buf);
  pclose(p);
  return lines;
}

TEST(Gl, RecordingWritesEighteenFramesRestoresTheAnglesAndPlaysInTheViewer) {
  Shown3D w;
  w.form->View().xAngle = 350;
  w.form->View().yAngle = 30;
  w.form->PaintOrResize();
  const std::string file = (w.dir / "turn.gif").string();
  w.host.answers = {file};
  w.host.yesNo = {true};  // view the animation
  int recorders = 0, viewers = 0, playing = 0;
  w.host.dialogScript = [&](QDialog& d) {
    if (auto* r = dynamic_cast<TAnimationForm*>(&d)) {
      ++recorders;
      // The starting position's compass: two sunken bevels, the angles at their ends.
      auto* cross = r->findChild<QWidget*>("StartingPositionCross");
      std::vector<std::string> angles;
      std::vector<QFrame::Shadow> bevels;
      if (cross) {
        for (QLabel* l : cross->findChildren<QLabel*>()) angles.push_back(l->text().toStdString());
        for (QFrame* f : cross->findChildren<QFrame*>(Qt::FindDirectChildrenOnly))
          if (!qobject_cast<QLabel*>(f)) bevels.push_back(f->frameShadow());
      }
      EXPECT_EQ(angles, (std::vector<std::string>{"90", "180", "-90", "0"}));
      EXPECT_EQ(bevels, (std::vector<QFrame::Shadow>{QFrame::Sunken, QFrame::Sunken}));
      if (const char* a = std::getenv("FW_ARTIFACTS"))
        r->grab().save(QString::fromStdString(std::string(a) + "/view3d_recorder.png"));
      EXPECT_EQ(r->XRotationSpinEdit->value(), 350);
      EXPECT_EQ(r->YRotationSpinEdit->value(), 30);
      r->StepsRadioGroup->button(0)->setChecked(true);  // 18
      r->ContinuousLoopCheckBox->setChecked(false);     // play once: loop count 1
      r->FrameDisplayTimeSpinEdit->setValue(20);
      r->YRotationSpinEdit->setValue(45);
      r->accept();
      return r->result();
    }
    auto& v = dynamic_cast<gui::AnimationViewerForm&>(d);
    ++viewers;
    v.show();
    QApplication::processEvents();
    playing = v.animatedImage()->images().count();
    if (const char* a = std::getenv("FW_ARTIFACTS"))
      v.grab().save(QString::fromStdString(std::string(a) + "/view3d_viewer.png"));
    return static_cast<int>(QDialog::Accepted);
  };
  w.form->SaveAnimatedGifAsClick();
  EXPECT_EQ(recorders, 1);
  ASSERT_TRUE(w.host.errors.empty()) << w.host.errors.front();
  ASSERT_EQ(w.host.questions.size(), 1u);
  EXPECT_EQ(w.host.questions[0], file + " creation completed.\rDo you wish to view animation?");
  EXPECT_EQ(viewers, 1);
  EXPECT_EQ(playing, 18);
  EXPECT_EQ(w.gif.GIFFileName, file);
  EXPECT_EQ(w.gif.Steps, 0);
  EXPECT_EQ(w.form->View().xAngle, 350);
  EXPECT_EQ(w.form->View().yAngle, 30);
  // The project's reader.
  img::AnimatedImageList list;
  list.loadFromFile(file);
  ASSERT_EQ(list.count(), 18);
  EXPECT_EQ(list.loopCount(), 1);
  EXPECT_EQ(list.width, w.form->SurfaceSize().width());
  EXPECT_EQ(list.delay(0), 200);
  // giflib's: 18 images, each shown 20 hundredths, and one application block, which is the
  // loop block: "NETSCAPE2.0", sub-block 3 bytes: 1, the loop count low and high.
  const std::vector<std::string> text = GifText(file);
  int images = 0, delays = 0, applications = 0;
  for (const std::string& l : text) {
    images += l.rfind("Image #", 0) == 0;
    delays += l.find("DelayTime: 20") != std::string::npos;
    applications += l.find("application block") != std::string::npos;
  }
  EXPECT_EQ(images, 18) << text.size();
  EXPECT_EQ(delays, 18);
  EXPECT_EQ(applications, 1);
  const std::string bytes = fwtest::readFile(file);
  const std::size_t at = bytes.find("NETSCAPE2.0");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(bytes.substr(at + 11, 5), std::string("\x03\x01\x01\x00\x00", 5));
  // The first frame is the view at the start angles (tilt 350, turn 45).
  w.form->View().yAngle = 45;
  w.form->PaintOrResize();
  const QImage start = w.form->Composed();
  w.form->View().yAngle = 30;
  w.form->PaintOrResize();
  int same = 0, total = 0;
  const QImage first = gui::ImageFromDib(dynamic_cast<const img::Dib&>(list.image(0)));
  for (int y = 0; y < start.height(); y += 4)
    for (int x = 0; x < start.width(); x += 4, ++total)
      same += (start.pixel(x, y) & 0xFFFFFF) == (first.pixel(x, y) & 0xFFFFFF);
  EXPECT_GT(same, total * 9 / 10);
}

// A recording with a transparent background on background `background`, not viewed.
void RecordTransparent(int background) {
  Shown3D w;
  w.settings.Graph3DOptions.ThreeDColor = static_cast<std::uint16_t>(background);
  w.form->UpdatePreferences();
  const Color bg = w.form->CurrentScene().clearColour;
  const std::string file = (w.dir / "clear.gif").string();
  w.host.answers = {file};
  w.host.yesNo = {false};  // not viewed
  int dialogs = 0;
  w.host.dialogScript = [&](QDialog& d) {
    ++dialogs;
    auto& r = dynamic_cast<TAnimationForm&>(d);
    r.StepsRadioGroup->button(0)->setChecked(true);
    r.DirectionRadioGroup->button(2)->setChecked(true);
    r.ResolutionRadioGroup->button(0)->setChecked(true);
    r.TransparentBackgroundCheckBox->setChecked(true);
    r.accept();
    return r.result();
  };
  w.form->SaveAnimatedGifAsClick();
  EXPECT_EQ(dialogs, 1);
  EXPECT_TRUE(w.gif.Transparent);
  EXPECT_EQ(w.gif.Direction, 2);
  img::AnimatedImageList list;
  list.loadFromFile(file);
  ASSERT_EQ(list.count(), 18);
  EXPECT_EQ(list.loopCount(), 0);  // continuous
  for (int f = 0; f < list.count(); ++f) {
    EXPECT_EQ(list.disposal(f), 3) << f;
    EXPECT_TRUE(list.image(f).transparent()) << f;
  }
  int transparent = 0;
  for (const std::string& l : GifText(file))
    transparent += l.find("Transparency on: yes") != std::string::npos;
  EXPECT_EQ(transparent, 18);
  for (int f : {0, 9}) {
    const auto& frame = dynamic_cast<const img::Dib&>(list.image(f));
    EXPECT_EQ(frame.transparentColor(), img::rgbColour(bg.r, bg.g, bg.b)) << f;
    img::DibReader reader(frame);
    long long pixels = 0, clear = 0;
    while (!reader.endOfImage()) {
      int r, g, b;
      while (reader.readPixel(r, g, b)) {
        ++pixels;
        clear += img::rgbColour(r, g, b) == frame.transparentColor();
      }
      reader.nextRow();
    }
    EXPECT_GT(clear * 2, pixels) << f;
  }
}

// On every background (white, black, navy) the background's pixels are the transparent
// ones: the transparent colour is the background and most of each frame shows it.
TEST(Gl, ATransparentRecordingMarksItsBackgroundAndNoOpensNoViewer) {
  for (const int background : {0, 2, 3}) {
    SCOPED_TRACE(background);
    RecordTransparent(background);
  }
}

// While the frames are made the recorder is off the screen and the small abort window is
// the modal one, so the clicks and keys reach it and nothing else. Abort and Esc both stop
// the recording: no file, no question.
TEST(Gl, AbortWritesNoFileAsksNothingAndRestoresTheAngles) {
  enum class Stop { AbortButton, Esc };
  for (const Stop stop : {Stop::AbortButton, Stop::Esc}) {
    Shown3D w;
    const std::string file = (w.dir / "abort.gif").string();
    w.host.answers = {file};
    bool reachable = false, offScreen = false;
    w.host.dialogScript = [&](QDialog& d) {
      auto& r = dynamic_cast<TAnimationForm&>(d);
      r.setWindowModality(Qt::ApplicationModal);
      r.show();
      QApplication::processEvents();
      r.beforeFrame = [&](int frame) {
        if (frame != 2) return;
        QWidget* abort = nullptr;
        for (QWidget* t : QApplication::topLevelWidgets())
          if (t->objectName() == "AbortForm" && t->isVisible()) abort = t;
        ASSERT_NE(abort, nullptr);
        reachable = QGuiApplication::modalWindow() == abort->windowHandle();
        offScreen = !r.isVisible();
        if (stop == Stop::AbortButton)
          abort->findChild<QPushButton*>("Button2")->click();
        else
          QTest::keyClick(abort, Qt::Key_Escape);
      };
      r.accept();
      return r.result();
    };
    w.form->SaveAnimatedGifAsClick();
    const int k = static_cast<int>(stop);
    EXPECT_TRUE(reachable) << k;
    EXPECT_TRUE(offScreen) << k;
    EXPECT_FALSE(std::filesystem::exists(file)) << k;
    EXPECT_TRUE(w.host.questions.empty()) << k;
    EXPECT_TRUE(w.host.errors.empty()) << k;
    EXPECT_EQ(w.form->View().xAngle, 340);
    EXPECT_EQ(w.form->View().yAngle, 45);
    EXPECT_TRUE(w.form->KnobPanel()->isVisible());
  }
}

// Rows grouped by two categorical columns of the second matrix; depth follows axis 1.
struct Grouped3D : Window3D {
  Grouped3D() : Window3D(kRows) {
    host.second = true;
    host.secondRows = 4;
    matrices.set(MatrixWhich::Second, {"depth", "elev", "group", "site"}, "QQCC",
                 {{1.0f, 1, 1, 7}, {-1.0f, 2, 1, 8}, {0.5f, 0, 2, 9}, {-0.5f, 5, 2, 9}});
    form->resize(420, 380);
    show();
    EXPECT_TRUE(form->GLReady());
  }
};

bool HasColour(const QImage& img, const QRect& r, Color c) {
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (graph::pixel(img, x, y) == c) return true;
  return false;
}

TEST(Gl, TheLegendListsTheGroupsWithTheirColoursAtTheUpperRight) {
  Grouped3D w;
  w.form->ScatterPlotClick();
  const auto& legend = w.form->Legend();
  ASSERT_EQ(legend.size(), 2u);
  EXPECT_EQ(legend[0].text, "1");
  EXPECT_EQ(legend[1].text, "2");
  EXPECT_NE(legend[0].colour, legend[1].colour);
  const QRect r = w.form->LegendRect();
  ASSERT_FALSE(r.isEmpty());
  EXPECT_EQ(r.top(), 6);
  EXPECT_EQ(r.right() + 1, w.form->SurfaceSize().width() - 6);
  const QImage img = w.form->Composed();
  for (const auto& it : legend) EXPECT_TRUE(HasColour(img, r, it.colour)) << it.text;
  if (const char* a = std::getenv("FW_ARTIFACTS"))
    img.save(QString::fromStdString(std::string(a) + "/view3d_legend.png"));
  // Another grouping variable: its values in the legend.
  w.host.dialogScript = [](QDialog& d) {
    auto& f = dynamic_cast<graph::TColorGroupForm&>(d);
    f.ColorCategoryListBox->setCurrentRow(1);
    return static_cast<int>(QDialog::Accepted);
  };
  w.form->SelectGroupClick();
  ASSERT_EQ(w.form->Legend().size(), 3u);
  EXPECT_EQ(w.form->Legend()[2].text, "9");
  // Without the legend preference: none.
  w.settings.Graph3DOptions.ShowLegend = false;
  w.form->UpdatePreferences();
  EXPECT_TRUE(w.form->LegendRect().isEmpty());
}

// A score file with more points than the second matrix has rows: the rows are not the
// matrix's, so there are no groups to colour by (the 2-D window disables its Groups menu
// then): no legend, every row in the row colour, and Select Grouping Variable disabled.
TEST(Gl, NoGroupsWhenTheSecondMatrixHasFewerRowsThanThePoints) {
  Window3D w(kRows);
  w.host.second = true;
  w.host.secondRows = 3;
  w.matrices.set(MatrixWhich::Second, {"depth", "group"}, "QC", {{1.0f, 1}, {-1.0f, 2}, {0.5f, 2}});
  w.settings.Graph3DOptions.ColorCode = true;
  // The list of grouping variables another graph window made while its rows were the
  // matrix's (the graph kit is shared).
  w.kit.GroupingVariables.emplace();
  w.kit.GroupingVariables->push_back({"group", 1});
  w.form->resize(420, 380);
  w.show();
  ASSERT_TRUE(w.form->GLReady());
  w.form->ScatterPlotClick();
  EXPECT_TRUE(w.form->Legend().empty());
  EXPECT_TRUE(w.form->LegendRect().isEmpty());
  emit w.form->findChild<QMenu*>("Groups1")->aboutToShow();
  EXPECT_FALSE(MenuItem(*w.form, "SelectGroup1")->isEnabled());
}

TEST(Gl, TitlesAndTheLegendAreDraggedAndStayWhereTheyWereDropped) {
  Grouped3D w;
  w.form->ScatterPlotClick();
  const QRect legend = w.form->LegendRect();
  ASSERT_TRUE(w.form->DragLabel(legend.center(), legend.center() + QPoint(-120, 40)));
  EXPECT_EQ(w.form->LegendRect(), legend.translated(-120, 40));
  // The title by the mouse: press, move, release.
  auto title = [&] {
    for (const auto& l : w.form->DrawnLabels())
      if (l.key == "title") return l.rect;
    return QRect();
  };
  const QRect before = title();
  ASSERT_FALSE(before.isEmpty());
  const QPoint c = before.center();
  w.form->PaintBoxMouseDown(Qt::LeftButton, c.x(), c.y());
  w.form->PaintBoxMouseMove(c.x() + 10, c.y() + 5);
  w.form->PaintBoxMouseMove(c.x() + 30, c.y() + 25);
  w.form->PaintBoxMouseUp(Qt::LeftButton, c.x() + 30, c.y() + 25);
  EXPECT_EQ(title(), before.translated(30, 25));
  w.form->PaintBoxMouseMove(c.x() + 90, c.y() + 90);  // released: nothing moves
  EXPECT_EQ(title(), before.translated(30, 25));
  // Turning the view keeps the place; tick labels never move.
  w.form->YCounterClick(1);
  EXPECT_EQ(title(), before.translated(30, 25));
  for (const auto& l : w.form->DrawnLabels()) {
    if (l.role != TextRole::TickLabel) continue;
    EXPECT_TRUE(l.key.empty());
  }
  w.settings.Graph3DOptions.AdjustableLabels = false;
  EXPECT_FALSE(w.form->DragLabel(title().center(), {0, 0}));
}

TEST(Gl, TheCutoffButtonShowsTheCutoffAndItsDialogChangesTheVectors) {
  Grouped3D w;
  w.host.section.VariableCutoff = ".000";
  w.form->UpdatePreferences();
  auto* button = w.form->findChild<QToolButton*>("VariableCutoffButton");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), ".000");
  EXPECT_TRUE(button->isEnabled());
  w.form->JointPlotClick();
  ASSERT_EQ(w.form->Plot(), PlotKind::Joint);
  const std::size_t all = w.form->CurrentScene().tipPositions.size();
  EXPECT_EQ(all, 2u);
  w.host.dialogScript = [](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), "Joint Plot Cutoff");
    dynamic_cast<graph::TVariableCutoffForm&>(d).VariableCutoffEdit->setText(".990");
    d.accept();
    return d.result();
  };
  w.form->VariableCutoffButtonClick();
  EXPECT_EQ(w.host.section.VariableCutoff, ".990");
  EXPECT_EQ(button->text(), ".990");
  EXPECT_EQ(w.form->CurrentScene().tipPositions.size(), 1u);  // depth alone: r = 1
}

TEST(Gl, LabelsWaitForContinuousRotationToStopUnlessAskedToFollow) {
  Grouped3D w;
  w.form->ScatterPlotClick();
  ASSERT_FALSE(w.form->DrawnLabels().empty());
  w.form->SetContinuous(false, true);
  EXPECT_TRUE(w.form->DrawnLabels().empty());
  EXPECT_TRUE(w.form->LegendRect().isEmpty());
  w.form->SetContinuous(false, false);
  EXPECT_FALSE(w.form->DrawnLabels().empty());
  EXPECT_FALSE(w.form->LegendRect().isEmpty());
  w.settings.Graph3DOptions.ContinuousLabeling = true;
  w.form->UpdatePreferences();
  w.form->SetContinuous(true, false);
  EXPECT_FALSE(w.form->DrawnLabels().empty());
  w.form->SetContinuous(false, false);
}

TEST(Gl, PrintAndCopyFollowTheirBlackAndWhitePreferences) {
  Shown3D w;
  auto twoColours = [](const QImage& img) {
    for (int y = 0; y < img.height(); y += 2)
      for (int x = 0; x < img.width(); x += 2) {
        const QRgb c = img.pixel(x, y) & 0xFFFFFF;
        if (c != 0 && c != 0xFFFFFF) return false;
      }
    return true;
  };
  // A grey-only page: no pixel of the printed picture has a colour.
  auto greysOnly = [](const QImage& img) {
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const QRgb c = img.pixel(x, y);
        if (std::abs(qRed(c) - qGreen(c)) > 8 || std::abs(qGreen(c) - qBlue(c)) > 8) return false;
      }
    return true;
  };
  // Printed on a PDF printer, the page read back: the print dialog without "Selection",
  // help 4510; in colour, then in two colours with "Print BW" alone set.
  w.host.printer = true;
  for (const bool bw : {false, true}) {
    SCOPED_TRACE(bw ? "print BW" : "print in colour");
    w.settings.Graph3DOptions.PrintBW = bw;
    w.host.pdf = w.dir / (bw ? "bw.pdf" : "colour.pdf");
    w.form->PrintClick();
    ASSERT_GT(std::filesystem::file_size(w.host.pdf), 1000u);
    if (!HaveTool("pdftoppm")) continue;
    const std::string png = (w.dir / (bw ? "bw" : "colour")).string();
    ASSERT_EQ(
        std::system(("pdftoppm -r 40 -png -singlefile " + w.host.pdf.string() + " " + png).c_str()),
        0);
    EXPECT_EQ(greysOnly(QImage(QString::fromStdString(png + ".png"))), bw);
  }
  ASSERT_EQ(w.host.printDialogs.size(), 2u);
  EXPECT_EQ(w.host.printDialogs[0], std::make_pair(false, 4510));
  // Saved as a bitmap: "Save BW" alone decides.
  const std::string saved = (w.dir / "saved.bmp").string();
  for (const bool bw : {false, true}) {
    SCOPED_TRACE(bw ? "save BW" : "save in colour");
    w.settings.Graph3DOptions.SaveBW = bw;
    w.host.answers = {saved};
    w.form->SaveGraphAsClick();
    EXPECT_EQ(
        twoColours(QImage(QString::fromStdString(saved)).convertToFormat(QImage::Format_RGB32)),
        bw);
  }
  w.settings.Graph3DOptions.SaveBW = false;
  // Copied in colour while "Print BW" and "Save BW" are set.
  w.settings.Graph3DOptions.PrintBW = true;
  w.form->CopyAsGraphicClick();
  EXPECT_FALSE(
      twoColours(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32)));
  // Copied at 200 %: twice the size on the clipboard, in black and white when asked.
  w.host.output.ResolutionScale = 200;
  w.settings.Graph3DOptions.CopyBW = true;
  w.host.yesNo = {true};
  w.form->CopyAsGraphicClick();
  const QImage copied = QApplication::clipboard()->image();
  EXPECT_EQ(copied.size(), 2 * w.form->SurfaceSize());
  EXPECT_TRUE(twoColours(copied.convertToFormat(QImage::Format_RGB32)));
}

}  // namespace
}  // namespace fw::view3d
