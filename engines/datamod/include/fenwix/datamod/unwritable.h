// The first value an export cannot hold as its format allows: the export is refused,
// naming it, and the old export file is kept.
#pragma once

namespace fw::datamod {

// 1-based row and column of the matrix; row 0: every value was written.
struct Unwritable {
  int row = 0;
  int col = 0;
  explicit operator bool() const { return row != 0; }
};

}  // namespace fw::datamod
