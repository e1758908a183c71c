// The ordered main matrix: the order of equal scores that the quicksort leaves, reading
// the row and column graph score files against the main matrix, the outline lists of
// each axis, the outline geometry and the in-place editing of names.
#include "fenwix/resultcore/ordered_matrix.h"

#include <gtest/gtest.h>

#include <numeric>

#include "fenwix/graph/recording_canvas.h"
#include "fenwix/results/gphfile.h"
#include "fw_test.h"

namespace fw::resultcore {
namespace {

using graph::CanvasOp;

struct SortCase {
  const char* name;
  std::vector<float> scores;
  std::vector<int> order;  // 1-based points from the lowest score up
};

class SortScoresTest : public ::testing::TestWithParam<SortCase> {};

TEST_P(SortScoresTest, EqualScoresComeInTheQuicksortsOrder) {
  std::vector<float> score = GetParam().scores;
  std::vector<int> order(score.size());
  std::iota(order.begin(), order.end(), 0);
  SortScores(score, order);
  for (int& k : order) ++k;
  EXPECT_EQ(order, GetParam().order);
  EXPECT_TRUE(std::is_sorted(score.begin(), score.end()));
}

INSTANTIATE_TEST_SUITE_P(
    Ties, SortScoresTest,
    ::testing::Values(SortCase{"TwoEqual", {0.5f, 0.2f, 0.5f, 0.1f}, {4, 2, 1, 3}},
                      SortCase{"ThreeEqual", {0.3f, 0.3f, 0.3f}, {3, 2, 1}},
                      SortCase{
                          "ThreeEqualAmongFive", {0.1f, 0.5f, 0.5f, 0.5f, 0.2f}, {1, 5, 4, 2, 3}},
                      SortCase{"One", {7}, {1}}),
    [](const auto& p) { return std::string(p.param.name); });

// A graph score file of `axes` axes; scores given point by point.
void WriteScores(const std::filesystem::path& file, const std::vector<std::string>& names,
                 const std::vector<std::vector<float>>& pointScores, int axes) {
  const int n = static_cast<int>(names.size());
  std::vector<float> scores(static_cast<std::size_t>(n * axes));
  for (int i = 0; i < n; ++i)
    for (int a = 0; a < axes; ++a)
      scores[static_cast<std::size_t>(a * n + i)] =
          pointScores[static_cast<std::size_t>(i)][static_cast<std::size_t>(a)];
  fwtest::writeFile(
      file, gph::graphFileText("Gradient plots", axes, n, scores, names, gph::GraphKind::Points));
}

MainMatrix FourByThree() {
  MainMatrix m;
  m.Rows = 4;
  m.Columns = 3;
  m.RowNames = {"p1", "p2", "p3", "p4"};
  m.ColumnNames = {"sp1", "sp2", "sp3"};
  m.Data = {{1, 0, 2}, {0, 3, 0}, {4, 0, 0}, {0, 5, 6}};
  return m;
}

struct Fixture {
  fwtest::TempDir dir;
  model::TDendrogramOptions options;
  DendrogramFonts fonts = model::DefaultDendrogramFonts;
  graph::FixedPitchMeasurer measurer;
  OrderedMatrixView view;
  std::vector<std::string> errors;
  std::string rowFile = (dir / "GRAPHROW.GPH").string();
  std::string colFile = (dir / "GRAPHCOL.GPH").string();
  Fixture() {
    // Axis 2 of the rows: 0.5 0.2 0.5 0.1; of the columns 0.9 0.1 0.4.
    WriteScores(rowFile, {"p1", "p2", "p3", "p4"},
                {{0.4f, 0.5f}, {0.3f, 0.2f}, {0.2f, 0.5f}, {0.1f, 0.1f}}, 2);
    WriteScores(colFile, {"sp1", "sp2", "sp3"}, {{1, 0.9f}, {2, 0.1f}, {3, 0.4f}}, 2);
  }
  bool Read(std::optional<std::string> rows, std::optional<std::string> cols,
            MainMatrix m = FourByThree()) {
    return view.Read(rows, cols, std::move(m),
                     [this](const std::string& e) { errors.push_back(e); });
  }
  void Layout() { view.Layout({&options, &fonts, &measurer, 96}); }
};

TEST(OrderedMatrixTest, AxisTwoOrdersRowsAndColumnsByTheirScores) {
  Fixture f;
  ASSERT_TRUE(f.Read(f.rowFile, f.colFile));
  EXPECT_EQ(f.view.AxisCount(), 2);
  EXPECT_EQ(f.view.DisplayRowNames(), (text::SheetTexts{"p4", "p3", "p2", "p1"}));
  f.view.SetAxis(2);
  EXPECT_EQ(f.view.DisplayRowNames(), (text::SheetTexts{"p4", "p2", "p1", "p3"}));
  EXPECT_EQ(f.view.DisplayColumnNames(), (text::SheetTexts{"sp2", "sp3", "sp1"}));
  // Display cell (column 2, row 3) is matrix row p3, column sp1.
  EXPECT_EQ(f.view.CellValueAt({2, 3}), 4.0f);
  EXPECT_EQ(f.view.HintAt({2, 3}), "p3, sp1\r4");
  EXPECT_EQ(f.view.AxisTitle(), "Axis 2 Rank");
  f.view.SetAxis(3);  // the files have two axes
  EXPECT_EQ(f.view.CurrentAxis(), 2);
}

TEST(OrderedMatrixTest, WithoutFilesTheMatrixKeepsItsOwnOrderOnOneAxis) {
  Fixture f;
  ASSERT_TRUE(f.Read(std::nullopt, std::nullopt));
  EXPECT_EQ(f.view.AxisCount(), 1);
  EXPECT_EQ(f.view.DisplayRowNames(), FourByThree().RowNames);
  EXPECT_EQ(f.view.DisplayColumnNames(), FourByThree().ColumnNames);
}

TEST(OrderedMatrixTest, OutlinesAreKeptPerAxis) {
  Fixture f;
  ASSERT_TRUE(f.Read(f.rowFile, f.colFile));
  f.view.SetAxis(2);
  f.view.Outlines().push_back(MakeOutline({0, 0}, {1, 1}, 255, 2));
  f.view.SetAxis(1);
  EXPECT_TRUE(f.view.Outlines().empty());
  f.view.SetAxis(2);
  ASSERT_EQ(f.view.Outlines().size(), 1u);
}

TEST(OrderedMatrixTest, FilesThatDoNotFitAreRefusedWithTheirMessage) {
  Fixture f;
  const std::string three = (f.dir / "three.gph").string();
  WriteScores(three, {"p1", "p2", "p3", "p4"}, {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}}, 3);
  const std::string short3 = (f.dir / "short.gph").string();
  WriteScores(short3, {"p1", "p2", "p3"}, {{1, 2}, {1, 2}, {1, 2}}, 2);
  const std::string bad = (f.dir / "bad.gph").string();
  fwtest::writeFile(bad, "title\r\n     2 points\r\np1         0.10000\r\np2       xyz\r\n");
  const std::string missing = (f.dir / "none.gph").string();
  struct Case {
    std::optional<std::string> rows, cols;
    std::string message;
  };
  const Case cases[] = {
      {short3, std::nullopt, "Rows of main matrix of 4 does not match rows of graph file."},
      {std::nullopt, f.rowFile,
       "Columns of main matrix of 3 does not match columns of graph file."},
      {f.rowFile, three, "Graph files do not have same number of axes"},
      {bad, std::nullopt, bad + " invalid graph file. \rError in line 4"},
      {missing, std::nullopt, "File access error " + missing},
  };
  for (const Case& c : cases) {
    f.errors.clear();
    EXPECT_FALSE(f.Read(c.rows, c.cols)) << c.message;
    EXPECT_EQ(f.errors, std::vector<std::string>{c.message});
    EXPECT_FALSE(f.view.Loaded());
  }
}

TEST(OrderedMatrixTest, PlainTableStartsItsFirstCellAtSevenSeven) {
  Fixture f;
  f.options.RowLabels = false;
  f.options.ClusterTitle = false;
  f.options.AxisTitles = false;
  f.options.ShowMatrixCodingLegend = false;
  ASSERT_TRUE(f.Read(std::nullopt, std::nullopt));
  f.Layout();
  graph::RecordingCanvas canvas(f.measurer);
  f.view.PaintAndDraw(canvas, false);
  std::vector<graph::Rect> cells;
  for (const auto& op : canvas.drawOps())
    if (op.op == CanvasOp::Rectangle) cells.push_back(op.rect);
  ASSERT_EQ(cells.size(), 12u);
  EXPECT_EQ(cells[0], (graph::Rect{7, 7, 15, 15}));
  // The second row, third column: p2's sp3 is absent and white.
  EXPECT_EQ(cells[5], (graph::Rect{27, 17, 35, 25}));
}

// With symbol coding the row symbols are filled; the column names after them are written
// on a clear background, not on the last symbol's fill.
TEST(OrderedMatrixTest, ColumnNamesHaveAClearBackgroundAfterFilledSymbols) {
  Fixture f;
  f.options.RowLabels = true;
  f.options.SymbolCode = true;
  ASSERT_TRUE(f.Read(std::nullopt, std::nullopt));
  const graph::MatrixRow groups[] = {{1}, {2}, {1}, {2}};
  f.view.SetGrouping(MakeGroupCoding(groups, 0, 4, "soil"));
  f.Layout();
  graph::RecordingCanvas canvas(f.measurer);
  f.view.PaintAndDraw(canvas, false);
  int names = 0;
  for (const auto& op : canvas.drawOps())
    if (op.op == CanvasOp::TextOut && op.font.escapement == 900) {
      ++names;
      EXPECT_EQ(op.brush.style, graph::BrushStyle::Clear) << op.text;
    }
  EXPECT_EQ(names, 3);
}

TEST(OrderedMatrixTest, DoubleClickedNameIsEditedInPlace) {
  Fixture f;
  ASSERT_TRUE(f.Read(f.rowFile, f.colFile));
  f.view.SetAxis(2);
  f.Layout();
  const OrderedLayout& L = f.view.GetLayout();
  const TableGrid& G = L.Grid;
  // Row band, display row 1 (p2); column band, display column 2 (sp1).
  auto row = f.view.LabelAt({G.MatrixLeft - 2, G.MatrixTop + G.K + G.K / 2});
  ASSERT_TRUE(row);
  EXPECT_TRUE(row->Rows);
  EXPECT_EQ(row->Text, "p2");
  EXPECT_EQ(row->At,
            (graph::Point{G.MatrixLeft - L.Wr - 6, G.MatrixTop + G.K + G.K / 2 - L.H / 2}));
  f.view.SetName(*row, "plot two");
  auto col = f.view.LabelAt({G.MatrixLeft + 2 * G.K + G.K / 2, G.MatrixTop - 3});
  ASSERT_TRUE(col);
  EXPECT_FALSE(col->Rows);
  EXPECT_EQ(col->Text, "sp1");
  f.view.SetName(*col, "Carex");
  EXPECT_EQ(f.view.HintAt({2, 1}), "plot two, Carex\r0");
  // The same point keeps its new name on the other axis.
  f.view.SetAxis(1);
  EXPECT_EQ(f.view.DisplayRowNames()[2], "plot two");
  f.options.RowLabels = false;
  EXPECT_FALSE(f.view.LabelAt({G.MatrixLeft - 2, G.MatrixTop + 5}));
}

TEST(OutlineTest, GeometryAndSelection) {
  TableGrid g{100, 50, 20, 4, 6};
  // Weight 9 around cell (0, 0) lies inside the cell; weight 1 on its edge.
  EXPECT_EQ(g.OutlineRect(MakeOutline({0, 0}, {0, 0}, 0, 9), 9), (graph::Rect{104, 54, 115, 65}));
  EXPECT_EQ(g.OutlineRect(MakeOutline({0, 0}, {0, 0}, 0, 1), 1), (graph::Rect{100, 50, 119, 69}));
  // Dragged up and left from (5, 2) to (1, 0): stored as dragged, drawn over columns 1..5.
  const OutlineBox back = MakeOutline({5, 2}, {1, 0}, 0, 1);
  EXPECT_EQ(back.startColumn, 5);
  EXPECT_EQ(back.endRow, 0);
  EXPECT_EQ(g.OutlineRect(back, 1), (graph::Rect{120, 50, 219, 109}));
  // Dragging past the table clamps to its last cell, above or left of it to 0.
  EXPECT_EQ(g.DragCell({1000, 1000}), (Cell{5, 3}));
  EXPECT_EQ(g.DragCell({0, 0}), (Cell{0, 0}));
  EXPECT_FALSE(g.CellAt({99, 60}));
  EXPECT_FALSE(g.CellAt({100 + 6 * 20, 60}));
  EXPECT_EQ(g.CellAt({125, 71}), (Cell{1, 1}));
  // Of two overlapping outlines the later one is selected.
  const std::vector<OutlineBox> boxes{MakeOutline({0, 0}, {3, 3}, 0, 1),
                                      MakeOutline({1, 1}, {2, 2}, 0, 1)};
  EXPECT_EQ(OutlineAt(boxes, {1, 2}), 1);
  EXPECT_EQ(OutlineAt(boxes, {3, 0}), 0);
  EXPECT_EQ(OutlineAt(boxes, {4, 0}), -1);
}

TEST(OutlineTest, WholeRowsThenWholeColumns) {
  const text::SheetTexts rows{"a", "b", "c"}, cols{"x", "y"};
  const text::SheetTexts selRows{"c", "a", "zz"}, selCols{"y"};
  const std::vector<OutlineBox> out = RowColumnOutlines(selRows, selCols, rows, cols, 255, 2);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0], (OutlineBox{0, 2, 1, 2, 255, 2}));
  EXPECT_EQ(out[1], (OutlineBox{0, 0, 1, 0, 255, 2}));
  EXPECT_EQ(out[2], (OutlineBox{1, 0, 1, 2, 255, 2}));
}

