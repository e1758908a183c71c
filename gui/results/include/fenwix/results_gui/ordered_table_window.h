// What the two windows of coded tables (the two-way dendrogram and the ordered main
// matrix) do alike on the result-window frame: the picture in a scrolling area at its
// laid-out size, the value of the clicked cell as a hint, outlines dragged around
// blocks of cells with their pop-up menu (colours, weights, deletion, whole rows and
// columns), and names edited in place by a double click.
#pragma once

#include <QPoint>
#include <optional>
#include <string>
#include <vector>

#include "fenwix/kit/qt_canvas.h"
#include "fenwix/resultcore/ordered_matrix.h"
#include "fenwix/resultcore/ordered_tables.h"
#include "fenwix/results_gui/result_window.h"

class QLineEdit;
class QMenu;
class QMouseEvent;
class QScrollArea;

namespace fw::results_gui {

class TOrderedTableWindow : public TResultWindow {
 public:
  TOrderedTableWindow(ResultWindowHost& host, const ResultWindowSpec& spec,
                      const char* startOutlineCaption, QWidget* parent = nullptr);

  // The two-way preferences dialog (the ordered matrix window without the trees' controls).
  void PreferencesClick() override;
  // The page of that dialog shown last, shared by both windows through the graph kit.
  int PreferencesPage() const;

  // ---- Outline commands.
  void StartBoxClick();
  void EndBox();
  void CancelBoxClick();
  // Prepares the pop-up menu for the last clicked cell (without showing it).
  void DrawingPopupMenuPopup();
  void RowColumnBoxClick();
  void ChangeDrawingColorClick();
  void ChangeBoxColorClick();
  void ChangeAllColorsClick();
  void ChangeDrawingLineWeightClick(int weight);
  void ChangeBoxLineWeightClick(int weight);
  void ChangeAllLineWeightsClick(int weight);
  void DeleteBoxClick();
  void DeleteAllBoxesClick();

  // Read-only state for tests.
  // The hints are in the worksheets' set: the names of a cell's row and column.
  const text::SheetText& PaintBoxHint() const { return hint_; }
  // The hint shown last at once (a cell's value, a node's level).
  const text::SheetText& ShownHint() const { return shownHint_; }
  bool OutlineArmed() const { return armed_; }
  bool OutlineDragging() const { return dragging_; }
  resultcore::Cell ClickedCell() const { return clicked_; }
  int SelectedBox() const { return selectedBox_; }
  QMenu* DrawingPopupMenu() const { return popup_; }
  QScrollArea* ScrollArea() const { return area_; }
  QLineEdit* RowColEdit() const { return edit_; }
  virtual const std::vector<resultcore::OutlineBox>& Outlines() const = 0;

 protected:
  model::TDendrogramOptions& Options() const;
  resultcore::TableStyle Style() const;
  // The main matrix with its names, read through the graph kit's matrix cache; none
  // when the main matrix is not open or cannot be read.
  std::optional<resultcore::MainMatrix> LoadMainMatrix() const;

  // What each window supplies.
  virtual const resultcore::TableGrid* Grid() const = 0;
  virtual std::vector<resultcore::OutlineBox>& MutableOutlines() = 0;
  virtual text::SheetText HintAt(resultcore::Cell cell) const = 0;
  virtual std::optional<resultcore::LabelEditTarget> LabelAt(graph::Point p) const = 0;
  virtual void SetName(const resultcore::LabelEditTarget& target, const text::SheetText& text) = 0;
  virtual text::SheetTexts DisplayRowNames() const = 0;
  virtual text::SheetTexts DisplayColumnNames() const = 0;
  // The display position at which a selected row or column name is outlined: by
  // default the first display position holding it.
  virtual std::optional<int> RowPlaceOf(const text::SheetText& name) const {
    return resultcore::FirstPlaceOf(DisplayRowNames(), name);
  }
  virtual std::optional<int> ColumnPlaceOf(const text::SheetText& name) const {
    return resultcore::FirstPlaceOf(DisplayColumnNames(), name);
  }
  virtual const char* IdleHint() const = 0;
  // The matrix holds negative values: its coding is fixed.
  virtual bool CodingFixed() const = 0;
  virtual bool IsOrderedMatrix() const { return false; }
  // The two-way window's nodes: true when the press was taken by a node.
  virtual bool NodeMouseDown(QMouseEvent*) { return false; }
  virtual void NodeMouseMove(graph::Point) {}
  // The picture's size after a layout; the paint box takes it.
  virtual QSize PictureSize() const = 0;
  // The height of the tallest row or column name: one step of the arrow keys.
  virtual int PictureRowHeight() const = 0;

  void SetHint();
  void ShowHintNow(const text::SheetText& hint);
  // The group legend's texts typed by the user belong to the grouping variable they were
  // typed for; another variable's legend shows its own texts.
  void KeepLegendTexts(const std::optional<resultcore::GroupCoding>& coding);
  // The paint box takes the picture's size; after a reading the window grows to show
  // it whole where the screen allows.
  void FitPaintBox();
  void FitWindowOnce() { fitWindow_ = true; }
  void Repaint();
  void ResetInteraction();

  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void PaintScreenOverlay(graph::Canvas& canvas) override;
  bool SaveBW() const override { return Options().SaveBW; }
  bool CopyBW() const override { return Options().CopyBW; }
  bool PrintBW() const override { return Options().PrintBW; }
  graph::GraphBackground Background() const override;

  graph::QtTextMeasurer measurer_;

 private:
  // A title or legend lies under the pointer: it takes the press, not the table.
  bool OnLabel(const QMouseEvent* e) const;
  void MouseDown(QMouseEvent* e);
  void MouseMove(QMouseEvent* e);
  void DoubleClick(QMouseEvent* e);
  // Esc ends outline drawing; the paging keys scroll the picture. True when taken.
  bool HandleKey(int key);
  void AcceptEdit();
  void CancelEdit();
  std::optional<int> ChooseColour(int start);
  bool SelectedValid() const;

  QScrollArea* area_ = nullptr;
  QMenu* popup_ = nullptr;
  QLineEdit* edit_ = nullptr;
  text::SheetText hint_, shownHint_;
  bool armed_ = false, dragging_ = false;
  resultcore::Cell dragStart_, dragEnd_, clicked_;
  int selectedBox_ = -1;
  std::optional<resultcore::LabelEditTarget> editing_;
  bool fitWindow_ = false;
  std::string legendVariable_;
};

}  // namespace fw::results_gui
