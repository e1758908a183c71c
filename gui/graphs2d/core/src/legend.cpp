// Legend and turned-text drawing on the canvas.
#include "fenwix/graph/legend.h"

#include "fenwix/graph/primitives.h"

namespace fw::graph {

// Paints the legend from the back forward: background, frame, symbols, then texts, so each covers
// the one before. Entry positions are stored relative to the layout's legend rectangle and shifted
// to the origin; symbols and colors come from the kit by point index.
void DrawLegend(Canvas& c, const LegendLayout& l, const GraphKit& kit, bool bw) {
  const int ox = l.origin.x, oy = l.origin.y, w = l.legend.width(), h = l.legend.height();
  const int f = l.showFrame ? l.frameWeight : 0;
  if (!l.transparent) c.fillRect({ox, oy, ox + w, oy + h}, kit.Background());
  if (l.showFrame) {
    const Color fg = kit.Foreground();
    c.setPen({fg, 0, PenStyle::Solid});
    c.setBrush({fg, BrushStyle::Solid});
    c.rectangle({ox, oy, ox + f, oy + h});
    c.rectangle({ox + f - 1, oy, ox + w - f + 1, oy + f});
    c.rectangle({ox + f - 1, oy + h - f, ox + w - f + 1, oy + h});
    c.rectangle({ox + w - f, oy, ox + w, oy + h});
  }
  for (const LegendEntryLabel& e : l.entries) {
    // Centres the symbol on its label's height: label top 40, height 12, origin 100 and legend top
    // 30 give y = 116.
    const Point at{l.symbolX + ox,
                   e.label.bounds.top + e.label.bounds.height() / 2 + oy - l.legend.top};
    DrawSymbol(c, at, kit.PointSymbol(e.pointIndex), kit.PointColor(e.pointIndex, bw),
               l.symbolSize);
  }
  // The title and entry texts are written only for an export.
  if (!l.exporting) return;
  Font font = l.font;
  font.color = kit.Foreground();
  c.setFont(font);
  c.setBrush({c.brush().color, BrushStyle::Clear});
  auto write = [&](const PlacedLabel& p) {
    if (p.caption.empty()) return;
    c.textOut({p.bounds.left + ox - l.legend.left, p.bounds.top + oy - l.legend.top}, p.caption);
  };
  write(l.title);
  for (const LegendEntryLabel& e : l.entries) write(e.label);
}

void DrawVerticalText(Canvas& c, Point bottomLeft, const Font& font, const std::string& caption) {
  const Font oldFont = c.font();
  const Brush oldBrush = c.brush();
  Font turned = font;
  // Escapement is in tenths of a degree, so 900 is a quarter turn.
  turned.escapement = 900;
  c.setBrush({oldBrush.color, BrushStyle::Clear});
  c.setFont(turned);
  c.textOut(bottomLeft, caption);
  // Puts back the caller's font and brush.
  c.setFont(oldFont);
  c.setBrush(oldBrush);
}

}  // namespace fw::graph
