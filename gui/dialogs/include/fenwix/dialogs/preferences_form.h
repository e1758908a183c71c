// The "Preferences" dialog: which hint messages are shown, which sounds are made, how the
// File > Reopen menus look, and a way to the fonts dialog. It edits the program's preference
// record in place, but only on OK (after "Maximum file history" passed its range check);
// Cancel keeps every preference, except the flags a "View" button already stored: a View
// stores its message's flag from the box, shows that message through the caller, and reloads
// the box from the flag, which the message's own "Don't show this message any more" may have
// changed.
#pragma once

#include <QDialog>
#include <array>
#include <functional>

#include "fenwix/kit/seams.h"
#include "fenwix/model/settings_file.h"

class QCheckBox;
class QGroupBox;
class QPushButton;
class QSpinBox;

namespace fw::dialogs {

inline constexpr int kPreferencesHelpContext = 6001;
inline constexpr int kMessageKinds = 7;  // in the order of the hint kinds (message_forms.h)

struct PreferencesHooks {
  std::function<void(int)> view;  // shows the hint message of that kind
  std::function<void()> fonts;    // the fonts dialog
};

class TMainOptionsForm final : public QDialog {
  Q_OBJECT

 public:
  TMainOptionsForm(model::TMainOptions& options, PreferencesHooks hooks,
                   gui::MessageService* messages, gui::HelpService* help,
                   QWidget* parent = nullptr);

  // "Messages": ticked shows the message (its suppress flag is the negation).
  std::array<QCheckBox*, kMessageKinds> MessageBoxes{};
  std::array<QPushButton*, kMessageKinds> ViewButtons{};  // Tags 0 to 6
  QCheckBox* EndBeepCheckBox = nullptr;
  QCheckBox* ErrorBeepCheckBox = nullptr;
  QCheckBox* SearchBeepCheckBox = nullptr;
  QCheckBox* ReopenFilePathsCheckBox = nullptr;
  QCheckBox* ReopenFileHintsCheckBox = nullptr;
  QSpinBox* ReopenMaxFilesEdit = nullptr;  // "Maximum file history", 1 to 50
  QPushButton* FontsButton = nullptr;
  QPushButton* AllDefaultsButton = nullptr;
  QPushButton* Button1 = nullptr;  // "OK"
  QPushButton* Button2 = nullptr;  // "Cancel"
  QPushButton* Button3 = nullptr;  // "&Help"

  void ViewButtonClick(int tag);
  void ReopenFilePathsCheckBoxClick();
  void AllDefaultsButtonClick();
  void done(int result) override;

 private:
  void LoadControls(const model::TMainOptions& o);
  bool FormCloseQuery();
  static bool& SuppressFlag(model::TMainOptions& o, int tag);

  model::TMainOptions& options_;
  PreferencesHooks hooks_;
  gui::MessageService* messages_;
  gui::HelpService* help_;
};

}  // namespace fw::dialogs
