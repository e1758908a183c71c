// Cell references: column letters as the sheet shows them.
#include "fenwix/model/cellref.h"

namespace fw::model {

std::string ColumnLetters(int col) {
  if (col < 0) col = 0;
  // One or two letters up to "ZZ" (column 701); further columns, which a sheet of
  // this system can hold, continue the same way with three letters.
  std::string s;
  for (int c = col + 1; c > 0; c = (c - 1) / 26)
    s.insert(s.begin(), static_cast<char>('A' + (c - 1) % 26));
  return s;
}

std::string CellRef(int col, int row) { return ColumnLetters(col) + std::to_string(row + 1); }

}  // namespace fw::model
