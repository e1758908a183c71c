// The text windows' files as bytes. A report or graph score file holds lines in two sets:
// the names an engine wrote are in the worksheets' set (fenwix/formats/charset.h), a path
// or the run description as typed is UTF-8. A window shows each line by the rule below, and
// a saved file keeps the bytes it was read with: a pane that was not edited is written back
// byte for byte, and an edited one keeps every line that is still as it was read, so that
// only the lines the user typed are converted. A name whose Windows-1252 bytes also read as
// UTF-8 ("Ã©paiss", C3 A9 ...) is shown as UTF-8 would read it, and saved as its own bytes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fw::model {

// A line of a text file as a window shows it (UTF-8): the line itself when it reads as
// UTF-8, else the line read in the worksheets' set.
std::string ShownLine(std::string_view bytes);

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

// The file to write for a pane loaded from `loaded` that now shows `shown` (its lines as
// UTF-8, without the empty line after a last line's end). A shown line that is one of the
// file's lines, in order (the longest common run of lines), keeps that line's bytes and
// end; any other line is typed (TypedLine) and ends as the file's lines end. The file ends
// as it did: without a line end when its last line had none.
std::string KeptText(std::string_view loaded, const std::vector<std::string>& shown);

}  // namespace fw::model
