// Drawing of the scatter plot: the same routine for the screen and for output
// canvases, using the layout as it stands.
#include "fenwix/graph/scatter_draw.h"

#include <charconv>
#include <cmath>

#include "fenwix/graph/legend.h"
#include "fenwix/graph/primitives.h"
#include "fenwix/graph/ticks.h"
#include "fenwix/graph/vector_draw.h"
#include "graph_parts.h"

namespace fw::graph {

namespace {

using parts::bar;
using parts::kLabelGap;
using parts::kTickLength;
using parts::rnd;

// Significant digits of the coordinates in a point's hint.
constexpr int kHintDigits = 5;

// Draws the symbols and labels of one file, rows for f = 0 and columns for f = 1. Sets aborted and
// stops part way when the poll asks for it.
void drawPoints(Canvas& c, const ScatterLayout& L, const OrdinationGraph& g,
                const GraphFilesState& files, const ScatterDrawInputs& in, bool bw, int f,
                bool& aborted) {
  const model::TGraphOptions& o = *in.Options;
  const bool rows = f == 0;
  if (!rows && !g.ColPoints) return;
  if (rows ? !(o.LabelPointsRow || o.PlotPointsRow) : !(o.LabelPointsCol || o.PlotPointsCol))
    return;
  const std::vector<GraphPoint>& list = rows ? g.RowPoints : *g.ColPoints;
  const int h = g.ShownAxes[0], v = g.ShownAxes[1];
  const GraphBackground bg = in.Kit->Styles.GraphColor;
  // The cached label sizes are usable only while there is one for each point in the list.
  const bool labels = FileLabelsOn(o, files, f) && L.PointLabelSizes[f].size() == list.size();
  const Font labelFont =
      ToCanvasFont((*in.Fonts)[rows ? kFontRowLabels : kFontColumnLabels], in.Kit->Foreground());
  const bool colPoints = files.SpeciesDisplay != SpeciesAs::Lines;
  for (std::size_t i = 0; i < list.size(); ++i) {
    // The poll runs on the first point and then once per kAbortPollEvery points. Exports skip it,
    // so output is not cut short here.
    if (!in.Exporting && i % kAbortPollEvery == 0 && in.Abort && in.Abort()) {
      aborted = true;
      return;
    }
    const GraphPoint& p = list[i];
    const Point at = PlotPixel(L, p.Coord[h], p.Coord[v]);
    // Symbol options pack shape and size into one number: 100 means shape 100 / 32 = 3 and size
    // 100 % 32 = 4. Columns shown purely as lines get no symbol.
    if (!rows && o.PlotPointsCol && colPoints) {
      DrawSymbol(c, at, o.SymbolsCol / 32, PaletteColor(o.ColorSymbolsCol, bw, bg),
                 o.SymbolsCol % 32);
    } else if (rows && o.PlotPointsRow) {
      DrawSymbol(c, at, in.Kit->PointSymbol(static_cast<int>(i)),
                 in.Kit->PointColor(static_cast<int>(i), bw),
                 RowSymbolSize(in, static_cast<int>(i)));
    }
    if (PointLabelShown(L, g, files, in, f, static_cast<int>(i))) {
      c.setFont(labelFont);
      c.setBrush({c.brush().color, BrushStyle::Clear});
      const std::string caption = PointCaption(g, in, f, static_cast<int>(i));
      // The cached size belongs to the point's own name; an edited or replaced caption has to be
      // measured again.
      const Size size = labels && caption == text::toUtf8(p.Name) ? L.PointLabelSizes[f][i]
                                                                  : c.textExtent(caption);
      const Rect r = PointLabelRect(L, g, files, in, f, static_cast<int>(i), size);
      c.textOut({r.left, r.top}, caption);
    }
  }
}

// Draws a line from the centroid to each column point, unless columns are shown as points only.
void drawColumnLines(Canvas& c, const ScatterLayout& L, const OrdinationGraph& g,
                     const GraphFilesState& files, const ScatterDrawInputs& in, bool bw) {
  const model::TGraphOptions& o = *in.Options;
  if (!g.ColPoints || !o.PlotPointsCol || files.SpeciesDisplay == SpeciesAs::Points) return;
  const Color color = PaletteColor(o.ColorColumnLines, bw, in.Kit->Styles.GraphColor);
  const int h = g.ShownAxes[0], v = g.ShownAxes[1];
  const Point centre{L.CentroidPixelX, L.CentroidPixelY};
  const std::vector<GraphPoint>& list = *g.ColPoints;
  for (std::size_t i = 0; i < list.size(); ++i) {
    // Set anew for each line because DrawArrowhead leaves the pen at width 1.
    c.setPen({color, o.WeightColumnLines, PenStyle::Solid});
    const Point tip = PlotPixel(L, list[i].Coord[h], list[i].Coord[v]);
    c.moveTo(centre);
    c.lineTo(tip);
    if (o.ColumnLinesArrowheads) {
      c.setBrush({color, BrushStyle::Solid});
      // Matters only when the tip falls on the centroid's pixel, where DrawArrowhead needs a
      // direction from outside.
      const bool rightward = i == 0 || list[i].Coord[h] >= list[i - 1].Coord[h];
      DrawArrowhead(c, centre, tip, o.ColumnLinesWeightArrowheads, rightward);
    }
  }
}

// The symbol size under the point of file f: its label sits that much higher.
int symbolLift(const OrdinationGraph& g, const ScatterDrawInputs& in, const GraphFilesState* files,
               int f, int i) {
  const model::TGraphOptions& o = *in.Options;
  if (f == 1) {
    // Without file state, column symbols are taken to be drawn as points.
    const bool colPoints = !files || files->SpeciesDisplay != SpeciesAs::Lines;
    // No lift when no symbol is drawn, so the label then sits directly at the point.
    return (o.PlotPointsCol && colPoints && g.ColPoints) ? o.SymbolsCol % 32 + 2 : 0;
  }
  return o.PlotPointsRow ? RowSymbolSize(in, i) + 2 : 0;
}

}  // namespace

// With an overlay the size follows the point's value, scaled so that one full range equals 9. For
// OverlayMin 10 and OverlayRange 20, a value of 15 gives 5 * 9 / 20 = 2.25, rounded to 2. A zero
// range or a missing value gives 0; without an overlay the size comes from the option.
int RowSymbolSize(const ScatterDrawInputs& in, int i) {
  if (!in.QuantitativeOverlay) return in.Options->SymbolsRow % 32;
  if (in.OverlayRange == 0 || i < 0 || static_cast<std::size_t>(i) >= in.OverlayValues.size())
    return 0;
  return rnd((double(in.OverlayValues[static_cast<std::size_t>(i)]) - in.OverlayMin) * 9 /
             in.OverlayRange);
}

// An edited caption wins over the alternative row captions, which win over the point's name. For f
// = 1 the graph must have column points.
std::string PointCaption(const OrdinationGraph& g, const ScatterDrawInputs& in, int f, int i) {
  const std::size_t k = static_cast<std::size_t>(i);
  if (in.EditedCaptions) {
    const auto it =
        in.EditedCaptions->find({f == 0 ? LabelKind::RowPoint : LabelKind::ColPoint, i});
    if (it != in.EditedCaptions->end()) return it->second;
  }
  if (f == 0 && in.RowCaptions && k < in.RowCaptions->size())
    return text::toUtf8((*in.RowCaptions)[k]);
  return text::toUtf8((f == 0 ? g.RowPoints : *g.ColPoints)[k].Name);
}

// Drawing and hit testing both ask this, so a label can be picked only where it is shown. Column
// labels disappear while an overlay is on, as PaintAndDraw skips the columns then.
bool PointLabelShown(const ScatterLayout& L, const OrdinationGraph& g, const GraphFilesState& files,
                     const ScatterDrawInputs& in, int f, int i) {
  const std::vector<GraphPoint>* list =
      f == 0 ? &g.RowPoints : (g.ColPoints ? &*g.ColPoints : nullptr);
  if (!list || (f == 1 && in.QuantitativeOverlay)) return false;
  const std::size_t k = static_cast<std::size_t>(i);
  // Labels switched on for the whole file count only when the layout holds a size for each point;
  // otherwise the point's own toggle decides.
  if (FileLabelsOn(*in.Options, files, f) && L.PointLabelSizes[f].size() == list->size())
    return true;
  return files.LabelsToggled[f] && k < files.LabelShown[f].size() && files.LabelShown[f][k];
}

// Places the label with its bottom edge at the top of the symbol, then applies the offsets. For a
// point at (100, 80), a lift of 5, no offsets and a 30 by 12 label, the rectangle runs from (100,
// 63) to (130, 75).
Rect PointLabelRect(const ScatterLayout& L, const OrdinationGraph& g, const GraphFilesState& files,
                    const ScatterDrawInputs& in, int f, int i, Size labelSize) {
  const GraphPoint& p = (f == 0 ? g.RowPoints : *g.ColPoints)[static_cast<std::size_t>(i)];
  const Point at = PlotPixel(L, p.Coord[g.ShownAxes[0]], p.Coord[g.ShownAxes[1]]);
  const int py = at.y - symbolLift(g, in, &files, f, i);
  const Point d = in.Offset({f == 0 ? LabelKind::RowPoint : LabelKind::ColPoint, i});
  // LabelDX counts leftwards and is subtracted, while LabelDY and the dragging offset d are added.
  const int left = at.x - p.LabelDX + d.x, top = py + p.LabelDY - labelSize.cy + d.y;
  return {left, top, left + labelSize.cx, top + labelSize.cy};
}

// Finds the label under a canvas position, testing in a fixed order: axis titles, graph title,
// column labels, row labels. The first match wins.
std::optional<LabelId> LabelAt(const ScatterLayout& L, const OrdinationGraph& g,
                               const GraphFilesState& files, const ScatterDrawInputs& in,
                               const TextMeasurer& measurer, int pixelsPerInch, Point at) {
  // Right and bottom edges are excluded, so two adjoining rectangles never both claim a pixel.
  const auto inside = [&](const Rect& r) {
    return r.left <= at.x && at.x < r.right && r.top <= at.y && at.y < r.bottom;
  };
  // Title rectangles share the coordinate system of L.Bounds and must be shifted to canvas
  // positions; PointLabelRect already returns canvas positions.
  const auto local = [&](const Rect& r, LabelId id) {
    const Point d = in.Offset(id);
    return Rect{r.left - L.Bounds.left + d.x, r.top - L.Bounds.top + d.y,
                r.right - L.Bounds.left + d.x, r.bottom - L.Bounds.top + d.y};
  };
  if (in.ShowAxisTitles) {
    if (inside(local(L.YAxisLabel, {LabelKind::YAxisTitle, 0})))
      return LabelId{LabelKind::YAxisTitle, 0};
    if (inside(local(L.XAxisLabel, {LabelKind::XAxisTitle, 0})))
      return LabelId{LabelKind::XAxisTitle, 0};
  }
  if (in.ShowTitle && inside(local(L.TitleLabel, {LabelKind::Title, 0})))
    return LabelId{LabelKind::Title, 0};
  // Columns before rows, and later points before earlier ones: the reverse of the drawing order,
  // so the topmost of overlapping labels is found.
  for (int f = 1; f >= 0; --f) {
    const std::vector<GraphPoint>* list =
        f == 0 ? &g.RowPoints : (g.ColPoints ? &*g.ColPoints : nullptr);
    if (!list) continue;
    const Font font = ToCanvasFont((*in.Fonts)[f == 0 ? kFontRowLabels : kFontColumnLabels], {});
    for (int i = static_cast<int>(list->size()) - 1; i >= 0; --i) {
      if (!PointLabelShown(L, g, files, in, f, i)) continue;
      // Measured with the supplied measurer, as there is no canvas here; the font's colour does
      // not affect the size.
      const Size size = measurer.textExtent(font, pixelsPerInch, PointCaption(g, in, f, i));
      if (inside(PointLabelRect(L, g, files, in, f, i, size)))
        return LabelId{f == 0 ? LabelKind::RowPoint : LabelKind::ColPoint, i};
    }
  }
  return std::nullopt;
}

// Converts ordination coordinates to canvas pixels, with y turned over because pixels count
// downwards. With ScaleY 2, height 400 and YOffset 20, y = 50 lands at 420 - 100 = 320. The
// products are rounded before the whole-pixel offsets are applied.
Point PlotPixel(const ScatterLayout& L, float x, float y) {
  return {rnd(double(L.ScaleX) * x) - L.XOffset,
          L.Height() + L.YOffset - rnd(double(L.ScaleY) * y)};
}

// Returns the indices of the points whose square around the centre contains the position, in list
// order, because several points may overlap.
std::vector<int> PointsHit(const ScatterLayout& L, const OrdinationGraph& g,
                           const model::TGraphOptions& o, int f, Point at) {
  std::vector<int> hit;
  const std::vector<GraphPoint>* list =
      f == 0 ? &g.RowPoints : (g.ColPoints ? &*g.ColPoints : nullptr);
  if (!list || L.ScaleX == 0) return hit;
  // One more than the size, matching the half-width DrawSymbol uses: an option of 100 has size 4
  // and accepts 5 pixels to each side.
  const int d = (f == 0 ? o.SymbolsRow : o.SymbolsCol) % 32 + 1;
  const int h = g.ShownAxes[0], v = g.ShownAxes[1];
  for (std::size_t i = 0; i < list->size(); ++i) {
    const Point p = PlotPixel(L, (*list)[i].Coord[h], (*list)[i].Coord[v]);
    if (p.x - d <= at.x && at.x <= p.x + d && p.y - d <= at.y && at.y <= p.y + d)
      hit.push_back(static_cast<int>(i));
  }
  return hit;
}

text::SheetText PointHintText(const text::SheetText& name, float x, float y) {
  // std::to_chars ignores the locale, so the hint has a decimal point everywhere; 32 characters
  // are ample for five significant digits.
  const auto general = [](float v) {
    char buf[32];
    const auto end =
        std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, kHintDigits).ptr;
    return text::SheetText::fromBytes(std::string(buf, end));
  };
  return text::joined(name, "\r", general(x), ", ", general(y));
}

