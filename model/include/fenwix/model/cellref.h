// Cell references in the sheet's letter-and-number form: column c is one letter
// below 26 ("A" + c) and two letters from 26 on; the row index counts from 1.
#pragma once

#include <string>

namespace fw::model {

std::string ColumnLetters(int col);     // 0 -> "A", 25 -> "Z", 26 -> "AA", 27 -> "AB"
std::string CellRef(int col, int row);  // zero-based: (1, 2) -> "B3"

}  // namespace fw::model
