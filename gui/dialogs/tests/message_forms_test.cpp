// The hint messages: texts, the suppress flag written back on every close, Enter and Escape.
#include "fenwix/dialogs/message_forms.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "fenwix/kit/dialog_keys.h"
#include "gui_fakes.h"

namespace fw::dialogs {
namespace {

TEST(HintForms, OrdinationMessageForOneAndForBothGraphFiles) {
  EXPECT_EQ(OrdGraphMessageText(false),
            "After inspecting this ordination graph\nfile, select Graph in the menu above\nto "
            "graph the results.");
  // Splitting at the line breaks checks the layout as well as the wording: a word moved to the
  // next line fails here even if the whole message still reads the same.
  const QStringList both = OrdGraphMessageText(true).split('\n');
  ASSERT_EQ(both.size(), 5);
  EXPECT_EQ(both[0], "After inspecting these ordination graph");
  EXPECT_EQ(both[1], "files, select Graph in the menu above");
  EXPECT_EQ(both[2], "to graph the results.  DCA, RA, and CCA");
  EXPECT_EQ(both[4], "each individually or both simultaneously.");
}

// One variable passes through three forms in turn. The first sets it, the second opens from that
// value and clears it, and the third opens with it clear.
TEST(HintForms, TheFlagIsWrittenBackWhicheverWayTheWindowCloses) {
  fwgui::App();
  const gui::DialogKeys keys(nullptr);  // as the main window gives them to the application
  fwgui::FakeHelp help;
  bool suppressed = false;
  {
    THintForm form(HintKind::NMSScores, suppressed, &help);
    EXPECT_EQ(form.windowTitle(), "NMS Scores Message");
    ASSERT_NE(form.Button2, nullptr);
    form.DontShowCheckBox->setChecked(true);
    // This button ends the form with mrCancel, so the flag set below shows that cancelling stores
    // the box too.
    form.Button2->click();
    EXPECT_EQ(form.result(), gui::mrCancel);
  }
  EXPECT_TRUE(suppressed);
  {
    THintForm form(HintKind::StressGraph, suppressed, &help);
    EXPECT_EQ(form.windowTitle(), "NMS Stress Graph Message");
    EXPECT_EQ(form.MessageLabel->text(),
              "After inspecting this NMS analysis\nresult file, select Graph in the menu\nabove to "
              "graph the NMS Scree Plot.");
    EXPECT_TRUE(form.DontShowCheckBox->isChecked());
    EXPECT_EQ(form.Button2, nullptr);
    // The sole Help click of the test. The fake outlives each form, so the single context 6007 can
    // be checked after this form is gone.
    form.Button3->click();
    form.DontShowCheckBox->setChecked(false);
    form.show();
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
  }
  EXPECT_FALSE(suppressed);
  EXPECT_EQ(help.contexts, std::vector<int>{6007});
  // The last argument asks for the text about both graph files, which is compared at the end with
  // OrdGraphMessageText(true).
  THintForm form(HintKind::OrdGraph, suppressed, &help, nullptr, true);
  form.show();
  QTest::keyClick(&form, Qt::Key_Return);
  EXPECT_EQ(form.result(), gui::mrOk);
  EXPECT_EQ(form.MessageLabel->text(), OrdGraphMessageText(true));
}

}  // namespace
}  // namespace fw::dialogs
