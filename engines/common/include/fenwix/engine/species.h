// Species files of compact-format data: one species a line, its number (1 to 4
// digits), an 8-character code and a 30-character name. Only the first 80
// characters of a line count. The parser takes one line apart; the reader checks a
// whole file, writes each fault to the result file and counts them.
#pragma once

#include <string>
#include <string_view>

namespace fw::eng {

inline constexpr int kSpeciesCodeWidth = 8;
inline constexpr int kSpeciesNameWidth = 30;
inline constexpr int kSpeciesLineWidth = 80;

struct SpeciesLine {
  enum class Kind : int { Blank = 0, NumberNotFirst = 1, NumberTooLarge = 2, Entry = 3 };
  Kind kind = Kind::Blank;
  int number = 0;
  std::string code = std::string(kSpeciesCodeWidth, ' ');  // padded with blanks
  std::string name = std::string(kSpeciesNameWidth, ' ');  // padded with blanks
};

// Leading blanks and tabs are skipped; the number is the run of digits there and
// the character after it is passed over; the code follows after blanks, tabs and
// commas, up to the next blank, tab or comma, and must end within 8 characters
// (else the code is blank and the name is sought from just after the number); the
// name follows after blanks and tabs: up to 30 characters, within column 80, cut
// before a Ctrl-Z.
SpeciesLine parseSpeciesLine(std::string_view line);

}  // namespace fw::eng
