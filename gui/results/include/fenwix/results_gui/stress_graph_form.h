// The NMS scree plot window: the final stress of the real data against the number of
// dimensions and the range and mean of the randomized runs' stress, from a stress file,
// on the result-window frame.
#pragma once

#include "fenwix/kit/qt_canvas.h"
#include "fenwix/resultcore/stress_plot.h"
#include "fenwix/results_gui/result_window.h"

namespace fw::results_gui {

inline constexpr int kStressKind = 8;

class TStressGraphForm final : public TResultWindow {
 public:
  explicit TStressGraphForm(ResultWindowHost& host, QWidget* parent = nullptr);

  void PaintAndDraw(graph::Canvas& canvas, bool blackAndWhite) override;
  void PreferencesClick() override;

  // Read-only view for tests.
  const resultcore::StressPlotView& View() const { return view_; }
  // The preferences page shown last (0 Format, 1 Styles, 2 Fonts), kept while the program runs.
  int PreferencesPage() const { return page_; }

 protected:
  bool ReadData(const std::string& file) override;
  void LayoutPicture(int width, int height) override;
  bool SaveBW() const override;
  bool CopyBW() const override;
  bool PrintBW() const override;
  graph::GraphBackground Background() const override;
  std::vector<resultcore::ScreenLabel> ScreenLabels() const override {
    return view_.ScreenLabels();
  }

 private:
  const model::TStressOptions& Options() const;
  resultcore::StressPlotView view_;
  graph::QtTextMeasurer measurer_;
  int page_ = 0;
};

}  // namespace fw::results_gui
