// The engines' matrix storage: counts, entity labels, single-precision values in
// one contiguous row-major block, names and variable types. The worksheet reader
// fills it and the writer writes it; engines receive it by reference.
// Names and labels are 8 characters, left-adjusted and padded with blanks.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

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
  // A value an import read from its file whose whole part single precision cannot hold
  // (20240115, which xmat holds as 20240116), as the file gives it, by its cell
  // (i * ncols + j): the worksheet writer writes it in place of the single, so that the
  // new worksheet holds the file's code and no other. Empty when there is none;
  // allocate() clears it.
  struct TypedValue {
    std::size_t cell = 0;
    double value = 0;
  };
  std::vector<TypedValue> typed;

  float& x(int i, int j) { return xmat[static_cast<std::size_t>(i) * ncols + j]; }
  float x(int i, int j) const { return xmat[static_cast<std::size_t>(i) * ncols + j]; }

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

}  // namespace fw::eng
