// What the engines' worksheet reader would refuse in a matrix that an import is about
// to write as the new TEMP.WK1 or TEMP2.WK1: an import that reports success always
// leaves a worksheet every engine reads.
#pragma once

#include <cstddef>
#include <string_view>

#include "fenwix/engine/error.h"
#include "fenwix/engine/matrix.h"
#include "fenwix/formats/shortnames.h"

namespace fw::eng {

// Blank row or column labels take a new matrix's labels, "Stands" and "Species". Then the
// first fault, unreported (code 0: none): 5 fewer than 2 rows or no column; 8 a type
// other than Q, C or M; 267 a blank column name (its number); 266 (context 48, the row) a
// blank row name.
EngineError checkImportable(Matrix& m);

// Gives rows, and columns, whose names are one name to the analyses (the same once the
// blanks around them are set aside: "Poa" and " Poa") names of their own by the short-name
// rule (fw::text::uniqueShortNames), padded to 8; a matrix without such names keeps its
// names (without leading blanks, which the worksheet writer drops anyway). `renamed`
// receives each name given again beside its new name.
void giveDistinctNames(Matrix& m, fw::text::ShortenedNames& renamed);

// Puts a value an import file gives (read as a double) into cell `cell` (i * ncols + j) of
// `m`, whose xmat holds the cell already: the single it rounds to, and where that single is
// not the value, the value as given beside it (Matrix::values), which the worksheet writer
// writes, so that 20240115 (a single's 20240116) and 0.1 go in as typed. Every import fills
// its matrix so.
void putImported(Matrix& m, std::size_t cell, double value);
inline void putImported(Matrix& m, int i, int j, double value) {
  putImported(
      m,
      static_cast<std::size_t>(i) * static_cast<std::size_t>(m.ncols) + static_cast<std::size_t>(j),
      value);
}

// How the single precision of a matrix holds a number an import file gives (read as a
// double), judged by the single it rounds to: whole (0, or one that rounds to a single from
// the smallest normal one to the largest), below its normal range (not 0, yet rounding to a
// single with a few of its digits or to 0), or above its largest (rounding to infinity, or
// not finite). The bounds are those of the engines' worksheet reader. `text`,
// when given, is the number as the file writes it: one that read as 0 from digits other
// than 0 was too small even for a double, and is below the range too.
enum class SingleHold { Whole, Below, Above };
SingleHold singleHold(double value, std::string_view text = {});

// The refusal of a value that an import would lose (`hold` not Whole), before anything is
// written: 303 (the column's number and name) for one below the normal range, 262 (the
// column's name) for one above the largest, context 22. The detail begins with `where` (as
// "Line 7, row 3 (Plot3)"), names the column (`columnWord` and its number: a file of
// species numbers says "species") and the value (`text` as the file writes it, or else the
// value read), and says what to do.
EngineError unheldValue(SingleHold hold, double value, std::string_view text,
                        std::string_view where, int column, std::string_view columnName,
                        std::string_view columnWord = "column");

}  // namespace fw::eng
