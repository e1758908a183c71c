// The two-way dendrogram without a window: the tree of the rows at the left, the
// tree of the columns at the top and the main matrix, ordered by both, as coded
// cells where they meet; the user's outlines over the cells; the node under the
// pointer and the swap of a node's two subtrees. The layout and the whole picture
// on a canvas, the same for the screen and every exported picture. Plain C++.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "fenwix/graph/canvas.h"
#include "fenwix/resultcore/dendrogram_tree.h"
#include "fenwix/resultcore/matrix_coding.h"
#include "fenwix/resultcore/ordered_matrix.h"
#include "fenwix/resultcore/ordered_tables.h"
#include "fenwix/results/dendfile.h"

namespace fw::resultcore {

inline constexpr int kRowTree = 0;
inline constexpr int kColumnTree = 1;

// Where each fusion was drawn last and the outermost leaves of its cluster: FirstEnd
// on its surviving item's side, SecondEnd on the absorbed one's.
struct FusionMarks {
  int FirstEnd = 0, SecondEnd = 0;
  graph::Point Node{};
  bool Flipped = false;
};

struct TwoWayLayout {
  bool Valid = false;
  int H = 0, Wr = 0, Wc = 0, S = 3;
  int TickLabelHeight = 0, ScaleBand = 0, RowScaleBlock = 0, ColumnScaleBlock = 0;
  int HeaderHeight = 0;
  int RowTreeLeft = 0, RowLeavesX = 0, FirstRowTop = 0, RowScaleTop = 0;
  int FirstColumnLeft = 0, ColumnScaleLeft = 0, ColumnLeavesY = 0;
  TableGrid Grid;                              // MatrixLeft, MatrixTop, K and the counts
  double RowTickStep = 0, ColumnTickStep = 0;  // levels between two ticks
  int Width = 0, Height = 0;
  TableText Title;
  CodingLegend Legend;
  TableGroupLegend Groups;  // the group legend of the rows
};

// A node of a tree: the tree and the fusion's index.
struct TreeNode {
  int Tree = kRowTree;
  int Fusion = 0;
  friend bool operator==(const TreeNode&, const TreeNode&) = default;
};

class TwoWayView {
 public:
  enum class ReadFailure { None, Matrix, File, RowCount, ColumnCount };
  // Takes a completely read two-way file and the main matrix it was made from. A file
  // whose row or column count differs from the matrix is refused before any cell is
  // read (RowCount, ColumnCount); the view is then empty.
  ReadFailure Set(dendro::TwoWayDendrogram file, MainMatrix matrix);
  void Clear();
  bool Loaded() const { return loaded_; }

  const dendro::TwoWayDendrogram& File() const { return file_; }
  const dendro::Tree& TreeOf(int t) const { return t == kRowTree ? file_.rows : file_.columns; }
  const std::vector<FusionMarks>& Marks(int t) const { return marks_[static_cast<std::size_t>(t)]; }
  const MatrixCodingTables& Coding() const { return coding_; }
  // The coding of the rows by a grouping variable (indexed by row item), none for no
  // coding; the layout that follows takes it into account.
  void SetGrouping(std::optional<GroupCoding> coding) { grouping_ = std::move(coding); }
  const GroupCoding* Grouping() const { return grouping_ ? &*grouping_ : nullptr; }
  double LevelRange(int t) const;
  std::vector<OutlineBox>& Outlines() { return file_.boxes; }
  const std::vector<OutlineBox>& Outlines() const { return file_.boxes; }

  text::SheetTexts DisplayNames(int t) const;
  float CellValueAt(Cell cell) const;
  text::SheetText HintAt(Cell cell) const;

  void Layout(const TableStyle& style);
  const TwoWayLayout& GetLayout() const { return layout_; }
  // Draws everything and records where each node and each fusion's ends are.
  void PaintAndDraw(graph::Canvas& canvas, bool bw, bool printing = false);
  // The round button over a node, drawn on the screen only.
  void PaintButton(graph::Canvas& canvas, graph::Point at) const;

  // The first node, rows before columns, within half a line of p.
  std::optional<TreeNode> NodeAt(graph::Point p) const;
  graph::Point NodePoint(TreeNode n) const;
  // "<level> Distance" CR "<p>% Information Remaining".
  std::string NodeHint(TreeNode n) const;
  // Swaps the node's two subtrees; each keeps its inner order. Uses the ends recorded
  // by the last drawing.
  void SwapSubtrees(TreeNode n);

  std::optional<LabelEditTarget> LabelAt(graph::Point p) const;
  // At most 255 characters of the text become the leaf's name.
  void SetName(const LabelEditTarget& target, const text::SheetText& text);

 private:
  void DrawTree(graph::Canvas* canvas, int t);
  void ReverseLeaves(int t, int from, int to);

  dendro::TwoWayDendrogram file_;
  MainMatrix matrix_;
  MatrixCodingTables coding_;
  std::optional<GroupCoding> grouping_;
  std::array<std::vector<FusionMarks>, 2> marks_;
  std::array<std::vector<graph::Point>, 2> nodePos_;
  bool loaded_ = false;
  TableStyle style_{};
  TwoWayLayout layout_;
};

}  // namespace fw::resultcore
