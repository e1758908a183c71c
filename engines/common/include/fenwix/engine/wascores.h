// Weighted-average column scores: each column's score on an axis is the average of
// the row scores weighted by the column's values, all in single precision. Data
// with a negative value or an empty column give no scores (a note in the result
// file, no column score file, and the run goes on).
#pragma once

#include <span>
#include <vector>

#include "fenwix/engine/dataview.h"

namespace fw::eng {

enum class WaOutcome : int { Scores = 0, NegativeData = 1, EmptyColumn = 2 };

struct ColumnScores {
  WaOutcome outcome = WaOutcome::Scores;
  int columns = 0;
  int axes = 0;
  std::vector<float> scores;  // columns by axes, stored column by column (axis after axis)
  float operator()(int column, int axis) const {
    return scores[static_cast<std::size_t>(axis) * columns + column];
  }
};

// x: the data, N rows (items) by P columns (variables). rowScores: N rows by `axes`
// axes, stored column by column with leading dimension N. Column totals are summed
// over the rows in order, the first negative value stopping the work; with at
// least one axis, a column total of 0 gives EmptyColumn.
ColumnScores weightedAverageScores(const DataView& x, std::span<const float> rowScores, int axes);

}  // namespace fw::eng
