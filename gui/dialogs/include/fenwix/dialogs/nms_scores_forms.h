// The NMS scores setup ("NMS Scores Setup") and its user-defined poor-fit flag. Besides
// its options, the setup picks the output files of three kinds (graph, text, spreadsheet)
// from a history list per kind; a Choose button asks for a new file and puts it at the top.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fenwix/dialogs/setup_dialog.h"
#include "fenwix/model/window_sections.h"

class QComboBox;

namespace fw::dialogs {

inline constexpr int kNmsScoreHelpContext = 4049;
inline constexpr int kNmsUserFlagHelpContext = 4052;
inline constexpr int kScoresFileHelpContext = 4059;

// The output kinds: 0 graph, 1 text, 2 spreadsheet.
inline constexpr int kScoresKinds = 3;

struct NmsScoreContext {
  DialogContext dialog;
  std::array<model::HistoryList*, kScoresKinds> histories{};
  // The files that a kind must not write (the program passes every file it holds to
  // each kind: an output over any of them would lose it).
  std::array<std::vector<std::string>, kScoresKinds> inUse;
  // The save dialog of a kind (title, filter and folder from its history); the chosen file
  // is put at the top of the history by the dialog. nullopt when cancelled.
  std::function<std::optional<std::string>(int kind)> chooseFile;
};

class TNMSScoreForm final : public TSetupDialog {
  Q_OBJECT
 public:
  TNMSScoreForm(const NmsScoreContext& context, QWidget* parent = nullptr);
  TRadioGroup* DistanceRadioGroup = nullptr;
  std::array<QCheckBox*, kScoresKinds> KindCheckBoxes{};
  std::array<QComboBox*, kScoresKinds> FileComboBoxes{};
  std::array<QPushButton*, kScoresKinds> ChooseButtons{};
  QCheckBox* SpreadsheetHeaderRowsCheckBox = nullptr;

  void ScoresCheckBoxClick();
  void GraphChooseButtonClick(int kind);
  void UpdateScoresFileName(int kind, const std::string& fileName);

 protected:
  bool ExtraChecks() override;
  void StoreExtra() override;

 private:
  NmsScoreContext scores_;
};

class TNMSUserFlagForm final : public TSetupDialog {
  Q_OBJECT
 public:
  explicit TNMSUserFlagForm(const DialogContext& context, QWidget* parent = nullptr);
};

}  // namespace fw::dialogs
