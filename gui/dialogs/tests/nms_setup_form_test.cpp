// The NMS setup and random-numbers dialogs on the offscreen platform: the range table
// with its messages, focused controls and pages; autopilot; OK without changes; Cancel,
// Escape and the close box; Enter as OK; the remembered page; the coordinates file.
#include "fenwix/dialogs/nms_setup_form.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <map>
#include <string>

#include "../core/tests/nms_range_cases.h"
#include "dialog_test.h"
#include "fenwix/model/inputchecks.h"
#include "fenwix/model/optionsfile.h"
#include "gui_fakes.h"

namespace fw::dialogs {
namespace {

using model::AnalysisOptions;

// Two settings records are the same when they write the same options file.
std::string OptionsText(const AnalysisOptions& o) {
  // A failed write is reported without stopping the caller, because the fatal ASSERT macros cannot
  // be used in a function that returns a value.
  std::string out;
  EXPECT_TRUE(model::FormatOptionsFile(o, out, '.'));
  return out;
}

// Types a text the way a user would, key by key, so the key filters apply.
void TypeInto(QLineEdit* edit, const QString& text) {
  // The old text is removed with a key as well, so an empty text leaves the edit blank and the
  // maximum length counts the new characters alone.
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

// The locale's decimal separator in place of ".".
QString Local(const char* text) {
  return QString::fromStdString(model::PointToDecimalSeparator(text));
}

// Context() hands out pointers to the members below, so the forms of one test share the same
// settings, history and page store, and must be destroyed before the fixture. GoogleTest builds a
// new fixture for each test, so a remembered page or a stored value does not reach the next one.
class NmsSetup : public ::testing::Test {
 protected:
  // Qt needs the application object before the first widget is constructed.
  void SetUp() override { fwgui::App(); }
  NmsSetupContext Context() {
    NmsSetupContext c;
    c.dialog = {&messages, &help, &options, &pages};
    c.coordinatesHistory = &history;
    c.colEntity = "Species";
    return c;
  }
  fwgui::FakeMessages messages;
  fwgui::FakeHelp help;
  AnalysisOptions options;
  model::HistoryList history;
  std::map<std::string, int> pages;
};

TEST_F(NmsSetup, ControlsCaptionsAndDefaults) {
  TNMSSetupForm form(Context());
  EXPECT_EQ(form.windowTitle(), "NMS Setup");
  EXPECT_EQ(form.HelpContext(), 4029);
  ASSERT_EQ(form.NMSPageControl->count(), 4);
  EXPECT_EQ(form.NMSPageControl->tabText(0), "Autopilot");
  EXPECT_EQ(form.NMSPageControl->tabText(3), "Output Options");
  EXPECT_EQ(form.NMSPageControl->currentIndex(), 0);
  EXPECT_EQ(form.Edit("StepLengthEdit")->text(), ".20");
  EXPECT_EQ(form.Edit("StableEdit")->maxLength(), 9);
  EXPECT_EQ(form.Edit("MaxIterationsEdit")->maxLength(), 3);
  // "Species" comes from colEntity in Context(); the caption is built from it when the form is
  // made.
  EXPECT_EQ(form.GraphColCheckBox->text(), "Calculate scores for Species by weighted averaging");
  EXPECT_EQ(form.DistanceRadioGroup->Items().size(), 8);
  EXPECT_EQ(form.SpeedRadioGroup->ItemIndex(), 1);
  EXPECT_FALSE(form.SpeedRadioGroup->isEnabled());    // autopilot off
  EXPECT_FALSE(form.GraphFileComboBox->isEnabled());  // random starting coordinates
  EXPECT_EQ(form.findChild<QPushButton*>("Button3")->text(), "&Help");
  form.findChild<QPushButton*>("Button3")->click();
  EXPECT_EQ(help.contexts, std::vector<int>{4029});
}

TEST_F(NmsSetup, ReopensOnThePageLastClosedOnInTheProgramsStoreOnly) {
  {
    TNMSSetupForm form(Context());
    form.NMSPageControl->setCurrentIndex(2);
    form.Button2->click();  // Cancel closes too
  }
  // The store is keyed by the form's class name and holds the page index as a number, written by
  // the time the form is gone.
  EXPECT_EQ(pages.at("TNMSSetupForm"), 2);
  TNMSSetupForm again(Context());
  EXPECT_EQ(again.NMSPageControl->currentIndex(), 2);

  // Another store, or none, starts on the first page and keeps nothing of this one.
  NmsSetupContext fresh = Context();
  std::map<std::string, int> other;
  fresh.dialog.pages = &other;
  // This temporary form is built and destroyed without being closed by a button, and the store is
  // still expected to be empty at the end: opening alone records no page.
  EXPECT_EQ(TNMSSetupForm(fresh).NMSPageControl->currentIndex(), 0);
  fresh.dialog.pages = nullptr;
  {
    // With no store at all the dialog must still open and close. Closing on page 3 must also leave
    // the fixture's own store at 2, which the last line checks.
    TNMSSetupForm form(fresh);
    EXPECT_EQ(form.NMSPageControl->currentIndex(), 0);
    form.NMSPageControl->setCurrentIndex(3);
    form.Button2->click();
  }
  EXPECT_TRUE(other.empty());
  EXPECT_EQ(pages.at("TNMSSetupForm"), 2);
}

TEST_F(NmsSetup, OpensWideEnoughForItsTabCaptions) {
  TNMSSetupForm form(Context());
  form.show();
  // The tab rectangles are measured after the pending show and layout events have run; before that
  // they may not have their final size.
  QApplication::processEvents();
  const QTabBar* bar = form.NMSPageControl->tabBar();
  const QFontMetrics metrics(bar->font());
  for (int i = 0; i < bar->count(); ++i) {
    SCOPED_TRACE(bar->tabText(i).toStdString());
    // right() is the last pixel inside the rectangle, left + width - 1, so in a bar 300 pixels
    // wide a tab may reach 299 at most.
    EXPECT_LE(bar->tabRect(i).right(), bar->width() - 1);  // wholly inside the shown bar
    EXPECT_GT(bar->tabRect(i).width(), metrics.horizontalAdvance(bar->tabText(i)));  // not cut
  }
  // Nor can the dialog be made narrower than its tabs.
  form.resize(50, form.height());
  // The 50 pixels asked for are far too few, so the dialog's minimum width has to take over. The
  // last tab is checked because it is the first to be pushed out of the bar.
  QApplication::processEvents();
  EXPECT_LE(bar->tabRect(bar->count() - 1).right(), bar->width() - 1);
}

TEST_F(NmsSetup, KeyFiltersDiscardKeysOutsideTheirSet) {
  TNMSSetupForm form(Context());
  // The letter and the minus sign are dropped and the digit stays, since this field takes a whole
  // number.
  TypeInto(form.Edit("AxesEdit"), "a3-");
  EXPECT_EQ(form.Edit("AxesEdit")->text(), "3");
  // Here the exponent's "E" and "-" must pass and only the "x" is dropped. Both texts go through
  // Local() so that the separator typed is the one the filter accepts.
  TypeInto(form.Edit("StableEdit"), Local("1x.5E-3"));
  EXPECT_EQ(form.Edit("StableEdit")->text(), Local("1.5E-3"));
  TypeInto(form.Edit("MaxIterationsEdit"), "x9999");  // no filter; three characters
  EXPECT_EQ(form.Edit("MaxIterationsEdit")->text(), "x99");
}

// Each case uses one form for both halves: the refused text must leave it open and the settings
// untouched, then the accepted text must close that same form and be stored.
TEST_F(NmsSetup, RangeTable) {
  for (const NmsRangeCase& c : kNmsRangeCases) {
    SCOPED_TRACE(c.control);
    SCOPED_TRACE(c.refused);
    AnalysisOptions before;  // defaults
    // Back to the defaults, because the previous case stored its accepted value in the shared
    // record.
    options = before;
    messages.shown.clear();
    {
      TNMSSetupForm form(Context());
      form.show();
      // Starting on another page than the field's makes the later page check meaningful: the
      // dialog itself has to bring the parameter page forward.
      form.NMSPageControl->setCurrentIndex(kOutputPage);
      QLineEdit* edit = form.Edit(c.control);
      // setText bypasses the key filters, so texts that could not be typed still reach the check
      // made on OK.
      edit->setText(Local(c.refused));
      EXPECT_EQ(fwgui::PressOk(form), gui::mrNone);
      EXPECT_TRUE(form.isVisible());
      // Fatal, because the lines below read the first message and its icon.
      ASSERT_EQ(messages.shown.size(), 1u);
      // A text that is no number is named as typed, in the locale's separator.
      QString expected = QString::fromUtf8(c.message);
      // A message that opens with a quote repeats the entry, so its number needs the locale's
      // separator. Other messages, such as the range ones, are compared as they stand in the
      // table.
      if (expected.startsWith(QLatin1Char('\'')))
        expected.replace(QString::fromUtf8(c.refused), Local(c.refused));
      EXPECT_EQ(messages.shown[0].toStdString(), expected.toStdString());
      EXPECT_EQ(messages.icons[0], gui::MsgIcon::Error);
      EXPECT_EQ(form.NMSPageControl->currentWidget(), form.ParameterSetupTabSheet);
      // The form's focusWidget() names the child that last asked for focus, so the check does not
      // depend on the window being active on the offscreen platform.
      EXPECT_EQ(form.focusWidget(), edit);
      EXPECT_EQ(OptionsText(options), OptionsText(before));  // nothing written

      edit->setText(Local(c.accepted));
      EXPECT_EQ(fwgui::PressOk(form), gui::mrOk);
      EXPECT_FALSE(form.isVisible());
    }
    // Finds the field's description by its control name and reads the stored value back through
    // it, so the test needs no list of its own linking controls to settings.
    for (const NmsFieldSpec& f : NmsSetupFields()) {
      if (std::string_view(f.field.control) == c.control) {
        EXPECT_EQ(LoadField(f.field, options), Local(c.accepted).toStdString());
      }
    }
  }
}

TEST_F(NmsSetup, OkWithoutChangesLeavesTheSettingsUnchanged) {
  options.NmsOptions.Axes = "3";
  // Stored with the locale's separator, since OK checks this text as if it had been typed.
  options.NmsOptions.StepLength = Local("0.35").toStdString();
  options.NmsOptions.NMSSpeed = 2;
  options.NmsOptions.NmsDistance = 5;
  options.NMSRandomFile = "/data/old.gph";  // not in the history: the combo shows nothing
  const std::string before = OptionsText(options);
  TNMSSetupForm form(Context());
  EXPECT_EQ(fwgui::PressOk(form), gui::mrOk);
  // Random starting coordinates with no file selected empty the file variable (see the
  // next test); everything else stays as it was.
  EXPECT_EQ(options.NMSRandomFile, "");
  // Puts back the one value that was expected to change, so the rest of the record can be compared
  // as a whole.
  options.NMSRandomFile = "/data/old.gph";
  EXPECT_EQ(OptionsText(options), before);
}

TEST_F(NmsSetup, RandomSourceWithoutAFileEmptiesTheFileVariable) {
  options.NMSRandomFile = "/data/old.gph";
  TNMSSetupForm form(Context());
  EXPECT_EQ(fwgui::PressOk(form), gui::mrOk);
  EXPECT_EQ(options.NMSRandomFile, "");
}

TEST_F(NmsSetup, CancelEscapeAndTheCloseBoxNeverStore) {
  const std::string before = OptionsText(options);
  // All three ways share one settings record. A way that stored something would also spoil the
  // starting point of the next, so the comparison is made inside the loop.
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    TNMSSetupForm form(Context());
    form.show();
    // One check box, one radio group and one edit are changed, so storing any of these kinds of
    // control would show in the options text.
    form.AutopilotCheckBox->setChecked(true);
    form.DistanceRadioGroup->SetItemIndex(4);
    form.Edit("AxesEdit")->setText("4");
    if (way == 0) form.Button2->click();
    if (way == 1) QTest::keyClick(&form, Qt::Key_Escape);
    if (way == 2) form.close();
    EXPECT_EQ(form.result(), gui::mrCancel);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(OptionsText(options), before);
  }
}

TEST_F(NmsSetup, EnterInAnEditRunsTheSameChecksAsOk) {
  TNMSSetupForm form(Context());
  form.show();
  // The edit's page must be in front before the edit can take the focus.
  form.NMSPageControl->setCurrentIndex(kParameterPage);
  QLineEdit* axes = form.Edit("AxesEdit");
  axes->setFocus();
  axes->setText("9");
  // The key goes to the edit and not to the form, so this also shows that the edit lets Enter
  // through to the dialog. The text "9" is refused and keeps the form open; "4" is accepted and
  // closes it.
  QTest::keyClick(axes, Qt::Key_Return);
  EXPECT_TRUE(form.isVisible());
  ASSERT_EQ(messages.shown.size(), 1u);
  axes->setText("4");
  QTest::keyClick(axes, Qt::Key_Return);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.result(), gui::mrOk);
  EXPECT_EQ(options.NmsOptions.Axes, "4");
}

TEST_F(NmsSetup, AutopilotDisablesTwoPagesAndStoresTheirTextsUncheckedButOnlyAsNumbers) {
  options.NMSRandomFile = "/data/kept.gph";
  TNMSSetupForm form(Context());
  form.AutopilotCheckBox->setChecked(true);
  EXPECT_TRUE(form.SpeedRadioGroup->isEnabled());
  EXPECT_FALSE(form.NMSPageControl->isTabEnabled(kParameterPage));
  EXPECT_FALSE(form.NMSPageControl->isTabEnabled(kOutputPage));
  EXPECT_TRUE(form.NMSPageControl->isTabEnabled(kDistancePage));
  // The group starts at 1, so the 0 found after OK must have come from this choice.
  form.SpeedRadioGroup->SetItemIndex(0);
  form.Edit("AxesEdit")->setText("9");             // out of range: stored unchecked
  form.Edit("MaxIterationsEdit")->setText("abc");  // not a number: the old value stays
  form.Edit("StableEdit")->setText("");            // blank: the old value stays
  form.CoordinatesRadioGroup->SetItemIndex(1);     // no file selected, not checked either
  EXPECT_EQ(fwgui::PressOk(form), gui::mrOk);
  // With autopilot off, the axes and the missing file would each have been refused with a message.
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(options.NmsOptions.NMSAutopilot, 1);
  EXPECT_EQ(options.NmsOptions.NMSSpeed, 0);
  EXPECT_EQ(options.NmsOptions.Axes, "9");
  EXPECT_EQ(options.NmsOptions.MaxIterations, "250");
  EXPECT_EQ(options.NmsOptions.NMSStable, "0.00001");
  EXPECT_EQ(options.NmsOptions.Coordinates, 1);
  // The file source is chosen without a file, and the old name stays. With the random source the
  // same empty selection clears it, as the test RandomSourceWithoutAFileEmptiesTheFileVariable
  // shows.
  EXPECT_EQ(options.NMSRandomFile, "/data/kept.gph");
}

TEST_F(NmsSetup, FileSourceNeedsASelectedFile) {
  history = {"/data/one.gph", "/data/two.gph"};
  TNMSSetupForm form(Context());
  form.show();
  ASSERT_EQ(form.GraphFileComboBox->count(), 2);
  EXPECT_EQ(form.GraphFileComboBox->itemText(1), "two.gph");
  // A filled history does not preselect an entry; otherwise the blank check below could not be
  // reached.
  EXPECT_EQ(form.GraphFileComboBox->currentIndex(), -1);
  form.CoordinatesRadioGroup->SetItemIndex(1);
  EXPECT_TRUE(form.GraphFileComboBox->isEnabled());
  // The form is still on its first page here, so the refusal has to switch to the parameter page
  // before it can focus the combo box.
  EXPECT_EQ(fwgui::PressOk(form), gui::mrNone);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0], "Entry is blank");
  EXPECT_EQ(form.NMSPageControl->currentWidget(), form.ParameterSetupTabSheet);
  EXPECT_EQ(form.focusWidget(), form.GraphFileComboBox);
  EXPECT_EQ(options.NmsOptions.Coordinates, 0);  // nothing written
}

