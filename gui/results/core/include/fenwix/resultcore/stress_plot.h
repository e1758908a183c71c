// The NMS scree plot without a window: the final stress of the real data against the
// number of dimensions and, when the run made randomized runs, the range and mean of
// their stress; the layout of the plot in a client area (frame, ticks, titles, legend)
// and the whole picture drawn on a canvas, the same for the screen and every exported
// picture. Record i (i + 1 dimensions) with stress v sits at
//   x = Left + a' + inner + 6 + round(i * DimensionPixels)
//   y = Bottom - a' - inner - 6 - round(v * StressPixels)
// where a' is the symbol margin; halves round to even.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "fenwix/graph/canvas.h"
#include "fenwix/model/window_sections.h"
#include "fenwix/resultcore/species_curves.h"
#include "fenwix/results/strfile.h"

namespace fw::resultcore {

using StressFonts = std::array<model::TGraphFont, 4>;  // title, axis titles, ticks, legend

inline constexpr const char* kStressAxisTitle = "Stress";
inline constexpr const char* kDimensionsAxisTitle = "Dimensions";

// The labels the user moves and edits; the legend's five labels move with the legend.
enum StressLabel : int {
  kStressLabelTitle = 1,
  kStressLabelDimensions,
  kStressLabelStress,
  kStressLabelLegend,
  kStressLabelLegendFirst  // "Real Data", then the other legend labels in their order
};

struct StressLayout {
  bool Valid = false;
  int Left = 0, Bottom = 0, Width = 0, Height = 0;  // the plot rectangle
  int InnerTick = 0, OuterTick = 0;
  int SymbolMargin = 0;   // a' : the largest symbol drawn plus 1, 0 without symbols
  double StressStep = 2;  // between two stress ticks
  int StressTicks = 1;
  double StressTop = 1;  // the stress at the axis's top, in double (it may pass 3.4e38)
  double StressPixels = 0, DimensionPixels = 0, StressTickDistance = 0;
  int Records = 0;  // the records read: the dimension ticks and labels
  PlacedText Title, DimensionsTitle, StressTitle;  // the last upright
  bool LegendShown = false;
  graph::Rect Legend{};
  bool RealPart = false, RandomizedPart = false;
  int LegendSymbolSize = 0;
  int RealSampleX = 0;        // where the real sample line starts
  int RandomizedSampleX = 0;  // the randomized samples' x
  // "Real Data", "Randomized Data", "Maximum", "Mean", "Minimum".
  std::array<PlacedText, 5> LegendLabels;
  int Top() const { return Bottom - Height; }
};

struct StressStyle {
  const model::TStressOptions* Options = nullptr;
  const StressFonts* Fonts = nullptr;
  const graph::TextMeasurer* Measurer = nullptr;
  int PixelsPerInch = 96;
  const LabelEdits* Edits = nullptr;  // the user's moves and texts of the labels
};

class StressPlotView {
 public:
  // Takes a completely read file; the axis top starts at the largest stress in it, real
  // or randomized.
  void SetCurves(stress::StressCurves curves);
  void Clear();
  bool Loaded() const { return loaded_; }
  const stress::StressCurves& Curves() const { return curves_; }
  float MaxRealStress() const { return curves_.MaxRealStress; }
  float MaxRandomizedStress() const { return maxRandomized_; }

  // The top of the stress axis, edited by the preferences; the layout rounds it up to
  // the tick step when ticks are drawn.
  float ScaleMax() const { return scaleMax_; }
  void SetScaleMax(float v) { scaleMax_ = v; }

  void Layout(int width, int height, const StressStyle& style);
  const StressLayout& GetLayout() const { return layout_; }
  // The titles and the legend with its labels, where the layout put them.
  std::vector<ScreenLabel> ScreenLabels() const;

  void PaintAndDraw(graph::Canvas& canvas, bool bw, bool printing = false) const;
  void LegendPaintAndDraw(graph::Canvas& canvas, bool bw, bool printing = false) const;

  graph::Point StressPoint(int i, float v) const;

 private:
  stress::StressCurves curves_;
  bool loaded_ = false;
  float maxRandomized_ = 0;
  float scaleMax_ = 0;
  StressStyle style_{};
  StressLayout layout_;
};

// The step of the stress ticks for an axis top: 10 from 40, 5 from 15, else 2; above a
// top of 100 (no stress of an NMS run) 1, 2 or 5 times a power of ten, the smallest that
// reaches the top in at most 10 steps (an infinite top steps by 10).
double StressTickStep(double scaleMax);
// A stress tick's text: the whole number below 1e7, else "#.#E+00" (5E+37).
std::string StressTickText(double value);

}  // namespace fw::resultcore
