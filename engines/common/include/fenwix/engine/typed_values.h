// The values of a matrix as the user typed them, for the analyses that compute from them in
// double precision: the worksheet's double kept beside a cell's single (10000002.7, held as
// 10000003; 60.0027), else the shortest decimal that reads back as the single (a count is its
// own). A single keeps 24 bits: 10000002.7 loses its decimal, 20240104 and 20240105 share one
// single, and the singles of 60 + pH / 1000 are off by a 470th of their spread, which every
// deviation from their mean, difference or rank would carry. engines/typed_values.list says,
// engine by engine, how each analysis reads the values.
#pragma once

#include <cstddef>
#include <span>

#include "fenwix/engine/cell_values.h"
#include "fenwix/engine/dataview.h"
#include "fenwix/engine/distance.h"
#include "fenwix/engine/error.h"
#include "fenwix/engine/matrix.h"
#include "fenwix/formats/single_edges.h"

namespace fw::eng {

// The value as typed of cell k, whose single is `single`, of a matrix that keeps `kept`
// beside its singles (null: none): the kept value while the single is still its own, else
// the single's decimal.
inline double typedValue(float single, const CellValues* kept, std::size_t k) {
  if (kept != nullptr && !kept->empty())
    if (const double* v = kept->find(k); v != nullptr && static_cast<float>(*v) == single)
      return *v;
  return decimalValue(single);
}
inline double typedValue(const Matrix& m, std::size_t k) {
  return typedValue(m.xmat[k], &m.values, k);
}
inline double typedValue(const Matrix& m, int i, int j) {
  return typedValue(m, static_cast<std::size_t>(i) * static_cast<std::size_t>(m.ncols) +
                           static_cast<std::size_t>(j));
}

// The values as typed of the cells first, first + stride, ... of `m`, one for each entry of
// `out`: a row (stride 1) or a column (stride ncols) of the matrix.
void typedValues(const Matrix& m, std::size_t first, std::size_t stride, std::span<double> out);

// Whether every cell's single is its value as typed: no value kept beside it and each single
// its own decimal (counts, cover classes, halves). The analyses then compute on the singles
// as they always have, at their cost.
bool singlesAreTyped(const Matrix& m);

// The squares `d` that computeSquares gave among the items of `data`, a view of `m`'s singles,
// taken again from the values as typed in double (computeWideDistances) where the singles
// are not the values as typed (a matrix of counts keeps its squares): each the square of the
// distance as typed in double, its rounding bound widened by the root taken and squared back. Code
// 0, 50 when cancelled through `tick`, or 9 out of memory.
EngineError retypeSquares(DistanceMeasure measure, const Matrix& m, const DataView& data,
                          PackedSquares& d, const StepTick& tick = {});

}  // namespace fw::eng
