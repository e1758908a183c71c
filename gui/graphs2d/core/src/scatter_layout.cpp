// The scatter plot layout, step by step as the plot recomputes it on every resize:
// bounds and label reserves, tick steps, available area, reserves for labels and
// symbols, ticks, tick-label texts, axis titles, graph title, legend, plot area,
// scales, offsets and size, legend placement, pixel values, joint-plot extents and
// the placement of the title labels. Reals are single precision as the plot keeps
// them, but the bounds and ranges are double (two valid scores can lie further apart than
// single precision reaches); products are formed in double and rounded to the nearest,
// ties to even.
#include "fenwix/graph/scatter_layout.h"

#include <algorithm>
#include <cmath>

#include "fenwix/graph/ticks.h"
#include "graph_parts.h"

namespace fw::graph {

namespace {

using parts::kFloatMax;
using parts::kMargin;
using parts::kTickLength;
using parts::rnd;

// Symbol size of rows sized by a quantitative overlay (its largest).
constexpr int kOverlaySymbolMax = 8;
// Smallest symbol size drawn in the legend of a quantitative overlay.
constexpr int kLegendSymbolMin = 3;

// The side plots, their envelopes and the overlay labels, once the scatter plot's
// place (L.Bounds), size and offsets are known.
template <class Measure>
void PlaceOverlaySides(ScatterLayout& L, const OrdinationGraph& g, const ScatterInputs& in,
                       const Measure& measure, int W, int H) {
  const model::TGraphOptions& o = *in.Options;
  OverlayLayout& ov = L.Overlay;
  const int left = L.Bounds.left, T = L.Bounds.top;
  // The side plots are inset by -4 only when ticks point inward and both the plot's and the
  // overlay's tick marks are on. Crossed ticks leave it at zero.
  const int inset =
      (static_cast<TickKind>(o.TickType) == TickKind::In && o.TickMarks && o.OverlayTickMarks) ? -4
                                                                                               : 0;
  OverlaySide& lo = ov.Lower;
  lo.Orientation = 0;
  lo.Bounds = {left, T + H + kMargin, left + W, T + H + kMargin + ov.SideHeight};
  lo.TopInset = 0;
  lo.BottomInset = inset;
  // The same left inset and pixel offset as the scatter plot keep a score in the same column in
  // both plots. Changing one without the other would shift the overlay against the points above
  // it.
  lo.LeftInset = L.YTitleWidth + L.OuterTick;
  lo.DrawHeight = ov.SideHeight;
  lo.PixelOffset = L.XOffset;
  OverlaySide& le = ov.Left;
  le.Orientation = 1;
  // The left plot reaches down to the bottom edge of the lower one, but its curve uses only
  // DrawHeight = H. The corner below that is where the overlay labels go.
  le.Bounds = {left - ov.SideWidth - kMargin, T, left - kMargin, T + ov.SideHeight + H + kMargin};
  le.TopInset = L.TitleHeight;
  le.BottomInset = L.XTitleHeight + L.OuterTick;
  le.LeftInset = inset;
  le.DrawHeight = H;
  le.PixelOffset = L.YOffset;
  if (o.Envelope) {
    const int h = g.ShownAxes[0], v = g.ShownAxes[1];
    // Both score lists go to EnvelopeCurve with the same OverlayValues, so they are gathered in
    // row order and no row is skipped.
    std::vector<float> xs, ys;
    for (const GraphPoint& p : g.RowPoints) {
      xs.push_back(p.Coord[h]);
      ys.push_back(p.Coord[v]);
    }
    const float sd = ParseEnvelopeStdDev(o.EnvelopeStdDev);
    lo.HasEnvelope = le.HasEnvelope = true;
    lo.Curve = EnvelopeCurve(xs, in.OverlayValues, L.MinX, L.RX, o.Flexibility, sd, ov.Min);
    le.Curve = EnvelopeCurve(ys, in.OverlayValues, L.MinY, L.RY, o.Flexibility, sd, ov.Min);
    // EnvelopeCurve is called the same way for both sides. The left plot is turned, so the two
    // values of each of its pairs change places.
    for (auto& [a, b] : le.Curve) std::swap(a, b);
  }
  // The labels, centred under the left plot, each below the previous one.
  const int N = le.Bounds.left + le.Bounds.width() / 2;
  std::array<Size, kOverlayLabelCount> sz{};
  for (int i = 0; i < kOverlayLabelCount; ++i) {
    const std::string& t = in.OverlayTexts[static_cast<std::size_t>(i)];
    // An empty text is measured as a single space so that it still takes up a line and the labels
    // below it keep their place.
    sz[static_cast<std::size_t>(i)] =
        measure(kFontCorrelationsLabels, t.empty() ? std::string(" ") : t);
  }
  const auto at = [&](int i, int x, int y) {
    ov.Labels[static_cast<std::size_t>(i)] = {x, y, x + sz[static_cast<std::size_t>(i)].cx,
                                              y + sz[static_cast<std::size_t>(i)].cy};
  };
  // Needs N and the measured sizes. The calls below must keep their order, since each reads the
  // rectangle of a label placed before it.
  const auto centred = [&](int i, int y) { at(i, N - sz[static_cast<std::size_t>(i)].cx / 2, y); };
  centred(0, le.Bounds.top + le.DrawHeight + kMargin);
  centred(1, ov.Labels[0].bottom);
  centred(2, ov.Labels[1].bottom);
  // Labels 3 and 4 share a row, 3 pixels either side of the centre line. With N = 100 and a width
  // of 40, label 3 runs from 57 to 97 and label 4 starts at 103. Labels 6 and 7 line up with their
  // left edges.
  at(3, N - 3 - sz[3].cx, ov.Labels[2].bottom);
  at(4, N + 3, ov.Labels[3].top);
  centred(5, ov.Labels[3].bottom);
  at(6, ov.Labels[3].left, ov.Labels[5].bottom);
  at(7, ov.Labels[4].left, ov.Labels[6].top);
}

}  // namespace

// The colour comes from the caller, not from the options font. Measuring passes a default colour,
// as it does not affect the extent.
Font ToCanvasFont(const model::TGraphFont& f, Color color) {
  Font font;
  font.name = f.Name;
  font.size = f.Size;
  font.style = static_cast<unsigned>(f.Style);
  font.color = color;
  return font;
}

// Both the option and the file's created labels are needed. File 0 is the rows, and any other
// value is treated as the columns.
bool FileLabelsOn(const model::TGraphOptions& o, const GraphFilesState& s, int f) {
  return f == 0 ? (o.LabelPointsRow && s.LabelsCreated[0])
                : (o.LabelPointsCol && s.LabelsCreated[1]);
}

namespace {

// The layout in the making: what every step reads, the layout the steps fill in, and
// the sizes one step hands to a later one that the layout does not keep.
class LayoutBuilder {
 public:
  // The builder keeps references to all three arguments, so they must outlive it, and
  // inputs.Options must not be null. The graph is not const because the label shifts of its points
  // and joint-plot items are written back into it.
  LayoutBuilder(OrdinationGraph& graph, const GraphFilesState& fileState,
                const ScatterInputs& inputs)
      : g(graph),
        files(fileState),
        in(inputs),
        o(*inputs.Options),
        h(graph.ShownAxes[0]),
        v(graph.ShownAxes[1]),
        fw(o.WeightFrame),
        centered(o.FrameType == int(FrameKind::CenteredXY)),
        ticksAndLabels(o.TickMarks && o.TickLabels),
        scaling(graph.AxisScaling) {}

