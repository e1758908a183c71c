/*
 * Shows a main matrix with its rows and columns reordered by scores from graph files. Read loads
 * and checks both sides, sorts an order for each axis in use and builds the coding tables; Layout
 * then measures and places the parts, and painting, hit testing and screen labels work from that
 * stored layout. Two kinds of index run through the code: a point is an item's index in the matrix
 * and name lists, a place is its position on screen. The order of the current axis maps places to
 * points.
 */
#include "fenwix/resultcore/ordered_matrix.h"

#include <algorithm>
#include <climits>
#include <numeric>

#include "fenwix/formats/text.h"
#include "fenwix/graph/graph_files.h"
#include "fenwix/graph/grouping.h"
#include "fenwix/model/celltext.h"
#include "fenwix/model/paths.h"
#include "fenwix/results/gphfile.h"

namespace fw::resultcore {

namespace {

// Sorts ascending by partitioning around the middle score, making the same swaps in order so that
// it records where each score came from. Scores {3, 1, 2} with order {0, 1, 2} end as {1, 2, 3}
// and {1, 2, 0}. Equal scores can change their relative order. The range must hold at least one
// element, because the pivot is read at once.
void QuickSort(std::span<float> score, std::span<int> order, int lo, int hi) {
  const float pivot = score[static_cast<std::size_t>((lo + hi) / 2)];
  int i = lo, j = hi;
  do {
    while (score[static_cast<std::size_t>(i)] < pivot) ++i;
    while (score[static_cast<std::size_t>(j)] > pivot) --j;
    // Equal scores are swapped as well, which moves both indexes on and lets the loop end.
    if (i <= j) {
      std::swap(score[static_cast<std::size_t>(i)], score[static_cast<std::size_t>(j)]);
      std::swap(order[static_cast<std::size_t>(i)], order[static_cast<std::size_t>(j)]);
      ++i;
      --j;
    }
  } while (i <= j);
  // By now j is below i, and anything between them equals the pivot and is in its final place.
  if (lo < j) QuickSort(score, order, lo, j);
  if (i < hi) QuickSort(score, order, i, hi);
}

// The line named in the message when the point count is absent or bad; other bad lines report
// their own number.
constexpr int kCountLine = 2;

}  // namespace

// Both spans must have the same length, since they are swapped index for index. Empty and
// single-element input is left alone.
void SortScores(std::span<float> score, std::span<int> order) {
  if (score.size() > 1) QuickSort(score, order, 0, static_cast<int>(score.size()) - 1);
}

// Returns to the unloaded state, dropping grouping and outline boxes too. The style stays as last
// set by Layout.
void OrderedMatrixView::Clear() {
  rows_ = {};
  columns_ = {};
  matrix_ = {};
  coding_.Clear();
  grouping_.reset();
  for (auto& b : boxes_) b.clear();
  title_.clear();
  axisCount_ = axis_ = 1;
  loaded_ = false;
  layout_ = {};
}

// Fills one side from a graph file: t is 0 for rows, otherwise columns. Names and scores stay in
// file order with an identity order per axis; sorting waits until Read knows how many axes are in
// use. On failure the side may be partly filled, and Read clears it.
bool OrderedMatrixView::ReadSide(int t, const std::string& file, const ErrorSink& error,
                                 const AbortPoll& abort) {
  SidePoints& side = t == 0 ? rows_ : columns_;
  side.FromFile = true;
  gph::GraphFileContent content;
  // An empty path is handled as a missing file without trying to read it.
  const gph::GraphReadResult r =
      file.empty() ? gph::GraphReadResult{gph::GraphReadStatus::Missing, 0}
                   : gph::readGraphFile(
                         file, {gph::FieldRule::Number, kOrderedAxes, INT_MAX, abort}, content);
  // Columns are read after rows, so a title in the column file replaces the one from the row file.
  if (!content.title.empty()) title_ = fw::text::titleToUtf8(fw::text::trimControls(content.title));
  using gph::GraphReadStatus;
  switch (r.status) {
    case GraphReadStatus::Missing:
    case GraphReadStatus::CannotOpen:
      error(model::FileAccessErrorMsg(file));
      return false;
    case GraphReadStatus::NoCount:
    case GraphReadStatus::BadCount:
      error(graph::InvalidGraphFileMsg(file, kCountLine));
      return false;
    case GraphReadStatus::BadLine:
      error(graph::InvalidGraphFileMsg(file, r.line));
      return false;
    // An abort ends the read without an error message.
    case GraphReadStatus::Aborted:
      return false;
    case GraphReadStatus::Ok:
    // Ended passes for now so that a difference in axes between the two files is reported ahead of
    // it.
    case GraphReadStatus::Ended:
      break;
  }
  side.HasAxis2 = content.axesPresent >= 2;
  side.HasAxis3 = content.axesPresent >= 3;
  // Works only because Read loads the rows first; a side taken from the matrix itself has no axes
  // to compare.
  if (t == 1 && rows_.FromFile &&
      (rows_.HasAxis2 != side.HasAxis2 || rows_.HasAxis3 != side.HasAxis3)) {
    error(graph::kAxesDifferMsg);
    return false;
  }
  if (r.status == GraphReadStatus::Ended) {
    error(graph::InvalidGraphFileMsg(file, r.line));
    return false;
  }
  // A file with no points fails without a message.
  if (content.count == 0) return false;
  const int n = static_cast<int>(content.names.size());
  // The names as the engine wrote them: the worksheet's bytes.
  for (const std::string& name : content.names)
    side.Names.push_back(fw::text::SheetText::fromBytes(fw::text::trimControls(name)));
  // Orders are made for the absent axes as well, so indexing by axis finds a full list.
  for (int a = 0; a < kOrderedAxes; ++a) {
    side.Order[static_cast<std::size_t>(a)].resize(static_cast<std::size_t>(n));
    std::iota(side.Order[static_cast<std::size_t>(a)].begin(),
              side.Order[static_cast<std::size_t>(a)].end(), 0);
    auto& score = side.Score[static_cast<std::size_t>(a)];
    score.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) score[static_cast<std::size_t>(i)] = content.score(i, a);
  }
  return true;
}

