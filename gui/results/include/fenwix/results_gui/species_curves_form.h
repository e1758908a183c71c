// The species-area curves window: the curves of a species-area file (average number of
// species and average distance against the number of subplots, with their bands of
// plus and minus two standard deviations), on the curves windows' frame.
#pragma once

#include "fenwix/resultcore/species_curves.h"
#include "fenwix/results_gui/curves_window.h"

namespace fw::results_gui {

inline constexpr int kSpeciesAreaKind = 7;

class TSpeciesCurvesGraphForm final
    : public TCurvesWindow<resultcore::SpeciesCurvesView, model::TSpeciesCurvesOptions> {
 public:
  explicit TSpeciesCurvesGraphForm(ResultWindowHost& host, QWidget* parent = nullptr);

  void PreferencesClick() override;

 protected:
  bool ReadData(const std::string& file) override;
};

}  // namespace fw::results_gui
