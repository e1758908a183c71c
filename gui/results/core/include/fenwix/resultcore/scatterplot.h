// The scatterplot picture without a window: one point per sample unit with the values
// of two variables (value slot 0 the X-list variable, slot 1 the Y-list one), drawn
// along the axes by XSlot and YSlot (exchanged while the axes are swapped), optionally
// jittered, within the shared user plot range, laid out by the x-y layout and drawn on
// any canvas by one PaintAndDraw. A point lands at the x-y layout's pixel of its
// plotted values:
//   x = rnd(ScaleX * Plotted[XSlot]) - OffsetX,  y = H + OffsetY - rnd(ScaleY * Plotted[YSlot]).
// Jitter draws u in [0, 1) from a generator seeded by the window (from the clock) or a
// test, anew for each point at each layout.
#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "fenwix/graph/graph_state.h"
#include "fenwix/graph/plot_range.h"
#include "fenwix/graph/xy_layout.h"
#include "fenwix/model/window_sections.h"
#include "fenwix/resultcore/screen_labels.h"

namespace fw::resultcore {

using ScatterplotFonts = std::array<model::TGraphFont, 5>;
enum ScatterplotFont : int {
  kScatterTitle = 0,
  kScatterPointLabels = 1,
  kScatterAxisTitles = 2,
  kScatterTickLabels = 3,
  kScatterLegend = 4
};

// The labels the user moves with the mouse: the graph title (whose text is also edited in
// place), the two axis titles, the legend with its labels, and the label of every point
// shown (moved and edited alone; point i's is kScatterLabelPointFirst + i). A point label
// keeps its move from its place above the point, so it follows the point when the axes
// are swapped, jittered or ranged.
enum ScatterplotLabel : int {
  kScatterLabelTitle = 1,
  kScatterLabelXTitle,
  kScatterLabelYTitle,
  kScatterLabelLegend,
  kScatterLabelPointFirst = 16
};

inline constexpr const char* kNothingToPlot = "Nothing to plot. ";
inline constexpr const char* kNothingShownMsg =
    "Check Graph Options Label Points and/or Plot Points and/or Plot Lines.";
inline constexpr const char* kRangeExcludesMsg = "User-defined graph range excludes values.";

struct ScatterPoint {
  text::SheetText Name;  // the row name, cut to 8 characters
  std::array<float, 2> Value{};
  std::array<float, 2> Plotted{};
  bool Visible = true;
  int LabelDX = 0;          // pixels the label moves left (quadrant labelling)
  bool LabelShown = false;  // shown by the user with a right click or the label dialog
};

struct ScatterplotStyle {
  const model::TScatterplotOptions* Options = nullptr;
  const ScatterplotFonts* Fonts = nullptr;
  const graph::TextMeasurer* Measurer = nullptr;
  int PixelsPerInch = 96;
  int ToolbarHeight = 30;
  const LabelEdits* Edits = nullptr;  // the user's moves and texts of the labels
};

// The legend of the grouping variable: its name and one caption per category.
struct ScatterLegend {
  bool Present = false;
  text::SheetText Title;  // the grouping variable's name
  std::vector<std::string> Entries;
  std::vector<int> FirstRows;  // a row of each category: its symbol and colour
};

class ScatterplotView {
 public:
  // New points: names and the values of both slots (equally many), with the two
  // variables' names. The means are taken over all points.
  void SetPoints(const text::SheetTexts& names, const std::vector<float>& x,
                 const std::vector<float>& y, const std::string& xName, const std::string& yName);
  // Another variable for one slot; false when the count differs from the points'.
  bool SetSlot(int slot, const std::vector<float>& values, const std::string& name);
  void Clear();
  bool Loaded() const { return !points_.empty(); }
  const std::vector<ScatterPoint>& Points() const { return points_; }
  std::vector<ScatterPoint>& MutablePoints() { return points_; }
  const std::array<float, 2>& Means() const { return means_; }
  const std::array<std::string, 2>& AxisCaptions() const { return captions_; }

