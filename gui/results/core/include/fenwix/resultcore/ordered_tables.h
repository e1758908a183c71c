// What the two ordered tables (the two-way dendrogram's coded matrix and the ordered
// main matrix) share: the style they are drawn in, the cell under the pointer and its
// value hint, the outline boxes the user draws around blocks of cells, and the
// matrix-coding legend. Cells are K = LineSpacing pixels apart; cell (column j, row i)
// starts at (MatrixLeft + j K, MatrixTop + i K). Plain C++ without a display.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fenwix/formats/sheet_text.h"
#include "fenwix/graph/canvas.h"
#include "fenwix/graph/primitives.h"
#include "fenwix/model/window_sections.h"
#include "fenwix/resultcore/dendrogram_view.h"
#include "fenwix/resultcore/group_coding.h"
#include "fenwix/resultcore/matrix_coding.h"
#include "fenwix/resultcore/screen_labels.h"
#include "fenwix/results/dendfile.h"

namespace fw::resultcore {

using OutlineBox = dendro::Box;

// The labels the user moves with the mouse and edits in place: the title, the ordered
// matrix's two axis titles, and the two legends with their texts (a text moves its
// legend). The group legend's texts come last: they are made anew for each grouping
// variable.
enum TableLabel : int {
  kTableLabelTitle = 1,
  kTableLabelCodingLegend,
  kTableLabelGroupLegend,
  kTableLabelColumnAxis,
  kTableLabelRowAxis,
  kTableLabelCodingTitle,
  kTableLabelCodingHigh,
  kTableLabelCodingLow,
  kTableLabelGroupTitle,
  kTableLabelGroupFirst  // the first category's caption; the others follow in their order
};

// The preferences, fonts and measuring of one drawing.
struct TableStyle {
  const model::TDendrogramOptions* Options = nullptr;
  const DendrogramFonts* Fonts = nullptr;
  const graph::TextMeasurer* Measurer = nullptr;
  int PixelsPerInch = 96;
  // The legend's symbol and colour of each group (the 2-D graph preferences' orders).
  std::array<std::int32_t, 32> SymbolOrder{};
  std::array<std::int32_t, 32> ColorOrder{};
  const LabelEdits* Edits = nullptr;  // the user's moves and texts of the labels

  bool Complete() const { return Options && Fonts && Measurer; }
  graph::GraphBackground Background() const;
  graph::Color Foreground() const;
  graph::Font FontOf(int font, graph::Color colour, int escapement = 0) const;
  graph::Size Extent(int font, const std::string& text) const;
  // The group coding's options; `orientation` 0 vertical, 1 horizontal.
  GroupStyle Groups(int orientation) const;
  // How far the user moved a label, and the text shown for one laid out with `laidOut`.
  graph::Point Offset(int label) const;
  std::string LabelText(int label, const std::string& laidOut) const;
};

// A text of the picture with the top-left corner of its box.
struct TableText {
  bool Visible = false;
  graph::Point At{};
  graph::Size Size{};
  std::string Text;
};

struct Cell {
  int Column = 0;
  int Row = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct TableGrid {
  int MatrixLeft = 0, MatrixTop = 0, K = 10, Rows = 0, Columns = 0;

  // The cell under a point; none left of or above the table or past its last cell.
  std::optional<Cell> CellAt(graph::Point p) const;
  // The opposite corner of an outline being dragged: clamped into the table.
  Cell DragCell(graph::Point p) const;
  // The rectangle of an outline of line weight w: it lies inside the outlined cells
  // whatever its weight.
  graph::Rect OutlineRect(const OutlineBox& box, int w) const;
};

OutlineBox MakeOutline(Cell start, Cell end, int colour, int weight);
// The last outline whose columns and rows (bounds included) hold the cell; -1 when none.
int OutlineAt(std::span<const OutlineBox> boxes, Cell cell);
// One outline across the whole row for every selected row name, then one down the whole
// column for every selected column name, each at the first display position holding
// that name; a name shown nowhere adds nothing.
std::vector<OutlineBox> RowColumnOutlines(std::span<const text::SheetText> selectedRows,
                                          std::span<const text::SheetText> selectedColumns,
                                          std::span<const text::SheetText> displayRows,
                                          std::span<const text::SheetText> displayColumns,
                                          int colour, int weight);
// The display position at which a name is outlined; none when it is shown nowhere.
using NamePlace = std::function<std::optional<int>(const text::SheetText&)>;
// The same over `rows` by `columns` display positions, each name at the place given.
std::vector<OutlineBox> RowColumnOutlines(std::span<const text::SheetText> selectedRows,
                                          std::span<const text::SheetText> selectedColumns,
                                          int rows, int columns, const NamePlace& rowAt,
                                          const NamePlace& columnAt, int colour, int weight);
// The first position in `names` holding `name`.
std::optional<int> FirstPlaceOf(std::span<const text::SheetText> names,
                                const text::SheetText& name);
// The stored outlines in list order: their own colour (the foreground in black and
// white) and weight, clear brush.
void DrawOutlines(graph::Canvas& canvas, const TableGrid& grid, std::span<const OutlineBox> boxes,
                  bool bw, graph::Color foreground);

// The hint of a clicked cell: "<row name>, <column name>" CR and the value in general
// format with up to 15 significant digits.
text::SheetText CellHint(const text::SheetText& rowName, const text::SheetText& columnName,
                         float value);

// The matrix-coding legend: "Matrix Coding" over two markers ("Presence", "Absence")
// or a gradient from "Min" to "Max".
struct CodingLegend {
  bool Shown = false;
  bool Presence = false;  // two markers; else the gradient
  graph::Rect Box{};
  int Marker = 3;
  int Frame = 0;
  TableText Title, High, Low;
};

// The legend's size and marker, for the texts the user typed. `groupSymbol`: the marker
// of a group legend shown beside it, 0 when there is none.
CodingLegend SizeCodingLegend(const TableStyle& style, MatrixCoding coding, int groupSymbol);
// Puts the legend's box at (left, top) and its texts inside.
void PlaceCodingLegend(CodingLegend& legend, int left, int top);
void DrawCodingLegend(graph::Canvas& canvas, const CodingLegend& legend, const TableStyle& style,
                      MatrixCoding coding, bool bw, bool printing);

// The group legend of a table's rows: shown when the legend is on, a coding exists and
// either symbols or coloured names code the rows. Sized for the texts the user typed.
struct TableGroupLegend {
  bool Shown = false;
  GroupLegendLayout Layout;
};
TableGroupLegend SizeTableGroupLegend(const TableStyle& style, const GroupCoding* coding,
                                      int symbolSize, int orientation);
// The marker size of the matrix-coding legend beside a shown group legend: the symbols'
// size with symbol coding, else the size its title's height gives; 0 without a group legend.
int CodingMarkerBeside(const TableStyle& style, const TableGroupLegend& groups, int symbolSize);
// The title and the two legends with their texts as the layout put them, for moving and
// editing.
std::vector<ScreenLabel> TableScreenLabels(const TableText& title, const CodingLegend& legend,
                                           const TableGroupLegend& groups);
// The box a text takes on the picture.
graph::Rect TextBox(const TableText& text);
// A text drawn at its place in the given font and colour, clear background.
void DrawTableText(graph::Canvas& canvas, const TableText& text, const graph::Font& font);

}  // namespace fw::resultcore
