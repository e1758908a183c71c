// The matrix window.
#include "fenwix/shell/matrix_form.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMenu>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <array>

#include "fenwix/dialogs/font_form.h"
#include "fenwix/model/celltext.h"
#include "fenwix/model/paths.h"
#include "fenwix/model/shell_messages.h"
#include "fenwix/model/window_layout.h"
#include "fenwix/shell/child_window_host.h"
#include "fenwix/shell/frozen_panes.h"
#include "fenwix/shell/matrix_model.h"

namespace fw::gui {

// Shows one worksheet as a grid in an MDI child window whose leading rows and columns stay frozen.
// The grid reads its cells from a MatrixModel over the form's Sheet, the delegate shortens numbers
// that are too wide, and a CellMoveGuard serves as selection model so that a callback can refuse
// to leave a cell. PositionWindow points Params at the host's current record, which holds the
// geometry, default cell sizes and names, so it comes before SetupWindow, which fills that record
// and resets the model. Closing passes through closeEvent, which asks FormCloseQuery first and
// then runs FormClose once.
void NumberCellDelegate::initStyleOption(QStyleOptionViewItem* option,
                                         const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  option->text = ShownText(*option, index);
}

QString NumberCellDelegate::ShownText(const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
  // The margin is taken off on both sides: a cell 80 pixels wide with a margin of 3 would leave 74
  // for the text.
  const int room = option.rect.width() - 2 * TMatrixForm::kCellTextMargin;
  return TMatrixForm::ShownCellText(index.data(Qt::DisplayRole).toString(), index.column(),
                                    index.row(), option.fontMetrics, room);
}

QString TMatrixForm::ShownCellText(const QString& text, int col, int row,
                                   const QFontMetrics& metrics, int width) {
  // Label cells, empty texts and texts that already fit come back unchanged, so only a number that
  // is too wide is parsed and formatted again.
  if (model::IsLabelCell(col, row) || text.isEmpty() || metrics.horizontalAdvance(text) <= width)
    return text;
  const std::string s = text.toStdString();
  const model::TypedCell typed = model::TypeNumberText(s);
  if (typed.type == model::CellType::Invalid) return text;  // a typed label stays as typed
  // The callback judges each candidate in pixels with the cell's own font, so the result follows
  // both the font and the column width. The size is passed along because a string_view need not
  // end in a null.
  return QString::fromStdString(model::FitNumberText(typed.number, 7, [&](std::string_view t) {
    return metrics.horizontalAdvance(QString::fromLatin1(t.data(), static_cast<int>(t.size()))) <=
           width;
  }));
}

// MayMove is asked only about a real move from one valid cell to another. A first placement, a
// clearing or a repeat of the same cell goes straight through.
void CellMoveGuard::setCurrentIndex(const QModelIndex& index,
                                    QItemSelectionModel::SelectionFlags command) {
  const QModelIndex from = currentIndex();
  if (MayMove && from.isValid() && index.isValid() && index != from) {
    // MayMove may itself lead to another attempt to move, for instance through a message it shows.
    // Such a nested move is dropped rather than asked about again.
    if (checking_) return;
    checking_ = true;
    const bool allowed = MayMove(from, index);
    checking_ = false;
    if (!allowed) {
      // The selection the refused move brings with it (a click's) follows within this event.
      refused_ = true;
      // The zero timer fires once control is back in the event loop, so the flag covers the rest
      // of this event and does not block later selections.
      QTimer::singleShot(0, this, [this] { refused_ = false; });
      return;
    }
  }
  // Cleared before the base call, because that call goes on to select() while the old cell is
  // still current; with the flag set, select() would drop the new selection.
  refused_ = false;
  QItemSelectionModel::setCurrentIndex(index, command);
}

// While MayMove runs no selection changes at all. After a refusal only a selection holding the
// current cell passes: with row 5 current and a click on row 9 refused, selecting row 9 alone is
// dropped.
void CellMoveGuard::select(const QItemSelection& selection,
                           QItemSelectionModel::SelectionFlags command) {
  // The click whose move was refused selects nothing away from the current cell either.
  if (checking_ || (refused_ && !selection.contains(currentIndex()))) return;
  QItemSelectionModel::select(selection, command);
}

TMatrixForm::TMatrixForm(ChildWindowHost& main) : QMdiSubWindow(nullptr), main_(main) {
  setObjectName(QStringLiteral("MatrixForm"));
  setWindowTitle(QStringLiteral("Matrix"));
  // Closing also deletes the form, so work put off until after the close must not use it.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* grid = new FrozenGrid(this);
  StringGrid1 = grid;
  StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
  Model = new MatrixModel(Sheet, this);
  Model->SetOnFailure([this] { CouldNotAccess(); });
  StringGrid1->setModel(Model);
  // The view made this selection model when it got its model and does not delete it on
  // replacement, so it is kept here and deleted once Moves is in place.
  QItemSelectionModel* plain = StringGrid1->selectionModel();
  Moves = new CellMoveGuard(Model, this);
  StringGrid1->setSelectionModel(Moves);
  delete plain;
  StringGrid1->setItemDelegate(new NumberCellDelegate(StringGrid1));
  // A grid left without a current cell takes the first cell, a definition cell, when it
  // next gets the focus: every new grid content keeps the cell the user was on.
  connect(Model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
    // The reset makes the current index invalid, so the place is saved beforehand as plain
    // numbers, column in x and row in y.
    const QModelIndex at = StringGrid1->currentIndex();
    keptCell_ = at.isValid() ? QPoint(at.column(), at.row()) : QPoint(1, MatrixModel::kFixedRows);
  });
  // Connected after the grid and Moves have taken the model, so their own reset handling runs
  // first and does not wipe out the cell set here. The current index is invalid by then, so
  // MayMove is not asked.
  connect(Model, &QAbstractItemModel::modelReset, this, [this] {
    const int rows = Model->rowCount(), cols = Model->columnCount();
    // A smaller grid pulls the cell back inside: row 40 kept in a grid of 20 rows becomes row 19.
    // An empty grid gives -1, which ends the handler below.
    int row = std::min(keptCell_.y(), rows - 1);
    const int col = std::min(keptCell_.x(), cols - 1);
    // The four cells at the top left are never chosen: row 2 is tried instead, and a grid of only
    // two rows is left without a current cell.
    if (row <= 1 && col <= 1) row = std::min(2, rows - 1);
    if (row < 0 || col < 0 || (row <= 1 && col <= 1)) return;
    StringGrid1->selectionModel()->setCurrentIndex(Model->index(row, col),
                                                   QItemSelectionModel::ClearAndSelect);
  });
  StringGrid1->setFrameShape(QFrame::NoFrame);
  StringGrid1->setSelectionMode(QAbstractItemView::ContiguousSelection);
  StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StringGrid1->setTextElideMode(Qt::ElideNone);  // a long text is cut, as in the grid it replaces
  StringGrid1->setWordWrap(false);
  // Whole rows and columns, as the fixed cells cover them.
  StringGrid1->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
  StringGrid1->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  setWidget(StringGrid1);
  Fixed = new FrozenPanes(grid, MatrixModel::kFixedRows, MatrixModel::kFixedCols);

