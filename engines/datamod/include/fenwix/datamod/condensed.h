// The condensed format: a sparse matrix as lines of a sample-unit number followed by
// (species number, value) pairs, laid out by a format text stored in the file.
//   head      one line (export: columns, rows, title, "TC    ** S"), or three lines
//             for the second-stage engines (rows; columns; title)
//   format    columns 1-60 the data format, columns 69-70 the pairs per line
//   [count]   the pairs per line, free form, when columns 69-70 are blank or zero
//   data      sample number, then up to that many pairs; a species number 0 ends
//             the pairs of its line; a unit continues on lines with its number again
//   end       a data line whose sample number is 0 ("00000")
//   names     species names ten to a line (A8), then sample names ten to a line
// The reader applies the file's own format text through the shared format reader,
// so any format text, however damaged, is read within bounds.
#pragma once

#include <string>

#include "fenwix/engine/error.h"
#include "fenwix/engine/matrix.h"
#include "fenwix/engine/progress.h"
#include "fenwix/formats/fields.h"
#include "fenwix/formats/format.h"

namespace fw::datamod {

inline constexpr int kCondensedMaxPairs = 247;  // pairs per line the reader takes

// Reads the whole file into `m` (labels "Samples " and "Species ", every column of
// type "Q"). Numbers read from the file are checked before they index anything.
// Returns 0 or the code, with context 0 and any number in `err`:
//   111 more than 247 pairs a line; 112 (with the count) fewer than one;
//   113 a line that does not read (its end of file included), a sample or species
//       number that is not a whole number within range, the names;
//   75 a sample number smaller than the one before; 5 no cell before the end line;
//   9 too large a matrix;
//   50 the user cancelled through the gauge.
// `secondStage` reads the three-line head of the file the second-stage engines read:
// its row and column counts (each a whole number of at least 1, else 113) size the
// matrix and its name lists, and a sample or species number beyond them is 113.
int readCondensed(fw::eng::LineReader& in, fw::eng::Matrix& m, fw::eng::ProgressSink& progress,
                  int& lastPos, fw::eng::EngineError& err, bool secondStage = false);

// The head of the export: `secondStage` writes the three-line head of the file the
// second-stage engines read, otherwise the one-line head with the first 60
// characters of `title`.
struct CondensedHead {
  bool secondStage = false;
  std::string title;
};

// Writes the matrix. Returns 0 or the code in `err` (context 0): 76 an all-zero
// column, 77 an all-zero row (checked before anything is written); 50 cancelled.
// Write failures are left in `out` (TextOut::ok). Each value is written as the worksheet
// holds it (Matrix::held): F11.5 when every one reads back from it as that value (a single
// as that single, any other value as its double: fw::eng::givesBack), the
// smallest non-zero magnitude is 0.00001 or more and the largest 10000 or less; otherwise
// E13.7 for the whole file when every value reads back from it (0.0123456, 20000), E16.9
// when every one does from its nine digits (20240115, 19999.996, every single), and
// E25.17, which gives back every double, when one does not (2147483647, a third typed). A unit with
// many cells takes as many lines as it needs.
int writeCondensed(const fw::eng::Matrix& m, const CondensedHead& head, fw::eng::TextOut& out,
                   fw::eng::ProgressSink& progress, int& lastPos, fw::eng::EngineError& err);

}  // namespace fw::datamod
