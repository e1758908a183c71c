// The matrix window's table model over the row cache.
#include "fenwix/shell/matrix_model.h"

#include <QApplication>
#include <QPalette>
#include <QTimer>
#include <algorithm>
#include <cstdint>

#include "fenwix/kit/worksheet_text.h"
#include "fenwix/model/cellref.h"
#include "fenwix/wk1/codec.h"
#include "fenwix/workfiles.h"

namespace fw::gui {

// Serves the sheet's cells to the grid through a row cache, with a layer of typed texts on top
// that hides the sheet's text until it is cleared. The data path looks in the typed texts first
// and then in the cache; the first failed read blanks the cells that have no typed text and is
// reported once. Resets that may follow a change in the sheet drop the cache and the row names
// together, so that neither shows old content.
MatrixModel::MatrixModel(const model::WkSheet& sheet, QObject* parent)
    : QAbstractTableModel(parent), sheet_(sheet), cache_(sheet) {}

// Typed texts are not dropped here; ClearTyped does that.
void MatrixModel::Reset(int rows, int cols) {
  beginResetModel();
  cache_.Invalidate();
  rowNames_.reset();
  rows_ = rows;
  cols_ = cols;
  endResetModel();
}

namespace {
// The row sits above the 20 column bits, so row 3, column 5 gives 3 * 1048576 + 5 = 3145733. Keys
// stay unique while columns are below 1048576.
constexpr int kColumnBits = 20;
qint64 Key(int col, int row) { return (static_cast<qint64>(row) << kColumnBits) | col; }
}  // namespace

// A full reset, because the mode changes the flags of all cells and the shading of the fixed ones.
void MatrixModel::SetEditing(bool on) {
  beginResetModel();
  editing_ = on;
  endResetModel();
}

// An empty result means nothing was typed, since SetTyped never stores an empty text.
QString MatrixModel::Typed(int col, int row) const {
  const auto it = typed_.find(Key(col, row));
  return it == typed_.end() ? QString() : it->second;
}

void MatrixModel::SetTyped(int col, int row, const QString& text) {
  // Emptying a cell removes its entry, so the sheet's own text shows again.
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
  rowNames_.reset();
  endResetModel();
}

const std::string& MatrixModel::SheetCell(int col, int row) const { return cache_.Text(col, row); }

namespace {

// The text of a cell record as the grid shows it: a label without its prefix, cut as the
// grid cuts it; a number is no name and gives nothing.
std::string LabelShown(const std::string& bytes) {
  // The header must be complete before its opcode and length are read. Both are stored low byte
  // first: bytes 2C 01 make 300.
  if (bytes.size() < wk1::kHeaderSize) return {};
  const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.data());
  wk1::Record rec;
  rec.opcode = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
  rec.length = static_cast<std::uint16_t>(b[2] | (b[3] << 8));
  rec.bytes = b;
  // The record's stated size is checked against the bytes held, so decoding does not run past
  // them.
  if (rec.size() > bytes.size()) return {};
  wk1::Cell cell;
  if (!wk1::decodeCell(rec, cell) || cell.kind != wk1::CellKind::Label) return {};
  // Worked out in signed numbers, so a body shorter than the fixed part gives a negative count and
  // no name instead of a huge length.
  const int n = static_cast<int>(rec.length) - static_cast<int>(wk1::kLabelFixedBody);
  if (n <= 0) return {};
  return std::string(
      cell.text.substr(0, std::min(static_cast<std::size_t>(n), model::WkSheet::kShownLabel)));
}

}  // namespace

// Built on first use and kept until Reset or ClearTyped. The list exists before the file is tried,
// so a file that cannot be opened gives an empty list that is kept as well. Entry 0 belongs to row
// kFixedRows, and a row without a label still gets an empty entry to keep the positions in step.
const std::vector<std::string>& MatrixModel::SheetRowNames() const {
  if (rowNames_) return *rowNames_;
  rowNames_.emplace();
  const auto& file = sheet_.WkFileName;
  if (file.empty() || file.filename() == files::kUntitled) return *rowNames_;  // no file yet
  model::WkRowCursor rows(sheet_);
  if (!rows.opened()) return *rowNames_;
  for (int row = kFixedRows; row < sheet_.GridRows; ++row) {
    std::string name;
    for (const model::WkSheet::RowRecord& rec : rows.Row(row))
      if (rec.col == 0) {
        name = LabelShown(rec.bytes);
        break;
      }
    rowNames_->push_back(std::move(name));
  }
  return *rowNames_;
}

// Changes only the grid's size: the cached rows, row names and typed texts stay.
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
  // Returning before SetTyped keeps an unchanged cell out of the typed texts and does not call
  // onEdit_.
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
  // Comes after the typed texts, so those still show when the sheet cannot be read.
  if (failed_) return {};
  // While editing, the heading cells are editable too and lose their button shading.
  const bool fixed = !editing_ && (index.row() < kFixedRows || index.column() < kFixedCols);
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
      bool ok = true;
      const std::string& text = cache_.Text(index.column(), index.row(), &ok);
      if (!ok) {
        // Set before the report is queued, so the other cells of the same paint return early and
        // only one report is made.
        failed_ = true;
        // Reported after the paint that found it, never from inside it.
        if (onFailure_)
          QTimer::singleShot(0, const_cast<MatrixModel*>(this), [f = onFailure_] { f(); });
        return {};
      }
      return FromWorksheet(text::SheetText::fromBytes(text));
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
  // Sections count from 0 but rows are shown from 1.
  return section + 1;
}

}  // namespace fw::gui
