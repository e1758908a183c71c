// Overlay views for the fixed rows and column of the matrix grid.
#include "fenwix/shell/frozen_panes.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <algorithm>

namespace fw::gui {

// ---- The grid ---------------------------------------------------------------------------

// The grid scrolls by whole rows and columns, so a scroll bar's value is the first row or
// column at the viewport's edge; the fixed cells cover that many and the next ones show.
void FrozenGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
  // Without shown overlays nothing covers the viewport's edge, so the base view's scrolling is
  // right as it is.
  if (!panes_ || !panes_->Shown() || !index.isValid()) {
    QTableView::scrollTo(index, hint);
    return;
  }
  QScrollBar* h = horizontalScrollBar();
  QScrollBar* v = verticalScrollBar();
  // The positions are taken before the base call, which knows nothing of the overlays and may
  // scroll on both axes.
  const int h0 = h->value(), v0 = v->value();
  QTableView::scrollTo(index, hint);
  const int rows = panes_->FixedRows(), cols = panes_->FixedCols();
  // With 2 fixed rows and the bar at 10, rows 10 and 11 lie under the overlay. Asking for row 11
  // gives 11 < 12, so the bar goes to 9 and row 11 is the first one below the overlay. This branch
  // has row >= rows, so the value cannot go negative.
  if (index.row() < rows)
    v->setValue(v0);  // a fixed row is always in view
  else if (index.row() < v->value() + rows)
    v->setValue(index.row() - rows);
  // Columns are settled apart from rows: a cell in a fixed column can still need a vertical
  // scroll.
  if (index.column() < cols)
    h->setValue(h0);
  else if (index.column() < h->value() + cols)
    h->setValue(index.column() - cols);
}

// Keeps keyboard moves out of the fixed cells by raising the base view's target to the first free
// row and column: with 2 fixed rows and 1 fixed column, a move to (0, 0) lands on (2, 1). If no
// free row or column exists, that index would fall outside the model, so the base result stands.
QModelIndex FrozenGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  const QModelIndex next = QTableView::moveCursor(action, modifiers);
  if (!panes_ || !panes_->Shown() || !next.isValid() || !model()) return next;
  const int rows = panes_->FixedRows(), cols = panes_->FixedCols();
  if (model()->rowCount() <= rows || model()->columnCount() <= cols) return next;
  return model()->index(std::max(next.row(), rows), std::max(next.column(), cols));
}

// ---- The overlays -----------------------------------------------------------------------

FrozenPanes::FrozenPanes(FrozenGrid* grid, int fixedRows, int fixedCols)
    : QObject(grid), grid_(grid), fixedRows_(fixedRows), fixedCols_(fixedCols) {
  // The tables below and views_ share one index: 0 is the rows, 1 the column, 2 the corner.
  static constexpr auto kNames =
      std::to_array<const char*>({"FixedRows", "FixedColumn", "FixedCorner"});
  // The rows carry their row numbers, the column its letter, the corner both.
  static constexpr auto kRowHeader = std::to_array<bool>({true, false, true});
  static constexpr auto kColumnHeader = std::to_array<bool>({false, true, true});
  for (std::size_t i = 0; i < views_.size(); ++i) {
    // Each view is a child of the grid, not of its viewport: the grid deletes it, and its geometry
    // is in the grid's coordinates.
    auto* v = new QTableView(grid);
    v->setObjectName(QString::fromLatin1(kNames[i]));
    // The model is taken only here, so the grid must have its model before the panes are made.
    v->setModel(grid->model());
    // Keys stay with the grid, whose moveCursor knows about the fixed cells.
    v->setFocusPolicy(Qt::NoFocus);
    v->setSelectionMode(QAbstractItemView::NoSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setCornerButtonEnabled(false);
    v->verticalHeader()->setVisible(kRowHeader[i]);
    v->horizontalHeader()->setVisible(kColumnHeader[i]);
    for (QHeaderView* h : {v->horizontalHeader(), v->verticalHeader()}) {
      h->setSectionsClickable(false);
      h->setHighlightSections(false);
    }
    v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Scroll bar values are passed on unchanged, so both views must count in the same unit.
    v->setHorizontalScrollMode(grid->horizontalScrollMode());
    v->setVerticalScrollMode(grid->verticalScrollMode());
    v->setFrameShape(QFrame::NoFrame);
    v->setTextElideMode(grid->textElideMode());
    v->setWordWrap(false);
    v->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
    // Sizing a section on an overlay's header sizes the grid's, which sizes all views.
    connect(v->horizontalHeader(), &QHeaderView::sectionResized, grid,
            [grid](int section, int, int size) {
              // A resize comes back from the overlays once the grid has passed it on; the
              // comparison ends that echo.
              if (grid->columnWidth(section) != size) grid->setColumnWidth(section, size);
            });
    connect(v->verticalHeader(), &QHeaderView::sectionResized, grid,
            [grid](int section, int, int size) {
              if (grid->rowHeight(section) != size) grid->setRowHeight(section, size);
            });
    views_[i] = v;
  }
  // The rows follow the grid sideways, the column up and down.
  connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, views_[0]->horizontalScrollBar(),
          &QScrollBar::setValue);
  connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, views_[1]->verticalScrollBar(),
          &QScrollBar::setValue);
  connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this,
          [this](int section, int, int size) {
            for (QTableView* v : views_) v->setColumnWidth(section, size);
            UpdateGeometry();
          });
  connect(grid->verticalHeader(), &QHeaderView::sectionResized, this,
          [this](int section, int, int size) {
            for (QTableView* v : views_) v->setRowHeight(section, size);
            UpdateGeometry();
          });
  // The row header widens with the number of digits of the row count.
  for (QHeaderView* h : {grid->horizontalHeader(), grid->verticalHeader()})
    connect(h, &QHeaderView::geometriesChanged, this, [this] { UpdateGeometry(); });
  grid->viewport()->installEventFilter(this);
  grid->SetPanes(this);
  // Runs last, since it goes through all of views_.
  Refresh();
}