TEST_F(NmsSetup, ChooseAddsTheFileAndSelectsIt) {
  NmsSetupContext c = Context();
  // Plays the part of the file dialog: it puts the new file at the front of the history, sets the
  // file variable, and returns true for a file chosen. It must be set before the form is built
  // from this context.
  c.chooseCoordinatesFile = [this] {
    history.insert(history.begin(), "/data/new.gph");
    options.NMSRandomFile = "/data/new.gph";
    return true;
  };
  history = {"/data/one.gph"};
  TNMSSetupForm form(c);
  form.CoordinatesRadioGroup->SetItemIndex(1);
  form.ChooseButton->click();
  // The form was built with one entry, so a count of two shows that the list is filled again after
  // the callback returns.
  ASSERT_EQ(form.GraphFileComboBox->count(), 2);
  EXPECT_EQ(form.GraphFileComboBox->currentText(), "new.gph");
  EXPECT_EQ(fwgui::PressOk(form), gui::mrOk);
  // The combo box shows the bare name, but the full path must be what the settings hold after OK.
  EXPECT_EQ(options.NMSRandomFile, "/data/new.gph");
  EXPECT_EQ(options.NmsOptions.Coordinates, 1);
}

TEST_F(NmsSetup, TheLastActivePageIsShownAgainAlsoAfterCancel) {
  {
    TNMSSetupForm form(Context());
    form.NMSPageControl->setCurrentIndex(kDistancePage);
    form.Button2->click();
  }
  // The second form gets the same page store through Context(), which is how the page outlives the
  // first form.
  TNMSSetupForm again(Context());
  EXPECT_EQ(again.NMSPageControl->currentIndex(), kDistancePage);
}