  // Sizing one column or row by hand sets the default for all of them.
  QHeaderView* h = StringGrid1->horizontalHeader();
  QHeaderView* v = StringGrid1->verticalHeader();
  // The signal comes repeatedly during a drag, so only the section is noted here; eventFilter
  // applies the size when the mouse button is released.
  connect(h, &QHeaderView::sectionResized, this, [this](int c, int, int) { resizedCol_ = c; });
  connect(v, &QHeaderView::sectionResized, this, [this](int r, int, int) { resizedRow_ = r; });
  // A header gets its mouse events through its viewport, so the filter sits there. The grid needs
  // two filters, as keys reach the view itself and the mouse its viewport.
  h->viewport()->installEventFilter(this);
  v->viewport()->installEventFilter(this);
  for (QHeaderView* fixed : Fixed->Headers()) fixed->viewport()->installEventFilter(this);
  StringGrid1->installEventFilter(this);
  StringGrid1->viewport()->installEventFilter(this);

  CellSizePopupMenu = new QMenu(this);
  CellSizePopupMenu->setObjectName(QStringLiteral("CellSizePopupMenu"));
  static constexpr auto kItems = std::to_array<const char*>(
      {"Default Cell Height", "Default Cell Width", "Default Cell Size"});
  for (int tag = 0; tag < 3; ++tag)
    CellSizePopupMenu->addAction(QString::fromLatin1(kItems[static_cast<std::size_t>(tag)]), this,
                                 [this, tag] { CellSizeClick(tag); });
  StringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
  // A scroll area reports this position in viewport coordinates, hence the mapping through the
  // viewport and not the grid.
  connect(StringGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    CellSizePopupMenu->popup(StringGrid1->viewport()->mapToGlobal(at));
  });
}