  // Axes: swapped puts slot 1 along the horizontal axis.
  void SetSwapped(bool swapped) { swapped_ = swapped; }
  bool Swapped() const { return swapped_; }
  int XSlot() const { return swapped_ ? 1 : 0; }
  int YSlot() const { return swapped_ ? 0 : 1; }
  void SetJitter(bool horizontal, bool vertical) { jitter_ = {horizontal, vertical}; }
  bool XJitter() const { return jitter_[0]; }
  bool YJitter() const { return jitter_[1]; }
  void SetSeed(std::uint32_t seed) { random_.seed(seed); }

  // Point labels: created for every point when "Label Points" is on (LabelsAssigned),
  // with these captions (the names unless "Labels From" says otherwise).
  void SetLabelsAssigned(bool assigned) { labelsAssigned_ = assigned; }
  bool LabelsAssigned() const { return labelsAssigned_; }
  void SetCaptions(text::SheetTexts captions) { captionTexts_ = std::move(captions); }
  const text::SheetText& Caption(int i) const;
  // The text point i's label shows: what the user typed for it, else its caption.
  std::string LabelText(int i) const;
  // Point i's label shows: every label with "Label Points", else those the user showed.
  bool LabelOnScreen(int i) const;

  // The layout for a client area; the message to show when there is nothing to plot
  // (then the previous layout is kept and nothing is drawn), else empty.
  std::string Layout(int clientWidth, int clientHeight, const ScatterplotStyle& style,
                     const graph::PlotRange& range, bool subRange, const ScatterLegend& legend,
                     const std::string& title);
  bool Ready() const { return laidOut_; }
  const graph::XYLayout& GetLayout() const { return layout_; }
  const graph::XYStyle& GetXYStyle() const { return xyStyle_; }
  bool ShowLabels() const { return showLabels_; }
  // The user's moves applied to the labels of the last layout, without laying it out
  // again (the points keep their jitter while a label is dragged).
  void MoveLabels(const LabelEdits& edits);
  // The title, the axis titles, the legend and the point labels shown, where they are
  // drawn now.
  std::vector<ScreenLabel> ScreenLabels() const;
  bool ShowSymbols() const { return showSymbols_; }

  // A point's pixel in the paint box.
  graph::Point PointPixel(int i) const;
  // The points whose symbol box (size + 1 each way) holds `at`, in list order.
  std::vector<int> PointsHit(graph::Point at) const;

  // The whole picture on a canvas in the paint box's pixels. bw draws the symbols in the
  // foreground colour; printing makes frame and ticks one pixel heavier.
  void PaintAndDraw(graph::Canvas& canvas, bool bw, bool printing, const graph::GraphKit& kit,
                    const ScatterLegend& legend) const;

  // The Range dialog's grid: row 0 the horizontal variable, row 1 the vertical one, with
  // their data ranges over all points and their value slots.
  graph::RangeGrid RangeGridRows(const std::string& xListName, const std::string& yListName) const;

 private:
  float Uniform();
  graph::Font FontOf(int index, graph::Color fg) const;
  // Where point i's label is drawn, relative to the paint box, with the user's move.
  graph::Rect PointLabelBox(int i, const graph::Font& font) const;

  std::vector<ScatterPoint> points_;
  text::SheetTexts captionTexts_;
  std::array<float, 2> means_{};
  std::array<std::string, 2> captions_;
  bool swapped_ = false;
  std::array<bool, 2> jitter_{};
  std::mt19937 random_{1};
  bool labelsAssigned_ = false;

  bool laidOut_ = false;
  bool showLabels_ = false, showSymbols_ = true;
  ScatterplotStyle style_{};
  graph::XYStyle xyStyle_{};
  graph::XYInputs inputs_{};
  graph::XYLayout layout_{};
  graph::XYLayout unmoved_{};  // the layout before the user's moves
};

// The background scheme of the scatterplot options.
graph::GraphBackground ScatterBackground(const model::TScatterplotOptions& o);

}  // namespace fw::resultcore
