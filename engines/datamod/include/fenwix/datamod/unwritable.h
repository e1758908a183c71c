// The first value an export cannot hold as its format allows: the export is refused,
// naming it, and the old export file is kept.
#pragma once

#include <string>
#include <string_view>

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

// The values that the chosen form writes with fewer digits before the decimal point than
// they have (20240115 as 0.202401E+08 in the six digits of the exponent form, where the
// fixed form's 12 columns cannot hold it; 10000002.7 as 0.100000E+08): the export goes on in
// the form asked for, and its report counts them and names the first as the worksheet holds
// it, with the field as written, so that no code or measurement leaves as another unsaid.
struct CutWhole {
  long count = 0;
  int row = 0;
  int col = 0;
  double value = 0;
  std::string written;
  // Counts `v` at (r, c) where it is below 1e15 in magnitude (the magnitudes beyond are no
  // codes) and `field` does not give back its digits before the decimal point.
  void check(int r, int c, double v, std::string_view field);
};

}  // namespace fw::datamod