// Keeps the width between one X plus 5 pixels and a third of the window. With an X of 8 pixels in
// a window of 600, the range is 13 to 200, so 250 becomes 200. The upper bound is raised to the
// lower one in a narrow window because std::clamp needs them in order.
void TMatrixForm::SetDefaultColWidth(int w) {
  const QFontMetrics fm(StringGrid1->font());
  w = std::clamp(w, fm.horizontalAdvance(QLatin1Char('X')) + 5,
                 std::max(width() / 3, fm.horizontalAdvance(QLatin1Char('X')) + 5));
  if (Params) Params->ColWidth = w;
  SetWidths();
}

// Bounds the height as the width is bounded, from the font height plus 4 up to a sixth of the
// window: a font of 16 in a window 480 high allows 20 to 80.
void TMatrixForm::SetDefaultRowHeight(int hgt) {
  const QFontMetrics fm(StringGrid1->font());
  hgt = std::clamp(hgt, fm.height() + 4, std::max(height() / 6, fm.height() + 4));
  if (Params) Params->RowHeight = hgt;
  SetWidths();
}

// Tag 0 restores the height, 1 the width and 2 both, matching the order of the menu's items.
void TMatrixForm::CellSizeClick(int tag) {
  if (!Params) return;
  if (tag == 0 || tag == 2) Params->RowHeight = kDefaultRowHeight;
  if (tag == 1 || tag == 2) Params->ColWidth = kDefaultColWidth;
  SetWidths();
}

// Gives the smallest rectangle around all selected ranges, with columns as x and rows as y. Both
// corners are inclusive, so a single cell has width and height 1; no selection gives a null
// rectangle.
QRect TMatrixForm::SelectedBlock() const {
  const QItemSelection s = StringGrid1->selectionModel()->selection();
  if (s.isEmpty()) return {};
  QRect block;
  for (const QItemSelectionRange& r : s)
    block |= QRect(QPoint(r.left(), r.top()), QPoint(r.right(), r.bottom()));
  return block;
}

text::SheetText TMatrixForm::BlockLine(const QRect& block, int line) const {
  if (line < 2) return text::SheetText::fromBytes(Sheet.GetLine(line, 1, 1));
  const int row = line < 4 ? line : block.top() + line - 4;
  return text::SheetText::fromBytes(Sheet.GetLine(row, block.left(), block.right()));
}

// Selects all cells outside the fixed ones without moving the current cell; a grid with only fixed
// cells is left alone.
void TMatrixForm::SelectData() {
  const int rows = Model->rowCount(), cols = Model->columnCount();
  if (rows <= MatrixModel::kFixedRows || cols <= MatrixModel::kFixedCols) return;
  StringGrid1->selectionModel()->select(
      QItemSelection(Model->index(MatrixModel::kFixedRows, MatrixModel::kFixedCols),
                     Model->index(rows - 1, cols - 1)),
      QItemSelectionModel::ClearAndSelect);
}