// The labelling hint appears when rows or columns are drawn as points without their labels.
const char* ScatterHintText(const model::TGraphOptions& o) {
  return ((!o.LabelPointsRow && o.PlotPointsRow) || (!o.LabelPointsCol && o.PlotPointsCol))
             ? kLabelingHint
             : kLabelPointsOnHint;
}

// Draws the frame as filled bars, then the ticks, then their labels. Tick marks off means no tick
// labels either, since the label positions come from the ticks.
void FrameAndTicks(Canvas& c, const ScatterLayout& L, const ScatterDrawInputs& in) {
  const model::TGraphOptions& o = *in.Options;
  const Color fg = in.Kit->Foreground();
  c.setPen({fg, 0, PenStyle::Solid});
  c.setBrush({fg, BrushStyle::Solid});
  const int q = 0;  // shift of the overlay side plot on an output canvas
  const int H = L.Height(), Width = L.Width();
  const int heavier = (in.Exporting && in.Printing) ? 1 : 0;
  const int fw = o.WeightFrame + heavier;
  const int T = L.TitleHeight;
  // B and S say how far the axes lie from the bottom and left edges. Centred axes change both
  // below, and the ticks and labels then follow them.
  int B = L.XTitleHeight, S = q + L.YTitleWidth;
  const TickKind tk = static_cast<TickKind>(o.TickType);
  // Inward and outward tick lengths; crossed ticks get both, and no tick marks means 0 for both.
  const int ti = (o.TickMarks && (tk == TickKind::In || tk == TickKind::Crossed)) ? kTickLength : 0;
  const int to =
      (o.TickMarks && (tk == TickKind::Out || tk == TickKind::Crossed)) ? kTickLength : 0;
  const int O = to;

  switch (static_cast<FrameKind>(o.FrameType)) {
    case FrameKind::Box:
      // The bars overlap by one pixel at their joins so that the corners close.
      bar(c, O + S, T, O + S + fw, H - O - B);
      bar(c, O + S + fw - 1, T, q + Width, T + fw);
      bar(c, O + S + fw - 1, H - O - B - fw, q + Width, H - O - B);
      bar(c, q + Width - fw, T + fw - 1, q + Width, H - O - B - fw + 1);
      break;
    case FrameKind::StandardXY:
      bar(c, O + S, T, O + S + fw, H - O - B);
      bar(c, O + S + fw - 1, H - O - B - fw, q + Width, H - O - B);
      break;
    case FrameKind::CenteredXY: {
      const int half = fw / 2;
      const int x0 = q + L.CentroidPixelX - half;
      bar(c, x0, T, x0 + fw, H - B);
      bar(c, S + fw, L.CentroidPixelY - half, q + Width, L.CentroidPixelY - half + fw);
      // Chosen so that H - B is the outer end of ticks on the centred axis. With H 400, the
      // centroid at 200, fw 2 and O 4, B is 195 and H - B is 205, which is 4 below the axis's
      // lower edge at 201.
      B = H + half - L.CentroidPixelY - O - fw;
      S = q + L.CentroidPixelX - half - O;
      break;
    }
  }
  if (!o.TickMarks) return;

  const int tw = o.WeightTicks + heavier;
  std::vector<int> xCentres, yCentres;
  // Kept fractional and rounded per tick, so uneven spacing does not drift across the axis.
  // Starting half a tick width back centres the first tick on XMinPixel.
  float xr = static_cast<float>(q + L.XMinPixel - tw / 2);
  for (int k = 0; k <= L.XIntervals; ++k) {
    const int x = rnd(xr);
    bar(c, x, H - B, x + tw, H - B - O - fw - ti);
    xCentres.push_back(x + tw / 2);
    xr += L.XTickSpacing;
  }
  // The vertical bars extend upwards from y, hence the extra one here and its removal in yCentres.
  float yr = static_cast<float>(L.YMinPixel + tw / 2 + 1);
  for (int k = 0; k <= L.YIntervals; ++k) {
    const int y = rnd(yr);
    bar(c, S, y, S + O + fw + ti, y - tw);
    yCentres.push_back(y - tw / 2 - 1);
    yr -= L.YTickSpacing;
  }
  if (!o.TickLabels) return;

  c.setFont(ToCanvasFont((*in.Fonts)[kFontTickLabels], fg));
  c.setBrush({fg, BrushStyle::Clear});
  const int xTextTop = H - B + kLabelGap;
  // The minimum is labelled with or without nice ticks, so the loops below start at tick 1.
  c.textOut({q + L.XMinPixel - L.XMinTextWidth / 2, xTextTop}, L.XMinText);
  // Without nice ticks only the last tick gets a label besides the minimum.
  if (!L.XNiceTicks) c.textOut({xCentres.back() - L.XMaxTextWidth / 2, xTextTop}, L.XMaxText);
  c.textOut({S - L.YMinTextWidth - kLabelGap, L.YMinPixel - L.YMinTextHeight / 2}, L.YMinText);
  if (!L.YNiceTicks)
    c.textOut({S - L.YMaxTextWidth - kLabelGap, yCentres.back() - L.YMaxTextHeight / 2},
              L.YMaxText);
  // Texts and widths leave out the minimum, so tick k uses entry k - 1. The second bound guards
  // against fewer texts than intervals.
  if (L.XNiceTicks)
    for (int k = 1; k <= L.XIntervals && k <= int(L.XTickTexts.size()); ++k)
      if (TickLabelShown(k, L.XIntervals, o.LabelEveryOtherTick))
        c.textOut({xCentres[k] - L.XTickWidths[k - 1] / 2, xTextTop}, L.XTickTexts[k - 1]);
  if (L.YNiceTicks)
    for (int k = 1; k <= L.YIntervals && k <= int(L.YTickTexts.size()); ++k)
      if (TickLabelShown(k, L.YIntervals, o.LabelEveryOtherTick))
        c.textOut({S - L.YTickWidths[k - 1] - kLabelGap, yCentres[k] - L.YTickHeights[k - 1] / 2},
                  L.YTickTexts[k - 1]);
}

