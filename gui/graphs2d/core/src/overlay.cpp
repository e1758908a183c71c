// Quantitative overlays: statistics, envelope curves, regression lines and the
// drawing of the two side plots.
#include "fenwix/graph/overlay.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <span>

#include "fenwix/formats/moments.h"
#include "fenwix/formats/text.h"
#include "fenwix/graph/graph_state.h"
#include "fenwix/graph/grouping.h"
#include "fenwix/graph/number_format.h"
#include "fenwix/graph/primitives.h"
#include "fenwix/graph/scatter_draw.h"
#include "fenwix/graph/scatter_layout.h"
#include "graph_parts.h"

namespace fw::graph {

namespace {

using parts::bar;
using parts::kEveryOtherMinIntervals;
using parts::kLabelGap;
using parts::rnd;

// Tick length of the side plots' frames.
constexpr int kMark = 4;
// Multiplier that ParseEnvelopeStdDev hands back when its text is not one complete number.
constexpr float kDefaultStdDevs = 2.0f;

// Below kEveryOtherMinIntervals each tick gets its label; from there on, everyOther drops the odd
// ticks.
bool labelWritten(int k, int intervals, bool everyOther) {
  return intervals < kEveryOtherMinIntervals || k % 2 == 0 || !everyOther;
}

}  // namespace

// Padding to six characters puts any gap after "r =" or "tau =" here, since the captions add none
// themselves.
std::string FormatR3(float r) { return PadLeft(FormatFloat("#.000", r), 6); }

// An aborted run shows kTauStopped, so a tau from an unfinished calculation never reaches the
// caption.
std::string TauCaption(const KendallResult& tau) {
  return tau.aborted ? std::string(kTauStopped) : "tau =" + FormatR3(tau.Tau);
}

// Correlates one matrix column with the points' positions on both shown axes, then writes the
// results as captions. A negative column stands for no column.
OverlayStatistics ComputeOverlayStatistics(const OrdinationGraph& g,
                                           std::span<const MatrixRow> matrix, int column,
                                           const std::string& name, const AbortPoll& abort,
                                           std::span<const TypedRow> typed) {
  OverlayStatistics s;
  const int h = g.ShownAxes[0], v = g.ShownAxes[1];
  s.X = PearsonWithColumn(g.RowPoints, matrix, column, h, typed);
  s.Y = PearsonWithColumn(g.RowPoints, matrix, column, v, typed);
  // Rows that are not the points' give no tau either (Pearson's r says why).
  const std::size_t n = matrix.size() == g.RowPoints.size() ? matrix.size() : 0;
  // On a row count mismatch these vectors are empty, so the loop below never indexes RowPoints
  // with a row that has no point.
  std::vector<double> values(n);
  std::vector<float> hx(n), vy(n);
  for (std::size_t i = 0; i < n; ++i) {
    // The test on column comes before the cast, because a negative index would turn into a huge
    // unsigned one.
    values[i] = column < 0 ? 0.0 : TypedCell(matrix, typed, i, static_cast<std::size_t>(column));
    hx[i] = g.RowPoints[i].Coord[h];
    vy[i] = g.RowPoints[i].Coord[v];
  }
  s.TauX = KendallTau(values, hx, abort);
  s.TauY = KendallTau(values, vy, abort);
  // Slots 3 and 4 describe the horizontal axis, 6 and 7 the vertical one. Slots 1, 2 and 5 are not
  // written here.
  s.Captions[0] = name;
  s.Captions[3] = "r =" + FormatR3(s.X.R);
  s.Captions[4] = TauCaption(s.TauX);
  s.Captions[6] = "r =" + FormatR3(s.Y.R);
  s.Captions[7] = TauCaption(s.TauY);
  return s;
}

// Cuts the line a + b * position, drawn from s1 to s2, to values between lo and hi; each end is a
// (position, value) pair. With a = 0, b = 2, lo = 0, hi = 10, s1 = -1 and s2 = 8, the end values
// are -2 and 16, so the ends move to (0, 0) and (5, 10).
std::array<std::pair<float, float>, 2> ClipRegressionLine(float a, float b, float lo, float hi,
                                                          float s1, float s2) {
  // A flat line crosses neither bound, and the divisions by b below would fail for it.
  if (b == 0) return {{{s1, a}, {s2, a}}};
  // The positions at which the line reaches lo and hi; they replace an end whose value falls
  // outside.
  const float tLo = (lo - a) / b, tHi = (hi - a) / b;
  std::array<std::pair<float, float>, 2> e;
  const float y1 = a + b * s1;
  if (y1 < lo)
    e[0] = {tLo, lo};
  else if (y1 > hi)
    e[0] = {tHi, hi};
  else
    e[0] = {s1, y1};
  const float y2 = a + b * s2;
  if (y2 > hi)
    e[1] = {tHi, hi};
  else if (y2 >= lo)
    e[1] = {s2, y2};
  else
    e[1] = {tLo, lo};
  return e;
}

// Slides a Gaussian window along the axis and, at each of kEnvelopePoints centres, takes the
// weighted mean of the values plus stdDevs weighted standard deviations. With range 100 and
// flexibility 5 the window is 20 wide and sigma is 10, so a point 10 away from the centre weighs
// exp(-0.5), about 0.61. Higher flexibility narrows the window and lets the curve follow local
// changes.
Envelope EnvelopeCurve(std::span<const float> coords, std::span<const float> values, double lo,
                       double range, int flexibility, float stdDevs, float overlayMin) {
  Envelope e{};
  // Zero or negative flexibility uses the full range as the window, which also avoids dividing by
  // zero.
  const double width = flexibility > 0 ? range / flexibility : range;
  const double sigma = width / 2;
  // One less than the number of points, so that the first centre is lo and the last is lo + range.
  const double step = range / (kEnvelopePoints - 1);
  const std::size_t n = std::min(coords.size(), values.size());
  std::vector<double> weights(n);
  for (int i = 0; i < kEnvelopePoints; ++i) {
    const double c = lo + i * step;
    for (std::size_t j = 0; j < n; ++j) {
      // A zero range makes sigma zero; z is then 0 and each point weighs 1 instead of producing a
      // division by zero.
      const double z = sigma == 0 ? 0.0 : (coords[j] - c) / sigma;
      weights[j] = std::exp(-(z * z) / 2);
    }
    const fw::stats::WeightedDeviations d =
        fw::stats::weightedDeviations(values.first(n), std::span<const double>(weights));
    // A value below overlayMin marks a gap: DrawOverlaySide lifts the pen for curve values under
    // the layout's minimum.
    float value = overlayMin - 1;
    // Centres with a total weight of 3 or less keep the gap marker, because too few points lie
    // near them to estimate a deviation.
    if (d.weight > 3) value = static_cast<float>(std::sqrt(d.m2 / d.weight) * stdDevs + d.mean);
    e[static_cast<std::size_t>(i)] = {static_cast<float>(c), value};
  }
  return e;
}

// Accepts a comma or a point as decimal sign: " ,5 " becomes "0.5" and gives 0.5, while "2 sd"
// gives the default.
float ParseEnvelopeStdDev(std::string_view text) {
  std::string s(fw::text::trim(text));
  std::replace(s.begin(), s.end(), ',', '.');
  if (!s.empty() && s.front() == '.') s.insert(s.begin(), '0');
  float v = 0;
  const auto res = std::from_chars(s.data(), s.data() + s.size(), v);
  // Requires the whole text to be consumed, so trailing characters or an out-of-range number also
  // yield the default.
  if (s.empty() || res.ec != std::errc() || res.ptr != s.data() + s.size()) return kDefaultStdDevs;
  return v;
}

// Draws one side plot so that it lines up with the scatter plot. Orientation 0 has positions
// running across and values upward; the other orientation has values running across and positions
// upward. The frame, ticks, points, envelope and regression line share the offsets computed at the
// top, so a change there moves them together.
void DrawOverlaySide(Canvas& c, const ScatterLayout& L, const OverlaySide& s,
                     const OrdinationGraph& g, const OverlayDrawInputs& od,
                     const ScatterDrawInputs& in, bool bw) {
  const OverlayLayout& ov = L.Overlay;
  if (g.RowPoints.empty() || L.ScaleX == 0 || !ov.Active) return;
  const model::TGraphOptions& o = *in.Options;
  const GraphKit& kit = *in.Kit;
  const Color fg = kit.Foreground();
  const bool lower = s.Orientation == 0;
  const int OT = L.OuterTick, IT = L.InnerTick;
  const int heavier = (in.Exporting && in.Printing) ? 1 : 0;
  const int fw = o.WeightFrame + heavier, tw = o.WeightTicks + heavier;
  const bool marks = o.TickMarks && o.OverlayTickMarks;
  // Only crossed ticks reach inward far enough to need this extra room between the frame and the
  // smallest value.
  const int cross = (marks && static_cast<TickKind>(o.TickType) == TickKind::Crossed) ? kMark : 0;
  const int mk = marks ? kMark : 0;
  const int A0 = lower ? 0 : mk + ov.LeftShift;
  const int B0 = lower ? mk + ov.BottomShift : 0;
  const int topInset = lower ? mk : s.TopInset;
  const int width = s.Bounds.width();
  // Pixels per unit of the overlay variable, after the frame, ticks and margins are taken off.
  // With SideHeight 120, ExtraH 0, OT 4, IT 0, fw 4 and Range 50, 100 pixels remain and k is 2. A
  // zero range gives k = 0, which puts each value at the minimum's pixel.
  const float k =
      ov.Range == 0
          ? 0.0f
          : static_cast<float>(double(ov.SideHeight - ov.ExtraH - OT - IT - fw - 12) / ov.Range);
  // Pixels between value ticks: 100 usable pixels and 4 intervals give 25.
  const float spacing = ov.Intervals > 0 ? static_cast<float>(ov.Range * k / ov.Intervals) : 0.0f;
  const int h = g.ShownAxes[0], v = g.ShownAxes[1];
  const Font tickFont = ToCanvasFont((*in.Fonts)[kFontTickLabels], fg);

  if (!lower) {
    // The correlation labels, below the plot.
    c.setFont(ToCanvasFont((*in.Fonts)[kFontCorrelationsLabels], fg));
    c.setBrush({fg, BrushStyle::Clear});
    const int n = g.RankMode ? kOverlayLabelsInRankMode : kOverlayLabelCount;
    for (int i = 0; i < n; ++i) {
      const std::string& text = od.Captions[static_cast<std::size_t>(i)];
      if (text.empty()) continue;
      const Rect& r = ov.Labels[static_cast<std::size_t>(i)];
      const Point d = od.LabelOffsets[static_cast<std::size_t>(i)];
      // Label rectangles share the coordinate system of s.Bounds, so its corner is subtracted to
      // get canvas positions.
      c.textOut({r.left + d.x - s.Bounds.left, r.top + d.y - s.Bounds.top}, text);
    }
    // In rank mode this side shows only its labels, without frame or points.
    if (g.RankMode) return;
  }

  c.setPen({fg, 0, PenStyle::Solid});
  c.setBrush({fg, BrushStyle::Solid});
  const int Yb = s.DrawHeight - B0 - s.BottomInset;
  // The two bars overlap by one pixel at the corner so that no gap shows there.
  bar(c, A0 + s.LeftInset, topInset - B0, A0 + s.LeftInset + fw, Yb);
  bar(c, A0 + s.LeftInset + fw - 1, Yb - fw, width, Yb);

  // Where a value and an ordination position land.
  const int y0 = s.DrawHeight - B0 - fw - cross - ov.SymbolReserve - 6;
  // Like y0, the pixel of the variable's minimum, set off from the frame by the symbol reserve so
  // that symbols at the minimum stay clear of it.
  const int x0 = A0 + fw + cross + ov.SymbolReserve + 6;
  const auto valuePx = [&](float value) { return rnd((double(value) - ov.Min) * k); };
  // The position is scaled and rounded as in PlotPixel, which keeps a point level with its
  // counterpart in the main plot; only the value uses k.
  const auto place = [&](float position, float value) -> Point {
    if (lower) return {rnd(double(L.ScaleX) * position) - s.PixelOffset, y0 - valuePx(value)};
    return {x0 + valuePx(value), L.Height() + s.PixelOffset - rnd(double(L.ScaleY) * position)};
  };

  // Ticks and their labels.
  std::vector<int> centres;
  // centres stays empty when these ticks are off, and the label block below is then skipped.
  if (o.OverlayTickMarks) {
    // t stays fractional and is rounded per tick, so rounding errors do not add up. The half-width
    // shift centres the bar: with tw = 2 the lower plot starts at y0 + 2 and the centre comes out
    // as y0.
    float t = lower ? static_cast<float>(y0 + tw / 2 + 1) : static_cast<float>(x0 - tw / 2);
    for (int i = 0; i <= ov.Intervals; ++i) {
      const int p = rnd(t);
      if (lower) {
        bar(c, s.LeftInset - OT, p, s.LeftInset + fw + IT, p - tw);
        centres.push_back(p - tw / 2 - 1);
        t -= spacing;
      } else {
        bar(c, p, s.DrawHeight + OT - s.BottomInset, p + tw,
            s.DrawHeight - s.BottomInset - fw - IT);
        centres.push_back(p + tw / 2);
        t += spacing;
      }
    }
  }
  // These ticks reuse the main plot's start pixel and spacing, so they continue its axis.
  if (o.TickMarks) {
    if (lower) {
      float x = static_cast<float>(L.XMinPixel - tw / 2);
      for (int i = 0; i <= L.XIntervals; ++i, x += L.XTickSpacing)
        bar(c, rnd(x), Yb + OT, rnd(x) + tw, Yb - fw - IT);
    } else {
      float y = static_cast<float>(L.YMinPixel + tw / 2 + 1);
      for (int i = 0; i <= L.YIntervals; ++i, y -= L.YTickSpacing)
        bar(c, A0 + s.LeftInset - OT, rnd(y), A0 + s.LeftInset + fw + IT, rnd(y) - tw);
    }
  }
  if (!centres.empty()) {
    c.setFont(tickFont);
    c.setBrush({fg, BrushStyle::Clear});
    // Lower plot labels end just left of the axis; the other plot's are centred beneath their
    // ticks.
    const auto write = [&](int centre, int textWidth, const std::string& text) {
      if (lower)
        c.textOut({s.LeftInset - OT - textWidth - kLabelGap, centre - ov.TextHeight / 2}, text);
      else
        c.textOut({centre - textWidth / 2, s.DrawHeight + OT - s.BottomInset + kLabelGap}, text);
    };
    write(lower ? y0 : x0, ov.MinTextWidth, ov.MinText);
    // Without nice ticks only the two ends are labelled.
    if (!ov.NiceTicks) write(centres.back(), ov.MaxTextWidth, ov.MaxText);
    // Tick 0 already carries MinText, so tick i takes entry i - 1 of the texts and widths.
    if (ov.NiceTicks)
      for (int i = 1; i <= ov.Intervals && i <= int(ov.TickTexts.size()) && i < int(centres.size());
           ++i)
        if (labelWritten(i, ov.Intervals, o.LabelEveryOtherTick))
          write(centres[static_cast<std::size_t>(i)],
                ov.LabelWidths[static_cast<std::size_t>(i - 1)],
                ov.TickTexts[static_cast<std::size_t>(i - 1)]);
  }

  // Points.
  for (std::size_t i = 0; i < g.RowPoints.size(); ++i) {
    // A point without a value is drawn as 0.
    const float value = i < od.Values.size() ? od.Values[i] : 0.0f;
    const Point at = place(g.RowPoints[i].Coord[lower ? h : v], value);
    // The option packs shape and size; only the shape is used here, since the side plots draw each
    // symbol at SymbolReserve.
    DrawSymbol(c, at, o.SymbolsRow / 32, kit.PointColor(static_cast<int>(i), bw), ov.SymbolReserve);
  }

  // Envelope: the pen is lifted below the variable's range and outside the plot.
  if (s.HasEnvelope) {
    c.setPen({PaletteColor(o.ColorEnvelopeLines, bw, kit.Styles.GraphColor), o.WeightEnvelopeLines,
              PenStyle::Solid});
    bool down = false;
    for (const auto& [a, b] : s.Curve) {
      // The lower curve stores (position, value), the other one (value, position).
      const float position = lower ? a : b, value = lower ? b : a;
      if (value < ov.Min) {
        down = false;
        continue;
      }
      const Point p = place(position, value);
      // Past the far edge of the value axis the line breaks; the next point inside starts a new
      // stroke with moveTo.
      if ((lower && p.y < 0) || (!lower && p.x > width)) {
        down = false;
        continue;
      }
      if (down)
        c.lineTo(p);
      else
        c.moveTo(p);
      down = true;
    }
  }

  if (o.Regression) {
    const auto ends =
        lower ? ClipRegressionLine(od.InterceptX, od.SlopeX, ov.Min, ov.Max, L.MinX, L.MaxX)
              : ClipRegressionLine(od.InterceptY, od.SlopeY, ov.Min, ov.Max, L.MinY, L.MaxY);
    c.setPen({PaletteColor(o.ColorRegressionLines, bw, kit.Styles.GraphColor),
              o.WeightRegressionLines, PenStyle::Solid});
    c.moveTo(place(ends[0].first, ends[0].second));
    c.lineTo(place(ends[1].first, ends[1].second));
  }
}

}  // namespace fw::graph