// Needs axisCount_ to be set. Names are not moved; they are reached through the sorted order.
void OrderedMatrixView::SortSide(SidePoints& side) const {
  for (int a = 0; a < axisCount_; ++a)
    SortScores(side.Score[static_cast<std::size_t>(a)], side.Order[static_cast<std::size_t>(a)]);
}

// Gives a side without a graph file the matrix's own order on each axis, so place and point are
// the same number there and later code needs no special case.
void OrderedMatrixView::OwnOrder(SidePoints& side, const text::SheetTexts& names) const {
  side.Names = names;
  for (int a = 0; a < kOrderedAxes; ++a) {
    auto& order = side.Order[static_cast<std::size_t>(a)];
    order.resize(names.size());
    std::iota(order.begin(), order.end(), 0);
    side.Score[static_cast<std::size_t>(a)].assign(names.size(), 0.0f);
  }
}

// Replaces the whole view or leaves it empty: each failure goes through Clear. A side without a
// file keeps the matrix's order. Outlines and grouping from before are dropped even when the read
// succeeds, so they have to be set again afterwards.
bool OrderedMatrixView::Read(const std::optional<std::string>& rowFile,
                             const std::optional<std::string>& colFile, MainMatrix matrix,
                             const ErrorSink& error, const AbortPoll& abort) {
  Clear();
  auto fail = [this] {
    Clear();
    return false;
  };
  if (rowFile && !ReadSide(0, *rowFile, error, abort)) return fail();
  if (colFile && !ReadSide(1, *colFile, error, abort)) return fail();
  // An axis counts when either side has it. This must precede SortSide, which sorts that many
  // axes.
  axisCount_ = 1 + ((rows_.HasAxis2 || columns_.HasAxis2) ? 1 : 0) +
               ((rows_.HasAxis3 || columns_.HasAxis3) ? 1 : 0);
  axis_ = 1;
  // Makes the name lists as long as the matrix's sides, padding with empty names or cutting,
  // because OwnOrder takes the side's length from them.
  matrix.RowNames.resize(static_cast<std::size_t>(matrix.Rows));
  matrix.ColumnNames.resize(static_cast<std::size_t>(matrix.Columns));
  if (rows_.FromFile)
    SortSide(rows_);
  else
    OwnOrder(rows_, matrix.RowNames);
  if (columns_.FromFile)
    SortSide(columns_);
  else
    OwnOrder(columns_, matrix.ColumnNames);
  // Points index matrix rows directly, so a graph file with a different number of rows can't be
  // used. The column check below has the same reason.
  if (rows_.FromFile && rows_.Count() != matrix.Rows) {
    error("Rows of main matrix of " + std::to_string(matrix.Rows) +
          " does not match rows of graph file.");
    return fail();
  }
  if (columns_.FromFile && columns_.Count() != matrix.Columns) {
    error("Columns of main matrix of " + std::to_string(matrix.Columns) +
          " does not match columns of graph file.");
    return fail();
  }
  matrix_ = std::move(matrix);
  // Built from the member, since the parameter has just been moved from.
  coding_.Build(matrix_.Data, matrix_.Rows, matrix_.Columns);
  loaded_ = true;
  return true;
}

