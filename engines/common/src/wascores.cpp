// Weighted averaging of row scores into column scores, summed in row order. The
// totals and the sums of products are taken in double precision: a weighted average
// lies between the row scores whatever the data's unit, while a single-precision sum
// of data values (or of their products with scores) leaves the range at either end.
#include "fenwix/engine/wascores.h"

#include <stdexcept>

#include "fenwix/engine/errmsg.h"
#include "fenwix/engine/graphfile.h"
#include "fenwix/formats/format.h"

namespace fw::eng {

ColumnScores weightedAverageScores(const DataView& x, std::span<const float> rowScores, int axes) {
  const int n = x.items;
  const int p = x.variables;
  if (!x.fits() || axes < 0 ||
      rowScores.size() < static_cast<std::size_t>(n) * static_cast<std::size_t>(axes))
    throw std::invalid_argument("weightedAverageScores: data or scores smaller than stated");
  ColumnScores out;
  out.columns = p;
  out.axes = axes;
  std::vector<double> total(static_cast<std::size_t>(p), 0.0);
  for (int j = 0; j < p; ++j) {
    for (int i = 0; i < n; ++i) {
      const float value = x.at(i, j);
      if (value < 0.0f) {
        out.outcome = WaOutcome::NegativeData;
        return out;
      }
      total[j] += value;
    }
  }
  if (axes > 0) {
    for (int j = 0; j < p; ++j) {
      if (total[j] == 0.0) {
        out.outcome = WaOutcome::EmptyColumn;
        out.emptyColumn = j;
        return out;
      }
    }
  }
  out.scores.assign(static_cast<std::size_t>(p) * static_cast<std::size_t>(axes), 0.0f);
  for (int k = 0; k < axes; ++k) {
    const float* s = rowScores.data() + static_cast<std::size_t>(k) * n;
    for (int j = 0; j < p; ++j) {
      double sum = 0.0;
      for (int i = 0; i < n; ++i) sum += static_cast<double>(x.at(i, j)) * s[i];
      out.scores[static_cast<std::size_t>(k) * p + j] = static_cast<float>(sum / total[j]);
    }
  }
  return out;
}

EngineError writeColumnScores(const DataView& x, std::span<const float> rowScores, int axes,
                              std::span<const std::string> columnNames, std::string_view title,
                              TextOut& result, EmptyColumns emptyColumns,
                              const std::filesystem::path& file) {
  EngineError err;
  const ColumnScores c = weightedAverageScores(x, rowScores, axes);
  if (c.outcome == WaOutcome::NegativeData) {
    result.line();
    result.line("Warning: cannot calculated column scores by weighted averaging");
    result.line("         because main matrix contains negative numbers.");
    return err;
  }
  if (c.outcome == WaOutcome::EmptyColumn) {
    if (emptyColumns == EmptyColumns::Error63) {
      const std::string name = c.emptyColumn < static_cast<int>(columnNames.size())
                                   ? columnNames[c.emptyColumn]
                                   : std::string();
      err.set(kErrEmptyVariable, 0, c.emptyColumn + 1, name);
      return err;
    }
    result.line();
    result.line("Empty columns found.");
    result.line("Cannot calculate column scores.");
    return err;
  }
  return writeGraphFile(file, title, axes, c.columns, c.scores, columnNames, GraphKind::Points);
}

}  // namespace fw::eng
