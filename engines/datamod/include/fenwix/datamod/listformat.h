// The list (database) format: delimited text, one record a line.
// Import, method 1: each record is a row name, a column name and a value (with an
// optional first line of field names giving the two labels). Method 2: the first
// line holds labels (one for the row names, then one a column), each further record
// a row name followed by one value a column. Names are read whole, so that two names
// that agree in their first 8 characters stay two; at the end each name longer than 8
// characters gets its short name (fw::text::uniqueShortNames), and the report lists
// every shortened name beside its full name. A field that begins with a quote chosen as
// a delimiter runs to the same quote again, delimiters inside included; that quote doubled
// inside it is one quote of the name ("Bromus ""hordeaceus""", as CSV writers write it).
// Lines and numbers are read whole ("1.5E-3", "-2", "0.123456E+01"); the import is
// all or nothing: any faulty record is written to the report, with its line and the
// field at fault, and no matrix results. A record for a cell that an earlier record
// gave keeps the later value; the report counts such records, and its count of data
// points counts cells.
// Export: a head line, then one line a cell: row name, column name and value; a name
// holding a blank or a delimiter is written in double quotes even without quoted
// strings, so that the import reads it back as one name; a quote inside a quoted name is
// doubled. Names that the import would read as one are written as names of their own.
#pragma once

#include <string>
#include <vector>

#include "fenwix/datamod/unwritable.h"
#include "fenwix/engine/error.h"
#include "fenwix/engine/matrix.h"
#include "fenwix/engine/progress.h"
#include "fenwix/formats/fields.h"
#include "fenwix/formats/format.h"
#include "fenwix/formats/shortnames.h"

namespace fw::datamod {

struct ListImport {
  int method = 1;               // 1 name, name, value; 2 labels then rows
  bool firstLineNames = false;  // method 1: line 1 holds the field names
  std::string rowsLabel = "        ";
  std::string colsLabel = "        ";
  std::string delimiters;  // the chosen characters (tab, comma, semicolon, blank, quotes)
  // Where given, the characters of refused records' lines that the refusals' searches looked
  // at are counted here (the tests hold the search to the length of a line by it).
  std::size_t* lookedAt = nullptr;
};

// The names the report gives the delimiters, in the order of the options.
std::string delimiterNames(const std::string& delimiters);

// One accepted value: row and column (from 1) and the value as the file gives it.
struct ListValue {
  int row, col;
  double value;
};

// Reads the records of `in` and writes the report lines (from "Delimiters:" on) to
// `report`; with `scratch` open, each accepted value is written there too as a line
// "row column value". Returns 0 with `m` filled, or the code in `err` (context 0):
//   183 no delimiter; 60 an unknown method; 184 a faulty record (after the report
//   names each one; 50 faults stop the reading); 9 too large a matrix; 50 cancelled.
int readList(fw::eng::LineReader& in, const ListImport& opt, fw::eng::TextOut& report,
             fw::eng::TextOut* scratch, fw::eng::Matrix& m, fw::eng::ProgressSink& progress,
             int& lastPos, fw::eng::EngineError& err);

// How the list and compact exports write a value.
enum class NumberForm : int { Integer = 1, Real = 2, Exponent = 3 };
NumberForm numberForm(int option);  // 1, 2, anything else exponent

// Appends `v` in `width` columns: Integer truncated toward zero, Real with 4
// decimals, Exponent as 0.dddddd E+dd. A real too large for 4 decimals, or too small
// for them to hold (fw::eng::fixedHolds), is written in the exponent form of the same
// width, which the readers of both formats take. False
// (and `width` asterisks) when the value cannot be held: not finite, or an integer too
// wide for its field.
bool putNumber(std::string& out, double v, NumberForm form, int width);

struct ListExport {
  char delimiter = '\t';  // tab, comma or blank
  bool quoted = false;    // names in double quotes
  bool omitZeros = false;
  NumberForm numbers = NumberForm::Real;
};

// Writes the head line and one line a cell, each value as the worksheet holds it
// (Matrix::held); false when the user cancelled or a value cannot be held (`bad` names the
// first). The integer form's values truncated to 0 are counted in `truncated`, whole numbers
// the field writes with fewer digits than they have in `cut`. Write failures are left in `out`
// (TextOut::ok). Names that the import would read as one (equal once the blanks and tabs around
// them are set aside, as it reads them) would make one cell of two: each one after the first is
// written under a name of its own by the short-name rule (Poa~1), listed in `renamed`.
bool writeList(const fw::eng::Matrix& m, const ListExport& opt, fw::eng::TextOut& out,
               fw::eng::ProgressSink& progress, int& lastPos, Unwritable& bad, Truncated& truncated,
               CutWhole& cut, fw::text::ShortenedNames* renamed = nullptr);

}  // namespace fw::datamod
