// The scatterplot matrix window: every pair of the 3 to 10 variables chosen in the
// setup dialog (the program's scatterplot matrix record) as a square matrix of small
// scatterplots with the names down the diagonal, read afresh at every showing from the
// matrix windows through the graph kit, jittered on demand, saved, copied and printed
// through the result-window frame. Closing empties the record.
#pragma once

#include <random>

#include "fenwix/graph/scatter_matrix.h"
#include "fenwix/kit/qt_canvas.h"
#include "fenwix/results_gui/result_window.h"

class QToolButton;
class QWidget;

namespace fw::results_gui {

class TScatterMatrixForm final : public TResultWindow {
 public:
  explicit TScatterMatrixForm(ResultWindowHost& host, QWidget* parent = nullptr);

  void PaintAndDraw(graph::Canvas& canvas, bool blackAndWhite) override;
  void PreferencesClick() override;
  // The jitter toggles of the toolbar and the Axes menu (0 across, 1 upwards).
  void JitterClick(int tag);

  // Tests draw the jitter from their own source.
  void SetJitterSource(graph::UniformSource source) { uniform_ = std::move(source); }

  // The variables chosen in the Scatterplot Matrix dialog, which the next showing draws.
  graph::TScatterMatrixRecord& Variables() { return record_; }

  // Read-only views for tests.
  const graph::TScatterMatrixRecord& Record() const { return record_; }
  const graph::ScatterMatrixLayout& GetLayout() const { return layout_; }
  bool XJitter() const { return xJitter_; }
  bool YJitter() const { return yJitter_; }
  int PreferencesPage() const { return page_; }
  QWidget* ToolBar() const { return toolBar_; }

 protected:
  bool ReadData(const std::string& file) override;
  void LayoutPicture(int width, int height) override;
  bool SaveBW() const override;
  bool CopyBW() const override;
  bool PrintBW() const override;
  graph::GraphBackground Background() const override;
  graph::Rect PictureRect() const override { return layout_.PaintBox; }
  bool IsotropicPicture() const override { return true; }
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  std::vector<resultcore::ScreenLabel> ScreenLabels() const override;
  std::optional<graph::Font> LabelFont(int id) const override;
  void LabelMoved() override;

 private:
  const model::TScatterMatrixOptions& Options() const;
  graph::ScatterMatrixStyle Style() const;
  void SetToolBar();

  graph::TScatterMatrixRecord record_;
  graph::ScatterMatrixLayout laidOut_;  // as laid out, before the user's moves
  graph::ScatterMatrixLayout layout_;   // the labels where the user put them
  std::string title_;
  bool xJitter_ = false, yJitter_ = false;
  QWidget* toolBar_ = nullptr;
  QToolButton* xButton_ = nullptr;
  QToolButton* yButton_ = nullptr;
  std::mt19937 rng_{std::random_device{}()};
  graph::UniformSource uniform_;
  graph::QtTextMeasurer measurer_;
  int page_ = 0;
};

}  // namespace fw::results_gui
