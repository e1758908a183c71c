// The graph kit's shared state: matrix cache, grouping lists, point styles and the
// abort poll, with the matrix windows and the message loop replaced by fakes.
#include "fenwix/graph/graph_state.h"

#include <gtest/gtest.h>

namespace fw::graph {
namespace {

class FakeMatrices final : public MatrixSource {
 public:
  std::optional<MatrixHeader> header[2];
  std::vector<MatrixRow> data[2];
  bool failRead[2] = {false, false};
  int reads[2] = {0, 0};

  std::optional<MatrixHeader> OpenMatrix(MatrixWhich which) const override {
    return header[int(which)];
  }
  std::vector<WholeBeyondSingle> beyond[2];
  bool ReadMatrix(MatrixWhich which, MatrixContents& contents, std::string& message) override {
    const int w = int(which);
    ++reads[w];
    if (failRead[w]) {
      contents.Rows = {data[w].front()};  // what a reader had before it failed must not survive
      message = "Error reading row 2";
      return false;
    }
    contents.Rows = data[w];
    contents.BeyondSingle = beyond[w];
    return true;
  }
  // The window shows the matrix anew (opened, saved, replaced): another scan of its file.
  void readAnew(int w, std::vector<MatrixRow> rows) {
    data[w] = std::move(rows);
    ++header[w]->Stamp.Scan;
  }
};

class FakeHost final : public GraphHost {
 public:
  GraphKit* kit = nullptr;
  int pumped = 0;
  bool clickPending = false;  // an Abort click waiting in the message queue
  int busy = 0;
  void ProcessMessages() override {
    ++pumped;
    if (clickPending) kit->AbortFlag = 1;
    clickPending = false;
  }
  void WorkingMsg(bool on) override { busy += on ? 1 : -1; }
};

MatrixHeader header(int rows, std::string types) {
  MatrixHeader h;
  h.NumRows = rows;
  h.NumCols = static_cast<int>(types.size());
  for (std::size_t i = 0; i < types.size(); ++i)
    h.ColNames.push_back(text::SheetText::fromBytes("col" + std::to_string(i)));
  h.ColTypes = std::move(types);
  return h;
}

struct KitFixture : ::testing::Test {
  GraphKit kit;
  FakeMatrices matrices;
  FakeHost host;
  void SetUp() override {
    host.kit = &kit;
    kit.SetHost(&host);
    kit.SetMatrixSource(&matrices);
    matrices.header[0] = header(3, "QQ");
    matrices.data[0] = {{1, 10}, {2, 20}, {3, 30}};
    matrices.header[1] = header(3, "CQC");
    matrices.data[1] = {{1, 0.5f, 7}, {2, 0.25f, 7}, {1, 1, 8}};
  }
};

TEST_F(KitFixture, LoadsEachMatrixOnceAndSwitchesCleanly) {
  ASSERT_TRUE(kit.LoadMatrixData(MatrixWhich::Main));
  ASSERT_TRUE(kit.LoadMatrixData(MatrixWhich::Main));
  EXPECT_EQ(matrices.reads[0], 1);
  EXPECT_EQ(kit.MatrixDataRows, 3);
  EXPECT_EQ(kit.MatrixData[2][1], 30);
  EXPECT_EQ(host.busy, 0);  // busy cursor on and off again

  ASSERT_TRUE(kit.LoadMatrixData(MatrixWhich::Second));  // frees the main matrix first
  EXPECT_EQ(matrices.reads[1], 1);
  EXPECT_EQ(kit.MatrixDataIndex, MatrixWhich::Second);
  EXPECT_EQ(kit.MatrixData[0].size(), 3u);
  const std::optional<ValueSpan> span = kit.ColumnRange(1);
  ASSERT_TRUE(span);
  EXPECT_EQ(span->Min, 0.25f);
  EXPECT_EQ(span->Max, 1);
  EXPECT_EQ(span->Range, 0.75f);
}

TEST_F(KitFixture, PartialLoadIsAFailureWithItsMessage) {
  matrices.failRead[1] = true;
  EXPECT_FALSE(kit.LoadMatrixData(MatrixWhich::Second));
  EXPECT_FALSE(kit.MatrixDataLoaded);
  EXPECT_TRUE(kit.MatrixData.empty());
  EXPECT_EQ(kit.MatrixDataRows, 0);
  EXPECT_EQ(kit.MatrixDataMessage, "Error reading row 2");
  EXPECT_FALSE(kit.ColumnRange(0));  // nothing cached: no range

  matrices.failRead[1] = false;  // the next request reads again and clears the message
  EXPECT_TRUE(kit.LoadMatrixData(MatrixWhich::Second));
  EXPECT_TRUE(kit.MatrixDataMessage.empty());
}

TEST_F(KitFixture, ClosedOrEmptyMatrixGivesNoData) {
  matrices.header[0].reset();
  EXPECT_FALSE(kit.LoadMatrixData(MatrixWhich::Main));
  EXPECT_EQ(matrices.reads[0], 0);
  matrices.header[0] = header(0, "Q");
  matrices.data[0].clear();
  EXPECT_FALSE(kit.LoadMatrixData(MatrixWhich::Main));
}

TEST_F(KitFixture, GroupingVariablesAreTheCategoricalColumnsOfAMatchingSecondMatrix) {
  kit.PointCount[0] = 4;  // the graph has another number of rows
  kit.MakeGroupingVariableList();
  EXPECT_FALSE(kit.GroupingVariables.has_value());

  kit.PointCount[0] = 3;
  kit.MakeGroupingVariableList();
  ASSERT_TRUE(kit.GroupingVariables.has_value());
  ASSERT_EQ(kit.GroupingVariables->size(), 2u);
  EXPECT_EQ((*kit.GroupingVariables)[0].Name, "col0");
  EXPECT_EQ((*kit.GroupingVariables)[1].Column, 2);

  kit.ColorList = std::vector<int>{0, 1, 0};
  kit.FreeGroupingLists();
  EXPECT_FALSE(kit.GroupingVariables.has_value());
  EXPECT_FALSE(kit.ColorList.has_value());
}

// The cache and the grouping lists are the matrices as their windows show them now: a
// matrix read anew (another scan), shown from another file, swapped or closed lets them go,
// however often the same matrix was asked for before; an unchanged one is read once.
TEST_F(KitFixture, CopiesOfAMatrixGoWithTheMatrixAsItWas) {
  kit.PointCount[0] = 3;
  for (MatrixHeader* h : {&*matrices.header[0], &*matrices.header[1]}) h->Stamp.File = "a.wk1";
  ASSERT_TRUE(kit.LoadMatrixData(MatrixWhich::Second));
  kit.MakeGroupingVariableList();
  kit.ColorList = std::vector<int>{0, 1, 0};
  ASSERT_TRUE(kit.LoadMatrixData(MatrixWhich::Second));
  EXPECT_EQ(matrices.reads[1], 1);
  EXPECT_TRUE(kit.ColorList.has_value());

  // Saved after an edit: read again, and the grouping made from it goes.
  matrices.readAnew(1, {{9, 0.5f, 7}, {2, 0.25f, 7}, {1, 1, 8}});
  ASSERT_TRUE(kit.LoadMatrixData(MatrixWhich::Second));
  EXPECT_EQ(matrices.reads[1], 2);
  EXPECT_EQ(kit.MatrixData[0][0], 9);
  EXPECT_FALSE(kit.GroupingVariables.has_value());
  EXPECT_FALSE(kit.ColorList.has_value());

  // The same scan under another file name (Save As): the cache is that file's.
  kit.MakeGroupingVariableList();
  matrices.header[1]->Stamp.File = "b.wk1";
  matrices.data[1][0][0] = 4;
  ASSERT_TRUE(kit.LoadMatrixData(MatrixWhich::Second));
  EXPECT_EQ(matrices.reads[1], 3);
  EXPECT_EQ(kit.MatrixData[0][0], 4);
  EXPECT_FALSE(kit.GroupingVariables.has_value());

  // Another matrix of the second window: dropped before anything else reads the cache.
  kit.MakeGroupingVariableList();
  matrices.readAnew(1, {{5, 5, 5}, {6, 6, 6}, {7, 7, 7}});
  kit.DropStaleCopies();
  EXPECT_FALSE(kit.MatrixDataLoaded);
  EXPECT_FALSE(kit.GroupingVariables.has_value());

  // A grouping list made from the second matrix goes when the main one is loaded after the
  // second changed, too; a change of the main matrix leaves it.
  kit.MakeGroupingVariableList();
  matrices.readAnew(0, {{1, 1}, {2, 2}, {3, 3}});
  ASSERT_TRUE(kit.LoadMatrixData(MatrixWhich::Main));
  EXPECT_TRUE(kit.GroupingVariables.has_value());
  matrices.readAnew(1, {{5, 5, 5}, {6, 6, 6}, {7, 7, 8}});
  ASSERT_TRUE(kit.LoadMatrixData(MatrixWhich::Main));
  EXPECT_FALSE(kit.GroupingVariables.has_value());

  // Closed: nothing of it is left, and nothing is loaded from it.
  ASSERT_TRUE(kit.LoadMatrixData(MatrixWhich::Second));
  kit.MakeGroupingVariableList();
  matrices.header[1].reset();
  EXPECT_FALSE(kit.LoadMatrixData(MatrixWhich::Second));
  EXPECT_FALSE(kit.MatrixDataLoaded);
  EXPECT_FALSE(kit.GroupingVariables.has_value());
}

// A code that single precision cannot hold is refused by name, with the row it is in, in
// the engines' words; a column without one is not, and a cache let go forgets the note.
TEST_F(KitFixture, AGroupCodeBeyondSinglePrecisionIsRefusedByName) {
  matrices.beyond[1] = {{}, {}, {1, 20240115.0, text::SheetText::fromBytes("S2  ")}};
  ASSERT_TRUE(kit.LoadMatrixData(MatrixWhich::Second));
  const GroupingVariable date{text::SheetText::fromBytes("Date    "), 2};
  const GroupingVariable zone{text::SheetText::fromBytes("Zone"), 0};
  EXPECT_EQ(kit.GroupCodeRefusal(date).value_or(""),
            "Row 2 (S2) holds 20240115 in the grouping variable \"Date\": the data are held in "
            "single precision, which keeps whole numbers exactly only up to 16777216, so this "
            "code would be read as another; give the groups shorter codes.");
  EXPECT_FALSE(kit.GroupCodeRefusal(zone));
  matrices.beyond[1].clear();
  matrices.readAnew(1, matrices.data[1]);
  ASSERT_TRUE(kit.LoadMatrixData(MatrixWhich::Second));
  EXPECT_FALSE(kit.GroupCodeRefusal(date));
}

TEST_F(KitFixture, PointSymbolsAndColours) {
  kit.Styles.SymbolsRow = 5 * 32 + 2;
  kit.Styles.ColorSymbolsRow = 6;
  kit.Styles.ColorVectors = 7;
  kit.Styles.ColorGrids = 8;
  // Colour coding on but no group list: every point takes "Color Symbols Row".
  EXPECT_EQ(kit.PointColor(0, false), PaletteColor(6, false, GraphBackground::White));
  EXPECT_EQ(kit.PointSymbol(0), 5);

  kit.ColorList = std::vector<int>{2, 0};
  kit.Styles.LegendColorOrder[2] = 13;
  kit.Styles.LegendSymbolOrder[2] = 9;
  EXPECT_EQ(kit.PointColor(0, false), PaletteColor(13, false, GraphBackground::White));
  EXPECT_EQ(kit.PointSymbol(0), 5);  // "Symbol Code" off
  kit.Styles.SymbolCode = true;
  EXPECT_EQ(kit.PointSymbol(0), 9);
  EXPECT_EQ(kit.PointSymbol(1), 0);
  EXPECT_EQ(kit.PointSymbol(5), 5);  // beyond the list: the uncoded symbol
  kit.Styles.GraphColor = GraphBackground::Black;
  EXPECT_EQ(kit.PointColor(0, true), Color::rgb(0xEFEFEF));

  EXPECT_EQ(kit.VectorColor(0, false, false), PaletteColor(7, false, GraphBackground::Black));
  EXPECT_EQ(kit.VectorColor(0, false, true), PaletteColor(8, false, GraphBackground::Black));
  kit.Styles.ColorCodeVectors = true;
  EXPECT_EQ(kit.VectorColor(0, false, true), PaletteColor(13, false, GraphBackground::Black));
  EXPECT_EQ(kit.VectorColor(0, true, false), ForegroundColor(GraphBackground::Black));
}

TEST_F(KitFixture, AbortDuringThe120thOf200PointsStopsAtThePollBefore150) {
  kit.AbortFlag = 0;
  int processed = 0;
  for (int i = 0; i < 200; ++i) {
    if (i % kAbortPollEvery == 0 && kit.AbortRequested()) break;
    if (i == 119) host.clickPending = true;  // the user clicks Abort during the 120th point
    ++processed;
  }
  EXPECT_EQ(processed, 150);
  EXPECT_EQ(host.pumped, 4);  // polls before points 0, 50, 100 and 150

  // The same through the statistics' poll.
  kit.AbortFlag = 0;
  host.clickPending = true;
  std::vector<float> x(200), y(200);
  for (int i = 0; i < 200; ++i) x[i] = y[i] = float(i);
  const KendallResult r = KendallTau(x, y, kit.Poll());
  EXPECT_TRUE(r.aborted);
}

}  // namespace
}  // namespace fw::graph
