// The scatterplot matrix's choice of variables: 3 to 10 of both matrices together, the
// main matrix's first, each with its matrix's row count and 8 bytes per value; its
// values read through the kit, and its layout and picture worked out by hand.
#include "fenwix/graph/scatter_matrix.h"

#include <gtest/gtest.h>

#include <cmath>

#include "fenwix/graph/graph_state.h"
#include "fenwix/graph/recording_canvas.h"

namespace fw::graph {
namespace {

ScatterMatrixChoice Pick(std::initializer_list<int> indexes, int rows) {
  ScatterMatrixChoice c;
  for (int i : indexes)
    c.Selected.emplace_back(i, text::SheetText::fromBytes("v" + std::to_string(i)));
  c.Rows = rows;
  return c;
}

TEST(ScatterMatrix, TwoMainColumnsAndOneSecondMakeThreeWithTheMainFirst) {
  TScatterMatrixRecord r;
  EXPECT_EQ(ChooseScatterMatrixVariables(r, Pick({1, 4}, 20), Pick({0}, 20)), std::nullopt);
  ASSERT_EQ(r.Count, 3);
  const ScatterMatrixItem& a = r.Items[0];
  const ScatterMatrixItem& b = r.Items[1];
  const ScatterMatrixItem& c = r.Items[2];
  EXPECT_EQ(std::tuple(a.Matrix, a.ColumnIndex, a.ColumnName, a.Rows, a.ValueBytes),
            std::tuple(std::uint8_t{0}, 1, text::SheetText("v1"), 20, 160));
  EXPECT_EQ(std::tuple(b.Matrix, b.ColumnIndex, b.ColumnName),
            std::tuple(std::uint8_t{0}, 4, text::SheetText("v4")));
  EXPECT_EQ(std::tuple(c.Matrix, c.ColumnIndex, c.ColumnName, c.ValueBytes),
            std::tuple(std::uint8_t{1}, 0, text::SheetText("v0"), 160));
}

TEST(ScatterMatrix, CountsOutsideThreeToTenAreRefusedAndLeaveTheRecord) {
  struct Case {
    const char* name;
    ScatterMatrixChoice main, second;
    bool accepted;
  };
  const Case cases[] = {
      {"two", Pick({0, 1}, 5), Pick({}, 5), false},
      {"none", Pick({}, 5), Pick({}, 5), false},
      {"three_second_only", Pick({}, 0), Pick({0, 1, 2}, 7), true},
      {"ten", Pick({0, 1, 2, 3, 4, 5}, 5), Pick({0, 1, 2, 3}, 5), true},
      {"eleven", Pick({0, 1, 2, 3, 4, 5}, 5), Pick({0, 1, 2, 3, 4}, 5), false},
  };
  for (const Case& c : cases) {
    TScatterMatrixRecord r;
    r.Count = 4;  // what an earlier choice left
    const auto error = ChooseScatterMatrixVariables(r, c.main, c.second);
    EXPECT_EQ(!error, c.accepted) << c.name;
    if (error) {
      EXPECT_EQ(*error, "Select between 3 and 10 variables to plot.") << c.name;
      EXPECT_EQ(r.Count, 4) << c.name;
    } else {
      EXPECT_EQ(r.Count, static_cast<int>(c.main.Selected.size() + c.second.Selected.size()))
          << c.name;
    }
  }
}

class OneMatrix final : public MatrixSource {
 public:
  std::vector<MatrixRow> rows;
  std::optional<MatrixHeader> OpenMatrix(MatrixWhich which) const override {
    if (which != MatrixWhich::Main) return std::nullopt;
    return MatrixHeader{int(rows.size()), 3, {"A", "B", "C"}, "QQQ", {}};
  }
  bool ReadMatrix(MatrixWhich, MatrixContents& out, std::string&) override {
    out.Rows = rows;
    return true;
  }
};

// Three variables of the main matrix: A = 0, 1, 2; B = 10, 20, 30; C constant 5.
struct MatrixFixture : ::testing::Test {
  OneMatrix matrix;
  GraphKit kit;
  TScatterMatrixRecord record;
  model::TScatterMatrixOptions options;  // symbol 193 (size 1), frame weight 2
  ScatterMatrixFonts fonts = model::DefaultScatterMatrixFonts;
  FixedPitchMeasurer measurer;
  ScatterMatrixStyle style{&options, &fonts, &measurer, 96};
  void SetUp() override {
    matrix.rows = {{0, 10, 5}, {1, 20, 5}, {2, 30, 5}};
    kit.SetMatrixSource(&matrix);
    options.GraphTitle = false;
    ASSERT_EQ(ChooseScatterMatrixVariables(record, Pick({0, 1, 2}, 3), Pick({}, 0)), std::nullopt);
    record.Items[0].ColumnName = "A";
    record.Items[1].ColumnName = "B";
    record.Items[2].ColumnName = "C";
    ASSERT_TRUE(ReadScatterMatrix(record, kit));
  }
  // A 318 x 318 client: 300 free each way, cells of 100, the picture 312 square at (3, 6).
  ScatterMatrixLayout Lay(bool xJitter = false, bool yJitter = false) {
    int draws = 0;
    return LayoutScatterMatrix(record, 318, 318, style, "", xJitter, yJitter,
                               [&draws] { return 0.5 * (draws++ % 2); });
  }
};

TEST_F(MatrixFixture, ThreeVariablesGiveAThreeByThreeGridWithTheNamesOnTheDiagonal) {
  const ScatterMatrixLayout l = Lay();
  ASSERT_TRUE(l.Valid);
  EXPECT_EQ(record.CellSize, 100);
  EXPECT_EQ(record.MatrixSize, 300);
  EXPECT_EQ(l.PaintBox, (Rect{3, 6, 315, 318}));
  // Names centred in the diagonal cells, from the top-left cell (corner (10, 11)) down.
  ASSERT_EQ(l.Names.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const Rect& b = l.Names[std::size_t(i)].Box;
    EXPECT_NEAR((b.left + b.right) / 2.0, 10 + 50 + 100 * i, 1.0) << i;
    EXPECT_NEAR((b.top + b.bottom) / 2.0, 11 + 50 + 100 * i, 1.0) << i;
  }
  RecordingCanvas canvas(measurer);
  DrawScatterMatrix(canvas, record, l, style, false, false, false, false);
  std::vector<Rect> bars;
  std::vector<std::string> texts;
  for (const RecordedOp& op : canvas.ops()) {
    if (op.op == CanvasOp::Rectangle && op.brush.style == BrushStyle::Solid &&
        op.rect.width() * op.rect.height() > 300)
      bars.push_back(op.rect);
    if (op.op == CanvasOp::TextOut) texts.push_back(op.text);
  }
  // Vertical bars at 3 + 6 + 100k, 2 wide, from 6 + 4 to 6 + 306; horizontal bars up from
  // the bottom at 6 + 306 - 100k, 2 high, across 9 .. 311.
  const std::vector<Rect> expected = {{9, 10, 11, 312},    {9, 310, 311, 312},  {109, 10, 111, 312},
                                      {9, 210, 311, 212},  {209, 10, 211, 312}, {9, 110, 311, 112},
                                      {309, 10, 311, 312}, {9, 10, 311, 12}};
  EXPECT_EQ(bars, expected);
  EXPECT_EQ(texts, (std::vector<std::string>{"A", "B", "C"}));
  // Printing thickens every bar by one pixel.
  RecordingCanvas printed(measurer);
  DrawScatterMatrix(printed, record, l, style, false, false, false, true);
  for (const RecordedOp& op : printed.ops())
    if (op.op == CanvasOp::Rectangle && op.rect.height() > 200) {
      EXPECT_EQ(op.rect.width(), 3);
      break;
    }
}

TEST_F(MatrixFixture, PointsSitAtTheScaledPixelsAndAConstantAtItsCellsLowerLeft) {
  const ScatterMatrixLayout l = Lay();
  // Usable 100 - (2 + 2 + 12) = 84. A: scale 42, offset -9; B: scale 4.2, offset 42 - 9.
  // Cell (row 1, column 0): x0 = 6, y0 = 312 - 6 - 100; value 1 of A across, 20 of B up.
  EXPECT_EQ(ScatterMatrixPoint(record, l, 1, 0, 1, false, false),
            (Point{3 + 6 + 42 + 9, 6 + 206 + 33 - 84}));
  // C constant: 9 pixels (s + w + 6) inside the lower-left corner of its cells, each way,
  // jittered or not.
  for (bool jitter : {false, true}) {
    const ScatterMatrixLayout lj = Lay(jitter, jitter);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(ScatterMatrixPoint(record, lj, 2, 0, k, jitter, jitter).y, 6 + 306 - 9) << k;
      EXPECT_EQ(ScatterMatrixPoint(record, lj, 0, 2, k, jitter, jitter).x, 3 + 206 + 9) << k;
    }
  }
  // Jitter: 5 % of A's range is 0.1, the scale 84 / 2.1 = 40; the draws 0, 0.5, 0, ...
  const ScatterMatrixLayout lj = Lay(true, false);
  EXPECT_FLOAT_EQ(record.Items[0].JitterScale, 40.0f);
  EXPECT_NEAR(record.Items[0].Jittered[1], 1.0 + 0.5 * 0.1, 1e-6);
  EXPECT_EQ(ScatterMatrixPoint(record, lj, 1, 0, 1, true, false).x, 3 + 6 + 42 + 9);
}

// Values whose unit is far from 1, jittered or not, sit at the pixels of the unscaled
// matrix: A, B and C times 1e-30 .. 1e37 (B reaching 3e38, its range 2e38).
TEST_F(MatrixFixture, PointsKeepTheirPixelsAtAnyUnit) {
  std::vector<Point> want;
  for (bool jitter : {false, true}) {
    const ScatterMatrixLayout l = Lay(jitter, jitter);
    for (int k = 0; k < 3; ++k)
      want.push_back(ScatterMatrixPoint(record, l, 1, 0, k, jitter, jitter));
  }
  for (const float scale : {1e-30f, 1e-6f, 1e6f, 1e30f, 1e37f}) {
    SCOPED_TRACE(scale);
    matrix.rows = {{0, 10 * scale, 5 * scale},
                   {scale, 20 * scale, 5 * scale},
                   {2 * scale, 30 * scale, 5 * scale}};
    kit.FreeMatrixData();
    ASSERT_TRUE(ReadScatterMatrix(record, kit));
    std::vector<Point> got;
    for (bool jitter : {false, true}) {
      const ScatterMatrixLayout l = Lay(jitter, jitter);
      for (int k = 0; k < 3; ++k)
        got.push_back(ScatterMatrixPoint(record, l, 1, 0, k, jitter, jitter));
    }
    EXPECT_EQ(got, want);
  }
}

TEST_F(MatrixFixture, CellsTheMatrixDoesNotHoldAreMissingAndNotDrawn) {
  matrix.rows = {{0, 10, 5}, {}, {2}};  // row 2 empty, row 3 without B and C
  kit.FreeMatrixData();
  ASSERT_TRUE(ReadScatterMatrix(record, kit));
  EXPECT_TRUE(std::isnan(record.Items[1].Values[1]));
  EXPECT_TRUE(std::isnan(record.Items[1].Values[2]));
  EXPECT_EQ(record.Items[0].MaxValue, 2.0f);
  EXPECT_EQ(record.Items[1].MaxValue, 10.0f);
  const ScatterMatrixLayout l = Lay();
  RecordingCanvas canvas(measurer);
  DrawScatterMatrix(canvas, record, l, style, false, false, false, false);
  // Shape 6 is a circle: the six ordered pairs of row 1 only.
  int symbols = 0;
  for (const RecordedOp& op : canvas.ops()) symbols += op.op == CanvasOp::Ellipse;
  EXPECT_EQ(symbols, 6);
  matrix.rows.clear();  // the matrix cannot be read: no values
  kit.FreeMatrixData();
  EXPECT_FALSE(ReadScatterMatrix(record, kit));
}

}  // namespace
}  // namespace fw::graph
