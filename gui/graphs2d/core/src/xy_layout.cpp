// Layout, frame and ticks of the plain x-y plots.
#include "fenwix/graph/xy_layout.h"

#include <algorithm>
#include <cmath>

#include "fenwix/graph/legend.h"
#include "fenwix/graph/ticks.h"
#include "graph_parts.h"

namespace fw::graph {

namespace {

using parts::bar;
using parts::kLabelGap;
using parts::kMargin;
using parts::rnd;

constexpr int kSideRoom = 12;  // tick labels and the client area's border

Size measure(const XYStyle& s, const Font& f, const std::string& text) {
  return s.Measurer->textExtent(f, s.PixelsPerInch, text);
}

// Step 7: the tick step of one axis, when tick marks and their labels are on.
void axisTicks(XYAxis& a, float min, float max, bool ticksAndLabels) {
  // The tick calculation works on these copies, and the axis ends are read back from them
  // afterwards, so Min and Max need not equal the data's limits.
  double lo = min, hi = max;
  a.Range = KeepSingle(hi - lo);
  // Starting values for an axis without nice ticks: eight even intervals, with only the two ends
  // labelled.
  a.Intervals = 8;
  a.Decimals = 0;
  a.Step = 0;
  a.Nice = ticksAndLabels && CalcAxisTicks(lo, hi, a.Range, a.Decimals, a.Intervals, a.Step);
  a.Min = static_cast<float>(lo);
  a.Max = static_cast<float>(hi);
}

// The end texts and, with nice ticks, the text of every tick, with their sizes.
void tickTexts(XYAxis& a, const XYStyle& s) {
  a.MinText = FormatTickLabel(a.Nice, a.Decimals, a.Min);
  a.MaxText = FormatTickLabel(a.Nice, a.Decimals, a.Max);
  a.MinSize = measure(s, s.TickFont, a.MinText);
  a.MaxSize = measure(s, s.TickFont, a.MaxText);
  a.TickTexts.clear();
  a.TickSizes.clear();
  if (!a.Nice) return;
  // The text at index k - 1 belongs to tick k, since tick 0 is labelled by MinText. The sizes are
  // kept in the same order.
  a.TickTexts = IntermediateTickLabels(a.Min, a.Step, a.Intervals, a.Decimals, false);
  for (const std::string& t : a.TickTexts) a.TickSizes.push_back(measure(s, s.TickFont, t));
}

void layoutLegend(XYLayout& L, const XYInputs& in, const XYStyle& s, int& legendWidth,
                  int& legendHeight, Size& title, std::vector<Size>& entries) {
  const int z = s.SymbolSize;
  const int b = in.Legend.FrameWeight;
  title = measure(s, s.LegendFont, in.Legend.Title);
  int widest = 0;
  for (const std::string& e : in.Legend.Entries) {
    entries.push_back(measure(s, s.LegendFont, e));
    widest = std::max(widest, entries.back().cx);
  }
  widest += 3;
  // A row must hold the symbol, 2z high, with 8 pixels to spare, even when the text is lower.
  L.LegendRowHeight = std::max(title.cy, 2 * z + 8);
  const int symbolColumn = 2 * z + 2;
  // The wider of the title and the rows decides. With z 4, frame 1 and entries 50 wide after the
  // extra 3, the rows need 66: a title of 60 gives a width of 79, and one of 70 gives 83.
  legendWidth =
      symbolColumn + widest + 6 < title.cx ? b + title.cx + 12 : b + symbolColumn + widest + 18;
  legendHeight =
      2 * b + title.cy + 6 + static_cast<int>(in.Legend.Entries.size()) * L.LegendRowHeight + 12;
  // Centres the symbols and texts as one block. The last z + 1 is half the symbol column, so the
  // result is the middle of the symbols and not the block's left edge.
  L.LegendTextColumn = (legendWidth - symbolColumn - widest) / 2 + z + 1;
}

}  // namespace

// Gives a pixel relative to the paint box's corner, not to the window. The scaled value is rounded
// before the offset is applied, just as in the offsets themselves, so the axis minimum lands
// exactly on its margin.
Point XYLayout::Pixel(float h, float v) const {
  return {rnd(double(X.Scale) * h) - X.Offset, Box.height() + Y.Offset - rnd(double(Y.Scale) * v)};
}

// Only the right and bottom sides can grow, because the legend starts right of the box and never
// above its top.
Rect XYLayout::PictureRect() const {
  Rect r{Box.left - kMargin, Box.top - kMargin, Box.right + kMargin, Box.bottom + kMargin};
  if (LegendShown) {
    r.right = std::max(r.right, Legend.right + kMargin);
    r.bottom = std::max(r.bottom, Legend.bottom + kMargin);
  }
  return r;
}

// Works from the outside in: texts are measured first, then margins and legend are taken off the
// client area, and what is left sets the scales. Only then can the box and everything placed
// through Pixel follow. Without a measurer the layout is returned before Valid is set.
XYLayout LayoutXYPlot(const XYInputs& in, const XYStyle& s) {
  XYLayout L;
  if (!s.Measurer) return L;
  const bool centred = s.Frame == FrameKind::CenteredXY;
  const int z = s.SymbolSize;
  const int fw = s.WeightFrame;
  const bool tickLabels = s.TickMarks && s.TickLabels;

  axisTicks(L.X, in.MinX, in.MaxX, tickLabels);
  axisTicks(L.Y, in.MinY, in.MaxY, tickLabels);

  // Room right of and above the plot for point labels, symbols and the frame.
  int wu = in.ClientWidth - 12;
  const int hu = in.ClientHeight - in.ToolbarHeight - 12;
  const int R = in.LabelsOn ? in.LabelRight : 0;
  const int T = in.LabelsOn ? in.LabelTop : 0;
  const int Lq = in.LabelsOn ? in.LabelLeft : 0;
  int sPad = R + Lq + 2 * fw;
  int pPad = 2 * fw + T;
  if (z > 0) {
    sPad += in.LabelsOn ? z + 1 : 2 * z + 2;
    pPad += 2 * z + 2;
  }
  // Centred axes carry their ticks inside the plot, so they take no room from the margins.
  if (s.TickMarks && !centred) {
    if (s.Ticks == TickKind::In || s.Ticks == TickKind::Crossed) L.InnerTick = kXYTickLength;
    if (s.Ticks == TickKind::Out || s.Ticks == TickKind::Crossed) L.OuterTick = kXYTickLength;
  }
  const int ticks = L.OuterTick + L.InnerTick;

  if (tickLabels) {
    tickTexts(L.X, s);
    tickTexts(L.Y, s);
    L.XLabelHeight = L.X.MinSize.cy + (centred ? 0 : kSideRoom);
    if (!centred) {
      int w = std::max(L.Y.MinSize.cx, L.Y.MaxSize.cx);
      for (const Size& t : L.Y.TickSizes) w = std::max(w, t.cx);
      L.YLabelWidth = w + kSideRoom;
    }
    // The last tick's label is centred on the tick, so half of it reaches past the plot's end.
    // Only what exceeds the room already there is added: a label 50 wide with z 3, frame 1 and no
    // point labels needs 25, has 10, and adds 15.
    const int xHalf = L.X.MaxSize.cx / 2, xRoom = z + R + fw + 6;
    if (xHalf > xRoom) sPad += xHalf - xRoom;
    const int yHalf = L.Y.MaxSize.cy / 2, yRoom = z + T + fw + 6;
    if (yHalf > yRoom) pPad += yHalf - yRoom;
  }

  // Titles.
  Size xTitle, yTitle, title;
  if (s.AxisTitles) {
    xTitle = measure(s, s.AxisTitleFont, in.XTitle);
    yTitle = measure(s, s.AxisTitleFont, in.YTitle);
    if (!centred) {
      // The title runs vertically, so its height takes up width. Six more pixels stand in for the
      // tick labels' room when there are none.
      L.YTitleWidth = yTitle.cy + 6 + (L.YLabelWidth == 0 ? 6 : 0);
      L.XTitleHeight = xTitle.cy + 6 + (L.XLabelHeight == 0 ? 6 : 0);
    }
  }
  if (s.GraphTitle) {
    title = measure(s, s.TitleFont, in.Title);
    L.TitleHeight = title.cy + 12;
  }
  // From here on these two hold the whole left and bottom margins, tick labels and title together,
  // which is how the drawing code uses them.
  L.YTitleWidth += L.YLabelWidth;
  L.XTitleHeight += L.XLabelHeight;
  const int d = L.YTitleWidth, c = L.XTitleHeight;

  // Legend.
  L.LegendShown = in.Legend.Shown;
  int legendWidth = 0, legendHeight = 0;
  Size legendTitle;
  std::vector<Size> legendEntries;
  if (L.LegendShown) {
    layoutLegend(L, in, s, legendWidth, legendHeight, legendTitle, legendEntries);
    wu -= legendWidth + s.LegendGap;
  }

  // Scales and offsets.
  const int pw = std::max(0, wu - sPad - d - ticks - 12);
  const int ph = std::max(0, hu - pPad - c - L.TitleHeight - ticks - 12);
  // An axis without range gets scale 0 instead of a division by zero, and all its values fall on
  // one pixel.
  L.X.Scale = L.X.Range != 0 ? float(pw) / L.X.Range : 0;
  L.Y.Scale = L.Y.Range != 0 ? float(ph) / L.Y.Range : 0;
  // The first term cancels the position Pixel computes for the minimum: with Min 10 and Scale 4
  // both are 40. What remains is the distance from the box's left edge to the first tick.
  L.X.Offset = rnd(double(L.X.Min) * L.X.Scale) - ticks - d - z - fw - Lq - kMargin;
  L.Y.Offset = rnd(double(L.Y.Min) * L.Y.Scale) - ticks - c - z - fw - kMargin;
  L.RightPad = sPad;
  L.TopPad = pPad;

  // The paint box, centred in the window, the legend beside it.
  const int boxW = ticks + rnd(double(L.X.Range) * L.X.Scale) + sPad + d + 12;
  const int boxH = rnd(double(L.Y.Range) * L.Y.Scale) + pPad + L.TitleHeight + ticks + c + 12;
  const int top = in.ToolbarHeight + kMargin;
  L.GraphWidth = boxW + (L.LegendShown ? legendWidth + s.LegendGap : 0);
  L.GraphHeight = boxH;
  // Box and legend are centred as one block.
  const int left = (in.ClientWidth - L.GraphWidth) / 2;
  L.Box = {left, top, left + boxW, top + boxH};

  // Ticks and the crossing of centred axes.
  L.X.TickSpacing = static_cast<float>(L.X.Range * L.X.Scale) / float(L.X.Intervals);
  L.Y.TickSpacing = static_cast<float>(L.Y.Range * L.Y.Scale) / float(L.Y.Intervals);
  // Pixel reads the box height, scales and offsets, so these calls must come after all of them are
  // set.
  const Point first = L.Pixel(L.X.Min, L.Y.Min);
  L.X.FirstTick = first.x;
  L.Y.FirstTick = first.y;
  L.Cross = L.Pixel(in.MeanX, in.MeanY);

  // Titles in the window.
  // A title wider than the plot keeps its start and runs off at its end only.
  L.TitleLabel = {std::max(left + kMargin, left + d + L.OuterTick + (boxW - (d + title.cx)) / 2),
                  top + kMargin, 0, 0};
  L.TitleLabel.right = L.TitleLabel.left + title.cx;
  L.TitleLabel.bottom = L.TitleLabel.top + title.cy;
  L.YTextLength = yTitle.cx + 3;
  // Width and height are swapped because this title stands upright.
  const int yw = yTitle.cy, yh = L.YTextLength;
  if (centred) {
    const int xl = left + boxW - xTitle.cx;
    // Cross is relative to the box, so the box's top and left are added to get window coordinates
    // like those of the other labels.
    const int xt = L.Cross.y + top - xTitle.cy - fw - kLabelGap;
    L.XTitleLabel = {xl, xt, xl + xTitle.cx, xt + xTitle.cy};
    const int yl = L.Cross.x + left + fw + kLabelGap;
    L.YTitleLabel = {yl, L.TitleHeight + top, yl + yw, L.TitleHeight + top + yh};
  } else {
    const int xl = std::max(left + kMargin, (boxW - (d + xTitle.cx + 4)) / 2 + d + left + 4);
    const int xt = top + boxH - xTitle.cy - kMargin;
    L.XTitleLabel = {xl, xt, xl + xTitle.cx, xt + xTitle.cy};
    const int yt = (boxH - (L.TitleHeight + c + yh + 4)) / 2 + L.TitleHeight + top;
    L.YTitleLabel = {left + kMargin, yt, left + kMargin + yw, yt + yh};
  }

  // The legend right of the paint box, level with the plot's top.
  if (L.LegendShown) {
    const int ll = L.Box.right + 6, lt = top + L.TitleHeight;
    L.Legend = {ll, lt, ll + legendWidth, lt + legendHeight};
    const int b = in.Legend.FrameWeight;
    const int tl = ll + (legendWidth - legendTitle.cx) / 2, tt = lt + b + 6;
    L.LegendTitleLabel = {tl, tt, tl + legendTitle.cx, tt + legendTitle.cy};
    int rowTop = tt + legendTitle.cy + 6;
    // Starts from the middle of the symbol column, so the text stands 7 pixels clear of the
    // symbol's right side.
    const int x = ll + L.LegendTextColumn + s.SymbolSize + 7;
    for (const Size& e : legendEntries) {
      const int y = rowTop + (L.LegendRowHeight - e.cy) / 2;
      L.LegendLabels.push_back({x, y, x + e.cx, y + e.cy});
      rowTop += L.LegendRowHeight;
    }
  }
  L.Valid = true;
  return L;
}

// Works in coordinates relative to the paint box. Frame and ticks are filled bars, so their weight
// is exact in pixels, and each is one pixel heavier in print.
void DrawXYFrameAndTicks(Canvas& c, const XYLayout& L, const XYStyle& s, Color fg, bool printing) {
  c.setPen({fg, 0, PenStyle::Solid});
  c.setBrush({fg, BrushStyle::Solid});
  const int H = L.Box.height(), W = L.Box.width();
  const int heavier = printing ? 1 : 0;
  const int f = s.WeightFrame + heavier;
  const int T = L.TitleHeight;
  int B = L.XTitleHeight, S = L.YTitleWidth;
  const bool in = s.TickMarks && (s.Ticks == TickKind::In || s.Ticks == TickKind::Crossed);
  const bool out = s.TickMarks && (s.Ticks == TickKind::Out || s.Ticks == TickKind::Crossed);
  const int ti = in ? kXYTickLength : 0;
  const int O = out ? kXYTickLength : 0;

  switch (s.Frame) {
    case FrameKind::Box:
      bar(c, O + S, T, O + S + f, H - O - B);
      // Starting at f - 1 overlaps the left bar by one pixel, which leaves no gap at the corner.
      bar(c, O + S + f - 1, T, W, T + f);
      bar(c, O + S + f - 1, H - O - B - f, W, H - O - B);
      bar(c, W - f, T + f - 1, W, H - O - B - f + 1);
      break;
    case FrameKind::StandardXY:
      bar(c, O + S, T, O + S + f, H - O - B);
      bar(c, O + S + f - 1, H - O - B - f, W, H - O - B);
      break;
    case FrameKind::CenteredXY: {
      // The ticks hang on the two axes through the means.
      const int half = f / 2;
      const int x0 = L.Cross.x - half;
      bar(c, x0, T, x0 + f, H - B);
      bar(c, S + f, L.Cross.y - half, W, L.Cross.y - half + f);
      // Moves the bottom and left margins to the crossing axes, so that the tick code below serves
      // all frames. With H 400, Cross.y 180, f 2 and no outer ticks, B is 219 and H - B is 181,
      // the lower edge of the horizontal bar. S must change only after that bar is drawn from it.
      B = H + half - L.Cross.y - O - f;
      S = L.Cross.x - half - O;
      break;
    }
  }
  if (!s.TickMarks) return;

  const int m = s.WeightTicks + heavier;
  std::vector<int> xCentres, yCentres;
  // The position is summed as a float and rounded at each tick, so fractions do not pile up: a
  // spacing of 10.4 from 50 gives 50, 60, 71 and 81.
  float xr = static_cast<float>(L.X.FirstTick - m / 2);
  for (int k = 0; k <= L.X.Intervals; ++k) {
    const int x = rnd(xr);
    bar(c, x, H - B, x + m, H - B - O - f - ti);
    xCentres.push_back(x + m / 2);
    xr += L.X.TickSpacing;
  }
  // These bars extend upwards from y, so the start lies below the tick's centre. Taking m / 2 + 1
  // off again gives the centre for the label: with m 3 it starts 2 lower and returns by 2.
  float yr = static_cast<float>(L.Y.FirstTick + m / 2 + 1);
  for (int k = 0; k <= L.Y.Intervals; ++k) {
    const int y = rnd(yr);
    bar(c, S, y, S + O + f + ti, y - m);
    yCentres.push_back(y - m / 2 - 1);
    yr -= L.Y.TickSpacing;
  }
  if (!s.TickLabels) return;

  Font font = s.TickFont;
  font.color = fg;
  c.setFont(font);
  c.setBrush({fg, BrushStyle::Clear});
  const int xTop = H - B + kLabelGap;
  c.textOut({L.X.FirstTick - L.X.MinSize.cx / 2, xTop}, L.X.MinText);
  // With nice ticks the maximum is among the tick texts, so drawing it here as well would double
  // it.
  if (!L.X.Nice) c.textOut({xCentres.back() - L.X.MaxSize.cx / 2, xTop}, L.X.MaxText);
  c.textOut({S - L.Y.MinSize.cx - kLabelGap, L.Y.FirstTick - L.Y.MinSize.cy / 2}, L.Y.MinText);
  if (!L.Y.Nice)
    c.textOut({S - L.Y.MaxSize.cx - kLabelGap, yCentres.back() - L.Y.MaxSize.cy / 2}, L.Y.MaxText);
  if (L.X.Nice)
    for (int k = 1; k <= L.X.Intervals && k <= int(L.X.TickTexts.size()); ++k)
      if (TickLabelShown(k, L.X.Intervals, s.LabelEveryOtherTick))
        c.textOut({xCentres[std::size_t(k)] - L.X.TickSizes[std::size_t(k - 1)].cx / 2, xTop},
                  L.X.TickTexts[std::size_t(k - 1)]);
  if (L.Y.Nice)
    for (int k = 1; k <= L.Y.Intervals && k <= int(L.Y.TickTexts.size()); ++k)
      if (TickLabelShown(k, L.Y.Intervals, s.LabelEveryOtherTick)) {
        const Size& t = L.Y.TickSizes[std::size_t(k - 1)];
        c.textOut({S - t.cx - kLabelGap, yCentres[std::size_t(k)] - t.cy / 2},
                  L.Y.TickTexts[std::size_t(k - 1)]);
      }
}

void DrawXYTitles(Canvas& c, const XYLayout& L, const XYStyle& s, const XYInputs& in) {
  // The title rectangles are in window coordinates, while the canvas starts at the box's corner.
  const auto at = [&](const Rect& r) { return Point{r.left - L.Box.left, r.top - L.Box.top}; };
  c.setBrush({c.brush().color, BrushStyle::Clear});
  if (s.GraphTitle) {
    c.setFont(s.TitleFont);
    c.textOut(at(L.TitleLabel), in.Title);
  }
  if (s.AxisTitles) {
    c.setFont(s.AxisTitleFont);
    c.textOut(at(L.XTitleLabel), in.XTitle);
    const Point y = at(L.YTitleLabel);
    // The starting point is the lower end of the label, as the text reads upwards.
    DrawVerticalText(c, {y.x, y.y + L.YTextLength}, s.AxisTitleFont, in.YTitle);
  }
}

Point XYPointLabelTopLeft(Point pixel, bool symbols, int symbolSize, int labelDX, Point drag,
                          Size label) {
  // The label's bottom stays 2 pixels above the symbol: for a pixel at 100, size 4 and a label 12
  // high, the bottom is 94 and the top 82. The user's drag is added afterwards.
  const int bottom = pixel.y - (symbols ? symbolSize + 2 : 0) + drag.y;
  return {pixel.x - labelDX + drag.x, bottom - label.cy};
}

}  // namespace fw::graph
