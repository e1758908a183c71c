// The worksheets' texts on the screen. A worksheet's names and labels, and the engines'
// reports made from them, are in the worksheets' own character set (fenwix/formats/
// charset.h); Qt's strings are Unicode. A name shown in the grid, a list or a caption goes
// through FromWorksheet, and a name taken back or typed for a worksheet through
// ToWorksheet, which refuses a character the worksheet cannot hold. A name shown and
// taken back comes back as the same bytes.
#pragma once

#include <QString>
#include <algorithm>
#include <string>
#include <string_view>

#include "fenwix/formats/charset.h"
#include "fenwix/formats/sheet_text.h"
#include "fenwix/model/kept_text.h"

namespace fw::gui {

// The one way a worksheet text reaches the screen. It takes a SheetText alone: bytes held
// as a plain string are no name until a reader of a worksheet or of an engine's file says
// so by making them a SheetText.
inline QString FromWorksheet(const fw::text::SheetText& text) {
  return QString::fromStdString(fw::text::toUtf8(text));
}

// The worksheet bytes of `text`; not ok, naming the character, when one has no byte there.
inline fw::text::Converted ToWorksheet(const QString& text) {
  return fw::text::fromUtf8(text.toStdString());
}

// A name taken back from a list that showed it through FromWorksheet.
inline fw::text::SheetText NameFromList(const QString& shown) {
  return fw::text::SheetText::fromBytes(ToWorksheet(shown).text);
}

// A line of a text file the text windows show: a file the program wrote (a report, a graph
// score file) in the worksheets' set, a byte a character, as the grid shows its names; a
// file from elsewhere line by line, UTF-8 where a line reads as UTF-8 (fenwix/model/
// kept_text.h, which also keeps the bytes of a line saved again).
inline QString FromTextLine(std::string_view line, fw::model::TextOrigin origin) {
  return QString::fromStdString(fw::model::ShownLine(line, origin));
}
// A whole text file, line by line.
inline QString FromTextFile(std::string_view text, fw::model::TextOrigin origin) {
  QString out;
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t nl = std::min(text.find('\n', start), text.size());
    out += FromTextLine(text.substr(start, nl - start), origin);
    if (nl == text.size()) break;
    out += QLatin1Char('\n');
    start = nl + 1;
  }
  return out;
}
// A line typed into a report's viewer, as bytes: in the worksheets' set when it can hold
// every character (as the engines write names), else UTF-8, so that no character is lost.
inline std::string ToTextLine(const QString& line) {
  return fw::model::TypedLine(line.toStdString());
}

}  // namespace fw::gui
