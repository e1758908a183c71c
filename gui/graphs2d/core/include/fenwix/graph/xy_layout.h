// Layout and frame of the plain x-y plots (the scatterplot and the distributions plot),
// free of any window: from the extent of the shown values, the preferences, the
// window's client size and an injected text measurer it computes the scales and
// offsets, the tick steps and tick texts, the room for titles, tick labels, point
// labels, symbols and the legend, and where every title goes. A value pair lands at
//   px = rnd(h * X.Scale) - X.Offset,  py = Box.height() + Y.Offset - rnd(v * Y.Scale)
// (rnd: to nearest, ties to even; pixels relative to the plot's paint box `Box`).
// DrawXYFrameAndTicks draws frame, ticks and tick labels on any canvas from it.
#pragma once

#include <string>
#include <vector>

#include "fenwix/graph/canvas.h"
#include "fenwix/graph/scatter_layout.h"

namespace fw::graph {

// The preferences that shape an x-y plot. The fonts carry the foreground colour.
struct XYStyle {
  FrameKind Frame = FrameKind::Box;
  TickKind Ticks = TickKind::Out;
  bool TickMarks = false;
  bool TickLabels = false;
  bool LabelEveryOtherTick = true;
  bool GraphTitle = true;
  bool AxisTitles = true;
  int WeightFrame = 2;
  int WeightTicks = 2;
  int SymbolSize = 0;  // size of the point symbols (symbol code mod 32), 0 when none are drawn
  Font TitleFont, AxisTitleFont, TickFont, LegendFont;
  const TextMeasurer* Measurer = nullptr;
  int PixelsPerInch = 96;
  // Room the legend takes beside the plot besides its own width: 12 in the scatterplot,
  // 6 in the distributions plot.
  int LegendGap = 12;
};

// The frame, tick and title preferences of an options record that has the fields of the
// scatterplot's and the distributions plot's preferences; a frame or tick type out of
// range takes the default ("Box", "Out").
template <class Options>
void SetXYFrameStyle(XYStyle& s, const Options& o) {
  s.Frame = static_cast<FrameKind>(o.FrameType <= 2 ? o.FrameType : 0);
  s.Ticks = static_cast<TickKind>(o.TickType <= 2 ? o.TickType : 1);
  s.TickMarks = o.TickMarks;
  s.TickLabels = o.TickLabels;
  s.LabelEveryOtherTick = o.LabelEveryOtherTick;
  s.GraphTitle = o.GraphTitle;
  s.AxisTitles = o.AxisTitles;
  s.WeightFrame = o.WeightFrame;
  s.WeightTicks = o.WeightTicks;
}

// The legend's contents as the layout needs them.
struct XYLegendInput {
  bool Shown = false;
  int FrameWeight = 0;  // "Weight Legend Frame" with "Show Legend Frame", else 0
  std::string Title;
  std::vector<std::string> Entries;  // one caption per category, in legend order
};

struct XYInputs {
  // Extent of the visible values along the horizontal and vertical axis, already
  // widened to a user range and to jitter. Means: where centred axes cross.
  float MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;
  float MeanX = 0, MeanY = 0;
  // Point labels shown: the widest at the right end (R), the tallest (T), and the room
  // left of the leftmost point for labels moved left by quadrant labelling (L).
  bool LabelsOn = false;
  int LabelRight = 0, LabelTop = 0, LabelLeft = 0;
  int ClientWidth = 0, ClientHeight = 0;  // the window's client area
  int ToolbarHeight = 30;
  std::string Title, XTitle, YTitle;
  XYLegendInput Legend;
};

struct XYAxis {
  float Min = 0, Max = 0;  // widened to multiples of the step with nice ticks
  double Range = 0;        // Max - Min, in double: it can lie beyond single precision
  int Intervals = 8;
  float Step = 0;
  int Decimals = 0;
  bool Nice = false;  // every tick carries a label (the step table served the range)
  float Scale = 0;    // pixels per unit, 0 for an empty range
  int Offset = 0;
  float TickSpacing = 0;  // pixels between two ticks
  int FirstTick = 0;      // pixel of the first tick (the minimum) along the axis
  std::string MinText, MaxText;
  Size MinSize, MaxSize;
  // With nice ticks: the texts of ticks 1..Intervals (index 0 = tick 1) and their sizes.
  std::vector<std::string> TickTexts;
  std::vector<Size> TickSizes;
};

struct XYLayout {
  bool Valid = false;
  XYAxis X, Y;
  int OuterTick = 0, InnerTick = 0;  // 0 or 4 each; both 0 with centred axes
  int TitleHeight = 0;
  int XTitleHeight = 0;  // the horizontal title with the horizontal tick labels (c)
  int YTitleWidth = 0;   // the vertical title with the vertical tick labels (d)
  int XLabelHeight = 0;  // the horizontal tick labels alone
  int YLabelWidth = 0;   // the vertical tick labels alone
  int RightPad = 0, TopPad = 0;
  Rect Box;  // the paint box in the window
  int GraphWidth = 0, GraphHeight = 0;
  Point Cross;                                // where centred axes cross, paint-box pixels
  Rect TitleLabel, XTitleLabel, YTitleLabel;  // in the window; the vertical one upright
  int YTextLength = 0;                        // the vertical title's text length + 3

  bool LegendShown = false;
  Rect Legend;  // in the window
  int LegendRowHeight = 0;
  int LegendTextColumn = 0;  // symbol column from the legend's left edge
  Rect LegendTitleLabel;
  std::vector<Rect> LegendLabels;

  // Pixel of a value pair within the paint box.
  Point Pixel(float h, float v) const;
  // What pictures, the clipboard and the printer receive, in the window: the paint box
  // and the legend with a margin of 6 pixels.
  Rect PictureRect() const;
};

// The tick length of the "In", "Out" and "Crossed" tick types.
inline constexpr int kXYTickLength = 4;

// The layout. Returns an invalid layout without a measurer.
XYLayout LayoutXYPlot(const XYInputs& in, const XYStyle& style);

// Frame, ticks and tick labels in the foreground colour `fg`, on a canvas whose origin
// is the paint box; `printing` makes frame and ticks one pixel heavier.
void DrawXYFrameAndTicks(Canvas& canvas, const XYLayout& L, const XYStyle& style, Color fg,
                         bool printing);

// The graph title and the axis titles as text at their places (relative to the paint
// box), as output canvases show them: the vertical title turned upwards.
void DrawXYTitles(Canvas& canvas, const XYLayout& L, const XYStyle& style, const XYInputs& in);

// The top-left corner of a point label in the paint box: its left edge at the point,
// moved left by `labelDX` (quadrant labelling), its bottom `symbolSize` + 2 above the
// point when a symbol is drawn (at the point otherwise), then moved by the drag offset.
Point XYPointLabelTopLeft(Point pixel, bool symbols, int symbolSize, int labelDX, Point drag,
                          Size label);

}  // namespace fw::graph
