// The distributions plot's layout and drawing (see distributions_view.h).
#include "fenwix/graph/distributions_view.h"

#include <algorithm>
#include <cstdlib>

#include "fenwix/graph/scatter_layout.h"
#include "graph_parts.h"

namespace fw::graph {

namespace {

using parts::kNoMax;
using parts::kNoMin;

constexpr int kLegendGap = 6;

// Slot 0 is the data's X and slot 1 its Y. Swapping the axes exchanges the slots and leaves the
// points untouched.
float ValueOf(const DistributionPoint& p, int slot) { return slot == 0 ? p.X : p.Y; }

Font FontOf(const DistributionsStyle& s, int index, Color fg) {
  return ToCanvasFont((*s.Fonts)[static_cast<std::size_t>(index)], fg);
}

// Symbols packs the shape and the size as shape * 32 + size: 70 is shape 2 (70 / 32) at size 6 (70
// % 32).
int SymbolSizeOf(const model::TDistributionsPlotOptions& o) { return o.Symbols % 32; }

// Shifts the canvas so that the paint box's top-left corner is its origin.
class BoxOrigin {
 public:
  BoxOrigin(Canvas& c, Point box) : c_(c), saved_(c.mapping()) {
    Mapping m = saved_;
    // Lowering the window origin moves the drawing the other way: from origin 0,0 a box at 40,30
    // gives -40,-30, so drawing at 0,0 lands on the box's corner.
    m.windowOrg = {m.windowOrg.x - box.x, m.windowOrg.y - box.y};
    c_.setMapping(m);
  }
  // Restoring in the destructor covers each way out of DrawDistributions, including the early
  // return for a plot without a legend.
  ~BoxOrigin() { c_.setMapping(saved_); }
  BoxOrigin(const BoxOrigin&) = delete;
  BoxOrigin& operator=(const BoxOrigin&) = delete;

