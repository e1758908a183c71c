// Groups of sample units from a grouping variable: each item's group identifier is
// its value truncated toward zero; groups are numbered in the order in which they
// first appear among the items. Exclusion of groups never changes the allocation:
// the caller leaves the excluded groups out of its statistics.
#pragma once

#include <span>
#include <vector>

#include "fenwix/engine/error.h"

namespace fw::eng {

struct GroupAllocation {
  std::vector<int> id;       // IDGRP: identifier of group k (0-based k)
  std::vector<int> size;     // NINGRP: items in group k
  std::vector<int> groupOf;  // IGRP: group number (1-based) of item i
  int count() const { return static_cast<int>(id.size()); }  // NGRP
};

// The identifier of a grouping value (2.9 gives 2, -1.5 gives -1); false when the
// value is not a number or lies outside the integer range.
bool groupIdentifier(float value, int& id);

// Assigns every item to its group. Returns 65 when the groups would exceed
// `capacity`, 68 for a value that cannot be an identifier (not a number, or beyond
// the integer range); otherwise 0. Reports nothing itself.
EngineError assignGroups(std::span<const float> values, int capacity, GroupAllocation& out);

}  // namespace fw::eng
