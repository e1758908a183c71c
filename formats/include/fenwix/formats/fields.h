// Reading the engines' fixed-column and free-form text input: lines ended by CR LF
// or LF, fields of a fixed width (Iw, Fw.d with implied decimals, Aw), blanks
// inside a numeric field ignored, an all-blank field read as zero, short lines
// padded with blanks (a field beyond the end of the line is blank). Numbers are
// parsed with std::from_chars: "." is the decimal point whatever the locale, and
// a real is rounded correctly to the type asked for (float or double).
//
// Quick use:
//   LineReader in(path);  std::string line;
//   while (in.next(line)) { FieldCursor f(line); f.text(8, name); f.real(12, 5, x); }
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fenwix/formats/charset.h"

namespace fw::eng {

// ---- one field's characters ----------------------------------------------------
// An integer field: optional sign and digits; blanks anywhere are ignored; an
// all-blank field (or a lone sign) is 0. False on any other character or when the
// value does not fit the type.
bool parseIntField(std::string_view field, int& out);
bool parseIntField(std::string_view field, long long& out);

// A real field read with d implied decimals: blanks are ignored; without a decimal
// point the digits are divided by 10**d; a point in the field overrides d. An
// exponent may follow as E, D (either case) or a bare sign: "1.5E3", "1.5D+3",
// "1.5+3", "15E2" (= 1.5E3 with d = 1). An all-blank field is 0. False when the
// field is not a number or is out of the type's range.
bool parseRealField(std::string_view field, int d, double& out);
bool parseRealField(std::string_view field, int d, float& out);

// The w characters of `line` from column `col` (0-based), cut short or empty where
// the line ends: reading them as a field treats the missing part as blanks.
std::string_view fieldAt(std::string_view line, std::size_t col, std::size_t w);

// The value lines of the options file as the engines read them: a whole number in the
// first 10 columns, a real in the first 12 with 3 implied decimals.
inline constexpr std::size_t kOptionWholeColumns = 10;
inline constexpr std::size_t kOptionRealColumns = 12;
inline constexpr int kOptionImpliedDecimals = 3;

// ---- consecutive fields of one line ----------------------------------------------
// Reads fields left to right like a format "(A8,I6,F10.3,...)". Each call returns
// false on a malformed field, and the cursor remembers the first failure.
class FieldCursor {
 public:
  explicit FieldCursor(std::string_view line) : line_(line) {}
  bool integer(std::size_t w, int& out);
  bool integer(std::size_t w, long long& out);
  bool real(std::size_t w, int d, float& out);
  bool real(std::size_t w, int d, double& out);
  // Aw: the w characters padded with blanks to w (trailing blanks kept).
  void text(std::size_t w, std::string& out);
  void skip(std::size_t n) { pos_ += n; }      // nX
  std::size_t column() const { return pos_; }  // 0-based
  bool ok() const { return ok_; }

 private:
  std::string_view take(std::size_t w);
  std::string_view line_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

// ---- free-form (list-directed) input ------------------------------------------------
// The values of a free-form record: items separated by blanks, tabs or commas; a
// slash ends the record. Texts in quotes are returned without the quotes.
std::vector<std::string_view> listItems(std::string_view line);
// A complete list item as a number ("12", "-3.5", "1.5E-3", "2.", ".5").
bool parseListInt(std::string_view item, int& out);
bool parseListReal(std::string_view item, double& out);
bool parseListReal(std::string_view item, float& out);
// Whether a number's digits before its exponent hold one other than 0: a number that
// reads as 0 with such digits was too small for its type ("1e-400" in a double).
bool nonZeroMantissa(std::string_view number);

// ---- lines of a text file --------------------------------------------------------------
// Reads lines ended by CR LF or LF (the last line may lack its end). With
// `stopAtCtrlZ`, a line that begins with Ctrl-Z (0x1A) ends the file. A UTF-8 byte-order
// mark before the first line is passed over, in every file read.
class LineReader {
 public:
  LineReader() = default;
  explicit LineReader(const std::filesystem::path& path, bool stopAtCtrlZ = false) {
    open(path, stopAtCtrlZ);
  }
  bool open(const std::filesystem::path& path, bool stopAtCtrlZ = false);
  bool isOpen() const { return file_ != nullptr; }
  // A lone CR also ends a line (text files of systems that end lines with CR alone).
  void endLinesAtLoneCr(bool on) { loneCr_ = on; }
  // Lines of a file brought from elsewhere: each is converted into the worksheets'
  // character set (fw::text::importText), in the one set decided for the rest of the file
  // before its first line is returned (fw::text::FileSet: UTF-8 when every line reads as
  // UTF-8, else Windows-1252 for every line). A line with a character the worksheets cannot
  // hold ends the reading as a failure, and `refusal` says which name holds it.
  void convertToWorksheetText(bool on) { convert_ = on; }
  const std::string& refusal() const { return refusal_; }
  // The set the file is read in (decided now when no line has been read yet), and the
  // report's line that says so when it is Windows-1252 (empty for UTF-8): `file` names
  // the file, "Import file read as Windows-1252, as line 12 is not UTF-8."
  fw::text::FileSet characterSet();
  std::string characterSetNote(std::string_view file);
  // The next line without its end; false at the end of the file or on a read error.
  bool next(std::string& line);
  long lineNumber() const { return lineNo_; }  // of the line last returned, from 1
  bool failed() const { return failed_; }      // a read error (not the end) stopped it

 private:
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  bool readLine(std::string& line);
  void decideSet();
  std::unique_ptr<std::FILE, Closer> file_;
  bool stopAtCtrlZ_ = false;
  bool loneCr_ = false;
  bool convert_ = false;
  // The set, once decided, with the lines read to decide it (returned before the file's
  // next) and the first of them that is not UTF-8.
  std::optional<fw::text::FileSet> set_;
  std::deque<std::string> ahead_;
  long firstNotUtf8_ = 0;
  std::string refusal_;
  bool ended_ = false;
  bool failed_ = false;
  long lineNo_ = 0;
};

}  // namespace fw::eng
