// What the dialogs' tests share: the application, a dialog's services with fakes, and the
// texts of a list box's entries.
#pragma once

#include <gtest/gtest.h>

#include <QListWidget>
#include <QStringList>

#include "fenwix/dialogs/setup_dialog.h"
#include "fenwix/kit/dialog_keys.h"
#include "fenwix/model/settings.h"
#include "gui_fakes.h"

namespace fw::dialogs {

class DialogTest : public ::testing::Test {
 protected:
  DialogContext Context() { return {&messages, &help, &options}; }
  // The application, with the keys of the dialogs as the main window gives them to it.
  QApplication& app = fwgui::App();
  gui::DialogKeys keys{nullptr};
  fwgui::FakeMessages messages;
  fwgui::FakeHelp help;
  model::AnalysisOptions options;
};

inline QStringList Entries(const QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

inline QStringList SelectedEntries(const QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->isSelected()) out << list->item(i)->text();
  return out;
}

}  // namespace fw::dialogs
