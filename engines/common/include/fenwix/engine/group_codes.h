// A group's code (or a block's) as the result lines print it: in its field where it
// fits, widened where it does not, never as asterisks, so that every line names its
// groups whatever the length of their codes; a table widens once, for its widest code. The lines of
// the group allocation and of the group tests (PERMANOVA, MRPP, MRBP, the indicator values) that
// name a group by its code print it through putCode.
#pragma once

#include <algorithm>
#include <charconv>
#include <span>
#include <string>
#include <string_view>

#include "fenwix/formats/format.h"

namespace fw::eng {

// The columns putCode takes for `code` in a field of w: w where the code fits in them;
// else a blank and as many columns as the code takes (so codeWidth(code, 0) is the code's
// own columns and a blank before them).
inline int codeWidth(long long code, int w) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, code);
  const int need = static_cast<int>(r.ptr - buf);
  return need <= w ? w : need + 1;
}

// The columns of a table's code field: w where every code of the table fits in it, else
// the columns of the widest, so that every line of one table puts its codes, and the
// columns after them, in the same place.
inline int codeColumns(std::span<const int> codes, int w) {
  int columns = w;
  for (int code : codes) columns = std::max(columns, codeWidth(code, w));
  return columns;
}

// The columns of a table's code field that follows another number: as codeColumns, and
// never fewer than the widest code and a blank, so that no code runs into the number
// before it.
inline int codeColumnsApart(std::span<const int> codes, int w) {
  int columns = w;
  for (int code : codes) columns = std::max(columns, codeWidth(code, 0));
  return columns;
}

// The code in codeWidth(code, w) columns, right-aligned (Iw where it fits).
inline void putCode(std::string& out, long long code, int w) {
  putI(out, code, codeWidth(code, w));
}

// A line of a text, a code in a field of w and a text after it.
inline std::string codeLine(std::string_view before, long long code, int w,
                            std::string_view after) {
  std::string line(before);
  putCode(line, code, w);
  line += after;
  return line;
}

}  // namespace fw::eng
