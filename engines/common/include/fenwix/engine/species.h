// Species files of compact-format data: one species a line, its number (1 to 4
// digits), an 8-character code and a 30-character name. Only the first 80
// characters of a line count. The parser takes one line apart; the reader checks a
// whole file, writes each fault to the result file and counts them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "fenwix/engine/error.h"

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

class LineReader;
class TextOut;

// The forms of the reader: the summary and species-list engines check duplicates
// and can list what they read; the conversion engine does neither and words its
// closing line differently.
enum class SpeciesReaderForm : int { Summary = 0, Porter = 1 };

struct SpeciesList {
  std::vector<int> numbers;        // stored species, in the order of the lines
  std::vector<std::string> codes;  // 8 characters each
  std::vector<std::string> names;  // 30 characters each
  int count = 0;                   // species lines found; more than stored when over capacity
  int faults = 0;
};

// READSPEC: reads the species file `file` from `in` (opened by the caller), writes each
// fault to `result`, and stores at most `capacity` species while `count` goes on
// counting, so that the caller's size check sees the real number. With `listing`
// (Summary form only) and no fault, lists the species read. Any fault: error 25
// with context 4 reported to the error file and returned marked reported. The lines are
// read into the worksheets' character set, in the one set decided for the whole file
// (fw::eng::LineReader; `result` says when it is Windows-1252): a name with a character
// the worksheets cannot hold ends the reading, and the error file names the file, the line
// and it.
EngineError readSpeciesFile(LineReader& in, int capacity, bool listing, SpeciesReaderForm form,
                            TextOut& result, SpeciesList& out, std::string_view file);

}  // namespace fw::eng
