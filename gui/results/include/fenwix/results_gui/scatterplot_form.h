// The scatterplot window: any two variables (columns) of the open matrices, one point
// per sample unit, or, as the dominance curves plot, the columns of the dominance
// worksheet that the dominance-curve engine writes (with those of the second matrix
// when it has as many rows). Its toolbar picks the variables, swaps the axes, jitters
// either axis and opens the Range dialog and the preferences; the Groups menu codes the
// points by a categorical variable of the second matrix. A point's label (every one with
// "Label Points", else those shown by a right click or the label dialog) moves with the
// mouse and is edited in place like the titles; it keeps its move from its point until
// another variable is chosen or the window opens anew. It draws through the result-window
// frame's one PaintAndDraw for screen, print, clipboard and files.
#pragma once

#include <QComboBox>
#include <cstdint>
#include <optional>

#include "fenwix/graph/graph_state.h"
#include "fenwix/kit/qt_canvas.h"
#include "fenwix/resultcore/dominance_sheet.h"
#include "fenwix/resultcore/scatterplot.h"
#include "fenwix/results_gui/result_window.h"

class QLabel;
class QMenu;
class QToolButton;

namespace fw::results_gui {

inline constexpr const char* kScatterplotCaption = "Scatterplot";
inline constexpr const char* kDominanceCaption = "Dominance Curves Plot";
// The separator between the variables of two matrices in the variable lists.
inline constexpr const char* kVariableSeparator =
    "\u2014\u2014\u2014\u2014\u2014\u2014\u2014\u2014";

class TScatterplotForm final : public TResultWindow {
 public:
  explicit TScatterplotForm(ResultWindowHost& host, QWidget* parent = nullptr);

  // Set by the opener before showing: the mode and its caption.
  void SetDominanceMode(bool dominance);
  bool DominanceMode() const { return dominance_; }
  // The help context of the window: the scatterplot's, or the dominance curves'.
  int HelpContext() const;
  // F1: the help page of the mode shown.
  int WindowHelpContext() const override { return HelpContext(); }
  // The jitter's generator starts from this seed at the next showing (the clock's
  // time when none is given).
  void SetJitterSeed(std::optional<std::uint32_t> seed) { seed_ = seed; }

  void PaintAndDraw(graph::Canvas& canvas, bool blackAndWhite) override;
  void PreferencesClick() override;

  // ---- The commands of the toolbar and the menus.
  void RangeButtonClick();
  void XYJitteringSpeedButtonClick();
  void SwapSpeedBtnClick();
  void XYAxisComboBoxChange(int slot);
  void StepAxis(int slot, int step);  // the previous (-1) and next (+1) buttons
  void SelectGroup1Click();

  // Read-only views for tests.
  const resultcore::ScatterplotView& View() const { return view_; }
  const resultcore::DominanceSheet& Dominance() const { return domin_; }
  const resultcore::ScatterLegend& GroupLegend() const { return legend_; }
  bool SubRange() const { return subRange_; }
  int PreferencesPage() const { return page_; }
  QComboBox* XAxisComboBox = nullptr;
  QComboBox* YAxisComboBox = nullptr;
  QToolButton* SwapAxisSpeedButton = nullptr;
  QToolButton* XJitteringSpeedButton = nullptr;
  QToolButton* YJitteringSpeedButton = nullptr;
  QToolButton* RangeSpeedButton = nullptr;
  QToolButton* PreferencesSpeedButton = nullptr;
  // The paint box's pixel of point i.
  QPoint PointOnScreen(int i) const;

 protected:
  bool ReadData(const std::string& file) override;
  void LayoutPicture(int width, int height) override;
  bool SaveBW() const override;
  bool CopyBW() const override;
  bool PrintBW() const override;
  graph::GraphBackground Background() const override;
  graph::Rect PictureRect() const override;
  std::vector<resultcore::ScreenLabel> ScreenLabels() const override {
    return view_.ScreenLabels();
  }
  std::optional<graph::Font> LabelFont(int id) const override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  const model::TScatterplotOptions& Options() const;
  model::TScatterplotOptions& MutableOptions();
  void BuildToolbar();
  void LoadVariableLists();
  // The values of a list item's column and the row names of its source; false when the
  // name is not found or the matrix cannot be read.
  bool ReadVariable(const QComboBox* box, int item, std::vector<float>& values,
                    text::SheetTexts* names);
  bool ReadScatterPoints();
  void CheckLabelsAssigned();
  void MakeColorList();
  void LoadRowLabels();
  void LabelPointsDialog();
  void SetHint();
  void UpdateButtons();
  void SetKitStyles();
  text::SheetText PointEntity() const;
  void PaintBoxMouse(QMouseEvent* event);

  resultcore::ScatterplotView view_;
  resultcore::DominanceSheet domin_;
  resultcore::ScatterLegend legend_;
  graph::QtTextMeasurer measurer_;
  bool dominance_ = false;
  bool subRange_ = false;
  bool nothing_ = false;  // the last layout found nothing to plot
  std::optional<std::uint32_t> seed_;
  int page_ = 0;
  std::array<int, 2> lastItem_{};
  QWidget* toolbar_ = nullptr;
  QLabel* xLabel_ = nullptr;
  QLabel* yLabel_ = nullptr;
  std::array<QToolButton*, 4> stepButtons_{};  // previous X, next X, previous Y, next Y
  QMenu* groups_ = nullptr;
};

}  // namespace fw::results_gui
