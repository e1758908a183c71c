/*
 * Shows a data matrix as coloured cells with a dendrogram of its rows at the left and one of its
 * columns above. Set checks and stores the trees and the matrix, Layout works out the positions,
 * and PaintAndDraw draws from them. The leaf order in each tree ties it together: names, cells and
 * leaves are all found through it, and swapping subtrees changes nothing else in the data.
 * DrawTree fills marks_ with node places and cluster ends, which pointing and swapping read, so
 * Layout must have run before those are used.
 */
#include "fenwix/resultcore/twoway.h"

#include <algorithm>
#include <cmath>

#include "fenwix/graph/grouping.h"

namespace fw::resultcore {

namespace {

// Longest leaf name SetName keeps, counted in bytes.
constexpr std::size_t kMaxLeafName = 255;

int Nearest(double v) { return static_cast<int>(std::nearbyint(v)); }

// A rectangle given by two opposite corners in any order.
graph::Rect Corners(int x0, int y0, int x1, int y1) {
  // Ticks and the column scale are drawn toward smaller coordinates, so their second corner may
  // come first; sorting gives a proper rectangle.
  return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

}  // namespace

void TwoWayView::Clear() {
  file_ = {};
  matrix_ = {};
  coding_.Clear();
  grouping_.reset();
  for (auto& m : marks_) m.clear();
  for (auto& p : nodePos_) p.clear();
  loaded_ = false;
  layout_ = {};
}

TwoWayView::ReadFailure TwoWayView::Set(dendro::TwoWayDendrogram file, MainMatrix matrix) {
  // Clearing before the checks means that a failed Set leaves the view empty, not with the former
  // table.
  Clear();
  if (file.rows.items() != matrix.Rows) return ReadFailure::RowCount;
  if (file.columns.items() != matrix.Columns) return ReadFailure::ColumnCount;
  file_ = std::move(file);
  matrix_ = std::move(matrix);
  // Reads matrix_, so it has to follow the move above; the parameter must not be used any more.
  coding_.Build(matrix_.Data, matrix_.Rows, matrix_.Columns);
  for (int t : {kRowTree, kColumnTree}) {
    // Marks are indexed by fusion and node places by item number, not by display position. Fresh
    // marks also forget the swaps made in a former table.
    marks_[static_cast<std::size_t>(t)].assign(TreeOf(t).fusions.size(), {});
    nodePos_[static_cast<std::size_t>(t)].assign(static_cast<std::size_t>(TreeOf(t).items()), {});
  }
  loaded_ = true;
  return ReadFailure::None;
}

double TwoWayView::LevelRange(int t) const { return TreeLevelRange(TreeOf(t)); }

text::SheetTexts TwoWayView::DisplayNames(int t) const {
  const dendro::Tree& tree = TreeOf(t);
  text::SheetTexts out;
  // order holds item numbers by display position: with {2, 0, 1} the third name comes first.
  for (int k : tree.order) out.push_back(tree.names[static_cast<std::size_t>(k)]);
  return out;
}

float TwoWayView::CellValueAt(Cell c) const {
  // A Cell counts display positions, while the matrix keeps the file's order, so both indexes go
  // through the trees' orders. There is no range check, so the cell must lie in the grid.
  return graph::CellValue(matrix_.Data, file_.rows.order[static_cast<std::size_t>(c.Row)],
                          file_.columns.order[static_cast<std::size_t>(c.Column)]);
}

text::SheetText TwoWayView::HintAt(Cell c) const {
  const int r = file_.rows.order[static_cast<std::size_t>(c.Row)];
  const int k = file_.columns.order[static_cast<std::size_t>(c.Column)];
  return CellHint(file_.rows.names[static_cast<std::size_t>(r)],
                  file_.columns.names[static_cast<std::size_t>(k)], CellValueAt(c));
}

void TwoWayView::Layout(const TableStyle& style) {
  style_ = style;
  layout_ = {};
  // Painting and pointing rely on Valid, which stays unset when this returns, instead of testing
  // the style again.
  if (!loaded_ || !style.Complete() || file_.rows.items() == 0) return;
  const model::TDendrogramOptions& o = *style.Options;
  TwoWayLayout& Lo = layout_;
  const int K = o.LineSpacing, LR = o.DendrogramLengthRows, LC = o.DendrogramLengthCols;
  // 1. Names.
  for (int t : {kRowTree, kColumnTree})
    for (const text::SheetText& n : TreeOf(t).names) {
      // Row and column names share one font. H is the tallest name of both trees, as rows and
      // columns have the same spacing K, while the widths are kept apart.
      const graph::Size e = style.Extent(kDendFontRowLabels, text::toUtf8(n));
      Lo.H = std::max(Lo.H, e.cy);
      (t == kRowTree ? Lo.Wr : Lo.Wc) = std::max(t == kRowTree ? Lo.Wr : Lo.Wc, e.cx);
    }
  const int H = Lo.H;
  // Half the size of a group symbol, never under 3: a text height of 20 gives 4.
  Lo.S = std::max(3, (H - 12) / 2);
  // 2-4. Margins and scale blocks.
  int L = 6, R = 6, T = 6, B = 6;
  Lo.TickLabelHeight = style.Extent(kDendFontTicks, "X").cy;
  Lo.ScaleBand = Lo.TickLabelHeight + o.ScaleLine + 4;
  if (o.DistanceScaleTwoWay) {
    Lo.HeaderHeight = style.Extent(kDendFontAxisTitles, kDistanceScaleTitle).cy;
    Lo.RowScaleBlock = Lo.HeaderHeight + Lo.ScaleBand + 6;
    Lo.ColumnScaleBlock = Lo.ScaleBand + 6;
  }
  if (o.InformationScaleTwoWay) {
    Lo.HeaderHeight = style.Extent(kDendFontAxisTitles, kInformationScaleTitle).cy;
    // The information scale adds its room to that of the distance scale, so with both on they
    // stack. With a header of 14 and a band of 20 the row block is 40 for one scale and 80 for
    // two.
    Lo.RowScaleBlock += Lo.HeaderHeight + Lo.ScaleBand + 6;
    Lo.ColumnScaleBlock += Lo.ScaleBand + 6;
  }
  // 5. Label bands.
  if (o.RowLabels) {
    R = Lo.Wr + 12;
    B = Lo.Wc + 12;
  }
  const bool symbols = o.SymbolCode && grouping_;
  // Room for a symbol of width 2 * S and a gap of 6, between the leaves and the row names.
  if (symbols) R += 2 * Lo.S + 6;
  // 6-7. Room for the scales' end labels and titles.
  auto scaleRoom = [&](const std::string& rootRow, const std::string& rootColumn,
                       const std::string& leafRow, const char* title) {
    // End labels are centred on the ends of their scale, so half of each sticks out. Margins only
    // ever grow through max, so the two calls for the two scales can come in either order.
    const int w1 = style.Extent(kDendFontTicks, rootRow).cx;
    L = std::max(L, w1 / 2 + 6);
    const int w2 = style.Extent(kDendFontTicks, rootColumn).cx;
    T = std::max(T, w2 / 2 + 6);
    const int w3 = style.Extent(kDendFontTicks, leafRow).cx;
    R = std::max(R, w3 / 2 + 6 + Lo.ColumnScaleBlock);
    B = std::max(B, w3 / 2 + 6 + Lo.RowScaleBlock);
    // How far the title sticks out at each side of the row tree; negative when it fits. A title of
    // 120 over a tree of 100 gives 10, so L becomes at least 16.
    const int ov = (style.Extent(kDendFontAxisTitles, title).cx - LR) / 2;
    B = std::max(B, ov + 6 + Lo.ColumnScaleBlock);
    L = std::max(L, ov + 6);
    R = std::max(R, ov + 6 + Lo.ColumnScaleBlock);
  };
  if (o.DistanceScaleTwoWay)
    scaleRoom(DendrogramLevelText(file_.rows.maxLevel), DendrogramLevelText(file_.columns.maxLevel),
              DendrogramLevelText(file_.rows.minLevel), kDistanceScaleTitle);
  if (o.InformationScaleTwoWay) scaleRoom("0", "0", "100", kInformationScaleTitle);
  // 8. The leaves' middles on the cells' middles.
  R += K / 2 - H / 2;
  // Names are H tall and cells K, with common middles. With K 20 and H 14 the first name moves
  // down 3, and MatrixTop below takes the 3 back, so the cells keep the full margin.
  B += K / 2 - H / 2;
  // 9-10. Title and legend.
  Lo.Title.Text = style.LabelText(kTableLabelTitle, text::titleToUtf8(file_.title));
  Lo.Title.Size = style.Extent(kDendFontTitle, Lo.Title.Text);
  const int TH = o.ClusterTitle ? Lo.Title.Size.cy + 12 : 0;
  Lo.Groups = SizeTableGroupLegend(style, Grouping(), Lo.S, o.LegendOrientation);
  // The group legend is centred over the row tree. A wider one widens the left margin, so it does
  // not run off the picture.
  if (Lo.Groups.Shown) L = std::max(L, (Lo.Groups.Layout.Box.width() - LR) / 2 + 6);
  Lo.Legend = SizeCodingLegend(style, coding_.Effective(o.MatrixCoding),
                               CodingMarkerBeside(style, Lo.Groups, Lo.S));
  // 11. Positions.
  Lo.RowTreeLeft = L;
  Lo.RowLeavesX = L + LR;
  Lo.ColumnLeavesY = TH + T + LC;
  Lo.FirstRowTop = Lo.ColumnLeavesY + B;
  Lo.FirstColumnLeft = L + LR + R;
  Lo.RowScaleTop = Lo.FirstRowTop - Lo.RowScaleBlock;
  Lo.ColumnScaleLeft = Lo.FirstColumnLeft - Lo.ColumnScaleBlock;
  TableGrid& G = Lo.Grid;
  G.K = K;
  G.Rows = file_.rows.items();
  G.Columns = file_.columns.items();
  // Puts the middle of column j at FirstColumnLeft + j * K + H / 2, where DrawTree places its
  // leaf.
  G.MatrixLeft = Lo.FirstColumnLeft - K / 2 + H / 2;
  G.MatrixTop = Lo.FirstRowTop - K / 2 + H / 2;
  // 12-13. Size and tick steps.
  const int E = K >= H ? K / 2 + H / 2 : H;
  Lo.Height = K * (G.Rows - 1) + E + Lo.FirstRowTop + 6;
  Lo.Width = K * (G.Columns - 1) + E + Lo.FirstColumnLeft + 6;
  // Eight intervals make nine ticks, of which painting labels every second one.
  Lo.RowTickStep = std::fabs(double(file_.rows.maxLevel) - double(file_.rows.minLevel)) / 8;
  Lo.ColumnTickStep =
      std::fabs(double(file_.columns.maxLevel) - double(file_.columns.minLevel)) / 8;
  // 14-16. Title, group legend over the row tree and matrix-coding legend.
  Lo.Title.Visible = o.ClusterTitle;
  // Each where the user moved it.
  const graph::Point dt = style.Offset(kTableLabelTitle),
                     dl = style.Offset(kTableLabelCodingLegend),
                     dg = style.Offset(kTableLabelGroupLegend);
  Lo.Title.At = {(Lo.Width - Lo.Title.Size.cx) / 2 + dt.x, 6 + dt.y};
  if (Lo.Legend.Shown)
    PlaceCodingLegend(Lo.Legend, Lo.RowTreeLeft + (LR - Lo.Legend.Box.width()) / 2 + dl.x,
                      Lo.RowScaleTop - Lo.Legend.Box.height() - 12 + dl.y);
  if (Lo.Groups.Shown) {
    GroupLegendLayout& g = Lo.Groups.Layout;
    int top = Lo.RowScaleTop - g.Box.height() - 12;
    // The legends stack upward from the row scale, the group legend on top. Only the other
    // legend's height counts here, not its offset, so moving one leaves the other in place.
    if (Lo.Legend.Shown) top -= Lo.Legend.Box.height() + 12;
    PlaceGroupLegend(g, Lo.RowTreeLeft + (LR - g.Box.width()) / 2 + dg.x, top + dg.y,
                     style.Groups(o.LegendOrientation));
  }
  Lo.Valid = true;
  // Node places and fusion ends, for pointing at nodes before the first drawing.
  for (int t : {kRowTree, kColumnTree}) DrawTree(nullptr, t);
}

// The tree's strokes from its leaves, and for each fusion where its node stands and the
// ends of its cluster, found as the fusions are made one after the other.
void TwoWayView::DrawTree(graph::Canvas* canvas, int t) {
  // A null canvas computes places and marks without drawing. Both uses start again from the
  // leaves, because the loop at the end overwrites the places in pos as clusters merge.
  const TwoWayLayout& Lo = layout_;
  const model::TDendrogramOptions& o = *style_.Options;
  const dendro::Tree& tree = TreeOf(t);
  const bool rows = t == kRowTree;
  const int K = Lo.Grid.K;
  auto& pos = nodePos_[static_cast<std::size_t>(t)];
  auto& marks = marks_[static_cast<std::size_t>(t)];
  for (std::size_t i = 0; i < tree.order.size(); ++i) {
    // Middle of the i-th name in display order; it is stored under the item's number, which is
    // what fusions refer to.
    const int at = static_cast<int>(i) * K + Lo.H / 2;
    pos[static_cast<std::size_t>(tree.order[i])] =
        rows ? graph::Point{Lo.RowLeavesX, Lo.FirstRowTop + at}
             : graph::Point{Lo.FirstColumnLeft + at, Lo.ColumnLeavesY};
  }
  const TreePlacement placement{
      rows ? TreeGrowth::Left : TreeGrowth::Up, rows ? Lo.RowLeavesX : Lo.ColumnLeavesY,
      rows ? o.DendrogramLengthRows : o.DendrogramLengthCols, LevelRounding::HalfEven};
  // Needs the leaves' places, so it has to run before the loop below replaces them with nodes.
  const std::vector<FusionStrokes> strokes = LayOutTree(tree, pos, placement);
  if (canvas)
    resultcore::DrawTree(*canvas, strokes,
                         {style_.Foreground(), o.TreeLines, graph::PenStyle::Solid});
  // Above means nearer the first leaf: a smaller y in the row tree, x in the column tree.
  auto along = [rows](graph::Point p) { return rows ? p.y : p.x; };
  auto node = [&pos](int item) { return pos[static_cast<std::size_t>(item)]; };
  for (const FusionStrokes& s : strokes) {
    const std::size_t f = static_cast<std::size_t>(s.fusion);
    const int a = tree.fusions[f].first, b = tree.fusions[f].second;
    const graph::Point pa = node(a), pb = node(b);
    // The ends: of the latest earlier fusion whose surviving node stands level with
    // the child, the end that lies on the child's outer side.
    auto topEnd = [&](std::size_t g) {
      // G.first by now stands at the merged node and G.second still where it was when absorbed, so
      // comparing the two tells on which side each end lies.
      const dendro::Fusion& G = tree.fusions[g];
      return along(node(G.first)) < along(node(G.second)) ? marks[g].FirstEnd : marks[g].SecondEnd;
    };
    auto bottomEnd = [&](std::size_t g) {
      const dendro::Fusion& G = tree.fusions[g];
      return along(node(G.second)) < along(node(G.first)) ? marks[g].FirstEnd : marks[g].SecondEnd;
    };
    auto search = [&](int item) -> std::optional<std::size_t> {
      // Runs from f - 1 down to 0, so the latest match wins. No match means the child is a single
      // leaf, which is then its own end.
      for (std::size_t g = f; g-- > 0;)
        if (along(node(tree.fusions[g].first)) == along(node(item))) return g;
      return std::nullopt;
    };
    FusionMarks& m = marks[f];
    const std::optional<std::size_t> ga = search(a), gb = search(b);
    // With leaves 0, 1, 2 in order, fusion 0 joining 0 and 1 has the ends 0 and 1. If fusion 1
    // joins 0 and 2, its first child lies above, so it takes the upper end of fusion 0, leaf 0,
    // and the lone leaf 2 is the other end.
    m.FirstEnd = !ga ? a : (along(pa) < along(pb) ? topEnd(*ga) : bottomEnd(*ga));
    m.SecondEnd = !gb ? b : (along(pb) < along(pa) ? topEnd(*gb) : bottomEnd(*gb));
    // The first item stands for the merged cluster from here on. This must come after both ends
    // are found, as the searches compare the children's former places.
    pos[static_cast<std::size_t>(a)] = s.node;
    m.Node = s.node;
  }
}

void TwoWayView::PaintAndDraw(graph::Canvas& canvas, bool bw, bool printing) {
  const TwoWayLayout& Lo = layout_;
  if (!loaded_ || !Lo.Valid) return;
  const model::TDendrogramOptions& o = *style_.Options;
  const graph::Color fg = style_.Foreground();
  const int K = Lo.Grid.K, LR = o.DendrogramLengthRows, LC = o.DendrogramLengthCols;
  // 1. Title.
  DrawTableText(canvas, Lo.Title, style_.FontOf(kDendFontTitle, fg));
  // 2. Scale titles.
  canvas.setBrush({{}, graph::BrushStyle::Clear});
  canvas.setFont(style_.FontOf(kDendFontAxisTitles, fg));
  // Offsets of the information scale from the distance scale, down for rows and right for columns.
  // They stay 0 when it stands alone and takes the first place.
  int D = 0, CW = 0;
  if (o.DistanceScaleTwoWay) {
    const graph::Size e = canvas.textExtent(kDistanceScaleTitle);
    canvas.textOut({Lo.RowTreeLeft + (LR - e.cx) / 2, Lo.RowScaleTop}, kDistanceScaleTitle);
    D = Lo.HeaderHeight + Lo.ScaleBand + 6;
    CW = Lo.ScaleBand + 6;
  }
  if (o.InformationScaleTwoWay) {
    const graph::Size e = canvas.textExtent(kInformationScaleTitle);
    canvas.textOut({Lo.RowTreeLeft + (LR - e.cx) / 2, Lo.RowScaleTop + D}, kInformationScaleTitle);
  }
  // 3. Scale lines.
  const int sw = o.ScaleLine + (printing ? 1 : 0), tw = o.WeightTicks + (printing ? 1 : 0);
  // Shifting by half the tick's width centres the end ticks on the ends of the tree.
  const int th = tw / 2;
  canvas.setPen({fg, 0, graph::PenStyle::Solid});
  canvas.setBrush({fg, graph::BrushStyle::Solid});
  int y = Lo.RowScaleTop + Lo.HeaderHeight + Lo.TickLabelHeight + 4;
  int x = Lo.ColumnScaleLeft + Lo.TickLabelHeight + 4;
  auto rowLine = [&](int dy) {
    canvas.rectangle({Lo.RowTreeLeft - th, y + dy, Lo.RowTreeLeft + LR + tw - th, y + dy + sw});
  };
  auto columnLine = [&](int dx) {
    canvas.rectangle(
        Corners(x + dx, Lo.ColumnLeavesY + th, x + dx + sw, Lo.ColumnLeavesY + th - LC - tw));
  };
  if (o.DistanceScaleTwoWay) {
    rowLine(0);
    columnLine(0);
  }
  if (o.InformationScaleTwoWay) {
    rowLine(D);
    columnLine(CW);
  }
  // 4. Row ticks: the root level at the left end, the lowest level at the leaves.
  {
    // Levels fall from left to right while the percentage rises from 0, by 25 at each labelled
    // tick.
    double v = file_.rows.maxLevel;
    int c = 0;
    y += 1;
    const int labelTop = Lo.RowScaleTop + Lo.HeaderHeight;
    const graph::Font tick = style_.FontOf(kDendFontTicks, fg);
    for (int i = 0; i <= 8; ++i) {
      // Multiplying before dividing keeps the ticks even: with LR 100 the fourth stands at 37,
      // where steps of 100 / 8 cut to 12 would give 36.
      const int px = Lo.RowTreeLeft + (i * LR) / 8 - th;
      if (i % 2 == 0) {
        canvas.setBrush({{}, graph::BrushStyle::Clear});
        canvas.setFont(tick);
        if (o.DistanceScaleTwoWay) {
          const std::string s = DendrogramLevelText(v);
          canvas.textOut({px - canvas.textExtent(s).cx / 2, labelTop}, s);
        }
        if (o.InformationScaleTwoWay) {
          const std::string s = std::to_string(c);
          canvas.textOut({px - canvas.textExtent(s).cx / 2, labelTop + D}, s);
        }
        c += 25;
      }
      canvas.setBrush({fg, graph::BrushStyle::Solid});
      if (o.DistanceScaleTwoWay) canvas.rectangle(Corners(px, y, px + tw, y - 5));
      if (o.InformationScaleTwoWay) canvas.rectangle(Corners(px, y + D, px + tw, y + D - 5));
      // From i = 7 on the level is set outright, so the last label shows the exact lowest level
      // and not one with the rounding of repeated subtraction.
      v = i > 6 ? file_.rows.minLevel : v - Lo.RowTickStep;
    }
  }
  // 5. Column ticks, their labels reading upward: the lowest level at the leaves.
  {
    double v = file_.columns.minLevel;
    int c = 100;
    x += 1;
    const graph::Font tick = style_.FontOf(kDendFontTicks, fg, 900);
    for (int i = 0; i <= 8; ++i) {
      // Pixel y falls toward the root, so the ticks climb from the leaves and the levels rise with
      // i.
      const int py = Lo.ColumnLeavesY + th - (i * LC) / 8;
      if (i % 2 == 0) {
        canvas.setBrush({{}, graph::BrushStyle::Clear});
        canvas.setFont(tick);
        if (o.DistanceScaleTwoWay) {
          const std::string s = DendrogramLevelText(v);
          // Text turned to read upward starts at its lower end, so half its width below the tick
          // centres it.
          canvas.textOut({Lo.ColumnScaleLeft, py + canvas.textExtent(s).cx / 2}, s);
        }
        if (o.InformationScaleTwoWay) {
          const std::string s = std::to_string(c);
          canvas.textOut({Lo.ColumnScaleLeft + CW, py + canvas.textExtent(s).cx / 2}, s);
        }
        c -= 25;
      }
      canvas.setBrush({fg, graph::BrushStyle::Solid});
      if (o.DistanceScaleTwoWay) canvas.rectangle(Corners(x, py, x - 5, py - tw));
      if (o.InformationScaleTwoWay) canvas.rectangle(Corners(x + CW, py, x + CW - 5, py - tw));
      v = i > 6 ? file_.columns.maxLevel : v + Lo.ColumnTickStep;
    }
  }
  // 6. Row labels and symbols in their groups' colours.
  const GroupStyle groups = style_.Groups(o.LegendOrientation);
  const bool symbols = o.SymbolCode && grouping_;
  // Where names start after the leaves: past a symbol and a gap on each side, or 6 without
  // symbols. LabelAt uses the same formula to place its editor, so change both together.
  const int gap = symbols ? 2 * Lo.S + 12 : 6;
  canvas.setBrush({{}, graph::BrushStyle::Clear});
  for (std::size_t i = 0; i < file_.rows.order.size(); ++i) {
    const int k = file_.rows.order[i];
    const int top = Lo.FirstRowTop + static_cast<int>(i) * K;
    const graph::Color colour = GroupItemColor(Grouping(), k, bw, groups);
    if (o.RowLabels) {
      // A filled symbol leaves its brush behind: names have a clear background.
      canvas.setBrush({{}, graph::BrushStyle::Clear});
      // Set again for each row, since the font carries the colour of the item's group.
      canvas.setFont(style_.FontOf(kDendFontRowLabels, colour));
      canvas.nameOut({Lo.RowLeavesX + gap, top}, file_.rows.names[static_cast<std::size_t>(k)]);
    }
    if (symbols)
      graph::DrawSymbol(canvas, {Lo.RowLeavesX + Lo.S + 6, top + Lo.H / 2},
                        GroupItemSymbol(*grouping_, k, groups), colour, Lo.S);
  }
  // 7. Column labels, never group-coded.
  if (o.RowLabels) {
    canvas.setBrush({{}, graph::BrushStyle::Clear});
    canvas.setFont(style_.FontOf(kDendFontRowLabels, fg, 900));
    // Names read upward from a common baseline below the widest one, so they line up at the matrix
    // and not at the tree.
    for (std::size_t j = 0; j < file_.columns.order.size(); ++j)
      canvas.nameOut({Lo.FirstColumnLeft + static_cast<int>(j) * K, Lo.ColumnLeavesY + Lo.Wc + 6},
                     file_.columns.names[static_cast<std::size_t>(file_.columns.order[j])]);
  }
  // 8-9. Trees.
  DrawTree(&canvas, kRowTree);
  DrawTree(&canvas, kColumnTree);
  // 10. Cells.
  const TableGrid& G = Lo.Grid;
  const MatrixCoding coding = coding_.Effective(o.MatrixCoding);
  // Drawing the trees has changed the pen, so the cells' outline pen is set after them.
  canvas.setPen({fg, 0, graph::PenStyle::Solid});
  for (int i = 0; i < G.Rows; ++i) {
    const int r = file_.rows.order[static_cast<std::size_t>(i)];
    for (int j = 0; j < G.Columns; ++j) {
      const int c = file_.columns.order[static_cast<std::size_t>(j)];
      const float v = graph::CellValue(matrix_.Data, r, c);
      canvas.setBrush(
          {coding_.CellColor(coding, o.MatrixCodingColor, v, c, bw), graph::BrushStyle::Solid});
      // Stops one short of the next cell's start, K further on.
      const graph::Rect box{G.MatrixLeft + j * K, G.MatrixTop + i * K, G.MatrixLeft + j * K + K - 1,
                            G.MatrixTop + i * K + K - 1};
      if (o.MatrixElementSymbol == 1)
        canvas.ellipse(box);
      else
        canvas.rectangle(box);
    }
  }
  // 11. Outlines; 13. the legend.
  DrawOutlines(canvas, G, file_.boxes, bw, fg);
  DrawCodingLegend(canvas, Lo.Legend, style_, coding, bw, printing);
  if (Lo.Groups.Shown)
    DrawGroupLegend(canvas, Lo.Groups.Layout, *grouping_, groups,
                    style_.FontOf(kDendFontLegend, fg), bw, printing);
}

void TwoWayView::PaintButton(graph::Canvas& canvas, graph::Point at) const {
  if (!layout_.Valid) return;
  const int K = layout_.Grid.K;
  canvas.setPen({style_.Foreground(), 0, graph::PenStyle::Solid});
  canvas.setBrush({graph::BackgroundColor(style_.Background()), graph::BrushStyle::Solid});
  // The same bounds as in NodeAt, so the button covers the area in which a point hits the node.
  canvas.ellipse({at.x - K / 2 + 1, at.y - K / 2 + 1, at.x + K / 2, at.y + K / 2});
}

std::optional<TreeNode> TwoWayView::NodeAt(graph::Point p) const {
  if (!layout_.Valid) return std::nullopt;
  const int K = layout_.Grid.K;
  for (int t : {kRowTree, kColumnTree}) {
    const auto& marks = marks_[static_cast<std::size_t>(t)];
    for (std::size_t f = 0; f < marks.size(); ++f) {
      const graph::Point n = marks[f].Node;
      // With K 20 and a node at x 100, points from 92 to 109 hit. Where nodes overlap, the row
      // tree and then the earlier fusion win.
      if (n.x - K / 2 + 1 < p.x && p.x < n.x + K / 2 && n.y - K / 2 + 1 < p.y && p.y < n.y + K / 2)
        return TreeNode{t, static_cast<int>(f)};
    }
  }
  return std::nullopt;
}

graph::Point TwoWayView::NodePoint(TreeNode n) const {
  // No range check here: the node must be one found by NodeAt or otherwise known to exist.
  return marks_[static_cast<std::size_t>(n.Tree)][static_cast<std::size_t>(n.Fusion)].Node;
}

std::string TwoWayView::NodeHint(TreeNode n) const {
  const dendro::Tree& tree = TreeOf(n.Tree);
  const float level = tree.fusions[static_cast<std::size_t>(n.Fusion)].level;
  // The share of the level range still above the fusion: with levels from 0 to 2, a fusion at 0.5
  // leaves 75%.
  const int p = Nearest((1.0 - (double(level) - tree.minLevel) / LevelRange(n.Tree)) * 100.0);
  return DendrogramLevelText(level) + " Distance\r" + std::to_string(p) + "% Information Remaining";
}

void TwoWayView::ReverseLeaves(int t, int from, int to) {
  std::vector<int>& order = (t == kRowTree ? file_.rows : file_.columns).order;
  // The arguments are item numbers, not positions, and may come in either order; both ends are
  // included. In {3, 1, 4, 2}, reversing 1 to 2 gives {3, 2, 4, 1}.
  const auto a = std::find(order.begin(), order.end(), from);
  const auto b = std::find(order.begin(), order.end(), to);
  if (a == order.end() || b == order.end()) return;
  std::reverse(std::min(a, b), std::max(a, b) + 1);
}

void TwoWayView::SwapSubtrees(TreeNode n) {
  auto& marks = marks_[static_cast<std::size_t>(n.Tree)];
  if (n.Fusion < 0 || static_cast<std::size_t>(n.Fusion) >= marks.size()) return;
  FusionMarks& m = marks[static_cast<std::size_t>(n.Fusion)];
  // Cluster ends are item numbers, so they still name the same leaves after the order changes. The
  // marks themselves are refreshed only by the next Layout.
  const int e1 = m.FirstEnd, e2 = m.SecondEnd;
  // The whole cluster turned over, then each of its two subtrees turned back.
  ReverseLeaves(n.Tree, e1, e2);
  m.Flipped = !m.Flipped;
  for (std::size_t g = static_cast<std::size_t>(n.Fusion); g-- > 0;)
    if ((m.Flipped ? marks[g].SecondEnd : marks[g].FirstEnd) == e2) {
      ReverseLeaves(n.Tree, marks[g].FirstEnd, marks[g].SecondEnd);
      break;
    }
  for (std::size_t g = static_cast<std::size_t>(n.Fusion); g-- > 0;)
    if ((m.Flipped ? marks[g].FirstEnd : marks[g].SecondEnd) == e1) {
      ReverseLeaves(n.Tree, marks[g].FirstEnd, marks[g].SecondEnd);
      break;
    }
  // A new order moves nodes and cluster ends, which Layout finds again through DrawTree. That
  // leaves Flipped as it is, so it lasts from one swap to the next.
  if (layout_.Valid) Layout(style_);
}

std::optional<LabelEditTarget> TwoWayView::LabelAt(graph::Point p) const {
  const TwoWayLayout& Lo = layout_;
  if (!Lo.Valid || !style_.Options->RowLabels) return std::nullopt;
  const int K = Lo.Grid.K;
  LabelEditTarget t;
  // The band between the row tree's leaves and the matrix holds the row names; the one between the
  // column tree's leaves and the matrix holds the column names.
  if (Lo.RowLeavesX <= p.x && p.x <= Lo.Grid.MatrixLeft) {
    const int pos = (p.y - Lo.FirstRowTop) / K;
    if (pos < 0 || pos >= Lo.Grid.Rows) return std::nullopt;
    t.Rows = true;
    t.Position = pos;
    const int gap = style_.Options->SymbolCode && grouping_ ? 2 * Lo.S + 12 : 6;
    t.At = {Lo.RowLeavesX + gap, Lo.FirstRowTop + pos * K};
  } else if (Lo.ColumnLeavesY <= p.y && p.y <= Lo.Grid.MatrixTop) {
    const int pos = (p.x - Lo.FirstColumnLeft) / K;
    if (pos < 0 || pos >= Lo.Grid.Columns) return std::nullopt;
    t.Rows = false;
    t.Position = pos;
    // Where PaintAndDraw starts the upward name, so this is its lower end.
    t.At = {Lo.FirstColumnLeft + pos * K, Lo.ColumnLeavesY + Lo.Wc + 6};
  } else {
    return std::nullopt;
  }
  const dendro::Tree& tree = TreeOf(t.Rows ? kRowTree : kColumnTree);
  t.Text = tree.names[static_cast<std::size_t>(tree.order[static_cast<std::size_t>(t.Position)])];
  t.Width = style_.Extent(kDendFontRowLabels, text::toUtf8(t.Text)).cx + 8;
  return t;
}

void TwoWayView::SetName(const LabelEditTarget& t, const text::SheetText& text) {
  dendro::Tree& tree = t.Rows ? file_.rows : file_.columns;
  if (t.Position < 0 || t.Position >= tree.items()) return;
  // Position is a display position, so it goes through the order to the item. Name widths and
  // margins keep their old values until the next Layout.
  tree.names[static_cast<std::size_t>(tree.order[static_cast<std::size_t>(t.Position)])] =
      text::SheetText::fromBytes(text.bytes().substr(0, kMaxLeafName));
}

}  // namespace fw::resultcore
