// The matrix window: an MDI child showing the Main or Second matrix worksheet, paged from
// its file through the display-free core. The scan fills the window's child record
// (counts, labels, names, types); the grid shows the sheet's cells at their worksheet
// coordinates. Editing and saving come with the editing commands.
#pragma once

#include <QItemSelectionModel>
#include <QMdiSubWindow>
#include <QPoint>
#include <QRect>
#include <QStyledItemDelegate>
#include <functional>
#include <string>
#include <vector>

#include "fenwix/kit/child_params.h"
#include "fenwix/model/wksheet.h"

class QFontMetrics;
class QMenu;
class QTableView;

namespace fw::gui {

class FrozenPanes;
class MatrixModel;
class ChildWindowHost;

// The grid's cell painter, in view and edit mode alike: a number too wide for its cell is
// drawn with fewer digits (or the fill mark) instead of being cut from the end, which would
// show another number.
class NumberCellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // The text drawn for `index` in a cell of `option.rect`.
  QString ShownText(const QStyleOptionViewItem& option, const QModelIndex& index) const;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// The grid's current cell moves only when the window's check of the move agrees (in edit
// mode: the cell being left holds an acceptable text, the cell reached is no definition
// cell). A refused move leaves the current cell and the selection where they were.
class CellMoveGuard final : public QItemSelectionModel {
  Q_OBJECT

 public:
  using QItemSelectionModel::QItemSelectionModel;
  // From the current cell to another; null lets every move pass.
  std::function<bool(const QModelIndex& from, const QModelIndex& to)> MayMove;
  void setCurrentIndex(const QModelIndex& index,
                       QItemSelectionModel::SelectionFlags command) override;
  void select(const QItemSelection& selection,
              QItemSelectionModel::SelectionFlags command) override;
  using QItemSelectionModel::select;

 private:
  bool checking_ = false;  // a check (and its message) is under way: nothing moves meanwhile
  bool refused_ = false;   // the last move was refused: the selection that follows it too
};

class TMatrixForm final : public QMdiSubWindow {
  Q_OBJECT

 public:
  explicit TMatrixForm(ChildWindowHost& main);
  ~TMatrixForm() override;

  TChildParams* Params = nullptr;
  model::WkSheet Sheet;  // its WkFileName is the file shown
  bool FullScan = false;
  bool Modified = false;
  QTableView* StringGrid1 = nullptr;
  MatrixModel* Model = nullptr;
  QMenu* CellSizePopupMenu = nullptr;
  FrozenPanes* Fixed = nullptr;
  CellMoveGuard* Moves = nullptr;  // the grid's selection model
  // The in-place edit under way: begun on EditCell (when EditTextFetched), whose typed text
  // was EditStartText then (empty: the file's cell showed).
  bool EditTextFetched = false;
  QPoint EditCell;
  QString EditStartText;

  void SetupIndex();
  void SetupWindow();
  void PositionWindow();
  void SetCaption();
  void SetWidths();
  void SetFont();
  // The shown text of a cell; false only when the file cannot be opened.
  bool GetCell(int col, int row, std::string& text) const;
  QString CellText(int col, int row) const;  // as the grid shows it
  // What a cell of `width` pixels shows of `text`: a number too wide for it with fewer
  // digits or the fill mark, anything else as it is.
  static QString ShownCellText(const QString& text, int col, int row, const QFontMetrics& metrics,
                               int width);
  static constexpr int kCellTextMargin = 4;  // the style's text margin on each side, at most
  void SelectCell(int col, int row, bool toTop);
  bool Unreadable() const { return Sheet.Unreadable; }
  // The grid's selected block: columns left()..right(), rows top()..bottom() of the sheet;
  // empty when nothing is selected.
  QRect SelectedBlock() const;
  // Selects every data cell: columns 1 to the last, rows 5 (index 4) to the last.
  void SelectData();
  // The lines that print and copy `block`: the two definition rows with the first data
  // column only, then the type and name rows and the block's rows, with its columns;
  // each line is the row's name cell and its cells, 20 characters each.
  static int BlockLineCount(const QRect& block) { return block.height() + 4; }
  text::SheetText BlockLine(const QRect& block, int line) const;

  bool FormCloseQuery();
  void FormClose();
  // The window's size and place kept in its record, where it is neither minimized nor maximized.
  void KeepPlace();
  // The default cell sizes after the user sized a column or row, or from the popup menu.
  void SetDefaultColWidth(int width);
  void SetDefaultRowHeight(int height);
  void CellSizeClick(int tag);  // 0 default height, 1 default width, 2 both

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CouldNotAccess();
  ChildWindowHost& main_;
  bool closed_ = false;
  int resizedCol_ = -1, resizedRow_ = -1;  // a section the user is sizing
  QPoint keptCell_;                        // the current cell (column, row) over a model reset
};

// The bands of `block`'s columns that printed pages hold side by side, each with at most
// `fieldsAcross` columns (at least one) and all of the block's rows, left to right.
std::vector<QRect> MatrixPrintBands(const QRect& block, int fieldsAcross);

}  // namespace fw::gui
