// Layout of the 2-D ordination graph's scatter plot, free of any window: from the
// working coordinates, the graph preferences, the window's client size and an
// injected text measurer it computes the plot's place in the window, the space for
// titles, tick labels, point labels and symbols, the legend, the tick steps and the
// mapping of coordinates to pixels:
//   px = rnd(x * ScaleX) - XOffset,  py = Height + YOffset - rnd(y * ScaleY)
// (rnd: to nearest, ties to even; pixel values relative to the plot's paint box).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "fenwix/graph/canvas.h"
#include "fenwix/graph/coordinates.h"
#include "fenwix/graph/graph_files.h"
#include "fenwix/graph/overlay.h"
#include "fenwix/model/graph_options.h"

namespace fw::graph {

// The eight fonts of the 2-D graph, in the order of their option keys.
enum GraphFontIndex : int {
  kFontGraphTitle = 0,
  kFontRowLabels = 1,
  kFontColumnLabels = 2,
  kFontAxisTitles = 3,
  kFontJointPlot = 4,
  kFontTickLabels = 5,
  kFontCorrelationsLabels = 6,
  kFontLegendLabels = 7,
};
using GraphFonts = std::array<model::TGraphFont, 8>;

enum class FrameKind : int { Box = 0, StandardXY = 1, CenteredXY = 2 };
enum class TickKind : int { In = 0, Out = 1, Crossed = 2 };

// The plot kinds of the toolbar and the Graph menu (their Tag).
enum GraphKindCode : int {
  kNoGraph = -1,
  kSimpleScatter = 0,
  kOverlayMain = 1,
  kOverlaySecond = 2,
  kJointPlot = 3,
  kSuccessionalVectors = 4,
  kGrid = 5,
};

Font ToCanvasFont(const model::TGraphFont& f, Color color);

// The texts of the axis titles: AxisNames[1..3] and the vertical title in rank mode.
struct AxisTitleTexts {
  OneBased<std::string, 3> AxisNames{{"Axis 1", "Axis 2", "Axis 3"}};
  std::string RankAxisName = "Rank";
  std::string XCaption(const OrdinationGraph& g) const { return AxisNames[g.ShownAxes[0]]; }
  std::string YCaption(const OrdinationGraph& g) const {
    return g.RankMode ? RankAxisName : AxisNames[g.ShownAxes[1]];
  }
};

struct ScatterInputs {
  const model::TGraphOptions* Options = nullptr;
  const GraphFonts* Fonts = nullptr;
  const TextMeasurer* Measurer = nullptr;
  int PixelsPerInch = 96;
  int ClientWidth = 0;  // the window's client area
  int ClientHeight = 0;
  int ToolbarHeight = 30;
  int GraphKind = kSimpleScatter;
  bool QuantitativeOverlay = false;
  // Side plots of a quantitative overlay ("Show Quantitative" on): the variable's
  // range, its value per row point, and the captions of the eight overlay labels.
  bool OverlayActive = false;
  float OverlayMin = 0, OverlayMax = 0;
  std::vector<float> OverlayValues;
  OverlayCaptions OverlayTexts;
  std::string Title;           // the title label's caption
  std::string XTitle, YTitle;  // the axis titles' captions
  // Legend: shown only when a group-index list exists.
  bool GroupList = false;
  std::string LegendTitle;
  std::vector<std::optional<std::string>> LegendEntries;  // absent entries are skipped
};

struct ScatterLayout {
  bool NothingToPlot = false;  // no point was scanned: the window shows kNothingToPlotMsg

  int TitleHeight = 0, XTitleHeight = 0, YTitleWidth = 0;
  std::string XMinText, YMinText, XMaxText, YMaxText;
  int XMinTextWidth = 0, XMaxTextWidth = 0, YMinTextWidth = 0, YMaxTextWidth = 0;
  int YMinTextHeight = 0, YMaxTextHeight = 0;
  int OuterTick = 0, InnerTick = 0;
  // The bounds and ranges in double: the range of two valid scores of opposite signs can
  // lie beyond single precision, and the widened top of a proportion-of-max axis too.
  double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
  int XOffset = 0, YOffset = 0;
  float XTickSpacing = 0, YTickSpacing = 0;
  int XMinPixel = 0, YMinPixel = 0;
  int XIntervals = 8, YIntervals = 8;
  float XStep = 0, YStep = 0;
  int XDecimals = 0, YDecimals = 0;
  int CentroidPixelX = 0, CentroidPixelY = 0;
  float HalfExtentX = 0, HalfExtentY = 0;
  bool XNiceTicks = false, YNiceTicks = false;
  float ScaleX = 0, ScaleY = 0;
  // Intermediate tick labels 1..intervals (index 0 = tick 1), their measured sizes.
  std::vector<std::string> XTickTexts, YTickTexts;
  std::vector<int> XTickWidths, YTickWidths, YTickHeights;

  Rect Bounds;  // the paint box in the window (left L, top T, width W, height H)
  int GraphWidth = 0, GraphHeight = 0;
  Rect TitleLabel, XAxisLabel, YAxisLabel;  // the title labels in the window
  int YTextLength = 0;                      // TextLength of the vertical title

  bool LegendShown = false;
  Rect Legend;
  int LegendFrame = 0, SymbolX = 0, SymbolSize = 0;
  Rect LegendTitleLabel;
  std::vector<Rect> LegendLabels;  // one per present entry

  OverlayLayout Overlay;  // the side plots of a quantitative overlay

  // Sizes of point labels (rows, columns), measured when that file's labels are on.
  std::array<std::vector<Size>, 2> PointLabelSizes;

  // Intermediate values of the layout, kept for the drawing and for checks.
  int HL = 0, HB = 0, WL = 0, WR = 0, HR = 0, VR = 0, SymbolReserve = 0;
  int TL = 0, TU = 0, AW = 0, AH = 0, PW = 0, PH = 0, LS = 0;
  double RX = 0, RY = 0;

  int Width() const { return Bounds.width(); }
  int Height() const { return Bounds.height(); }
};

inline constexpr const char* kNothingToPlotMsg =
    "Nothing to plot. Check Graph Options Plot Points and/or Label Points";

// Whether the labels of file f (0 rows, 1 columns) are on: "Label Points" and created.
bool FileLabelsOn(const model::TGraphOptions& o, const GraphFilesState& s, int f);

// The layout. Writes LabelDX and LabelDY of every scanned point of g.
ScatterLayout LayoutScatterPlot(OrdinationGraph& g, const GraphFilesState& files,
                                const ScatterInputs& in);

}  // namespace fw::graph
