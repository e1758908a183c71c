// The two dialogs that keep the Tools menu's add-in module list. "Add Module" lets the
// user browse for a program or library, or type its path, and shows the description file
// beside it; its result is the chosen path, taken as it is. OK refuses a blank path, a
// file that does not exist and a program that may not be run, saying why. "Remove Module" lists the
// modules by display name and, on OK with a selection, removes the selected ones from the list it
// was given; with nothing selected it says so and stays open (or closes on Cancel, removing
// nothing).
#pragma once

#include <string>

#include "fenwix/dialogs/setup_dialog.h"
#include "fenwix/model/window_sections.h"

class QLineEdit;
class QListWidget;
class QPlainTextEdit;

namespace fw::gui {
class FileChooser;
}

namespace fw::dialogs {

class TAddModuleForm final : public TSetupDialog {
  Q_OBJECT

 public:
  TAddModuleForm(const DialogContext& context, gui::FileChooser* files,
                 const model::HistoryList& modules, const std::string& programFolder,
                 QWidget* parent = nullptr);

  QLineEdit* ModuleNameEdit = nullptr;
  QPushButton* BrowseBtn = nullptr;
  QPlainTextEdit* AddInMemo = nullptr;

  // The chosen module's full path; empty until a file is chosen.
  const std::string& ModulePath() const { return path_; }
  void BrowseBtnClick();

 protected:
  bool ExtraChecks() override;

 private:
  gui::FileChooser* files_;
  std::string startFolder_;
  std::string path_;
};

class TRemoveModuleForm final : public TSetupDialog {
  Q_OBJECT

 public:
  TRemoveModuleForm(const DialogContext& context, model::HistoryList& modules,
                    QWidget* parent = nullptr);

  QListWidget* ModuleListBox = nullptr;

 protected:
  bool ExtraChecks() override;
  void StoreExtra() override;

 private:
  model::HistoryList& modules_;
};

}  // namespace fw::dialogs
