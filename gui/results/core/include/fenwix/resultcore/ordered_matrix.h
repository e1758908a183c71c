// The ordered main matrix without a window: the main matrix as a coded table whose
// rows are ordered by their scores on one ordination axis (from the row graph score
// file) and whose columns by theirs on the same axis (from the column file); a side
// without a file keeps the matrix's own order. One outline list per axis, names
// editable in place, the layout and the whole picture drawn on a canvas.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fenwix/graph/canvas.h"
#include "fenwix/graph/statistics.h"
#include "fenwix/resultcore/matrix_coding.h"
#include "fenwix/resultcore/ordered_tables.h"

namespace fw::resultcore {

inline constexpr int kOrderedAxes = 3;

// Sorts the pairs (score[p], order[p]) ascending by score with the quicksort whose
// order of equal scores users see: the middle entry as pivot, the classic two-index
// partition, then each side in turn.
void SortScores(std::span<float> score, std::span<int> order);

// The main matrix as the ordered tables read it.
struct MainMatrix {
  int Rows = 0, Columns = 0;
  text::SheetTexts RowNames, ColumnNames;
  std::vector<graph::MatrixRow> Data;
};

// The points of one side: slot a for axis a + 1. Entry p holds in Order[a][p] the point
// with the (p+1)-th smallest score on that axis and in Score[a][p] its score.
struct SidePoints {
  std::array<std::vector<int>, kOrderedAxes> Order;
  std::array<std::vector<float>, kOrderedAxes> Score;
  text::SheetTexts Names;  // in point order
  bool FromFile = false;
  bool HasAxis2 = false, HasAxis3 = false;
  int Count() const { return static_cast<int>(Names.size()); }
};

struct OrderedLayout {
  bool Valid = false;
  int H = 0, Wr = 0, Wc = 0, S = 3;
  TableGrid Grid;
  int Width = 0, Height = 0;                       // the paint box
  TableText Title, ColumnAxisTitle, RowAxisTitle;  // the row axis title reads upward
  CodingLegend Legend;
  TableGroupLegend Groups;  // the group legend of the rows
};

// A name opened for editing: the side, its display position, where the editor goes.
struct LabelEditTarget {
  bool Rows = true;
  int Position = 0;
  graph::Point At{};
  int Width = 0;
  text::SheetText Text;
};

using ErrorSink = std::function<void(const std::string&)>;
using AbortPoll = std::function<bool()>;

class OrderedMatrixView {
 public:
  // Reads the row file and the column file (none: the matrix's own order), checks them
  // against the main matrix and builds the coding tables. False after showing the
  // failure through `error` (an abort fails silently); the view is then empty.
  bool Read(const std::optional<std::string>& rowFile, const std::optional<std::string>& colFile,
            MainMatrix matrix, const ErrorSink& error, const AbortPoll& abort = {});
  void Clear();
  bool Loaded() const { return loaded_; }

  int AxisCount() const { return axisCount_; }
  int CurrentAxis() const { return axis_; }
  // Axis 1 .. AxisCount(); another value is ignored.
  void SetAxis(int axis);
  std::string AxisTitle() const;  // "Axis <n> Rank"

  const SidePoints& Rows() const { return rows_; }
  const SidePoints& Columns() const { return columns_; }
  const MatrixCodingTables& Coding() const { return coding_; }
  // The coding of the rows by a grouping variable (indexed by row item), none for no
  // coding; the layout that follows takes it into account.
  void SetGrouping(std::optional<GroupCoding> coding) { grouping_ = std::move(coding); }
  const GroupCoding* Grouping() const { return grouping_ ? &*grouping_ : nullptr; }
  const std::string& Title() const { return title_; }
  // The point shown at a display position on the current axis.
  int RowPoint(int position) const;
  int ColumnPoint(int position) const;
  text::SheetTexts DisplayRowNames() const;
  text::SheetTexts DisplayColumnNames() const;
  // Where a name is outlined: the display position on the current axis of the first
  // point (in file order) bearing it; none when no point bears it.
  std::optional<int> RowPlaceOf(const text::SheetText& name) const;
  std::optional<int> ColumnPlaceOf(const text::SheetText& name) const;
  float CellValueAt(Cell cell) const;
  text::SheetText HintAt(Cell cell) const;

  std::vector<OutlineBox>& Outlines() { return boxes_[static_cast<std::size_t>(axis_ - 1)]; }
  const std::vector<OutlineBox>& Outlines() const {
    return boxes_[static_cast<std::size_t>(axis_ - 1)];
  }

  void Layout(const TableStyle& style);
  const OrderedLayout& GetLayout() const { return layout_; }
  void PaintAndDraw(graph::Canvas& canvas, bool bw, bool printing = false) const;

  // The title, the axis titles and the legends with their texts, for moving and editing.
  std::vector<ScreenLabel> ScreenLabels() const;
  // The name under a double click at p, when names are shown.
  std::optional<LabelEditTarget> LabelAt(graph::Point p) const;
  // The edited text becomes the name of the point shown there.
  void SetName(const LabelEditTarget& target, const text::SheetText& text);

 private:
  bool ReadSide(int t, const std::string& file, const ErrorSink& error, const AbortPoll& abort);
  void SortSide(SidePoints& side) const;
  void OwnOrder(SidePoints& side, const text::SheetTexts& names) const;

  SidePoints rows_, columns_;
  MainMatrix matrix_;
  MatrixCodingTables coding_;
  std::optional<GroupCoding> grouping_;
  std::array<std::vector<OutlineBox>, kOrderedAxes> boxes_;
  std::string title_;
  int axisCount_ = 1, axis_ = 1;
  bool loaded_ = false;
  TableStyle style_{};
  OrderedLayout layout_;
};

}  // namespace fw::resultcore
