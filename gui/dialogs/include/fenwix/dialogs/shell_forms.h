// The small questions the main window asks about its windows: "Transformed Matrix"
// (use a new matrix that an engine wrote?) and the save question before unsaved work is
// replaced or closed. The caller fills the caption and label and acts on the modal
// result; the buttons keep the classic results (OK 1, Cancel 2, Append 6, Discard 7).
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class QLineEdit;

namespace fw::gui {
class HelpService;
class MessageService;
struct TChildParams;
}  // namespace fw::gui

namespace fw::dialogs {

inline constexpr int kAskUseTempHelpContext = 3028;

// "Transformed Matrix": "OK" (1, use the new matrix), "&Discard" (2, also Escape), "&Help".
class TAskUseTempForm final : public QDialog {
  Q_OBJECT

 public:
  TAskUseTempForm(gui::HelpService* help, QWidget* parent = nullptr);
  QLabel* Label1 = nullptr;
  QPushButton* Button1 = nullptr;  // "OK"
  QPushButton* Button2 = nullptr;  // "&Discard"
  QPushButton* Button3 = nullptr;  // "&Help"
  void reject() override;          // Escape: Discard
};

// The save question: caption and `NotSavedLabel` set by the caller; "Save file now?";
// "&Save" (1), "&Append" (6, hidden unless shown), "&Discard" (7), "Cancel" (2), "&Help".
class TModifiedForm final : public QDialog {
  Q_OBJECT

 public:
  TModifiedForm(gui::HelpService* help, int helpContext, QWidget* parent = nullptr);
  QLabel* NotSavedLabel = nullptr;
  QLabel* SaveNowLabel = nullptr;
  QPushButton* SaveButton = nullptr;
  QPushButton* AppendButton = nullptr;
  QPushButton* DiscardButton = nullptr;
  QPushButton* CancelButton = nullptr;
  QPushButton* Button3 = nullptr;  // "&Help"
  void reject() override;          // Escape and the close box: Cancel
};

inline constexpr int kMatrixParamsHelpContext = 10504;
inline constexpr int kMaxMatrixSize = 16000;

// "<Name> Matrix Parameters": the row and column counts and entity names of a matrix
// window's record. OK checks the four fields in order (counts 1 to 16000, names not
// blank, trimmed), asks before a count is reduced, then writes the record; Cancel
// writes nothing.
class TMatrixParamsForm final : public QDialog {
  Q_OBJECT

 public:
  TMatrixParamsForm(gui::TChildParams& record, gui::MessageService* messages,
                    gui::HelpService* help, QWidget* parent = nullptr);
  QLineEdit* StandsRowsEdit = nullptr;
  QLineEdit* StandsNameEdit = nullptr;
  QLineEdit* SpeciesColumnsEdit = nullptr;
  QLineEdit* SpeciesNameEdit = nullptr;
  QPushButton* Button1 = nullptr;  // "OK"
  QPushButton* Button2 = nullptr;  // "Cancel"
  QPushButton* Button3 = nullptr;  // "&Help"
  void done(int result) override;

 private:
  bool FormCloseQuery();
  gui::TChildParams& record_;
  gui::MessageService* messages_;
};

}  // namespace fw::dialogs
