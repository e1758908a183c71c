// Weighted-average column scores: each column's score on an axis is the average of
// the row scores weighted by the column's values, summed in double precision and
// stored in single. Data with a negative value or an empty column give no scores (a
// note in the result file, no column score file, and the run goes on).
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fenwix/engine/dataview.h"
#include "fenwix/engine/error.h"
#include "fenwix/workfiles.h"

namespace fw::eng {

enum class WaOutcome : int { Scores = 0, NegativeData = 1, EmptyColumn = 2 };

struct ColumnScores {
  WaOutcome outcome = WaOutcome::Scores;
  int emptyColumn = -1;  // EmptyColumn: the first column (0-based) whose total is 0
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

class TextOut;

// What an empty column does: the NMS engine leaves a note in the result file and
// goes on; the PCA and Bray-Curtis engines stop with error 63 naming the column.
enum class EmptyColumns : int { Note = 0, Error63 = 1 };

// Computes the column scores and writes them as the column graph score file (kind
// "points", the given title, the column names). Negative data, and an empty column
// under EmptyColumns::Note, write their note to `result` and no file, and return 0.
// Failures are returned for the run frame to report: 63 (an empty column under
// Error63) and the graph score file's (writeGraphFile).
EngineError writeColumnScores(const DataView& x, std::span<const float> rowScores, int axes,
                              std::span<const std::string> columnNames, std::string_view title,
                              TextOut& result, EmptyColumns emptyColumns = EmptyColumns::Note,
                              const std::filesystem::path& file = files::kGraphCol);

}  // namespace fw::eng
