// The matrix window's table model over the row cache.
#include "fenwix/shell/matrix_model.h"

#include <QApplication>
#include <QPalette>
#include <QTimer>

#include "fenwix/kit/worksheet_text.h"
#include "fenwix/model/cellref.h"

namespace fw::gui {

MatrixModel::MatrixModel(const model::WkSheet& sheet, QObject* parent)
    : QAbstractTableModel(parent), cache_(sheet) {}

void MatrixModel::Reset(int rows, int cols) {
  beginResetModel();
  cache_.Invalidate();
  rows_ = rows;
  cols_ = cols;
  endResetModel();
}

namespace {
constexpr int kColumnBits = 20;
qint64 Key(int col, int row) { return (static_cast<qint64>(row) << kColumnBits) | col; }
}  // namespace

void MatrixModel::SetEditing(bool on) {
  beginResetModel();
  editing_ = on;
  endResetModel();
}

QString MatrixModel::Typed(int col, int row) const {
  const auto it = typed_.find(Key(col, row));
  return it == typed_.end() ? QString() : it->second;
}

void MatrixModel::SetTyped(int col, int row, const QString& text) {
  if (text.isEmpty())
    typed_.erase(Key(col, row));
  else
    typed_[Key(col, row)] = text;
  const QModelIndex at = index(row, col);
  if (at.isValid()) emit dataChanged(at, at);
}

void MatrixModel::ClearTyped() {
  beginResetModel();
  typed_.clear();
  cache_.Invalidate();
  endResetModel();
}

void MatrixModel::Resize(int rows, int cols) {
  beginResetModel();
  rows_ = rows;
  cols_ = cols;
  endResetModel();
}

Qt::ItemFlags MatrixModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  if (editing_ && index.isValid()) f |= Qt::ItemIsEditable;
  return f;
}

bool MatrixModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!editing_ || !index.isValid() || role != Qt::EditRole) return false;
  // An editor closed on the text the cell already shows changes nothing.
  const QString text = value.toString();
  if (text == data(index, Qt::EditRole).toString()) return false;
  SetTyped(index.column(), index.row(), text);
  if (onEdit_) onEdit_();
  return true;
}

int MatrixModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }
int MatrixModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : cols_;
}

QVariant MatrixModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if ((role == Qt::DisplayRole || role == Qt::EditRole) && !typed_.empty()) {
    const auto it = typed_.find(Key(index.column(), index.row()));
    if (it != typed_.end()) return it->second;
  }
  if (failed_) return {};
  const bool fixed = !editing_ && (index.row() < kFixedRows || index.column() < kFixedCols);
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
      bool ok = true;
      const std::string& text = cache_.Text(index.column(), index.row(), &ok);
      if (!ok) {
        failed_ = true;
        // Reported after the paint that found it, never from inside it.
        if (onFailure_)
          QTimer::singleShot(0, const_cast<MatrixModel*>(this), [f = onFailure_] { f(); });
        return {};
      }
      return FromWorksheet(text::SheetText(text));
    }
    case Qt::BackgroundRole:
      if (fixed) return QApplication::palette().brush(QPalette::Button);
      return {};
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
      return {};
  }
}

QVariant MatrixModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal) return QString::fromStdString(model::ColumnLetters(section));
  return section + 1;
}

}  // namespace fw::gui