// ---- Random numbers -------------------------------------------------------------------

class RandomNumbers : public DialogTest {
 protected:
  // Each function in the script acts as the user of one dialog while the step under test runs, and
  // returns that dialog's result.
  fwgui::FakeDialogs dialogs;
};

TEST_F(RandomNumbers, SeedAndRunsAreCheckedOnlyWhileEnabled) {
  // With the randomization test on, the runs edit is enabled from the start, while the seed waits
  // for source 1.
  options.NmsOptions.NmsRandomizationTest = 1;
  dialogs.script.push_back([&](QDialog& d) {
    // The cast holds as long as the step opens a TRandomNumbersForm; a step that opened another
    // dialog would need another script.
    auto& f = static_cast<TRandomNumbersForm&>(d);
    EXPECT_EQ(f.windowTitle(), "NMS Random Numbers");
    EXPECT_EQ(f.HelpContext(), 4035);
    EXPECT_FALSE(f.SeedOneEdit->isEnabled());
    EXPECT_TRUE(f.RandomizationRunsEdit->isEnabled());
    f.SourceRadioGroup->SetItemIndex(1);
    EXPECT_TRUE(f.SeedOneEdit->isEnabled());
    // Three presses of OK: seed 0 is below 1 and is refused; seed 9999 is the upper limit and
    // passes, but 16000 runs are one too many; 15999 runs pass and the dialog closes. That gives
    // the two messages counted below.
    f.SeedOneEdit->setText("0");
    EXPECT_EQ(fwgui::PressOk(f), gui::mrNone);
    EXPECT_EQ(f.focusWidget(), f.SeedOneEdit);
    f.SeedOneEdit->setText("9999");
    f.RandomizationRunsEdit->setText("16000");
    EXPECT_EQ(fwgui::PressOk(f), gui::mrNone);
    EXPECT_EQ(f.focusWidget(), f.RandomizationRunsEdit);
    f.RandomizationRunsEdit->setText("15999");
    return fwgui::PressOk(f);
  });
  // The script runs inside this call, so the form is out of reach afterwards and what follows
  // looks at the messages and the settings.
  EXPECT_TRUE(RunRandomNumberStep(RandomAnalysis::Nms, Context(), dialogs));
  EXPECT_EQ(messages.shown.size(), 2u);
  EXPECT_EQ(messages.shown[0], "Value not in the range\n\n1 to 9999");
  EXPECT_EQ(messages.shown[1], "Value not in the range\n\n1 to 15999");
  EXPECT_EQ(options.NmsRandomOptions.RandomOption, 1);
  EXPECT_EQ(options.NmsRandomOptions.Seed, "9999");
  EXPECT_EQ(options.NmsOptions.NmsRandomizationRuns, "15999");
}

