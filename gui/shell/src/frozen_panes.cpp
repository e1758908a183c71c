// Overlay views for the fixed rows and column of the matrix grid.
#include "fenwix/shell/frozen_panes.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

namespace fw::gui {

FrozenPanes::FrozenPanes(QTableView* grid, int fixedRows, int fixedCols)
    : QObject(grid), grid_(grid), fixedRows_(fixedRows), fixedCols_(fixedCols) {
  static constexpr std::array<const char*, 3> kNames{"FixedRows", "FixedColumn", "FixedCorner"};
  for (std::size_t i = 0; i < views_.size(); ++i) {
    auto* v = new QTableView(grid);
    v->setObjectName(QString::fromLatin1(kNames[i]));
    v->setModel(grid->model());
    v->setFocusPolicy(Qt::NoFocus);
    v->setSelectionMode(QAbstractItemView::NoSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->horizontalHeader()->hide();
    v->verticalHeader()->hide();
    v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->setHorizontalScrollMode(grid->horizontalScrollMode());
    v->setVerticalScrollMode(grid->verticalScrollMode());
    v->setFrameShape(QFrame::NoFrame);
    v->setTextElideMode(grid->textElideMode());
    v->setWordWrap(false);
    v->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
    views_[i] = v;
  }
  // The rows follow the grid sideways, the column up and down.
  connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, views_[0]->horizontalScrollBar(),
          &QScrollBar::setValue);
  connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, views_[1]->verticalScrollBar(),
          &QScrollBar::setValue);
  connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
    for (QTableView* v : views_) v->setColumnWidth(section, size);
    UpdateGeometry();
  });
  connect(grid->verticalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
    for (QTableView* v : views_) v->setRowHeight(section, size);
    UpdateGeometry();
  });
  grid->viewport()->installEventFilter(this);
  Refresh();
}

void FrozenPanes::Refresh() {
  for (QTableView* v : views_) {
    v->setFont(grid_->font());
    v->horizontalHeader()->setDefaultSectionSize(grid_->horizontalHeader()->defaultSectionSize());
    v->verticalHeader()->setDefaultSectionSize(grid_->verticalHeader()->defaultSectionSize());
    v->verticalHeader()->setMinimumSectionSize(grid_->verticalHeader()->minimumSectionSize());
  }
  const int rows = grid_->model() ? grid_->model()->rowCount() : 0;
  const int cols = grid_->model() ? grid_->model()->columnCount() : 0;
  // Rows keep one height each (sized together); columns may differ one by one.
  for (int c = 0; c < cols; ++c)
    for (QTableView* v : views_) v->setColumnWidth(c, grid_->columnWidth(c));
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
  const bool showRows = rows > fixedRows_ && height > 0;
  const bool showCol = cols > fixedCols_ && width > 0;
  views_[0]->setVisible(showRows);
  views_[1]->setVisible(showCol);
  views_[2]->setVisible(showRows && showCol);
  views_[0]->setGeometry(vp.left(), vp.top(), vp.width(), std::min(height, vp.height()));
  views_[1]->setGeometry(vp.left(), vp.top(), std::min(width, vp.width()), vp.height());
  views_[2]->setGeometry(vp.left(), vp.top(), std::min(width, vp.width()), std::min(height, vp.height()));
  views_[0]->horizontalScrollBar()->setValue(grid_->horizontalScrollBar()->value());
  views_[1]->verticalScrollBar()->setValue(grid_->verticalScrollBar()->value());
  for (QTableView* v : views_) v->raise();
}

bool FrozenPanes::eventFilter(QObject* watched, QEvent* event) {
  if (watched == grid_->viewport() && event->type() == QEvent::Resize) UpdateGeometry();
  return QObject::eventFilter(watched, event);
}

}  // namespace fw::gui
