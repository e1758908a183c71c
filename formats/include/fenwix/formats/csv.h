// Comma-delimited text, as every comma-delimited file the program writes is written and as
// its readers read it: the grammar of RFC 4180 on the bytes of the worksheets' character set
// (Windows-1252, one byte a character, in which the comma, the quote, CR and LF are the bytes
// they are in ASCII and UTF-8). A text field is written as it stands, or enclosed in quotes
// with every quote inside doubled where a reader would take it otherwise: one that holds a
// comma, a quote or a line end, or a blank or tab at either end (which readers that trim
// fields drop). Numbers are written as they stand.
//
// The files written so are listed here, each named by the writer that writes it; the test of
// the writers walks the list, so that a comma-delimited file added later is written by this
// writer and walked too. Such a file is written only through Out, which takes whole lines of
// fields (Line) and no text of its own: a name cannot reach the file but as a field.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace fw::eng {
class TextOut;
}

namespace fw::csv {

enum class File : int {
  MatrixExport,    // PORTER: a matrix exported comma-delimited (File > Export)
  AddInExchange,   // PORTER: WORK.CSV and WORK2.CSV, the open matrices for an add-in
  DistanceMatrix,  // PAIRWISE: the distance matrix in its full form
  DistancePairs,   // PAIRWISE: the distances as a list of pairs, by names or by numbers
  EnvelopeCurves,  // the 2-D graph: the envelope curves saved comma-delimited
  Count
};
inline constexpr int kFileCount = static_cast<int>(File::Count);

// What each file is, as a test or a message names it.
inline constexpr std::array<std::string_view, kFileCount> kFileNames = {
    "matrix export", "add-in exchange file", "distance matrix", "list of distance pairs",
    "envelope curves"};

// A text field as the file holds it (see above).
std::string field(std::string_view text);

// One line of comma-delimited fields of `file`, field by field; a comma goes between two
// fields. A line that ends with an empty field ends with a comma, as the matrix format's and
// the distance matrices' data lines do.
class Line {
 public:
  explicit Line(File file) : file_(file) {}
  File file() const { return file_; }
  // A name, label, type letter or heading: quoted where a reader would take it otherwise.
  Line& text(std::string_view s);
  // A number as written (digits, sign, point and exponent), which needs no quotes; a text
  // that would need them is no number and is written quoted, as text() writes it.
  Line& number(std::string_view s);
  // `count` empty fields.
  Line& empty(int count = 1);
  const std::string& str() const { return line_; }
  // Starts the next line of the same file.
  void clear() {
    line_.clear();
    fields_ = 0;
  }

 private:
  void next();
  File file_;
  std::string line_;
  int fields_ = 0;
};

// A comma-delimited file of the list above, written line by line: each line a Line of the
// file, ended by CR LF. The lines go to a text file the caller has opened (and closes, and
// asks about its failures), or, without one, are kept for the caller to write whole.
class Out {
 public:
  Out(File file, fw::eng::TextOut& out) : file_(file), out_(&out) {}
  explicit Out(File file) : file_(file) {}
  Out(const Out&) = delete;
  Out& operator=(const Out&) = delete;

  File file() const { return file_; }
  // An empty line of this file, to be filled and written by row().
  Line line() const { return Line(file_); }
  // Writes one line of this file (a line of another is a fault of the program's, refused).
  void row(const Line& line);
  // The file has taken every line so far (always, for lines kept).
  bool ok() const;
  // The lines kept, each ended by CR LF (empty when they went to a file).
  const std::string& bytes() const { return bytes_; }

 private:
  File file_;
  fw::eng::TextOut* out_ = nullptr;
  std::string bytes_;
};

// The fields of one line: a field whose first character other than a blank or tab is a quote
// runs to its closing quote, commas and line ends included, a doubled quote inside standing
// for one, and only blanks and tabs may follow it before the next comma; any other field runs
// to the next comma as it stands. `quoted`, when given, tells for each field whether it was
// quoted. False when a quote is left open or text follows a closing quote.
bool split(std::string_view line, std::vector<std::string>& fields,
           std::vector<bool>* quoted = nullptr);

// A comma-delimited matrix file opens with the count of its rows and their label ("30,Plots");
// a plain table (a spreadsheet's or R's write.csv, "","Carex",...) with the names of its
// columns. What the first line must hold, as a refusal names it, and where such a table goes in.
inline constexpr std::string_view kRowCountExpected =
    "the number of rows and the rows' label, as in \"30,Plots\"";
inline constexpr std::string_view kPlainTableHint =
    "A plain table (the column names in its first line, then one line per sample unit with "
    "its name first) goes in through File > Import Matrix with the format \"List (Database)\": "
    "choose the method \"Create list format spreadsheet\", type the labels of the rows and the "
    "columns in \"Rows are\" and \"Columns are\", and tick the delimiters \"Comma\" and "
    "\"Double quotes\".";
// True when the first line of a file (a byte-order mark before it passed over) is plainly no
// such head: its first field holds no digit at all. Any other line is left to the reader.
bool IsPlainTableHead(std::string_view firstLine);

}  // namespace fw::csv