// Ignores an axis outside 1 to axisCount_. The stored layout keeps the former axis titles until
// Layout runs again, while cells and names follow the new order at once.
void OrderedMatrixView::SetAxis(int axis) {
  if (axis >= 1 && axis <= axisCount_) axis_ = axis;
}

std::string OrderedMatrixView::AxisTitle() const {
  return "Axis " + std::to_string(axis_) + " Rank";
}

// Maps a display place to a point on the current axis. With order {1, 2, 0}, place 0 shows point
// 1. The place must be within the side; there is no range check.
int OrderedMatrixView::RowPoint(int p) const {
  return rows_.Order[static_cast<std::size_t>(axis_ - 1)][static_cast<std::size_t>(p)];
}
int OrderedMatrixView::ColumnPoint(int p) const {
  return columns_.Order[static_cast<std::size_t>(axis_ - 1)][static_cast<std::size_t>(p)];
}

text::SheetTexts OrderedMatrixView::DisplayRowNames() const {
  text::SheetTexts out;
  for (int p = 0; p < rows_.Count(); ++p)
    out.push_back(rows_.Names[static_cast<std::size_t>(RowPoint(p))]);
  return out;
}
text::SheetTexts OrderedMatrixView::DisplayColumnNames() const {
  text::SheetTexts out;
  for (int p = 0; p < columns_.Count(); ++p)
    out.push_back(columns_.Names[static_cast<std::size_t>(ColumnPoint(p))]);
  return out;
}

namespace {

// The reverse of RowPoint and ColumnPoint: finds the name's point, then searches the order for it.
// With order {1, 2, 0}, the name of point 0 is found at place 2. Among duplicate names, the one
// with the lowest point is used, wherever it is shown.
std::optional<int> PlaceOfPoint(const SidePoints& side, int axis, const text::SheetText& name) {
  const std::optional<int> point = FirstPlaceOf(side.Names, name);
  if (!point) return std::nullopt;
  const std::vector<int>& order = side.Order[static_cast<std::size_t>(axis - 1)];
  const auto at = std::find(order.begin(), order.end(), *point);
  if (at == order.end()) return std::nullopt;
  return static_cast<int>(at - order.begin());
}

}  // namespace

std::optional<int> OrderedMatrixView::RowPlaceOf(const text::SheetText& name) const {
  return PlaceOfPoint(rows_, axis_, name);
}
std::optional<int> OrderedMatrixView::ColumnPlaceOf(const text::SheetText& name) const {
  return PlaceOfPoint(columns_, axis_, name);
}

// The cell is given in display places, which are mapped to points before the matrix is read.
float OrderedMatrixView::CellValueAt(Cell c) const {
  return graph::CellValue(matrix_.Data, RowPoint(c.Row), ColumnPoint(c.Column));
}

