// The dialogs of the ordination graph's view and statistics commands: the joint-plot
// cutoff and vector scale, the choice of how to rotate, the rotation angle, the
// variable to rotate onto, and the distance measure of the percent of variance.
// Each has OK, Cancel and Help; Enter acts as OK. Checks run on OK, and the caller's
// values change only after they passed.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "fenwix/graph/graph_dialogs.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QSpinBox;

namespace fw::graph {

inline constexpr const char* kNothingSelectedMsg = "Nothing selected.  Select one item in list.";

// "Variable Cutoff" (caption set by the caller): the minimum r2 of a shown vector and
// the vectors' length in percent.
class TVariableCutoffForm : public QDialog {
 public:
  TVariableCutoffForm(const std::string& cutoff, int vectorScale, bool biplot, DialogAsk ask,
                      QWidget* parent = nullptr);
  void accept() override;                         // the cutoff must lie in 0..0.999
  std::string Cutoff() const { return cutoff_; }  // formatted ".000" after OK
  int VectorScale() const;

  QLineEdit* VariableCutoffEdit = nullptr;
  QSpinBox* VectorScalingSpinEdit = nullptr;

 private:
  DialogAsk ask_;
  std::string cutoff_;
};

// "Rotate Graph": by an angle, continuously, or by a variable of the main or (when
// the second matrix is open) the second matrix.
class TRotateByForm : public QDialog {
 public:
  TRotateByForm(int rotateBy, bool secondOpen, QWidget* parent = nullptr);
  int RotateBy() const;
  std::vector<QRadioButton*> RotateByRadioGroup;
};

// "Rotate By Angle": the angle entered last and the pair's total.
class TRotateAForm : public QDialog {
 public:
  TRotateAForm(int degrees, int totalDegrees, QWidget* parent = nullptr);
  int Degrees() const;
  QSpinBox* RotationSpinEdit = nullptr;
  QLabel* TotalDegreesLabel = nullptr;
};

// "Rotate By Variable <matrix> Matrix": one variable of the list.
class TRotateByVarForm : public QDialog {
 public:
  TRotateByVarForm(const std::string& matrixName, const text::SheetText& rowEntity,
                   const text::SheetTexts& names, DialogAsk ask, QWidget* parent = nullptr);
  void accept() override;  // nothing selected: the question; Cancel there cancels the dialog
  int Variable() const { return variable_; }
  QListWidget* VarListBox = nullptr;
  QLabel* RowLabel = nullptr;

 private:
  DialogAsk ask_;
  int variable_ = -1;
};

// "Percent Of Variance Setup": the distance measure of the original space.
class TPercentOfVarianceNewForm : public QDialog {
 public:
  TPercentOfVarianceNewForm(int measure, QWidget* parent = nullptr);
  int Measure() const;
  std::vector<QRadioButton*> DistanceRadioGroup;
};

}  // namespace fw::graph
