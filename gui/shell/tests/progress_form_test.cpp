// The progress window on its own: it shows only while the program is the active
// application, a finished run's window never comes back, no key but Escape stops a
// run, even once the window has the keyboard, and a burst of captions passes the event
// loop at the gauge's pace, the newest caption shown at each pass and before a message.
#include "fenwix/shell/progress_form.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <cstdint>
#include <string>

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

// A randomization test of 999 runs as DIRGRAD sends it, a caption and a bar position a
// millisecond apart: the event loop passes once an interval (40 ms), not once a caption (a
// repaint each made such a test take a hundred times its engine's time), with the newest
// caption and bar in place at every pass; a click waiting in the queue is answered within
// the interval; the last caption is the window's before a message of the run and at its end.
TEST(ProgressForm, ABurstOfCaptionsPassesTheEventLoopAtTheGaugesPace) {
  fwgui::App();
  TProgressForm form;
  form.ProgramActiveProbe = [] { return true; };
  std::int64_t now = 0;
  form.ClockMs = [&now] { return now; };
  QString newest;
  int newestBar = 0, passes = 0, stale = 0;
  QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance();
  ASSERT_NE(loop, nullptr);
  const QMetaObject::Connection counting =
      QObject::connect(loop, &QAbstractEventDispatcher::awake, [&] {
        ++passes;
        if (form.MessageLabel->text() != newest || form.ProgressBar->value() != newestBar) ++stale;
      });

  form.Start();
  constexpr int kCaptions = 1000, kIntervalMs = 40;
  for (int i = 1; i <= kCaptions; ++i, ++now) {
    const std::string caption = "Calculating axis 3.    Run " + std::to_string(i) + " of 999";
    newest = QString::fromStdString(caption);
    EXPECT_FALSE(form.Update(caption.c_str())) << i;
    newestBar = i;
    EXPECT_FALSE(form.Gauge(i)) << i;
  }
  QObject::disconnect(counting);
  // The first call passes at once, then one a 40 ms: at 0, 40, ..., 960.
  EXPECT_EQ(passes, kCaptions / kIntervalMs);
  EXPECT_EQ(stale, 0);
  EXPECT_EQ(form.MessageLabel->text(), QStringLiteral("Calculating axis 3.    Run 961 of 999"));

  // A click of Cancel waits in the queue from a millisecond after a pass: the engine hears
  // of it at the next pass, 39 ms on.
  EXPECT_FALSE(form.Update("Shuffling rows..."));  // at 1000 ms, a pass
  ++now;
  QMetaObject::invokeMethod(form.CancelButton, &QPushButton::click, Qt::QueuedConnection);
  int calls = 0;
  for (; calls < 10 * kIntervalMs && !form.Update("Shuffling rows..."); ++calls) ++now;
  EXPECT_EQ(calls, kIntervalMs - 1);

  // Before a message of the run the window holds the newest caption and bar, and the run's
  // next caption brings it back at once.
  form.Update("Writing results.");
  form.Gauge(1000);
  form.PutAway();
  EXPECT_EQ(form.MessageLabel->text(), QStringLiteral("Writing results."));
  EXPECT_EQ(form.ProgressBar->value(), 1000);
  passes = 0;
  const QMetaObject::Connection again =
      QObject::connect(loop, &QAbstractEventDispatcher::awake, [&] { ++passes; });
  form.Update("Calculating axis 1.");
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(passes, 1);
  QObject::disconnect(again);
  EXPECT_EQ(form.MessageLabel->text(), QStringLiteral("Calculating axis 1."));
  // So does the end of the run.
  form.Update("Done.");
  form.Finish();
  EXPECT_EQ(form.MessageLabel->text(), QStringLiteral("Done."));
}

}  // namespace
