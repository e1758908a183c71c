// The sections of PERMANOVA's result file, in fixed columns: the opening, the groups
// and the matrix, the design, the analysis-of-variance table, the statistics of the
// randomizations, the components of variance, the list of F ratios, the count of
// distinct F values and the pairwise contrast lines.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "fenwix/formats/format.h"
#include "permanova_kernel.h"
#include "permanova_permtest.h"

namespace fw::grp::permanova {

// A text left-justified in w columns (Aw), as the report's and the contrasts' tables write names.
inline std::string padded(std::string_view s, int w) {
  std::string out;
  fw::eng::putA(out, s, w);
  return out;
}

using fw::eng::TextOut;

// The design's name as the result file prints it (51 characters).
std::string designName(Design d);

void writeCitation(TextOut& out, std::string_view description);
void writeGroupsAndMatrix(TextOut& out, std::string_view nameA, std::string_view nameB, int rows,
                          std::string_view rowLabel, int cols, std::string_view colLabel);
void writeMeasure(TextOut& out, std::string_view measureName);
void writeDesign(TextOut& out, Design d, std::string_view colLabel, std::string_view nameA,
                 std::string_view nameB);
// With runs > 0 the number of runs and the seed, else the note that no p values follow.
void writeRandomization(TextOut& out, int runs, std::int32_t seed, bool seedFromClock);

// `names`: the source names of the terms in table order (8 characters each).
void writeAnovaTable(TextOut& out, std::span<const std::string> names, const PermOutcome& o,
                     int runs);
void writeRunStatistics(TextOut& out, std::span<const std::string> names, const PermOutcome& o,
                        int runs);
void writeComponents(TextOut& out, std::span<const std::string> names, const PermOutcome& o);
void writeRatioList(TextOut& out, std::span<const std::string> names, const PermOutcome& o,
                    int runs);
void writeDistinctCounts(TextOut& out, std::span<const std::string> names, const PermOutcome& o,
                         int runs);

// The number of distinct values among the randomized ratios of term k: ratios that tie
// under the rule of the p-values (compareRatios) are one value.
int distinctRatios(const PermOutcome& o, int k, int runs);

}  // namespace fw::grp::permanova
