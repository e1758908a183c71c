// FIDELITY's result file, written from what the analysis computed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fenwix/engine/frame.h"
#include "fenwix/engine/wkmatrix.h"
#include "fenwix/formats/format.h"
#include "indicator.h"

namespace fw::grouptests::fidelity_report {

// The groups left after the exclusions, numbered 0.. in order of first appearance.
struct Groups {
  std::vector<int> ids, sizes;  // per group: identifier and number of rows
  std::vector<int> groupOf;     // per row kept
};

// The observed arrangement: the three tables and each column's largest indicator
// value with its group.
struct Observed {
  IndicatorTables tables;
  std::vector<float> maximum;
  std::vector<double> exact;  // the same in double, compared with the randomized runs
  std::vector<int> maxGroup;
};

// Per column over all runs: the mean and standard deviation of the largest
// indicator values and p.
struct MonteCarloSummary {
  std::vector<double> mean, sd, p;
};

// The banner, the citation of the method and the description.
void writeHead(eng::RunContext& ctx, const std::string& description);
// The code numbers of the excluded groups, or a blank line when there are none.
void writeExclusions(eng::TextOut& out, const std::vector<int>& excluded);
// The columns without any value above zero, when there are such.
void writeEmptyColumns(eng::TextOut& out, const eng::Matrix& x, const std::vector<int>& emptyCols);
void writeTables(eng::TextOut& out, const eng::Matrix& x, const Groups& g,
                 const std::vector<bool>& empty, const IndicatorTables& t);
void writeMonteCarlo(eng::TextOut& out, int runs, std::int32_t seed, const eng::Matrix& x,
                     const Groups& g, const std::vector<bool>& empty, const Observed& o,
                     const MonteCarloSummary& mc);

}  // namespace fw::grouptests::fidelity_report
