// The ordination coordinate engine: the point lists read from the graph score
// files keep their raw scores, and RecalcCoordinates derives the working
// coordinates of every view from them afresh (displayed axes, rank mode,
// reflection, rotation about the centroid, translated successional vectors,
// minimum-to-maximum rescaling), so that no sequence of view changes accumulates
// rounding. Single precision as the graphs draw it; no display needed.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "fenwix/formats/sheet_text.h"

namespace fw::graph {

// A small array indexed from 1, as axis numbers, screen axes and axis pairs are.
template <class T, int N>
struct OneBased {
  std::array<T, N> v{};
  T& operator[](int i) { return v[static_cast<std::size_t>(i - 1)]; }
  const T& operator[](int i) const { return v[static_cast<std::size_t>(i - 1)]; }
  friend bool operator==(const OneBased&, const OneBased&) = default;
};

using AxisValues = OneBased<float, 3>;  // one value per ordination axis 1..3

// One point line of a graph score file. The window keeps the point's label control
// beside the list, at the same index.
struct GraphPoint {
  text::SheetText Name;  // as the engine wrote it, at most 8 characters
  AxisValues Coord;      // working coordinates, written only by this engine
  AxisValues Score;      // raw scores from the file
  int LabelDX = 0;       // pixel offsets of the label
  int LabelDY = 0;
};

// One joint-plot variable (a column of the second matrix).
struct JointPlotItem {
  text::SheetText Name;  // the second matrix's column name
  int Column = 0;        // 0-based column in the matrix data
  AxisValues R;          // Pearson r with each axis of the rows
  float SignedR2X = 0;   // r*|r| with the horizontal and the vertical displayed axis
  float SignedR2Y = 0;
  AxisValues Coord;    // working tip (biplot lines only)
  AxisValues Score;    // biplot scores from the column file (biplot lines only)
  bool Shown = false;  // passes the joint-plot cutoff
  int LabelDX = 0;
  int LabelDY = 0;
};

enum class AxisScalingMode : int { Raw = 0, ProportionOfMax = 1, MinToMax = 2 };
enum class VectorTranslation : int { None = 0, ToOrigin = 1, ToOriginUnitLength = 2 };
enum GroupedByBits : int { GroupedBySampleUnit = 1, GroupedByTime = 2 };

// The graph state shared by the 2-D and 3-D ordination windows. Index 0 of the
// per-file arrays means rows, 1 columns.
struct OrdinationGraph {
  std::vector<GraphPoint> RowPoints;
  std::optional<std::vector<GraphPoint>> ColPoints;         // none without a column file
  std::optional<std::vector<JointPlotItem>> JointPlotList;  // none without a joint plot
  int AxisCount = 2;                                        // 1..3
  std::array<AxisValues, 2> AxisMax{};                      // largest raw score per file and axis
  std::array<AxisValues, 2> AxisMin{};
  AxisValues RawCentroid;              // mean raw row score (0 with biplot lines)
  AxisValues Centroid;                 // working centroid
  std::array<int, 2> ShownAxes{1, 2};  // horizontal, vertical axis number
  int AxisPair = 1;                    // 1: 1 vs 2, 2: 1 vs 3, 3: 2 vs 3
  bool RankMode = false;
  AxisScalingMode AxisScaling = AxisScalingMode::ProportionOfMax;
  OneBased<bool, 2> Reflect;       // 1 horizontal, 2 vertical screen axis
  OneBased<int, 3> TotalRotation;  // degrees per axis pair
  bool BiplotLines = false;
  // Successional vectors.
  VectorTranslation Translation = VectorTranslation::None;
  bool TranslateAllAxes = true;
  bool VectorsActive = false;
  bool GridMode = false;
  int GroupedBy = 0;  // GroupedByBits
  int ObservationsPerUnit = 1;
};

// Radius and angle in [0, 2*pi) of (dx, dy), with the angle 0 for the origin.
void CartesianToPolar(float dx, float dy, float& radius, float& theta);
void PolarToCartesian(float theta, float radius, float& x, float& y);

// Recomputes Coord of every point (and of the joint-plot tips with biplot lines) and
// Centroid from the raw scores and the view settings.
void RecalcCoordinates(OrdinationGraph& g);

// Rotates the displayed axes' working coordinates about Centroid by `angle` radians,
// clockwise on the screen for a positive angle.
void RotatePoints(OrdinationGraph& g, double angle);

// Steps of RecalcCoordinates, exposed for the windows that call them alone.
void AxisVsRankCoordinates(OrdinationGraph& g);
void MinToMaxRescale(OrdinationGraph& g);
void TranslateVectors(OrdinationGraph& g);
void UnitVectors(OrdinationGraph& g);

}  // namespace fw::graph
