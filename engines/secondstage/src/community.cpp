// The sparse community table (see community.h).
#include "fenwix/secondstage/community.h"

#include <cmath>

namespace fw::sst {

// Scans the dense matrix row by row and appends each positive cell, so a row's cells lie together
// in column order; retotal then sums them into the row, column and grand totals.
TableCheck buildCommunity(const fw::eng::Matrix& m, Community& out) {
  TableCheck check;
  std::vector<int> colCount(static_cast<std::size_t>(m.ncols), 0);
  Community c;
  c.rows = m.nrows;
  c.cols = m.ncols;
  c.start.reserve(static_cast<std::size_t>(m.nrows) + 1);
  c.start.push_back(0);
  for (int i = 0; i < m.nrows; ++i) {
    for (int j = 0; j < m.ncols; ++j) {
      const double v = m.x(i, j);
      if (!std::isfinite(v) || v < 0.0) return {TableFault::Negative, i + 1, j + 1};
      if (v == 0.0) continue;
      c.cells.push_back({j, v});
      ++colCount[static_cast<std::size_t>(j)];
    }
    // Pushed before count(i), which reads start[i + 1]: a row with two positive cells after five
    // earlier ones has offsets 5 and 7, so its count is 2.
    c.start.push_back(static_cast<int>(c.cells.size()));
    if (c.count(i) == 0) return {TableFault::EmptyRow, i + 1, 0};
  }
  for (int j = 0; j < m.ncols; ++j)
    if (colCount[static_cast<std::size_t>(j)] == 0) return {TableFault::EmptyColumn, 0, j + 1};
  retotal(c);
  out = std::move(c);
  return check;
}

void retotal(Community& c) {
  // Zeroed first, so that a second call after the values changed does not add to the old sums.
  c.rowTotal.assign(static_cast<std::size_t>(c.rows), 0.0);
  c.colTotal.assign(static_cast<std::size_t>(c.cols), 0.0);
  c.total = 0.0;
  for (int i = 0; i < c.rows; ++i)
    for (const Cell* e = c.begin(i); e != c.end(i); ++e) {
      c.rowTotal[static_cast<std::size_t>(i)] += e->value;
      c.colTotal[static_cast<std::size_t>(e->species)] += e->value;
    }
  for (double t : c.rowTotal) c.total += t;
}

}  // namespace fw::sst
