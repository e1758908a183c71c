// The scree plot window's preferences: what to draw, the top of the stress axis, the
// background, the line styles, weights, colours and symbols, and the four fonts.
// Without randomized data in the window its randomized controls are disabled.
#pragma once

#include <array>

#include "fenwix/model/window_sections.h"
#include "fenwix/results_gui/preferences_kit.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;

namespace fw::results_gui {

// The window's values the dialog shows and checks against.
struct StressMaxima {
  float MaxRealStress = 0, MaxRandomizedStress = 0, StressScaleMax = 0;
  bool HasRandomizedData = false;
};

class TStressOptionsForm final : public TPreferencesDialog {
 public:
  TStressOptionsForm(const model::TStressOptions& options,
                     const std::array<model::TGraphFont, 4>& fonts, const StressMaxima& maxima,
                     graph::GraphWindowHost& services, int page, QWidget* parent = nullptr);

  // After OK: the record, the fonts and the axis top.
  const model::TStressOptions& Options() const { return options_; }
  std::array<model::TGraphFont, 4> Fonts() const;
  float StressScaleMax() const { return scaleMax_; }

  graph::GraphBackground ChosenBackground() const override;

  QCheckBox* Check(const char* objectName) const;
  QLineEdit* StressMaxEdit = nullptr;
  // Frame, ticks, randomized, real, legend frame.
  PickerButton* Weight(int i) const { return weights_[std::size_t(i)]; }
  // Randomized lines, real lines, randomized symbols, real symbols.
  PickerButton* ColorPicker(int i) const { return colors_[std::size_t(i)]; }
  PickerButton* SymbolPicker(int i) const { return symbols_[std::size_t(i)]; }  // randomized, real
  QButtonGroup* StyleGroup(int i) const { return styles_[std::size_t(i)]; }     // randomized, real

 protected:
  void FormatTabDefaults() override;
  void StylesTabDefaults() override;
  void FontsTabDefaults() override;
  bool CheckOptions() override;
  void StoreOptions() override;

 private:
  void LoadFormat(const model::TStressOptions& o);
  void LoadStyles(const model::TStressOptions& o);
  void Rules();
  bool RandomizedChecked() const;
  float DrawnMaximum() const;
  void ShowScale(float v);

  model::TStressOptions options_;
  StressMaxima maxima_;
  float scaleMax_ = 0;
  CheckBoxes<model::TStressOptions, 16> checks_;
  QButtonGroup* background_ = nullptr;
  QButtonGroup* tickType_ = nullptr;
  std::array<QButtonGroup*, 2> styles_{};
  std::array<PickerButton*, 5> weights_{};
  std::array<PickerButton*, 4> colors_{};
  std::array<PickerButton*, 2> symbols_{};
};

}  // namespace fw::results_gui
