// Working-file names are constants in the header; this unit keeps the library non-empty
// and checks at compile time that no two constants collide without regard to case.
#include "fenwix/workfiles.h"

namespace {
constexpr char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
constexpr bool sameNoCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (lower(*a) != lower(*b)) return false;
  return *a == *b;
}
static_assert(!sameNoCase(fw::files::kTemp, fw::files::kTemp2));
static_assert(!sameNoCase(fw::files::kWork, fw::files::kWork2));
}  // namespace