 private:
  Canvas& c_;
  Mapping saved_;
};

}  // namespace

Rect DistributionsPicture::Picture() const { return L.PictureRect(); }

int DistributionSymbol(const DistributionsPicture& p, const DistributionsStyle& s, int series) {
  const model::TDistributionsPlotOptions& o = *s.Options;
  // Coded alone is not enough, since it is also set when colours alone are coded. The series wraps
  // at kPaletteSize, so later series repeat the earlier symbols.
  if (p.Coded && o.SymbolCode && s.LegendSymbolOrder)
    return (*s.LegendSymbolOrder)[static_cast<std::size_t>(series % kPaletteSize)];
  return o.Symbols / 32;
}

namespace {

// A coded series takes its entry of the legend colour order; otherwise `plainIndex`.
Color SeriesColor(const DistributionsPicture& p, const DistributionsStyle& s, int series, bool bw,
                  int plainIndex) {
  const model::TDistributionsPlotOptions& o = *s.Options;
  const GraphBackground bg = GraphBackgroundOf(o.GraphColor);
  // Black and white comes before the coding, so all series then share the foreground colour and
  // only the symbols can tell them apart.
  if (bw) return ForegroundColor(bg);
  if (p.Coded && o.ColorCode && s.LegendColorOrder)
    return PaletteColor((*s.LegendColorOrder)[static_cast<std::size_t>(series % kPaletteSize)],
                        false, bg);
  return PaletteColor(plainIndex, false, bg);
}

}  // namespace

// Differs from DistributionLineColor just in the fallback: uncoded symbols and uncoded lines have
// separate colour options.
Color DistributionColor(const DistributionsPicture& p, const DistributionsStyle& s, int series,
                        bool bw) {
  return SeriesColor(p, s, series, bw, s.Options->ColorSymbols);
}

Color DistributionLineColor(const DistributionsPicture& p, const DistributionsStyle& s, int series,
                            bool bw) {
  return SeriesColor(p, s, series, bw, s.Options->ColorDistributionsLines);
}

DistributionsPicture LayoutDistributions(DistributionsData& data, const PlotRange& range,
                                         bool subRange, bool swapped, int width, int height,
                                         const DistributionsStyle& style) {
  // Besides returning the picture, the layout sets Visible on the data's points. Drawing, labels
  // and hit testing read that flag, so a layout must follow each rebuild of the points or change
  // of range. When there is nothing to plot, p returns early with a Message and without a layout.
  DistributionsPicture p;
  const model::TDistributionsPlotOptions& o = *style.Options;
  const Color fg = ForegroundColor(GraphBackgroundOf(o.GraphColor));
  p.HorizontalValue = swapped ? 1 : 0;
  p.VerticalValue = swapped ? 0 : 1;
  // L1, L2: what is drawn.
  p.LabelsOn = o.DistributionsLabels;
  p.PointsOn = o.DistributionsPoints;
  if (!p.LabelsOn && !p.PointsOn && !o.DistributionsLines) {
    p.Message = std::string(kNothingToPlot) + kNothingChecked;
    return p;
  }
  // L3: the visible points, their extent and the largest label.
  const Font labelFont = FontOf(style, kDistFontRowLabels, fg);
  float minX = kNoMin, maxX = kNoMax, minY = kNoMin, maxY = kNoMax;
  int nonMissing = 0, visible = 0, labelWidth = 0, labelHeight = 0;
  const int h = p.HorizontalValue, v = p.VerticalValue;
  for (DistributionPoint& pt : data.MutablePoints()) {
    // A missing point is passed over with its Visible flag as it was, which is why the readers of
    // the flag test Missing first.
    if (pt.Missing) continue;
    ++nonMissing;
    const float x = ValueOf(pt, h), y = ValueOf(pt, v);
    // The range is indexed by data value, not by screen axis, so the same range holds for a
    // swapped plot. Points on the limits are kept.
    pt.Visible = !subRange || (x >= range.Min[std::size_t(h)] && x <= range.Max[std::size_t(h)] &&
                               y >= range.Min[std::size_t(v)] && y <= range.Max[std::size_t(v)]);
    if (!pt.Visible) continue;
    ++visible;
    Size label{};
    if (p.LabelsOn) {
      // The label text is keyed by point number, which is found here from the element's address.
      // That needs Points() and MutablePoints() to refer to the same storage.
      const int i = static_cast<int>(&pt - data.Points().data());
      label = style.Measurer->textExtent(labelFont, style.PixelsPerInch,
                                         DistributionLabelText(style, data, i));
      labelHeight = std::max(labelHeight, label.cy);
    }
    // The comparison takes in ties, so points sharing the greatest horizontal value compete for
    // the label room on the right: widths 20 and 30 at the same x reserve 30.
    if (x >= maxX) {
      maxX = x;
      labelWidth = std::max(labelWidth, label.cx);
    }
    minX = std::min(minX, x);
    maxY = std::max(maxY, y);
    minY = std::min(minY, y);
  }
  // L4.
  if (nonMissing < 2) {
    p.Message = std::string(kNothingToPlot) + kTooManyMissing;
    return p;
  }
  if (visible < 2) {
    p.Message = std::string(kNothingToPlot) + kRangeExcludes;
    return p;
  }
  // L5: a user range wider than the data widens the axes.
  if (subRange) {
    // The visible points already lie inside the range, so the axes end at its limits: points from
    // 20 to 80 under a range of 0 to 100 give an axis of 0 to 100.
    minX = std::min(minX, range.Min[std::size_t(h)]);
    maxX = std::max(maxX, range.Max[std::size_t(h)]);
    minY = std::min(minY, range.Min[std::size_t(v)]);
    maxY = std::max(maxY, range.Max[std::size_t(v)]);
  }
  // Coding applies only while several distributions can be plotted together, and the legend below
  // is shown only for a coded plot.
  p.Coded = data.PlotAll() && (o.ColorCode || o.SymbolCode);
  XYInputs& in = p.In;
  in.MinX = minX;
  in.MaxX = maxX;
  in.MinY = minY;
  in.MaxY = maxY;
  // The means trade places with the axes. They come from the data as a whole, so points outside a
  // user range still count in them.
  in.MeanX = swapped ? data.MeanY() : data.MeanX();
  in.MeanY = swapped ? data.MeanX() : data.MeanY();
  in.LabelsOn = p.LabelsOn;
  in.LabelRight = labelWidth;
  in.LabelTop = labelHeight;
  in.ClientWidth = width;
  in.ClientHeight = height;
  in.ToolbarHeight = 0;
  in.Title = data.Title();
  in.XTitle = data.AxisTitles[std::size_t(h)];
  in.YTitle = data.AxisTitles[std::size_t(v)];
  in.Legend.Shown = o.Legend.ShowLegend && p.Coded;
  in.Legend.FrameWeight = o.Legend.ShowLegendFrame ? o.Legend.WeightLegendFrame : 0;
  in.Legend.Title = data.VerticalAxisTitle();
  in.Legend.Entries = data.SeriesNames();
  // The replacement texts have to be in place before LayoutXYPlot, which receives them as input.
  // The axis title texts are keyed by data value, so an edited title follows its values when the
  // axes are swapped.
  if (style.LabelText) {
    in.Title = style.LabelText(kDistLabelTitle, in.Title);
    in.XTitle = style.LabelText(kDistLabelValueName + h, in.XTitle);
    in.YTitle = style.LabelText(kDistLabelValueName + v, in.YTitle);
    in.Legend.Title = style.LabelText(kDistLabelLegendTitle, in.Legend.Title);
    for (std::size_t i = 0; i < in.Legend.Entries.size(); ++i)
      in.Legend.Entries[i] = style.LabelText(kDistLabelLegendFirst + int(i), in.Legend.Entries[i]);
  }
  XYStyle& s = p.Style;
  SetXYFrameStyle(s, o);
  s.SymbolSize = p.PointsOn ? SymbolSizeOf(o) : 0;
  s.TitleFont = FontOf(style, kDistFontTitle, fg);
  s.AxisTitleFont = FontOf(style, kDistFontAxisTitles, fg);
  s.TickFont = FontOf(style, kDistFontTicks, fg);
  s.LegendFont = FontOf(style, kDistFontLegend, fg);
  s.Measurer = style.Measurer;
  s.PixelsPerInch = style.PixelsPerInch;
  s.LegendGap = kLegendGap;
  p.L = LayoutXYPlot(in, s);
  p.Valid = p.L.Valid;
  // Offsets are added to the finished layout, so moving a title does not resize the plot. Unlike
  // their texts, the axis titles' offsets are keyed by screen axis and stay put when the axes are
  // swapped.
  if (p.Valid && style.LabelOffset) {
    XYLayout& L = p.L;
    L.TitleLabel = Moved(L.TitleLabel, style.LabelOffset(kDistLabelTitle));
    L.XTitleLabel = Moved(L.XTitleLabel, style.LabelOffset(kDistLabelXTitle));
    L.YTitleLabel = Moved(L.YTitleLabel, style.LabelOffset(kDistLabelYTitle));
    // One offset moves the legend's box, title and captions, which keeps them together.
    const Point d = style.LabelOffset(kDistLabelLegend);
    L.Legend = Moved(L.Legend, d);
    L.LegendTitleLabel = Moved(L.LegendTitleLabel, d);
    for (Rect& r : L.LegendLabels) r = Moved(r, d);
  }
  return p;
}

std::vector<int> DistributionPointsAt(const DistributionsPicture& p, const DistributionsData& data,
                                      const DistributionsStyle& style, Point client) {
  std::vector<int> hit;
  if (!p.Valid || !p.PointsOn) return hit;
  // The reach is a square around the symbol's centre, one pixel beyond the size: size 6 accepts up
  // to 7 pixels each way. Overlapping points are all returned, in point order.
  const int reach = SymbolSizeOf(*style.Options) + 1;
  const std::vector<DistributionPoint>& points = data.Points();
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (points[i].Missing || !points[i].Visible) continue;
    const Point at = DistributionPixel(p, points[i]);
    if (std::abs(at.x - client.x) <= reach && std::abs(at.y - client.y) <= reach)
      hit.push_back(static_cast<int>(i));
  }
  return hit;
}