bool TMatrixForm::eventFilter(QObject* watched, QEvent* event) {
  if ((event->type() == QEvent::MouseButtonRelease && watched == StringGrid1->viewport()) ||
      (event->type() == QEvent::KeyRelease && watched == StringGrid1))
    main_.EditClick();
  if (event->type() == QEvent::MouseButtonRelease) {
    // The fixed cells' headers size the grid's sections as the grid's own headers do.
    auto header = qobject_cast<QHeaderView*>(watched->parent());
    // The index is 0 or more only when a section changed size since the last reset, so a plain
    // click on a header changes nothing.
    if (header && header->orientation() == Qt::Horizontal && resizedCol_ >= 0) {
      SetDefaultColWidth(StringGrid1->columnWidth(resizedCol_));
      resizedCol_ = -1;
    } else if (header && header->orientation() == Qt::Vertical && resizedRow_ >= 0) {
      // Copied because SetDefaultRowHeight ends in SetWidths, which sets resizedRow_ back to -1
      // when there is a record.
      const int row = resizedRow_;
      SetDefaultRowHeight(StringGrid1->rowHeight(row));
      // The dragged row takes the stored height, which may differ from the dragged one after
      // clamping.
      if (Params) StringGrid1->verticalHeader()->resizeSection(row, Params->RowHeight);
      resizedRow_ = -1;
    }
  } else if (watched == StringGrid1 && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const QModelIndex at = StringGrid1->currentIndex();
    // Enter moves down one row and stays on the last one. The key is consumed, so the grid does
    // not handle it as well.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && at.isValid()) {
      SelectCell(at.column(), std::min(at.row() + 1, Model->rowCount() - 1), false);
      return true;
    }
    if (key->key() == Qt::Key_Home && (key->modifiers() & Qt::ControlModifier)) {
      SelectCell(1, MatrixModel::kFixedRows, false);
      // Making the cell visible need not scroll all the way back, so both bars are set to their
      // start.
      StringGrid1->horizontalScrollBar()->setValue(0);
      StringGrid1->verticalScrollBar()->setValue(0);
      return true;
    }
  }
  return QMdiSubWindow::eventFilter(watched, event);
}

TMatrixForm::~TMatrixForm() = default;

// Only a full scan copies the sheet's sizes, names and types into the record; otherwise the record
// keeps what it had.
void TMatrixForm::SetupIndex() {
  Sheet.SetupIndex(FullScan);
  if (!FullScan || !Params) return;
  const model::SheetParams& p = Sheet.Params;
  Params->NumRows = p.NumRows;
  Params->NumCols = p.NumCols;
  // The sheet's bytes become the record's worksheet texts, shown through their conversion.
  Params->RowEntity = text::SheetText::fromBytes(p.RowEntity);
  Params->ColEntity = text::SheetText::fromBytes(p.ColEntity);
  Params->RowNames = text::sheetTexts(p.RowNames);
  Params->ColNames = text::sheetTexts(p.ColNames);
  Params->ColTypes.clear();
  // Each type character becomes a text of its own, one character long.
  for (char t : p.ColTypes) Params->ColTypes.emplace_back(1, t);
}

void TMatrixForm::SetupWindow() {
  SetupIndex();
  // The record counts data only, so one column for the row names and four heading rows are added:
  // 50 rows by 12 columns need a grid of 54 by 13. SetupIndex must have run, as it prepares the
  // sheet whose sizes are compared here.
  const int cols = std::max(Sheet.GridCols, Params ? Params->NumCols + 1 : 0);
  const int rows = std::max(Sheet.GridRows, Params ? Params->NumRows + 4 : 0);
  Model->Reset(rows, cols);
  Fixed->Refresh();
  // Replaces the cell kept over the reset with the first data cell, provided there is one.
  if (cols > 1 && rows > 4) StringGrid1->setCurrentIndex(Model->index(4, 1));
}

void TMatrixForm::PositionWindow() {
  Params = &main_.CurrentRecord();
  setGeometry(Params->Left, Params->Top, Params->Width, Params->Height);
  SetCaption();
}

void TMatrixForm::SetCaption() {
  if (Params)
    setWindowTitle(QString::fromStdString(model::MatrixCaption(Params->Name, Params->FileName)));
}

