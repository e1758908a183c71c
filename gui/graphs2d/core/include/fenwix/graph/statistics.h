// Statistics of the ordination graphs: Pearson r and the least-squares line of a
// matrix column on an axis, r between two axes, Kendall's tau-b with the tie
// correction, and the joint-plot correlations and cutoff. Failures come back with
// the reason the graph shows (the caller prefixes the variable's name when the
// text starts in lower case); the outputs are then 0 (r, tau) or the mean of y.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fenwix/graph/coordinates.h"

namespace fw::graph {

using MatrixRow = std::vector<float>;
// A row of the values as typed beside the cache's singles (MatrixContents::Typed).
using TypedRow = std::vector<double>;

// Cell (row, column) of the matrix cache, both 0-based; none when the cache does not
// hold it: a row without numbers (kept empty), a row or a column outside the matrix.
std::optional<float> MatrixCell(std::span<const MatrixRow> matrix, int row, int column);

// The value as typed of cell (row, column), both 0-based: `typed`'s where the matrix keeps its
// values as typed (empty: none), else its single's shortest decimal (60.0027); 0 for a cell
// beyond its row's end or a row outside the matrix.
double TypedCell(std::span<const MatrixRow> matrix, std::span<const TypedRow> typed,
                 std::size_t row, std::size_t column);

struct CorrelationResult {
  bool ok = false;
  float R = 0;
  float Slope = 0;
  float Intercept = 0;
  std::string StatMessage;  // the reason of a failure, empty on success
};

struct KendallResult {
  bool ok = false;
  float Tau = 0;
  bool aborted = false;  // the abort poll said stop; StatMessage stays empty
  std::string StatMessage;
};

// Polled before every 50th row of a long loop; true stops the computation.
using AbortPoll = std::function<bool()>;
constexpr int kAbortPollEvery = 50;

// r and the regression of matrix column `column` (y) on Coord[axis] of the points
// (x), over the matrix rows (row i belongs to point i; rows and points as many, else the
// mismatch is the failure), of the values as typed (TypedCell). A cell beyond its row's
// end counts as missing and takes part only in the sums of x.
CorrelationResult PearsonWithColumn(std::span<const GraphPoint> points,
                                    std::span<const MatrixRow> matrix, int column, int axis,
                                    std::span<const TypedRow> typed = {});

// r between Coord[axisA] and Coord[axisB] over all points (no regression).
CorrelationResult PearsonAxes(std::span<const GraphPoint> points, int axisA, int axisB);

// Kendall's tau-b of x and y (equal lengths): a pair tied in either variable counts a
// half, so the result does not depend on the order of the input.
KendallResult KendallTau(std::span<const float> x, std::span<const float> y,
                         const AbortPoll& abort = {});
// The same of values as typed against the axis (20240104 and 20240105 share one single).
KendallResult KendallTau(std::span<const double> x, std::span<const float> y,
                         const AbortPoll& abort = {});

// R[a] of every joint-plot item for a = 1..AxisCount; a failed correlation leaves 0.
void CalcJointPlotCorrelations(OrdinationGraph& g, std::span<const MatrixRow> matrix,
                               std::span<const TypedRow> typed = {});

// The cutoff on r² of the option "Variable Cutoff" (default ".200"); "," is read as
// the decimal point too, and a text that is not a number gives the default.
float ParseVariableCutoff(std::string_view text);

// SignedR2X, SignedR2Y and Shown of every joint-plot item for the displayed axes.
void JointPlotCutoff(OrdinationGraph& g, float cutoff);

}  // namespace fw::graph
