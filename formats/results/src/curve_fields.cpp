// Fields of the curve files (see curve_fields.h).
#include "curve_fields.h"

#include "fenwix/formats/fields.h"
#include "fenwix/formats/text.h"

namespace fw::results {

bool numberField(std::string_view line, std::size_t col, std::size_t width, float& out) {
  std::string_view f = fw::eng::fieldAt(line, col, width);
  const std::size_t first = f.find_first_not_of(' ');
  // A blank field has to leave here, since substr with npos would throw std::out_of_range.
  if (first == std::string_view::npos) return false;
  return fw::eng::parseListReal(f.substr(first), out);
}

bool countField(std::string_view line, long long& out) {
  std::string_view f = fw::eng::fieldAt(line, 0, 12);
  const std::size_t first = f.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  f = f.substr(first);
  // Digits alone pass, so "+5", "5.0" and "1 2" are refused before parseIntField sees them.
  for (char c : f)
    if (c < '0' || c > '9') return false;
  // "0" passes the digit test and fails only here, when `out` may already be overwritten; use
  // `out` only after true.
  return fw::eng::parseIntField(f, out) && out >= 1;
}

std::string trimmed(std::string_view s) { return std::string(fw::text::trim(s)); }

}  // namespace fw::results
