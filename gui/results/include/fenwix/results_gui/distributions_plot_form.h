// The distributions plot window: the frequency distribution of one variable and the
// distributions fitted to it, from a distributions file (.gr) as the distributions
// engine writes it or as saved under another name. One distribution at a time, chosen
// in the toolbar, or a chosen set together with a legend; axes swapped on demand, a
// user range, the preferences, and Save Data, which marks the copy to reopen on the
// distribution shown. Point labels (all with "Label points", else those shown by a right
// click or the labelling dialog) move with the mouse and are edited in place; a label keeps
// its move from its point until another distribution or set is shown. Saving, copying and
// printing go through the result-window frame.
#pragma once

#include <optional>

#include "fenwix/graph/distributions_view.h"
#include "fenwix/kit/qt_canvas.h"
#include "fenwix/results_gui/result_window.h"

class QComboBox;
class QLabel;
class QToolButton;

namespace fw::results_gui {

inline constexpr int kDistributionsKind = 9;

class TDistributionsPlotForm final : public TResultWindow {
 public:
  explicit TDistributionsPlotForm(ResultWindowHost& host, QWidget* parent = nullptr);

  void PaintAndDraw(graph::Canvas& canvas, bool blackAndWhite) override;
  void PreferencesClick() override;
  void SaveFileAsClick() override;

  // The toolbar's and the menus' commands.
  void YAxisComboBoxChange(int index);
  void PreviousClick();
  void NextClick();
  void PlotDistributionsClick(bool down);
  void SelectDistributionsClick();
  void SwapClick(bool down);
  void RangeButtonClick();
  // A mouse button released over the picture at `pos` (paint-box pixels): the left one
  // names the point under it, the right one shows or hides its label, or, over empty
  // space, opens the labelling dialog; nothing while every label is shown.
  void PaintBoxMouseUp(Qt::MouseButton button, QPoint pos);

  // Read-only views for tests.
  const graph::DistributionsData& Data() const { return data_; }
  const graph::DistributionsPicture& Picture() const { return picture_; }
  bool SubRange() const { return subRange_; }
  bool Swapped() const { return swapped_; }
  int PreferencesPage() const { return page_; }
  QComboBox* DistributionBox() const { return combo_; }
  QToolButton* Button(const char* objectName) const;
  const std::string& LastMessage() const { return lastMessage_; }
  // The text the last left click on a point showed.
  const QString& PointHint() const { return pointHint_; }
  // Where point i's label is drawn (paint-box pixels), when it shows.
  std::optional<graph::Rect> PointLabelBox(int i) const;

 protected:
  bool ReadData(const std::string& file) override;
  void LayoutPicture(int width, int height) override;
  bool SaveBW() const override;
  bool CopyBW() const override;
  bool PrintBW() const override;
  graph::GraphBackground Background() const override;
  graph::Rect PictureRect() const override;
  bool IsotropicPicture() const override { return true; }
  std::vector<resultcore::ScreenLabel> ScreenLabels() const override;
  std::optional<graph::Font> LabelFont(int id) const override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  const model::TDistributionsPlotOptions& Options() const;
  graph::DistributionsStyle Style() const;
  void FillBox();
  void UpdateButtons();
  void SetAxisLabels();
  void TurnOffSubRange();
  void NewGraphSetup();
  void SetToolBar();
  void UserLayout();
  void SetHint();
  void ForgetPointAndLegendLabels();

  graph::DistributionsData data_;
  graph::DistributionsPicture picture_;
  bool subRange_ = false;
  bool swapped_ = false;
  bool userAction_ = false;
  bool pressOnLabel_ = false;  // the button went down on a label
  std::string lastMessage_;
  QString pointHint_;
  QWidget* toolBar_ = nullptr;
  QLabel* xLabel_ = nullptr;
  QLabel* yLabel_ = nullptr;
  QComboBox* combo_ = nullptr;
  graph::QtTextMeasurer measurer_;
  int page_ = 0;
};

}  // namespace fw::results_gui
