// What the engines' worksheet reader would refuse in a matrix that an import is about
// to write as the new TEMP.WK1 or TEMP2.WK1: an import that reports success always
// leaves a worksheet every engine reads.
#pragma once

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

}  // namespace fw::eng
