/*
 * Assigns items to groups by a matrix column and turns the groups into colours, symbols and a
 * legend. MakeGroupCoding builds the coding, and the two item functions look up an item's group in
 * its ColorList. The legend takes three steps in a fixed order: SizeGroupLegend measures
 * everything at the origin, PlaceGroupLegend moves the boxes to their place, DrawGroupLegend
 * paints them. All three need the same style, since each works out its spacing from the style's
 * flags.
 */
#include "fenwix/resultcore/group_coding.h"

#include <algorithm>
#include <charconv>

#include "fenwix/graph/grouping.h"

namespace fw::resultcore {

// The float is widened and written with up to 15 significant digits, so 3 reads "3" but 0.1 reads
// "0.100000001490116". No terminating NUL is written; the returned pointer marks the end.
std::string GroupCaption(float value) {
  char buf[40];
  const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(value),
                               std::chars_format::general, 15);
  return std::string(buf, r.ptr);
}

std::optional<GroupCoding> MakeGroupCoding(std::span<const graph::MatrixRow> rows, int column,
                                           int rowCount, std::string title) {
  const std::optional<graph::CategoryList> list = graph::MakeCategoryList(rows, column, rowCount);
  if (!list) return std::nullopt;
  GroupCoding g;
  g.Title = std::move(title);
  g.ColorList = list->ColorList;
  for (const graph::Category& c : list->Categories)
    g.Categories.push_back({c.Value, c.FirstRow, GroupCaption(c.Value)});
  return g;
}

// Falls back to the foreground colour in black and white, without colour coding, without a coding
// or for an item outside the list. ColorOrder must have an entry for each group number in
// ColorList.
graph::Color GroupItemColor(const GroupCoding* coding, int item, bool bw, const GroupStyle& s) {
  if (!bw && s.ColorCode && coding && item >= 0 &&
      item < static_cast<int>(coding->ColorList.size())) {
    const int group = coding->ColorList[std::size_t(item)];
    return graph::PaletteColor(s.ColorOrder[std::size_t(group)], false, s.Background);
  }
  return graph::ForegroundColor(s.Background);
}

int GroupItemSymbol(const GroupCoding& coding, int item, const GroupStyle& s) {
  if (item < 0 || item >= static_cast<int>(coding.ColorList.size())) return 0;
  return s.SymbolOrder[std::size_t(coding.ColorList[std::size_t(item)])];
}

GroupLegendLayout SizeGroupLegend(const GroupCoding& coding, const GroupStyle& s, int symbolSize,
                                  const LegendMeasure& measure) {
  GroupLegendLayout L;
  const bool horizontal = s.Orientation == 1;
  L.Frame = s.Legend.ShowLegendFrame ? s.Legend.WeightLegendFrame : 0;
  const int m = s.SymbolCode ? std::max(3, symbolSize) : 0;
  L.SymbolSize = m;
  const graph::Size title = measure(coding.Title);
  L.Title = {{0, 0, title.cx, title.cy}, coding.Title, 0};
  const int h = std::max(title.cy, 2 * m + 8);
  int W = 0, H = 0;
  for (std::size_t i = 0; i < coding.Categories.size(); ++i) {
    const GroupCategory& c = coding.Categories[i];
    const graph::Size e = measure(c.Caption);
    // The category's first row is kept as the label's tag; DrawGroupLegend looks up colour and
    // symbol by it, just as for an item of the tree.
    L.Labels.push_back({{0, 0, e.cx, e.cy}, c.Caption, c.FirstRow});
    if (horizontal) {
      W += e.cx + (i > 0 ? (s.SymbolCode ? 18 : 6) : 0);
      H = std::max({H, e.cy, h});
    } else {
      H += h;
      W = std::max(W, e.cx);
    }
  }
  int sw = s.SymbolCode ? 2 * m + 2 : 0;
  if (horizontal) sw *= static_cast<int>(coding.Categories.size());
  // The wider of the title and the captions with their symbols decides the width. With m 6, a
  // caption width of 40 and a frame of 1, the symbols take 14: a title of 50 gives 73, a title of
  // 80 gives 93.
  const int boxWidth = L.Frame + (sw + W + 6 < title.cx ? title.cx + 12 : sw + W + 18);
  L.TextOffset = (boxWidth - sw - W) / 2 + m + 1;
  const int boxHeight = 2 * L.Frame + H + title.cy + 6 + 12;
  L.Box = {0, 0, boxWidth, boxHeight};
  return L;
}

