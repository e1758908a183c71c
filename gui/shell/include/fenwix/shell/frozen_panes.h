// The fixed cells of the matrix grid: the four header rows (counts, labels, types, names)
// and column A (row names) stay in place while the data scroll beneath them, as three
// overlay views on the same model (rows, column, corner). The grid's own row and column
// headers (numbers and letters) stay visible.
#pragma once

#include <array>

#include <QObject>

class QTableView;

namespace fw::gui {

class FrozenPanes final : public QObject {
  Q_OBJECT

 public:
  FrozenPanes(QTableView* grid, int fixedRows, int fixedCols);

  // After the model changed size or the default section sizes changed.
  void Refresh();
  QTableView* Rows() const { return views_[0]; }
  QTableView* Column() const { return views_[1]; }
  QTableView* Corner() const { return views_[2]; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void UpdateGeometry();
  QTableView* grid_;
  int fixedRows_, fixedCols_;
  std::array<QTableView*, 3> views_{};
};

}  // namespace fw::gui
