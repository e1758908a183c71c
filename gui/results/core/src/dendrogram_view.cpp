/*
 * Lays out and paints a dendrogram whose leaves stand in rows at the left and whose tree grows to
 * the right, with optional scales above it and a group legend. A tree is set first, then Layout
 * measures the texts with the given style and fixes margins, boxes and picture size; painting and
 * the label list read that stored layout and do nothing until it is valid. Leaf points are worked
 * out from the layout on demand and handed to the shared tree code. The same painting serves a
 * whole picture or one page band of it.
 */
#include "fenwix/resultcore/dendrogram_view.h"

#include <algorithm>
#include <cmath>

#include "fenwix/graph/scatter_layout.h"
#include "fenwix/graph/ticks.h"
#include "view_parts.h"

namespace fw::resultcore {

namespace {

using graph::Canvas;
using graph::Color;
using graph::Point;
using parts::kGap;

constexpr int kScaleTicks = 8;  // intervals of each scale

}  // namespace

// The grouping is dropped because its entries are indexed by the old tree's items, and the layout
// because its sizes came from the old names. Nothing is painted until Layout has run again.
void DendrogramView::SetDendrogram(dendro::Dendrogram d) {
  data_ = std::move(d);
  loaded_ = true;
  coding_.reset();
  layout_ = {};
}

void DendrogramView::Clear() {
  data_ = {};
  loaded_ = false;
  coding_.reset();
  layout_ = {};
}

// Both Layout and PaintAndDraw take their group style from here, so the legend is drawn with the
// same flags it was sized with.
GroupStyle DendrogramView::Groups() const {
  GroupStyle g;
  if (!style_.Options) return g;
  const model::TDendrogramOptions& o = *style_.Options;
  g.ColorCode = o.ColorCode;
  g.SymbolCode = o.SymbolCode;
  g.Legend = o.Legend;
  g.Orientation = o.LegendOrientation;
  g.Background = graph::GraphBackgroundOf(o.GraphColor);
  g.ColorOrder = style_.ColorOrder;
  g.SymbolOrder = style_.SymbolOrder;
  return g;
}

// The style is kept for painting, which uses its options and fonts without testing them again;
// Valid is set only at the end, after they were found present here. An early return leaves an
// empty, invalid layout.
void DendrogramView::Layout(int width, const DendrogramStyle& style) {
  style_ = style;
  layout_ = {};
  if (!loaded_ || !style.Options || !style.Fonts || !style.Measurer) return;
  const model::TDendrogramOptions& o = *style.Options;
  DendrogramLayout& L = layout_;
  auto extent = [&](int font, const std::string& text) {
    return style.Measurer->textExtent(graph::ToCanvasFont((*style.Fonts)[font], {}),
                                      style.PixelsPerInch, text);
  };
  const dendro::Tree& t = data_.tree;
  const int n = t.items();

  for (const text::SheetText& name : t.names) {
    const graph::Size s = extent(kDendFontRowLabels, text::toUtf8(name));
    L.LabelWidth = std::max(L.LabelWidth, s.cx);
    L.LabelHeight = std::max(L.LabelHeight, s.cy);
  }
  L.HalfLabelHeight = L.LabelHeight / 2;
  // Derived from the row label height but at least 3: a height of 24 gives 6, a height of 14 would
  // give 1 and is raised to 3.
  L.LegendSymbolSize = std::max(3, (L.LabelHeight - 12) / 2);
  L.AxisTitleHeight = extent(kDendFontAxisTitles, "X").cy;
  L.TickLabelHeight = extent(kDendFontTicks, "X").cy;
  L.ScaleBand = L.TickLabelHeight + o.ScaleLine + 4;

  L.TopMargin = kGap;
  L.LeftMargin = kGap;
  L.RightMargin = kGap;
  if (o.RowLabels) L.LeftMargin = L.LabelWidth + 12;
  if (o.SymbolCode && coding_) L.LeftMargin += 2 * L.LegendSymbolSize + kGap;
  // The end labels of a scale are centred on its end ticks, so half of each hangs over into the
  // margin. The margins grow to hold that half plus 6, and stay as they are if the row labels
  // already need more.
  if (o.DistanceScale) {
    L.LeftMargin =
        std::max(L.LeftMargin, extent(kDendFontTicks, DendrogramLevelText(t.minLevel)).cx / 2 + 6);
    L.RightMargin =
        std::max(L.RightMargin, extent(kDendFontTicks, DendrogramLevelText(t.maxLevel)).cx / 2 + 6);
  }
  if (o.InformationScale) {
    L.LeftMargin = std::max(L.LeftMargin, extent(kDendFontTicks, "100").cx / 2 + 6);
    L.RightMargin = std::max(L.RightMargin, extent(kDendFontTicks, "0").cx / 2 + 6);
  }
  const LabelEdits* edits = style.Edits;
  const std::string laidOut = text::titleToUtf8(data_.title);
  L.Title = edits ? edits->Text(kDendLabelTitle, laidOut) : laidOut;
  const graph::Size title = extent(kDendFontTitle, L.Title);
  // These additions must match the steps by which PaintAndDraw moves down through the head, or the
  // scales would run into the first row.
  if (o.ClusterTitle) L.TopMargin += title.cy + 12;
  if (o.DistanceScale) L.TopMargin += L.AxisTitleHeight + L.ScaleBand + 6;
  if (o.InformationScale) L.TopMargin += L.AxisTitleHeight + L.ScaleBand + 6;

  L.Width = width;
  // There is one gap fewer than items, so 10 items at a spacing of 16 take 144; the maximum keeps
  // an empty tree from giving a negative height.
  L.Height = o.LineSpacing * std::max(0, n - 1) + L.TopMargin + L.LabelHeight + kGap;
  L.ScaleWidth = L.Width - L.LeftMargin - L.RightMargin;
  L.TickStep =
      t.fusions.empty() ? 0.0 : std::fabs(double(t.maxLevel) - double(t.minLevel)) / kScaleTicks;

  L.TitleShown = o.ClusterTitle;
  const int tl = (L.Width - title.cx) / 2;
  L.TitleBox = {tl, kGap, tl + title.cx, kGap + title.cy};
  if (edits) L.TitleBox = Moved(L.TitleBox, edits->Offset(kDendLabelTitle));

  const GroupStyle g = Groups();
  // PaintAndDraw relies on this flag when it dereferences the coding for the legend, so the flag
  // must stay false without a coding.
  L.LegendShown = o.Legend.ShowLegend && coding_ && (o.SymbolCode || o.ColorCode);
  if (L.LegendShown) {
    // The legend is sized for the texts the user typed for its title and captions.
    GroupCoding shown = *coding_;
    if (edits) {
      shown.Title = edits->Text(kDendLabelLegendTitle, shown.Title);
      for (std::size_t i = 0; i < shown.Categories.size(); ++i)
        shown.Categories[i].Caption =
            edits->Text(kDendLabelLegendFirst + int(i), shown.Categories[i].Caption);
    }
    L.Legend = SizeGroupLegend(shown, g, L.LegendSymbolSize,
                               [&](const std::string& s) { return extent(kDendFontLegend, s); });
    const Point d = edits ? edits->Offset(kDendLabelLegend) : Point{};
    PlaceGroupLegend(L.Legend, L.Width - kGap - L.Legend.Box.width() + d.x,
                     L.TopMargin + kGap + d.y, g);
    // A legend taller than the items still fits on the picture.
    L.Height = std::max(L.Height, L.Legend.Box.bottom + kGap);
  }
  L.Valid = true;
}

std::vector<ScreenLabel> DendrogramView::ScreenLabels() const {
  const DendrogramLayout& L = layout_;
  std::vector<ScreenLabel> out;
  if (!loaded_ || !L.Valid) return out;
  if (L.TitleShown) out.push_back({kDendLabelTitle, kDendLabelTitle, L.TitleBox, true, L.Title});
  if (L.LegendShown) {
    out.push_back({kDendLabelLegend, kDendLabelLegend, L.Legend.Box, false, {}});
    // The title and captions have ids of their own for their wording but name the legend as their
    // second id, in line with Layout, which reads a single offset for the whole legend. The
    // caption ids count up from kDendLabelLegendFirst in category order, as they do there.
    out.push_back(
        {kDendLabelLegendTitle, kDendLabelLegend, L.Legend.Title.Box, true, L.Legend.Title.Text});
    for (std::size_t i = 0; i < L.Legend.Labels.size(); ++i)
      out.push_back({kDendLabelLegendFirst + int(i), kDendLabelLegend, L.Legend.Labels[i].Box, true,
                     L.Legend.Labels[i].Text});
  }
  return out;
}

// The result is indexed by item, as the fusions refer to it, while the order list runs by row.
// With the order 2, 0, 1 and a spacing of 16, item 2 gets the first row and item 0 lies 16 below
// it.
std::vector<Point> DendrogramView::LeafNodes() const {
  const DendrogramLayout& L = layout_;
  const dendro::Tree& t = data_.tree;
  std::vector<Point> nodes(t.names.size());
  const int spacing = style_.Options ? style_.Options->LineSpacing : 0;
  for (std::size_t k = 0; k < t.order.size(); ++k) {
    const int item = t.order[k];
    if (item >= 0 && item < static_cast<int>(nodes.size()))
      nodes[std::size_t(item)] = {L.LeftMargin, int(k) * spacing + L.TopMargin + L.HalfLabelHeight};
  }
  return nodes;
}

std::vector<FusionStrokes> DendrogramView::Strokes() const {
  return LayOutTree(data_.tree, LeafNodes(),
                    {TreeGrowth::Right, layout_.LeftMargin, layout_.ScaleWidth});
}

void DendrogramView::PaintAndDraw(Canvas& c, bool bw, bool printing,
                                  const std::optional<PageBand>& band) const {
  const DendrogramLayout& L = layout_;
  if (!loaded_ || !L.Valid) return;
  const model::TDendrogramOptions& o = *style_.Options;
  const DendrogramFonts& fonts = *style_.Fonts;
  const graph::GraphBackground bg = graph::GraphBackgroundOf(o.GraphColor);
  const Color fg = graph::ForegroundColor(bg);
  const dendro::Tree& t = data_.tree;
  const GroupStyle g = Groups();
  const int pageTop = band ? band->top : 0;
  c.setBrush({{}, graph::BrushStyle::Clear});

  // 1. The head: title, scale titles, scale bars, ticks and their labels.
  if (pageTop == 0) {
    int y = kGap;
    if (L.TitleShown) {
      c.setFont(graph::ToCanvasFont(fonts[kDendFontTitle], fg));
      c.textOut({L.TitleBox.left, L.TitleBox.top}, L.Title);
      y += L.TitleBox.height() + 12;
    }
    c.setFont(graph::ToCanvasFont(fonts[kDendFontAxisTitles], fg));
    // Without the distance scale this is 0, so the information scale moves up into the first
    // place.
    const int d = o.DistanceScale ? L.AxisTitleHeight + L.ScaleBand + 6 : 0;
    auto centred = [&](const char* text, int top) {
      const graph::Size s = c.textExtent(text);
      c.textOut({(L.Width - s.cx) / 2, top}, text);
    };
    if (o.DistanceScale) centred(kDistanceScaleTitle, y);
    if (o.InformationScale) centred(kInformationScaleTitle, y + d);
    const int S = o.ScaleLine + (printing ? 1 : 0), T = o.WeightTicks + (printing ? 1 : 0);
    // Ticks are shifted left by half their thickness to sit centred on their level; the bar is
    // lengthened to match, so that it ends flush with the outer edges of the first and last tick.
    const int h = T / 2;
    const int yb = y + L.AxisTitleHeight + L.TickLabelHeight + 4;
    std::vector<int> scales;  // the offset of each scale shown below the first place
    if (o.DistanceScale) scales.push_back(0);
    if (o.InformationScale) scales.push_back(d);
    for (int off : scales)
      c.fillRect({L.LeftMargin - h, yb + off, L.LeftMargin + L.ScaleWidth + T - h, yb + off + S},
                 fg);
    c.setFont(graph::ToCanvasFont(fonts[kDendFontTicks], fg));
    for (int i = 0; i <= kScaleTicks; ++i) {
      // Multiplying before dividing keeps rounding from adding up: at a width of 500, tick 3 falls
      // at 187 and tick 8 exactly at 500, where steps of 62 would end at 496.
      const int x = L.LeftMargin + i * L.ScaleWidth / kScaleTicks - h;
      // Every second tick has a label, so the information scale reads 100, 75, 50, 25 and 0.
      if (i % 2 == 0) {
        if (o.DistanceScale) {
          const std::string text = DendrogramLevelText(TreeScaleLevel(t, i, kScaleTicks));
          c.textOut({x - c.textExtent(text).cx / 2, y + L.AxisTitleHeight}, text);
        }
        if (o.InformationScale) {
          const std::string text = std::to_string(100 - 25 * (i / 2));
          c.textOut({x - c.textExtent(text).cx / 2, y + L.AxisTitleHeight + d}, text);
        }
      }
      for (int off : scales) c.fillRect({x, yb + off - 4, x + T, yb + off + 1}, fg);
    }
  }

  // 2. The items: name and symbol in the item's colour.
  const graph::Font rowFont = graph::ToCanvasFont(fonts[kDendFontRowLabels], fg);
  const bool symbols = o.SymbolCode && coding_;
  for (std::size_t k = 0; k < t.order.size(); ++k) {
    const int item = t.order[k];
    if (item < 0 || item >= t.items()) continue;
    const int top = int(k) * o.LineSpacing + L.TopMargin;
    // A row is also drawn when it starts up to half a label above the page, because its middle,
    // where its leaf line runs, then falls on this page. With a half height of 8 and a page
    // starting at 1000, a row at 992 appears on both pages, here at -8.
    if (band && (top < band->top - L.HalfLabelHeight || top >= band->bottom)) continue;
    const Color colour = GroupItemColor(Coding(), item, bw, g);
    if (o.RowLabels) {
      graph::Font f = rowFont;
      f.color = colour;
      c.setFont(f);
      c.nameOut({kGap, top - pageTop}, t.names[std::size_t(item)]);
    }
    if (symbols) {
      graph::DrawSymbol(
          c, {L.LeftMargin - L.LegendSymbolSize - kGap, top + L.HalfLabelHeight - pageTop},
          GroupItemSymbol(*coding_, item, g), colour, L.LegendSymbolSize);
      c.setBrush({{}, graph::BrushStyle::Clear});
    }
  }

  // 3. The tree.
  DrawTree(c, Strokes(), {fg, o.TreeLines, graph::PenStyle::Solid}, band);

  // 4. The group legend.
  if (L.LegendShown)
    DrawGroupLegend(c, L.Legend, *coding_, g, graph::ToCanvasFont(fonts[kDendFontLegend], fg), bw,
                    printing, band);
}

// Rounds up so that the pages together cover the picture: a height of 1000 on 3 pages gives 334,
// and the last page is a little shorter.
int PageHeightOf(int pictureHeight, int pages) {
  pages = std::max(1, pages);
  return pictureHeight / pages + (pictureHeight % pages != 0 ? 1 : 0);
}

int SuggestedPages(int pictureHeight, double printerPerScreenDots, int printableHeight,
                   int printScale) {
  const int P = printableHeight * printScale / 100;
  // The whole-number division can yield 0 even for positive input, such as 1 * 50 / 100; one page
  // is answered then, before P is used as a divisor.
  if (P <= 0) return 1;
  return std::max(1, graph::SafeCeil(static_cast<float>(pictureHeight * printerPerScreenDots / P)));
}

}  // namespace fw::resultcore
