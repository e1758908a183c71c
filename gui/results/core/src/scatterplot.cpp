// The scatterplot picture: points, jitter, layout and drawing.
#include "fenwix/resultcore/scatterplot.h"

#include <algorithm>
#include <cmath>

#include "fenwix/graph/legend.h"
#include "fenwix/graph/primitives.h"
#include "fenwix/graph/ticks.h"

namespace fw::resultcore {

namespace {

// Just under the largest float. The extent searches start from +kHuge and -kHuge, so the first
// value compared replaces both.
constexpr float kHuge = 3.4e38f;
// Counted in bytes, since SetPoints cuts the encoded name and not its characters.
constexpr std::size_t kNameLength = 8;

// Summed in double: values near the largest single-precision value still average.
float meanOf(const std::vector<float>& v) {
  // Without this an empty list would divide 0 by 0 and give NaN as the mean.
  if (v.empty()) return 0;
  double sum = 0;
  for (float x : v) sum += x;
  return static_cast<float>(sum / double(v.size()));
}

// Both ends belong to the range, and NaN is outside it. The slot is the variable's index in Value,
// not a screen axis.
bool within(float v, const graph::PlotRange& r, int slot) {
  return v >= r.Min[std::size_t(slot)] && v <= r.Max[std::size_t(slot)];
}

}  // namespace

graph::GraphBackground ScatterBackground(const model::TScatterplotOptions& o) {
  return graph::GraphBackgroundOf(o.GraphColor);
}

// Takes as many points as the shortest of the three lists has. Stored captions go as well, so
// Caption falls back to the names given here.
void ScatterplotView::SetPoints(const text::SheetTexts& names, const std::vector<float>& x,
                                const std::vector<float>& y, const std::string& xName,
                                const std::string& yName) {
  points_.clear();
  captionTexts_.clear();
  const std::size_t n = std::min({names.size(), x.size(), y.size()});
  for (std::size_t i = 0; i < n; ++i) {
    ScatterPoint p;
    p.Name = text::SheetText::fromBytes(names[i].bytes().substr(0, kNameLength));
    p.Value = {x[i], y[i]};
    // Without jitter a point is plotted at its value; Layout rewrites this field at every run.
    p.Plotted = p.Value;
    points_.push_back(std::move(p));
  }
  means_ = {meanOf(x), meanOf(y)};
  captions_ = {xName, yName};
  // The old layout does not fit the new points. Until the next Layout, ScreenLabels and PointsHit
  // return nothing and PaintAndDraw draws nothing.
  laidOut_ = false;
}

// Replaces one variable and keeps the points and their names. A wrong count or a slot other than 0
// or 1 returns false before anything changes. Plotted still holds the old positions, so the new
// values show only after another Layout.
bool ScatterplotView::SetSlot(int slot, const std::vector<float>& values, const std::string& name) {
  if (values.size() != points_.size() || slot < 0 || slot > 1) return false;
  for (std::size_t i = 0; i < values.size(); ++i) points_[i].Value[std::size_t(slot)] = values[i];
  means_[std::size_t(slot)] = meanOf(values);
  captions_[std::size_t(slot)] = name;
  return true;
}

void ScatterplotView::Clear() {
  points_.clear();
  captionTexts_.clear();
  labelsAssigned_ = false;
  laidOut_ = false;
}

// The index must be that of an existing point. With 3 caption texts and 5 points, points 3 and 4
// show their names.
const text::SheetText& ScatterplotView::Caption(int i) const {
  const std::size_t k = std::size_t(i);
  return k < captionTexts_.size() ? captionTexts_[k] : points_[k].Name;
}

// A typed text is stored under the point's index, so it belongs to the position in the list and
// not to the name.
std::string ScatterplotView::LabelText(int i) const {
  const std::string shown = text::toUtf8(Caption(i));
  return style_.Edits ? style_.Edits->Text(kScatterLabelPointFirst + i, shown) : shown;
}

// LabelShown shows the label of a single point even while labels are off for the plot. A point
// hidden by the range or by jitter shows none.
bool ScatterplotView::LabelOnScreen(int i) const {
  const ScatterPoint& p = points_[std::size_t(i)];
  return laidOut_ && p.Visible && (showLabels_ || p.LabelShown);
}

// The box is relative to the corner of layout_.Box, as PointPixel is. Painting uses it as it
// stands; ScreenLabels shifts it to window coordinates.
graph::Rect ScatterplotView::PointLabelBox(int i, const graph::Font& font) const {
  const graph::Size size = style_.Measurer->textExtent(font, style_.PixelsPerInch, LabelText(i));
  const graph::Point drag =
      style_.Edits ? style_.Edits->Offset(kScatterLabelPointFirst + i) : graph::Point{};
  // The symbol size is the remainder by 32, so a SymbolsRow of 35 gives size 3. Hit testing and
  // painting must use the same remainder.
  const int z = style_.Options->SymbolsRow % 32;
  const graph::Point at = graph::XYPointLabelTopLeft(PointPixel(i), showSymbols_, z,
                                                     points_[std::size_t(i)].LabelDX, drag, size);
  return {at.x, at.y, at.x + size.cx, at.y + size.cy};
}

float ScatterplotView::Uniform() {
  // 24 random bits: a single-precision value in [0, 1).
  return float(random_() >> 8) / 16777216.0f;
}

graph::Font ScatterplotView::FontOf(int index, graph::Color fg) const {
  return graph::ToCanvasFont((*style_.Fonts)[std::size_t(index)], fg);
}

// Returns a message when there is nothing to plot, otherwise an empty string. Empty also comes
// back when points, options, fonts or measurer are missing, so it does not prove that a picture
// exists; laidOut_ tells that.
std::string ScatterplotView::Layout(int clientWidth, int clientHeight,
                                    const ScatterplotStyle& style, const graph::PlotRange& range,
                                    bool subRange, const ScatterLegend& legend,
                                    const std::string& title) {
  if (points_.empty() || !style.Options || !style.Fonts || !style.Measurer) return {};
  const model::TScatterplotOptions& o = *style.Options;
  // Stored before the measuring loop, because LabelText reads the typed texts through style_.
  style_ = style;
  const int xs = XSlot(), ys = YSlot();

  // 1-2. What is drawn.
  const bool labels = o.LabelPointsRow && labelsAssigned_;
  const bool symbols = o.PlotPointsRow;
  if (!labels && !symbols) return std::string(kNothingToPlot) + kNothingShownMsg;

  // 3. The extent of the visible points and the room their labels need.
  const graph::Font labelFont = graph::ToCanvasFont((*style.Fonts)[kScatterPointLabels], {});
  float minX = kHuge, maxX = -kHuge, minY = kHuge, maxY = -kHuge;
  int L = 0, R = 0, T = 0, visible = 0;
  for (std::size_t i = 0; i < points_.size(); ++i) {
    ScatterPoint& p = points_[i];
    const float h = p.Value[std::size_t(xs)], v = p.Value[std::size_t(ys)];
    // Decided afresh from the true values at each layout, so a point that jitter hid last time
    // gets another chance.
    p.Visible = !subRange || (within(h, range, xs) && within(v, range, ys));
    if (!p.Visible) continue;
    ++visible;
    graph::Size label;
    if (labels) {
      label = style.Measurer->textExtent(labelFont, style.PixelsPerInch, LabelText(int(i)));
      // The tallest label of all visible points counts, not just that of the topmost one.
      T = std::max(T, label.cy);
    }
    // R collects the label width of each point that is rightmost so far. It covers the final
    // rightmost label but can be wider: values 1 and then 5 with labels 40 and 20 wide leave R at
    // 40.
    if (h >= maxX) {
      maxX = h;
      if (labels) R = std::max(R, label.cx);
    }
    // Points left of the mean carry their own label width as LabelDX, which PointLabelBox passes
    // on to place the label. A point exactly on the mean counts as right of it.
    if (labels && o.QuadrantLabeling && h < means_[std::size_t(xs)]) {
      p.LabelDX = label.cx;
      if (h <= minX) L = std::max(L, label.cx);
    } else {
      p.LabelDX = 0;
    }
    minX = std::min(minX, h);
    maxY = std::max(maxY, v);
    minY = std::min(minY, v);
  }
  // 4.
  if (visible <= 1) return std::string(kNothingToPlot) + kRangeExcludesMsg;

  // 5. A user range widens the axes where it reaches further.
  if (subRange) {
    // Visible points all lie inside the range here, so the axes end up at its limits: points from
    // 2 to 8 in a range of 0 to 10 give axes from 0 to 10.
    maxX = std::max(maxX, range.Max[std::size_t(xs)]);
    minX = std::min(minX, range.Min[std::size_t(xs)]);
    maxY = std::max(maxY, range.Max[std::size_t(ys)]);
    minY = std::min(minY, range.Min[std::size_t(ys)]);
  }
  // In double: two valid values can lie further apart than single precision reaches.
  double rangeX = graph::KeepSingle(double(maxX) - minX),
         rangeY = graph::KeepSingle(double(maxY) - minY);

  // 6. Jitter: an amplitude of a percentage of the axis's range (of the other axis's when
  // that is empty), new offsets for every point at every layout.
  const auto jitter = [&](bool on, int slot, int percent, float& lo, float& hi, double& own,
                          double other) {
    if (!on) {
      // Needed after jitter is switched off, or the offsets of the previous layout would stay.
      for (ScatterPoint& p : points_) p.Plotted[std::size_t(slot)] = p.Value[std::size_t(slot)];
      return;
    }
    // In double: a percentage of a range near the top of single precision overflows.
    float a = static_cast<float>(percent * 0.01 * own);
    // All values are equal on this axis. If the other range is empty too, the amplitude stays 0
    // and no point moves.
    if (a == 0) a = static_cast<float>(percent * 0.01 * other);
    // Half the amplitude on each side keeps the outermost points on the axis wherever they land.
    hi += a / 2;
    lo -= a / 2;
    own = graph::KeepSingle(double(hi) - lo);
    for (ScatterPoint& p : points_) {
      const float u = Uniform();
      p.Plotted[std::size_t(slot)] = (u - 0.5f) * a + p.Value[std::size_t(slot)];
      // The axis now reaches beyond the user's range, so a point pushed out of that range has to
      // be hidden explicitly.
      if (subRange && !within(p.Plotted[std::size_t(slot)], range, slot)) p.Visible = false;
    }
  };
  // The x axis goes first, and the y call sees its widened range. An empty y range beside an x
  // range grown from 50 to 55 gets 10 percent of 55, that is 5.5.
  jitter(jitter_[0], xs, o.XJitteringPercent, minX, maxX, rangeX, rangeY);
  jitter(jitter_[1], ys, o.YJitteringPercent, minY, maxY, rangeY, rangeX);

  // 7-15. The x-y layout.
  const graph::GraphBackground bg = ScatterBackground(o);
  const graph::Color fg = graph::ForegroundColor(bg);
  graph::XYStyle& s = xyStyle_;
  graph::SetXYFrameStyle(s, o);
  s.SymbolSize = symbols ? o.SymbolsRow % 32 : 0;
  s.TitleFont = FontOf(kScatterTitle, fg);
  s.AxisTitleFont = FontOf(kScatterAxisTitles, fg);
  s.TickFont = FontOf(kScatterTickLabels, fg);
  s.LegendFont = FontOf(kScatterLegend, fg);
  s.Measurer = style.Measurer;
  s.PixelsPerInch = style.PixelsPerInch;
  s.LegendGap = 12;

  // Kept as a member because ScreenLabels and PaintAndDraw read the title texts from it later.
  graph::XYInputs& in = inputs_;
  in = {};
  in.MinX = minX;
  in.MaxX = maxX;
  in.MinY = minY;
  in.MaxY = maxY;
  // The means cover points outside the range too and ignore jitter.
  in.MeanX = means_[std::size_t(xs)];
  in.MeanY = means_[std::size_t(ys)];
  in.LabelsOn = labels;
  in.LabelRight = R;
  in.LabelTop = T;
  in.LabelLeft = L;
  in.ClientWidth = clientWidth;
  in.ClientHeight = clientHeight;
  in.ToolbarHeight = style.ToolbarHeight;
  // The typed title goes into the layout, so the room reserved fits the text really shown.
  in.Title = style.Edits ? style.Edits->Text(kScatterLabelTitle, title) : title;
  in.XTitle = captions_[std::size_t(xs)];
  in.YTitle = captions_[std::size_t(ys)];
  in.Legend.Shown = o.Legend.ShowLegend && (o.SymbolCode || o.ColorCode) && legend.Present;
  in.Legend.FrameWeight = o.Legend.ShowLegendFrame ? o.Legend.WeightLegendFrame : 0;
  in.Legend.Title = text::toUtf8(legend.Title);
  in.Legend.Entries = legend.Entries;
  layout_ = graph::LayoutXYPlot(in, s);
  // The starting point for every later move. Offsets are running totals, so adding them to boxes
  // already moved would count earlier drags twice.
  unmoved_ = layout_;
  showLabels_ = labels;
  showSymbols_ = symbols;
  // Must be set before MoveLabels, which does nothing while it is false.
  laidOut_ = layout_.Valid;
  if (style.Edits) MoveLabels(*style.Edits);
  return {};
}

// Applies the offsets to the finished layout, so a drag needs no new Layout, which would draw new
// jitter and make the points jump. Point labels are not handled here: PointLabelBox adds their
// offsets itself.
void ScatterplotView::MoveLabels(const LabelEdits& edits) {
  if (!laidOut_) return;
  layout_.TitleLabel = Moved(unmoved_.TitleLabel, edits.Offset(kScatterLabelTitle));
  layout_.XTitleLabel = Moved(unmoved_.XTitleLabel, edits.Offset(kScatterLabelXTitle));
  layout_.YTitleLabel = Moved(unmoved_.YTitleLabel, edits.Offset(kScatterLabelYTitle));
  // One offset serves frame, title and entries, so the legend moves as a whole.
  const graph::Point d = edits.Offset(kScatterLabelLegend);
  layout_.Legend = Moved(unmoved_.Legend, d);
  layout_.LegendTitleLabel = Moved(unmoved_.LegendTitleLabel, d);
  for (std::size_t k = 0; k < layout_.LegendLabels.size(); ++k)
    layout_.LegendLabels[k] = Moved(unmoved_.LegendLabels[k], d);
}

// The order matters to LabelAt, which searches from the end: where boxes overlap, a point label
// wins over the legend and the titles.
std::vector<ScreenLabel> ScatterplotView::ScreenLabels() const {
  std::vector<ScreenLabel> out;
  if (!laidOut_) return out;
  if (xyStyle_.GraphTitle)
    out.push_back(
        {kScatterLabelTitle, kScatterLabelTitle, layout_.TitleLabel, true, inputs_.Title});
  // The axis titles name the variables shown: they move, their texts follow the lists.
  if (xyStyle_.AxisTitles) {
    out.push_back(
        {kScatterLabelXTitle, kScatterLabelXTitle, layout_.XTitleLabel, false, inputs_.XTitle});
    out.push_back(
        {kScatterLabelYTitle, kScatterLabelYTitle, layout_.YTitleLabel, false, inputs_.YTitle});
  }
  if (layout_.LegendShown)
    out.push_back({kScatterLabelLegend, kScatterLabelLegend, layout_.Legend, false, {}});
  // The font only serves to measure here, so its colour does not matter.
  const graph::Font font = FontOf(kScatterPointLabels, {});
  for (int i = 0; i < int(points_.size()); ++i) {
    if (!LabelOnScreen(i)) continue;
    const int id = kScatterLabelPointFirst + i;
    out.push_back({id, id, Moved(PointLabelBox(i, font), {layout_.Box.left, layout_.Box.top}), true,
                   LabelText(i)});
  }
  return out;
}

// Uses the jittered position, so symbols, labels and hits agree.
graph::Point ScatterplotView::PointPixel(int i) const {
  const ScatterPoint& p = points_[std::size_t(i)];
  return layout_.Pixel(p.Plotted[std::size_t(XSlot())], p.Plotted[std::size_t(YSlot())]);
}

// The position must be relative to the corner of layout_.Box. Overlapping points are all returned,
// in index order.
std::vector<int> ScatterplotView::PointsHit(graph::Point at) const {
  std::vector<int> hit;
  if (!laidOut_ || !showSymbols_) return hit;
  // One pixel of tolerance beyond the symbol size: size 4 accepts up to 5 pixels in each
  // direction.
  const int d = style_.Options->SymbolsRow % 32 + 1;
  for (std::size_t i = 0; i < points_.size(); ++i) {
    if (!points_[i].Visible) continue;
    const graph::Point p = PointPixel(int(i));
    if (std::abs(p.x - at.x) <= d && std::abs(p.y - at.y) <= d) hit.push_back(int(i));
  }
  return hit;
}

void ScatterplotView::PaintAndDraw(graph::Canvas& c, bool bw, bool printing,
                                   const graph::GraphKit& kit, const ScatterLegend& legend) const {
  // After a successful Layout the options and fonts in style_ are set, so they are used below
  // without further checks.
  if (!laidOut_ || points_.empty()) return;
  const model::TScatterplotOptions& o = *style_.Options;
  const graph::GraphBackground bg = ScatterBackground(o);
  const graph::Color fg = graph::ForegroundColor(bg);
  const int z = o.SymbolsRow % 32;
  const graph::Font labelFont = FontOf(kScatterPointLabels, fg);
  for (std::size_t i = 0; i < points_.size(); ++i) {
    const ScatterPoint& p = points_[i];
    if (!p.Visible) continue;
    const graph::Point at = PointPixel(int(i));
    if (showSymbols_)
      graph::DrawSymbol(c, at, kit.PointSymbol(int(i)), kit.PointColor(int(i), bw), z);
    if (!LabelOnScreen(int(i))) continue;
    const graph::Rect label = PointLabelBox(int(i), labelFont);
    c.setFont(labelFont);
    c.setBrush({fg, graph::BrushStyle::Clear});
    c.textOut({label.left, label.top}, LabelText(int(i)));
  }
  graph::DrawXYFrameAndTicks(c, layout_, xyStyle_, fg, printing);
  graph::DrawXYTitles(c, layout_, xyStyle_, inputs_);
  if (!layout_.LegendShown) return;
  graph::LegendLayout l;
  l.legend = layout_.Legend;
  // The legend box is in window coordinates while the canvas works from the plot box's corner; the
  // difference is the origin.
  l.origin = {layout_.Legend.left - layout_.Box.left, layout_.Legend.top - layout_.Box.top};
  l.showFrame = o.Legend.ShowLegendFrame;
  l.frameWeight = o.Legend.WeightLegendFrame + (printing ? 1 : 0);
  l.transparent = o.Legend.TransparentLegends;
  l.symbolX = layout_.LegendTextColumn;
  l.symbolSize = z;
  l.title = {layout_.LegendTitleLabel, text::toUtf8(legend.Title)};
  // The boxes come from Layout but the entries from this call, so the shorter list sets the limit.
  // An entry without a first row uses row 0.
  for (std::size_t k = 0; k < layout_.LegendLabels.size() && k < legend.Entries.size(); ++k)
    l.entries.push_back({{layout_.LegendLabels[k], legend.Entries[k]},
                         k < legend.FirstRows.size() ? legend.FirstRows[k] : 0});
  l.exporting = true;
  l.font = FontOf(kScatterLegend, fg);
  graph::DrawLegend(c, l, kit, bw);
}

// Row 0 describes the horizontal axis and row 1 the vertical one, so names and slots trade places
// together when the axes are swapped. The extents come from the true values of all points, hidden
// ones included.
graph::RangeGrid ScatterplotView::RangeGridRows(const std::string& xListName,
                                                const std::string& yListName) const {
  graph::RangeGrid g;
  const int xs = XSlot(), ys = YSlot();
  g.Slots = {xs, ys};
  g.Rows[0].Name = swapped_ ? yListName : xListName;
  g.Rows[1].Name = swapped_ ? xListName : yListName;
  for (int r = 0; r < 2; ++r) {
    const std::size_t slot = std::size_t(g.Slots[std::size_t(r)]);
    // Without points these values remain, and DataMin is then greater than DataMax.
    float lo = kHuge, hi = -kHuge;
    for (const ScatterPoint& p : points_) {
      lo = std::min(lo, p.Value[slot]);
      hi = std::max(hi, p.Value[slot]);
    }
    g.Rows[std::size_t(r)].DataMin = lo;
    g.Rows[std::size_t(r)].DataMax = hi;
  }
  return g;
}

}  // namespace fw::resultcore
