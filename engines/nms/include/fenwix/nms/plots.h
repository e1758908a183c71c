// The two character plots of the scaling engine's report: the Shepard plot of
// configuration distance against dissimilarity on a 41 by 73 grid, and the plot
// of stress against iteration in panels of 100 iterations. Both write into the
// result file; the stress plot leaves the stress history sorted.
#pragma once

#include <span>
#include <string_view>

#include "fenwix/formats/format.h"

namespace fw::nms {

inline constexpr int kEmptyVariables = 63;  // "Empty variables; attempt to divide by zero."

// SHEPLOT: pair numbers (rank positions 1..m) placed by configuration distance
// (across) and dissimilarity (up). Returns 0, or 63 without writing anything when
// either vector has no range.
int shepardPlot(eng::TextOut& out, std::string_view title, std::span<const float> diss,
                std::span<const float> dist);

// The plot of the stress history s(1..T) (fractions, not times 100), T >= 2.
// Sorts `history` descending in place.
void stressPlot(eng::TextOut& out, std::span<float> history);

}  // namespace fw::nms
