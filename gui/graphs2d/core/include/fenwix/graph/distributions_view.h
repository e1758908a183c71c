// The distributions plot's picture without a window: the layout of the shown points on
// the shared x-y layout (the user range, the "Nothing to plot." reasons, the legend of
// distributions plotted together) and the whole picture drawn on a canvas, the same for
// the screen and every exported picture: frame and ticks, one polyline per
// distribution in record order, the symbols, the point labels, the titles and the
// legend (every point's label with "Label points", else those the user showed).
// Distribution s of a set plotted together takes the s-th entry of the graph
// options' legend symbol and colour orders when symbol or colour coding is on.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "fenwix/graph/distributions.h"
#include "fenwix/graph/plot_range.h"
#include "fenwix/graph/primitives.h"
#include "fenwix/graph/xy_layout.h"
#include "fenwix/model/window_sections.h"

namespace fw::graph {

using DistributionsFonts = std::array<model::TGraphFont, 5>;
enum DistributionsFont : int {
  kDistFontTitle = 0,
  kDistFontRowLabels = 1,
  kDistFontAxisTitles = 2,
  kDistFontTicks = 3,
  kDistFontLegend = 4,
};

// The labels the user moves and edits. The axis titles move on their own; the typed name
// of an axis is kept for its value (the points' X or Y) and shows on whichever axis that
// value is drawn. The legend's title and captions move with the legend. The label of
// every point shown moves alone and keeps its move from its place above the point.
enum DistributionsLabel : int {
  kDistLabelTitle = 1,
  kDistLabelXTitle,
  kDistLabelYTitle,
  kDistLabelLegend,
  kDistLabelLegendTitle,
  kDistLabelValueName,                              // + 0 the points' X, + 1 their Y
  kDistLabelLegendFirst = kDistLabelValueName + 2,  // the first caption; the others follow
  // Point i of the point list: kDistLabelPointFirst + i, after every legend caption.
  kDistLabelPointFirst = kDistLabelLegendFirst + kMaxPlottedDistributions
};

struct DistributionsStyle {
  const model::TDistributionsPlotOptions* Options = nullptr;
  const DistributionsFonts* Fonts = nullptr;
  const std::array<std::int32_t, kPaletteSize>* LegendSymbolOrder = nullptr;
  const std::array<std::int32_t, kPaletteSize>* LegendColorOrder = nullptr;
  const TextMeasurer* Measurer = nullptr;
  int PixelsPerInch = 96;
  // The user's typed text of a label (given its laid-out text) and how far the user moved
  // it, by DistributionsLabel; when empty, labels stay as laid out.
  std::function<std::string(int, const std::string&)> LabelText{};
  std::function<Point(int)> LabelOffset{};
};

inline constexpr const char* kNothingToPlot = "Nothing to plot. ";
inline constexpr const char* kNothingChecked =
    "Check Graph Options Label Points and/or Plot Points and/or Plot Lines.";
inline constexpr const char* kTooManyMissing = "Too many missing values.";
inline constexpr const char* kRangeExcludes = "User-defined graph range excludes values.";

struct DistributionsPicture {
  bool Valid = false;
  std::string Message;  // why nothing is plotted ("Nothing to plot. " and the reason)
  XYInputs In;
  XYStyle Style;
  XYLayout L;
  bool PointsOn = false, LabelsOn = false;
  bool Coded = false;  // several distributions with colour or symbol coding on
  int HorizontalValue = 0, VerticalValue = 1;  // 0 the points' X, 1 their Y
  // The paint box with the legend and a 6-pixel margin: what files, clipboard and printer get.
  Rect Picture() const;
};

// Lays the points out in a client area of width x height; marks every point visible
// or not by the user range (by value slot) when `subRange` is on. `swapped` puts the
// points' Y across and X upwards.
DistributionsPicture LayoutDistributions(DistributionsData& data, const PlotRange& range,
                                         bool subRange, bool swapped, int width, int height,
                                         const DistributionsStyle& style);

// The whole picture on a canvas in the client area's pixels. bw draws everything in the
// foreground colour; printing thickens frame, ticks and legend frame.
void DrawDistributions(Canvas& canvas, const DistributionsData& data,
                       const DistributionsPicture& picture, const DistributionsStyle& style,
                       bool bw, bool printing);

// The visible points drawn within symbol size + 1 pixels of `client` on both axes, in list
// order (points of several distributions may share a place); none when no symbols are drawn.
std::vector<int> DistributionPointsAt(const DistributionsPicture& picture,
                                      const DistributionsData& data,
                                      const DistributionsStyle& style, Point client);

// Where a point is drawn, in the client area.
Point DistributionPixel(const DistributionsPicture& picture, const DistributionPoint& point);

// Point i's label: whether it shows (every label with "Label points", else those the user
// showed, of visible points with both values), the text it shows (the user's, else the
// record name), and where it is drawn in the client area, the user's move included.
bool DistributionLabelShown(const DistributionsPicture& picture, const DistributionPoint& point);
std::string DistributionLabelText(const DistributionsStyle& style, const DistributionsData& data,
                                  int i);
Rect DistributionLabelBox(const DistributionsPicture& picture, const DistributionsStyle& style,
                          const DistributionsData& data, int i);

// The symbol shape and the colours of distribution `series`.
int DistributionSymbol(const DistributionsPicture& p, const DistributionsStyle& s, int series);
Color DistributionColor(const DistributionsPicture& p, const DistributionsStyle& s, int series,
                        bool bw);
Color DistributionLineColor(const DistributionsPicture& p, const DistributionsStyle& s, int series,
                            bool bw);

}  // namespace fw::graph
