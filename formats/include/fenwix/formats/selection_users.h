// Which runs read the selection list CHOICES.TMP that the program writes from the items a user
// marks: the one list that MODIFY's engine and fenwix-run both read, so that a run that needs a
// selection is never started without one.
#pragma once

#include <algorithm>
#include <iterator>

namespace fw {

// MODIFY's transformations (TransOption) that work on the listed rows or columns: the
// monotonic transformations (1 power, 2 log, 3 arcsine, 4 arcsine square root), the deletion
// of the rows or columns listed (21), the constant (22) and code 23.
inline constexpr int kModifySelectionOps[] = {1, 2, 3, 4, 21, 22, 23};

constexpr bool ModifyReadsSelection(int transOption) {
  return std::find(std::begin(kModifySelectionOps), std::end(kModifySelectionOps), transOption) !=
         std::end(kModifySelectionOps);
}

}  // namespace fw
