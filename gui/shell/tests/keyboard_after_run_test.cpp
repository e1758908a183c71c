// The keyboard after a run, on a real display with its window manager: the progress window
// has held the keyboard while the engine ran and is gone; the main window's keys work again
// without a click. Only the X11 run of this test means anything (keyboard_x11.sh starts it
// under a virtual display with a window manager); elsewhere it skips.
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>

#include "fenwix/shell/engine_service.h"
#include "fenwix/shell/main_form.h"
#include "fenwix/shell/progress_form.h"
#include "fw_test.h"
#include "main_window.h"

namespace {

using namespace fw::gui;

constexpr int kSettleMs = 3000;  // far more than a window manager takes to move the keyboard
constexpr int kQuietMs = 600;    // past Qt's own grace for a focus that moves (400 ms)

// Lets events through until `done` holds or the time is up; whether it held.
template <class Done>
bool WaitFor(Done&& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < kSettleMs) QTest::qWait(20);
  return done();
}

// F7 as the user presses it: through the X server when xdotool is there, else into the
// window system's queue of the program's window, which is the path a real key takes in Qt.
void PressF7(QWidget& window) {
  const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
  if (!xdotool.isEmpty()) {
    QProcess::execute(xdotool, {QStringLiteral("key"), QStringLiteral("F7")});
    return;
  }
  QTest::keyClick(window.windowHandle(), Qt::Key_F7);
}

TEST(KeyboardAfterRun, F7OpensTheMatrixDialogAfterARunWithoutAMessage) {
  fwgui::App();
  if (QGuiApplication::platformName() != QStringLiteral("xcb"))
    GTEST_SKIP() << "needs an X display with a window manager (keyboard_x11.sh)";
  const fwtest::TestProgramDir program;  // the test engine beside the real gauge library
  fwgui::MainWindow t({.programDir = program.path(), .engines = true, .size = {1000, 700}});
  ASSERT_TRUE(t.Start());
  fwgui::TMainFormTestAccess::Settings(*t.form).MainOptions.SuppressOpeningMsg = true;
  t.Open(ChildKind::Main, "gradients.wk1");
  t.form->activateWindow();
  ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == t.form.get(); }));

  for (int run = 1; run <= 3; ++run) {
    SCOPED_TRACE(run);
    fw::model::RunRequest request;
    request.name = "TESTENG";
    t.form->DoFunction(request);
    ASSERT_NE(t.form->Window(ChildKind::Result), nullptr);
    EXPECT_TRUE(t.f.messages.shown.empty());

    const std::size_t asked = t.f.files.asked.size();
    EXPECT_TRUE(WaitFor([&] { return QApplication::activeWindow() == t.form.get(); }))
        << "active: "
        << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className()
                                         : "none");
    QTest::qWait(kQuietMs);  // whatever the window manager still does, it has done
    PressF7(*t.form);
    EXPECT_TRUE(WaitFor([&] { return t.f.files.asked.size() > asked; }))
        << "F7 did not open the matrix dialog";
  }
}

}  // namespace
