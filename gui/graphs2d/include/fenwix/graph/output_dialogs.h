// The settings dialogs of the graph output: the resolution of saved and copied
// pictures, and the share of the page a printed graph fills with its margins.
#pragma once

#include <QDialog>

class QPushButton;
class QSpinBox;

namespace fw::graph {

struct GraphOutputSettings;

// "Resolution For Save And Copy": the resolution as dots per inch or as a percentage
// of the screen's pixels per inch, each box following the other.
class TResolutionForm : public QDialog {
 public:
  TResolutionForm(int resolutionScale, int screenPixelsPerInch, QWidget* parent = nullptr);
  int ResolutionScale() const;  // the percent box's value, stored by the caller on OK

  QSpinBox* DPISpinEdit = nullptr;
  QSpinBox* PercentSpinEdit = nullptr;
  QPushButton* OneToOneButton = nullptr;

 private:
  void DpiChanged(int dpi);
  void PercentChanged(int percent);
  int ppi_;
  bool updating_ = false;
};

// "Page Setup": the printed graph's size as a percentage of the page and the shares
// of the free space above and left of it.
class TPageSetupForm : public QDialog {
 public:
  TPageSetupForm(const GraphOutputSettings& settings, QWidget* parent = nullptr);
  // The settings with the three boxes' values, stored by the caller on OK.
  GraphOutputSettings Settings(const GraphOutputSettings& base) const;

  QSpinBox* PrintScaleSpinEdit = nullptr;
  QSpinBox* TopMarginScaleSpinEdit = nullptr;
  QSpinBox* LeftMarginScaleSpinEdit = nullptr;
};

}  // namespace fw::graph
