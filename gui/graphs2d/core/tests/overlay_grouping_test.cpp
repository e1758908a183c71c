// Label dragging, grouping and overlay helpers against hand-worked values.
#include <gtest/gtest.h>

#include <cmath>

#include "fenwix/graph/grouping.h"
#include "fenwix/graph/label_drag.h"
#include "fenwix/graph/overlay.h"
#include "fw_test.h"

namespace fw::graph {
namespace {

TEST(DragTracker, CtrlLocksTheDirectionTheFirstStepWentLeast) {
  struct Case {
    Point first;
    bool ctrl;
    Point firstMove, secondMove;  // the second step is always (+7, +9)
  };
  const Case cases[] = {
      {{5, 2}, true, {5, 0}, {7, 0}},    // mostly sideways: vertical movement suppressed
      {{2, -5}, true, {0, -5}, {0, 9}},  // mostly up: horizontal movement suppressed
      {{4, 4}, true, {4, 0}, {7, 0}},    // a tie counts as sideways
      {{5, 2}, false, {5, 2}, {7, 9}},   // without Ctrl the mouse is followed
  };
  for (const Case& c : cases) {
    DragTracker d;
    d.Begin({100, 100});
    EXPECT_FALSE(d.Dragging());
    EXPECT_EQ(d.Move({100 + c.first.x, 100 + c.first.y}, c.ctrl), c.firstMove);
    // Ctrl pressed or released later changes nothing.
    EXPECT_EQ(d.Move({107 + c.first.x, 109 + c.first.y}, !c.ctrl), c.secondMove);
    EXPECT_TRUE(d.End());
    EXPECT_FALSE(d.End());
  }
}

TEST(LabelOffsets, EachAxisPairKeepsItsOwnOffsetAndZeroingForgetsPointLabelsOnly) {
  LabelOffsetTable t;
  const LabelId row{LabelKind::RowPoint, 3}, title{LabelKind::Title, 0};
  t.Drag(row, 1, {5, 0});
  t.Drag(row, 1, {2, -1});
  t.Drag(row, 3, {0, 4});
  t.Drag(title, 2, {9, 9});
  EXPECT_EQ(t.Offset(row, 1), (Point{7, -1}));
  EXPECT_EQ(t.Offset(row, 2), (Point{0, 0}));
  EXPECT_EQ(t.Offset(row, 3), (Point{0, 4}));
  EXPECT_EQ(t.Offset({LabelKind::RowPoint, 4}, 1), (Point{0, 0}));
  t.ZeroLabelMoved();
  EXPECT_EQ(t.Offset(row, 1), (Point{0, 0}));
  EXPECT_EQ(t.Offset(row, 3), (Point{0, 0}));
  EXPECT_EQ(t.Offset(title, 2), (Point{9, 9}));
}

std::vector<MatrixRow> column(const std::vector<float>& v) {
  std::vector<MatrixRow> m;
  for (float x : v) m.push_back({0.0f, x});
  return m;
}

TEST(Grouping, CategoriesAreSortedWithTheirFirstRowAndEveryRowGetsItsGroup) {
  const auto m = column({2.5f, 1.0f, 2.5f, 1.00001f, -3.0f, 1.0f});
  const std::optional<CategoryList> l = MakeCategoryList(m, 1, 6);
  ASSERT_TRUE(l);
  // 1.0 and 1.00001 are two groups.
  ASSERT_EQ(l->Categories.size(), 4u);
  const float values[] = {-3.0f, 1.0f, 1.00001f, 2.5f};
  const int first[] = {4, 1, 3, 0};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(l->Categories[std::size_t(k)].Value, values[k]);
    EXPECT_EQ(l->Categories[std::size_t(k)].FirstRow, first[k]);
  }
  EXPECT_EQ(l->ColorList, (std::vector<int>{3, 1, 3, 2, 0, 1}));
  EXPECT_EQ(CategoryCaption(2.5f), "2.5");
  EXPECT_EQ(CategoryCaption(1.00001f), "1.00001");
  EXPECT_EQ(CategoryCaption(-3.0f), "-3");
}

TEST(Grouping, ThirtyTwoGroupsAreKeptAndAThirtyThirdRefused) {
  std::vector<float> v;
  for (int i = 0; i < 32; ++i) v.push_back(float(31 - i));
  const auto m32 = column(v);
  const std::optional<CategoryList> l = MakeCategoryList(m32, 1, 32);
  ASSERT_TRUE(l);
  EXPECT_EQ(l->Categories.size(), 32u);
  EXPECT_EQ(l->ColorList.front(), 31);
  v.push_back(99.0f);
  EXPECT_FALSE(MakeCategoryList(column(v), 1, 33));
  // A missing cell counts as 0.
  const std::vector<MatrixRow> ragged{{0.0f, 4.0f}, {}};
  EXPECT_EQ(MakeCategoryList(ragged, 1, 2)->ColorList, (std::vector<int>{1, 0}));
}

TEST(Grouping, RowLabelTextsNeedASourceThatFitsThePoints) {
  const text::SheetTexts names{"P1", "P2"};
  const text::SheetTexts second{"A", "B"}, third{"A", "B", "C"};
  EXPECT_EQ(RowLabelTexts(0, names, nullptr, {}, -1), names);
  EXPECT_EQ(RowLabelTexts(1, names, &second, {}, -1), (text::SheetTexts{"A", "B"}));
  EXPECT_FALSE(RowLabelTexts(1, names, &third, {}, -1));
  EXPECT_FALSE(RowLabelTexts(1, names, nullptr, {}, -1));
  const auto m = column({2.0f, 0.5f});
  EXPECT_EQ(RowLabelTexts(2, names, nullptr, m, 1), (text::SheetTexts{"2", "0.5"}));
  EXPECT_FALSE(RowLabelTexts(2, names, nullptr, column({1.0f}), 1));
}

TEST(Grouping, LabelLimitTexts) {
  EXPECT_EQ(LabelLimitText("Stands", 601),
            "601 points (Stands) exceeds the maximum number (600) that can be labeled.");
  EXPECT_EQ(LabelLimitQuestion("Stands", 601),
            "601 points (Stands) exceeds the maximum number (600) that can be labeled.\r\rDo you "
            "want to turn off "
            "(Stands) point labeling to enable \rlabeling individual points by right clicking the "
            "point?");
}

TEST(Overlay, CorrelationTextsArePaddedToSixCharacters) {
  EXPECT_EQ(FormatR3(-0.1306f), " -.131");
  EXPECT_EQ(FormatR3(0.5f), "  .500");
  EXPECT_EQ(FormatR3(1.0f), " 1.000");
  EXPECT_EQ(FormatR3(-1.0f), "-1.000");
  EXPECT_EQ(FormatR3(0.0f), "  .000");
}

TEST(Overlay, RegressionLineIsCutWhereItLeavesTheVariablesRange) {
  using E = std::array<std::pair<float, float>, 2>;
  // y = 1 + 2x over [0, 4] within [0, 5]: from (0, 1) until y = 5 at x = 2.
  EXPECT_EQ(ClipRegressionLine(1, 2, 0, 5, 0, 4), (E{{{0.0f, 1.0f}, {2.0f, 5.0f}}}));
  // y = 10 - 2x over [0, 6] within [2, 8]: enters at y = 8 (x = 1), leaves at y = 2 (x = 4).
  EXPECT_EQ(ClipRegressionLine(10, -2, 2, 8, 0, 6), (E{{{1.0f, 8.0f}, {4.0f, 2.0f}}}));
  // Inside the range at both ends; a flat line is never cut.
  EXPECT_EQ(ClipRegressionLine(3, 0.5f, 0, 10, -2, 2), (E{{{-2.0f, 2.0f}, {2.0f, 4.0f}}}));
  EXPECT_EQ(ClipRegressionLine(20, 0, 0, 5, -1, 1), (E{{{-1.0f, 20.0f}, {1.0f, 20.0f}}}));
}

TEST(Overlay, EnvelopeIsTheWeightedMeanPlusStandardDeviationsWithGapsWhereWeightsAreFew) {
  // Four rows at position 0 with values 1..4; range 1, flexibility 1: sigma 0.5.
  const std::vector<float> coords{0, 0, 0, 0}, values{1, 2, 3, 4};
  const Envelope e = EnvelopeCurve(coords, values, 0.0f, 1.0f, 1, 2.0f, 1.0f);
  // Centre 0: weights 1, mean 2.5, variance 1.25.
  EXPECT_FLOAT_EQ(e[0].first, 0.0f);
  EXPECT_TRUE(fwtest::nearRel(e[0].second, 2.5 + 2 * std::sqrt(1.25), 1e-6));
  // Centre 1: each weight exp(-2) (sum 0.54, not above 3): below the range.
  EXPECT_FLOAT_EQ(e[99].first, 1.0f);
  EXPECT_FLOAT_EQ(e[99].second, 0.0f);
  // No standard deviations: the weighted mean.
  const Envelope m = EnvelopeCurve(coords, values, 0.0f, 1.0f, 1, 0.0f, 1.0f);
  EXPECT_FLOAT_EQ(m[0].second, 2.5f);
  EXPECT_FLOAT_EQ(ParseEnvelopeStdDev("1,5"), 1.5f);
  EXPECT_FLOAT_EQ(ParseEnvelopeStdDev(" .5 "), 0.5f);
  EXPECT_FLOAT_EQ(ParseEnvelopeStdDev("two"), 2.0f);
}

}  // namespace
}  // namespace fw::graph
