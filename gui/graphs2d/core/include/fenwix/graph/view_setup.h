// The display-free side of the ordination graph's view commands: rotating the shown
// axis pair (by an angle, or onto a variable's correlation vector), the group sizes
// offered for successional vectors and grids, and the joint-plot list of a biplot read
// from the end of the column score file.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "fenwix/graph/coordinates.h"
#include "fenwix/graph/graph_state.h"

namespace fw::graph {

inline constexpr double kDegreesPerRadian = 57.2957795131;

// The pair's total after turning by `angle` radians: the nearest whole degree added
// (halves to even), then brought back within -360..360 by one turn.
int AccumulateRotation(int totalDegrees, double angle);

// The angle in [0, 2 pi) of the correlation vector (rh, rv) with the shown horizontal
// and vertical axes; 0 for (0, 0).
float VariableAngle(float rh, float rv);

// "Rotated <n> degrees": the rotate button's hint.
std::string RotateHint(int totalDegrees);

// The group sizes offered for `count` rows: every g in 2..count-1 dividing count, in
// increasing order; `message` holds the warning when none can be offered (fewer rows
// than a grid (4) or vectors (2) need, or a count with no divisor).
struct GroupSizes {
  std::vector<int> divisors;
  std::string message;
};
GroupSizes ObservationGroupSizes(int count, bool grid);

// The joint-plot items of a biplot: the lines after the column file's points, each
// naming the next non-"C" column of the second matrix in order. On a name out of
// order the error text; a score that is no number ends the list there.
std::variant<std::vector<JointPlotItem>, std::string> ReadBiplotItems(
    const std::vector<std::string>& colFileLines, int columnPointCount, const MatrixHeader& second,
    const std::string& secondShortName, const std::string& colFileShortName);

// The joint-plot items of the second matrix's columns that are not "C"; empty when
// there are none ("Second matrix has no "Q" quantitative variables").
std::vector<JointPlotItem> JointPlotItemsOf(const MatrixHeader& second);

}  // namespace fw::graph
