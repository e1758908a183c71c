// The comma-delimited matrix format, also the exchange format of add-in modules:
// line 1 the row count and row label, line 2 the column count and column label,
// line 3 an ignored field and one type letter per column, line 4 an ignored field
// and one name per column, then one line per row: its name and one number per
// column. Names and labels are significant to 8 characters. The fields are written and split
// by the program's one comma-delimited writer and splitter (fenwix/formats/csv.h): a name,
// label or type holding a comma or a quote, or a blank at either end, is quoted ("a,b",
// "O""Brien", " lead"), and the reader takes a quoted field whole, blanks included, and any
// other name or label without the blanks around it. Names that are one name to the analyses once
// read (equal once trimmed, or in their first 8 characters) get names of their own
// (fw::text::uniqueShortNames). The reader takes each line whole and each field whole, so a value
// never moves to another column: a line of types, names or values holds exactly one field per
// column after its first (and at most one empty field more, as the writer ends
// data lines with a comma); a missing, empty or malformed field is an error of its
// line, and so is a row beyond the count.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include "fenwix/engine/error.h"
#include "fenwix/engine/matrix.h"
#include "fenwix/engine/progress.h"
#include "fenwix/formats/csv.h"
#include "fenwix/formats/fields.h"
#include "fenwix/formats/format.h"
#include "fenwix/formats/shortnames.h"

namespace fw::datamod {

// Reads the whole matrix from `in` (opened with lone CRs ending lines) into `m`;
// a UTF-8 byte-order mark before the first line is passed over.
// The counts are checked (at least 2 rows and 1 column; the size check) before
// anything is allocated, and the values grow with the rows actually read.
// Returns 0 or the code, with context and row in `err`:
//   2 (context 0) the file ends early, 3 (context 0) it cannot be read;
//   6 a count missing or not a whole number or a label missing (or broken
//     quotes), 5 too few rows or columns,
//   9 (context 0) too large a matrix, 8 the types, 7 the names (a field
//     missing, one too many, or broken quotes),
//   3 with the row number a row of too few or too many fields, a value empty or
//     not a number in plain form (a lone sign or "1-5" is none), broken quotes,
//     or a row beyond the count (empty lines after the rows are passed over);
//   50 the user cancelled through the gauge.
// Names longer than 8 characters get their short names, and a name given again a name of
// its own (fw::text::uniqueShortNames), listed in `shortened` when given.
//   264 (context 19) counts that the file's `fileBytes` cannot hold (every row needs a
//     byte a column and a line end), before anything is allocated.
int readCsv(fw::eng::LineReader& in, fw::eng::Matrix& m, fw::eng::ProgressSink& progress,
            int& lastPos, fw::eng::EngineError& err,
            std::uint64_t fileBytes = std::numeric_limits<std::uint64_t>::max(),
            fw::text::ShortenedNames* shortened = nullptr);

// One value as the writer puts it: 8 decimals in 16 columns, the zeros at the end
// of the fraction and the leading blanks removed ("1.", "0.25", "-3.125"); a value
// too large for that field, or one its decimals do not give back as the same single
// (fw::eng::readsBackAs: 1e-10, 0.000001234567, 1/12), in exponent form with 9
// significant digits ("1.23456785E+07"), which reads back to the same single.
std::string csvValue(float v);
// A value the worksheet holds, as the writer puts it: a single exactly (what the engines
// write) as above; any other value in the same fixed form where it gives back the double
// itself (0.1, 20240115.), else the exponent form with the fewest digits from 9 on that do
// (2.147483647E+09, up to 17), so that no value leaves as its single (fw::eng::givesBack).
std::string csvValue(double v);

// Writes the matrix as `out`'s file (an export, or the add-in exchange), each value as the
// worksheet holds it (Matrix::held, csvValue(double)); false when the user
// cancelled (the caller ends with code 50). Write failures are left in `out` (Out::ok).
bool writeCsv(const fw::eng::Matrix& m, fw::csv::Out& out, fw::eng::ProgressSink& progress,
              int& lastPos);

}  // namespace fw::datamod
