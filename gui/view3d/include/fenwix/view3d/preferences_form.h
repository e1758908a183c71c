// "Preferences" of the 3-D graph on the result windows' preferences kit: the Format
// page (what is drawn, black and white output, plot points, groups, background, frame,
// rotation), the Styles page (line weights and colours, symbols and their sizes,
// arrowheads, tick type) and the Fonts page (six fonts). The dialog edits copies and
// writes the settings record only on OK, after "Nothing to plot" is ruled out.
#pragma once

#include <array>

#include "fenwix/model/graph_options.h"
#include "fenwix/results_gui/preferences_kit.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;

namespace fw::view3d {

class TOrdination3DForm;

class TOrdination3DGraphOptionsForm final : public results_gui::TPreferencesDialog {
 public:
  TOrdination3DGraphOptionsForm(TOrdination3DForm& window, graph::GraphWindowHost& services,
                                model::Graph3DSection& settings, int page,
                                QWidget* parent = nullptr);

  QCheckBox* Check(const char* objectName) const;
  QSlider* RotationDelayTrackBar = nullptr;
  QLabel* RotationDelayLabel = nullptr;
  QButtonGroup* Background() const { return background_; }
  results_gui::PickerButton* Weight(int i) const { return weights_[std::size_t(i)]; }
  results_gui::PickerButton* ColorPicker(int i) const { return colors_[std::size_t(i)]; }
  graph::GraphBackground ChosenBackground() const override;

 protected:
  void FormatTabDefaults() override;
  void StylesTabDefaults() override;
  void FontsTabDefaults() override;
  bool CheckOptions() override;
  void StoreOptions() override;

 private:
  void LoadFormat(const model::TGraph3DOptions& o);
  void LoadStyles(const model::TGraph3DOptions& o);
  void Rules();
  void DelayLabel();

  model::Graph3DSection& settings_;
  std::vector<QCheckBox*> checks_;
  QButtonGroup* background_ = nullptr;
  QButtonGroup* tickType_ = nullptr;
  QButtonGroup* symbolRow_ = nullptr;
  QButtonGroup* symbolCol_ = nullptr;
  QButtonGroup* jointArrow_ = nullptr;
  QButtonGroup* columnArrow_ = nullptr;
  QSpinBox* symbolRowSize_ = nullptr;
  QSpinBox* symbolColSize_ = nullptr;
  QSpinBox* jointArrowSize_ = nullptr;
  QSpinBox* columnArrowSize_ = nullptr;
  std::array<results_gui::PickerButton*, 5> weights_{};
  std::array<results_gui::PickerButton*, 5> colors_{};
  bool colPointsEnabled_ = false;
  QPushButton* groupsButton_ = nullptr;
};

}  // namespace fw::view3d
