// The "Start In Folder" dialog: shown when the working folder does not exist, cannot be
// written or is held by another program. OK takes the chosen folder only when it passes the probe
// (the main window's ChosenFolder() then names it); any other end says "Exiting Fenwix" and leaves
// the modal result Cancel, on which the program ends.
#pragma once

#include <QDialog>
#include <string>

#include "fenwix/kit/seams.h"

class QComboBox;
class QFileSystemModel;
class QLabel;
class QPushButton;
class QTreeView;

namespace fw::dialogs {

class TStartInForm final : public QDialog {
  Q_OBJECT

 public:
  // `folder`: the folder that failed; the seams used are the messages, help and probe.
  TStartInForm(const std::string& folder, const gui::Services& services, QWidget* parent = nullptr);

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
  // The usable folder chosen with OK (with a trailing "/"); empty until then.
  const std::string& ChosenFolder() const { return chosen_; }

 protected:
  void reject() override;  // Escape and the close box

 private:
  gui::Services services_;
  std::string chosen_;
  QFileSystemModel* model_ = nullptr;
  bool exiting_ = false;
};

}  // namespace fw::dialogs
