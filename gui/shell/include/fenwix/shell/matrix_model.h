// The table model of a matrix window: worksheet coordinates are grid coordinates (row 0
// holds the row count and label, row 3 the column names, column A the row names). Texts
// come from the row cache, which reads a page of rows at a time through the sheet's row
// index; painting never opens the file per cell. The four header rows and column A are
// the grid's fixed cells, drawn like buttons.
#pragma once

#include <QAbstractTableModel>
#include <functional>
#include <unordered_map>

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
  mutable model::WkRowCache cache_;
  int rows_ = 0, cols_ = 0;
  mutable bool failed_ = false;
  std::function<void()> onFailure_;
  std::function<void()> onEdit_;
  bool editing_ = false;
  std::unordered_map<qint64, QString> typed_;  // key: row << 20 | col
};

}  // namespace fw::gui