text::SheetText OrderedMatrixView::HintAt(Cell c) const {
  return CellHint(rows_.Names[static_cast<std::size_t>(RowPoint(c.Row))],
                  columns_.Names[static_cast<std::size_t>(ColumnPoint(c.Column))], CellValueAt(c));
}

// Measures the texts, sizes the margins and legends, fixes the matrix's corner and the picture's
// size, then places titles and legends with the user's offsets added. The steps depend on each
// other: nothing can be placed until the final width is known. If the view isn't loaded, the style
// is incomplete or there are no rows, the layout stays reset.
void OrderedMatrixView::Layout(const TableStyle& style) {
  style_ = style;
  layout_ = {};
  if (!loaded_ || !style.Complete() || rows_.Count() == 0) return;
  const model::TDendrogramOptions& o = *style.Options;
  OrderedLayout& L = layout_;
  const int K = o.LineSpacing;
  // H becomes the tallest name of either side, Wr the widest row name and Wc the widest column
  // name. They are measured even when names are hidden, since H also sets the symbol size and the
  // extent of the last cell.
  for (const auto* names : {&rows_.Names, &columns_.Names})
    for (const text::SheetText& n : *names) {
      const graph::Size e = style.Extent(kDendFontRowLabels, text::toUtf8(n));
      L.H = std::max(L.H, e.cy);
      if (names == &rows_.Names)
        L.Wr = std::max(L.Wr, e.cx);
      else
        L.Wc = std::max(L.Wc, e.cx);
    }
  // Used as a half-size: the left margin reserves 2 * S + 8 for a symbol. H = 20 gives 4.
  L.S = std::max(3, (L.H - 12) / 2);
  // Height taken by the upright column names, which the legends must clear above the matrix.
  const int CB = o.RowLabels ? L.Wc + 6 : 0;
  int LA = 6, TA = 6;
  if (o.RowLabels) {
    // Leaves 6 pixels on both sides of the names.
    LA = L.Wr + 12;
    TA = L.Wc + 12;
  }
  if (o.SymbolCode && grouping_) LA += 2 * L.S + 8;
  L.Title.Text = style.LabelText(kTableLabelTitle, title_);
  L.Title.Size = style.Extent(kDendFontTitle, L.Title.Text);
  const int TH = o.ClusterTitle ? L.Title.Size.cy + 12 : 0;
  // The group legend here always lies across.
  L.Groups = SizeTableGroupLegend(style, Grouping(), L.S, 1);
  // Comes after the group legend because the marker size is matched to it. Sized for the effective
  // coding, whose texts and width differ between presence/absence and the scales.
  L.Legend = SizeCodingLegend(style, coding_.Effective(o.MatrixCoding),
                              CodingMarkerBeside(style, L.Groups, L.S));
  const int groupWidth = L.Groups.Shown ? L.Groups.Layout.Box.width() : 0;
  // With both legends side by side, the group legend's height alone sets the room above the
  // matrix.
  if (L.Groups.Shown || L.Legend.Shown)
    TA += (L.Groups.Shown ? L.Groups.Layout.Box.height() : L.Legend.Box.height()) + 18;
  int MW = groupWidth + 24;
  if (L.Legend.Shown) MW += L.Legend.Box.width();
  int RM = 0, BM = 0;
  // Each axis title sized to its text, the one the user typed when there is one.
  L.ColumnAxisTitle.Text = style.LabelText(kTableLabelColumnAxis, AxisTitle());
  L.RowAxisTitle.Text = style.LabelText(kTableLabelRowAxis, AxisTitle());
  L.ColumnAxisTitle.Size = style.Extent(kDendFontAxisTitles, L.ColumnAxisTitle.Text);
  const graph::Size rowText = style.Extent(kDendFontAxisTitles, L.RowAxisTitle.Text);
  // The row title is drawn turned, so its measured width and height change places.
  L.RowAxisTitle.Size = {rowText.cy, rowText.cx + 3};
  // A side in the matrix's own order has no axis title, so no margin is kept for it.
  if (o.AxisTitles && rows_.FromFile) RM = L.RowAxisTitle.Size.cx + 12;
  if (o.AxisTitles && columns_.FromFile) BM = L.ColumnAxisTitle.Size.cy + 12;
  TableGrid& G = L.Grid;
  G.K = K;
  G.Rows = rows_.Count();
  G.Columns = columns_.Count();
  G.MatrixLeft = LA;
  G.MatrixTop = TH + TA;
  // Extent of the last row or column, down to the far edge of its centred name. K = 20 and H = 16
  // give 18; with K = 10 the full name height of 16 is used.
  const int E = K >= L.H ? K / 2 + L.H / 2 : L.H;
  // For 5 rows with K = 20, E = 18, MatrixTop = 40 and no axis title: 80 + 18 + 40 + 6 = 144.
  L.Height = K * (G.Rows - 1) + E + G.MatrixTop + BM + 6;
  L.Width = K * (G.Columns - 1) + E + G.MatrixLeft + RM + 6;
  if (o.ClusterTitle) L.Width = std::max(L.Width, L.Title.Size.cx + 6);
  // When the legends need more width than the matrix, it is shifted by half the shortfall to stay
  // centred: MW = 300 against 200 moves it 50 to the right.
  if (L.Width < MW) {
    G.MatrixLeft += (MW - L.Width) / 2;
    L.Width = MW;
  }
  L.Title.Visible = o.ClusterTitle;
  // The titles and the legends where the user moved them.
  const graph::Point dt = style.Offset(kTableLabelTitle),
                     dl = style.Offset(kTableLabelCodingLegend),
                     dg = style.Offset(kTableLabelGroupLegend),
                     dc = style.Offset(kTableLabelColumnAxis),
                     dr = style.Offset(kTableLabelRowAxis);
  // Offsets are added after sizing, so moving a text doesn't change the picture's size.
  L.Title.At = {(L.Width - L.Title.Size.cx) / 2 + dt.x, 6 + dt.y};
  L.ColumnAxisTitle.Visible = o.AxisTitles && columns_.FromFile;
  L.ColumnAxisTitle.At = {(L.Width - L.ColumnAxisTitle.Size.cx) / 2 + dc.x,
                          L.Height - L.ColumnAxisTitle.Size.cy - 6 + dc.y};
  L.RowAxisTitle.Visible = o.AxisTitles && rows_.FromFile;
  L.RowAxisTitle.At = {K * (G.Columns - 1) + E + G.MatrixLeft + 6 + dr.x,
                       (K * (G.Rows - 1) - L.RowAxisTitle.Size.cy) / 2 + G.MatrixTop + 6 + dr.y};
  if (L.Groups.Shown) {
    GroupLegendLayout& g = L.Groups.Layout;
    // Centres the pair with a gap of 12. Width 400 with boxes of 100 and 160 puts the group legend
    // at 64 to 164 and the coding legend at 176 to 336, leaving 64 on both sides.
    const int left = L.Legend.Shown ? (L.Width - g.Box.width() - L.Legend.Box.width()) / 2 - 6
                                    : (L.Width - g.Box.width()) / 2;
    PlaceGroupLegend(g, left + dg.x, G.MatrixTop - g.Box.height() - CB - 12 + dg.y,
                     style.Groups(1));
  }
  // Beside the group legend where the layout put it, whether or not that one was moved.
  if (L.Legend.Shown)
    PlaceCodingLegend(L.Legend,
                      (L.Groups.Shown ? L.Groups.Layout.Box.right - dg.x + 12
                                      : (L.Width - L.Legend.Box.width()) / 2) +
                          dl.x,
                      G.MatrixTop - L.Legend.Box.height() - CB - 12 + dl.y);
  L.Valid = true;
}

