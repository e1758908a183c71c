// The NMS setup dialog ("NMS Setup") and the random-numbers dialog shared by the six
// analyses with randomization tests. The NMS setup edits the NMS variables of the settings
// record through its field table; with "Autopilot mode" on, its parameter and output pages
// are disabled and written back unchecked. The random-numbers dialog is filled and read by
// its caller (RunRandomNumberStep does both).
#pragma once

#include <functional>
#include <string>

#include "fenwix/dialogs/nms_fields.h"
#include "fenwix/dialogs/setup_dialog.h"
#include "fenwix/formats/sheet_text.h"
#include "fenwix/model/window_sections.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace fw::dialogs {

inline constexpr int kNmsSetupHelpContext = 4029;
inline constexpr int kRandomNumbersHelpContext = 4035;

struct NmsSetupContext {
  DialogContext dialog;
  model::HistoryList* coordinatesHistory = nullptr;  // "Coordinates History"
  text::SheetText colEntity;                         // the main matrix's column entity
  // The open dialog "Starting Coordinates File": adds the file to the history and stores
  // it in NMSRandomFile; false when cancelled.
  std::function<bool()> chooseCoordinatesFile;
};

class TNMSSetupForm final : public TSetupDialog {
  Q_OBJECT

 public:
  TNMSSetupForm(const NmsSetupContext& context, QWidget* parent = nullptr);

  QTabWidget* NMSPageControl = nullptr;
  QWidget* AutopilotTabSheet = nullptr;
  QWidget* DistanceMeasureTabSheet = nullptr;
  QWidget* ParameterSetupTabSheet = nullptr;
  QWidget* OutputOptionsTabSheet = nullptr;
  QCheckBox* AutopilotCheckBox = nullptr;
  TRadioGroup* SpeedRadioGroup = nullptr;
  TRadioGroup* DistanceRadioGroup = nullptr;
  TRadioGroup* CoordinatesRadioGroup = nullptr;
  QComboBox* GraphFileComboBox = nullptr;
  QPushButton* ChooseButton = nullptr;
  QCheckBox* GraphColCheckBox = nullptr;

  QLineEdit* Edit(const char* name) const;
  void AutopilotCheckBoxClick();
  void CoordinatesRadioGroupClick();
  void ChooseButtonClick();
  void UpdateCoordinatesFile();

 protected:
  std::vector<bool> CheckedFields() const override;
  bool ExtraChecks() override;
  void StoreExtra() override;
  void BeforeClose(int result) override;

 private:
  NmsSetupContext nms_;
};

class TRandomNumbersForm final : public TSetupDialog {
  Q_OBJECT

 public:
  TRandomNumbersForm(const DialogContext& context, QWidget* parent = nullptr);

  TRadioGroup* SourceRadioGroup = nullptr;
  QLabel* UserSeedLabel = nullptr;
  QLineEdit* SeedOneEdit = nullptr;
  QLabel* RandomizedRunsLabel = nullptr;
  QLineEdit* RandomizationRunsEdit = nullptr;

  void SourceClick();
  void Fill(const RandomNumberValues& values);
  RandomNumberValues Values() const;

 protected:
  void showEvent(QShowEvent* event) override;  // FormShow
};

// The random-number step of a command: fills the dialog from the analysis's variables,
// runs it through the dialog seam and copies its answer back on OK. False when cancelled.
bool RunRandomNumberStep(RandomAnalysis analysis, const DialogContext& context,
                         gui::DialogFactory& dialogs, QWidget* parent = nullptr);

// The distance list of the dialogs, in distance-code order.
QStringList DistanceItems();

}  // namespace fw::dialogs
