/*
 * Supplies the parts that a table picture is built from: style lookups, the cell grid, outlines,
 * the coding legend, and the list of labels that can be edited or moved. Legends go through two
 * steps, first sized at the origin so that the caller can work out its margins, then placed at a
 * final corner. Drawing reads the placed positions. Functions that draw change the canvas's pen,
 * brush and font, so callers set what they need afterwards.
 */
#include "fenwix/resultcore/ordered_tables.h"

#include <algorithm>

#include "fenwix/graph/scatter_layout.h"
#include "fenwix/model/celltext.h"

namespace fw::resultcore {

namespace {

constexpr const char* kCodingTitle = "Matrix Coding";

}  // namespace

// Without options, or with a stored value above 3, background 0 is used.
graph::GraphBackground TableStyle::Background() const {
  const int c = Options ? Options->GraphColor : 0;
  return static_cast<graph::GraphBackground>(c <= 3 ? c : 0);
}

graph::Color TableStyle::Foreground() const { return graph::ForegroundColor(Background()); }

// Needs Fonts to be set. The escapement turns the text; callers pass 900 for text running upward.
graph::Font TableStyle::FontOf(int font, graph::Color colour, int escapement) const {
  graph::Font f = graph::ToCanvasFont((*Fonts)[font], colour);
  f.escapement = escapement;
  return f;
}

// Measures with the same font that drawing uses, but unturned; a caller that draws upward text
// swaps width and height itself. Needs Measurer and Fonts.
graph::Size TableStyle::Extent(int font, const std::string& text) const {
  return Measurer->textExtent(FontOf(font, {}), PixelsPerInch, text);
}

graph::Point TableStyle::Offset(int label) const {
  return Edits ? Edits->Offset(label) : graph::Point{};
}

// The laid-out text is what the label shows without an edit; with Edits present, they decide the
// result.
std::string TableStyle::LabelText(int label, const std::string& laidOut) const {
  return Edits ? Edits->Text(label, laidOut) : laidOut;
}

GroupStyle TableStyle::Groups(int orientation) const {
  GroupStyle g;
  if (!Options) return g;
  g.ColorCode = Options->ColorCode;
  g.SymbolCode = Options->SymbolCode;
  g.Legend = Options->Legend;
  g.Orientation = orientation;
  g.Background = Background();
  g.ColorOrder = ColorOrder;
  g.SymbolOrder = SymbolOrder;
  return g;
}

// Decides whether the group legend appears and sizes it with the user's texts. Placing it is left
// to the caller, once the matrix's position is known.
TableGroupLegend SizeTableGroupLegend(const TableStyle& style, const GroupCoding* coding,
                                      int symbolSize, int orientation) {
  const model::TDendrogramOptions& o = *style.Options;
  TableGroupLegend g;
  // A legend needs groups that can be seen: symbols, or colours on visible row names. Colour
  // coding with the names hidden doesn't count.
  g.Shown = o.Legend.ShowLegend && coding && (o.SymbolCode || (o.RowLabels && o.ColorCode));
  if (!g.Shown) return g;
  // A copy, so that edited captions affect the legend and not the grouping itself.
  GroupCoding shown = *coding;
  shown.Title = style.LabelText(kTableLabelGroupTitle, shown.Title);
  // Category i has the id kTableLabelGroupFirst + i; TableScreenLabels numbers its entries the
  // same way, and edits depend on the two agreeing.
  for (std::size_t i = 0; i < shown.Categories.size(); ++i)
    shown.Categories[i].Caption =
        style.LabelText(kTableLabelGroupFirst + int(i), shown.Categories[i].Caption);
  g.Layout =
      SizeGroupLegend(shown, style.Groups(orientation), symbolSize,
                      [&](const std::string& s) { return style.Extent(kDendFontLegend, s); });
  return g;
}

// Picks the coding legend's marker size to suit the group legend beside it. Zero means there is
// none, and SizeCodingLegend then goes by the line spacing. Without symbols the title's height
// decides: 20 gives (20 - 12) / 2 = 4.
int CodingMarkerBeside(const TableStyle& style, const TableGroupLegend& groups, int symbolSize) {
  if (!groups.Shown) return 0;
  if (style.Options->SymbolCode) return symbolSize;
  return std::max(1, (style.Extent(kDendFontLegend, kCodingTitle).cy - 12) / 2);
}

std::optional<Cell> TableGrid::CellAt(graph::Point p) const {
  // The left and top tests must come before dividing: -5 / 20 truncates to 0 and would report a
  // hit in the first cell.
  if (p.x < MatrixLeft || p.y < MatrixTop || K <= 0) return std::nullopt;
  // With K = 20 and MatrixLeft = 100, x = 119 is in column 0 and x = 120 in column 1.
  const Cell c{(p.x - MatrixLeft) / K, (p.y - MatrixTop) / K};
  if (c.Column >= Columns || c.Row >= Rows) return std::nullopt;
  return c;
}

// Unlike CellAt, pulls a point outside the matrix to the nearest edge cell, so a drag can leave
// the grid and still select. With no rows or columns the result for that side is -1.
Cell TableGrid::DragCell(graph::Point p) const {
  const int k = std::max(1, K);
  const int column = std::max(0, (p.x - MatrixLeft) / k);
  const int row = std::max(0, (p.y - MatrixTop) / k);
  return {std::min(column, Columns - 1), std::min(row, Rows - 1)};
}

// Rectangle for a box in display cells, taking its corners in either order. Edges move inward as
// the weight w grows, to keep a thick line within the outlined cells. For one cell with K = 20 at
// 100, w = 1 gives 100 to 119 and w = 3 gives 101 to 118.
graph::Rect TableGrid::OutlineRect(const OutlineBox& b, int w) const {
  const int h = w / 2, g = (w - 1) / 2;
  const int c0 = std::min(b.startColumn, b.endColumn), c1 = std::max(b.startColumn, b.endColumn);
  const int r0 = std::min(b.startRow, b.endRow), r1 = std::max(b.startRow, b.endRow);
  return {c0 * K + MatrixLeft + h, r0 * K + MatrixTop + h, c1 * K + MatrixLeft + K - g - 1,
          r1 * K + MatrixTop + K - g - 1};
}

// Keeps the corners in the order of the drag; OutlineRect and OutlineAt sort them when they need
// to.
OutlineBox MakeOutline(Cell start, Cell end, int colour, int weight) {
  return {start.Column, start.Row, end.Column, end.Row, colour, weight};
}

// Searches from the end because DrawOutlines paints in list order, so the last match is the one on
// top. The whole area inside a box counts as a hit, not just its line. Gives -1 when no box covers
// the cell.
int OutlineAt(std::span<const OutlineBox> boxes, Cell cell) {
  for (int i = static_cast<int>(boxes.size()) - 1; i >= 0; --i) {
    const OutlineBox& b = boxes[static_cast<std::size_t>(i)];
    if (cell.Column >= std::min(b.startColumn, b.endColumn) &&
        cell.Column <= std::max(b.startColumn, b.endColumn) &&
        cell.Row >= std::min(b.startRow, b.endRow) && cell.Row <= std::max(b.startRow, b.endRow))
      return i;
  }
  return -1;
}

// With duplicate names the first one is found; the others can't be reached by name.
std::optional<int> FirstPlaceOf(std::span<const text::SheetText> names,
                                const text::SheetText& name) {
  const auto at = std::find(names.begin(), names.end(), name);
  if (at == names.end()) return std::nullopt;
  return static_cast<int>(at - names.begin());
}

// Makes a full-width box for each selected row and a full-height box for each selected column,
// rows first. The callbacks turn a name into a display place, which lets a reordered table supply
// its own lookup. Names without a place are skipped.
std::vector<OutlineBox> RowColumnOutlines(std::span<const text::SheetText> selectedRows,
                                          std::span<const text::SheetText> selectedColumns,
                                          int rows, int columns, const NamePlace& rowAt,
                                          const NamePlace& columnAt, int colour, int weight) {
  std::vector<OutlineBox> out;
  for (const text::SheetText& name : selectedRows) {
    const std::optional<int> r = rowAt(name);
    // With no columns the box would end at column -1, so it is left out; the column loop guards
    // against no rows likewise.
    if (!r || *r < 0 || *r >= rows || columns == 0) continue;
    out.push_back({0, *r, columns - 1, *r, colour, weight});
  }
  for (const text::SheetText& name : selectedColumns) {
    const std::optional<int> c = columnAt(name);
    if (!c || *c < 0 || *c >= columns || rows == 0) continue;
    out.push_back({*c, 0, *c, rows - 1, colour, weight});
  }
  return out;
}

// For tables whose names are already listed in display order, where a name's index is its place.
std::vector<OutlineBox> RowColumnOutlines(std::span<const text::SheetText> selectedRows,
                                          std::span<const text::SheetText> selectedColumns,
                                          std::span<const text::SheetText> displayRows,
                                          std::span<const text::SheetText> displayColumns,
                                          int colour, int weight) {
  return RowColumnOutlines(
      selectedRows, selectedColumns, static_cast<int>(displayRows.size()),
      static_cast<int>(displayColumns.size()),
      [displayRows](const text::SheetText& n) { return FirstPlaceOf(displayRows, n); },
      [displayColumns](const text::SheetText& n) { return FirstPlaceOf(displayColumns, n); },
      colour, weight);
}

void DrawOutlines(graph::Canvas& canvas, const TableGrid& grid, std::span<const OutlineBox> boxes,
                  bool bw, graph::Color foreground) {
  // A clear brush keeps the cells inside the outline visible.
  canvas.setBrush({{}, graph::BrushStyle::Clear});
  for (const OutlineBox& b : boxes) {
    const graph::Color c = bw ? foreground : graph::Color::fromColorRef(std::uint32_t(b.colour));
    canvas.setPen({c, b.weight, graph::PenStyle::Solid});
    canvas.rectangle(grid.OutlineRect(b, b.weight));
  }
  // Puts back the foreground pen, but the brush stays clear.
  canvas.setPen({foreground, 0, graph::PenStyle::Solid});
}

text::SheetText CellHint(const text::SheetText& rowName, const text::SheetText& columnName,
                         float value) {
  return text::joined(rowName, ", ", columnName, "\r",
                      text::SheetText::fromBytes(model::FormatGeneral(value, 15)));
}

// Works out texts, marker size and a box at the origin; PlaceCodingLegend moves it later. The
// widths here and the offsets there and in DrawCodingLegend belong together and have to change
// together.
CodingLegend SizeCodingLegend(const TableStyle& style, MatrixCoding coding, int groupSymbol) {
  const model::TDendrogramOptions& o = *style.Options;
  CodingLegend L;
  L.Shown = o.ShowMatrixCodingLegend;
  const bool presence = coding == MatrixCoding::PresenceAbsence;
  L.Presence = presence;
  L.Title.Text = style.LabelText(kTableLabelCodingTitle, kCodingTitle);
  L.High.Text = style.LabelText(kTableLabelCodingHigh, presence ? "Presence" : "Max");
  L.Low.Text = style.LabelText(kTableLabelCodingLow, presence ? "Absence" : "Min");
  for (TableText* t : {&L.Title, &L.High, &L.Low}) t->Size = style.Extent(kDendFontLegend, t->Text);
  // A hidden frame takes no room, whatever weight is stored.
  const int F = o.Legend.ShowLegendFrame ? o.Legend.WeightLegendFrame : 0;
  L.Frame = F;
  // Without a group legend the marker follows the cell size: spacing 20 gives 19 / 2 - 2 = 7. The
  // next line keeps it at 3 or more.
  const int m = groupSymbol > 0 ? groupSymbol : (o.LineSpacing - 1) / 2 - 2;
  L.Marker = std::max(3, m);
  const int th = L.Title.Size.cy;
  const int h = std::max(th, 2 * L.Marker + 8);
  // For a scale, 124 is made up of 6 at both ends, 4 before the strip, 103 for the outlined strip
  // and 5 after it. For presence/absence, 4 * Marker covers the two markers and 40 the gaps.
  int W = presence ? 2 * F + L.Low.Size.cx + 4 * L.Marker + L.High.Size.cx + 40
                   : 2 * F + L.High.Size.cx + L.Low.Size.cx + 124;
  W = std::max(W, 2 * F + L.Title.Size.cx + 12);
  // The 18 is 6 above the title, 6 below it and 6 under the body. With a frame of 1, title height
  // 16 and marker 7, h is 22 and the box is 2 + 22 + 16 + 18 = 58 high.
  L.Box = {0, 0, W, 2 * F + h + th + 6 + 12};
  return L;
}

// Moves the sized box to its corner and sets the text positions from it. Needs a legend from
// SizeCodingLegend, and can be repeated because it reads only sizes.
void PlaceCodingLegend(CodingLegend& L, int left, int top) {
  const int W = L.Box.width(), H = L.Box.height();
  L.Box = {left, top, left + W, top + H};
  const int F = L.Frame, m = L.Marker, th = L.Title.Size.cy;
  // Must match the body height in SizeCodingLegend, or the texts drift off centre.
  const int h = std::max(th, 2 * m + 8);
  L.Title.At = {left + (W - L.Title.Size.cx) / 2, top + F + 6};
  int y = top + F + th + 12;
  // Centres the lower texts in the body: h = 22 with text height 16 moves them down by 3.
  if (th < h) y += (h - th) / 2;
  // Presence stands on the left with room for its marker in front; on a scale the minimum is on
  // the left and the maximum on the right.
  if (L.Presence) {
    L.High.At = {left + F + 2 * m + 14, y};
    L.Low.At = {left + W - F - L.Low.Size.cx - 6, y};
  } else {
    L.Low.At = {left + F + 6, y};
    L.High.At = {left + W - F - L.High.Size.cx - 6, y};
  }
  L.Title.Visible = L.High.Visible = L.Low.Visible = L.Shown;
}

// Expects the size as drawn, so turned text must come with its width and height already swapped.
graph::Rect TextBox(const TableText& t) {
  return {t.At.x, t.At.y, t.At.x + t.Size.cx, t.At.y + t.Size.cy};
}

// A legend's box comes before its texts: a text is found first and edited, the box
// around it moved.
std::vector<ScreenLabel> TableScreenLabels(const TableText& title, const CodingLegend& legend,
                                           const TableGroupLegend& groups) {
  std::vector<ScreenLabel> out;
  if (title.Visible)
    out.push_back({kTableLabelTitle, kTableLabelTitle, TextBox(title), true, title.Text});
  if (legend.Shown) {
    // The second id names what a drag moves. The texts below carry the legend's id there, so they
    // move with the box while having an id of their own for editing.
    out.push_back({kTableLabelCodingLegend, kTableLabelCodingLegend, legend.Box, false, {}});
    for (auto [id, text] : {std::pair{kTableLabelCodingTitle, &legend.Title},
                            std::pair{kTableLabelCodingHigh, &legend.High},
                            std::pair{kTableLabelCodingLow, &legend.Low}})
      out.push_back({id, kTableLabelCodingLegend, TextBox(*text), true, text->Text});
  }
  if (groups.Shown) {
    const GroupLegendLayout& g = groups.Layout;
    out.push_back({kTableLabelGroupLegend, kTableLabelGroupLegend, g.Box, false, {}});
    out.push_back({kTableLabelGroupTitle, kTableLabelGroupLegend, g.Title.Box, true, g.Title.Text});
    for (std::size_t i = 0; i < g.Labels.size(); ++i)
      out.push_back({kTableLabelGroupFirst + int(i), kTableLabelGroupLegend, g.Labels[i].Box, true,
                     g.Labels[i].Text});
  }
  return out;
}

// Leaves the clear brush and the font set on the canvas when something is drawn, and touches
// nothing otherwise.
void DrawTableText(graph::Canvas& canvas, const TableText& text, const graph::Font& font) {
  if (!text.Visible || text.Text.empty()) return;
  canvas.setBrush({{}, graph::BrushStyle::Clear});
  canvas.setFont(font);
  canvas.textOut(text.At, text.Text);
}

// Draws a legend already placed by PlaceCodingLegend: background, frame, markers or colour strip,
// then the texts. The coding must be the one the legend was sized for, since the text positions
// differ between the two forms.
void DrawCodingLegend(graph::Canvas& canvas, const CodingLegend& L, const TableStyle& style,
                      MatrixCoding coding, bool bw, bool printing) {
  if (!L.Shown) return;
  const model::TDendrogramOptions& o = *style.Options;
  const graph::Color fg = style.Foreground();
  const graph::Rect& r = L.Box;
  if (!o.Legend.TransparentLegends)
    canvas.fillRect(r, bw ? graph::BlackAndWhiteBackground(style.Background())
                          : graph::BackgroundColor(style.Background()));
  if (o.Legend.ShowLegendFrame) {
    // Printing thickens the frame by one without changing the layout; the bars grow inward from
    // the box's edge.
    const int b = L.Frame + (printing ? 1 : 0);
    const int x = r.left, y = r.top, BW = r.width(), BH = r.height();
    canvas.setPen({fg, 0, graph::PenStyle::Solid});
    // The frame is made of four filled bars instead of one wide pen line, which keeps it inside
    // the box.
    canvas.setBrush({fg, graph::BrushStyle::Solid});
    canvas.rectangle({x, y, x + b, y + BH});
    canvas.rectangle({x + b - 1, y, x + BW - b + 1, y + b});
    canvas.rectangle({x + b - 1, y + BH - b, x + BW - b + 1, y + BH});
    canvas.rectangle({x + BW - b, y, x + BW, y + BH});
  }
  const int m = L.Marker;
  // Markers and strip are centred on the lower text line.
  const int ym = L.Low.At.y + L.Low.Size.cy / 2;
  canvas.setPen({fg, 0, graph::PenStyle::Solid});
  const int codingColour = o.MatrixCodingColor;
  if (coding == MatrixCoding::PresenceAbsence) {
    auto marker = [&](const TableText& beside, graph::Color fill) {
      // A marker stands to the left of its text with a gap of 6, the room that SizeCodingLegend
      // allowed for.
      const int cx = beside.At.x - m - 6;
      canvas.setBrush({fill, graph::BrushStyle::Solid});
      const graph::Rect box{cx - m - 1, ym - m - 1, cx + m + 2, ym + m + 2};
      if (o.MatrixElementSymbol == 1)
        canvas.ellipse(box);
      else
        canvas.rectangle(box);
    };
    marker(L.Low, {255, 255, 255});
    // The same colours that CellColor gives to cells above zero, so the legend matches the matrix.
    marker(L.High, bw ? graph::Color{0, 0, 0} : GradientColor(codingColour));
  } else {
    const int x0 = L.Low.At.x + L.Low.Size.cx + m + 6;
    canvas.setBrush({{}, graph::BrushStyle::Clear});
    // The outline comes first and has a clear brush; the strip then fills its inside.
    canvas.rectangle({x0 - m - 2, ym - m - 2, x0 - m + 101, ym + m + 2});
    for (int i = 0; i < 100; ++i) {
      // Runs from 255 at the minimum to 57 at the maximum, close to the 255 to 55 range of the
      // cells.
      const graph::Color c = ShadeColor(255 - 2 * i, codingColour, bw);
      canvas.setPen({c, 0, graph::PenStyle::Solid});
      canvas.setBrush({c, graph::BrushStyle::Solid});
      // Slices are two pixels wide but step by one, so each later slice overlaps the one before
      // and no gaps show.
      canvas.rectangle({x0 - m - 1 + i, ym - m - 1, x0 - m + 1 + i, ym + m + 1});
    }
    canvas.setPen({fg, 0, graph::PenStyle::Solid});
  }
  const graph::Font font = style.FontOf(kDendFontLegend, fg);
  for (const TableText* t : {&L.Title, &L.High, &L.Low}) DrawTableText(canvas, *t, font);
}

}  // namespace fw::resultcore
