// Relativization of the items of the columns pass of a two-way cluster analysis
// (each item is a column of the main matrix over its sample units), with the
// line that names it in the result file.
#pragma once

#include "fenwix/engine/error.h"
#include "fenwix/engine/matrix.h"
#include "fenwix/formats/format.h"

namespace fw::linkage {

// ColumnRel as the options file holds it.
enum class ColumnRel : int {
  Maximum = 1,
  Total = 2,
  SumOfSquares = 3,
  StandardDeviates = 4,
  None = 5
};

// Relativizes every row of `m` (an item over its values) and writes the option's
// line after a blank line. A failure comes back with its code and item:
// 253 a maximum of 0, 47 a negative value under option 1, 27 a zero total or sum
// of squares, 26 no variance, 60 an unknown option (its line written first).
fw::eng::EngineError relativizeItems(fw::eng::TextOut& out, int option, fw::eng::Matrix& m);

}  // namespace fw::linkage
