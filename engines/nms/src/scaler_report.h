// The texts of the scaling engine's result file, stress file and run log, in
// their fixed layouts. Each function writes one block; the driver decides when.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fenwix/formats/format.h"
#include "fenwix/nms/dimensionality.h"
#include "fenwix/nms/solve.h"
#include "scaler_settings.h"

namespace fw::nms::report {

// The 10-character label of a distance measure code 1..8.
std::string_view measureLabel(int code);

void banner(eng::TextOut& out);
// Run title, the "Ordination of" line and the options list, with the seed and
// start-file lines under their conditions.
void analysisHeader(eng::TextOut& out, const ScalerSettings& s, std::string_view rowLabel,
                    std::string_view colLabel, int n, int p);
// The distance matrix in pair order (before ranking).
void distanceMatrix(eng::TextOut& out, std::string_view title, std::span<const std::string> names,
                    std::span<const float> packed);
void zeroAxisWarning(eng::TextOut& out);
void startingCoordinates(eng::TextOut& out, std::string_view rowLabel,
                         std::span<const std::string> names, const float* y, int n, int kmax);
void solutionHeading(eng::TextOut& out, int k);
void iterationListHeader(eng::TextOut& out);
// The final stress block and the final configuration.
void finalStress(eng::TextOut& out, const SolveResult& r, int k);
void configuration(eng::TextOut& out, std::string_view rowLabel, std::span<const std::string> names,
                   const float* y, int n, int k);
void shepardSkipped(eng::TextOut& out);
// Why the run stops when every distance among the rows is the same.
void equalDistances(eng::TextOut& out, float distance);

// One record of the run log file and its reading back.
struct LogRecord {
  int run = 0, randomized = 0, fromFile = 0, dims = 0;
  float stress = 0.0f;
  int iterations = 0;
  float instability = 0.0f;
};
void logRecord(eng::TextOut& log, const LogRecord& r);
bool parseLogRecord(std::string_view line, LogRecord& r);
// The printed run log from the records read back.
void runLog(eng::TextOut& out, std::span<const LogRecord> records, int realRuns, float stable,
            std::span<const int> bestRun);

void stressFileHeader(eng::TextOut& str, bool randomized, std::string_view title, int kmax);
void stressTableHeader(eng::TextOut& out, int realRuns, int randRuns);
void stressTableRow(eng::TextOut& out, eng::TextOut& str, int k, const StressSummary& s);
void stressTableFooter(eng::TextOut& out);
// The short table of a single run with step-down.
void singleRunTable(eng::TextOut& out, std::span<const float> stress, int kmax, bool fromFile);
void reshuffleNote(eng::TextOut& out, int count);
void selectedFile(eng::TextOut& out, std::string_view name, bool autopilot);
void weightedAverageLine(eng::TextOut& out, int axes, int p, std::string_view colLabel);
void closing(eng::TextOut& out, double minutes);

// The name of the best configuration file of k axes ("CONFIGX.GPH" with X := k).
std::string configFileName(int k);

}  // namespace fw::nms::report
