/*
 * Draws stress against the number of dimensions, with the spread of randomized runs, axes, titles
 * and a movable legend. SetCurves stores the data and its highest stress, Layout turns them with a
 * style and a picture size into pixel positions in layout_, and the painting methods and
 * ScreenLabels only read those. New or cleared data empties layout_, so Layout must run again
 * first; until then painting does nothing and no labels are reported. Layout also writes the
 * rounded axis top back into scaleMax_.
 */
#include "fenwix/resultcore/stress_plot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "fenwix/graph/number_format.h"
#include "fenwix/graph/primitives.h"
#include "fenwix/graph/scatter_layout.h"
#include "fenwix/graph/ticks.h"
#include "fenwix/resultcore/legend_box.h"
#include "view_parts.h"

namespace fw::resultcore {

namespace {

using graph::Canvas;
using graph::Color;
using graph::Point;
using parts::kGap;
using parts::kTickLength;

// Pixels in the legend's line sample. The width of the real data's column and the drawn line both
// use it, so they stay in step.
constexpr int kRealSampleLength = 20;
// Indexes into kLegendTexts and LegendLabels, and offsets from kStressLabelLegendFirst, under
// which edited texts are looked up. Both lists must keep the same order.
enum : std::size_t { kRealData = 0, kRandomizedData, kMaximum, kMean, kMinimum };
constexpr auto kLegendTexts =
    std::to_array<const char*>({"Real Data", "Randomized Data", "Maximum", "Mean", "Minimum"});

// Halves to even; a value beyond any picture (a stress far above a top the user lowered)
// is held at a distance the canvas still draws.
int RoundHeld(double v) {
  constexpr double kFar = 1e7;
  // The clamp comes before the cast, as converting a double outside the range of int is undefined.
  // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
  return static_cast<int>(std::nearbyint(std::clamp(v, -kFar, kFar)));
}

// The tops up to which the ticks step by 2, 5 or 10: every stress an NMS run writes
// (a percentage) lies below it.
constexpr double kPercentTop = 100;
// Above it the step is 1, 2 or 5 times a power of ten, at most this many to the top.
constexpr int kMostIntervals = 10;
// Tick texts are whole numbers up to here, beyond in the scales' exponent form.
constexpr double kWholeTextLimit = 1e7;

graph::PenStyle PenStyleOf(int style) {
  // A style number outside 0 to 4 falls back to a solid line instead of being cast.
  return style >= 0 && style <= 4 ? static_cast<graph::PenStyle>(style) : graph::PenStyle::Solid;
}

}  // namespace

double StressTickStep(double scaleMax) {
  // The negated comparison lets NaN land here too, where it gets 2. A top of 62 steps by 10, one
  // of 37 by 5 and one of 12 by 2.
  if (!(scaleMax > kPercentTop) || !std::isfinite(scaleMax))
    return scaleMax >= 40 ? 10 : scaleMax >= 15 ? 5 : 2;
  // In double: a top near 3.4e38 and its steps overflow no integer and no float.
  double decade = std::pow(10.0, std::floor(std::log10(scaleMax / kMostIntervals)));
  // For 250 the decade is 10: steps of 10 and 20 would need 25 and 12.5 intervals, so 50 is taken
  // with 5. For 700 even 50 is too fine, and the next decade gives 100.
  for (;; decade *= 10)
    for (const double m : {1.0, 2.0, 5.0})
      if (scaleMax / (m * decade) <= kMostIntervals) return m * decade;
}

std::string StressTickText(double value) {
  // The steps are whole numbers, so rounding a multiple of one loses nothing. Exactly 1e7 already
  // takes the exponent form.
  if (std::fabs(value) < kWholeTextLimit) return std::to_string(std::llround(value));
  return graph::FormatFloat("#.#E+00", value);
}

void StressPlotView::SetCurves(stress::StressCurves curves) {
  curves_ = std::move(curves);
  loaded_ = true;
  // Without randomized runs the real maximum stands in, and MaxRandomizedStress is not read.
  maxRandomized_ = curves_.HasRandomizedData ? curves_.MaxRandomizedStress : curves_.MaxRealStress;
  // The axis reaches every stress drawn, a real one above the randomized runs' highest too.
  scaleMax_ = std::max(maxRandomized_, curves_.MaxRealStress);
  layout_ = {};
}

void StressPlotView::Clear() {
  curves_ = {};
  loaded_ = false;
  layout_ = {};
}

void StressPlotView::Layout(int W, int H, const StressStyle& style) {
  style_ = style;
  layout_ = {};
  // Painting dereferences the options and fonts through style_ without a test of its own. It
  // relies on L.Valid, which is set only past this check, so both must still exist when the plot
  // is painted.
  if (!loaded_ || !style.Options || !style.Fonts || !style.Measurer) return;
  const model::TStressOptions& o = *style.Options;
  StressLayout& L = layout_;
  auto extent = [&](int font, const std::string& text) {
    return style.Measurer->textExtent(graph::ToCanvasFont((*style.Fonts)[std::size_t(font)], {}),
                                      style.PixelsPerInch, text);
  };
  const bool randomized = curves_.HasRandomizedData;
  L.Records = static_cast<int>(curves_.points.size());
  const int FW = o.WeightFrame;
  // The plot area starts as the picture less its frame and then gives up room piece by piece. Room
  // taken at the left is added to Left and taken from Width; room taken below comes off both
  // Bottom and Height, so the right and top edges stay put.
  L.Height = H - 2 * FW - 12;
  L.Width = W - 2 * FW - 12;
  L.Left = FW + kGap;
  L.Bottom = H - FW - kGap;

  // A symbol setting packs two values: divided by 32 it gives the kind, and the remainder is the
  // size. 69 is kind 2 at size 5 and asks for a margin of 6. The larger of the symbols shown
  // decides.
  int a = 0;
  if (randomized && o.RandomizedSymbolsPlot) a = std::max(a, o.RandomizedSymbol % 32);
  if (o.RealDataSymbolsPlot) a = std::max(a, o.RealDataSymbol % 32);
  L.SymbolMargin = a > 0 ? a + 1 : 0;

  // A top of 0 (all stresses 0 in a tiny data set) still makes a scale of 1.
  if (!(scaleMax_ > 0) || !std::isfinite(scaleMax_)) scaleMax_ = 1;
  double axisTop = scaleMax_;
  if (o.TickMarks) {
    // Type 0 draws ticks inside the frame, 1 outside and 2 on both sides. Outer ticks shrink the
    // plot area, while inner ones only shift and shorten the scales within it.
    L.InnerTick = o.TickType == 0 || o.TickType == 2 ? kTickLength : 0;
    L.OuterTick = o.TickType == 1 || o.TickType == 2 ? kTickLength : 0;
    L.Width -= L.OuterTick;
    L.Height -= L.OuterTick;
    L.Left += L.OuterTick;
    L.Bottom -= L.OuterTick;
    L.StressStep = StressTickStep(axisTop);
    // This counts intervals, so painting draws one tick more. A top of 62 with a step of 10 gives
    // 7 intervals, and the axis then ends at 70.
    L.StressTicks = std::max(1, RoundHeld(std::ceil(axisTop / L.StressStep)));
    axisTop = L.StressTicks * L.StressStep;
    // The top kept for the preferences stays a single-precision value: one rounded up
    // past the largest (3.4e38 to 3.5e38) keeps the largest, and lays out as before.
    scaleMax_ = static_cast<float>(std::min(axisTop, double(std::numeric_limits<float>::max())));
    if (o.TickLabels) {
      // Measures the labels LabelEveryOtherTick will skip as well, so switching that option does
      // not move the plot.
      int widest = 0, tallest = 0;
      for (int k = 0; k <= L.StressTicks; ++k)
        widest = std::max(widest, extent(2, StressTickText(k * L.StressStep)).cx);
      for (int i = 1; i <= L.Records; ++i)
        tallest = std::max(tallest, extent(2, std::to_string(i)).cy);
      L.Left += widest + kGap;
      L.Width -= widest + kGap;
      L.Bottom -= tallest + kGap;
      L.Height -= tallest + kGap;
    }
  }

  // Titles.
  auto place = [&](PlacedText& t, int id, bool visible, int font, const std::string& laidOut) {
    // The box is laid at the origin for its size alone, and the callers move it. An edited text
    // replaces the default before measuring, so the room reserved fits what is painted.
    t.Id = id;
    t.Visible = visible;
    t.Text = style.Edits ? style.Edits->Text(id, laidOut) : laidOut;
    const graph::Size s = extent(font, t.Text);
    t.Box = {0, 0, s.cx, s.cy};
  };
  place(L.Title, kStressLabelTitle, o.StressTitle, 0, text::titleToUtf8(curves_.title));
  if (L.Title.Visible) {
    // The title takes from Height alone, which opens the room above the plot. Its left edge
    // follows once Left and Width are final.
    L.Height -= L.Title.Box.height() + kGap;
    L.Title.Box = {0, kGap, L.Title.Box.width(), kGap + L.Title.Box.height()};
  }
  place(L.DimensionsTitle, kStressLabelDimensions, o.DimensionsAxisTitle, 1, kDimensionsAxisTitle);
  if (L.DimensionsTitle.Visible) {
    const int h = L.DimensionsTitle.Box.height();
    L.Height -= h + kGap;
    L.Bottom -= h + kGap;
    L.DimensionsTitle.Box = {0, H - h - kGap, L.DimensionsTitle.Box.width(), H - kGap};
  }
  place(L.StressTitle, kStressLabelStress, o.StressAxisTitle, 1, kStressAxisTitle);
  // Painted reading upward, so the text's height becomes the box's width and its width, plus 3,
  // the box's height.
  L.StressTitle.Box = {0, 0, L.StressTitle.Box.height(), L.StressTitle.Box.width() + 3};
  if (L.StressTitle.Visible) {
    const int w = L.StressTitle.Box.width(), h = L.StressTitle.Box.height();
    L.Width -= w + kGap;
    L.Left += w + kGap;
    // Centres the title along the plot's height: with Bottom 400, Height 300 and h 100 the box
    // runs from 200 to 300.
    const int top = L.Bottom - (L.Height - h) / 2 - h;
    L.StressTitle.Box = {kGap, top, kGap + w, top + h};
  }
  // Must follow the stress title, which still changes Left and Width: these two are centred over
  // the plot area, not over the picture.
  for (PlacedText* t : {&L.Title, &L.DimensionsTitle}) {
    const int w = t->Box.width();
    const int left = L.Left + (L.Width - w) / 2;
    t->Box = {left, t->Box.top, left + w, t->Box.bottom};
  }

  // Legend: a column of the real data's sample and a column of the randomized runs'.
  L.LegendShown = o.Legend.ShowLegend;
  if (L.LegendShown) {
    const int inset = o.Legend.ShowLegendFrame ? o.Legend.WeightLegendFrame : 0;
    // Placed hidden to learn their sizes. The at helper below shows the ones whose part is drawn,
    // so the others never appear.
    for (std::size_t i = 0; i < kLegendTexts.size(); ++i)
      place(L.LegendLabels[i], kStressLabelLegendFirst + int(i), false, 3, kLegendTexts[i]);
    auto w = [&](std::size_t i) { return L.LegendLabels[i].Box.width(); };
    auto h = [&](std::size_t i) { return L.LegendLabels[i].Box.height(); };
    // Reach of a sample symbol from its centre: a text height of 20 gives 4, and one of 13 or less
    // gives 0.
    const int s = std::max(0, (h(kRandomizedData) - 12) / 2);
    L.LegendSymbolSize = s;
    L.RandomizedPart = randomized && (o.RandomizedLinesPlot || o.RandomizedSymbolsPlot);
    L.RealPart = o.RealDataLinesPlot || o.RealDataSymbolsPlot;
    int content = 0, labelColumn = 0, R = 0, gap = 0, Q = 0;
    if (L.RandomizedPart) {
      for (std::size_t i : {kMaximum, kMean, kMinimum, kRandomizedData}) content += h(i) + kGap;
      labelColumn = std::max({w(kMaximum), w(kMean), w(kMinimum)});
      R = std::max(2 * s + labelColumn + kGap, w(kRandomizedData));
      gap = L.RealPart ? 12 : 0;
    }
    if (L.RealPart) {
      // Without the randomized part content is still 0, and the height must then hold the real
      // label and a sample row below it.
      if (content < h(kRealData)) content += 2 * h(kRealData) + 12;
      Q = std::max(2 * s + kRealSampleLength, w(kRealData));
    }
    const int bw = 2 * inset + Q + gap + R + 12, bh = 2 * inset + content + kGap;
    // Upper right corner of the plot: with Left 60, Width 500 and bw 150 the box runs from 398 to
    // 548, 12 short of the frame at 560.
    const int bl = L.Left + L.Width - bw - 12, bt = L.Top() + 12;
    L.Legend = {bl, bt, bl + bw, bt + bh};
    int x = bl + inset + kGap, y = bt + inset + kGap;
    auto at = [&](std::size_t i, int left, int top) {
      PlacedText& t = L.LegendLabels[i];
      t.Visible = true;
      t.Box = {left, top, left + t.Box.width(), top + t.Box.height()};
    };
    if (L.RealPart) {
      at(kRealData, x + (Q - w(kRealData)) / 2, y);
      L.RealSampleX = bl + (Q - 2 * s - kRealSampleLength) / 2 + inset + kGap;
    }
    // With no real part Q and gap are both 0, so the randomized column starts at the left.
    x += Q + gap;
    if (L.RandomizedPart) {
      at(kRandomizedData, x + (R - w(kRandomizedData)) / 2, y);
      y += h(kRandomizedData) + kGap;
      // Distance from the column's left to the samples' centre, which centres sample, gap and
      // labels as one block. When R is just as wide as the block, c equals s.
      const int c = (R - labelColumn - kGap - 2 * s) / 2 + s;
      L.RandomizedSampleX = x + c;
      for (std::size_t i : {kMaximum, kMean, kMinimum}) {
        at(i, x + c + s + kGap, y);
        y += h(i) + kGap;
      }
    }
  }

  // Where the user moved the titles and the legend.
  if (style.Edits) {
    // Offsets come after all measuring, so moving one label leaves the plot area and the other
    // labels alone.
    for (PlacedText* t : {&L.Title, &L.DimensionsTitle, &L.StressTitle})
      t->Box = Moved(t->Box, style.Edits->Offset(t->Id));
    const Point d = style.Edits->Offset(kStressLabelLegend);
    L.Legend = Moved(L.Legend, d);
    for (PlacedText& t : L.LegendLabels) t.Box = Moved(t.Box, d);
    // The samples need no shift in y, because LegendPaintAndDraw takes their heights from the
    // label boxes moved above.
    L.RealSampleX += d.x;
    L.RandomizedSampleX += d.x;
  }

  // Scales.
  const int ap = L.SymbolMargin;
  L.StressTop = axisTop;
  // Pixels per unit of stress. The symbol margin counts at both ends, to keep symbols at 0 and at
  // the top off the frame. The division is sound because a top not above 0 was replaced by 1.
  L.StressPixels = (L.Height - 2 * ap - L.InnerTick - 12) / axisTop;
  // n records span n - 1 intervals; a single record would divide by 0, so it counts as one
  // interval.
  L.DimensionPixels =
      (L.Width - 2 * ap - L.InnerTick - 12) / double(L.Records >= 2 ? L.Records - 1 : 1);
  L.StressTickDistance = axisTop * L.StressPixels / L.StressTicks;
  L.Valid = true;
}

std::vector<ScreenLabel> StressPlotView::ScreenLabels() const {
  const StressLayout& L = layout_;
  std::vector<ScreenLabel> out;
  if (!loaded_ || !L.Valid) return out;
  for (const PlacedText* t : {&L.Title, &L.DimensionsTitle, &L.StressTitle})
    if (t->Visible) out.push_back({t->Id, t->Id, t->Box, true, t->Text});
  if (L.LegendShown) {
    // The legend's texts carry the legend's id as their second one, matching Layout, which shifts
    // them by the legend's offset and not by their own.
    out.push_back({kStressLabelLegend, kStressLabelLegend, L.Legend, false, {}});
    for (const PlacedText& t : L.LegendLabels)
      if (t.Visible) out.push_back({t.Id, kStressLabelLegend, t.Box, true, t.Text});
  }
  return out;
}

Point StressPlotView::StressPoint(int i, float v) const {
  const StressLayout& L = layout_;
  const int ap = L.SymbolMargin;
  // i counts from 0. Pixel y grows downward, so stress is subtracted from the bottom.
  return {L.Left + ap + L.InnerTick + kGap + RoundHeld(i * L.DimensionPixels),
          L.Bottom - ap - L.InnerTick - kGap - RoundHeld(v * L.StressPixels)};
}

// The order decides what covers what: randomized runs, real curve, frame, ticks, titles and at
// last the legend.
void StressPlotView::PaintAndDraw(Canvas& c, bool bw, bool printing) const {
  const StressLayout& L = layout_;
  if (!loaded_ || !L.Valid) return;
  const model::TStressOptions& o = *style_.Options;
  const graph::GraphBackground bg = graph::GraphBackgroundOf(o.GraphColor);
  const Color fg = graph::ForegroundColor(bg);
  const auto& pts = curves_.points;
  const int n = L.Records;
  const bool randomized = curves_.HasRandomizedData;
  auto colour = [&](int code) { return graph::PaletteColor(code, bw, bg); };
  c.setBrush({{}, graph::BrushStyle::Clear});

  if (randomized && o.RandomizedLinesPlot) {
    c.setPen(
        {colour(o.RandomizedLineColor), o.WeightRandomizedLine, PenStyleOf(o.RandomizedStyle)});
    for (int i = 0; i < n; ++i) {
      c.moveTo(StressPoint(i, pts[std::size_t(i)].RandomizedMin));
      c.lineTo(StressPoint(i, pts[std::size_t(i)].RandomizedMax));
    }
  }
  if (randomized && o.RandomizedSymbolsPlot)
    for (int i = 0; i < n; ++i)
      for (float v : {pts[std::size_t(i)].RandomizedMin, pts[std::size_t(i)].RandomizedMean,
                      pts[std::size_t(i)].RandomizedMax})
        graph::DrawSymbol(c, StressPoint(i, v), o.RandomizedSymbol / 32,
                          colour(o.RandomizedSymbolColor), o.RandomizedSymbol % 32);
  if (o.RealDataLinesPlot && n > 0) {
    c.setPen({colour(o.RealDataLineColor), o.WeightRealDataLine, PenStyleOf(o.RealDataStyle)});
    // Symbols drawn above can leave a filled brush behind, so it is cleared again.
    c.setBrush({{}, graph::BrushStyle::Clear});
    std::vector<Point> line;
    for (int i = 0; i < n; ++i) line.push_back(StressPoint(i, pts[std::size_t(i)].RealStress));
    c.polyline(line);
  }
  if (o.RealDataSymbolsPlot)
    for (int i = 0; i < n; ++i)
      graph::DrawSymbol(c, StressPoint(i, pts[std::size_t(i)].RealStress), o.RealDataSymbol / 32,
                        colour(o.RealDataSymbolColor), o.RealDataSymbol % 32);

  // Frame.
  const int f = o.WeightFrame + (printing ? 1 : 0);
  const int top = L.Top(), right = L.Left + L.Width;
  c.fillRect({L.Left - f, top - f, L.Left, L.Bottom + f}, fg);
  c.fillRect({L.Left - 1, top - f, right + 1, top}, fg);
  c.fillRect({L.Left - 1, L.Bottom, right + 1, L.Bottom + f}, fg);
  c.fillRect({right, top - f, right + f, L.Bottom + f}, fg);

  if (o.TickMarks) {
    const int t = o.WeightTicks + (printing ? 1 : 0);
    const int ap = L.SymbolMargin;
    const bool labels = o.TickLabels;
    c.setBrush({{}, graph::BrushStyle::Clear});
    c.setFont(graph::ToCanvasFont((*style_.Fonts)[2], fg));
    // Labels thin out only from five ticks on. Even k keep theirs, so the label at 0 always stays.
    const bool everyOtherStress = o.LabelEveryOtherTick && L.StressTicks + 1 >= 5;
    // y stays a double and is rounded per tick, so rounding errors do not add up along the axis.
    // Adding t / 2 centres the tick on its stress, as it is drawn from yi - t to yi.
    double y = L.Bottom - ap - L.InnerTick - kGap + t / 2;
    for (int k = 0; k <= L.StressTicks; ++k) {
      const int yi = RoundHeld(y);
      c.fillRect({L.Left - f - L.OuterTick, yi - t, L.Left + L.InnerTick, yi}, fg);
      if (labels && !(everyOtherStress && k % 2 != 0)) {
        const std::string text = StressTickText(k * L.StressStep);
        const graph::Size s = c.textExtent(text);
        c.textOut({L.Left - f - L.OuterTick - kGap - s.cx, yi - t / 2 - s.cy / 2}, text);
      }
      y -= L.StressTickDistance;
    }
    const bool everyOtherDimension = o.LabelEveryOtherTick && n >= 5;
    for (int i = 0; i < n; ++i) {
      // The same offsets as in StressPoint, so that each tick stands under its data point; change
      // both together.
      const int x = L.Left + ap + L.InnerTick + kGap - t / 2 + RoundHeld(i * L.DimensionPixels);
      c.fillRect({x, L.Bottom - L.InnerTick, x + t, L.Bottom + f + L.OuterTick}, fg);
      if (labels && !(everyOtherDimension && i % 2 != 0)) {
        const std::string text = std::to_string(i + 1);
        const graph::Size s = c.textExtent(text);
        c.textOut({x + t / 2 - s.cx / 2, L.Bottom + f + L.OuterTick + kGap}, text);
      }
    }
  }

  // Titles.
  const StressFonts& fonts = *style_.Fonts;
  if (L.Title.Visible) {
    c.setFont(graph::ToCanvasFont(fonts[0], fg));
    c.textOut({L.Title.Box.left, L.Title.Box.top}, L.Title.Text);
  }
  graph::Font axis = graph::ToCanvasFont(fonts[1], fg);
  if (L.DimensionsTitle.Visible) {
    c.setFont(axis);
    c.textOut({L.DimensionsTitle.Box.left, L.DimensionsTitle.Box.top}, L.DimensionsTitle.Text);
  }
  if (L.StressTitle.Visible) {
    // 900 tenths of a degree turn the text to read upward, so it starts at the bottom of its box.
    axis.escapement = 900;
    c.setFont(axis);
    c.textOut({L.StressTitle.Box.left, L.StressTitle.Box.bottom}, L.StressTitle.Text);
  }
  if (L.LegendShown) LegendPaintAndDraw(c, bw, printing);
}

void StressPlotView::LegendPaintAndDraw(Canvas& c, bool bw, bool printing) const {
  const StressLayout& L = layout_;
  if (!loaded_ || !L.Valid || !L.LegendShown) return;
  const model::TStressOptions& o = *style_.Options;
  const graph::GraphBackground bg = graph::GraphBackgroundOf(o.GraphColor);
  const Color fg = graph::ForegroundColor(bg);
  auto colour = [&](int code) { return graph::PaletteColor(code, bw, bg); };
  const graph::Rect& box = L.Legend;
  DrawLegendBox(c, box, o.Legend, bg, bw, printing);
  auto middle = [&](std::size_t i) {
    const graph::Rect& r = L.LegendLabels[i].Box;
    return r.top + r.height() / 2;
  };
  const int s = L.LegendSymbolSize;
  c.setBrush({{}, graph::BrushStyle::Clear});
  if (L.RandomizedPart) {
    if (o.RandomizedLinesPlot) {
      c.setPen(
          {colour(o.RandomizedLineColor), o.WeightRandomizedLine, PenStyleOf(o.RandomizedStyle)});
      c.moveTo({L.RandomizedSampleX, middle(kMaximum)});
      c.lineTo({L.RandomizedSampleX, middle(kMinimum)});
    }
    // The size is capped at s, the room Layout reserved, so a large plot symbol does not run into
    // the labels.
    if (o.RandomizedSymbolsPlot)
      for (std::size_t i : {kMaximum, kMean, kMinimum})
        graph::DrawSymbol(c, {L.RandomizedSampleX, middle(i)}, o.RandomizedSymbol / 32,
                          colour(o.RandomizedSymbolColor), std::min(o.RandomizedSymbol % 32, s));
  }
  if (L.RealPart) {
    const graph::Rect& r = L.LegendLabels[kRealData].Box;
    // The middle of a row below the label: with top 100 and height 20 this is 130 plus the gap.
    const int y = r.top + r.height() * 3 / 2 + kGap;
    const int x0 = L.RealSampleX, x1 = x0 + kRealSampleLength;
    if (o.RealDataLinesPlot) {
      c.setPen({colour(o.RealDataLineColor), o.WeightRealDataLine, PenStyleOf(o.RealDataStyle)});
      c.moveTo({x0, y});
      c.lineTo({x1, y});
    }
    if (o.RealDataSymbolsPlot)
      for (int x : {x0, x1})
        graph::DrawSymbol(c, {x, y}, o.RealDataSymbol / 32, colour(o.RealDataSymbolColor),
                          std::min(o.RealDataSymbol % 32, s));
  }
  c.setBrush({{}, graph::BrushStyle::Clear});
  c.setFont(graph::ToCanvasFont((*style_.Fonts)[3], fg));
  for (const PlacedText& t : L.LegendLabels)
    if (t.Visible) c.textOut({t.Box.left, t.Box.top}, t.Text);
}

}  // namespace fw::resultcore