// Draws from the stored layout, so Layout must have run since the last Read. Later parts cover
// earlier ones: titles, names and symbols, cells, outlines, then the legends.
void OrderedMatrixView::PaintAndDraw(graph::Canvas& canvas, bool bw, bool printing) const {
  const OrderedLayout& L = layout_;
  if (!loaded_ || !L.Valid) return;
  const model::TDendrogramOptions& o = *style_.Options;
  const graph::Color fg = style_.Foreground();
  const TableGrid& G = L.Grid;
  const int K = G.K;
  DrawTableText(canvas, L.Title, style_.FontOf(kDendFontTitle, fg));
  DrawTableText(canvas, L.ColumnAxisTitle, style_.FontOf(kDendFontAxisTitles, fg));
  // Upward text: its box's bottom-left corner is where the turned text starts.
  TableText rowAxis = L.RowAxisTitle;
  // Changes a local copy; the layout keeps the top-left corner that TextBox and ScreenLabels use.
  rowAxis.At.y += rowAxis.Size.cy;
  DrawTableText(canvas, rowAxis, style_.FontOf(kDendFontAxisTitles, fg, 900));

  // Row names and symbols in their groups' colours.
  const GroupStyle groups = style_.Groups(1);
  const bool symbols = o.SymbolCode && grouping_;
  // Mirrors the left margin set in Layout, so symbols stand to the left of the names, or next to
  // the matrix when names are hidden.
  const int gap = o.RowLabels ? L.Wr + 12 : 6;
  canvas.setBrush({{}, graph::BrushStyle::Clear});
  for (int r = 0; r < G.Rows; ++r) {
    const int k = RowPoint(r);
    // Centres the name's height in the row. With K = 20, H = 16 and MatrixTop = 40, row 2 starts
    // at 40 + 40 + 10 - 8 = 82.
    const int y = G.MatrixTop + K * r + K / 2 - L.H / 2;
    // Groups are looked up by point, so an item keeps its colour and symbol when the axis changes.
    const graph::Color colour = GroupItemColor(Grouping(), k, bw, groups);
    if (o.RowLabels) {
      // A filled symbol leaves its brush behind: names have a clear background.
      canvas.setBrush({{}, graph::BrushStyle::Clear});
      canvas.setFont(style_.FontOf(kDendFontRowLabels, colour));
      canvas.nameOut({G.MatrixLeft - L.Wr - 6, y}, rows_.Names[static_cast<std::size_t>(k)]);
    }
    if (symbols)
      graph::DrawSymbol(canvas, {G.MatrixLeft - L.S - gap - 1, y + L.H / 2},
                        GroupItemSymbol(*grouping_, k, groups), colour, L.S);
  }
  if (o.RowLabels) {
    canvas.setBrush({{}, graph::BrushStyle::Clear});  // not the last symbol's fill
    canvas.setFont(style_.FontOf(kDendFontRowLabels, fg, 900));
    for (int c = 0; c < G.Columns; ++c)
      canvas.nameOut({G.MatrixLeft + K * c + K / 2 - L.H / 2, G.MatrixTop - 6},
                     columns_.Names[static_cast<std::size_t>(ColumnPoint(c))]);
  }

  const MatrixCoding coding = coding_.Effective(o.MatrixCoding);
  canvas.setPen({fg, 0, graph::PenStyle::Solid});
  for (int r = 0; r < G.Rows; ++r) {
    const int row = RowPoint(r);
    for (int c = 0; c < G.Columns; ++c) {
      const int column = ColumnPoint(c);
      // Values and column tables are addressed by point; the box below is placed by r and c, the
      // display places.
      const float x = graph::CellValue(matrix_.Data, row, column);
      canvas.setBrush({coding_.CellColor(coding, o.MatrixCodingColor, x, column, bw),
                       graph::BrushStyle::Solid});
      // Inset by one pixel per side, so neighbouring cells don't touch: with K = 20 a cell covers
      // offsets 1 to 19.
      const graph::Rect box{G.MatrixLeft + K * c + 1, G.MatrixTop + K * r + 1,
                            G.MatrixLeft + K * c + K - 1, G.MatrixTop + K * r + K - 1};
      if (o.MatrixElementSymbol == 1)
        canvas.ellipse(box);
      else
        canvas.rectangle(box);
    }
  }
  // Must follow the cells, whose solid fills would hide the outlines.
  DrawOutlines(canvas, G, Outlines(), bw, fg);
  DrawCodingLegend(canvas, L.Legend, style_, coding, bw, printing);
  if (L.Groups.Shown)
    DrawGroupLegend(canvas, L.Groups.Layout, *grouping_, groups, style_.FontOf(kDendFontLegend, fg),
                    bw, printing);
}

