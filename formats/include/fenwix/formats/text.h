// Blanks off the ends of a text: the one trimming helper of the program and the engines.
// What counts as a blank differs between the formats, so the caller names the set:
// spaces only (fixed-column fields and names), spaces and tabs (INI and delimited files),
// spaces, tabs and line breaks (a pasted field), or every control character as well
// (typed text and cells). Besides, the one split of a text file into its lines, and the
// one line writer of the program's CR LF files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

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

// The lines of a text, each without its LF or CR LF end; a last line without an end counts,
// an empty text has none. The views point into `text`.
inline std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

// The line end of the program's own text files (options, advisor answers): CR LF.
inline constexpr std::string_view kCrLf = "\r\n";

// Appends a line and its CR LF end.
inline void appendCrLfLine(std::string& out, std::string_view line) {
  out.append(line);
  out.append(kCrLf);
}

// How much of a text from the user's files a message quotes: a field, a name or a line
// longer than this is cut (a 70,000-character field would otherwise fill a message box and
// the error file with it).
inline constexpr std::size_t kQuotedLength = 60;

// `s` as a message quotes it: whole when it is at most kQuotedLength characters; else its
// first ones, "..." and how long it is: "abc...xyz... (70,000 characters)". A cut never
// parts a UTF-8 sequence. Every message that quotes what a user's file holds goes through it.
inline std::string quotedExcerpt(std::string_view s) {
  if (s.size() <= kQuotedLength) return std::string(s);
  std::size_t cut = kQuotedLength;
  while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
  const std::string digits = std::to_string(s.size());
  std::string count;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) count += ',';
    count += digits[i];
  }
  return std::string(s.substr(0, cut)) + "... (" + count + " characters)";
}

}  // namespace fw::text
