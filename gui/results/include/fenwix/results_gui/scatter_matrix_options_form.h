// The scatterplot matrix window's preferences: title, black-and-white output, toolbar,
// background, frame weight, symbol and its colour, the two jittering percentages
// (moved together while "Equal Jittering" is checked) and the two fonts.
#pragma once

#include <array>

#include "fenwix/model/window_sections.h"
#include "fenwix/results_gui/preferences_kit.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QSlider;

namespace fw::results_gui {

class TScatterMatrixOptionsForm final : public TPreferencesDialog {
 public:
  TScatterMatrixOptionsForm(const model::TScatterMatrixOptions& options,
                            const std::array<model::TGraphFont, 2>& fonts,
                            graph::GraphWindowHost& services, int page, QWidget* parent = nullptr);

  // After OK: the record and the fonts.
  const model::TScatterMatrixOptions& Options() const { return options_; }
  std::array<model::TGraphFont, 2> Fonts() const;

  graph::GraphBackground ChosenBackground() const override;

  QCheckBox* Check(const char* objectName) const;
  QSlider* XTrackBar = nullptr;
  QSlider* YTrackBar = nullptr;
  QLabel* XLabel = nullptr;
  QLabel* YLabel = nullptr;
  QCheckBox* EqualJittering = nullptr;
  PickerButton* FramePicker = nullptr;
  PickerButton* SymbolPicker = nullptr;
  PickerButton* ColorPicker = nullptr;

 protected:
  void FormatTabDefaults() override;
  void StylesTabDefaults() override;
  void FontsTabDefaults() override;
  void StoreOptions() override;

 private:
  void LoadFormat(const model::TScatterMatrixOptions& o);
  void LoadStyles(const model::TScatterMatrixOptions& o);
  void TrackBarMoved(QSlider* moved);

  model::TScatterMatrixOptions options_;
  CheckBoxes<model::TScatterMatrixOptions, 5> checks_;
  QButtonGroup* background_ = nullptr;
};

}  // namespace fw::results_gui
