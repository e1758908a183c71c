// The "Start In Folder" dialog: shown when the working folder does not exist or cannot be
// written. OK takes the chosen folder only when it passes the probe (the main window's
// StartInFolder and flags change then); any other end says "Exiting Fenwix" and leaves the
// modal result Cancel, on which the program ends.
#pragma once

#include <QDialog>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QPushButton;
class QTreeView;

namespace fw::gui {

class TMainForm;

class TStartInForm final : public QDialog {
  Q_OBJECT

 public:
  explicit TStartInForm(TMainForm& main);

  QComboBox* StartInDriveComboBox = nullptr;
  QTreeView* StartInDirectoryListBox = nullptr;
  QLabel* StartInLabel = nullptr;
  QPushButton* Button1 = nullptr;  // OK
  QPushButton* Button2 = nullptr;  // Cancel
  QPushButton* Button3 = nullptr;  // Help

  void SelectFolder(const QString& folder);
  QString SelectedFolder() const;
  void OkClick();
  void CancelClick();

 protected:
  void reject() override;  // Escape and the close box

 private:
  TMainForm& main_;
  QFileSystemModel* model_ = nullptr;
  bool exiting_ = false;
};

}  // namespace fw::gui
