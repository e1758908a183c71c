/*
 * Lays out and draws curves of average species number and average distance against the number of
 * subplots, with optional confidence bands, on two vertical axes sharing one horizontal axis.
 * Curves are set first, then Layout turns window size and options into boxes and scales, and only
 * then can painting, CurvePoint and ScreenLabels use them. Layout starts from the whole window and
 * takes room off it for ticks, tick labels and titles; the scales come last because they need what
 * is left. Painting changes nothing in the view, and setting or clearing curves discards the
 * layout.
 */
#include "fenwix/resultcore/species_curves.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "fenwix/graph/scatter_layout.h"
#include "fenwix/graph/ticks.h"
#include "fenwix/resultcore/legend_box.h"
#include "view_parts.h"

namespace fw::resultcore {

namespace {

using graph::Canvas;
using graph::Color;
using graph::Point;
using graph::Rect;
using parts::kGap;
using parts::kTickLength;

// Texts shown until the user types others; Layout looks up the typed ones by label id.
constexpr const char* kSubplotsTitle = "Number of Subplots";
constexpr const char* kSpeciesAxisTitle = "Average Number of Species";
constexpr const char* kDistanceAxisTitle = "Average Distance";
constexpr const char* kSpeciesLegend = "Species";
constexpr const char* kDistanceLegend = "Distance";
// Layout starts the legend texts 60 pixels inside the frame, so a longer sample line can run into
// them.
constexpr int kLegendLine = 48;

// Halves move away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int RoundHalfAway(double v) { return static_cast<int>(std::lround(v)); }

// Inner and outer tick lengths of the tick type.
void SetTickLengths(CurveAxis& a, int tickType) {
  // Type 0 gives inner ticks, 1 outer and 2 both; other values give none.
  a.InnerTick = tickType == 0 || tickType == 2 ? kTickLength : 0;
  a.OuterTick = tickType == 1 || tickType == 2 ? kTickLength : 0;
}

}  // namespace

graph::Color CurveColor(int code, bool bw, graph::GraphBackground bg) {
  return graph::PaletteColor(code, bw, bg);
}

// The axis tops restart from the averages here. This is the only place where they can come down
// again after Layout has raised them for a band.
void SpeciesCurvesView::SetCurves(spa::SpeciesCurves curves) {
  curves_ = std::move(curves);
  loaded_ = true;
  speciesScaleMax_ = curves_.MaxAvgSpecies;
  distanceScaleMax_ = curves_.MaxAvgDistance;
  layout_ = {};
}

void SpeciesCurvesView::Clear() {
  curves_ = {};
  loaded_ = false;
  layout_ = {};
}

// Left, Bottom, Width and Height describe the plot area and shrink step by step. A part placed on
// the left moves Left and reduces Width, one on the right reduces Width only; below and above work
// alike with Bottom and Height.
void SpeciesCurvesView::Layout(int W, int H, const SpeciesCurvesStyle& style) {
  style_ = style;
  // Cleared before the checks, so that after an early return painting finds no valid layout and
  // never follows a missing pointer in style_.
  layout_ = {};
  if (!loaded_ || !style.Options || !style.Fonts || !style.Measurer) return;
  const model::TSpeciesCurvesOptions& o = *style.Options;
  SpeciesCurvesLayout& L = layout_;
  auto extent = [&](int font, const std::string& text) {
    return style.Measurer->textExtent(graph::ToCanvasFont((*style.Fonts)[font], {}),
                                      style.PixelsPerInch, text);
  };
  const int FW = o.WeightFrame;
  L.Height = H - 2 * FW - 12;
  L.Width = W - 2 * FW - 12;
  L.Left = FW + kGap;
  L.Bottom = H - FW - kGap;

  CurveAxis& sp = L.Species;
  CurveAxis& di = L.Distance;
  CurveAxis& sub = L.Subplots;
  sp.Present = o.SpeciesPlot || o.SpeciesConfidencePlot;
  di.Present = o.DistancePlot || o.DistanceConfidencePlot;
  sub.Present = true;

  // Bands raise the axis top, and keep it raised; they lower the minimum only while shown.
  if (o.SpeciesConfidencePlot) {
    // The raised top lives in the view and not in the layout. With averages up to 20 and a band up
    // to 26, the axis keeps 26 after the band is switched off, until new curves are set.
    speciesScaleMax_ = std::max(speciesScaleMax_, curves_.MaxSpeciesBand);
    if (curves_.MinSpeciesBand < 0) sp.Min = curves_.MinSpeciesBand;
  }
  sp.Max = speciesScaleMax_;
  sp.Range = graph::KeepSingle(double(sp.Max) - sp.Min);
  if (o.DistanceConfidencePlot) {
    distanceScaleMax_ = std::max(distanceScaleMax_, curves_.MaxDistanceBand);
    if (curves_.MinDistanceBand < 0) di.Min = curves_.MinDistanceBand;
  }
  di.Max = distanceScaleMax_;
  di.Range = graph::KeepSingle(double(di.Max) - di.Min);
  const int records = static_cast<int>(curves_.points.size());
  // Records are numbered from 1: five records give an axis from 1 to 5 with a range of 4, and a
  // single record gives a range of 0.
  sub.Min = 1;
  sub.Max = static_cast<float>(records);
  sub.Range = double(sub.Max) - sub.Min;

  if (o.TickMarks) {
    // An axis that is absent keeps its tick lengths at their defaults, so it claims no room below.
    for (CurveAxis* a : {&sp, &di, &sub})
      if (a->Present) SetTickLengths(*a, o.TickType);
  }
  // Only outer ticks need room outside the frame; inner ones are allowed for in the scales.
  L.Width -= sp.OuterTick + di.OuterTick;
  L.Height -= sub.OuterTick;
  L.Left += sp.OuterTick;
  L.Bottom -= sub.OuterTick;

  if (o.TickMarks && o.TickLabels) {
    int widest[3] = {0, 0, 0}, tallest = 0;
    int index = 0;
    for (CurveAxis* a : {&sp, &di, &sub}) {
      // The ends go in as doubles and are read back afterwards, because the tick calculation can
      // move them. Everything later, the scales included, must use the ends as they stand after
      // this loop.
      double lo = a->Min, hi = a->Max;
      a->TicksOk = graph::CalcAxisTicks(lo, hi, a->Range, a->Decimals, a->TickCount, a->Step);
      a->Min = static_cast<float>(lo);
      a->Max = static_cast<float>(hi);
      a->MinText = graph::FormatTickLabel(a->TicksOk, a->Decimals, a->Min);
      a->MaxText = graph::FormatTickLabel(a->TicksOk, a->Decimals, a->Max);
      // The end texts are measured in any case, the intermediate ones only when the tick
      // calculation succeeded.
      std::vector<std::string> texts{a->MinText, a->MaxText};
      if (a->TicksOk) {
        a->TickTexts =
            graph::IntermediateTickLabels(a->Min, a->Step, a->TickCount, a->Decimals, false);
        texts.insert(texts.end(), a->TickTexts.begin(), a->TickTexts.end());
      }
      for (const std::string& t : texts) {
        const graph::Size s = extent(kFontTicks, t);
        widest[index] = std::max(widest[index], s.cx);
        // Only the horizontal axis needs height for its labels; the vertical axes need width.
        tallest = index == 2 ? std::max(tallest, s.cy) : tallest;
      }
      ++index;
    }
    // Species labels stand on the left and so move Left; distance labels on the right only narrow
    // the plot.
    if (sp.Present) {
      L.Left += widest[0] + kGap;
      L.Width -= widest[0] + kGap;
    }
    if (di.Present) L.Width -= widest[1] + kGap;
    L.Height -= tallest + kGap;
    L.Bottom -= tallest + kGap;
  }

  // Titles.
  auto place = [&](PlacedText& t, int id, bool visible, int font, const std::string& laidOut) {
    t.Id = id;
    t.Visible = visible;
    t.Text = style.Edits ? style.Edits->Text(id, laidOut) : laidOut;
    const graph::Size s = extent(font, t.Text);
    t.Box = {0, 0, s.cx, s.cy};
  };
  place(L.Title, kLabelTitle, o.SpeciesTitle, kFontTitle, text::titleToUtf8(curves_.title));
  if (L.Title.Visible) {
    // Bottom stays where it is, so the title's room comes off the top.
    L.Height -= L.Title.Box.height() + kGap;
    L.Title.Box = {0, kGap, L.Title.Box.width(), kGap + L.Title.Box.height()};
  }
  place(L.SubplotsTitle, kLabelSubplotsTitle, o.NumSubplotsAxisTitle, kFontAxisTitles,
        kSubplotsTitle);
  if (L.SubplotsTitle.Visible) {
    const int h = L.SubplotsTitle.Box.height();
    L.Height -= h + kGap;
    L.Bottom -= h + kGap;
    // The left edge 0 is provisional. Centring has to wait until the upright titles have taken
    // their width.
    L.SubplotsTitle.Box = {0, H - h - kGap, L.SubplotsTitle.Box.width(), H - kGap};
  }
  // The upright titles: as wide as a line is high, as high as the text is long + 3.
  auto upright = [&](PlacedText& t, int id, bool visible, const std::string& text) {
    place(t, id, visible, kFontAxisTitles, text);
    // Width and height change places: a text 80 wide and 14 high gets a box 14 wide and 83 high.
    t.Box = {0, 0, t.Box.height(), t.Box.width() + 3};
  };
  upright(L.SpeciesTitle, kLabelSpeciesTitle, o.SpeciesAxisTitle && sp.Present, kSpeciesAxisTitle);
  if (L.SpeciesTitle.Visible) {
    const int w = L.SpeciesTitle.Box.width();
    L.Width -= w + kGap;
    L.Left += w + kGap;
  }
  upright(L.DistanceTitle, kLabelDistanceTitle, o.DistanceAxisTitle && di.Present,
          kDistanceAxisTitle);
  if (L.DistanceTitle.Visible) L.Width -= L.DistanceTitle.Box.width() + kGap;
  for (PlacedText* t : {&L.SpeciesTitle, &L.DistanceTitle}) {
    const int w = t->Box.width(), h = t->Box.height();
    // Centres the title on the final plot height. With Bottom 300, Height 200 and a title 80 high,
    // top is 300 - 60 - 80 = 160, and the title runs from 160 to 240 in a plot from 100 to 300.
    const int top = L.Bottom - (L.Height - h) / 2 - h;
    // The upright titles stand at the window's edges, outside the tick labels.
    const int left = t == &L.SpeciesTitle ? kGap : W - w - kGap;
    t->Box = {left, top, left + w, top + h};
  }
  for (PlacedText* t : {&L.Title, &L.SubplotsTitle}) {
    const int w = t->Box.width();
    const int left = L.Left + (L.Width - w) / 2;
    t->Box = {left, t->Box.top, left + w, t->Box.bottom};
  }

  // Legend: a sample line and the curve's name for each average drawn.
  L.LegendShown = o.Legend.ShowLegend;
  if (o.Legend.ShowLegend) {
    // A hidden frame takes no room, whatever its weight.
    const int inset = o.Legend.ShowLegendFrame ? o.Legend.WeightLegendFrame : 0;
    int contentHeight = 0, contentWidth = 0;
    // The confidence bands have no entries of their own. With neither average drawn, the legend is
    // an empty box.
    const std::tuple<bool, int, const char*> entries[] = {
        {o.SpeciesPlot, kLabelLegendSpecies, kSpeciesLegend},
        {o.DistancePlot, kLabelLegendDistance, kDistanceLegend}};
    for (const auto& [on, id, text] : entries) {
      if (!on) continue;
      PlacedText t;
      place(t, id, true, kFontLegend, text);
      contentHeight += t.Box.height() + kGap;
      contentWidth = std::max(contentWidth, t.Box.width());
      L.LegendLabels.push_back(t);
    }
    // The texts start 60 pixels inside the frame, and the 66 leaves 6 more to their right. Each
    // entry brings one gap with it, and the extra one stands above the first.
    const int bw = contentWidth + 2 * inset + 66, bh = 2 * inset + contentHeight + kGap;
    const int bl = L.Left + L.Width - bw - 12;
    const int bt = L.Bottom - (L.Height - bh) / 2 - bh;
    L.Legend = {bl, bt, bl + bw, bt + bh};
    int top = bt + inset + kGap;
    for (PlacedText& t : L.LegendLabels) {
      const int w = t.Box.width(), h = t.Box.height();
      t.Box = {bl + inset + 60, top, bl + inset + 60 + w, top + h};
      top += h + kGap;
    }
  }

  // Where the user moved the labels and the legend.
  if (style.Edits) {
    // Moves come after all room has been reserved, so dragging a title never resizes the plot. The
    // boxes are new at every Layout, so each total offset is added once.
    for (PlacedText* t : {&L.Title, &L.SubplotsTitle, &L.SpeciesTitle, &L.DistanceTitle})
      t->Box = Moved(t->Box, style.Edits->Offset(t->Id));
    const Point d = style.Edits->Offset(kLabelLegend);
    L.Legend = Moved(L.Legend, d);
    // The entries follow the legend's offset and not one of their own, or they would drift out of
    // the box.
    for (PlacedText& t : L.LegendLabels) t.Box = Moved(t.Box, d);
  }

  // Scales.
  auto units = [](double range) { return range <= 0 ? 1.0 : range; };
  sp.PixelsPerUnit = (L.Height - sp.InnerTick - 12) / units(sp.Range);
  // Chosen so that CurvePoint puts the axis minimum on LowestTickY. With 10 pixels per unit and a
  // minimum of -2 the offset contains -20, which the value -2 cancels with its own +20.
  sp.Offset = RoundHalfAway(sp.PixelsPerUnit * sp.Min) - sub.InnerTick - kGap;
  di.PixelsPerUnit = (L.Height - sp.InnerTick - 12) / units(di.Range);
  di.Offset = RoundHalfAway(di.PixelsPerUnit * di.Min) - sub.InnerTick - kGap;
  sub.PixelsPerUnit = (L.Width - sp.InnerTick - di.InnerTick - 12) / units(sub.Range);
  // The first record stands for subplot 1, wherever the axis begins. If the tick calculation moved
  // the minimum to 0 at 20 pixels per unit, that record is shifted 20 pixels to the right.
  sub.Offset = RoundHalfAway((1 - sub.Min) * sub.PixelsPerUnit) + sp.InnerTick + kGap;
  L.LowestTickY = L.Bottom - sub.InnerTick - kGap;
  L.FirstSubplotX = L.Left + sp.InnerTick + kGap;
  for (CurveAxis* a : {&sp, &di, &sub})
    a->TickDistance = units(a->Range) * a->PixelsPerUnit / std::max(1, a->TickCount);
  // Set last, since it is what lets painting and ScreenLabels go ahead.
  L.Valid = true;
}

std::vector<ScreenLabel> SpeciesCurvesView::ScreenLabels() const {
  const SpeciesCurvesLayout& L = layout_;
  std::vector<ScreenLabel> out;
  if (!loaded_ || !L.Valid) return out;
  for (const PlacedText* t : {&L.Title, &L.SubplotsTitle, &L.SpeciesTitle, &L.DistanceTitle})
    if (t->Visible) out.push_back({t->Id, t->Id, t->Box, true, t->Text});
  if (L.LegendShown) {
    // The frame goes in before its entries, so LabelAt, searching from the end, finds an entry's
    // text first. An entry has its own id for typing but the legend's id for dragging.
    out.push_back({kLabelLegend, kLabelLegend, L.Legend, false, {}});
    for (const PlacedText& t : L.LegendLabels)
      out.push_back({t.Id, kLabelLegend, t.Box, true, t.Text});
  }
  return out;
}

// The index counts from 0, so i = 0 is subplot 1. Screen y grows downwards, which is why the value
// is subtracted.
Point SpeciesCurvesView::CurvePoint(int i, float v, bool distanceAxis) const {
  const SpeciesCurvesLayout& L = layout_;
  const CurveAxis& a = distanceAxis ? L.Distance : L.Species;
  return {RoundHalfAway(i * L.Subplots.PixelsPerUnit) + L.Left + L.Subplots.Offset,
          L.Bottom + a.Offset - RoundHalfAway(v * a.PixelsPerUnit)};
}

namespace {

// One curve: a move to its first vertex, then dashed lines from a fresh pattern.
void DrawCurve(Canvas& c, const std::vector<Point>& points, Color color, int weight, int style) {
  // A band over a single record has no vertices, and points[0] below needs one.
  if (points.empty()) return;
  c.setPen({color, weight, graph::PenStyle::Solid});
  c.setBrush({{}, graph::BrushStyle::Clear});
  // One state serves all segments, so the dashes run on through the vertices and do not restart at
  // each of them.
  graph::DashState dash;
  c.moveTo(points[0]);
  for (std::size_t k = 1; k < points.size(); ++k) {
    const Point from = c.currentPosition();
    graph::DashedLineTo(c, dash, from.x, from.y, points[k].x, points[k].y, style);
    // The next segment must start exactly at the vertex, wherever the dashing left the pen.
    c.moveTo(points[k]);
  }
}

void WriteText(Canvas& c, const graph::Font& font, Point p, const std::string& text) {
  c.setFont(font);
  c.textOut(p, text);
}

}  // namespace

// Later parts cover earlier ones: curves first, then frame and ticks, titles, and the legend on
// top.
void SpeciesCurvesView::PaintAndDraw(Canvas& c, bool bw, bool printing) const {
  const SpeciesCurvesLayout& L = layout_;
  if (!loaded_ || !L.Valid) return;
  const model::TSpeciesCurvesOptions& o = *style_.Options;
  const graph::GraphBackground bg = graph::GraphBackgroundOf(o.GraphColor);
  const Color fg = graph::ForegroundColor(bg);
  const auto& pts = curves_.points;
  const int n = static_cast<int>(pts.size());

  auto curve = [&](bool distanceAxis, int last, auto value, int color, int weight, int style) {
    std::vector<Point> points;
    for (int i = 0; i < last; ++i) points.push_back(CurvePoint(i, value(pts[i]), distanceAxis));
    DrawCurve(c, points, CurveColor(color, bw, bg), weight, style);
  };
  using P = spa::SpeciesCurvePoint;
  if (o.SpeciesPlot)
    curve(
        false, n, [](const P& p) { return p.AvgSpecies; }, o.SpeciesColor, o.WeightSpeciesLine,
        o.SpeciesStyle);
  if (o.DistancePlot)
    curve(
        true, n, [](const P& p) { return p.AvgDistance; }, o.DistanceColor, o.WeightDistanceLine,
        o.DistanceStyle);
  // The bands leave out the last record, which has none.
  if (o.SpeciesConfidencePlot) {
    // With no records n - 1 is -1 and the loop in curve never runs, so nothing is drawn.
    curve(
        false, n - 1, [](const P& p) { return p.UpperSpecies; }, o.SpeciesConfidenceColor,
        o.WeightSpeciesConfidenceLine, o.SpeciesConfidenceStyle);
    curve(
        false, n - 1, [](const P& p) { return p.LowerSpecies; }, o.SpeciesConfidenceColor,
        o.WeightSpeciesConfidenceLine, o.SpeciesConfidenceStyle);
  }
  if (o.DistanceConfidencePlot) {
    curve(
        true, n - 1, [](const P& p) { return p.UpperDistance; }, o.DistanceConfidenceColor,
        o.WeightDistanceConfidenceLine, o.DistanceConfidenceStyle);
    curve(
        true, n - 1, [](const P& p) { return p.LowerDistance; }, o.DistanceConfidenceColor,
        o.WeightDistanceConfidenceLine, o.DistanceConfidenceStyle);
  }

  // Frame.
  const int f = o.WeightFrame + (printing ? 1 : 0);
  const int top = L.Top(), right = L.Left + L.Width;
  c.fillRect({L.Left - f, top - f, L.Left, L.Bottom + f}, fg);
  c.fillRect({L.Left - 1, top - f, right + 1, top}, fg);
  c.fillRect({L.Left - 1, L.Bottom, right + 1, L.Bottom + f}, fg);
  c.fillRect({right, top - f, right + f, L.Bottom + f}, fg);

  const graph::Font tickFont = graph::ToCanvasFont((*style_.Fonts)[kFontTicks], fg);
  const bool labels = o.TickMarks && o.TickLabels;
  if (o.TickMarks) {
    const int t = o.WeightTicks + (printing ? 1 : 0);
    c.setBrush({{}, graph::BrushStyle::Clear});
    // Tick 0 shows the minimum, so the text of tick k is TickTexts[k - 1]. If the tick calculation
    // failed, only the first and last ticks are labelled. Every other label is left out only from
    // 5 intervals up: with 6, ticks 0, 2, 4 and 6 remain.
    auto label = [&](const CurveAxis& a, int k) -> std::string {
      if (k == 0) return a.MinText;
      if (!a.TicksOk) return k == a.TickCount ? a.MaxText : std::string();
      if (o.LabelEveryOtherTick && a.TickCount >= 5 && k % 2 != 0) return {};
      return k - 1 < static_cast<int>(a.TickTexts.size()) ? a.TickTexts[std::size_t(k - 1)]
                                                          : std::string();
    };
    // The vertical axes: ticks upwards from the lowest, labels centred on them.
    for (const CurveAxis* a : {&L.Species, &L.Distance}) {
      if (!a->Present) continue;
      const bool leftSide = a == &L.Species;
      // Half the thickness is added because the tick is filled upwards from yi; it ends up centred
      // on LowestTickY.
      float y = static_cast<float>(L.LowestTickY + t / 2);
      for (int k = 0; k <= a->TickCount; ++k) {
        // The running position stays unrounded, so errors do not add up: steps of 12.4 give 12, 25
        // and 37, not 12, 24 and 36.
        const int yi = RoundHalfAway(y);
        if (leftSide)
          c.fillRect({L.Left - f - a->OuterTick, yi - t, L.Left + a->InnerTick, yi}, fg);
        else
          c.fillRect({right - a->InnerTick, yi - t, right + f + a->OuterTick, yi}, fg);
        const std::string text = labels ? label(*a, k) : std::string();
        if (!text.empty()) {
          c.setFont(tickFont);
          const graph::Size s = c.textExtent(text);
          const int x =
              leftSide ? L.Left - f - a->OuterTick - s.cx - kGap : right + f + a->OuterTick + kGap;
          // Subtracting t / 2 leads from the tick's lower edge back to its middle, where the text
          // is centred.
          c.textOut({x, yi - t / 2 - s.cy / 2}, text);
        }
        y -= static_cast<float>(a->TickDistance);
      }
    }
    const CurveAxis& s = L.Subplots;
    // Here the tick is filled to the right, so the start lies half a thickness to the left of the
    // first subplot.
    float x = static_cast<float>(L.FirstSubplotX - t / 2);
    for (int k = 0; k <= s.TickCount; ++k) {
      const int xi = RoundHalfAway(x);
      c.fillRect({xi, L.Bottom - s.InnerTick, xi + t, L.Bottom + f + s.OuterTick}, fg);
      const std::string text = labels ? label(s, k) : std::string();
      if (!text.empty()) {
        c.setFont(tickFont);
        const graph::Size e = c.textExtent(text);
        c.textOut({xi + t / 2 - e.cx / 2, L.Bottom + f + s.OuterTick + kGap}, text);
      }
      x += static_cast<float>(s.TickDistance);
    }
  }

  // Titles.
  const auto& fonts = *style_.Fonts;
  if (L.Title.Visible)
    WriteText(c, graph::ToCanvasFont(fonts[kFontTitle], fg), {L.Title.Box.left, L.Title.Box.top},
              L.Title.Text);
  graph::Font axisFont = graph::ToCanvasFont(fonts[kFontAxisTitles], fg);
  if (L.SubplotsTitle.Visible)
    WriteText(c, axisFont, {L.SubplotsTitle.Box.left, L.SubplotsTitle.Box.top},
              L.SubplotsTitle.Text);
  // Tenths of a degree, so the text runs upwards. Set only after the horizontal title, which uses
  // the same font object, has been written.
  axisFont.escapement = 900;
  for (const PlacedText* t : {&L.SpeciesTitle, &L.DistanceTitle})
    if (t->Visible) WriteText(c, axisFont, {t->Box.left, t->Box.bottom}, t->Text);
  if (L.LegendShown) LegendPaintAndDraw(c, bw, printing);
}

void SpeciesCurvesView::LegendPaintAndDraw(Canvas& c, bool bw, bool printing) const {
  const SpeciesCurvesLayout& L = layout_;
  if (!loaded_ || !L.Valid || !L.LegendShown) return;
  const model::TSpeciesCurvesOptions& o = *style_.Options;
  const graph::GraphBackground bg = graph::GraphBackgroundOf(o.GraphColor);
  const Color fg = graph::ForegroundColor(bg);
  const Rect& box = L.Legend;
  // The result is used as the inset of the content from the box's left edge.
  const int lf = DrawLegendBox(c, box, o.Legend, bg, bw, printing);
  const graph::Font font = graph::ToCanvasFont((*style_.Fonts)[kFontLegend], fg);
  for (const PlacedText& t : L.LegendLabels) {
    // The label's id and not its position selects the curve, because the list holds only the
    // averages that are drawn.
    const bool species = t.Id == kLabelLegendSpecies;
    const int y = t.Box.top + t.Box.height() / 2;
    const int x = box.left + lf + kGap;
    // The sample is drawn like the curve itself, so colour, weight and dashes match the plot.
    DrawCurve(c, {{x, y}, {x + kLegendLine, y}},
              CurveColor(species ? o.SpeciesColor : o.DistanceColor, bw, bg),
              species ? o.WeightSpeciesLine : o.WeightDistanceLine,
              species ? o.SpeciesStyle : o.DistanceStyle);
    c.setBrush({{}, graph::BrushStyle::Clear});
    WriteText(c, font, {t.Box.left, t.Box.top}, t.Text);
  }
}

}  // namespace fw::resultcore
