// The NMS scree plot window: the final stress of the real data against the number of
// dimensions and the range and mean of the randomized runs' stress, from a stress file,
// on the curves windows' frame.
#pragma once

#include "fenwix/resultcore/stress_plot.h"
#include "fenwix/results_gui/curves_window.h"

namespace fw::results_gui {

inline constexpr int kStressKind = 8;

class TStressGraphForm final
    : public TCurvesWindow<resultcore::StressPlotView, model::TStressOptions> {
 public:
  explicit TStressGraphForm(ResultWindowHost& host, QWidget* parent = nullptr);

  void PreferencesClick() override;

 protected:
  bool ReadData(const std::string& file) override;
};

}  // namespace fw::results_gui
