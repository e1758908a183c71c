// MATCORR's result file, written from what the test computed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fenwix/engine/frame.h"
#include "fenwix/engine/wkmatrix.h"
#include "fenwix/formats/format.h"
#include "fenwix/formats/moments.h"
#include "mantel.h"

namespace fw::grouptests::matcorr_report {

// The cross products of the randomized runs against the observed one; their spread is taken
// run by run (Welford), since Z shares with every arrangement the part that an offset of the
// distances adds.
struct RandomizedZ {
  long long greater = 0, equal = 0, less = 0;
  stats::RunningSpread z;
  double zMin = 1e307, zMax = -1e307;
};

// What the randomized runs give: the mean and variance of Z (0 from fewer than two
// runs) and p, the proportion of runs as extreme as the observed Z or more.
struct RandomizedSummary {
  double mean = 0, variance = 0, p = 0;
};

// The banner, the description and the sizes of both matrices.
void writeHead(eng::RunContext& ctx, const std::string& description, bool mainFromData,
               const eng::Matrix& first, const eng::Matrix& second);
// How the second matrix's distances were found, and the method of the test.
void writeMethod(eng::TextOut& out, bool secondFromData, bool randomization, int runs,
                 std::int32_t seed);
// The measure's line (for distances computed from data) and, when asked, the
// listing of the "first" or "second" distance matrix.
void writeDistances(eng::TextOut& out, const char* which, bool data, const std::string& measure,
                    bool list, const DistanceTable& d, const std::vector<std::string>& names);
void writePairs(eng::TextOut& out, const DistanceTable& d1, const DistanceTable& d2);
void writeRandomization(eng::TextOut& out, int runs, int n, float r, double zObs,
                        const RandomizedZ& rz, const RandomizedSummary& sum);
void writeAsymptotic(eng::TextOut& out, float r, double zObs, const MantelMoments& m);

}  // namespace fw::grouptests::matcorr_report
