// The text windows' files as bytes. A file the program wrote (an engine's report, a graph
// score file, the results file the reports are appended to) is in the worksheets' set
// (fenwix/formats/charset.h) and is shown through its one conversion, a byte a character,
// so that a name reads as the worksheet and the matrix window show it and fixed columns
// line up. A text file from elsewhere, which the user opens, may be UTF-8: each of its lines
// is shown as UTF-8 when it reads as UTF-8, else in the worksheets' set. A saved file keeps
// the bytes it was read with: a pane that was not edited is written back byte for byte, and
// an edited one keeps every line that is still as it was read, so that only the lines the
// user typed are converted.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fw::model {

// Where a text window's file comes from, which decides how its lines are shown.
enum class TextOrigin {
  Program,    // written by the program: the worksheets' set throughout
  Elsewhere,  // opened by the user: each line UTF-8 when it reads as UTF-8
};

// A line of a text file as a window shows it (UTF-8): for a file of the program the line
// read in the worksheets' set; for one from elsewhere the line itself when it reads as
// UTF-8, else the line read in the worksheets' set.
std::string ShownLine(std::string_view bytes, TextOrigin origin);

// The bytes of a line the user typed: in the worksheets' set when it can hold every
// character (as the engines write names), else UTF-8, so that no character is lost.
std::string TypedLine(std::string_view utf8);

// One line of a text file: its text and its end ("\r\n", "\n" or, for a last line without
// one, empty), both as they lie in the file.
struct FileLine {
  std::string_view text;
  std::string_view end;
};
std::vector<FileLine> SplitFileLines(std::string_view bytes);

// The file to write for a pane loaded from `loaded` (shown as `origin` says) that now shows
// `shown` (its lines as UTF-8, without the empty line after a last line's end). A shown line that
// is one of the file's lines, in order (the longest common run of lines), keeps that line's bytes
// and end; any other line is typed (TypedLine) and ends as the file's lines end. The file ends as
// it did: without a line end when its last line had none.
std::string KeptText(std::string_view loaded, const std::vector<std::string>& shown,
                     TextOrigin origin);

}  // namespace fw::model
