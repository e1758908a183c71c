// The first value an export cannot hold as its format allows: the export is refused,
// naming it, and the old export file is kept.
#pragma once

#include <string>

namespace fw::datamod {

// 1-based row and column of the matrix; row 0: every value was written. `shown` is
// what the format would have made of `value` when its decimals cannot hold it (a
// small value written as "0.000"); empty when the value is too wide for its field.
struct Unwritable {
  int row = 0;
  int col = 0;
  float value = 0;
  std::string shown;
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
