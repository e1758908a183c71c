// Matrix coding of the ordered tables (two-way dendrogram and ordered main matrix):
// every cell of the main matrix becomes a shade from white (255) to dark (55) by its
// percentile or relative size within its column or the whole matrix, or one colour
// for presence. The tables are built once per reading of a window's data; the cell
// colour is then a lookup. Plain C++ without a display.
#pragma once

#include <span>
#include <vector>

#include "fenwix/graph/canvas.h"
#include "fenwix/graph/statistics.h"

namespace fw::resultcore {

enum class MatrixCoding : int {
  PresenceAbsence = 0,
  PercentilesByColumns = 1,
  PercentilesByMatrix = 2,
  RelativeByColumns = 3,
  RelativeByMatrix = 4,
};

// 0 Black, 1 Red, 2 Green, 3 Blue.
graph::Color GradientColor(int codingColour);
// Level v (0..255) in the gradient: Black (v, v, v), Red (255, v, v), Green (v, 255, v),
// Blue (v, v, 255); in black-and-white output always (v, v, v).
graph::Color ShadeColor(int v, int codingColour, bool bw);

// The level of a cell that cannot be ranked: one value in its column or matrix, or not
// a number.
inline constexpr int kFixedShade = 255;

class MatrixCodingTables {
 public:
  // Reads `rowCount` x `columnCount` cells through the kit's checked cell access (a short
  // or empty row reads as 0) and sorts each column and all values ascending; values
  // that are not numbers sort after every number.
  void Build(std::span<const graph::MatrixRow> matrix, int rowCount, int columnCount);
  void Clear();

  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  // Some value is negative or not a number.
  bool NegativeValues() const { return negative_; }
  // The coding the cells are drawn with: Percentiles by columns for a matrix with
  // negative values, whatever the stored preference; the preference itself is kept.
  MatrixCoding Effective(int storedCoding) const;

  // The shade level 55..255 of value x in column c under a shading coding (1 to 4).
  int Shade(MatrixCoding coding, float x, int column) const;
  // The brush of a cell: presence in the gradient colour (black in black and white) or
  // white, or the shade colour of its level.
  graph::Color CellColor(MatrixCoding coding, int codingColour, float x, int column, bool bw) const;

 private:
  int rows_ = 0, columns_ = 0;
  std::vector<double> columnValues_;  // column c sorted at [c * rows_, (c + 1) * rows_)
  std::vector<double> allValues_;
  bool negative_ = false;
};

}  // namespace fw::resultcore
