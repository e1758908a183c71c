// The scatterplot matrix's choice of variables: 3 to 10 of both matrices together, the
// main matrix's first, each with its matrix's row count and 8 bytes per value.
#include "fenwix/graph/scatter_matrix.h"

#include <gtest/gtest.h>

namespace fw::graph {
namespace {

ScatterMatrixChoice Pick(std::initializer_list<int> indexes, int rows) {
  ScatterMatrixChoice c;
  for (int i : indexes) c.Selected.emplace_back(i, "v" + std::to_string(i));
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
            std::tuple(std::uint8_t{0}, 1, std::string("v1"), 20, 160));
  EXPECT_EQ(std::tuple(b.Matrix, b.ColumnIndex, b.ColumnName),
            std::tuple(std::uint8_t{0}, 4, std::string("v4")));
  EXPECT_EQ(std::tuple(c.Matrix, c.ColumnIndex, c.ColumnName, c.ValueBytes),
            std::tuple(std::uint8_t{1}, 0, std::string("v0"), 160));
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

}  // namespace
}  // namespace fw::graph
