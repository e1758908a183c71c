// The fixed cells of the matrix grid: the four header rows (counts, labels, types, names)
// and column A (row names) stay in place while the data scroll beneath them, as three
// overlay views on the same model (rows, column, corner). Each overlay covers the part of
// the grid's row or column header next to it with a header of its own, so the fixed rows
// are always labelled 1 to 4 and the fixed column A. The grid scrolls by whole rows and
// columns, so the first data row and column shown beside the fixed cells are never cut.
#pragma once

#include <QObject>
#include <QTableView>
#include <array>

class QHeaderView;

namespace fw::gui {

class FrozenPanes;

// The grid under the overlays: its cursor keeps off the fixed cells and a cell scrolled
// into view ends beside them, never beneath them, while the overlays are shown.
class FrozenGrid final : public QTableView {
  Q_OBJECT

 public:
  using QTableView::QTableView;
  void SetPanes(FrozenPanes* panes) { panes_ = panes; }
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

 protected:
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

 private:
  FrozenPanes* panes_ = nullptr;
};

class FrozenPanes final : public QObject {
  Q_OBJECT

 public:
  FrozenPanes(FrozenGrid* grid, int fixedRows, int fixedCols);

  // After the model changed size or the default section sizes changed.
  void Refresh();
  // The overlays show outside edit mode; while they are hidden every cell is plain.
  void SetShown(bool on);
  bool Shown() const { return shown_; }
  int FixedRows() const { return fixedRows_; }
  int FixedCols() const { return fixedCols_; }
  QTableView* Rows() const { return views_[0]; }
  QTableView* Column() const { return views_[1]; }
  QTableView* Corner() const { return views_[2]; }
  // The overlays' headers, which size the grid's rows and columns as its own do.
  std::array<QHeaderView*, 4> Headers() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void UpdateGeometry();
  FrozenGrid* grid_;
  int fixedRows_, fixedCols_;
  bool shown_ = true;
  std::array<QTableView*, 3> views_{};
};

}  // namespace fw::gui
