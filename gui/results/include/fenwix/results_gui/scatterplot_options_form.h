// The scatterplot's preferences: what is drawn (labels, symbols, titles, ticks, legend,
// quadrant labelling), black-and-white output, the background, where row labels come
// from, frame and tick types, the symbol and its colour, three line weights, the
// jittering of both axes and the five fonts.
#pragma once

#include <QSlider>
#include <array>
#include <string>

#include "fenwix/model/window_sections.h"
#include "fenwix/results_gui/preferences_kit.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;

namespace fw::results_gui {

// What the dialog needs of the window and the program.
struct ScatterplotPreferencesContext {
  bool DominanceMode = false;
  text::SheetText DominRowLabel;  // the dominance sheet's row label (dominance mode)
  text::SheetText MainRowLabel;   // the main matrix's row label
  bool SecondOpen = false;        // a second matrix is open: "Labels From" can be chosen
};

inline constexpr const char* kScatterNothingToPlot =
    "Nothing to plot. Please check Plot Points and/or Label Points.";

class TScatterplotOptionsForm final : public TPreferencesDialog {
 public:
  TScatterplotOptionsForm(const model::TScatterplotOptions& options,
                          const std::array<model::TGraphFont, 5>& fonts,
                          const ScatterplotPreferencesContext& context,
                          graph::GraphWindowHost& services, int page, QWidget* parent = nullptr);

  // After OK: the record and the fonts.
  const model::TScatterplotOptions& Options() const { return options_; }
  std::array<model::TGraphFont, 5> Fonts() const;
  graph::GraphBackground ChosenBackground() const override;

  QCheckBox* Check(const char* objectName) const;
  QSlider* XTrackBar = nullptr;
  QSlider* YTrackBar = nullptr;
  QCheckBox* EqualJitteringCheckBox = nullptr;
  QLabel* XJitteringLabel = nullptr;
  QLabel* YJitteringLabel = nullptr;
  QGroupBox* GroupsBox = nullptr;
  QGroupBox* LabelsFromBox = nullptr;
  PickerButton* SymbolsRowButton = nullptr;
  PickerButton* ColorSymbolsRowButton = nullptr;

 protected:
  void FormatTabDefaults() override;
  void StylesTabDefaults() override;
  void FontsTabDefaults() override;
  bool CheckOptions() override;
  void StoreOptions() override;

 private:
  void LoadFormat(const model::TScatterplotOptions& o);
  void LoadStyles(const model::TScatterplotOptions& o);
  void Rules();
  void UpdateJittering();
  void TrackBarChange(QSlider* moved);

  model::TScatterplotOptions options_;
  ScatterplotPreferencesContext context_;
  std::array<QCheckBox*, 17> checks_{};
  QButtonGroup* background_ = nullptr;
  QButtonGroup* labelsFrom_ = nullptr;
  QButtonGroup* frameType_ = nullptr;
  QButtonGroup* tickType_ = nullptr;
  std::array<PickerButton*, 3> weights_{};  // frame, ticks, legend frame
  bool syncing_ = false;
};

}  // namespace fw::results_gui
