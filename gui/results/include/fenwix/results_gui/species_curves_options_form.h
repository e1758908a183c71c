// The species-area curves window's preferences: what to draw, the axis tops, the
// background, the line styles, weights and colours, and the four fonts.
#pragma once

#include <array>

#include "fenwix/model/window_sections.h"
#include "fenwix/results_gui/preferences_kit.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;

namespace fw::results_gui {

// The window's values the dialog shows and checks against.
struct SpeciesCurvesMaxima {
  float MaxAvgSpecies = 0, MaxSpeciesBand = 0, MaxAvgDistance = 0, MaxDistanceBand = 0;
  float SpeciesScaleMax = 0, DistanceScaleMax = 0;
};

class TSpeciesCurvesOptionsForm final : public TPreferencesDialog {
 public:
  TSpeciesCurvesOptionsForm(const model::TSpeciesCurvesOptions& options,
                            const std::array<model::TGraphFont, 4>& fonts,
                            const SpeciesCurvesMaxima& maxima, graph::GraphWindowHost& services,
                            int page, QWidget* parent = nullptr);

  // After OK: the record, the fonts and the two axis tops.
  const model::TSpeciesCurvesOptions& Options() const { return options_; }
  std::array<model::TGraphFont, 4> Fonts() const;
  float SpeciesScaleMax() const { return speciesMax_; }
  float DistanceScaleMax() const { return distanceMax_; }

  graph::GraphBackground ChosenBackground() const override;

  QCheckBox* Check(const char* objectName) const;
  QLineEdit* SpeciesMaxEdit = nullptr;
  QLineEdit* DistanceMaxEdit = nullptr;
  PickerButton* Weight(int i) const { return weights_[std::size_t(i)]; }  // frame, ticks, ...
  PickerButton* ColorPicker(int i) const { return colors_[std::size_t(i)]; }

 protected:
  void FormatTabDefaults() override;
  void StylesTabDefaults() override;
  void FontsTabDefaults() override;
  bool CheckOptions() override;
  void StoreOptions() override;

 private:
  void LoadFormat(const model::TSpeciesCurvesOptions& o);
  void LoadStyles(const model::TSpeciesCurvesOptions& o);
  void Rules();

  model::TSpeciesCurvesOptions options_;
  SpeciesCurvesMaxima maxima_;
  float speciesMax_ = 0, distanceMax_ = 0;
  CheckBoxes<model::TSpeciesCurvesOptions, 17> checks_;
  QButtonGroup* background_ = nullptr;
  QButtonGroup* tickType_ = nullptr;
  std::array<QButtonGroup*, 4> styles_{};
  std::array<PickerButton*, 7> weights_{};
  std::array<PickerButton*, 4> colors_{};
};

}  // namespace fw::results_gui