Point DistributionPixel(const DistributionsPicture& p, const DistributionPoint& pt) {
  // The layout's Pixel counts from the plot box's corner. Adding the box gives client coordinates,
  // while DrawDistributions uses Pixel directly because its canvas is already shifted.
  const Point q = p.L.Pixel(ValueOf(pt, p.HorizontalValue), ValueOf(pt, p.VerticalValue));
  return {q.x + p.L.Box.left, q.y + p.L.Box.top};
}

bool DistributionLabelShown(const DistributionsPicture& p, const DistributionPoint& pt) {
  // LabelShown adds a label to a single point while the general labels are off, but it cannot
  // bring up a missing or out-of-range point.
  return p.Valid && !pt.Missing && pt.Visible && (p.LabelsOn || pt.LabelShown);
}

std::string DistributionLabelText(const DistributionsStyle& style, const DistributionsData& data,
                                  int i) {
  const std::string name = text::toUtf8(data.Points()[static_cast<std::size_t>(i)].Name);
  // The key is the point's place in the whole list, so with several series plotted one record has
  // a separate label text in each.
  return style.LabelText ? style.LabelText(kDistLabelPointFirst + i, name) : name;
}

Rect DistributionLabelBox(const DistributionsPicture& p, const DistributionsStyle& style,
                          const DistributionsData& data, int i) {
  const model::TDistributionsPlotOptions& o = *style.Options;
  // The font is only measured here, so its colour is left at the default. The box returned is in
  // client coordinates.
  const Font font = FontOf(style, kDistFontRowLabels, {});
  const Size extent =
      style.Measurer->textExtent(font, style.PixelsPerInch, DistributionLabelText(style, data, i));
  const Point drag = style.LabelOffset ? style.LabelOffset(kDistLabelPointFirst + i) : Point{};
  const Point at =
      XYPointLabelTopLeft(DistributionPixel(p, data.Points()[static_cast<std::size_t>(i)]),
                          p.PointsOn, SymbolSizeOf(o), 0, drag, extent);
  return {at.x, at.y, at.x + extent.cx, at.y + extent.cy};
}