TEST_F(RandomNumbers, CancelKeepsEveryVariable) {
  const std::string before = OptionsText(options);
  dialogs.script.push_back([](QDialog& d) {
    auto& f = static_cast<TRandomNumbersForm&>(d);
    f.SourceRadioGroup->SetItemIndex(1);
    // A seed within the range, so it is the cancelling and not a refusal that keeps it out of the
    // settings.
    f.SeedOneEdit->setText("12");
    f.Button2->click();
    return d.result();
  });
  EXPECT_FALSE(RunRandomNumberStep(RandomAnalysis::Cca, Context(), dialogs));
  // The same form class serves this analysis too; its title follows the RandomAnalysis value.
  EXPECT_EQ(dialogs.titles.back(), "CCA Random Numbers");
  EXPECT_EQ(OptionsText(options), before);
}

// ---- Checks of the settings record, written as the engines read it -------------------

TEST_F(NmsSetup, TypedValuesReachTheOptionsFileInTheNmsRecords) {
  TNMSSetupForm form(Context());
  form.Edit("AxesEdit")->setText("3");
  form.Edit("StepLengthEdit")->setText(Local("0.5"));
  form.Edit("RealRunsEdit")->setText("20");
  form.DistanceRadioGroup->SetItemIndex(3);
  ASSERT_EQ(fwgui::PressOk(form), gui::mrOk);
  std::string text;
  ASSERT_TRUE(model::FormatOptionsFile(options, text));
  // A name and its value stand on successive lines. The closing line break is part of the search,
  // so 4 cannot match the start of 40. The radio index 3 set above is written as 3 + 1 = 4.
  EXPECT_NE(text.find("NmsDistance\r\n4\r\n"), std::string::npos);  // one-based for the engines
  // Typed with the locale's separator, but expected with a point in the file.
  EXPECT_NE(text.find("StepLength\r\n0.5\r\n"), std::string::npos);
  EXPECT_NE(text.find("NMSRealRuns\r\n20\r\n"), std::string::npos);
}

}  // namespace
}  // namespace fw::dialogs
