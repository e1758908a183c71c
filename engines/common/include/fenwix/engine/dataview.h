// A read-only view of a data matrix of single-precision values as items by
// variables, whatever its storage order: the engines' Matrix keeps rows contiguous,
// the numerical kernels mostly want each variable's items contiguous.
#pragma once

#include <cstddef>
#include <span>

namespace fw::eng {

// Element (item i, variable k), both 0-based, at data[i * itemStride + k * variableStride].
struct DataView {
  std::span<const float> data;
  int items = 0;
  int variables = 0;
  std::size_t itemStride = 1;
  std::size_t variableStride = 0;

  float at(int i, int k) const {
    return data[static_cast<std::size_t>(i) * itemStride +
                static_cast<std::size_t>(k) * variableStride];
  }
  // True when the counts are not negative and the last element lies within the span.
  bool fits() const;
  bool itemsContiguous() const {
    return itemStride == 1 && variableStride == static_cast<std::size_t>(items);
  }

  // n items by p variables stored column by column (the items vary fastest).
  static DataView columnMajor(std::span<const float> x, int n, int p) {
    return {x, n, p, 1, static_cast<std::size_t>(n < 0 ? 0 : n)};
  }
  // n items by p variables stored row by row, as the engines' Matrix keeps its rows.
  static DataView rowMajor(std::span<const float> x, int n, int p) {
    return {x, n, p, static_cast<std::size_t>(p < 0 ? 0 : p), 1};
  }
  // The columns of a row-major nrows-by-ncols matrix as the items (a transposed run).
  static DataView columnsOfRowMajor(std::span<const float> x, int nrows, int ncols) {
    return columnMajor(x, ncols, nrows);
  }
};

}  // namespace fw::eng
