// The dendrogram window's preferences: titles and scales, row labels, black and white,
// the group coding and its legend, the background, the line weights, the line spacing
// (shown in the window at once while the dialog is open) and the five fonts.
#pragma once

#include <array>
#include <functional>

#include "fenwix/model/window_sections.h"
#include "fenwix/results_gui/preferences_kit.h"

class QButtonGroup;
class QCheckBox;
class QSpinBox;

namespace fw::results_gui {

class TDendrogramOptionsForm final : public TPreferencesDialog {
 public:
  // `liveSpacing` receives each new line spacing while the dialog is open; `symbolOrder`
  // shows "Groups Symbols And Colors" over this dialog (`over`) with the background
  // chosen in it.
  TDendrogramOptionsForm(const model::TDendrogramOptions& options,
                         const std::array<model::TGraphFont, 5>& fonts,
                         graph::GraphWindowHost& services, int page,
                         std::function<void(int)> liveSpacing,
                         std::function<void(int background, QWidget* over)> symbolOrder,
                         QWidget* parent = nullptr);

  // After OK: the record (fields without a control keep their values) and the fonts.
  const model::TDendrogramOptions& Options() const { return options_; }
  std::array<model::TGraphFont, 5> Fonts() const;

  graph::GraphBackground ChosenBackground() const override;

  QCheckBox* Check(const char* objectName) const;
  QSpinBox* LineSpacingEdit = nullptr;
  QPushButton* SymbolsAndColorsButton = nullptr;
  QButtonGroup* LegendOrientation = nullptr;
  QWidget* LegendOrientationBox = nullptr;
  // Scale lines, ticks, tree lines, legend frame.
  PickerButton* Weight(int i) const { return weights_[std::size_t(i)]; }

 protected:
  void FormatTabDefaults() override;
  void StylesTabDefaults() override;
  void FontsTabDefaults() override;
  void StoreOptions() override;

 private:
  void LoadFormat(const model::TDendrogramOptions& o);
  void LoadStyles(const model::TDendrogramOptions& o);
  void Rules();

  model::TDendrogramOptions options_;
  std::function<void(int)> liveSpacing_;
  CheckBoxes<model::TDendrogramOptions, 11> checks_;
  QButtonGroup* background_ = nullptr;
  std::array<PickerButton*, 4> weights_{};
};

}  // namespace fw::results_gui