// Works only from the widths and heights stored by SizeGroupLegend, not from the old positions, so
// a legend can be placed again. Row height and caption width are computed anew by the same
// formulas and must stay in step with the ones there.
void PlaceGroupLegend(GroupLegendLayout& L, int left, int top, const GroupStyle& s) {
  const int bw = L.Box.width(), bh = L.Box.height();
  L.Box = {left, top, left + bw, top + bh};
  const int m = L.SymbolSize;
  const int tw = L.Title.Box.width(), th = L.Title.Box.height();
  const int tl = left + (bw - tw) / 2, tt = top + L.Frame + 6;
  L.Title.Box = {tl, tt, tl + tw, tt + th};
  const int h = std::max(th, 2 * m + 8);
  int W = 0;
  for (std::size_t i = 0; i < L.Labels.size(); ++i)
    W = s.Orientation == 1 ? W + L.Labels[i].Box.width() + (i > 0 ? (s.SymbolCode ? 18 : 6) : 0)
                           : std::max(W, L.Labels[i].Box.width());
  // Captions lower than a row are centred by the title's height: with m 6 and a title 14 high,
  // rows are 20 high and the first caption starts 3 lower.
  int y = tt + th + 6 + (th < h ? (h - th) / 2 : 0);
  int x = s.SymbolCode ? left + L.TextOffset + m + 4 : left + (bw - W) / 2;
  for (LegendText& t : L.Labels) {
    const int w = t.Box.width(), lh = t.Box.height();
    t.Box = {x, y, x + w, y + lh};
    if (s.Orientation == 1)
      x += (s.SymbolCode ? 2 * m + 2 : 0) + w + 6 + (s.SymbolCode ? 12 : 0);
    else
      y += h;
  }
}

void DrawGroupLegend(graph::Canvas& c, const GroupLegendLayout& L, const GroupCoding& coding,
                     const GroupStyle& s, const graph::Font& font, bool bw, bool printing,
                     const std::optional<PageBand>& band) {
  int dy = 0;
  if (band) {
    // A legend is not split between pages: it is drawn whole on the page where its top edge lies.
    if (L.Box.top < band->top || L.Box.top >= band->bottom) return;
    dy = -band->top;
  }
  const graph::Color fg = graph::ForegroundColor(s.Background);
  const int x = L.Box.left, y = L.Box.top + dy, BW = L.Box.width(), BH = L.Box.height();
  if (!s.Legend.TransparentLegends)
    c.fillRect({x, y, x + BW, y + BH}, bw ? graph::BlackAndWhiteBackground(s.Background)
                                          : graph::BackgroundColor(s.Background));
  if (s.Legend.ShowLegendFrame) {
    const int b = L.Frame + (printing ? 1 : 0);
    c.fillRect({x, y, x + b, y + BH}, fg);
    c.fillRect({x + b - 1, y, x + BW - b + 1, y + b}, fg);
    c.fillRect({x + b - 1, y + BH - b, x + BW - b + 1, y + BH}, fg);
    c.fillRect({x + BW - b, y, x + BW, y + BH}, fg);
  }
  c.setBrush({{}, graph::BrushStyle::Clear});
  graph::Font f = font;
  f.color = fg;
  c.setFont(f);
  // The texts come from the layout, which may hold wording edited by the user; the coding serves
  // only for colours and symbols.
  c.textOut({L.Title.Box.left, L.Title.Box.top + dy}, L.Title.Text);
  for (const LegendText& t : L.Labels) {
    const graph::Color colour = GroupItemColor(&coding, t.Tag, bw, s);
    if (s.SymbolCode) {
      const int m = L.SymbolSize;
      graph::DrawSymbol(c, {t.Box.left - m - 6, t.Box.top + t.Box.height() / 2 + dy},
                        GroupItemSymbol(coding, t.Tag, s), colour, m);
      c.setBrush({{}, graph::BrushStyle::Clear});
    }
    // With symbols the symbol carries the group's colour and the caption stays in the foreground
    // colour; without them the caption has to show it.
    f.color = s.SymbolCode ? fg : colour;
    c.setFont(f);
    c.textOut({t.Box.left, t.Box.top + dy}, t.Text);
  }
}

}  // namespace fw::resultcore
