// The 2-D ordination graph window on the offscreen platform: reading the files on
// showing, the simple scatterplot rendered to an image (background, frame and row
// symbols at the pixels of the layout), the axis pair 1 vs 3 and reflection moving
// the points where the coordinate engine puts them, and damaged files closing the
// window after their message.
#include <QApplication>
#include <QImage>
#include <QToolButton>

#include <charconv>
#include <filesystem>

#include <gtest/gtest.h>

#include "fenwix/graph/graph_main_form.h"
#include "fenwix/graph/graph_state.h"
#include "fenwix/graph/primitives.h"
#include "fenwix/graph/scatter_draw.h"
#include "fw_sheets.h"
#include "fw_test.h"

namespace fw::graph {
namespace {

QApplication& app() {
  static int argc = 1;
  static char name[] = "graph2d_window_tests";
  static char* argv[] = {name, nullptr};
  // Never destroyed: at exit Qt's own statics may already be gone.
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

using fwtest::pointLine;

std::string header(const std::string& title, int count) {
  std::string t = title;
  t.resize(80, ' ');
  std::string c = std::to_string(count);
  return t + "\r\n" + std::string(6 - c.size(), ' ') + c + " points\r\n";
}

class FakeHost final : public GraphWindowHost {
 public:
  std::string rowFile;
  std::optional<std::string> colFile;
  model::GraphOptionsSection section;
  std::vector<std::string> errors;
  std::string GraphRowFile() const override { return rowFile; }
  std::optional<std::string> GraphColFile() const override { return colFile; }
  bool SecondMatrixOpen() const override { return false; }
  std::string MatrixName(int which) const override { return which == 0 ? "Main" : "Second"; }
  int MatrixRows(int which) const override { return which == 0 ? 4 : 7; }
  model::GraphOptionsSection& GraphOptions() override { return section; }
  void ShowError(const std::string& message) override { errors.push_back(message); }
  // Scripted file dialogs: each call takes the next answer (none = cancelled).
  std::vector<std::optional<std::string>> answers;
  std::vector<OptionFileRequest> requests;
  std::vector<std::string> remembered, reservedAsked;
  std::optional<std::string> next(const OptionFileRequest& r) {
    requests.push_back(r);
    if (answers.empty()) return std::nullopt;
    auto a = answers.front();
    answers.erase(answers.begin());
    return a;
  }
  std::optional<std::string> OpenFileDialog(const OptionFileRequest& r) override { return next(r); }
  std::optional<std::string> SaveFileDialog(const OptionFileRequest& r) override { return next(r); }
  void SetDefaultPath(const std::string& file) override { remembered.push_back(file); }
  bool ChooseAnotherForReservedName(const std::string& file) override {
    reservedAsked.push_back(file);
    return true;
  }
};

struct Window {
  fwtest::TempDir dir;
  FakeHost host;
  std::unique_ptr<TGraphMainForm> form;
  Window(const std::string& rows, const std::optional<std::string>& cols) {
    app();
    fwtest::writeFile(dir / "GRAPHROW.GPH", rows);
    host.rowFile = (dir / "GRAPHROW.GPH").string();
    if (cols) {
      fwtest::writeFile(dir / "GRAPHCOL.GPH", *cols);
      host.colFile = (dir / "GRAPHCOL.GPH").string();
    }
    model::TGraphOptions& o = host.section.GraphOptions;
    o.TickMarks = o.TickLabels = true;
    o.GraphColor = 1;            // gray, so that the background is told from an empty image
    o.ColorSymbolsCol = 0;       // red columns beside blue rows
    form = std::make_unique<TGraphMainForm>(host);
  }
  void show() {
    form->show();
    QApplication::processEvents();
  }
  template <class T>
  T* child(const char* name) {
    return form->findChild<T*>(QString::fromLatin1(name));
  }
  QImage client() { return child<QWidget>("ClientArea")->grab().toImage(); }
};

const std::string kRows = header("NMS of gradients", 4) + pointLine("S1", {1.0, 2.0, -1.0}) +
                          pointLine("S2", {-1.0, 0.5, 0.0}) + pointLine("S3", {0.5, -1.5, 2.0}) +
                          pointLine("S4", {-0.5, -1.0, 3.0});
const std::string kCols = header("species", 2) + pointLine("sp1", {0.25, 0.0, 1.0}) +
                          pointLine("sp2", {-0.75, 1.0, -1.0});

Color pixel(const QImage& img, int x, int y) {
  const QRgb v = img.pixel(x, y);
  return {std::uint8_t(qRed(v)), std::uint8_t(qGreen(v)), std::uint8_t(qBlue(v))};
}

// The apex and the middle of the base of each row's triangle (symbol 3: shape 0, size 3,
// half extent 4) in the row colour, at the pixel the layout maps the point to.
void expectRowSymbols(const QImage& img, const TGraphMainForm& f) {
  const ScatterLayout& L = f.Layout();
  const Color blue = PaletteColor(4, false, GraphBackground::Gray);
  const int h = f.Graph.ShownAxes[0], v = f.Graph.ShownAxes[1];
  for (const GraphPoint& p : f.Graph.RowPoints) {
    const Point at = PlotPixel(L, p.Coord[h], p.Coord[v]);
    const int x = L.Bounds.left + at.x, y = L.Bounds.top + at.y;
    EXPECT_EQ(pixel(img, x, y - 4), blue) << p.Name << " apex at " << x << "," << y - 4;
    EXPECT_EQ(pixel(img, x, y + 4), blue) << p.Name << " base at " << x << "," << y + 4;
  }
}

void savePng(const QImage& img, const char* name) {
  const std::filesystem::path dir = fwtest::programDir().parent_path() / "artifacts";
  std::filesystem::create_directories(dir);
  img.save(QString::fromStdString((dir / name).string()));
}

TEST(GraphMainForm, SimpleScatterplotDrawsBackgroundFrameAndRowSymbols) {
  Window w(kRows, kCols);
  w.form->resize(820, 700);
  w.show();
  ASSERT_TRUE(w.form->Activated);
  EXPECT_TRUE(w.host.errors.empty());
  EXPECT_EQ(w.form->Graph.AxisCount, 3);
  w.child<QToolButton>("ScatterPlotSpeedButton")->click();
  QApplication::processEvents();
  ASSERT_EQ(w.form->GraphKind(), kSimpleScatter);
  const QImage img = w.client();
  savePng(img, "graph2d_axes_1_2.png");
  const ScatterLayout& L = w.form->Layout();
  EXPECT_EQ(L.Bounds.width(), L.GraphWidth);

  // Background: the window's colour around the graph.
  const Color gray = BackgroundColor(GraphBackground::Gray), black{0, 0, 0};
  EXPECT_EQ(pixel(img, 2, img.height() - 2), gray);
  EXPECT_EQ(pixel(img, L.Bounds.left - 3, L.Bounds.top + 50), gray);
  // Box frame of weight 2: its left bar just right of the outer ticks, its top bar at TitleHeight.
  const int frameLeft = L.Bounds.left + L.OuterTick + L.YTitleWidth;
  const int frameTop = L.Bounds.top + L.TitleHeight;
  EXPECT_EQ(pixel(img, frameLeft, frameTop + 40), black);
  EXPECT_EQ(pixel(img, frameLeft + 1, frameTop + 40), black);
  EXPECT_EQ(pixel(img, frameLeft + 2, frameTop + 40), gray);
  EXPECT_EQ(pixel(img, frameLeft + 40, frameTop), black);
  EXPECT_EQ(pixel(img, L.Bounds.right - 1, frameTop + 40), black);
  expectRowSymbols(img, *w.form);
  // Column sp1 as a red plus (symbol 355: shape 11, size 3).
  const GraphPoint& sp1 = (*w.form->Graph.ColPoints)[0];
  const Point at = PlotPixel(L, sp1.Coord[1], sp1.Coord[2]);
  EXPECT_EQ(pixel(img, L.Bounds.left + at.x + 3, L.Bounds.top + at.y), PaletteColor(0, false, GraphBackground::Gray));
}

TEST(GraphMainForm, AxisPairAndReflectionMoveThePointsWhereTheCoordinateEngineSays) {
  Window w(kRows, kCols);
  w.form->resize(820, 700);
  w.show();
  w.child<QToolButton>("ScatterPlotSpeedButton")->click();
  QApplication::processEvents();

  w.child<QToolButton>("A1vs3SpeedButton")->click();
  QApplication::processEvents();
  EXPECT_EQ(w.form->Graph.AxisPair, 2);
  EXPECT_EQ(w.form->Graph.ShownAxes, (std::array<int, 2>{1, 3}));
  EXPECT_TRUE(w.child<QToolButton>("A1vs3SpeedButton")->isChecked());
  EXPECT_FALSE(w.child<QToolButton>("A1vs2SpeedButton")->isChecked());
  // The engine's working coordinates: the raw scores of axes 1 and 3.
  OrdinationGraph expected = w.form->Graph;
  RecalcCoordinates(expected);
  for (std::size_t i = 0; i < expected.RowPoints.size(); ++i) {
    EXPECT_EQ(w.form->Graph.RowPoints[i].Coord[1], expected.RowPoints[i].Score[1]);
    EXPECT_EQ(w.form->Graph.RowPoints[i].Coord[3], expected.RowPoints[i].Score[3]);
  }
  QImage img = w.client();
  savePng(img, "graph2d_axes_1_3.png");
  expectRowSymbols(img, *w.form);

  // Reflect horizontally: axis 1 is centred (row centroid 0), so its coordinates change sign.
  w.child<QToolButton>("HorizontalSpeedButton")->click();
  QApplication::processEvents();
  EXPECT_TRUE(w.form->Graph.Reflect[1]);
  EXPECT_EQ(w.form->Graph.RowPoints[0].Coord[1], -1.0f);
  EXPECT_EQ(w.form->Graph.RowPoints[1].Coord[1], 1.0f);
  img = w.client();
  savePng(img, "graph2d_axes_1_3_reflected.png");
  expectRowSymbols(img, *w.form);
  // S1 (1, -1) now lies left of S2 (-1, 0) on the screen.
  const ScatterLayout& L = w.form->Layout();
  const auto& rows = w.form->Graph.RowPoints;
  EXPECT_LT(PlotPixel(L, rows[0].Coord[1], rows[0].Coord[3]).x, PlotPixel(L, rows[1].Coord[1], rows[1].Coord[3]).x);

  // Axis 1 against rank from the Axes menu.
  w.form->AxisClick(3);
  EXPECT_TRUE(w.form->Graph.RankMode);
  EXPECT_EQ(w.form->Graph.ShownAxes, (std::array<int, 2>{1, 2}));
  EXPECT_FALSE(w.child<QToolButton>("A1vs2SpeedButton")->isChecked());
}

TEST(GraphMainForm, OneAxisFileOpensInRankModeWithTheAxisButtonsDisabled) {
  Window w(header("t", 2) + pointLine("a", {1.0}) + pointLine("b", {3.0}), std::nullopt);
  w.show();
  ASSERT_TRUE(w.form->Activated);
  EXPECT_TRUE(w.form->Graph.RankMode);
  for (const char* name : {"A1vs2SpeedButton", "A1vs3SpeedButton", "A2vs3SpeedButton"})
    EXPECT_FALSE(w.child<QToolButton>(name)->isEnabled()) << name;
  w.child<QToolButton>("ScatterPlotSpeedButton")->click();
  QApplication::processEvents();
  EXPECT_FALSE(w.form->Layout().NothingToPlot);
}

TEST(GraphMainForm, DamagedFileShowsItsMessageAndClosesTheWindow) {
  Window w(kRows, header("c", 1) + pointLine("sp", {1.0, 2.0}));
  w.show();
  EXPECT_FALSE(w.form->Activated);
  EXPECT_EQ(w.host.errors, (std::vector<std::string>{kAxesDifferMsg}));
  QApplication::processEvents();
  EXPECT_FALSE(w.form->isVisible());
  EXPECT_TRUE(w.form->Graph.RowPoints.empty());
}

TEST(GraphMainForm, RightClickOnAPointTogglesItsLabel) {
  Window w(kRows, kCols);
  w.form->resize(820, 700);
  w.show();
  w.child<QToolButton>("ScatterPlotSpeedButton")->click();
  QApplication::processEvents();
  const ScatterLayout& L = w.form->Layout();
  const GraphPoint& s3 = w.form->Graph.RowPoints[2];
  const Point at = PlotPixel(L, s3.Coord[1], s3.Coord[2]);
  // The label "S3" sits above the symbol: count foreground pixels in the box above it.
  const auto inkAbove = [&] {
    const QImage img = w.client();
    int ink = 0;
    for (int y = L.Bounds.top + at.y - 30; y < L.Bounds.top + at.y - 6; ++y)
      for (int x = L.Bounds.left + at.x; x < L.Bounds.left + at.x + 20; ++x) ink += pixel(img, x, y) == Color{0, 0, 0};
    return ink;
  };
  EXPECT_EQ(inkAbove(), 0);
  w.form->PaintBoxMouseDown(Qt::RightButton, at);
  QApplication::processEvents();
  EXPECT_TRUE(w.form->Files.LabelsToggled[0]);
  EXPECT_GT(inkAbove(), 0);
  savePng(w.client(), "graph2d_label_toggled.png");
  w.form->PaintBoxMouseDown(Qt::RightButton, at);
  QApplication::processEvents();
  EXPECT_EQ(inkAbove(), 0);
}

TEST(GraphMainForm, SecondMatrixWithOtherRowsDoesNotMatchTheGraph) {
  Window w(kRows, kCols);
  w.show();
  EXPECT_TRUE(w.form->EntitiesMatchMatrix(0));
  EXPECT_FALSE(w.form->EntitiesMatchMatrix(1));
  EXPECT_EQ(w.host.errors,
            (std::vector<std::string>{"Second matrix rows of \"7\" does not match graph file rows of \"4\"."}));
}

TEST(GraphMainForm, PreferenceFilesAreOpenedAndSaved) {
  Window w(kRows, kCols);
  w.form->resize(820, 700);
  w.show();
  w.child<QToolButton>("ScatterPlotSpeedButton")->click();
  QApplication::processEvents();

  // Saving: a reserved name is refused and the dialog comes again; then the file is written.
  const std::string reserved = (w.dir / "FENWIX5.INI").string(), saved = (w.dir / "mine.op2").string();
  w.host.answers = {reserved, saved};
  w.form->SavePreferencesAs1Click();
  EXPECT_EQ(w.host.reservedAsked, std::vector<std::string>{reserved});
  ASSERT_EQ(w.host.requests.size(), 2u);
  EXPECT_EQ(w.host.requests[0].Title, "Save Preferences File As");
  EXPECT_EQ(w.host.requests[0].FileName, "Graph5.op2");
  EXPECT_EQ(w.host.requests[0].Filter, "Graph 2D option file (*.op2)|*.op2");
  EXPECT_EQ(w.host.remembered, std::vector<std::string>{saved});
  // What this test changed from the defaults comes back (the typed reals follow the locale).
  const model::GraphOptionsSection back = model::ReadGraphOptionsFile(saved);
  EXPECT_TRUE(back.GraphOptions.TickMarks);
  EXPECT_EQ(back.GraphOptions.GraphColor, 1);
  EXPECT_EQ(back.GraphOptions.ColorSymbolsCol, 0);
  EXPECT_EQ(back.GraphFonts, w.host.section.GraphFonts);

  // Opening a file with a black background recolours the window.
  model::GraphOptionsSection black = w.host.section;
  black.GraphOptions.GraphColor = 2;
  const std::string other = (w.dir / "black.op2").string();
  model::WriteGraphOptionsFile(other, black);
  w.host.answers = {other};
  w.form->OpenPreferences1Click();
  EXPECT_EQ(w.host.section.GraphOptions.GraphColor, 2);
  QApplication::processEvents();
  EXPECT_EQ(pixel(w.client(), 2, w.client().height() - 2), BackgroundColor(GraphBackground::Black));
}

TEST(GraphMainForm, NothingToPlotWhenNeitherPointsNorLabelsAreOn) {
  Window w(kRows, kCols);
  model::TGraphOptions& o = w.host.section.GraphOptions;
  o.PlotPointsRow = o.PlotPointsCol = false;
  w.show();
  w.child<QToolButton>("ScatterPlotSpeedButton")->click();
  QApplication::processEvents();
  EXPECT_EQ(w.host.errors, std::vector<std::string>{kNothingToPlotMsg});
  EXPECT_FALSE(w.form->ScatterPlot()->isVisible());
}

TEST(GraphMainForm, UnfinishedCommandsStayDisabled) {
  Window w(kRows, kCols);
  w.show();
  for (const char* name : {"OverlayMainSpeedButton", "JointPlotSpeedButton", "VectorsSpeedButton", "GridSpeedButton",
                           "RotateSpeedButton", "PrintSpeedButton", "CorrelationsMainSpeedButton"})
    EXPECT_FALSE(w.child<QToolButton>(name)->isEnabled()) << name;
  for (const char* name : {"SaveGraphAs1", "Print1", "Copy1", "JointPlotBiplot1", "Preferences1"})
    EXPECT_FALSE(w.child<QAction>(name)->isEnabled()) << name;
  EXPECT_TRUE(w.child<QAction>("SimpleScatterplot1")->isEnabled());
}

}  // namespace
}  // namespace fw::graph