  // The steps run in this order because each reads fields that earlier ones filled in or enlarged.
  // A builder is good for one call: the reserves and lists only grow, and the layout is moved out
  // at the end.
  ScatterLayout Build() {
    if (!ScanBounds()) {
      // A fresh layout is returned because the scan has already put its inverted starting bounds
      // into L.
      ScatterLayout empty;
      empty.NothingToPlot = true;
      return empty;
    }
    TickSteps();
    Reserves();
    TickLabels();
    OverlayTicks();
    Titles();
    LegendSize();
    SidePlotRoom();
    PlotArea();
    PlaceLegend();
    PixelValues();
    PlaceTitles();
    if (L.Overlay.Active)
      PlaceOverlaySides(
          L, g, in, [this](int font, const std::string& text) { return measure(font, text); }, W,
          H);
    // L is a member, so without the explicit move it would be copied.
    return std::move(L);
  }

 private:
  Size measure(int font, const std::string& text) const {
    return in.Measurer->textExtent(ToCanvasFont((*in.Fonts)[font], {}), in.PixelsPerInch, text);
  }
  bool ScanBounds();
  void ScanPoints(int f, std::vector<GraphPoint>& list, bool labelsOn);
  void TickSteps();
  void Reserves();
  void TickLabels();
  void OverlayTicks();
  void Titles();
  void LegendSize();
  void SidePlotRoom();
  void PlotArea();
  void PlaceLegend();
  void PixelValues();
  void PlaceTitles();

