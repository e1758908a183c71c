// The two-way dendrogram: swapping a node's subtrees (orders worked out by hand), the
// files refused against the main matrix, the coded cells, the node hints and scale
// texts, and a file saved with outlines and an edited name read back.
#include "fenwix/resultcore/twoway.h"

#include <gtest/gtest.h>

#include <charconv>

#include "fenwix/graph/recording_canvas.h"
#include "fw_test.h"
#include "twoway_trees.h"

namespace fw::resultcore {
namespace {

using graph::CanvasOp;

using fixtures::MakeTree;

dendro::TwoWayDendrogram FourRows(float abLevel = 1, float cdLevel = 2, float rootLevel = 5) {
  return fixtures::FourRows("12/01/2026 10:00:00", abLevel, cdLevel, rootLevel);
}

MainMatrix Matrix4x3() {
  MainMatrix m;
  m.Rows = 4;
  m.Columns = 3;
  m.RowNames = {"A", "B", "C", "D"};
  m.ColumnNames = {"x", "y", "z"};
  m.Data = {{0, 1, 1}, {0, 2, 1}, {5, 3, 1}, {10, 4, 1}};
  return m;
}

struct TwoWayFixture {
  model::TDendrogramOptions options;
  DendrogramFonts fonts = model::DefaultDendrogramFonts;
  graph::FixedPitchMeasurer measurer;
  TwoWayView view;
  explicit TwoWayFixture(dendro::TwoWayDendrogram d = FourRows()) {
    EXPECT_EQ(view.Set(std::move(d), Matrix4x3()), TwoWayView::ReadFailure::None);
    Layout();
  }
  void Layout() { view.Layout({&options, &fonts, &measurer, 96}); }
  std::string Rows() const {
    std::string s;
    for (const auto& n : view.DisplayNames(kRowTree)) s += n.bytes();
    return s;
  }
  std::vector<graph::RecordedOp> Draw(bool bw = false) {
    graph::RecordingCanvas canvas(measurer);
    view.PaintAndDraw(canvas, bw);
    return canvas.drawOps();
  }
};

TEST(TwoWayTest, SwappingTheRootTwiceRestoresTheOrder) {
  TwoWayFixture f;
  const TreeNode root{kRowTree, 2};
  f.view.SwapSubtrees(root);
  EXPECT_EQ(f.Rows(), "CDAB");
  f.Draw();
  f.view.SwapSubtrees(root);
  EXPECT_EQ(f.Rows(), "ABCD");
  // A node whose children are leaves swaps the two leaves.
  f.view.SwapSubtrees({kRowTree, 1});
  EXPECT_EQ(f.Rows(), "ABDC");
  // The columns: ((x y) z) at the root gives z x y.
  f.view.SwapSubtrees({kColumnTree, 1});
  std::string cols;
  for (const auto& n : f.view.DisplayNames(kColumnTree)) cols += n.bytes();
  EXPECT_EQ(cols, "zxy");
}

TEST(TwoWayTest, NodesAreFoundUnderThePointerWithTheirLevels) {
  TwoWayFixture f;
  const TwoWayLayout& L = f.view.GetLayout();
  // The root stands at the root end of the tree, half-way between its two children.
  const graph::Point root = f.view.NodePoint({kRowTree, 2});
  EXPECT_EQ(root.x, L.RowTreeLeft);
  EXPECT_EQ(f.view.NodeAt(root), (TreeNode{kRowTree, 2}));
  EXPECT_FALSE(f.view.NodeAt({root.x + L.Grid.K, root.y}));
  EXPECT_EQ(f.view.NodeHint({kRowTree, 2}), "5E+00 Distance\r0% Information Remaining");
  EXPECT_EQ(f.view.NodeHint({kRowTree, 0}), "1E+00 Distance\r100% Information Remaining");
  // (2 - 1) / 4 of the way: 75 % remains.
  EXPECT_EQ(f.view.NodeHint({kRowTree, 1}), "2E+00 Distance\r75% Information Remaining");
}

TEST(TwoWayTest, EqualLevelsDrawEveryFusionAtTheLeaves) {
  TwoWayFixture f(FourRows(3, 3, 3));
  EXPECT_EQ(f.view.LevelRange(kRowTree), 1.0f);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(f.view.NodePoint({kRowTree, i}).x, f.view.GetLayout().RowLeavesX);
}

TEST(TwoWayTest, FilesThatDoNotFitTheMatrixAreRefusedBeforeAnyCellIsRead) {
  TwoWayView v;
  MainMatrix m = Matrix4x3();
  m.Rows = 5;
  EXPECT_EQ(v.Set(FourRows(), m), TwoWayView::ReadFailure::RowCount);
  m = Matrix4x3();
  m.Columns = 2;
  m.Data = {{}};  // the cells are never read
  EXPECT_EQ(v.Set(FourRows(), m), TwoWayView::ReadFailure::ColumnCount);
  EXPECT_FALSE(v.Loaded());
}

TEST(TwoWayTest, CellsCarryTheShadesOfTheCoding) {
  TwoWayFixture f;
  f.options.MatrixCoding = 1;  // percentiles by columns: column x holds 0 0 5 10
  f.options.ShowMatrixCodingLegend = false;
  f.Layout();
  const TableGrid& G = f.view.GetLayout().Grid;
  auto cellShade = [&](const std::vector<graph::RecordedOp>& ops, int row) {
    const graph::Rect want{G.MatrixLeft, G.MatrixTop + row * G.K, G.MatrixLeft + G.K - 1,
                           G.MatrixTop + row * G.K + G.K - 1};
    for (const auto& op : ops)
      if (op.op == CanvasOp::Rectangle && op.rect == want) return int(op.brush.color.g);
    return -1;
  };
  auto ops = f.Draw();
  EXPECT_EQ(cellShade(ops, 0), 255);
  EXPECT_EQ(cellShade(ops, 1), 255);
  EXPECT_EQ(cellShade(ops, 2), 122);
  EXPECT_EQ(cellShade(ops, 3), 55);
  f.options.MatrixCoding = 3;  // relative values by columns
  ops = f.Draw();
  EXPECT_EQ(cellShade(ops, 2), 155);
  EXPECT_EQ(cellShade(ops, 3), 55);
  // After the root swap the first display row is C (5).
  f.view.SwapSubtrees({kRowTree, 2});
  ops = f.Draw();
  EXPECT_EQ(cellShade(ops, 0), 155);
}

// Row levels near both ends of single precision (-3e38 .. 3e38, a spread it cannot
// hold): the fusions stand at their shares of the spread, the hints read them, and the
// distance scales read finite levels, the rows' falling from the root, the columns'
// rising from the leaves.
TEST(TwoWayTest, LevelsNearTheEndsOfSinglePrecision) {
  TwoWayFixture f(FourRows(-3e38f, 1e38f, 3e38f));
  f.options.DistanceScaleTwoWay = true;
  f.options.InformationScaleTwoWay = false;
  f.Layout();
  const TwoWayLayout& L = f.view.GetLayout();
  const int length = L.RowLeavesX - L.RowTreeLeft;
  ASSERT_GT(length, 30);
  EXPECT_EQ(f.view.NodePoint({kRowTree, 2}).x, L.RowTreeLeft);
  EXPECT_EQ(f.view.NodePoint({kRowTree, 0}).x, L.RowLeavesX);
  // C D at (1e38 + 3e38) / 6e38 = 2/3 of the way from the leaves.
  EXPECT_NEAR(L.RowLeavesX - f.view.NodePoint({kRowTree, 1}).x, 2.0 * length / 3, 1.0);
  EXPECT_EQ(f.view.NodeHint({kRowTree, 1}), "1E+38 Distance\r33% Information Remaining");

  std::vector<double> rows, columns;
  for (const auto& op : f.Draw()) {
    if (op.op != CanvasOp::TextOut) continue;
    for (const char* bad : {"INF", "NAN", "inf", "nan"})
      EXPECT_EQ(op.text.find(bad), std::string::npos) << op.text;
    double v = 0;
    const auto [ptr, ec] = std::from_chars(op.text.data(), op.text.data() + op.text.size(), v);
    if (ec != std::errc() || ptr != op.text.data() + op.text.size()) continue;
    (op.font.escapement == 0 ? rows : columns).push_back(v);
  }
  ASSERT_EQ(rows.size(), 5u);
  ASSERT_EQ(columns.size(), 5u);
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_NEAR(rows[k], 3e38 - 1.5e38 * double(k), 0.05e38) << k;
    EXPECT_NEAR(columns[k], 0.5 + 0.25 * double(k), 0.051) << k;
    if (k > 0) {
      EXPECT_GT(rows[k - 1], rows[k]) << k;
      EXPECT_LT(columns[k - 1], columns[k]) << k;
    }
  }
}

TEST(TwoWayTest, OnlyTheInformationScaleByDefaultAtTheFirstPlace) {
  TwoWayFixture f;
  const auto ops = f.Draw();
  int information = 0, distance = 0;
  for (const auto& op : ops) {
    information += op.op == CanvasOp::TextOut && op.text == "Information Remaining (%)";
    distance += op.op == CanvasOp::TextOut && op.text == "Distance (Objective Function)";
    if (op.op == CanvasOp::TextOut && op.text == "Information Remaining (%)") {
      EXPECT_EQ(op.points[0].y, f.view.GetLayout().RowScaleTop);
    }
  }
  EXPECT_EQ(information, 1);
  EXPECT_EQ(distance, 0);
}

TEST(TwoWayTest, SavedWithOutlinesAndAnEditedNameReadsBackEqual) {
  TwoWayFixture f;
  f.view.SwapSubtrees({kRowTree, 2});
  const TwoWayLayout& L = f.view.GetLayout();
  auto target = f.view.LabelAt({L.RowLeavesX + 2, L.FirstRowTop + L.Grid.K + 1});
  ASSERT_TRUE(target);
  EXPECT_EQ(target->Text, "D");
  f.view.SetName(*target, text::SheetText::fromBytes("Dune " + std::string(300, 'x')));
  EXPECT_EQ(f.view.DisplayNames(kRowTree)[1].size(), 255u);
  f.view.Outlines().push_back(MakeOutline({0, 0}, {1, 1}, 255, 2));
  f.view.Outlines().push_back(MakeOutline({2, 3}, {0, 2}, 0xFF0000, 9));
  f.view.Outlines().push_back(MakeOutline({1, 0}, {1, 3}, 0x00FF00, 1));
  fwtest::TempDir dir;
  ASSERT_TRUE(dendro::writeTwoWay(dir / "saved.twd", f.view.File()));
  dendro::TwoWayDendrogram back;
  ASSERT_TRUE(dendro::readTwoWay(dir / "saved.twd", back));
  EXPECT_EQ(back.boxes, f.view.Outlines());
  EXPECT_EQ(back.rows.names, f.view.File().rows.names);
  EXPECT_EQ(back.rows.order, f.view.File().rows.order);
  EXPECT_EQ(back.title, "Two-way of gradients");
  EXPECT_EQ(back.dateStamp, "12/01/2026 10:00:00");
}

}  // namespace
}  // namespace fw::resultcore
