// The Preferences dialog: the boxes show the preferences (a message box ticked when its
// suppress flag is off), OK stores them only once "Maximum file history" is within 1 to 50,
// Cancel and "&All Defaults" then Cancel store nothing, a View stores its flag at once.
#include "fenwix/dialogs/preferences_form.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "gui_fakes.h"

namespace fw::dialogs {
namespace {

model::TMainOptions Sample() {
  model::TMainOptions o;
  o.SuppressOrdGraphMsg = true;
  o.SuppressMatchingNamesMsg = true;
  o.AnalysisErrorBeep = false;
  o.ReopenFilePaths = false;
  o.ReopenFileHints = false;
  o.ReopenMaxFiles = 7;
  return o;
}

TEST(PreferencesForm, ShowsThePreferencesAndStoresTheBoxesOnOk) {
  fwgui::App();
  fwgui::FakeMessages messages;
  model::TMainOptions o = Sample();
  TMainOptionsForm form(o, {}, &messages, nullptr);
  EXPECT_EQ(form.windowTitle(), "Preferences");
  EXPECT_TRUE(form.MessageBoxes[0]->isChecked());
  EXPECT_FALSE(form.MessageBoxes[1]->isChecked());  // "Ordination" suppressed
  EXPECT_FALSE(form.MessageBoxes[6]->isChecked());  // "Matching Row Names" suppressed
  EXPECT_EQ(form.MessageBoxes[6]->text(), "Matching Row Names");
  EXPECT_FALSE(form.ErrorBeepCheckBox->isChecked());
  EXPECT_TRUE(form.EndBeepCheckBox->isChecked());
  EXPECT_EQ(form.ReopenMaxFilesEdit->value(), 7);
  // Hints are offered only while the entries show bare names.
  EXPECT_TRUE(form.ReopenFileHintsCheckBox->isEnabled());
  form.ReopenFilePathsCheckBox->setChecked(true);
  EXPECT_FALSE(form.ReopenFileHintsCheckBox->isEnabled());
  form.ReopenFilePathsCheckBox->setChecked(false);
  EXPECT_TRUE(form.ReopenFileHintsCheckBox->isEnabled());

  form.MessageBoxes[3]->setChecked(false);  // "Dendrogram"
  form.MessageBoxes[1]->setChecked(true);
  form.SearchBeepCheckBox->setChecked(false);
  form.ReopenFileHintsCheckBox->setChecked(true);
  form.ReopenMaxFilesEdit->setValue(12);
  form.Button1->click();
  EXPECT_EQ(form.result(), gui::mrOk);
  model::TMainOptions expected = Sample();
  expected.SuppressDendGraphMsg = true;
  expected.SuppressOrdGraphMsg = false;
  expected.SearchNotFoundBeep = false;
  expected.ReopenFileHints = true;
  expected.ReopenMaxFiles = 12;
  EXPECT_EQ(o, expected);
  EXPECT_TRUE(messages.shown.empty());
}

TEST(PreferencesForm, MaximumFileHistoryAcceptsOneToFifty) {
  fwgui::App();
  struct Case {
    const char* typed;
    bool accepted;
  };
  for (const Case& c : {Case{"1", true}, Case{"50", true}, Case{"25", true}, Case{"0", false},
                        Case{"51", false}, Case{"", false}, Case{"-3", false}}) {
    SCOPED_TRACE(c.typed);
    fwgui::FakeMessages messages;
    model::TMainOptions o = Sample();
    TMainOptionsForm form(o, {}, &messages, nullptr);
    form.show();
    form.MessageBoxes[0]->setChecked(false);
    form.ReopenMaxFilesEdit->findChild<QLineEdit*>()->setText(QString::fromLatin1(c.typed));
    form.Button1->click();
    if (c.accepted) {
      EXPECT_EQ(form.result(), gui::mrOk);
      EXPECT_EQ(o.ReopenMaxFiles, QString::fromLatin1(c.typed).toInt());
      EXPECT_TRUE(o.SuppressOpeningMsg);
      EXPECT_TRUE(messages.shown.empty());
    } else {
      // Refused: the message, the dialog still open, nothing stored.
      EXPECT_TRUE(form.isVisible());
      ASSERT_EQ(messages.shown.size(), 1u);
      EXPECT_EQ(messages.shown[0], "Value not in the range\n\n1 to 50");
      EXPECT_EQ(o, Sample());
    }
  }
}

TEST(PreferencesForm, AllDefaultsThenCancelKeepsEveryPreference) {
  fwgui::App();
  model::TMainOptions o = Sample();
  TMainOptionsForm form(o, {}, nullptr, nullptr);
  form.AllDefaultsButton->click();
  for (QCheckBox* b : form.MessageBoxes) EXPECT_TRUE(b->isChecked());
  EXPECT_TRUE(form.ErrorBeepCheckBox->isChecked());
  EXPECT_TRUE(form.ReopenFilePathsCheckBox->isChecked());
  EXPECT_TRUE(form.ReopenFileHintsCheckBox->isChecked());
  EXPECT_FALSE(form.ReopenFileHintsCheckBox->isEnabled());
  EXPECT_EQ(form.ReopenMaxFilesEdit->value(), 10);
  form.Button2->click();
  EXPECT_EQ(form.result(), gui::mrCancel);
  EXPECT_EQ(o, Sample());
  // OK after the defaults stores them.
  TMainOptionsForm again(o, {}, nullptr, nullptr);
  again.AllDefaultsButton->click();
  again.Button1->click();
  EXPECT_EQ(o, model::DefaultMainOptions);
}

TEST(PreferencesForm, ViewStoresItsFlagAtOnceAndReloadsTheBoxAfterTheMessage) {
  fwgui::App();
  model::TMainOptions o = Sample();
  std::vector<int> viewed;
  bool suppressDuringView = false;
  PreferencesHooks hooks;
  hooks.view = [&](int tag) {
    viewed.push_back(tag);
    if (tag == 1) suppressDuringView = o.SuppressOrdGraphMsg;
    if (tag == 3) o.SuppressDendGraphMsg = true;  // the message's own box ticked
  };
  TMainOptionsForm form(o, hooks, nullptr, nullptr);
  // "Ordination" stays unticked: the message shows with its flag set, and nothing changes it.
  form.ViewButtons[1]->click();
  EXPECT_TRUE(suppressDuringView);
  EXPECT_FALSE(form.MessageBoxes[1]->isChecked());
  // "Dendrogram" ticked; the message switches itself off, so the box comes back unticked.
  form.MessageBoxes[3]->setChecked(true);
  form.ViewButtons[3]->click();
  EXPECT_FALSE(form.MessageBoxes[3]->isChecked());
  // "Getting Started" unticked and viewed: stored although the dialog is then cancelled.
  form.MessageBoxes[0]->setChecked(false);
  form.ViewButtons[0]->click();
  form.Button2->click();
  EXPECT_EQ(viewed, (std::vector<int>{1, 3, 0}));
  EXPECT_TRUE(o.SuppressOpeningMsg);
  EXPECT_TRUE(o.SuppressDendGraphMsg);
}

}  // namespace
}  // namespace fw::dialogs
