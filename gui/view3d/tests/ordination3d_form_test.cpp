// The 3-D ordination window. Without a display it says that OpenGL is missing and
// closes. Under a virtual X display with Mesa: the rows' colour at the pixels where the
// CPU projection puts them, the frame's colour on its edges and the background
// elsewhere, tick labels at the projected anchors, and joint-plot tips where their
// scores project.
#include "fenwix/view3d/ordination3d_form.h"

#include "../../graphs2d/tests/graph_window_fixture.h"

namespace fw::view3d {
namespace {

using graph::FakeHost;
using graph::FakeMatrices;
using graph::KitSession;
using graph::MatrixWhich;

struct Window3D {
  fwtest::TempDir dir;
  FakeHost host;
  FakeMatrices matrices;
  KitSession kit{nullptr, &matrices};
  model::Graph3DSection settings;
  std::unique_ptr<TOrdination3DForm> form;
  explicit Window3D(const std::string& rows) {
    graph::app();
    fwtest::writeFile(dir / "GRAPHROW.GPH", rows);
    host.rowFile = (dir / "GRAPHROW.GPH").string();
    form = std::make_unique<TOrdination3DForm>(host, &settings);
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

}  // namespace
}  // namespace fw::view3d
