// The engines' matrix storage: counts, entity labels, single-precision values in
// one contiguous row-major block, names and variable types. The worksheet reader
// fills it and the writer writes it; engines receive it by reference.
// Names and labels are 8 characters, left-adjusted and padded with blanks.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "fenwix/engine/cell_values.h"

namespace fw::eng {

struct Matrix {
  int nrows = 0;                     // NROWS
  int ncols = 0;                     // NCOLS
  std::string arows = "        ";    // AROWS: row-entity label
  std::string acols = "        ";    // ACOLS: column-entity label
  std::vector<float> xmat;           // XMAT: value (i, j) at xmat[i * ncols + j], 0-based
  std::vector<std::string> rowname;  // ROWNAME: nrows names
  std::vector<std::string> colname;  // COLNAME: ncols names
  std::string vartype;               // VARTYPE: max(nrows, ncols) type letters
  // The worksheet's columns (0-based) where the reader met a value other than zero below
  // the normal range of single precision, which keeps a few of its digits in xmat or none
  // (read as 0): true at such a column, empty when there is none; allocate() clears it.
  std::vector<bool> sheetBelowSingle;
  // A whole number on the worksheet that single precision cannot hold (20240115, held as
  // 20240116): by the worksheet's column (0-based), the first data row (0-based) holding
  // one and its value as the worksheet holds it; empty when there is none. A group code
  // read from such a column would name another group.
  struct WholeBeyondSingle {
    int row = -1;
    double value = 0;
  };
  std::vector<WholeBeyondSingle> sheetWholeBeyondSingle;
  // The values as the worksheet or an import's file gives them, beside xmat by cell
  // (i * ncols + j), for a matrix whose values leave for a file or a new worksheet: a cell
  // whose xmat still holds the single its value rounds to leaves as this value (held()), so
  // that 20240115, 0.1 and 1e-30 leave as they came, and a cell an engine computed on leaves
  // as computed. Kept only for a cell whose single is not its value, by the worksheet reader
  // where asked (keepValues set before the reading) and by every import (putImported); a
  // matrix of counts keeps none.
  CellValues values;
  bool keepValues = false;

  float& x(int i, int j) { return xmat[static_cast<std::size_t>(i) * ncols + j]; }
  float x(int i, int j) const { return xmat[static_cast<std::size_t>(i) * ncols + j]; }
  // Puts `value` into cell k: its single into xmat, and the value beside it where the single
  // is not the value. May throw std::bad_alloc.
  void put(std::size_t k, double value) {
    xmat[k] = static_cast<float>(value);
    values.keep(k, xmat[k], value, xmat.size());
  }
  // The value cell k leaves as: the worksheet's or file's value while xmat holds its single,
  // otherwise the single.
  double held(std::size_t k) const {
    const float single = xmat[k];
    const double* kept = values.find(k);
    return kept != nullptr && static_cast<float>(*kept) == single ? *kept : single;
  }
  double held(int i, int j) const {
    return held(static_cast<std::size_t>(i) * static_cast<std::size_t>(ncols) +
                static_cast<std::size_t>(j));
  }

  // Sizes the arrays for n rows and p columns (values 0, names and types blank),
  // keeping the labels. False, with nothing changed, when n or p is negative or
  // the arrays cannot be had.
  bool allocate(int n, int p);

  // The first column (1-based) holding a value that is not zero but below the normal
  // range of single precision (about 1.2e-38), where it keeps only a few of its digits,
  // or that was such a value on the worksheet it was read from straight (and may now be
  // 0); 0 when there is none. An analysis refuses such data by name (error 303) rather
  // than work on values whose digits are lost.
  int firstColumnBelowSingle() const;
  // The same for a matrix read transposed: the first of its rows (the worksheet's
  // columns) holding such a value.
  int firstRowBelowSingle() const;
  // Whether column j (1-based) of a matrix read straight holds such a value (row j of
  // one read transposed).
  bool columnBelowSingle(int j) const;
  bool rowBelowSingle(int i) const;
  // The first whole number that single precision could not hold in column j (0-based)
  // of a matrix read straight (row -1 when there is none).
  WholeBeyondSingle wholeBeyondSingle(int j) const;
};

inline const std::string kBlankName = "        ";

// Copies cell `at` of `from` into cell `to` of `into`: its single, and the value it leaves
// as (held) where that is not the single, so that a value moved without being computed on
// (a row sorted, sampled, appended or shuffled) leaves as it came. May throw std::bad_alloc.
inline void copyCell(Matrix& into, std::size_t to, const Matrix& from, std::size_t at) {
  into.xmat[to] = from.xmat[at];
  into.values.keep(to, from.xmat[at], from.held(at), into.xmat.size());
}

}  // namespace fw::eng