// Draws the plot from back to front: points, joint plot, column lines, vectors and grid, frame,
// titles. Returns false only when the poll stopped the points; the later parts are still drawn
// then, so the frame and titles appear.
bool PaintAndDraw(Canvas& c, const ScatterLayout& L, const OrdinationGraph& g,
                  const GraphFilesState& files, const ScatterDrawInputs& in, bool bw) {
  // With no scale or nothing to plot the canvas stays untouched, which counts as completed.
  if (L.ScaleX == 0 || L.NothingToPlot) return true;
  bool aborted = false;
  drawPoints(c, L, g, files, in, bw, 0, aborted);
  // Columns are left out after an abort and while an overlay is shown.
  if (!aborted && !in.QuantitativeOverlay) drawPoints(c, L, g, files, in, bw, 1, aborted);
  DrawJointPlot(c, L, g, in, bw);
  drawColumnLines(c, L, g, files, in, bw);
  VectorAndGrid(c, L, g, in, bw);
  FrameAndTicks(c, L, in);
  {
    const Color fg = in.Kit->Foreground();
    c.setBrush({fg, BrushStyle::Clear});
    // Shifts a title from the coordinates of L.Bounds to the canvas and adds its own offset, as
    // LabelAt does, so the title is found where it is drawn.
    const auto at = [&](const Rect& r, LabelKind k) {
      const Point d = in.Offset({k, 0});
      return Point{r.left - L.Bounds.left + d.x, r.top - L.Bounds.top + d.y};
    };
    if (in.ShowTitle) {
      c.setFont(ToCanvasFont((*in.Fonts)[kFontGraphTitle], fg));
      c.textOut(at(L.TitleLabel, LabelKind::Title), in.Title);
    }
    if (in.ShowAxisTitles) {
      c.setFont(ToCanvasFont((*in.Fonts)[kFontAxisTitles], fg));
      c.textOut(at(L.XAxisLabel, LabelKind::XAxisTitle), in.XTitle);
      const Point y = at(L.YAxisLabel, LabelKind::YAxisTitle);
      // The vertical title is anchored YTextLength below the top of its label, not at the top
      // corner as the other titles are.
      DrawVerticalText(c, {y.x, y.y + L.YTextLength},
                       ToCanvasFont((*in.Fonts)[kFontAxisTitles], fg), in.YTitle);
    }
  }
  return !aborted;
}

}  // namespace fw::graph
