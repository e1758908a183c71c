/*
 * Fills a legend's box, paints its frame as four bars over the filling and returns the thickness
 * drawn. Printing adds one, so a weight of 1 returns 2; without a frame the result is 0.
 */
#include "fenwix/resultcore/legend_box.h"

namespace fw::resultcore {

int DrawLegendBox(graph::Canvas& c, const graph::Rect& box, const model::TLegendOptions& l,
                  graph::GraphBackground bg, bool bw, bool printing) {
  if (!l.TransparentLegends)
    c.fillRect(box, bw ? graph::BlackAndWhiteBackground(bg) : graph::BackgroundColor(bg));
  if (!l.ShowLegendFrame) return 0;
  const int lf = l.WeightLegendFrame + (printing ? 1 : 0);
  const graph::Color fg = graph::ForegroundColor(bg);
  c.fillRect({box.left, box.top, box.left + lf, box.bottom}, fg);
  c.fillRect({box.right - lf, box.top, box.right, box.bottom}, fg);
  c.fillRect({box.left, box.top, box.right, box.top + lf}, fg);
  c.fillRect({box.left, box.bottom - lf, box.right, box.bottom}, fg);
  return lf;
}

}  // namespace fw::resultcore
