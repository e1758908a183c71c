// The first value an export cannot hold as its format allows: the export is refused,
// naming it, and the old export file is kept.
#pragma once

namespace fw::datamod {

// 1-based row and column of the matrix; row 0: every value was written.
struct Unwritable {
  int row = 0;
  int col = 0;
  float value = 0;
  explicit operator bool() const { return row != 0; }
};

// The non-zero values that the integer form truncated to 0 (a value below 1 in
// magnitude): the export goes on, as that form asks, and its report counts them and
// names the first.
struct Truncated {
  long count = 0;
  int row = 0;
  int col = 0;
  float value = 0;
  void add(int r, int c, float v) {
    if (count++ == 0) row = r, col = c, value = v;
  }
};

}  // namespace fw::datamod
