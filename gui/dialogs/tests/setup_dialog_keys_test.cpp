// Enter in the setup dialogs: a focused button takes it as a press in every dialog; elsewhere
// it closes with OK only in the dialogs that take Enter as OK, and does nothing in the
// dialogs that have no key handling of their own (shuffling and the two warnings).
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

#include "fenwix/dialogs/cluster_forms.h"
#include "fenwix/dialogs/group_forms.h"
#include "fenwix/dialogs/modify_forms.h"
#include "fenwix/kit/dialog_keys.h"
#include "fw_test.h"
#include "gui_fakes.h"

namespace fw::dialogs {
namespace {

struct KeyCase {
  const char* name;
  std::function<std::unique_ptr<TSetupDialog>(const DialogContext&)> make;
  bool enterIsOk;  // Enter away from the buttons closes with OK
};

const KeyCase kCases[] = {
    {"Shuffle Data", [](const DialogContext& c) { return std::make_unique<TShuffleForm>(c); },
     false},
    {"Cluster Incompatibility Warning",
     [](const DialogContext& c) { return std::make_unique<TClustrWarningForm>(c, 2); }, false},
    {"Incompatibility Warning",
     [](const DialogContext& c) { return std::make_unique<TGroupCWarningForm>(c); }, false},
    {"Transpose",
     [](const DialogContext& c) { return std::make_unique<TTransposeForm>(c, "Main"); }, true},
};

// Enter pressed with `focus` holding the keyboard (none: away from every button); the
// dialog's result after it, mrNone while it stays open.
int EnterOn(TSetupDialog& dialog, QPushButton* focus) {
  dialog.setResult(gui::mrNone);
  dialog.show();
  EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog, fwtest::kHangLimitMs));
  for (QPushButton* b : {dialog.Button1, dialog.Button2, dialog.Button3}) b->clearFocus();
  if (focus) focus->setFocus(Qt::TabFocusReason);
  QTest::keyClick(focus ? static_cast<QWidget*>(focus) : &dialog, Qt::Key_Return);
  return dialog.result();
}

TEST(SetupDialogKeys, EnterPressesTheFocusedButtonAndElsewhereActsAsTheDialogSays) {
  fwgui::App();
  const gui::DialogKeys keys(nullptr);  // as the main window gives them to the application
  fwgui::FakeMessages messages;
  fwgui::FakeHelp help;
  const DialogContext context{&messages, &help, nullptr};
  for (const KeyCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto dialog = c.make(context);
    EXPECT_EQ(EnterOn(*dialog, dialog->Button1), gui::mrOk);
    EXPECT_EQ(EnterOn(*dialog, dialog->Button2), gui::mrCancel);
    help.contexts.clear();
    EXPECT_EQ(EnterOn(*dialog, dialog->Button3), gui::mrNone);
    EXPECT_EQ(help.contexts.size(), 1u);
    EXPECT_EQ(EnterOn(*dialog, nullptr), c.enterIsOk ? gui::mrOk : gui::mrNone);
  }
}

}  // namespace
}  // namespace fw::dialogs
