// Small modal dialogs of the graph windows: successional vectors and grids, repeated
// rotation, column names of exported scores, the choice of the grouping variable and
// of the points to label, and the envelope curves to save. Each has OK, Cancel and
// Help buttons (the rotation dialog: Done); Enter acts as OK. The dialogs check their
// fields on OK and write the caller's state only when the checks pass.
#pragma once

#include <QDialog>
#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "fenwix/formats/sheet_text.h"

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QGroupBox;

namespace fw::graph {

// The questions and messages a dialog shows through the program's message boxes: an
// error box with OK and Cancel, an information or a warning box with Yes and No, an
// error box with OK. True for OK or Yes.
enum class AskKind { ErrorOkCancel, InformationYesNo, WarningYesNo, ErrorOk };
using DialogAsk = std::function<bool(AskKind kind, const std::string& text)>;

inline constexpr const char* kZeroObservationsMsg =
    "You selected 0 observations.\rYou must select exactly ONE observation unit.";
inline constexpr const char* kEnvelopeChoiceMsg =
    "Check at least one matrix and at least one enabled axis per matrix checked.";

// The Help button of a small graph dialog; its help context is the dialog's HelpContext.
QPushButton* DialogHelpButton(QDialog& dialog);
int DialogHelpContext(const QDialog& dialog);

// OK, Cancel and Help in a row for `dialog`, which keeps `helpContext`; OK is the
// default button, so Enter acts as OK, and F1 presses Help.
QDialogButtonBox* OkCancelHelpButtons(QDialog* dialog, int helpContext);
// The dialog's Help button (and so its F1) asks `showHelp` for the dialog's help context.
void ConnectHelpButton(QDialog& dialog, const std::function<void(int helpContext)>& showHelp);

// "Select Grouping Variable": one of the categorical variables of the second matrix.
class TColorGroupForm : public QDialog {
 public:
  TColorGroupForm(const text::SheetTexts& variables, int itemIndex, QWidget* parent = nullptr);
  int ItemIndex() const;  // the variable chosen; -1 for none

  QListWidget* ColorCategoryListBox = nullptr;
};

// "Label Points": the rows and the columns whose labels are shown, each list with a
// "Clear" button; a list without items is hidden.
class TPtLabelForm : public QDialog {
 public:
  using Items = std::vector<std::pair<text::SheetText, bool>>;  // name, marked
  TPtLabelForm(const Items& rows, const Items& cols, const text::SheetText& rowEntity,
               const text::SheetText& colEntity, QWidget* parent = nullptr);
  std::vector<bool> Marks(int list) const;  // 0 rows, 1 columns
  void ClearButtonClick(int tag);           // deselects every item of its list

  QListWidget* StandsListBox = nullptr;
  QListWidget* SpeciesListBox = nullptr;
  QLabel* StandsLabel = nullptr;
  QLabel* SpeciesLabel = nullptr;
  QPushButton* StandsClearButton = nullptr;
  QPushButton* SpeciesClearButton = nullptr;
};

// What "Vectors" and "Grid" edit of the window's state.
struct VectorsState {
  int Translation = 0;  // 0 none, 1 to origin, 2 to origin and unit length
  bool TranslateAllAxes = true;
  int AxisCount = 2;
  std::vector<int> Divisors;  // the group sizes offered
  int ObservationsPerUnit = 1;
  int GroupedBy = 1;  // bit 1 sample unit, bit 2 time
  bool GridMode = false;
  int AxisScaling = 1;  // 0 raw scores
  bool PlotPointsCol = false;
  bool LabelPointsCol = false;
  bool GraphColOpen = false;
};

// "Vectors": translation, the number of observations per sample unit and how the rows
// are grouped. On OK a translation needs raw scores and, with column points or labels
// shown, those switched off: one question covers both.
class TVectorsForm : public QDialog {
 public:
  TVectorsForm(VectorsState& state, DialogAsk ask, QWidget* parent = nullptr);
  void TranslationRadioGroupClick();
  void accept() override;  // the close query on OK

