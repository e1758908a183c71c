// The one character set of the worksheets' texts and the conversions at every boundary.
//
// A worksheet's labels (names, entity labels, types) are 8-bit characters in Windows-1252,
// the Western code page of the system whose worksheets the program reads and writes: one
// byte a character, so that "8 characters" is 8 bytes and fixed columns line up. Every
// text the engines write from those labels (reports, exports) is in the same set. The
// outside world speaks UTF-8: spreadsheet workbooks, text files made elsewhere, the
// screen. Each boundary converts here, and only here:
//   - toUtf8 for a workbook written, a text shown;
//   - fromUtf8 for a workbook read, a text typed, a line of an import file: a character
//     that the worksheet set has no byte for is refused (never replaced), and the caller
//     names it;
//   - importText for a line of a text file brought from elsewhere, in the set decided once
//     for the whole file (FileSet; the line reader decides it, fenwix/formats/fields.h).
// The five bytes that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for
// the control characters of the same number, so that every byte has a character and a
// conversion there and back gives the same bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fw::text {

// The UTF-8 byte-order mark, which a spreadsheet's "CSV UTF-8" puts before the first line.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// `line` without a byte-order mark at its start (for the first line of a text file).
std::string_view withoutByteOrderMark(std::string_view line);

// Worksheet bytes as UTF-8.
std::string toUtf8(std::string_view worksheet);

// The outcome of a conversion into the worksheet set.
struct Converted {
  bool ok = true;
  std::string text;       // the worksheet bytes (when ok)
  std::size_t badAt = 0;  // where in the input the first character without a byte begins
  std::string badChar;    // that character, in UTF-8
};

// UTF-8 as worksheet bytes; not ok when a character has no byte in the set or the input
// is not UTF-8 (then `badChar` holds the first byte that does not read).
Converted fromUtf8(std::string_view utf8);

// Whether `s` is well-formed UTF-8 (plain ASCII is).
bool isUtf8(std::string_view s);

// A title line of a result file as UTF-8, for a picture: the run description, which the
// options file holds and the engines write in the worksheets' set, as every other text of
// theirs. Converted when the file is read, so that every text a picture draws is UTF-8; the
// title's bytes are never guessed from (a title "\xC3\xA9" is two letters, as typed).
std::string titleToUtf8(std::string_view title);

// A path as a report holds it. A report is written in the worksheets' set, so that the text
// windows show it a byte a character: a path (UTF-8, as the folders give it) goes in as its
// Windows-1252 bytes when the set has one for every character, else as its own bytes, which
// no text of the set could spell.
std::string pathInReport(std::string_view path);

// The character set of a text file brought from elsewhere, decided once for the whole file:
// UTF-8 when every line of it reads as UTF-8, otherwise Windows-1252 for every line (the
// worksheets' own set, as the exports and the system's older files are written). A file is
// never read in two sets: a UTF-8 file in which another program left one byte of
// Windows-1252 (a no-break space) reads as Windows-1252 throughout, so that a name is the
// same bytes on every line that carries it.
enum class FileSet { Utf8, Windows1252 };

// A line of a file in `set` into the worksheet set: UTF-8 converted (not ok for a character
// the set cannot hold), Windows-1252 taken as it stands.
Converted importText(std::string_view line, FileSet set);

// The report's line for a file read as Windows-1252: `file` names it ("Import file"),
// `line` is its first line that is not UTF-8.
// "Import file read as Windows-1252, as line 12 is not UTF-8."
std::string readAsWindows1252(std::string_view file, long line);

// The message part that refuses a name with a character the worksheets cannot hold:
// `the name "Łódź" holds "Ł", which a worksheet cannot hold` (both in UTF-8).
std::string unencodableName(std::string_view utf8Name, std::string_view badChar);

// The word of `line` around byte `at`: the run of characters that are no delimiter (tab,
// comma, semicolon, blank, quotes), for a message that names the refused name.
std::string_view wordAt(std::string_view line, std::size_t at);

}  // namespace fw::text
