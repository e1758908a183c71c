// The Range dialog of the x-y plots (caption "Range", help context 6): a grid of 5
// columns by 3 rows, "Axes", the data range ("Minimum", "Maximum") and the plot range
// ("Minimum", "Maximum") of the horizontal (row 1) and vertical (row 2) variable; only
// the plot range is edited, with keys of real numbers ("." always, and the locale's
// decimal separator). "Autoranges" restores the data range. OK checks the cells and
// writes the shared plot range at each row's value slot; the range is then in force
// only when the user typed into the grid after it opened or after the last
// "Autoranges". Opened with the range off, the dialog first resets the range to the
// data, and that stays after Cancel.
#pragma once

#include <QDialog>

#include "fenwix/graph/graph_hosts.h"
#include "fenwix/graph/plot_range.h"

class QPushButton;
class QTableWidget;

namespace fw::results_gui {

inline constexpr int kRangeHelpContext = 6;

class TRangeDialog final : public QDialog {
 public:
  // `grid`: each row's name, data range and value slot. `objectName`: "TZoomForm" for
  // the scatterplot, "TZoomDForm" for the distributions plot.
  TRangeDialog(graph::GraphWindowHost& services, const graph::RangeGrid& grid,
               graph::PlotRange& range, bool subRange, const char* objectName,
               QWidget* parent = nullptr);

  // After OK: whether the user range is in force.
  bool SubRange() const { return edited_; }
  bool RangeEdited() const { return edited_; }
  QTableWidget* Grid() const { return table_; }
  // Types `text` into a plot cell (row 1 or 2, column 3 or 4) as the keyboard would.
  void TypeCell(int row, int column, const QString& text);
  void AutorangeButtonClick();
  void done(int result) override;

 private:
  void ShowGrid();
  graph::RangeGrid CellsNow() const;

  graph::GraphWindowHost& services_;
  graph::RangeGrid grid_;
  graph::PlotRange& range_;
  QTableWidget* table_ = nullptr;
  bool edited_ = false;
  bool filling_ = false;
};

// The key filter of the plot cells: what IsRealKey takes, and "." whatever the locale.
bool RangeKeyAccepted(char key, char decimal);

}  // namespace fw::results_gui
