// The preferences of the two-way dendrogram and the ordered main matrix windows: titles,
// scales, labels, black and white, hints, the group coding and its legend, the matrix
// coding legend, the background; line weights, line spacing and the trees' lengths
// (shown in the window at once while the dialog is open), the cells' symbol, coding and
// gradient colour, the outlines' colour and weight; and the five fonts.
#pragma once

#include <array>
#include <functional>

#include "fenwix/model/window_sections.h"
#include "fenwix/results_gui/preferences_kit.h"

class QButtonGroup;
class QCheckBox;
class QIcon;
class QSize;
class QSpinBox;

namespace fw::results_gui {

// The outline colour's picture: a square framed two pixels wide in the outline colour
// (a platform colour value), filled with the pure colour of the matrix coding's gradient.
QIcon OutlineColourPicture(QSize size, std::int32_t outlineColour, int gradientColour);

class TDendrogramTwoWayOptionsForm final : public TPreferencesDialog {
 public:
  struct Setup {
    int helpContext = 4;         // 4 from the two-way window, 7 from the ordered matrix
    bool orderedMatrix = false;  // the tree and scale controls are disabled
    bool codingFixed = false;    // the matrix holds negative values: the coding is fixed
    // Receives line spacing and tree lengths at each change while the dialog is open.
    std::function<void(int spacing, int rows, int columns)> live;
    // Shows "Groups Symbols And Colors" with the background chosen in the dialog.
    std::function<void(int background)> symbolOrder;
  };
  TDendrogramTwoWayOptionsForm(const model::TDendrogramOptions& options,
                               const std::array<model::TGraphFont, 5>& fonts,
                               graph::GraphWindowHost& services, int page, Setup setup,
                               QWidget* parent = nullptr);

  // After OK: the record (fields without a control keep their values) and the fonts.
  const model::TDendrogramOptions& Options() const { return options_; }
  std::array<model::TGraphFont, 5> Fonts() const;
  graph::GraphBackground ChosenBackground() const override;

  QCheckBox* Check(const char* objectName) const;
  QSpinBox* LineSpacingEdit = nullptr;
  QSpinBox* RowsLengthEdit = nullptr;
  QSpinBox* ColumnsLengthEdit = nullptr;
  QCheckBox* EqualLength = nullptr;
  QButtonGroup* MatrixCoding = nullptr;
  QButtonGroup* MatrixElement = nullptr;
  QButtonGroup* GradientColor = nullptr;
  QButtonGroup* LegendOrientation = nullptr;
  QPushButton* SymbolsAndColorsButton = nullptr;
  QPushButton* OutlineColorButton = nullptr;
  // Scale lines, ticks, tree lines, legend frame, outlines.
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
  void Live();
  void ShowOutlineColour();

  model::TDendrogramOptions options_;
  Setup setup_;
  CheckBoxes<model::TDendrogramOptions, 15> checks_;
  QButtonGroup* background_ = nullptr;
  QWidget* orientationBox_ = nullptr;
  QWidget* lengthBox_ = nullptr;
  QWidget* codingBox_ = nullptr;
  std::array<PickerButton*, 5> weights_{};
  std::int32_t outlineColour_ = 255;
};

}  // namespace fw::results_gui
