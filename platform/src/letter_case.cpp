// Names as a disk that ignores letter case compares them (see letter_case.h). The probe of a
// folder is made with the file layer's own hidden files, in files.cpp.
#include "fenwix/platform/letter_case.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace fw::platform {
namespace {

// The capital of code point `c` for the alphabets listed in letter_case.h; `c` itself for
// every other one.
char32_t capital(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 0x20;
  if (c == 0xB5) return 0x39C;  // micro sign: Greek capital mu
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F) {
    // Latin Extended-A pairs a capital with the small letter after it, except in the two runs
    // where the small letter follows on an even code point, and a few single letters.
    const bool oddRun = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;  // no capital of their own
    if (oddRun) return (c % 2 == 0) ? c - 1 : c;
    return (c % 2 == 1) ? c - 1 : c;
  }
  if (c >= 0x3B1 && c <= 0x3C9) return c == 0x3C2 ? 0x3A3 : c - 0x20;  // final sigma: Sigma
  if (c >= 0x3AC && c <= 0x3AF) {  // Greek small letters with tonos
    static constexpr char32_t kTonos[] = {0x386, 0x388, 0x389, 0x38A};
    return kTonos[c - 0x3AC];
  }
  if (c == 0x3CC) return 0x38C;
  if (c == 0x3CD || c == 0x3CE) return c - 0x3F;
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  return c;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string CaseFolded(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size();) {
    const auto b = static_cast<unsigned char>(name[i]);
    // Two-byte sequences cover every letter folded here beyond ASCII; longer ones and bytes
    // that are no UTF-8 are kept as they are.
    if (b >= 0xC2 && b <= 0xDF && i + 1 < name.size() &&
        (static_cast<unsigned char>(name[i + 1]) & 0xC0) == 0x80) {
      const char32_t c =
          (static_cast<char32_t>(b & 0x1F) << 6) | (static_cast<unsigned char>(name[i + 1]) & 0x3F);
      appendUtf8(out, capital(c));
      i += 2;
      continue;
    }
    out += static_cast<char>(b < 0x80 ? static_cast<char>(capital(b)) : static_cast<char>(b));
    ++i;
  }
  return out;
}

bool SameFoldedName(std::string_view a, std::string_view b) {
  return a == b || CaseFolded(a) == CaseFolded(b);
}

}  // namespace fw::platform
