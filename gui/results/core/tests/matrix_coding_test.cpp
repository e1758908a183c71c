// Shades of the matrix coding worked out by hand from the coding rules: a percentile
// level is 255 - nearest(J / (n - 1) x 200) with J the first place of the value among
// the n sorted values; a relative level 255 - nearest((x - min) / (max - min) x 200).
#include "fenwix/resultcore/matrix_coding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace fw::resultcore {
namespace {

using graph::Color;
using graph::MatrixRow;

struct ShadeCase {
  const char* name;
  MatrixCoding coding;
  std::vector<MatrixRow> matrix;
  int column;
  std::vector<float> values;
  std::vector<int> levels;
};

class ShadeTest : public ::testing::TestWithParam<ShadeCase> {};

TEST_P(ShadeTest, LevelsAsWorkedOutByHand) {
  const ShadeCase& c = GetParam();
  MatrixCodingTables t;
  const int columns = static_cast<int>(c.matrix.empty() ? 0 : c.matrix[0].size());
  t.Build(c.matrix, static_cast<int>(c.matrix.size()), std::max(columns, c.column + 1));
  for (std::size_t i = 0; i < c.values.size(); ++i)
    EXPECT_EQ(t.Shade(c.coding, c.values[i], c.column), c.levels[i]) << "value " << c.values[i];
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Coding, ShadeTest,
    ::testing::Values(
        // Ties take the lowest rank: 0 0 5 10 -> J 0, 0, 2, 3 of n - 1 = 3.
        ShadeCase{"PercentileColumn",
                  MatrixCoding::PercentilesByColumns,
                  {{0, 1}, {0, 1}, {5, 1}, {10, 1}},
                  0,
                  {0, 5, 10},
                  {255, 122, 55}},
        ShadeCase{"RelativeColumn",
                  MatrixCoding::RelativeByColumns,
                  {{0, 1}, {0, 1}, {5, 1}, {10, 1}},
                  0,
                  {0, 5, 10},
                  {255, 155, 55}},
        ShadeCase{"ConstantColumnIsWhite",
                  MatrixCoding::RelativeByColumns,
                  {{0, 1}, {0, 1}, {5, 1}, {10, 1}},
                  1,
                  {1},
                  {255}},
        // All values 0 0 5 10 over the matrix, the same levels by matrix.
        ShadeCase{"PercentileMatrix",
                  MatrixCoding::PercentilesByMatrix,
                  {{0, 5}, {0, 10}},
                  1,
                  {0, 5, 10},
                  {255, 122, 55}},
        ShadeCase{"RelativeMatrix",
                  MatrixCoding::RelativeByMatrix,
                  {{0, 5}, {1, 10}},
                  0,
                  {1, 5},
                  {235, 155}},
        // 17 values 0..16: J / 16 x 200 gives 12.5 and 37.5, rounded to the even 12 and 38.
        ShadeCase{"PercentileHalvesToEven",
                  MatrixCoding::PercentilesByColumns,
                  {{0},
                   {1},
                   {2},
                   {3},
                   {4},
                   {5},
                   {6},
                   {7},
                   {8},
                   {9},
                   {10},
                   {11},
                   {12},
                   {13},
                   {14},
                   {15},
                   {16}},
                  0,
                  {1, 3, 16},
                  {243, 217, 55}},
        // One row: no rank to divide by; one cell: the same over the matrix.
        ShadeCase{"OneRow", MatrixCoding::PercentilesByColumns, {{3, 4}}, 0, {3}, {255}},
        ShadeCase{"OneCell", MatrixCoding::PercentilesByMatrix, {{3}}, 0, {3}, {255}},
        // A cell that is not a number is white; the others rank among the numbers.
        ShadeCase{"NotANumber",
                  MatrixCoding::PercentilesByColumns,
                  {{kNaN}, {1}, {2}},
                  0,
                  {kNaN, 1, 2},
                  {255, 255, 155}},
        ShadeCase{"NotANumberRelative",
                  MatrixCoding::RelativeByColumns,
                  {{kNaN}, {1}, {3}},
                  0,
                  {kNaN, 1, 3},
                  {255, 255, 55}},
        // A row without numbers reads as zeros: 0 0 4 in the second column.
        ShadeCase{"EmptyRowReadsZero",
                  MatrixCoding::PercentilesByColumns,
                  {{1, 0}, {}, {2, 4}},
                  1,
                  {0, 4},
                  {255, 55}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(MatrixCodingTest, NegativeValuesDrawWithPercentilesByColumnsAndKeepThePreference) {
  MatrixCodingTables t;
  t.Build(std::vector<MatrixRow>{{1, 2}, {-1, 3}}, 2, 2);
  EXPECT_TRUE(t.NegativeValues());
  for (int stored : {0, 2, 3, 4})
    EXPECT_EQ(t.Effective(stored), MatrixCoding::PercentilesByColumns);
  t.Build(std::vector<MatrixRow>{{1, 2}, {0, 3}}, 2, 2);
  EXPECT_FALSE(t.NegativeValues());
  EXPECT_EQ(t.Effective(3), MatrixCoding::RelativeByColumns);
  t.Build(std::vector<MatrixRow>{{kNaN}}, 1, 1);
  EXPECT_TRUE(t.NegativeValues());
}

TEST(MatrixCodingTest, CellColours) {
  MatrixCodingTables t;
  t.Build(std::vector<MatrixRow>{{0}, {0}, {5}, {10}}, 4, 1);
  // Presence in the pure gradient colour, black in black and white; absence white.
  EXPECT_EQ(t.CellColor(MatrixCoding::PresenceAbsence, 1, 5, 0, false), (Color{255, 0, 0}));
  EXPECT_EQ(t.CellColor(MatrixCoding::PresenceAbsence, 1, 5, 0, true), (Color{0, 0, 0}));
  EXPECT_EQ(t.CellColor(MatrixCoding::PresenceAbsence, 1, 0, 0, false), (Color{255, 255, 255}));
  // Shades: 122 in each gradient, gray in black and white.
  EXPECT_EQ(t.CellColor(MatrixCoding::PercentilesByColumns, 0, 5, 0, false),
            (Color{122, 122, 122}));
  EXPECT_EQ(t.CellColor(MatrixCoding::PercentilesByColumns, 1, 5, 0, false),
            (Color{255, 122, 122}));
  EXPECT_EQ(t.CellColor(MatrixCoding::PercentilesByColumns, 2, 5, 0, false),
            (Color{122, 255, 122}));
  EXPECT_EQ(t.CellColor(MatrixCoding::PercentilesByColumns, 3, 5, 0, false),
            (Color{122, 122, 255}));
  EXPECT_EQ(t.CellColor(MatrixCoding::PercentilesByColumns, 3, 5, 0, true), (Color{122, 122, 122}));
}

}  // namespace
}  // namespace fw::resultcore
