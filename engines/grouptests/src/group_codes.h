// A group's code as the result lines print it: in its field where it fits, widened
// where it does not, never as asterisks, so that every line names its groups whatever
// the length of their codes.
#pragma once

#include <charconv>
#include <string>

#include "fenwix/formats/format.h"

namespace fw::grp {

// Iw where the code fits in w columns; else a blank and the code in as many columns as
// it takes.
inline void putCode(std::string& out, long long code, int w) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, code);
  const int need = static_cast<int>(r.ptr - buf);
  fw::eng::putI(out, code, need <= w ? w : need + 1);
}

}  // namespace fw::grp