  std::vector<QRadioButton*> TranslationRadioGroup;
  QCheckBox* TranslateAllAxesCheckBox = nullptr;
  QListWidget* ObservationsListBox = nullptr;
  QGroupBox* EntitesGroupedByRadioGroup = nullptr;
  std::vector<QRadioButton*> GroupedByButtons;  // "Sample unit", "Time"

 private:
  VectorsState& state_;
  DialogAsk ask_;
};

// "Grid": the number of observations per sample unit.
class TGridForm : public QDialog {
 public:
  TGridForm(VectorsState& state, DialogAsk ask, QWidget* parent = nullptr);
  void accept() override;

  QListWidget* ObservationsListBox = nullptr;

 private:
  VectorsState& state_;
  DialogAsk ask_;
};

// "Rotation By Angle Continuous": "&Next" rotates by the spin box's degrees, "&Previous"
// by their negative, through `rotate` (degrees; the new total of the axis pair).
class TRepeatRotateForm : public QDialog {
 public:
  TRepeatRotateForm(int degrees, int totalDegrees, std::function<int(int degrees)> rotate,
                    QWidget* parent = nullptr);
  int Degrees() const;  // "Continuous Rotation Degrees" on Done
  void NextButtonClick();
  void PreviousButtonClick();

  QSpinBox* RotationSpinEdit = nullptr;
  QLabel* TotalDegreesLabel = nullptr;
  QPushButton* PreviousButton = nullptr;
  QPushButton* NextButton = nullptr;
  QPushButton* DoneButton = nullptr;

 private:
  void Rotate(int degrees);
  void UpdateButtons();
  std::function<int(int)> rotate_;
  bool rotating_ = false;
};

// "Parameters": the column names of exported axes (the Z axis only with a third axis)
// and, when the caller shows it, the species name. Every name goes into a worksheet, so
// OK takes it only as a worksheet name (fw::text::typedWorksheetName: trimmed, not blank,
// in the worksheets' set, at most 8 characters) and an axis name only when it is no
// other axis name and no column of the sheet the columns are added to.
class TSpreadParamsForm : public QDialog {
 public:
  TSpreadParamsForm(const text::SheetTexts& axisNames, bool hasAxis3, bool showSpeciesName,
                    DialogAsk ask, QWidget* parent = nullptr);
  void accept() override;  // the first name refused is said and its edit focused
  // The names (worksheet bytes) of the columns of `sheet`, which the new columns join.
  void SetTakenNames(std::vector<std::string> names, std::string sheet);

  // After OK: the X, Y and Z axis names (Z empty without a third axis) and the species
  // name ("Axes" when hidden), as the worksheet holds them.
  std::array<std::string, 3> AxisNames() const;
  std::string SpeciesName() const;

  QLineEdit* XAxisEdit = nullptr;
  QLineEdit* YAxisEdit = nullptr;
  QLineEdit* ZAxisEdit = nullptr;
  QLineEdit* SpeciesNameEdit = nullptr;

 private:
  DialogAsk ask_;
  std::vector<std::string> taken_;
  std::string sheet_;
};

// "Save Envelope Curves": the matrices and axes whose curves are saved and the file
// format. The caller enables the matrix boxes and marks the existing axes 2 and 3.
class TEnvelopeForm : public QDialog {
 public:
  TEnvelopeForm(bool mainEnabled, bool secondEnabled, int axisCount, DialogAsk ask,
                QWidget* parent = nullptr);
  void MatrixCheckBoxClick();
  void accept() override;
  int FileFormat() const;  // 0 fixed width, 1 CSV

  QCheckBox* MainMatrixCheckBox = nullptr;
  QCheckBox* SecondMatrixCheckBox = nullptr;
  std::vector<QCheckBox*> MAxisCheckBoxes;  // axes 1..3 of the main matrix
  std::vector<QCheckBox*> SAxisCheckBoxes;
  std::vector<QRadioButton*> FileFormatRadioGroup;

 private:
  DialogAsk ask_;
  int axisCount_;
};

}  // namespace fw::graph
