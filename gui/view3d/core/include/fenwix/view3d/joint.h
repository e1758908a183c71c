// The joint plot's variables: the r-squared cutoff and, after a constrained
// ordination, which quantitative column each biplot line correlates with.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fenwix/view3d/scene.h"

namespace fw::view3d {

// Sets each vector's signed r-squared from its correlations `r` (r * |r| per axis) and
// shows it when the length of those values reaches the cutoff. A vector without a
// column (`hasColumn` false) has no correlation and is drawn from its scores.
void ApplyCutoff(std::vector<SceneVector>& vectors, const std::vector<Vec3>& r,
                 const std::vector<bool>& hasColumn, float cutoff);

// For `lines` biplot lines, the quantitative ("Q") columns in order, each line taking
// the next one; -1 for a line past the last quantitative column.
std::vector<int> BiplotColumns(int lines, const std::vector<char>& columnTypes);

// The group of each row from the values of a categorical column: the sorted distinct
// values and, per row, the position of its value. Refused (empty values) above 32.
struct Groups {
  bool ok = false;
  std::vector<double> values;
  std::vector<int> firstRow;
  std::vector<int> rowGroup;
};
constexpr int kMaxGroups = 32;
Groups MakeGroups(const std::vector<double>& column);

// The row colours: each row's group position through the legend colour order to a
// colour code; without groups every row takes "Color Symbols Row".
std::vector<Color> RowColours(const Groups& groups, const std::vector<int>& legendOrder, int rows,
                              const View3DOptions& options);

// A group value as the legend shows it: its shortest text, with a point.
std::string GroupText(double value);

// A number written with a point (never the locale's separator), leading blanks
// skipped; nothing when the text does not start with one.
std::optional<float> ParseNumber(std::string_view text);

}  // namespace fw::view3d