  OrdinationGraph& g;
  const GraphFilesState& files;
  const ScatterInputs& in;
  // Members are initialised in the order they are declared, so o must stay ahead of fw, centered
  // and ticksAndLabels, which read it.
  const model::TGraphOptions& o;
  const int h, v, fw;
  const bool centered, ticksAndLabels;
  const AxisScalingMode scaling;
  ScatterLayout L;
  // Handed on between the steps.
  bool labelsRow = false, labelsCol = false, scanned = false;
  Size xTitle{}, yTitle{}, title{}, legendTitle{};
  std::vector<Size> entries;  // the legend's entries
  int LW = 0, RH = 0;         // the legend's width and row height
  int W = 0, H = 0, T = 0, left = 0;
};

// 1. Bounds and the reserves for point labels; false when there is no point to plot.
bool LayoutBuilder::ScanBounds() {
  labelsRow = FileLabelsOn(o, files, 0);
  labelsCol = FileLabelsOn(o, files, 1);
  // The bounds start inverted, so the first point scanned replaces all four of them.
  L.MinX = L.MinY = kFloatMax;
  L.MaxX = L.MaxY = -kFloatMax;
  // A file counts towards the bounds if either its points or its labels are shown. The columns are
  // left out entirely under a quantitative overlay.
  if (labelsRow || o.PlotPointsRow) ScanPoints(0, g.RowPoints, labelsRow);
  if ((labelsCol || o.PlotPointsCol) && !in.QuantitativeOverlay && g.ColPoints.has_value())
    ScanPoints(1, *g.ColPoints, labelsCol);
  return scanned;
}

void LayoutBuilder::ScanPoints(int f, std::vector<GraphPoint>& list, bool labelsOn) {
  std::vector<Size>& sizes = L.PointLabelSizes[f];
  // In line mode the column labels are pushed away from the centroid in both directions. Quadrant
  // labelling on its own shifts labels sideways only.
  const bool lineMode = f == 1 && labelsCol && files.SpeciesDisplay != SpeciesAs::Points;
  if (labelsOn || lineMode) {
    // From here on sizes is either empty or has one entry per point in list order, which the
    // lookup by i below relies on.
    sizes.reserve(list.size());
    for (const GraphPoint& p : list)
      sizes.push_back(measure(f == 0 ? kFontRowLabels : kFontColumnLabels, text::toUtf8(p.Name)));
  }
  for (std::size_t i = 0; i < list.size(); ++i) {
    GraphPoint& p = list[i];
    const float x = p.Coord[h], y = p.Coord[v];
    const Size lab = sizes.empty() ? Size{} : sizes[i];
    scanned = true;
    if (labelsOn) L.HL = std::max(L.HL, lab.cy);
    // The test includes equality, so of several points sharing the largest x the widest label
    // counts. WR never shrinks during the scan: a label 50 wide at x = 1 followed by one 30 wide
    // at x = 3 leaves it at 50.
    if (double(x) >= L.MaxX) {
      L.MaxX = x;
      if (labelsOn) L.WR = std::max(L.WR, lab.cx);
    }
    // The shifts live in the graph and outlast a layout, so they are cleared first. Otherwise a
    // shift from earlier options would remain.
    p.LabelDX = 0;
    p.LabelDY = 0;
    if ((labelsOn && o.QuadrantLabeling) || lineMode) {
      if (x < g.Centroid[h]) {
        if (double(x) <= L.MinX) L.WL = std::max(L.WL, lab.cx);
        p.LabelDX = lab.cx;  // label left of the point
      }
      if (lineMode && y < g.Centroid[v]) {
        p.LabelDY = L.HL;  // label below the point
        L.HB = L.HL;
      }
    }
    L.MinX = std::min(L.MinX, double(x));
    L.MaxY = std::max(L.MaxY, double(y));
    L.MinY = std::min(L.MinY, double(y));
  }
}

// 2. Ranges. 3. Tick steps.
void LayoutBuilder::TickSteps() {
  // A range is zero when all scanned points share that coordinate, so the later steps test RX and
  // RY before dividing by them.
  L.RX = KeepSingle(L.MaxX - L.MinX);
  L.RY = KeepSingle(L.MaxY - L.MinY);
  // These are set even when no tick labels are wanted, because PixelValues divides by the interval
  // counts in every case.
  L.XIntervals = L.YIntervals = 8;
  L.XDecimals = L.YDecimals = 0;
  if (!ticksAndLabels) return;
  if (scaling == AxisScalingMode::ProportionOfMax) {
    float PX = 0, PY = 0;
    // The longer axis becomes 100 percent and the other keeps its proportion: ranges of 4 and 3
    // give PX = 100 and PY = 75.
    if (L.RX > L.RY) {
      PX = 100;
      PY = L.RX == 0 ? 0.0f : static_cast<float>(double(L.RY) * 100 / L.RX);
    } else {
      PY = 100;
      PX = L.RY == 0 ? 0.0f : static_cast<float>(double(L.RX) * 100 / L.RY);
    }
    // Ticks are sought on copies, because the stretch below needs the unchanged PX and PY to
    // compare with.
    float x0 = 0, y0 = 0, px = PX, py = PY, rx = PX, ry = PY;
    L.XNiceTicks = CalcAxisTicks(x0, px, rx, L.XDecimals, L.XIntervals, L.XStep);
    L.YNiceTicks = CalcAxisTicks(y0, py, ry, L.YDecimals, L.YIntervals, L.YStep);
    // Each range is stretched by the ratio by which its percentage axis grew.
    if (PX != 0) L.MaxX = KeepSingle(L.MinX + L.RX * px / PX);
    // If a PY of 75 grew to a py of 80, a range of 3 becomes 3 * 80 / 75 = 3.2, and MaxY moves up
    // while MinY stays.
    if (PY != 0) L.MaxY = KeepSingle(L.MinY + L.RY * py / PY);
    L.RX = KeepSingle(L.MaxX - L.MinX);
    L.RY = KeepSingle(L.MaxY - L.MinY);
  } else {
    L.XNiceTicks = CalcAxisTicks(L.MinX, L.MaxX, L.RX, L.XDecimals, L.XIntervals, L.XStep);
    L.YNiceTicks = CalcAxisTicks(L.MinY, L.MaxY, L.RY, L.YDecimals, L.YIntervals, L.YStep);
  }
}

// 4. Available area. 5. Reserves for labels, frame and symbols. 6. Ticks.
void LayoutBuilder::Reserves() {
  // This is the area still to be given out. LegendSize and SidePlotRoom take their shares from it
  // before PlotArea uses the rest.
  L.AW = in.ClientWidth - 2 * kMargin;
  L.AH = in.ClientHeight - in.ToolbarHeight - 2 * kMargin;

  const bool rowsExist = !g.RowPoints.empty(), colsExist = g.ColPoints.has_value();
  L.HR = L.WR + L.WL + 2 * fw;
  L.VR = L.HL + L.HB + 2 * fw;
  // The symbol size is the option's remainder by 32, so a SymbolsRow of 70 gives 6. Files whose
  // points are not drawn reserve nothing.
  const int rowSize = (rowsExist && o.PlotPointsRow)
                          ? (in.QuantitativeOverlay ? kOverlaySymbolMax : o.SymbolsRow % 32)
                          : 0;
  const int colSize =
      (colsExist && o.PlotPointsCol && !in.QuantitativeOverlay) ? o.SymbolsCol % 32 : 0;
  const int s = L.SymbolReserve = std::max(rowSize, colSize);
  if (s > 0) {
    const int before = L.HR;
    L.HR += s + 1;
    L.VR += 2 * s + 2;
    // With every existing file labelled, one symbol half is added to the width; otherwise room is
    // needed on both sides. For s = 6 HR grows by 7 or by 14. The sum restarts from before, so the
    // two amounts do not add up.
    if ((rowsExist && !labelsRow) || (colsExist && !labelsCol)) L.HR = before + 2 * s + 2;
  }

  // A centred frame gets no tick room here, but OverlayTicks may still overwrite both values when
  // the overlay has tick marks.
  L.OuterTick = L.InnerTick = 0;
  if (o.TickMarks && !centered) {
    const TickKind t = static_cast<TickKind>(o.TickType);
    if (t == TickKind::In || t == TickKind::Crossed) L.InnerTick = kTickLength;
    if (t == TickKind::Out || t == TickKind::Crossed) L.OuterTick = kTickLength;
  }
}

// 7. Tick label texts and their space.
void LayoutBuilder::TickLabels() {
  if (!ticksAndLabels) return;
  if (scaling == AxisScalingMode::Raw || scaling == AxisScalingMode::MinToMax) {
    L.XMinText = FormatTickLabel(L.XNiceTicks, L.XDecimals, L.MinX);
    L.XMaxText = FormatTickLabel(L.XNiceTicks, L.XDecimals, L.MaxX);
    L.YMinText = FormatTickLabel(L.YNiceTicks, L.YDecimals, L.MinY);
    L.YMaxText = FormatTickLabel(L.YNiceTicks, L.YDecimals, L.MaxY);
  }
  // Min-to-max scaling passes through both blocks, and this one replaces all four texts, so it has
  // to come second. With ranges of 4 and 3 the X maximum reads 100 and the Y maximum is formatted
  // from 75.
  if (scaling == AxisScalingMode::ProportionOfMax || scaling == AxisScalingMode::MinToMax) {
    L.XMinText = L.YMinText = "0";
    if (L.RX > L.RY) {
      L.XMaxText = "100";
      L.YMaxText =
          FormatTickLabel(L.YNiceTicks, L.YDecimals,
                          L.RX == 0 ? 0.0f : static_cast<float>(double(L.RY) * 100 / L.RX));
    } else {
      L.YMaxText = "100";
      L.XMaxText =
          FormatTickLabel(L.XNiceTicks, L.XDecimals,
                          L.RY == 0 ? 0.0f : static_cast<float>(double(L.RX) * 100 / L.RY));
    }
  }
  const Size xMin = measure(kFontTickLabels, L.XMinText),
             xMax = measure(kFontTickLabels, L.XMaxText);
  const Size yMin = measure(kFontTickLabels, L.YMinText),
             yMax = measure(kFontTickLabels, L.YMaxText);
  // TU and TL are the room below and left of the plot for tick labels. Titles later adds them to
  // the axis title reserves.
  L.TU = xMin.cy + (centered ? 0 : 12);
  L.XMinTextWidth = xMin.cx;
  L.XMaxTextWidth = xMax.cx;
  L.YMinTextWidth = yMin.cx;
  L.YMaxTextWidth = yMax.cx;
  L.YMinTextHeight = yMin.cy;
  L.YMaxTextHeight = yMax.cy;
  if (!centered) L.TL = std::max(L.YMinTextWidth, L.YMaxTextWidth);
  // Intermediate labels count from the value the minimum label shows.
  const bool raw = scaling == AxisScalingMode::Raw;
  if (L.XNiceTicks) {
    L.XTickTexts = IntermediateTickLabels(raw ? static_cast<float>(L.MinX) : 0.0f, L.XStep,
                                          L.XIntervals, L.XDecimals, false);
    for (const std::string& t : L.XTickTexts)
      L.XTickWidths.push_back(measure(kFontTickLabels, t).cx);
  }
  if (L.YNiceTicks) {
    L.YTickTexts = IntermediateTickLabels(raw ? static_cast<float>(L.MinY) : 0.0f, L.YStep,
                                          L.YIntervals, L.YDecimals, false);
    for (const std::string& t : L.YTickTexts) {
      const Size e = measure(kFontTickLabels, t);
      L.YTickWidths.push_back(e.cx);
      L.YTickHeights.push_back(e.cy);
      if (!centered) L.TL = std::max(L.TL, e.cx);
    }
  }
  // The gap is added once, after the intermediate labels have had their chance to widen TL.
  if (!centered) L.TL += 12;
  // Half of the end labels must fit right of and above the plot.
  const int s = L.SymbolReserve;
  if (s + L.WR + fw + kMargin < L.XMaxTextWidth / 2)
    L.HR += L.XMaxTextWidth / 2 - (s + L.WR + fw + kMargin);
  // Only the shortfall is added. If symbol, label, frame and margin together give 8 pixels and the
  // label is 24 high, VR grows by 12 - 8 = 4.
  if (s + L.HL + fw + kMargin < yMax.cy / 2) L.VR += yMax.cy / 2 - (s + L.HL + fw + kMargin);
}

// 8. Tick scheme of an overlay variable and room for its labels.
void LayoutBuilder::OverlayTicks() {
  OverlayLayout& ov = L.Overlay;
  ov.Active = in.OverlayActive;
  if (ov.Active) {
    ov.Min = in.OverlayMin;
    ov.Max = in.OverlayMax;
    ov.Range = KeepSingle(ov.Max - ov.Min);
  }
  // The overlay's range is set even without tick marks, but everything below is for the tick
  // labels alone.
  if (!ov.Active || !o.OverlayTickMarks) return;
  if (o.TickMarks) {
    const TickKind t = static_cast<TickKind>(o.TickType);
    // Unlike Reserves, this does not ask whether the frame is centred, so an overlay with tick
    // marks gets tick room there too.
    L.InnerTick = (t == TickKind::In || t == TickKind::Crossed) ? kTickLength : 0;
    L.OuterTick = (t == TickKind::Out || t == TickKind::Crossed) ? kTickLength : 0;
  }
  ov.Intervals = 6;
  ov.Decimals = 0;
  ov.NiceTicks = CalcAxisTicks(ov.Min, ov.Max, ov.Range, ov.Decimals, ov.Intervals, ov.Step);
  ov.MinText = FormatTickLabel(ov.NiceTicks, ov.Decimals, ov.Min);
  ov.MaxText = FormatTickLabel(ov.NiceTicks, ov.Decimals, ov.Max);
  const Size lo = measure(kFontTickLabels, ov.MinText), hi = measure(kFontTickLabels, ov.MaxText);
  ov.MinTextWidth = lo.cx;
  ov.MaxTextWidth = hi.cx;
  ov.TextHeight = std::max(lo.cy, hi.cy);
  L.TL = std::max(L.TL, std::max(lo.cx, hi.cx) + 12);
  L.TU = std::max(L.TU, ov.TextHeight);
  if (ov.NiceTicks) {
    ov.TickTexts = IntermediateTickLabels(static_cast<float>(ov.Min), ov.Step, ov.Intervals,
                                          ov.Decimals, false);
    for (const std::string& t : ov.TickTexts) {
      ov.LabelWidths.push_back(measure(kFontTickLabels, t).cx);
      L.TL = std::max(L.TL, ov.LabelWidths.back());
    }
  }
  // This is how far half of the minimum label sticks out past the frame. With fw = 1 and a text 30
  // wide, 7 < 15 gives 15 - 1 - 6 = 8.
  ov.LeftShift = fw + 6 < ov.MinTextWidth / 2 ? ov.MinTextWidth / 2 - fw - 6 : 0;
  const int e1 = ov.MaxTextWidth / 2 >= 7 ? ov.MaxTextWidth / 2 - 6 : 0;
  ov.BottomShift = fw + 6 < ov.TextHeight / 2 ? ov.TextHeight / 2 - fw - o.WeightTicks - 6 : 0;
  const int e2 = ov.TextHeight / 2 >= 7 ? ov.TextHeight / 2 - o.WeightTicks - 6 : 0;
  // SidePlotRoom adds the symbol room to these two and widens the side plots by the result.
  ov.ExtraW = ov.LeftShift + e1;
  ov.ExtraH = ov.BottomShift + e2;
}

// 9. Axis titles. 10. Graph title.
void LayoutBuilder::Titles() {
  xTitle = measure(kFontAxisTitles, in.XTitle);
  yTitle = measure(kFontAxisTitles, in.YTitle);
  L.XTitleHeight = L.YTitleWidth = 0;
  if (o.AxisTitles && !centered) {
    // The Y title is drawn turned, so its height counts as width. Without tick labels a second
    // margin takes the place of their gap.
    L.YTitleWidth = yTitle.cy + kMargin + (L.TL == 0 ? kMargin : 0);
    L.XTitleHeight = xTitle.cy + kMargin + (L.TU == 0 ? kMargin : 0);
  }
  title = measure(kFontGraphTitle, in.Title);
  L.TitleHeight = o.ShowGraphTitle ? title.cy + 12 : 0;
  // From here on YTitleWidth and XTitleHeight include the tick labels, even when no axis titles
  // are shown. TL and TU must therefore be final by now, and later steps must not add them again.
  L.YTitleWidth += L.TL;
  L.XTitleHeight += L.TU;
}

// 11. Legend.
void LayoutBuilder::LegendSize() {
  L.LegendShown =
      o.ShowLegend && (o.SymbolCode || o.ColorCode || o.ColorCodeVectors) && in.GroupList;
  if (!L.LegendShown) return;
  legendTitle = measure(kFontLegendLabels, in.LegendTitle);
  L.LegendFrame = o.ShowLegendFrame ? o.WeightLegendFrame : 0;
  const int lf = L.LegendFrame;
  // Under a quantitative overlay the size follows the title's height: a height of 20 gives (20 -
  // 12) / 2 = 4, and low fonts stop at the minimum.
  L.SymbolSize = in.QuantitativeOverlay ? std::max((legendTitle.cy - 12) / 2, kLegendSymbolMin)
                                        : o.SymbolsRow % 32;
  RH = std::max(legendTitle.cy, 2 * L.SymbolSize + 8);
  int EW = 0;
  for (const auto& e : in.LegendEntries) {
    // Entries without a value take no row, so entries holds only what PlaceLegend will draw.
    if (!e) continue;
    entries.push_back(measure(kFontLegendLabels, *e));
    EW = std::max(EW, entries.back().cx + 3);
  }
  const int TH = legendTitle.cy + kMargin + RH * static_cast<int>(entries.size());
  const int SW = 2 * L.SymbolSize + 2;
  // The wider of title and entries decides. With SW = 10 and EW = 40, a title 50 wide gives 10 +
  // 40 + 18 = 68, while one 80 wide gives 92, each plus the frame.
  LW = lf + (SW + EW + 6 < legendTitle.cx ? legendTitle.cx + 12 : SW + EW + 18);
  // Only the size counts so far. PlaceLegend reads the height back and moves the rectangle to its
  // place.
  L.Legend = {0, 0, LW, 2 * lf + TH + 12};
  L.SymbolX = (LW - SW - EW) / 2 + L.SymbolSize + 1;
  // The legend's share must be gone before SidePlotRoom takes a third of what is left.
  L.AW -= LW + kMargin;
  L.LS = LW + kMargin;
}

// 12. Room for the side plots.
void LayoutBuilder::SidePlotRoom() {
  OverlayLayout& ov = L.Overlay;
  if (!ov.Active) return;
  ov.SymbolReserve = o.OverlaySymbolSize + 1;
  const int C = 2 * o.OverlaySymbolSize + 2;
  ov.ExtraW += C;
  ov.ExtraH += C;
  // The shorter side sets the size for both side plots: 600 by 480 gives D = 160.
  const int D = std::min(L.AW, L.AH) / 3;
  ov.SideHeight = D + ov.ExtraH - 12;
  ov.SideWidth = D + ov.ExtraW - 12;
  L.AW -= ov.SideWidth + kMargin;
  L.AH -= ov.SideHeight + kMargin;
}

// 13. Plot area; square under min-to-max scaling. 14. Scales: equal units on both axes
// unless min-to-max or rank mode. 15. Offsets and size.
void LayoutBuilder::PlotArea() {
  // What remains for the data itself once every reserve is taken off.
  L.PW = L.AW - L.HR - L.YTitleWidth - L.OuterTick - L.InnerTick - 12;
  L.PH = L.AH - L.VR - L.XTitleHeight - L.TitleHeight - L.OuterTick - L.InnerTick - 12;
  if (scaling == AxisScalingMode::MinToMax && !g.RankMode) L.PW = L.PH = std::min(L.PW, L.PH);

  L.ScaleX = L.RX == 0 ? 0.0f : static_cast<float>(double(L.PW) / L.RX);
  L.ScaleY = L.RY == 0 ? 0.0f : static_cast<float>(double(L.PH) / L.RY);
  // The smaller scale wins so that the data fits both ways. A 400 by 240 area with ranges of 4 and
  // 3 gives 100 and 80, so both become 80 and the data takes 320 of the 400 pixels.
  if (scaling != AxisScalingMode::MinToMax && !g.RankMode)
    L.ScaleX = L.ScaleY = std::min(L.ScaleX, L.ScaleY);

  const int s = L.SymbolReserve;
  const int ticks = L.OuterTick + L.InnerTick;
  // A score's pixel is its scaled value minus XOffset, so the smallest score lands just right of
  // the left-hand reserves. With a scaled minimum of -160 and 50 pixels of reserves, the offset is
  // -210 and the pixel 50.
  L.XOffset = rnd(double(L.MinX) * L.ScaleX) - ticks - L.YTitleWidth - s - fw - L.WL - kMargin;
  // Y pixels count down from the top, so they are H + YOffset minus the scaled value, and the
  // bottom reserves go in here.
  L.YOffset = rnd(double(L.MinY) * L.ScaleY) - L.HB - ticks - L.XTitleHeight - s - fw - kMargin;
  // Size follows the scaled range rather than PW and PH, so the frame closes up around the data
  // when equal units leave space over.
  W = rnd(double(L.RX) * L.ScaleX) + L.HR + ticks + L.YTitleWidth + 12;
  H = rnd(double(L.RY) * L.ScaleY) + L.VR + L.TitleHeight + ticks + L.XTitleHeight + 12;
  T = in.ToolbarHeight + kMargin;
  const OverlayLayout& ov = L.Overlay;
  const int sideRoom = ov.Active ? ov.SideWidth + kMargin : 0;
  L.GraphWidth = L.LS + W + sideRoom;
  L.GraphHeight = H + (ov.Active ? ov.SideHeight + kMargin : 0);
  // The whole group is centred, and the left side plot is then stepped over. A client width of
  // 1000, a graph width of 800 and a side room of 200 give 100 + 200 = 300.
  left = (in.ClientWidth - L.GraphWidth) / 2 + sideRoom;
  L.Bounds = {left, T, left + W, T + H};
}

// 16. Legend placement.
void LayoutBuilder::PlaceLegend() {
  if (!L.LegendShown || in.GraphKind == kNoGraph) return;
  // The height must be read before the rectangle is overwritten.
  const int lh = L.Legend.height();
  L.Legend = {left + W + kMargin, T + L.TitleHeight, left + W + kMargin + LW,
              T + L.TitleHeight + lh};
  int y = L.Legend.top + L.LegendFrame + kMargin;
  const int tl = L.Legend.left + (LW - legendTitle.cx) / 2;
  L.LegendTitleLabel = {tl, y, tl + legendTitle.cx, y + legendTitle.cy};
  y += legendTitle.cy + kMargin;
  // A row can be higher than the text because of its symbol, so the labels are centred in it. The
  // steps of RH below keep that centring for every entry.
  if (legendTitle.cy < RH) y += (RH - legendTitle.cy) / 2;
  for (const Size& e : entries) {
    // SymbolX is the symbol's centre, so the text starts 7 pixels past its right edge.
    const int el = L.Legend.left + L.SymbolX + L.SymbolSize + 7;
    L.LegendLabels.push_back({el, y, el + e.cx, y + e.cy});
    y += RH;
  }
}

// 17. Pixel values. 18. Joint plot: a unit vector is the larger half extent of the data.
void LayoutBuilder::PixelValues() {
  L.XTickSpacing = static_cast<float>(double(L.RX) * L.ScaleX / L.XIntervals);
  // These pixels are relative to the plot's own top left corner. PlaceTitles adds left and T where
  // it needs paint box positions.
  L.XMinPixel = rnd(double(L.MinX) * L.ScaleX) - L.XOffset;
  L.YTickSpacing = static_cast<float>(double(L.RY) * L.ScaleY / L.YIntervals);
  L.YMinPixel = H + L.YOffset - rnd(double(L.MinY) * L.ScaleY);
  L.CentroidPixelX = rnd(double(g.Centroid[h]) * L.ScaleX) - L.XOffset;
  L.CentroidPixelY = H + L.YOffset - rnd(double(g.Centroid[v]) * L.ScaleY);

  if (!g.JointPlotList) return;
  L.HalfExtentX = static_cast<float>(rnd(double(L.RX) * L.ScaleX / 2));
  L.HalfExtentY = static_cast<float>(rnd(double(L.RY) * L.ScaleY / 2));
  L.HalfExtentX = L.HalfExtentY = std::max(L.HalfExtentX, L.HalfExtentY);
  for (JointPlotItem& item : *g.JointPlotList) {
    const Size lab = measure(kFontJointPlot, text::toUtf8(item.Name));
    // With biplot lines the side follows the item's position against the centroid, otherwise the
    // sign of its SignedR2X and SignedR2Y. Left of or below the centre, the label is shifted by
    // its own width or height, as for the points.
    const bool right = g.BiplotLines ? item.Coord[h] >= g.Centroid[h] : item.SignedR2X >= 0;
    const bool above = g.BiplotLines ? item.Coord[v] >= g.Centroid[v] : item.SignedR2Y >= 0;
    item.LabelDX = right ? 0 : lab.cx;
    item.LabelDY = above ? 0 : lab.cy;
  }
}

// 19. Title labels.
void LayoutBuilder::PlaceTitles() {
  // A title wider than the plot keeps its start (a margin inside the paint box) and runs
  // off at its end only.
  L.TitleLabel = {std::max(left + kMargin,
                           L.YTitleWidth + left + L.OuterTick + (W - L.YTitleWidth - title.cx) / 2),
                  T + kMargin, 0, 0};
  L.TitleLabel.right = L.TitleLabel.left + title.cx;
  L.TitleLabel.bottom = L.TitleLabel.top + title.cy;
  // The turned title: as wide as a line is high, as high as its text is long.
  L.YTextLength = yTitle.cx + 3;
  Point xAt, yAt;
  // In a centred frame the titles sit beside the axes through the centroid, X at the right end and
  // Y at the top. This needs the centroid pixels, so PixelValues has to run first.
  if (centered) {
    xAt = {left + W - xTitle.cx, L.CentroidPixelY + T - xTitle.cy - fw - kMargin};
    yAt = {L.CentroidPixelX + left + fw + kMargin, L.TitleHeight + T};
  } else {
    // As with the graph title, the lower limit keeps the start of a long X title inside the plot.
    xAt = {std::max(left + kMargin,
                    (W - L.YTitleWidth - xTitle.cx - 4) / 2 + L.YTitleWidth + left + 4),
           T + H - xTitle.cy - kMargin};
    yAt = {left + kMargin,
           (H - L.TitleHeight - L.XTitleHeight - L.YTextLength - 4) / 2 + L.TitleHeight + T};
  }
  L.XAxisLabel = {xAt.x, xAt.y, xAt.x + xTitle.cx, xAt.y + xTitle.cy};
  L.YAxisLabel = {yAt.x, yAt.y, yAt.x + yTitle.cy, yAt.y + L.YTextLength};
}

}  // namespace

// Callers should test NothingToPlot before using any other field. Besides returning the layout,
// the call rewrites the label shifts stored in g, so the graph and the layout belong together
// until the next call.
ScatterLayout LayoutScatterPlot(OrdinationGraph& g, const GraphFilesState& files,
                                const ScatterInputs& in) {
  return LayoutBuilder(g, files, in).Build();
}

}  // namespace fw::graph
