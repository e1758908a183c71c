// The scatterplot matrix's record, reading, layout and drawing (see scatter_matrix.h).
#include "fenwix/graph/scatter_matrix.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "fenwix/graph/graph_state.h"
#include "fenwix/graph/primitives.h"
#include "fenwix/graph/scatter_layout.h"
#include "fenwix/graph/statistics.h"
#include "fenwix/graph/ticks.h"
#include "graph_parts.h"

namespace fw::graph {

namespace {

using parts::kMargin;
using parts::kNoMax;
using parts::kNoMin;
using parts::rnd;

// Turns a choice of worksheet columns into a square grid of scatterplots, one variable against
// another in each cell off the diagonal. The data takes one path through a shared record: the
// choice fills its items, the reading fills their values and ranges, the layout adds cell size,
// scales and offsets, and the drawing reads them back. The steps must run in that order, because
// each relies on what the one before left in the record. The layout also returns text boxes and
// the paint box, which can be shifted by user offsets before drawing.
constexpr std::int32_t kBytesPerValue = 8;  // one double per sample unit

// One option number packs both size and shape: the remainder by 32 is the size, the quotient the
// shape. So 70 means shape 2 with size 6, and DrawScatterMatrix splits it the same way.
int SymbolSize(const model::TScatterMatrixOptions& o) { return o.SymbolsScatterMatrix % 32; }

Size Extent(const ScatterMatrixStyle& style, const Font& font, const std::string& utf8) {
  return style.Measurer->textExtent(font, style.PixelsPerInch, utf8);
}

}  // namespace

std::string ShownText(const MatrixText& text) {
  if (const auto* name = std::get_if<text::SheetText>(&text.Text)) return text::toUtf8(*name);
  return std::get<std::string>(text.Text);
}

// Returns a message on refusal and nullopt on success. The count is checked before the record is
// touched, so a refused choice leaves the previous one intact. Variables of the main matrix come
// first, then those of the second, and that order becomes the order down the diagonal.
std::optional<std::string> ChooseScatterMatrixVariables(TScatterMatrixRecord& record,
                                                        const ScatterMatrixChoice& main,
                                                        const ScatterMatrixChoice& second) {
  const std::size_t count = main.Selected.size() + second.Selected.size();
  if (count < kScatterMatrixMinVariables || count > kScatterMatrixMaxVariables)
    return kScatterMatrixCountMessage;
  record.Count = 0;
  for (const auto& [matrix, choice] : {std::pair{0, &main}, std::pair{1, &second}}) {
    for (const auto& [index, name] : choice->Selected) {
      ScatterMatrixItem& item = record.Items[static_cast<std::size_t>(record.Count)];
      // The slot may still hold values and scales of an earlier choice, so it is reset before
      // being filled.
      item = ScatterMatrixItem{};
      item.Matrix = static_cast<std::uint8_t>(matrix);
      item.Rows = choice->Rows;
      item.ValueBytes = choice->Rows * kBytesPerValue;
      item.ColumnName = name;
      item.ColumnIndex = index;
      ++record.Count;
    }
  }
  return std::nullopt;
}

// Loads the matrix anew for each item, since neighbouring items may belong to different matrices
// while the kit is read through one MatrixData. On a failed load it returns false, with the
// earlier items already refilled and the later ones as they were.
bool ReadScatterMatrix(TScatterMatrixRecord& record, GraphKit& kit) {
  for (int n = 0; n < record.Count; ++n) {
    ScatterMatrixItem& item = record.Items[static_cast<std::size_t>(n)];
    if (!kit.LoadMatrixData(static_cast<MatrixWhich>(item.Matrix))) return false;
    const std::size_t rows = static_cast<std::size_t>(std::max(0, item.Rows));
    // Missing cells are marked by NaN and keep their row, so that index k means the same case in
    // each variable. A row or column outside the loaded matrix gives no cell and stays NaN too.
    item.Values.assign(rows, std::numeric_limits<double>::quiet_NaN());
    item.Jittered.assign(rows, std::numeric_limits<double>::quiet_NaN());
    item.MinValue = kNoMin;
    item.MaxValue = kNoMax;
    for (std::size_t k = 0; k < rows; ++k) {
      const std::optional<float> v =
          MatrixCell(kit.MatrixData, static_cast<int>(k), item.ColumnIndex);
      if (!v || std::isnan(*v)) continue;
      item.Values[k] = *v;
      item.MaxValue = std::max(item.MaxValue, *v);
      item.MinValue = std::min(item.MinValue, *v);
    }
  }
  return true;
}

void ClearScatterMatrix(TScatterMatrixRecord& record) {
  // Goes over all slots and not just the first Count, because a smaller choice made after a larger
  // one leaves old values in the slots beyond it.
  for (ScatterMatrixItem& item : record.Items) {
    item.Values = {};
    item.Jittered = {};
  }
  record.Count = 0;
}

// Works on its own copy of the layout and shifts only the text boxes. The paint box stays, so grid
// and points do not move with the labels.
ScatterMatrixLayout MoveScatterMatrixLabels(ScatterMatrixLayout layout,
                                            const std::function<Point(int)>& offset) {
  layout.Title.Box = Moved(layout.Title.Box, offset(kMatrixLabelTitle));
  for (std::size_t n = 0; n < layout.Names.size(); ++n)
    layout.Names[n].Box =
        Moved(layout.Names[n].Box, offset(kMatrixLabelNameFirst + static_cast<int>(n)));
  return layout;
}

// Writes cell size, scales and jittered values into the record and returns the boxes. Without
// variables the result stays not Valid and DrawScatterMatrix draws nothing. Each call with jitter
// draws new numbers from uniform, so the points shift slightly from one layout to the next.
ScatterMatrixLayout LayoutScatterMatrix(TScatterMatrixRecord& record, int width, int height,
                                        const ScatterMatrixStyle& style, const std::string& title,
                                        bool xJitter, bool yJitter, const UniformSource& uniform) {
  ScatterMatrixLayout out;
  if (record.Count <= 0) return out;
  const model::TScatterMatrixOptions& o = *style.Options;
  const Font titleFont = ToCanvasFont((*style.Fonts)[kMatrixFontTitle], {});
  const Font nameFont = ToCanvasFont((*style.Fonts)[kMatrixFontLabels], {});
  const auto typed = [&style](int id) {
    return style.TypedText ? style.TypedText(id) : std::optional<std::string>();
  };
  const std::string shownTitle = typed(kMatrixLabelTitle).value_or(title);
  const Size titleSize = Extent(style, titleFont, shownTitle);
  // 1. Title height, symbol size and frame weight.
  const int t = o.GraphTitle ? titleSize.cy + 2 * kMargin : 0;
  const int s = SymbolSize(o);
  const int w = o.WeightFrame;
  // 2. The cell: the smaller side of the free area, shared by the variables.
  const int freeHeight = height - (t + 3 * kMargin);
  const int freeWidth = width - 3 * kMargin;
  // Integer division drops the remainder: a free side of 500 shared by 3 variables gives cells of
  // 166 and a matrix of 498. A window smaller than its margins gives 0 instead of a negative size.
  record.CellSize = std::max(0, std::min(freeHeight, freeWidth) / record.Count);
  record.MatrixSize = record.CellSize * record.Count;
  // 3. and 4. Scales, and the jitter of 5 per cent of the range.
  const int usable = record.CellSize - (2 * s + w + 2 * kMargin);
  const bool jitter = xJitter || yJitter;
  for (int n = 0; n < record.Count; ++n) {
    ScatterMatrixItem& item = record.Items[static_cast<std::size_t>(n)];
    // In double: two valid values can lie further apart than single precision reaches.
    const double range = KeepSingle(double(item.MaxValue) - item.MinValue);
    // A variable with a single distinct value has range 0; scale 0 then avoids the division and
    // puts its points at one position near the cell's start.
    item.Scale = range > 0 ? static_cast<float>(usable / range) : 0.0f;
    // Chosen so that the smallest value lands s + w + kMargin inside the cell. With values from 10
    // to 30 and 100 usable pixels the scale is 5: 10 falls on that inset and 30 exactly 100 pixels
    // further.
    item.Offset = rnd(double(item.MinValue) * item.Scale) - s - w - kMargin;
    if (!jitter) continue;
    const auto amount = static_cast<float>(range * kScatterMatrixJitterPercent * 0.01);
    // The scale covers the range plus the largest shift, so that jittered points still fit when
    // uniform gives numbers from 0 to 1. A range of 20 has a shift of up to 1 and is scaled over
    // 21.
    item.JitterScale = range > 0 ? static_cast<float>(usable / KeepSingle(range + amount)) : 0.0f;
    item.JitterOffset = rnd(double(item.MinValue) * item.JitterScale) - s - w - kMargin;
    // NaN plus a shift is still NaN, so missing values stay missing.
    for (std::size_t k = 0; k < item.Values.size(); ++k)
      item.Jittered[k] = item.Values[k] + uniform() * amount;
  }
  // 5. The picture centred across, the title centred over the matrix.
  const int graphHeight = record.MatrixSize + t + 2 * kMargin;
  const int top = kMargin;
  const int left = (width - (record.MatrixSize + 2 * kMargin)) / 2;
  out.PaintBox = {left, top, left + record.MatrixSize + 2 * kMargin, top + graphHeight};
  out.TitleShown = o.GraphTitle;
  // A title wider than the matrix keeps its start and runs off at its end only.
  const int titleLeft =
      std::max(left + kMargin, (record.MatrixSize - titleSize.cx + 2 * kMargin) / 2 + left);
  out.Title = {{titleLeft, top + kMargin, titleLeft + titleSize.cx, top + kMargin + titleSize.cy},
               shownTitle};
  // 6. The names down the diagonal, each centred in its cell.
  int x = left + w / 2 + kMargin;
  int y = top + graphHeight - record.MatrixSize - w / 2 - kMargin;
  for (int n = 0; n < record.Count; ++n) {
    MatrixText name;
    // A text typed by the user takes the place of the column name; the id counts from
    // kMatrixLabelNameFirst in diagonal order, as in MoveScatterMatrixLabels.
    if (std::optional<std::string> given = typed(kMatrixLabelNameFirst + n))
      name.Text = std::move(*given);
    else
      name.Text = record.Items[static_cast<std::size_t>(n)].ColumnName;
    const Size size = Extent(style, nameFont, ShownText(name));
    const int nx = x + (record.CellSize - size.cx) / 2, ny = y + (record.CellSize - size.cy) / 2;
    name.Box = {nx, ny, nx + size.cx, ny + size.cy};
    out.Names.push_back(std::move(name));
    x += record.CellSize;
    y += record.CellSize;
  }
  out.Valid = true;
  return out;
}

// Places case k in row i and column j, in canvas coordinates. Both items need a value at k, which
// DrawScatterMatrix checks first. A jitter flag may be set only if the layout was made with
// jitter, as the jittered values and scales come from there.
Point ScatterMatrixPoint(const TScatterMatrixRecord& r, const ScatterMatrixLayout& l, int i, int j,
                         int k, bool xJitter, bool yJitter) {
  const ScatterMatrixItem& across = r.Items[static_cast<std::size_t>(j)];
  const ScatterMatrixItem& up = r.Items[static_cast<std::size_t>(i)];
  const int h = l.PaintBox.height();
  // The bottom edge of row i, counted up from the bottom of the matrix. With 3 variables and cells
  // of 100, row 0 ends 200 above the bottom margin and row 2 on it. Canvas y grows downwards, so
  // the scaled value is subtracted below.
  const int y0 = h - kMargin - (r.Count - 1 - i) * r.CellSize;
  const int x0 = kMargin + j * r.CellSize;
  const std::size_t kk = static_cast<std::size_t>(k);
  const int x = xJitter ? x0 + rnd(across.JitterScale * across.Jittered[kk]) - across.JitterOffset
                        : x0 + rnd(across.Scale * across.Values[kk]) - across.Offset;
  const int y = yJitter ? y0 + up.JitterOffset - rnd(up.JitterScale * up.Jittered[kk])
                        : y0 + up.Offset - rnd(up.Scale * up.Values[kk]);
  return {x + l.PaintBox.left, y + l.PaintBox.top};
}

void DrawScatterMatrix(Canvas& c, const TScatterMatrixRecord& r, const ScatterMatrixLayout& l,
                       const ScatterMatrixStyle& style, bool xJitter, bool yJitter, bool bw,
                       bool printing) {
  if (!l.Valid) return;
  const model::TScatterMatrixOptions& o = *style.Options;
  const GraphBackground bg = GraphBackgroundOf(o.GraphColor);
  const Color fg = ForegroundColor(bg);
  const int ox = l.PaintBox.left, oy = l.PaintBox.top, h = l.PaintBox.height();
  auto write = [&](const MatrixText& text, int font) {
    c.setFont(ToCanvasFont((*style.Fonts)[static_cast<std::size_t>(font)], fg));
    // The brush is cleared so that text does not paint over what lies behind it; the grid sets its
    // own solid brush afterwards.
    c.setBrush({c.brush().color, BrushStyle::Clear});
    if (const auto* name = std::get_if<text::SheetText>(&text.Text))
      c.nameOut({text.Box.left, text.Box.top}, *name);
    else
      c.textOut({text.Box.left, text.Box.top}, std::get<std::string>(text.Text));
  };
  if (l.TitleShown) write(l.Title, kMatrixFontTitle);
  // The grid: Count + 1 bars each way, b thick.
  const int b = o.WeightFrame + (printing ? 1 : 0);
  const int m = r.MatrixSize, cell = r.CellSize;
  c.setPen({fg, 0, PenStyle::Solid});
  c.setBrush({fg, BrushStyle::Solid});
  for (int k = 0; k <= r.Count; ++k) {
    // Bars grow rightwards and upwards from the cell edge, the side where the layout reserved the
    // frame weight. The extra b in their length closes the corner where the last bars meet.
    c.rectangle({ox + kMargin + k * cell, oy + h - kMargin - m - b, ox + kMargin + k * cell + b,
                 oy + h - kMargin});
    c.rectangle({ox + kMargin, oy + h - kMargin - k * cell - b, ox + kMargin + m + b,
                 oy + h - kMargin - k * cell});
  }
  const int shape = o.SymbolsScatterMatrix / 32, size = SymbolSize(o);
  const Color color = PaletteColor(o.ColorSymbols, bw, bg);
  for (int i = 0; i < r.Count; ++i)
    for (int j = 0; j < r.Count; ++j) {
      if (i == j) continue;
      const ScatterMatrixItem& across = r.Items[static_cast<std::size_t>(j)];
      const ScatterMatrixItem& up = r.Items[static_cast<std::size_t>(i)];
      // Variables from the two matrices can differ in row count; only the rows both have can be
      // paired.
      const std::size_t rows = std::min(across.Values.size(), up.Values.size());
      for (std::size_t k = 0; k < rows; ++k) {
        // Missing values drop a case from this pair only; it still shows in cells where both
        // variables have a value.
        if (std::isnan(across.Values[k]) || std::isnan(up.Values[k])) continue;
        DrawSymbol(c, ScatterMatrixPoint(r, l, i, j, static_cast<int>(k), xJitter, yJitter), shape,
                   color, size);
      }
    }
  // Drawn last, so that a name wider than its cell lies over the symbols of the neighbouring
  // cells.
  for (const MatrixText& name : l.Names) write(name, kMatrixFontLabels);
}

}  // namespace fw::graph
