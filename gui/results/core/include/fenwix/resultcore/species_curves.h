// The species-area curves picture without a window: the curves of a species-area
// file, the layout of the plot in a client area (axes, ticks, titles, legend) and
// the whole picture drawn on a canvas, the same for the screen and every exported
// picture. A value v of record i sits at
//   x = round(i * subplots.PixelsPerUnit) + Left + subplots.Offset
//   y = Bottom + axis.Offset - round(v * axis.PixelsPerUnit)
// with halves rounded away from zero.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "fenwix/graph/canvas.h"
#include "fenwix/graph/primitives.h"
#include "fenwix/model/window_sections.h"
#include "fenwix/resultcore/screen_labels.h"
#include "fenwix/results/spafile.h"

namespace fw::resultcore {

using SpeciesCurvesFonts = std::array<model::TGraphFont, 4>;
enum SpeciesCurvesFont : int {
  kFontTitle = 0,
  kFontAxisTitles = 1,
  kFontTicks = 2,
  kFontLegend = 3
};

// One axis of the plot: its bounds (widened to the tick step when the ticks came out),
// its ticks and its scale.
struct CurveAxis {
  bool Present = false;
  float Min = 0, Max = 0;
  double Range = 0;  // Max - Min, in double: it can lie beyond single precision
  int Decimals = 0;
  int TickCount = 8;
  float Step = 0;
  bool TicksOk = false;  // the step table served the range
  int InnerTick = 0, OuterTick = 0;
  double PixelsPerUnit = 0;
  int Offset = 0;
  double TickDistance = 0;  // pixels between two ticks
  std::string MinText, MaxText;
  std::vector<std::string> TickTexts;  // ticks 1..TickCount (empty texts are skipped)
};

// The labels the user moves and edits; the legend's two labels move with the legend.
enum SpeciesCurvesLabel : int {
  kLabelTitle = 1,
  kLabelSubplotsTitle,
  kLabelSpeciesTitle,
  kLabelDistanceTitle,
  kLabelLegend,
  kLabelLegendSpecies,
  kLabelLegendDistance
};

// A text of the picture: its place (top-left of its box as drawn), size and whether it shows.
struct PlacedText {
  int Id = 0;
  bool Visible = false;
  graph::Rect Box{};
  std::string Text;
};

struct SpeciesCurvesLayout {
  bool Valid = false;
  int Left = 0, Bottom = 0, Width = 0, Height = 0;  // the plot rectangle
  CurveAxis Species, Distance, Subplots;
  int LowestTickY = 0;                                           // of both vertical axes
  int FirstSubplotX = 0;                                         // of the first subplots tick
  PlacedText Title, SubplotsTitle, SpeciesTitle, DistanceTitle;  // the last two upright
  bool LegendShown = false;
  graph::Rect Legend{};
  std::vector<PlacedText> LegendLabels;  // "Species", "Distance" when their curves are drawn
  int Top() const { return Bottom - Height; }
};

struct SpeciesCurvesStyle {
  const model::TSpeciesCurvesOptions* Options = nullptr;
  const SpeciesCurvesFonts* Fonts = nullptr;
  const graph::TextMeasurer* Measurer = nullptr;
  int PixelsPerInch = 96;
  const LabelEdits* Edits = nullptr;  // the user's moves and texts of the labels
};

class SpeciesCurvesView {
 public:
  // Takes a completely read file: the axis tops start at the largest averages.
  void SetCurves(spa::SpeciesCurves curves);
  // Forgets the curves (a file that could not be read).
  void Clear();
  bool Loaded() const { return loaded_; }
  const spa::SpeciesCurves& Curves() const { return curves_; }

  // The axis tops, edited by the preferences; the layout raises them to the bands.
  float SpeciesScaleMax() const { return speciesScaleMax_; }
  float DistanceScaleMax() const { return distanceScaleMax_; }
  void SetScaleMaxima(float species, float distance) {
    speciesScaleMax_ = species;
    distanceScaleMax_ = distance;
  }

  // Lays the picture out in a client area of width x height.
  void Layout(int width, int height, const SpeciesCurvesStyle& style);
  const SpeciesCurvesLayout& GetLayout() const { return layout_; }
  // The titles and the legend with its labels, where the layout put them.
  std::vector<ScreenLabel> ScreenLabels() const;

  // The whole picture (curves, frame, ticks, tick labels, titles and legend) on a
  // canvas whose logical units are the client area's pixels. bw draws every curve
  // in the foreground colour; printing thickens the frame, ticks and legend frame.
  void PaintAndDraw(graph::Canvas& canvas, bool bw, bool printing = false) const;
  // The legend box at its place in the layout.
  void LegendPaintAndDraw(graph::Canvas& canvas, bool bw, bool printing = false) const;

  // The point of record i's value v on the species (or distance) axis.
  graph::Point CurvePoint(int i, float v, bool distanceAxis) const;

 private:
  spa::SpeciesCurves curves_;
  bool loaded_ = false;
  float speciesScaleMax_ = 0, distanceScaleMax_ = 0;
  SpeciesCurvesStyle style_{};
  SpeciesCurvesLayout layout_;
};

// The colour of a colour code: the foreground colour when bw, else palette entry code.
graph::Color CurveColor(int code, bool bw, graph::GraphBackground bg);

}  // namespace fw::resultcore
