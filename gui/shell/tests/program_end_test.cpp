// A signal to end the program while work is under way that holds it (a run with its messages
// and questions): the program ends only once the work has ended, the dialog up then and every
// dialog shown after close as their Cancel closes them, and the progress window's gauge says
// cancel; without such work the program ends at once.
#include "fenwix/shell/program_end.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <csignal>
#include <vector>

#include "fenwix/shell/progress_form.h"
#include "fw_test.h"
#include "main_window.h"

namespace {

using namespace fw::gui;

// A dialog run modally; a broken program's would stay up, which the bound ends.
int RunModal(QDialog& dialog) {
  dialog.setModal(true);
  QTimer bound;  // only a dialog that never closed meets it
  bound.setSingleShot(true);
  QObject::connect(&bound, &QTimer::timeout, &dialog, [&dialog] { dialog.done(-1); });
  bound.start(60000);
  return dialog.exec();
}

TEST(ProgramEnd, ASignalDuringHeldWorkCancelsItsDialogsAndEndsTheProgramWhenItEnds) {
  fwgui::App();
  std::vector<int> ended;
  SetEndForTests([&ended](int signal) { ended.push_back(signal); });
  {
    const EndingHold run;
    TProgressForm progress;
    progress.Start();
    EXPECT_FALSE(progress.Gauge(100));
    QDialog message;  // the run's message, up as the signal comes
    QTimer::singleShot(0, &message, [] { EndOnSignal(SIGTERM); });
    EXPECT_EQ(RunModal(message), QDialog::Rejected);
    EXPECT_TRUE(ended.empty()) << "ended while the run still held its files";
    EXPECT_TRUE(EndingWanted());
    EXPECT_TRUE(progress.Gauge(200)) << "the gauge did not say cancel";
    QDialog question;  // the run's next question
    EXPECT_EQ(RunModal(question), QDialog::Rejected);
    {
      const EndingHold nested;  // an export within the run, say
    }
    EXPECT_TRUE(ended.empty());
    progress.Finish();
  }
  EXPECT_EQ(ended, std::vector<int>{SIGTERM});
  EXPECT_FALSE(EndingWanted());

  ended.clear();
  EndOnSignal(SIGHUP);  // nothing held: at once
  EXPECT_EQ(ended, std::vector<int>{SIGHUP});
  SetEndForTests({});
}

}  // namespace
