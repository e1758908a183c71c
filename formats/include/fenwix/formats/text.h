// Blanks off the ends of a text: the one trimming helper of the program and the engines.
// What counts as a blank differs between the formats, so the caller names the set:
// spaces only (fixed-column fields and names), spaces and tabs (INI and delimited files),
// spaces, tabs and line breaks (a pasted field), or every control character as well
// (typed text and cells).
#pragma once

#include <string_view>

namespace fw::text {

inline constexpr std::string_view kSpace = " ";
inline constexpr std::string_view kSpaceTab = " \t";
inline constexpr std::string_view kSpaceTabBreak = " \t\r\n";

constexpr std::string_view trimLeft(std::string_view s, std::string_view blanks = kSpace) {
  const std::size_t first = s.find_first_not_of(blanks);
  return first == std::string_view::npos ? std::string_view{} : s.substr(first);
}

constexpr std::string_view trimRight(std::string_view s, std::string_view blanks = kSpace) {
  const std::size_t last = s.find_last_not_of(blanks);
  return last == std::string_view::npos ? std::string_view{} : s.substr(0, last + 1);
}

constexpr std::string_view trim(std::string_view s, std::string_view blanks = kSpace) {
  return trimRight(trimLeft(s, blanks), blanks);
}

// Every byte up to and including the space off both ends: blanks and control characters.
constexpr std::string_view trimControls(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

}  // namespace fw::text
