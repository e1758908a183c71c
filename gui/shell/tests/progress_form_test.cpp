// The progress window on its own: it shows only while the program is the active
// application, a finished run's window never comes back, and no key but Escape stops a
// run, even once the window has the keyboard.
#include "fenwix/shell/progress_form.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "fw_test.h"
#include "main_window.h"

namespace {

using fw::gui::TProgressForm;

// A key as the user types it: to the widget with the keyboard, else to the window.
void Type(TProgressForm& form, Qt::Key key) {
  QWidget* to = QApplication::focusWidget();
  QTest::keyClick(to ? to : static_cast<QWidget*>(&form), key);
}

TEST(ProgressForm, ShowsOnlyWhileTheProgramIsActive) {
  fwgui::App();
  TProgressForm form;
  bool active = false;
  form.ProgramActiveProbe = [&active] { return active; };
  form.Start();
  EXPECT_FALSE(form.Update("Reading main matrix..."));
  EXPECT_FALSE(form.isVisible());
  EXPECT_FALSE(form.Gauge(500));
  EXPECT_FALSE(form.isVisible());
  active = true;
  form.Gauge(600);  // back in the program: the next call of the run brings it up
  EXPECT_TRUE(form.isVisible());
  form.hide();  // the main window hides it when another program becomes active
  active = false;
  form.Update("Counting");
  form.Gauge(700);
  EXPECT_FALSE(form.isVisible());
  form.Finish();
}

TEST(ProgressForm, CancelIsNeitherDefaultNorFocusedAndOnlyEscapeOrAClickStops) {
  fwgui::App();
  TProgressForm form;
  form.ProgramActiveProbe = [] { return true; };
  EXPECT_TRUE(form.testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_FALSE(form.CancelButton->autoDefault());
  EXPECT_FALSE(form.CancelButton->isDefault());
  EXPECT_EQ(form.CancelButton->focusPolicy(), Qt::NoFocus);

  form.Start();
  form.Update("Counting");
  ASSERT_TRUE(form.isVisible());
  // Even when the window has been given the keyboard (a click on its frame), space and
  // Enter press nothing.
  form.activateWindow();
  QApplication::processEvents();
  EXPECT_NE(QApplication::focusWidget(), form.CancelButton);
  for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter, Qt::Key_A}) {
    Type(form, key);
    EXPECT_FALSE(form.Cancelled()) << "key " << key;
    EXPECT_FALSE(form.Gauge(100)) << "key " << key;
  }
  Type(form, Qt::Key_Escape);
  EXPECT_TRUE(form.Cancelled());
  form.Finish();

  form.Start();
  form.Update("Counting");
  EXPECT_FALSE(form.Cancelled());
  QTest::mouseClick(form.CancelButton, Qt::LeftButton);
  EXPECT_TRUE(form.Gauge(200));
  form.Finish();
}

// The program's activation brings back the window of a run that goes on, never that of a
// run put out of the way of its message or of a finished run; the next run's first
// caption shows its own window, whose Cancel stops it.
TEST(ProgressForm, ActivationBringsBackOnlyTheWindowOfARunThatGoesOn) {
  fwgui::App();
  TProgressForm form;
  bool active = true;
  form.ProgramActiveProbe = [&active] { return active; };
  form.ProgramActivated();  // no run yet
  EXPECT_FALSE(form.isVisible());
  form.Start();
  form.ProgramActivated();  // nothing shown by the run yet
  EXPECT_FALSE(form.isVisible());
  form.Update("Reading main matrix...");
  ASSERT_TRUE(form.isVisible());
  form.hide();  // another program became active
  form.ProgramActivated();
  EXPECT_TRUE(form.isVisible());
  form.PutAway();  // an error box of the run
  form.ProgramActivated();
  EXPECT_FALSE(form.isVisible());
  form.Gauge(900);  // the run goes on
  EXPECT_TRUE(form.isVisible());
  form.Update("Writing results.");
  form.Finish();
  form.ProgramActivated();
  EXPECT_FALSE(form.isVisible());

  form.show();  // as a stale window that something brought back
  form.Start();
  form.Update("Reading main matrix...");
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.MessageLabel->text(), QStringLiteral("Reading main matrix..."));
  QTest::mouseClick(form.CancelButton, Qt::LeftButton);
  EXPECT_TRUE(form.Gauge(100));
  form.Finish();
}

}  // namespace
