// "Groups Symbols And Colors": the symbol shape and the palette entry of each of the 32
// groups of grouped points, chosen from two pop-up pickers of 16 x 2 cells. On OK the
// dialog stores both orders into the graph options shared by all graph windows.
#pragma once

#include <QDialog>
#include <array>
#include <functional>

namespace fw::model {
struct TGraphOptions;
}

class QPushButton;

namespace fw::graph {

class TLegendSymbolOrderForm : public QDialog {
 public:
  static constexpr int kSlots = 32;
  // Help and F1 ask `showHelp` for the dialog's page.
  TLegendSymbolOrderForm(model::TGraphOptions& options, QWidget* parent,
                         std::function<void(int helpContext)> showHelp);

  // The calling dialog's "Background Color" choice (0 white, 1 gray, 2 black, 3 navy), set before
  // showing.
  void SetBackgroundIndex(int index);
  int BackgroundIndex() const { return background_; }

  // The shape and the palette entry of each slot as the dialog shows them.
  std::array<int, kSlots> SymbolTags{};
  std::array<int, kSlots> ColorTags{};

  void SymbolImageClick(int slot);  // opens the symbol picker at the slot's shape
  void ColorImageClick(int slot);   // opens the colour picker at the slot's entry
  void SetPickerCell(int cell);     // the open picker's current cell, 16 * row + column
  void LeavePicker();               // the open picker's cell goes to its slot (unless Escaped)
  void EscapePicker();              // the open picker closes without a change
  void DefaultSymbolsButtonClick();
  void DefaultColorsButtonClick();
  void accept() override;

  QWidget* SymbolsDrawGrid = nullptr;
  QWidget* ColorsDrawGrid = nullptr;
  QPushButton* DefaultSymbolsButton = nullptr;
  QPushButton* DefaultColorsButton = nullptr;
  std::array<QWidget*, kSlots> SymbolImages{};
  std::array<QWidget*, kSlots> ColorImages{};

  // For the paint code of the images and pickers.
  int CurrentColor() const { return currentColor_; }
  int PickerCell() const { return cell_; }
  bool PickingColor() const { return pickingColor_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void OpenPicker(QWidget* picker, QWidget* image, int slot, bool colour, int cell);
  void DrawSymbols();
  model::TGraphOptions& options_;
  int background_ = 0;
  int slot_ = -1;         // the slot being changed (CurrentImage)
  int currentColor_ = 0;  // the palette entry paired with the symbol being changed
  bool pickingColor_ = false;
  bool escaped_ = false;
  int cell_ = 0;
};

}  // namespace fw::graph