// Two points of one name: a whole row goes where the first point of that name (in file
// order) stands on the current axis, not where the name is first shown.
TEST(OutlineTest, AWholeRowOfARepeatedNameGoesToItsFirstPoint) {
  Fixture f;
  WriteScores(f.rowFile, {"p1", "dup", "p3", "dup"},
              {{0.4f, 0.1f}, {0.3f, 0.2f}, {0.1f, 0.3f}, {0.2f, 0.4f}}, 2);
  ASSERT_TRUE(f.Read(f.rowFile, f.colFile));
  EXPECT_EQ(f.view.DisplayRowNames(), (text::SheetTexts{"p3", "dup", "dup", "p1"}));
  EXPECT_EQ(f.view.RowPlaceOf("dup"), 2);
  EXPECT_EQ(f.view.RowPlaceOf("p1"), 3);
  EXPECT_EQ(f.view.RowPlaceOf("none"), std::nullopt);
  f.view.SetAxis(2);
  EXPECT_EQ(f.view.RowPlaceOf("dup"), 1);
  EXPECT_EQ(f.view.ColumnPlaceOf("sp1"), 2);
  const text::SheetTexts selRows{"dup"}, selCols{"sp1"};
  const std::vector<OutlineBox> out = RowColumnOutlines(
      selRows, selCols, 4, 3, [&f](const text::SheetText& n) { return f.view.RowPlaceOf(n); },
      [&f](const text::SheetText& n) { return f.view.ColumnPlaceOf(n); }, 255, 2);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], (OutlineBox{0, 1, 2, 1, 255, 2}));
  EXPECT_EQ(out[1], (OutlineBox{2, 0, 2, 3, 255, 2}));
}

}  // namespace
}  // namespace fw::resultcore
