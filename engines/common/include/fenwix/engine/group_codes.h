// A group's code (or a block's) as the result lines print it: in its field where it
// fits, widened where it does not, never as asterisks, so that every line names its
// groups whatever the length of their codes. The lines of the group allocation and of
// the group tests (PERMANOVA, MRPP, MRBP, the indicator values) that name a group by
// its code print it through putCode.
#pragma once

#include <charconv>
#include <string>
#include <string_view>

#include "fenwix/formats/format.h"

namespace fw::eng {

// The columns putCode takes for `code` in a field of w: w where the code fits in them;
// else a blank and as many columns as the code takes.
inline int codeWidth(long long code, int w) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, code);
  const int need = static_cast<int>(r.ptr - buf);
  return need <= w ? w : need + 1;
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
