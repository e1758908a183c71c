// The result-file sections of the canonical correspondence engine, each in its
// fixed columns: data blocks, options, correlation matrices of the second matrix,
// iteration report, axis summary, canonical coefficients, final scores,
// correlations with the biplot scores, Monte Carlo tables. The run decides which
// sections to write and when.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fenwix/formats/format.h"
#include "fenwix/ordination/cca.h"

namespace fw::ord::dirgrad {

using fw::eng::TextOut;

struct Labels {
  std::string arows, acols, arows2, acols2;
};

void writeMainBlock(TextOut& out, int n, int p, const Labels& l);
void writeSecondBlock(TextOut& out, int n, int q, const Labels& l);
void writeFinishedReading(TextOut& out);

// Options block; false (error 60) at the first value not recognized, after the
// lines written before it. hypothesis is used when `test` is true.
bool writeOptions(TextOut& out, int scaledBy, int scalingScores, int scoreGraph, bool test,
                  int hypothesis, int seed, const Labels& l);

void writeExcluded(TextOut& out, std::span<const std::string> names);
// The notes of the statistics, in the order they were made.
void writeNotes(TextOut& out, const cca::Notes& notes);
// The variable that is a linear combination of the variables before it.
void writeAliased(TextOut& out, const std::string& name);
// A correlation matrix of q variables (c row by row); weighted selects the heading
// and the indent of the name lines.
void writeCorrelations(TextOut& out, bool weighted, std::span<const std::string> names,
                       std::span<const float> c);

void writeIterationHeading(TextOut& out);
std::string axisCaption(int axis);
std::string runCaption(int axis, int run, int runs);
void writeAxisCaption(TextOut& out, int axis);
void writeIterationLine(TextOut& out, float diff, int t, cca::IterLine line);
void writeIterationEnd(TextOut& out);

void writeSummary(TextOut& out, int m, float inertia, const cca::Solution& s);

// The heading of the coefficient table.
void writeCoefficientHeading(TextOut& out, const Labels& l);
// Rows of the coefficient table (already scaled, q by 3 by axes) and its end.
void writeCoefficients(TextOut& out, std::span<const std::string> names, std::span<const float> std,
                       std::span<const float> sd, int m);

void writeScoreTitle(TextOut& out, bool waScores, const Labels& l);
// One table of final scores: count items by 3 axes (by axes) with their totals.
void writeScores(TextOut& out, std::span<const float> scores, std::span<const float> totals,
                 std::span<const std::string> names, std::string_view label);

// Intraset correlations and biplot scores (q by 3, by axes); the graph lines are
// appended to `graph`.
void writeBiplot(TextOut& out, TextOut& graph, std::span<const std::string> names,
                 std::span<const float> corr, std::span<const float> biplot, int m,
                 std::string_view acols2);
void writeInterset(TextOut& out, std::span<const std::string> names, std::span<const float> corr,
                   int m, std::string_view acols2);

// One run's statistics as the Monte Carlo test compares them: the eigenvalues of axes
// 1 to 3 and their species-environment correlations in double precision, each with the
// bound of its rounding (DirectAxes::Bounds).
struct MonteCarloStatistics {
  std::array<double, 6> value{}, bound{};
};

// The Monte Carlo tables from the 6 by N table (run after run) as printed, the runs
// reaching the real data's statistics counted from `compared` (run after run, the same
// N): a run ties the real one where the two differ by no more than their bounds.
void writeMonteCarlo(TextOut& out, std::span<const std::array<float, 6>> table,
                     std::span<const MonteCarloStatistics> compared);
void writeMonteCarloLog(TextOut& log, std::span<const std::array<float, 6>> table);

void writeCompleted(TextOut& out);

// Collapses every run of blanks from the second column on into one blank.
std::string squeeze(std::string_view s);

}  // namespace fw::ord::dirgrad