std::array<QHeaderView*, 4> FrozenPanes::Headers() const {
  return {views_[0]->verticalHeader(), views_[1]->horizontalHeader(), views_[2]->verticalHeader(),
          views_[2]->horizontalHeader()};
}

// shown_ is set before Refresh because UpdateGeometry reads it to decide what is visible. While it
// is false, later resizes still update the geometry but leave the overlays hidden.
void FrozenPanes::SetShown(bool on) {
  shown_ = on;
  if (on)
    Refresh();
  else
    for (QTableView* v : views_) v->hide();
}

// Copies fonts and section sizes from the grid, then lays the overlays out. No font change is
// listened for here, so call it after changing the grid's fonts.
void FrozenPanes::Refresh() {
  for (QTableView* v : views_) {
    v->setFont(grid_->font());
    v->horizontalHeader()->setFont(grid_->horizontalHeader()->font());
    v->verticalHeader()->setFont(grid_->verticalHeader()->font());
    v->horizontalHeader()->setDefaultSectionSize(grid_->horizontalHeader()->defaultSectionSize());
    v->verticalHeader()->setDefaultSectionSize(grid_->verticalHeader()->defaultSectionSize());
    v->verticalHeader()->setMinimumSectionSize(grid_->verticalHeader()->minimumSectionSize());
  }
  const int rows = grid_->model() ? grid_->model()->rowCount() : 0;
  const int cols = grid_->model() ? grid_->model()->columnCount() : 0;
  // Rows keep one height each (sized together); columns may differ one by one.
  for (int c = 0; c < cols; ++c)
    for (QTableView* v : views_) v->setColumnWidth(c, grid_->columnWidth(c));
  // Only the fixed rows are copied singly; the rest rely on the default section size set above.
  for (int r = 0; r < fixedRows_ && r < rows; ++r)
    for (QTableView* v : views_) v->setRowHeight(r, grid_->rowHeight(r));
  UpdateGeometry();
}

void FrozenPanes::UpdateGeometry() {
  const QRect vp = grid_->viewport()->geometry();
  const int rows = grid_->model() ? grid_->model()->rowCount() : 0;
  const int cols = grid_->model() ? grid_->model()->columnCount() : 0;
  int height = 0, width = 0;
  for (int r = 0; r < fixedRows_ && r < rows; ++r) height += grid_->rowHeight(r);
  for (int c = 0; c < fixedCols_ && c < cols; ++c) width += grid_->columnWidth(c);
  // The cap keeps fixed cells larger than the viewport from spilling over the grid's scroll bars.
  height = std::min(height, vp.height());
  width = std::min(width, vp.width());
  // The overlays' headers take the place and size of the grid's beside them.
  const int rowHeader =
      grid_->verticalHeader()->isHidden() ? 0 : vp.left() - grid_->verticalHeader()->x();
  const int colHeader =
      grid_->horizontalHeader()->isHidden() ? 0 : vp.top() - grid_->horizontalHeader()->y();
  for (QTableView* v : views_) {
    v->verticalHeader()->setFixedWidth(rowHeader);
    v->horizontalHeader()->setFixedHeight(colHeader);
  }
  // The comparison is strict: with 2 fixed rows, a model of 2 rows has nothing to scroll beneath
  // them and gets no overlay, while one of 3 does.
  const bool showRows = shown_ && rows > fixedRows_ && height > 0;
  const bool showCol = shown_ && cols > fixedCols_ && width > 0;
  // With the viewport at x 41 and the row header at x 1, rowHeader is 40: the overlay starts at 1
  // and its cells at 41, in line with the grid's.
  views_[0]->setGeometry(vp.left() - rowHeader, vp.top(), rowHeader + vp.width(), height);
  views_[1]->setGeometry(vp.left(), vp.top() - colHeader, width, colHeader + vp.height());
  views_[2]->setGeometry(vp.left() - rowHeader, vp.top() - colHeader, rowHeader + width,
                         colHeader + height);
  views_[0]->setVisible(showRows);
  views_[1]->setVisible(showCol);
  views_[2]->setVisible(showRows && showCol);
  // A scroll bar clamps a value to its current range, which depends on the view's size, so the
  // positions are copied again after the resize.
  views_[0]->horizontalScrollBar()->setValue(grid_->horizontalScrollBar()->value());
  views_[1]->verticalScrollBar()->setValue(grid_->verticalScrollBar()->value());
  // Raising in index order leaves the corner on top, where it must be to cover the crossing of the
  // other two.
  for (QTableView* v : views_) v->raise();
}

// Follows changes of the viewport that come without a section resize, such as a resized window.
// The event is passed on, so the grid still handles it.
bool FrozenPanes::eventFilter(QObject* watched, QEvent* event) {
  if (watched == grid_->viewport() &&
      (event->type() == QEvent::Resize || event->type() == QEvent::Move))
    UpdateGeometry();
  return QObject::eventFilter(watched, event);
}

}  // namespace fw::gui
