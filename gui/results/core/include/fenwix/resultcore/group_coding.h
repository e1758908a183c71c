// Group coding of the row items of the dendrogram windows: the categories of one
// categorical column of the second matrix (at most 32), each row's group, the colour
// and symbol of an item, and the group legend (its size, the places of its title and
// category captions, and its drawing on any canvas, also cut to one printed page).
// Plain C++ on the graph core's canvas, shared by the one-way and two-way windows.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fenwix/graph/canvas.h"
#include "fenwix/graph/primitives.h"
#include "fenwix/graph/statistics.h"
#include "fenwix/model/window_sections.h"
#include "fenwix/resultcore/dendrogram_tree.h"

namespace fw::resultcore {

struct GroupCategory {
  float Value = 0;
  int FirstRow = 0;     // the first matrix row with this value
  std::string Caption;  // the value with up to 15 significant digits
};

struct GroupCoding {
  std::string Title;                      // the grouping variable's name, as shown (UTF-8)
  std::vector<GroupCategory> Categories;  // ascending by value
  std::vector<int> ColorList;             // per matrix row, its index in Categories
};

// A legend caption: the single-precision value widened and written in general format
// with up to 15 significant digits: 1 reads "1", 2.5 "2.5", 0.1 "0.100000001490116".
std::string GroupCaption(float value);

// The groups of `column` over the first `rowCount` rows (a missing cell counts as 0),
// values compared exactly; none when the column holds more than 32 distinct values.
std::optional<GroupCoding> MakeGroupCoding(std::span<const graph::MatrixRow> rows, int column,
                                           int rowCount, std::string title);

// The options that colour items and lay out the legend.
struct GroupStyle {
  bool ColorCode = true;
  bool SymbolCode = false;
  model::TLegendOptions Legend;
  int Orientation = 1;  // 0 vertical, 1 horizontal
  graph::GraphBackground Background = graph::GraphBackground::White;
  std::array<std::int32_t, 32> ColorOrder{};   // palette entry of group g
  std::array<std::int32_t, 32> SymbolOrder{};  // symbol shape of group g
};

// The text colour of item `item` (its matrix row): its group's colour when colour coding
// is on, the coding exists and the drawing is in colour; the foreground colour otherwise.
graph::Color GroupItemColor(const GroupCoding* coding, int item, bool bw, const GroupStyle& s);
// The symbol shape of item `item`; only meaningful while symbol coding is on.
int GroupItemSymbol(const GroupCoding& coding, int item, const GroupStyle& s);

// A text of the legend: its box as drawn, and for a category the row it stands for.
struct LegendText {
  graph::Rect Box{};
  std::string Text;
  int Tag = 0;
};

struct GroupLegendLayout {
  graph::Rect Box{};   // the legend box in picture pixels
  int Frame = 0;       // frame width
  int SymbolSize = 0;  // half-size of the symbols, 0 without symbol coding
  int TextOffset = 0;  // left offset of the symbol column in the box
  LegendText Title;
  std::vector<LegendText> Labels;
};

// Measures a text in the legend font.
using LegendMeasure = std::function<graph::Size(const std::string&)>;

// The legend's size (placed at 0, 0) for the coding; `symbolSize` is the window's
// legend symbol size (at least 3).
GroupLegendLayout SizeGroupLegend(const GroupCoding& coding, const GroupStyle& s, int symbolSize,
                                  const LegendMeasure& measure);
// Moves the legend box to (left, top) and places its title and captions in it.
void PlaceGroupLegend(GroupLegendLayout& legend, int left, int top, const GroupStyle& s);

// The legend on a canvas in picture pixels: the fill unless transparent, the frame,
// the title, the symbols and the captions. Printing thickens the frame by one; with a
// band, the legend is drawn only on the page whose band holds its top, moved up by the
// band's top.
void DrawGroupLegend(graph::Canvas& canvas, const GroupLegendLayout& legend,
                     const GroupCoding& coding, const GroupStyle& s, const graph::Font& font,
                     bool bw, bool printing, const std::optional<PageBand>& band = std::nullopt);

}  // namespace fw::resultcore
