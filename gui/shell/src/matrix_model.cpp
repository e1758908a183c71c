// The matrix window's table model over the row cache.
#include "fenwix/gui/matrix_model.h"

#include <QApplication>
#include <QPalette>
#include <QTimer>

#include "fenwix/shell/cellref.h"

namespace fw::gui {

MatrixModel::MatrixModel(const shell::WkSheet& sheet, QObject* parent)
    : QAbstractTableModel(parent), cache_(sheet) {}

void MatrixModel::Reset(int rows, int cols) {
  beginResetModel();
  cache_.Invalidate();
  rows_ = rows;
  cols_ = cols;
  endResetModel();
}

int MatrixModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }
int MatrixModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : cols_; }

QVariant MatrixModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || failed_) return {};
  const bool fixed = index.row() < kFixedRows || index.column() < kFixedCols;
  switch (role) {
    case Qt::DisplayRole: {
      bool ok = true;
      const std::string& text = cache_.Text(index.column(), index.row(), &ok);
      if (!ok) {
        failed_ = true;
        // Reported after the paint that found it, never from inside it.
        if (onFailure_) QTimer::singleShot(0, const_cast<MatrixModel*>(this), [f = onFailure_] { f(); });
        return {};
      }
      return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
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
  if (orientation == Qt::Horizontal) return QString::fromStdString(shell::ColumnLetters(section));
  return section + 1;
}

}  // namespace fw::gui
