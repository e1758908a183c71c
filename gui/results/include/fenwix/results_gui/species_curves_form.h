// The species-area curves window: the curves of a species-area file (average number of
// species and average distance against the number of subplots, with their bands of
// plus and minus two standard deviations), on the result-window frame.
#pragma once

#include "fenwix/kit/qt_canvas.h"
#include "fenwix/resultcore/species_curves.h"
#include "fenwix/results_gui/result_window.h"

namespace fw::results_gui {

inline constexpr int kSpeciesAreaKind = 7;

class TSpeciesCurvesGraphForm final : public TResultWindow {
 public:
  explicit TSpeciesCurvesGraphForm(ResultWindowHost& host, QWidget* parent = nullptr);

  void PaintAndDraw(graph::Canvas& canvas, bool blackAndWhite) override;
  void PreferencesClick() override;

  // Read-only view for tests.
  const resultcore::SpeciesCurvesView& View() const { return view_; }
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
  const model::TSpeciesCurvesOptions& Options() const;
  resultcore::SpeciesCurvesView view_;
  graph::QtTextMeasurer measurer_;
  int page_ = 0;
};

}  // namespace fw::results_gui
