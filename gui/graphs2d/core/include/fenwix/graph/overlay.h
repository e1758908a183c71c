// A quantitative overlay of the 2-D ordination graph, free of any window: the
// variable's Pearson r, regression line and Kendall tau with each displayed axis and
// the texts of the correlation labels; the two side plots that flank the scatter plot
// (the variable against the horizontal axis below it, the vertical axis against the
// variable left of it) with their envelope curves, clipped regression lines and
// drawing.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fenwix/graph/canvas.h"
#include "fenwix/graph/coordinates.h"
#include "fenwix/graph/statistics.h"

namespace fw::model {
struct TGraphOptions;
}

namespace fw::graph {

class GraphKit;
struct ScatterLayout;
struct ScatterDrawInputs;

// The overlay labels: 0 the variable's name, 1 a blank line, 2 the horizontal axis's
// name, 3 and 4 r and tau with it, 5 the vertical axis's name, 6 and 7 r and tau with it.
inline constexpr int kOverlayLabelCount = 8;
inline constexpr int kOverlayLabelsInRankMode = 5;
using OverlayCaptions = std::array<std::string, kOverlayLabelCount>;

// r formatted "#.000" and padded on the left to 6 characters.
std::string FormatR3(float r);

// The caption of a Kendall tau: "tau =" and its value, or, when its loop was stopped (Esc,
// Abort), that it was stopped: a tau cut short is no value.
inline constexpr const char* kTauStopped = "tau = stopped";
std::string TauCaption(const KendallResult& tau);

struct OverlayStatistics {
  CorrelationResult X, Y;  // the variable on the horizontal / vertical axis
  KendallResult TauX, TauY;
  OverlayCaptions Captions;  // 0, 3, 4, 6 and 7 filled
};

// The statistics of matrix column `column` (named `name`) with the displayed axes of
// the row points, of its values as typed (TypedCell); row i of the matrix belongs to row
// point i.
OverlayStatistics ComputeOverlayStatistics(const OrdinationGraph& g,
                                           std::span<const MatrixRow> matrix, int column,
                                           const std::string& name, const AbortPoll& abort = {},
                                           std::span<const TypedRow> typed = {});

// The ends (ordination position, variable value) of the regression line a + b x over
// the scatter plot's range [s1, s2] on the axis, cut where it leaves the variable's
// range [lo, hi].
std::array<std::pair<float, float>, 2> ClipRegressionLine(float a, float b, float lo, float hi,
                                                          float s1, float s2);

inline constexpr int kEnvelopePoints = 100;
using Envelope = std::array<std::pair<float, float>, kEnvelopePoints>;

// The envelope along one axis: at 100 centres from `lo` over `range`, the Gaussian-
// weighted mean of the values plus `stdDevs` weighted standard deviations, with the
// window width range / flexibility; `overlayMin` - 1 where the weights sum to 3 or
// less. Pairs (centre, envelope). Worked in double: the range of valid scores, and the
// distance of a score from a centre, can lie beyond single precision.
Envelope EnvelopeCurve(std::span<const float> coords, std::span<const float> values, double lo,
                       double range, int flexibility, float stdDevs, float overlayMin);

// The number of standard deviations of the option "EnvelopeStdDev" ("," taken as the
// decimal point); 2 when the text is no number.
float ParseEnvelopeStdDev(std::string_view text);

// One side plot as the layout places it.
struct OverlaySide {
  Rect Bounds;  // in the window
  int TopInset = 0, BottomInset = 0, LeftInset = 0;
  int DrawHeight = 0;   // the lower plot's own height, the scatter plot's height for the left plot
  int PixelOffset = 0;  // the scatter plot's XOffset (lower plot) or YOffset (left plot)
  int Orientation = 0;  // 0 lower plot, 1 left plot
  bool HasEnvelope = false;
  Envelope Curve{};  // lower plot (position, value); left plot (value, position)
};

// What the scatter plot layout adds for the side plots.
struct OverlayLayout {
  bool Active = false;
  // The variable's bounds, moved outward to the tick step, and its range; in double, as
  // two valid values can lie further apart than single precision reaches.
  double Min = 0, Max = 0, Range = 0;
  bool NiceTicks = false;
  int Intervals = 6, Decimals = 0;
  float Step = 0;
  std::string MinText, MaxText;
  int MinTextWidth = 0, MaxTextWidth = 0, TextHeight = 0;
  std::vector<std::string> TickTexts;  // intermediate labels 1..Intervals
  std::vector<int> LabelWidths;
  int LeftShift = 0, BottomShift = 0, ExtraW = 0, ExtraH = 0;
  int SymbolReserve = 0;
  int SideWidth = 0, SideHeight = 0;
  OverlaySide Lower, Left;
  std::array<Rect, kOverlayLabelCount> Labels{};  // in the window, before any drag
};

// What the side plots draw beside the layout.
struct OverlayDrawInputs {
  std::span<const float> Values;  // the variable per row point
  float InterceptX = 0, SlopeX = 0, InterceptY = 0, SlopeY = 0;
  OverlayCaptions Captions;
  std::array<Point, kOverlayLabelCount> LabelOffsets{};  // drag offsets of the labels
};

// Draws one side plot with its own top-left corner as the canvas origin; the left
// plot also writes the overlay labels.
void DrawOverlaySide(Canvas& canvas, const ScatterLayout& L, const OverlaySide& side,
                     const OrdinationGraph& g, const OverlayDrawInputs& od,
                     const ScatterDrawInputs& in, bool bw);

}  // namespace fw::graph
