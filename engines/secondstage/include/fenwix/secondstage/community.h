// A community table held sparsely for the second-stage kernels: the non-zero cells of
// each sample unit (row) in species (column) order, with the row and column totals.
// Built from the matrix the condensed reader filled; the kernels only read it.
#pragma once

#include <vector>

#include "fenwix/engine/matrix.h"

namespace fw::sst {

struct Cell {
  int species = 0;
  double value = 0.0;
};

struct Community {
  int rows = 0;
  int cols = 0;
  std::vector<int> start;  // rows + 1 offsets into `cells`
  std::vector<Cell> cells;
  std::vector<double> rowTotal;
  std::vector<double> colTotal;
  double total = 0.0;

  int count(int i) const { return start[i + 1] - start[i]; }
  const Cell* begin(int i) const { return cells.data() + start[i]; }
  const Cell* end(int i) const { return cells.data() + start[i + 1]; }
};

enum class TableFault : int {
  None = 0,
  Negative = 1,     // a negative value (row, column in `at`)
  EmptyRow = 2,     // a row without any positive value
  EmptyColumn = 3,  // a column without any positive value
};

struct TableCheck {
  TableFault fault = TableFault::None;
  int row = 0;  // 1-based, where it applies
  int col = 0;
};

// Builds the table; values that are not finite count as negative. Fills `out` only
// when the check passes.
TableCheck buildCommunity(const fw::eng::Matrix& m, Community& out);

// Recomputes the totals after the values changed (downweighting).
void retotal(Community& c);

}  // namespace fw::sst