void TMatrixForm::SetWidths() {
  if (!Params) return;
  QHeaderView* h = StringGrid1->horizontalHeader();
  QHeaderView* v = StringGrid1->verticalHeader();
  h->setDefaultSectionSize(Params->ColWidth);
  // The header does not go below its minimum size, so the minimum is lowered before the default is
  // set: a minimum of 25 with a row height of 20 becomes 20. It is never raised here.
  v->setMinimumSectionSize(std::min(v->minimumSectionSize(), Params->RowHeight));
  v->setDefaultSectionSize(Params->RowHeight);
  // Sections sized by hand keep their size otherwise: every one takes the default again.
  for (int c = 0; c < Model->columnCount(); ++c) h->resizeSection(c, Params->ColWidth);
  // The resizing above emits sectionResized, which fills these two; left set, the next mouse
  // release on a header would count as the end of a drag.
  resizedCol_ = resizedRow_ = -1;
  Fixed->Refresh();
}

void TMatrixForm::SetFont() {
  const QFont font = dialogs::ToQFont(main_.Preferences().ChildFonts[0]);
  StringGrid1->setFont(font);
  // A larger font raises the row height to the same lower bound SetDefaultRowHeight uses; a
  // smaller font does not reduce it.
  const int minHeight = QFontMetrics(font).height() + 4;
  if (Params && Params->RowHeight < minHeight) Params->RowHeight = minHeight;
  SetWidths();
}

bool TMatrixForm::GetCell(int col, int row, std::string& text) const {
  return Sheet.GetCell(col, row, text);
}

// Goes through the model, so it gives a typed text not yet in the sheet, where GetCell reads the
// sheet itself.
QString TMatrixForm::CellText(int col, int row) const {
  return Model->data(Model->index(row, col), Qt::DisplayRole).toString();
}

void TMatrixForm::SelectCell(int col, int row, bool toTop) {
  const QModelIndex index = Model->index(row, col);
  if (!index.isValid()) return;
  StringGrid1->setCurrentIndex(index);
  StringGrid1->scrollTo(
      index, toTop ? QAbstractItemView::PositionAtTop : QAbstractItemView::EnsureVisible);
}

// Unreadable is set before close() so that closeEvent skips the questions about edits and changes.
void TMatrixForm::CouldNotAccess() {
  if (closed_) return;
  Sheet.Unreadable = true;
  main_.Seams().messages->Show(
      QString::fromStdString(model::msg::CouldNotAccess(Sheet.WkFileName.string())), MsgIcon::Error,
      MsgButtons::Ok);
  close();
}

// Pending edits are settled before changes to the matrix, and either refusal keeps the window
// open. The place is stored only once both have agreed.
bool TMatrixForm::FormCloseQuery() {
  if (!Params) return true;
  if (Params->Editing && !main_.EditedOK(Params->Kind)) return false;
  if (!main_.ModifiedOK(Params->Kind)) return false;
  KeepPlace();
  return true;
}

// A minimized or maximized window leaves the last normal geometry in the record.
void TMatrixForm::KeepPlace() {
  if (!Params || isMinimized() || isMaximized()) return;
  Params->Width = width(), Params->Height = height();
  Params->Top = y(), Params->Left = x();
}

// The flag lets the body run once, however often the close is repeated, so the host hears of the
// closing a single time.
void TMatrixForm::FormClose() {
  if (closed_) return;
  closed_ = true;
  if (!Params) return;
  Params->RowNames.clear();
  Params->ColNames.clear();
  Params->ColTypes.clear();
  main_.WindowClosed(Params->Kind);
  main_.UpdatePanels();
}

// A window already closed or unreadable is not asked about. The delayed menu update captures the
// host, not this form, since the form may be deleted by the time it runs.
void TMatrixForm::closeEvent(QCloseEvent* event) {
  if (!closed_ && !Sheet.Unreadable && !FormCloseQuery()) {
    event->ignore();
    return;
  }
  FormClose();
  QMdiSubWindow::closeEvent(event);
  // The menus see the window gone once it has left the MDI area.
  QTimer::singleShot(0, main_.HostWidget(), [m = &main_] { m->UpdateMenus(); });
}

}  // namespace fw::gui