void DrawDistributions(Canvas& c, const DistributionsData& data, const DistributionsPicture& p,
                       const DistributionsStyle& style, bool bw, bool printing) {
  // Later parts cover earlier ones: frame, lines, symbols, point labels, titles, then the legend.
  // The point flags must come from the layout that made p.
  if (!p.Valid) return;
  const model::TDistributionsPlotOptions& o = *style.Options;
  const GraphBackground bg = GraphBackgroundOf(o.GraphColor);
  const Color fg = ForegroundColor(bg);
  const XYLayout& L = p.L;
  const BoxOrigin origin(c, {L.Box.left, L.Box.top});
  DrawXYFrameAndTicks(c, L, p.Style, fg, printing);
  const auto pixel = [&](const DistributionPoint& pt) {
    return L.Pixel(ValueOf(pt, p.HorizontalValue), ValueOf(pt, p.VerticalValue));
  };
  // Lines: one polyline per distribution in record order, over missing and hidden points.
  if (o.DistributionsLines) {
    // No series is numbered -1, so the first drawable point starts a line with its own pen. The
    // same test starts a new line at each change of series, even when the first records of a
    // series are missing.
    int series = -1;
    for (const DistributionPoint& pt : data.Points()) {
      if (pt.Missing || !pt.Visible) continue;
      if (pt.Series == series) {
        c.lineTo(pixel(pt));
      } else {
        series = pt.Series;
        c.setPen({DistributionLineColor(p, style, series, bw), o.WeightLines, PenStyle::Solid});
        c.moveTo(pixel(pt));
      }
    }
  }
  const int size = SymbolSizeOf(o);
  if (p.PointsOn)
    for (const DistributionPoint& pt : data.Points())
      if (!pt.Missing && pt.Visible)
        DrawSymbol(c, pixel(pt), DistributionSymbol(p, style, pt.Series),
                   DistributionColor(p, style, pt.Series, bw), size);
  {
    c.setFont(FontOf(style, kDistFontRowLabels, fg));
    c.setBrush({c.brush().color, BrushStyle::Clear});
    const std::vector<DistributionPoint>& points = data.Points();
    // The loop runs even with the general labels off, because single points may have theirs shown.
    for (std::size_t i = 0; i < points.size(); ++i) {
      if (!DistributionLabelShown(p, points[i])) continue;
      const int k = static_cast<int>(i);
      const Rect r = DistributionLabelBox(p, style, data, k);
      c.textOut({r.left - L.Box.left, r.top - L.Box.top}, DistributionLabelText(style, data, k));
    }
  }
  DrawXYTitles(c, L, p.Style, p.In);
  if (!L.LegendShown) return;
  // The legend: background, frame, one symbol (or a short line) and caption per distribution.
  const Rect box{L.Legend.left - L.Box.left, L.Legend.top - L.Box.top, L.Legend.right - L.Box.left,
                 L.Legend.bottom - L.Box.top};
  if (!o.Legend.TransparentLegends) c.fillRect(box, BackgroundColor(bg));
  if (o.Legend.ShowLegendFrame) {
    // The frame is four filled bars instead of a thick pen. At weight 2 in a box from 0 to 100,
    // the left bar spans 0 to 2, the right one 98 to 100, and the top and bottom run from 1 to 99
    // to overlap both.
    const int f = o.Legend.WeightLegendFrame + (printing ? 1 : 0);
    c.setPen({fg, 0, PenStyle::Solid});
    c.setBrush({fg, BrushStyle::Solid});
    c.rectangle({box.left, box.top, box.left + f, box.bottom});
    c.rectangle({box.left + f - 1, box.top, box.right - f + 1, box.top + f});
    c.rectangle({box.left + f - 1, box.bottom - f, box.right - f + 1, box.bottom});
    c.rectangle({box.right - f, box.top, box.right, box.bottom});
  }
  const int x = box.left + L.LegendTextColumn;
  for (std::size_t i = 0; i < L.LegendLabels.size(); ++i) {
    const Rect& r = L.LegendLabels[i];
    // The sample is centred on its caption's row and brought from client to box coordinates: a top
    // of 50, height of 14 and box top of 30 give 50 + 7 - 30 = 27.
    const int y = r.top + r.height() / 2 - L.Box.top;
    const int series = static_cast<int>(i);
    if (p.PointsOn) {
      DrawSymbol(c, {x, y}, DistributionSymbol(p, style, series),
                 DistributionColor(p, style, series, bw), size);
    } else {
      // Without points, a line sample as wide as a symbol's reach stands in: size 6 runs from x -
      // 7 to x + 7. The size comes from the options, since the layout's own symbol size is 0 in
      // this case.
      c.setPen({DistributionLineColor(p, style, series, bw), o.WeightLines, PenStyle::Solid});
      c.moveTo({x - size - 1, y});
      c.lineTo({x + size + 1, y});
    }
  }
  c.setFont(FontOf(style, kDistFontLegend, fg));
  c.setBrush({c.brush().color, BrushStyle::Clear});
  c.textOut({L.LegendTitleLabel.left - L.Box.left, L.LegendTitleLabel.top - L.Box.top},
            p.In.Legend.Title);
  for (std::size_t i = 0; i < L.LegendLabels.size() && i < p.In.Legend.Entries.size(); ++i)
    c.textOut({L.LegendLabels[i].left - L.Box.left, L.LegendLabels[i].top - L.Box.top},
              p.In.Legend.Entries[i]);
}

}  // namespace fw::graph
