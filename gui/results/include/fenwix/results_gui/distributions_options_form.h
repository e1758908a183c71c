// The distributions plot's preferences: titles, ticks, black-and-white output, toolbar
// and hints, what is plotted (points, labels, lines), the group coding and legend of
// distributions plotted together, the background, frame and tick types, the symbol,
// the colours and line weights, and the five fonts. OK refuses a choice that plots
// nothing. While one distribution is shown the group and legend settings are kept as
// they are.
#pragma once

#include <array>

#include "fenwix/model/window_sections.h"
#include "fenwix/results_gui/preferences_kit.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QPushButton;

namespace fw::results_gui {

inline constexpr const char* kDistributionsNothingToPlot =
    "Nothing to plot. Please check Plot Points and/or Label Points and/or Plot Lines.";

class TDistributionsOptionsForm final : public TPreferencesDialog {
 public:
  // `severalShown`: the window plots several distributions together.
  TDistributionsOptionsForm(const model::TDistributionsPlotOptions& options,
                            const std::array<model::TGraphFont, 5>& fonts, bool severalShown,
                            graph::GraphWindowHost& services, int page, QWidget* parent = nullptr);

  const model::TDistributionsPlotOptions& Options() const { return options_; }
  std::array<model::TGraphFont, 5> Fonts() const;
  graph::GraphBackground ChosenBackground() const override;

  QCheckBox* Check(const char* objectName) const;
  QGroupBox* GroupsBox = nullptr;
  QPushButton* SymbolsAndColors = nullptr;
  PickerButton* SymbolPicker = nullptr;
  PickerButton* SymbolColorPicker = nullptr;
  PickerButton* LineColorPicker = nullptr;
  PickerButton* Weight(int i) const {
    return weights_[std::size_t(i)];
  }  // frame, tics, lines, legend

 protected:
  void FormatTabDefaults() override;
  void StylesTabDefaults() override;
  void FontsTabDefaults() override;
  bool CheckOptions() override;
  void StoreOptions() override;

 private:
  void LoadFormat(const model::TDistributionsPlotOptions& o);
  void LoadStyles(const model::TDistributionsPlotOptions& o);
  void Rules();
  void SymbolsAndColorsClick();

  model::TDistributionsPlotOptions options_;
  bool severalShown_;
  CheckBoxes<model::TDistributionsPlotOptions, 18> checks_;
  QButtonGroup* background_ = nullptr;
  QButtonGroup* frameType_ = nullptr;
  QButtonGroup* tickType_ = nullptr;
  std::array<PickerButton*, 4> weights_{};
};

}  // namespace fw::results_gui
