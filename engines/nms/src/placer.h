// The placing engine's shared state: its options, the calibration data with the
// test slot, the calibration scores, the match of test columns to calibration
// columns and the per-item results; the fitting stage (placer_fit.cpp) and the
// report (placer_report.cpp) work on these for the run driver (placer.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "fenwix/engine/frame.h"
#include "fenwix/engine/matrix.h"
#include "fenwix/formats/format.h"

namespace fw::nms::placer {

inline constexpr float kMargin =
    0.2f;  // search margin beyond each end of an axis (fraction of its range)
inline constexpr int kLevels = 3;            // levels of the grid search
inline constexpr int kStepDivisor = 5;       // steps shrink by this between levels
inline constexpr int kLevel1Intervals = 28;  // trunc((1 + 2 * margin) * 100 / 5)
inline constexpr int kFineIntervals = 2 * kStepDivisor;
inline constexpr float kNoStress = 1.0e30f;  // best stress before the first trial
inline constexpr float kSkipped = -1.0f;     // best stress of an item with nothing in common
inline constexpr int kMaxAxes = 3;           // the calibration scores carry three columns

enum class Method : int { Simultaneous = 1, OneAxis = 2 };

// Options after decoding: the five integer switches lowered by one, Limit a fraction.
struct Settings {
  int measure = 1;  // NmsDistance, 1..8
  std::string calibData = "CALIB.WK1";
  std::string calibScores = "CALIB.GPH";
  int method = 2;
  int flag = 1;
  float limit = 0.05f / 100.0f;
  float userFlag = 100.0f;
  bool intermediate = false;
  bool textFile = false, graphFile = false, spreadsheet = false;
  bool headerRows = false;  // the worksheet gets its definition rows
  std::string textName, graphName, sheetName;
  std::string description;
};

// Everything the fitting and the report read.
struct Run {
  Settings s;
  // Test data (the main matrix): sizes, labels and names; the values live in the scratch file.
  int m = 0, q = 0;
  std::string testRows, testCols;
  std::vector<std::string> testNames, testColNames;
  int testPlace = 0;  // the finest decimal place of the test data (decimal_scale.h)
  // Calibration data: n rows plus the test slot (row n), p columns.
  int n = 0, p = 0;
  eng::Matrix calib;
  // Where the singles of either matrix are not the values as typed (10000002.7, held as
  // 10000003; a date as yyyymmdd): the calibration data as typed, n + 1 rows (the test slot
  // last) of p, row by row, and the test data as typed, m rows of q (empty where those are
  // their singles). The distances, their ties and the totals then take these, in double.
  // Both empty for counts, which keep the singles' path.
  std::vector<double> calibTyped, testTyped;
  bool typed() const { return !calibTyped.empty(); }
  std::vector<double> total, sumsq;  // n + 1 entries
  // The sums of squared deviations of the calibration rows from their means (n entries), for
  // the correlation: one pass of sums of squares less squared totals loses the digits of
  // rows that share a large part.
  std::vector<double> spread;
  // Calibration scores: n points by 3 columns, column by column; k axes in use. The
  // ranges and cutoffs in the scores' own unit are what the report shows.
  std::string scoresTitle;
  std::vector<float> scores;
  int k = 0;
  std::array<float, kMaxAxes> min{}, max{}, range{}, low{}, high{};
  // The search works on the scores in a unit of their own: score s on axis a is held as
  // (s - origin[a]) / unit, origin the axis minimum and unit the largest axis range, both
  // taken from the scores as their text gives them. Scores times any factor then give the
  // same values here, so the same trials and stresses bit for bit and the same
  // placements times that factor; and the fit's single precision never meets the
  // scores' magnitude. Each axis runs from 0 to fitRange[a]; fitLow and fitHigh are the
  // cutoffs on that scale, against which the flags are set.
  std::vector<float> fitScores;  // n points by k axes, column by column
  std::array<double, kMaxAxes> origin{};
  double unit = 1.0;
  std::array<float, kMaxAxes> fitRange{}, fitLow{}, fitHigh{};
  // Column match: for each test column the calibration column (0-based) or -1.
  std::vector<int> match;
  std::vector<int> unmatched;
  // Results: per pass and item the best stress and flag, per axis and item the best score.
  int passes = 1;
  std::vector<std::vector<float>> bestStress;  // [pass][item]
  std::vector<std::vector<short>> flag;        // [pass][item]
  std::vector<std::vector<float>> bestScore;   // [axis][item], the fit's unit until toScoreUnits
  std::array<float, kMaxAxes> mean{}, sd{}, criterion{};  // per pass
  int skippedCases = 0;
  int fitted = 0, skipped = 0;

  float score(int i, int a) const { return scores[static_cast<std::size_t>(a) * n + i]; }
  // A position on axis a of the fit, in the scores' unit.
  double inScoreUnits(int a, double t) const { return origin[a] + unit * t; }
  bool oneAxis() const { return s.method == static_cast<int>(Method::OneAxis); }
};

// Ends the run; the failure (if any) is already in the run context.
struct Stop {};

// Runs every pass over the test items read back from the scratch file, leaving the
// best stresses and scores in `run`. Returns false when the run ends without an
// error file (the Chi-squared measure).
bool fitAll(Run& run, eng::RunContext& ctx, const std::vector<float>& distances);

// The end-of-axis cutoffs of axis a from the calibration range and the Limit, in the
// scores' unit and in the fit's.
void setCutoffs(Run& run, int a);

// Flags and statistics after all passes (needs run.fitted and the best scores in the
// fit's unit).
void flagsAndStatistics(Run& run);

// The best scores of the fitted items from the fit's unit to the scores' (skipped items
// keep their 0).
void toScoreUnits(Run& run);

// The report: option listing, calibration block and ranges, counts, summary, score
// table, and the score files.
namespace report {
void heading(eng::TextOut& out, eng::RunContext& ctx, const Run& run);
void options(eng::TextOut& out, const Run& run);
void calibration(eng::TextOut& out, const Run& run, const std::string& calibRows,
                 const std::string& calibCols);
void counts(eng::TextOut& out, const Run& run);
void summary(eng::TextOut& out, const Run& run);
void scoreTable(eng::TextOut& out, const Run& run);
// The three score files as chosen; failures end the run through `ctx` (Stop), except
// a failed worksheet, which is recorded and the run goes on.
void scoreFiles(eng::TextOut& out, eng::RunContext& ctx, const Run& run,
                const std::string& calibRows);
void closing(eng::TextOut& out, eng::RunContext& ctx, double minutes);
}  // namespace report

}  // namespace fw::nms::placer
