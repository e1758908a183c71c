// What the ordination graph writes of its working coordinates: the points as a graph
// score file (text) or as a data-matrix worksheet, and the envelope curves of the
// quantitative variables along the axes. The window asks for the file names and
// writes the bytes; everything here is display-free.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fenwix/formats/csv.h"
#include "fenwix/graph/coordinates.h"
#include "fenwix/graph/overlay.h"  // kEnvelopePoints

namespace fw::graph {

// The lines of a graph score file: the title, the point count in 6 columns, each point
// as its name in 8 columns and Coord[1..axisCount] as "#.00000" in 12; then, when
// `jointPlot` is given (columns with biplot lines), one line per item with its r with
// each axis.
std::vector<std::string> ScoresTextLines(const std::string& title,
                                         std::span<const GraphPoint> points, int axisCount,
                                         const std::vector<JointPlotItem>* jointPlot = nullptr);

// The most points a worksheet of scores can hold: rows 4.. of the sheet's 16-bit rows.
inline constexpr int kMaxWorksheetPoints = 32763;

// The points as a data matrix worksheet of `axisCount` quantitative columns named
// `axisNames`: counts, `rowEntity` and `columnEntity` in the first two rows, "Q" types,
// the names, one row per point. None when there are more points than a sheet holds.
std::optional<std::string> ScoresWorksheet(std::span<const GraphPoint> points, int axisCount,
                                           const std::string& rowEntity,
                                           const std::string& columnEntity,
                                           const std::array<std::string, 3>& axisNames);

// The column names of the worksheet `sheet` (worksheet bytes, trailing blanks aside); none
// when it cannot be read.
std::vector<std::string> SheetColumnNames(const std::string& sheet);

// The worksheet `sheet` (a data matrix whose rows are the points) with Coord[1..axisCount]
// of the points appended as quantitative columns named `axisNames`: the counts rewritten
// with the new column count, the other cells of the type, name and point rows copied as
// they are, "Q", the names and the values after them. False with the reason in `error`
// when the sheet cannot be read or does not hold a row per point, or a name is no
// worksheet name (1 to 8 characters) or one of the sheet's columns already.
bool AppendScoresToSheet(const std::string& sheet, std::span<const GraphPoint> points,
                         int axisCount, const std::array<std::string, 3>& axisNames,
                         std::string& bytes, std::string& error);

// The second matrix's sheet with the added scores written: as TEMP2.WK1 in the working
// folder (ending in "/"), then over the matrix's own file, each replaced whole so that a
// failure leaves the old file. TEMP2.WK1 is left alone while the main matrix's window shows
// it (`mainShown`, empty when that window is closed). The message of the first failure
// ("File access error ..."), none when both were written.
std::optional<std::string> WriteAddedToSecond(const std::string& workingFolder,
                                              const std::string& second, const std::string& bytes,
                                              const std::string& mainShown = {});

// ---- Envelope curves ----------------------------------------------------------------------

// y of a point whose window holds too little weight.
inline constexpr float kEnvelopeMissing = -3.4e38f;

struct EnvelopeSeries {
  std::array<float, kEnvelopePoints> x{};
  std::array<float, kEnvelopePoints> y{};
};

// The option "EnvelopeStdDev" as a number ("." or "," as the decimal point); a text
// that is no number gives 0.
double ParseEnvelopeMultiplier(const std::string& text);

// The upper envelope of `values` along `coords` (one per point): at 100 positions
// across [lo, hi], the Gaussian-weighted mean plus `multiplier` weighted standard
// deviations, with a window `flexibility` times narrower than the range. A position
// whose total weight is not above 3, or every position when the range is 0, is missing.
EnvelopeSeries ComputeEnvelope(std::span<const float> coords, std::span<const float> values,
                               float lo, float hi, int flexibility, double multiplier);

// The lines of one axis: the header ("Axis a" and each variable's name), then the 100
// positions with each curve's value, in columns of 12.
std::vector<std::string> EnvelopeLines(int axis, const std::vector<std::string>& names,
                                       const std::vector<EnvelopeSeries>& curves);
// The same lines comma-delimited, written to `out` (the envelope curves' file).
void EnvelopeRows(int axis, const std::vector<std::string>& names,
                  const std::vector<EnvelopeSeries>& curves, fw::csv::Out& out);

}  // namespace fw::graph
