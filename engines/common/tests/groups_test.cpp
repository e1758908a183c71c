// Allocation of items to groups by the integer part of the grouping value.
#include "fenwix/engine/groups.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace fw::eng {
namespace {

TEST(AssignGroups, GroupsInOrderOfFirstAppearance) {
  GroupAllocation g;
  const std::vector<float> values = {1, 2, 1, 3};
  ASSERT_EQ(assignGroups(values, 500, g).code, 0);
  EXPECT_EQ(g.count(), 3);
  EXPECT_EQ(g.id, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(g.size, (std::vector<int>{2, 1, 1}));
  EXPECT_EQ(g.groupOf, (std::vector<int>{1, 2, 1, 3}));
}

TEST(AssignGroups, IdentifiersTruncateTowardZero) {
  GroupAllocation g;
  const std::vector<float> values = {2.0f, 2.7f, -0.5f, 0.5f, -1.5f, 7.0f};
  ASSERT_EQ(assignGroups(values, 500, g).code, 0);
  EXPECT_EQ(g.id, (std::vector<int>{2, 0, -1, 7}));
  EXPECT_EQ(g.groupOf, (std::vector<int>{1, 1, 2, 2, 3, 4}));
}

TEST(AssignGroups, CapacityAndValuesWithoutAnIdentifier) {
  GroupAllocation g;
  const std::vector<float> three = {1, 2, 3};
  EXPECT_EQ(assignGroups(three, 3, g).code, 0);
  EXPECT_EQ(assignGroups(three, 2, g).code, 65);
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    3.0e9f, -3.0e9f}) {
    const std::vector<float> values = {1, bad};
    EXPECT_EQ(assignGroups(values, 500, g).code, 68) << bad;
  }
  int id = 0;
  EXPECT_TRUE(groupIdentifier(-2147483648.0f, id));
  EXPECT_EQ(id, std::numeric_limits<int>::min());
  const std::vector<float> none;
  EXPECT_EQ(assignGroups(none, 500, g).code, 0);
  EXPECT_EQ(g.count(), 0);
}

}  // namespace
}  // namespace fw::eng
