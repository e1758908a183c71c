// Drawing of the 2-D ordination graph's scatter plot onto any canvas, from a layout
// of scatter_layout.h: frame, ticks and tick labels, the row and column points with
// their symbols and labels, and the column lines. The canvas's origin is the plot's
// paint box, within which the layout places the graph title and the axis titles:
// they are written as text at their places. One routine serves the screen and
// every output.
#pragma once

#include <map>

#include "fenwix/graph/canvas.h"
#include "fenwix/graph/coordinates.h"
#include "fenwix/graph/graph_files.h"
#include "fenwix/graph/graph_state.h"
#include "fenwix/graph/label_drag.h"
#include "fenwix/graph/scatter_layout.h"

namespace fw::graph {

struct ScatterDrawInputs {
  const model::TGraphOptions* Options = nullptr;
  const GraphFonts* Fonts = nullptr;
  const GraphKit* Kit = nullptr;
  bool Exporting = false;      // an output canvas: never interrupted
  bool Printing = false;       // frame and tick weights one pixel heavier
  bool ShowTitle = true;       // "Graph Title"
  bool ShowAxisTitles = true;  // "Axis Titles"
  std::string Title, XTitle, YTitle;
  AbortPoll Abort;  // polled before every 50th point on the screen
  // Drag offsets of the labels (none: every label at its anchor) in the slot AxisPair.
  const LabelOffsetTable* Offsets = nullptr;
  int AxisPair = 1;
  // A quantitative overlay sizes the row symbols by the variable's value (per row
  // point) within its range, and leaves the columns out.
  bool QuantitativeOverlay = false;
  std::vector<float> OverlayValues;
  float OverlayMin = 0;
  double OverlayRange = 0;  // in double: it can lie beyond single precision
  // Captions of the row labels when they are not the points' names ("Labels From").
  const text::SheetTexts* RowCaptions = nullptr;
  // Captions typed over single labels, in place of the others.
  const std::map<LabelId, std::string>* EditedCaptions = nullptr;
  int VectorScale = 100;  // joint-plot vectors' length, percent ("Vector Scale")
  Point Offset(LabelId id) const { return Offsets ? Offsets->Offset(id, AxisPair) : Point{}; }
};

// Pixel of working coordinates (x, y) within the paint box.
Point PlotPixel(const ScatterLayout& L, float x, float y);

// The points of file f (0 rows, 1 columns) whose symbol box holds the pixel (x, y) of
// the paint box: |px - x| and |py - y| at most the symbol size + 1.
std::vector<int> PointsHit(const ScatterLayout& L, const OrdinationGraph& g,
                           const model::TGraphOptions& o, int f, Point at);

// Symbol size of row point i: by the overlay variable's value under a quantitative overlay.
int RowSymbolSize(const ScatterDrawInputs& in, int i);

// The caption of a point's label as the screen shows it: a typed caption as typed, a name
// through the one conversion of the worksheets' set.
std::string PointCaption(const OrdinationGraph& g, const ScatterDrawInputs& in, int f, int i);

// Whether the label of point i of file f is drawn: its file's labels are on, or the
// user showed it by a right click.
bool PointLabelShown(const ScatterLayout& L, const OrdinationGraph& g, const GraphFilesState& files,
                     const ScatterDrawInputs& in, int f, int i);

// The label of point i of file f within the paint box, `labelSize` its caption's extent:
// above its symbol, moved to its quadrant and by its drag offset.
Rect PointLabelRect(const ScatterLayout& L, const OrdinationGraph& g, const GraphFilesState& files,
                    const ScatterDrawInputs& in, int f, int i, Size labelSize);

// The label under the pixel `at` of the paint box (the last drawn wins): a shown point
// label, the graph title or an axis title.
std::optional<LabelId> LabelAt(const ScatterLayout& L, const OrdinationGraph& g,
                               const GraphFilesState& files, const ScatterDrawInputs& in,
                               const TextMeasurer& measurer, int pixelsPerInch, Point at);

// The hint of a clicked point: its name, CR, and its two displayed coordinates in the
// general format with 5 significant digits; worksheet text like the name.
text::SheetText PointHintText(const text::SheetText& name, float x, float y);

inline constexpr const char* kLabelingHint =
    "Left click on a point to temporarily show the label\rRight click on a point to toggle label "
    "on/off\r"
    "Right click graph empty space to pop-up labeling dialog";
inline constexpr const char* kLabelPointsOnHint =
    "Turn off Label Points in Preferences\rto enable labeling individual points";
// The plot's hint: how to label single points, or that "Label Points" prevents it.
const char* ScatterHintText(const model::TGraphOptions& o);

void FrameAndTicks(Canvas& canvas, const ScatterLayout& L, const ScatterDrawInputs& in);

// The whole plot; bw draws symbols and lines in the foreground colour. Nothing is
// drawn while ScaleX is 0. False when the user aborted the point loop.
bool PaintAndDraw(Canvas& canvas, const ScatterLayout& L, const OrdinationGraph& g,
                  const GraphFilesState& files, const ScatterDrawInputs& in, bool bw);

}  // namespace fw::graph
