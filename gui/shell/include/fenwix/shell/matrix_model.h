// The table model of a matrix window: worksheet coordinates are grid coordinates (row 0
// holds the row count and label, row 3 the column names, column A the row names). Texts
// come from the row cache, which reads a page of rows at a time through the sheet's row
// index; painting never opens the file per cell. The four header rows and column A are
// the grid's fixed cells, drawn like buttons.
#pragma once

#include <QAbstractTableModel>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "fenwix/model/wkrowcache.h"

namespace fw::gui {

class MatrixModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  static constexpr int kFixedRows = 4;
  static constexpr int kFixedCols = 1;

  explicit MatrixModel(const model::WkSheet& sheet, QObject* parent = nullptr);

  // New grid size after a scan; drops the cached rows.
  void Reset(int rows, int cols);
  // Called once when the file can no longer be read.
  void SetOnFailure(std::function<void()> f) { onFailure_ = std::move(f); }
  const model::WkRowCache& Cache() const { return cache_; }
  // The text the file holds at cell (col, row), in the worksheets' set, as the grid shows it
  // where nothing is typed; empty when the file holds none or cannot be read.
  const std::string& SheetCell(int col, int row) const;
  // The file's row names (column A from row 5 on, entry 0 for row 5), as the grid shows them
  // where nothing is typed: read in one pass when first asked and kept until the sheet is
  // read again, so that a name typed into a long matrix is compared with every row's name
  // without paging the whole file through the grid's cache.
  const std::vector<std::string>& SheetRowNames() const;

  // Edit mode: every cell takes typed text, which overrides the file's cell; an empty
  // typed text counts as not edited (the file's cell shows again).
  void SetEditing(bool on);
  bool Editing() const { return editing_; }
  void SetOnEdit(std::function<void()> f) { onEdit_ = std::move(f); }
  QString Typed(int col, int row) const;
  void SetTyped(int col, int row, const QString& text);  // without reporting an edit
  void ClearTyped();
  // A new size that keeps the typed texts.
  void Resize(int rows, int cols);

  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  const model::WkSheet& sheet_;
  mutable model::WkRowCache cache_;
  mutable std::optional<std::vector<std::string>> rowNames_;  // SheetRowNames, once read
  int rows_ = 0, cols_ = 0;
  mutable bool failed_ = false;
  std::function<void()> onFailure_;
  std::function<void()> onEdit_;
  bool editing_ = false;
  std::unordered_map<qint64, QString> typed_;  // key: row << 20 | col
};

}  // namespace fw::gui
