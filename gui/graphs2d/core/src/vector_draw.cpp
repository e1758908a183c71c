// Joint-plot arrows, successional vectors and grid lines of the ordination graph.
#include "fenwix/graph/vector_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "fenwix/graph/primitives.h"
#include "fenwix/model/graph_options.h"
#include "graph_parts.h"

namespace fw::graph {

namespace {

using parts::rnd;

// The plus shape of symbol code 11.
constexpr int kPlusShape = 11;

}  // namespace

// With BiplotLines the item's coordinates go through the same mapping as the points, and
// vectorScale has no effect. Otherwise each signed r2 is a fraction of the plot's half extent,
// measured from the centroid. The vertical part is subtracted because pixel y grows downwards.
Point JointPlotTip(const ScatterLayout& L, const OrdinationGraph& g, const JointPlotItem& item,
                   int vectorScale) {
  const int h = g.ShownAxes[0], v = g.ShownAxes[1];
  if (g.BiplotLines) return PlotPixel(L, item.Coord[h], item.Coord[v]);
  // The length is rounded to whole pixels first and then scaled in percent, dropping the fraction:
  // 0.33 of 100 pixels is 33, and at 150 percent 49. The 64-bit product keeps a large scale from
  // overflowing before the division by 100.
  const std::int64_t dx =
      std::int64_t(rnd(double(item.SignedR2X) * L.HalfExtentX)) * vectorScale / 100;
  const std::int64_t dy =
      std::int64_t(rnd(double(item.SignedR2Y) * L.HalfExtentY)) * vectorScale / 100;
  return {L.CentroidPixelX + static_cast<int>(dx), L.CentroidPixelY - static_cast<int>(dy)};
}

// The label beside its arrow's tip, on the side away from the centre; a label that would
// reach past the plot's box is moved back inside it, so that no edge cuts it.
Point JointPlotLabelAt(const ScatterLayout& L, const JointPlotItem& item, Point tip, Size label) {
  const int x = tip.x - item.LabelDX, y = tip.y + item.LabelDY - label.cy;
  // A label larger than the box would make these limits negative. Raising them to 0 keeps the
  // bounds of std::clamp in order, which it requires, and the label then starts at the edge.
  const int maxX = L.Bounds.width() - label.cx, maxY = L.Bounds.height() - label.cy;
  return {std::clamp(x, 0, std::max(0, maxX)), std::clamp(y, 0, std::max(0, maxY))};
}

// An empty list still gets the plus at the centroid; only an absent one draws nothing. The plus
// comes last so that it lies over the arrows' common start.
void DrawJointPlot(Canvas& c, const ScatterLayout& L, const OrdinationGraph& g,
                   const ScatterDrawInputs& in, bool bw) {
  if (!g.JointPlotList) return;
  const model::TGraphOptions& o = *in.Options;
  const Color color = PaletteColor(o.ColorJointPlots, bw, in.Kit->Styles.GraphColor);
  const Point centre{L.CentroidPixelX, L.CentroidPixelY};
  for (const JointPlotItem& item : *g.JointPlotList) {
    if (!item.Shown) continue;
    const Point tip = JointPlotTip(L, g, item, in.VectorScale);
    c.setPen({color, o.WeightJointPlots, PenStyle::Solid});
    c.moveTo(centre);
    c.lineTo(tip);
    if (o.JointPlotArrowheads) {
      c.setBrush({color, BrushStyle::Solid});
      DrawArrowhead(c, centre, tip, o.JointPlotWeightArrowheads, true);
    }
    if (o.JointPlotLabels && in.Fonts) {
      c.setBrush({color, BrushStyle::Clear});
      c.setFont(ToCanvasFont((*in.Fonts)[kFontJointPlot], color));
      c.nameOut(JointPlotLabelAt(L, item, tip, c.nameExtent(item.Name)), item.Name);
    }
  }
  c.setPen({color, 1, PenStyle::Solid});
  DrawSymbol(c, centre, kPlusShape, color, 3);
}

// Rows are taken as blocks of k, so a run is either k neighbouring rows or every k-th row.
// GroupedBy is tested bit by bit, and with both bits set both families of lines are drawn, which
// makes a grid.
void VectorAndGrid(Canvas& c, const ScatterLayout& L, const OrdinationGraph& g,
                   const ScatterDrawInputs& in, bool bw) {
  if (g.RowPoints.empty() || !g.VectorsActive) return;
  const model::TGraphOptions& o = *in.Options;
  const int k = std::max(1, g.ObservationsPerUnit);
  const int n = static_cast<int>(g.RowPoints.size());
  const int h = g.ShownAxes[0], v = g.ShownAxes[1];
  const int weight = g.GridMode ? o.WeightGrids : o.WeightVectors;
  // Translated coordinates already hold the step from the previous row, so each vector starts at
  // the centre instead of at that row's pixel.
  const bool translated = !g.GridMode && g.Translation != VectorTranslation::None;
  const Point centre{L.CentroidPixelX, L.CentroidPixelY};
  const auto pixel = [&](int i) {
    const GraphPoint& p = g.RowPoints[static_cast<std::size_t>(i)];
    return PlotPixel(L, p.Coord[h], p.Coord[v]);
  };
  // One run of rows joined in order (the rows of one unit, or one time across units).
  const auto walk = [&](const std::vector<int>& run) {
    // The first row of a run has no predecessor, so a run of one row draws nothing.
    for (std::size_t j = 1; j < run.size(); ++j) {
      const int i = run[j];
      const Color color = in.Kit->VectorColor(i, bw, g.GridMode);
      c.setPen({color, weight, PenStyle::Solid});
      c.setBrush({color, BrushStyle::Solid});
      const Point from = translated ? centre : pixel(run[j - 1]);
      const Point to = pixel(i);
      c.moveTo(from);
      c.lineTo(to);
      const bool last = j + 1 == run.size();
      // A joined path gets one head, at its end; translated vectors are separate, so each has its
      // own.
      if (!g.GridMode && o.SuccessionalArrowheads && (translated || last)) {
        const bool rightward = i == 0 || g.RowPoints[std::size_t(i)].Coord[h] >=
                                             g.RowPoints[std::size_t(i - 1)].Coord[h];
        DrawArrowhead(c, from, to, o.SuccessionalWeightArrowheads, rightward);
      }
    }
  };
  if (g.GroupedBy & GroupedBySampleUnit)
    for (int start = 0; start + k <= n; start += k) {
      std::vector<int> run;
      for (int i = start; i < start + k; ++i) run.push_back(i);
      walk(run);
    }
  if (g.GroupedBy & GroupedByTime)
    for (int unit = 0; unit < k; ++unit) {
      std::vector<int> run;
      for (int i = unit; i < n; i += k) run.push_back(i);
      walk(run);
    }
}

}  // namespace fw::graph