std::vector<ScreenLabel> OrderedMatrixView::ScreenLabels() const {
  const OrderedLayout& L = layout_;
  if (!loaded_ || !L.Valid) return {};
  std::vector<ScreenLabel> out = TableScreenLabels(L.Title, L.Legend, L.Groups);
  // The axis titles after the title, under the legends.
  std::vector<ScreenLabel> axes;
  for (auto [id, title] : {std::pair{kTableLabelColumnAxis, &L.ColumnAxisTitle},
                           std::pair{kTableLabelRowAxis, &L.RowAxisTitle}})
    if (title->Visible) axes.push_back({id, id, TextBox(*title), true, title->Text});
  // A visible title is the first entry of TableScreenLabels, so index 1 lies just behind it;
  // without a title the axes go to the front.
  out.insert(out.begin() + (L.Title.Visible ? 1 : 0), axes.begin(), axes.end());
  return out;
}

// Finds the row or column name under a point and describes an edit box for it. The row band is
// tested first; a point outside it can only hit the column names above the matrix. Gives nothing
// when names are hidden.
std::optional<LabelEditTarget> OrderedMatrixView::LabelAt(graph::Point p) const {
  const OrderedLayout& L = layout_;
  if (!L.Valid || !style_.Options->RowLabels) return std::nullopt;
  const TableGrid& G = L.Grid;
  const int K = G.K, H = L.H;
  LabelEditTarget t;
  const bool inRowBand = p.x >= G.MatrixLeft - L.Wr - 6 && p.x <= G.MatrixLeft;
  if (!inRowBand) {
    if (p.y < G.MatrixTop - L.Wc - 6 || p.y > G.MatrixTop) return std::nullopt;
    // Inverts the name placement in PaintAndDraw. With K = 20, H = 16 and MatrixLeft = 100, column
    // 2's name starts at 142, and x from 142 to 161 gives 2. Division truncates toward zero, so x
    // = 101 gives -1 / 20 = 0 and still finds the first column.
    const int pos = (p.x + H / 2 - G.MatrixLeft - K / 2) / K;
    if (pos < 0 || pos >= G.Columns) return std::nullopt;
    t.Rows = false;
    t.Position = pos;
    t.Text = columns_.Names[static_cast<std::size_t>(ColumnPoint(pos))];
    t.At = {G.MatrixLeft + pos * K + K / 2 - H / 2, G.MatrixTop - 6};
  } else {
    const int pos = (p.y + H / 2 - G.MatrixTop - K / 2) / K;
    if (pos < 0 || pos >= G.Rows) return std::nullopt;
    t.Position = pos;
    t.Text = rows_.Names[static_cast<std::size_t>(RowPoint(pos))];
    t.At = {G.MatrixLeft - L.Wr - 6, G.MatrixTop + pos * K + K / 2 - H / 2};
  }
  // Measured along the text, for upright column names too, with 8 pixels to spare.
  t.Width = style_.Extent(kDendFontRowLabels, text::toUtf8(t.Text)).cx + 8;
  return t;
}

// Renames the point shown at the target's place, so the axis must be the same as when LabelAt made
// the target. Positions out of range are ignored. The matrix's own name lists are not changed, and
// the measured name widths stay as they were until Layout runs again.
void OrderedMatrixView::SetName(const LabelEditTarget& t, const text::SheetText& text) {
  if (t.Rows) {
    if (t.Position >= 0 && t.Position < rows_.Count())
      rows_.Names[static_cast<std::size_t>(RowPoint(t.Position))] = text;
  } else if (t.Position >= 0 && t.Position < columns_.Count()) {
    columns_.Names[static_cast<std::size_t>(ColumnPoint(t.Position))] = text;
  }
}

}  // namespace fw::resultcore
