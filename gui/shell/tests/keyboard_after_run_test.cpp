// The keyboard around a run, on a real display with its window manager: after a run the
// main window's keys work again without a click, and while a run goes on with another
// program in front, the keys typed there stay there and never stop the run; the hints of a
// run that ended meanwhile wait for the program, and the next run shows its progress
// window with a Cancel that stops it. Only the X11
// run of these tests means anything (keyboard_x11.sh starts them under a virtual display
// with a window manager); elsewhere they skip.
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <filesystem>
#include <utility>

#include "fenwix/dialogs/message_forms.h"
#include "fenwix/dialogs/shell_forms.h"
#include "fenwix/model/shell_messages.h"
#include "fenwix/shell/engine_service.h"
#include "fenwix/shell/main_form.h"
#include "fenwix/shell/progress_form.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"
#include "main_window.h"

namespace {

using namespace fw::gui;
namespace fs = std::filesystem;

constexpr int kQuietMs = 600;  // past Qt's own grace for a focus that moves (400 ms)

// Lets events through until `done` holds, which the window manager brings about when it comes
// to it; whether it held before the hang limit.
template <class Done>
bool WaitFor(Done&& done) {
  return QTest::qWaitFor(std::forward<Done>(done), fwtest::kHangLimitMs);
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
    // On a busy machine the window manager may still be at it: a key it took is pressed again,
    // a counted number of times, each given a while to arrive.
    bool opened = false;
    for (int press = 0; press < 20 && !opened; ++press) {
      PressF7(*t.form);
      opened = QTest::qWaitFor([&] { return t.f.files.asked.size() > asked; }, 3000);
    }
    EXPECT_TRUE(opened) << "F7 did not open the matrix dialog";
  }
}

// Another program: a window with a line to type into, started as a second process of this
// test binary with FW_FOCUS_HOLDER naming the file it leaves what it got in. It ends when
// "END" is typed, or after a while.
TEST(KeyboardAfterRun, FocusHolder) {
  const QByteArray out = qgetenv("FW_FOCUS_HOLDER");
  if (out.isEmpty()) GTEST_SKIP() << "the other program of KeysTypedElsewhereNeverStopARun";
  fwgui::App();
  QLineEdit line;
  line.setWindowTitle(QStringLiteral("Focus holder"));
  line.resize(400, 60);
  line.move(700, 500);
  line.show();
  line.activateWindow();
  const bool ended = QTest::qWaitFor(
      [&line] { return line.text().contains(QStringLiteral("END")); }, fwtest::kHangLimitMs);
  EXPECT_TRUE(ended) << "the keys typed never reached the focus holder";
  QFile file(QString::fromLocal8Bit(out));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(line.text().toUtf8());
}

// Runs xdotool with these arguments and waits for it; its output.
QString Xdotool(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral("xdotool"), args);
  p.waitForFinished(fwtest::kHangLimitMs);
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The other program of the tests below (FocusHolder), in front with the keyboard once the
// user has clicked into it.
struct OtherProgram {
  fwtest::TempDir dir;
  QString typedFile = QString::fromStdString((dir / "typed.txt").string());
  QProcess process;

  QString window;

  // Starts it and clicks into it; false, with the reason, when it did not get the keyboard.
  bool StartAndClickInto(std::string& why) { return Start(why) && ClickInto(why); }

  // Starts it and waits for its window; false, with the reason, when none came.
  bool Start(std::string& why) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FW_FOCUS_HOLDER"), typedFile);
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(QString::fromStdString(dir.path().string()));
    process.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_filter=KeyboardAfterRun.FocusHolder")});
    if (!process.waitForStarted()) return why = "it did not start", false;
    WaitFor([this] {
      QTest::qWait(100);
      window = Xdotool({QStringLiteral("search"), QStringLiteral("--name"),
                        QStringLiteral("^Focus holder$")})
                   .section(QLatin1Char('\n'), 0, 0);
      return !window.isEmpty();
    });
    if (window.isEmpty())
      return why = "it did not show: " + process.readAllStandardError().toStdString(), false;
    return true;
  }

  // Clicks into its window; false, with the reason, when it did not get the keyboard.
  bool ClickInto(std::string& why) {
    // The program's window may lie over it: the user brings it up (its taskbar entry, say)
    // before clicking into it.
    Xdotool({QStringLiteral("windowraise"), window});
    Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("40"),
             QStringLiteral("20"), QStringLiteral("click"), QStringLiteral("1")});
    if (!WaitFor([&] {
          return QGuiApplication::applicationState() != Qt::ApplicationActive && InFront();
        }))
      return why = "it did not get the keyboard", false;
    return true;
  }
  static bool InFront() {
    return Xdotool({QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")}) ==
           QStringLiteral("Focus holder");
  }
  // Ends it with "END" typed and returns everything it got.
  QString Typed() {
    Xdotool({QStringLiteral("type"), QStringLiteral("END")});
    if (!process.waitForFinished(fwtest::kHangLimitMs)) return QStringLiteral("(it did not end)");
    QFile file(typedFile);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }
};

// A run whose progress window keeps coming (the engine's captions and gauge, every 20 ms)
// while the user works in another program and types spaces and Enters there: the program
// does not come to the front, no key reaches it, the run is not stopped, and the other
// program got every key.
TEST(KeyboardAfterRun, KeysTypedElsewhereNeverStopARun) {
  fwgui::App();
  if (QGuiApplication::platformName() != QStringLiteral("xcb"))
    GTEST_SKIP() << "needs an X display with a window manager (keyboard_x11.sh)";
  ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
      << "xdotool is missing (scripts/install-deps.sh installs it)";
  fwgui::MainWindow t({.size = {900, 600}});
  ASSERT_TRUE(t.Start());
  fwgui::TMainFormTestAccess::Settings(*t.form).MainOptions.SuppressOpeningMsg = true;
  t.Open(ChildKind::Main, "gradients.wk1");
  t.form->activateWindow();
  ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == t.form.get(); }));

  TProgressForm progress;
  fwgui::TMainFormTestAccess::SetRunBusy(*t.form, true);
  progress.Start();
  bool stopped = false;
  int step = 0;
  const auto engine = [&] {  // one stretch of the engine's work
    stopped = progress.Update(step % 10 == 0 ? "Counting" : "Counting on") || stopped;
    stopped = progress.Gauge(step % 1000) || stopped;
    ++step;
  };
  QTimer work;
  QObject::connect(&work, &QTimer::timeout, engine);
  work.start(20);
  ASSERT_TRUE(WaitFor([&] { return progress.isVisible(); }));

  // The user turns to another program.
  OtherProgram other;
  std::string why;
  ASSERT_TRUE(other.StartAndClickInto(why)) << why;

  // Typing there for a while, the run going on.
  const QString typed = QStringLiteral("ab cd ");
  for (int burst = 0; burst < 4; ++burst) {
    QTest::qWait(300);
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), typed});
    Xdotool({QStringLiteral("key"), QStringLiteral("space"), QStringLiteral("Return")});
    EXPECT_FALSE(stopped) << "burst " << burst;
    EXPECT_TRUE(OtherProgram::InFront()) << "burst " << burst;
  }
  QTest::qWait(kQuietMs);
  EXPECT_FALSE(stopped);
  EXPECT_FALSE(progress.Cancelled());
  EXPECT_NE(QGuiApplication::applicationState(), Qt::ApplicationActive);
  work.stop();
  progress.Finish();
  fwgui::TMainFormTestAccess::SetRunBusy(*t.form, false);

  // QLineEdit keeps one line: Return types nothing, the spaces and letters all arrived.
  EXPECT_EQ(other.Typed().toStdString(), "ab cd  ab cd  ab cd  ab cd  END");
}

// A run that ends while the user works in another program leaves the keyboard there.
TEST(KeyboardAfterRun, ARunEndingWhileAnotherProgramIsInFrontLeavesItTheKeyboard) {
  fwgui::App();
  if (QGuiApplication::platformName() != QStringLiteral("xcb"))
    GTEST_SKIP() << "needs an X display with a window manager (keyboard_x11.sh)";
  const fwtest::TestProgramDir program;
  fwgui::MainWindow t({.programDir = program.path(), .engines = true, .size = {900, 600}});
  ASSERT_TRUE(t.Start());
  fwgui::TMainFormTestAccess::Settings(*t.form).MainOptions.SuppressOpeningMsg = true;
  t.Open(ChildKind::Main, "gradients.wk1");
  t.form->activateWindow();
  ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == t.form.get(); }));
  OtherProgram other;
  std::string why;
  ASSERT_TRUE(other.StartAndClickInto(why)) << why;
  fw::model::RunRequest request;
  request.name = "TESTENG";
  t.form->DoFunction(request);
  EXPECT_NE(t.form->Window(ChildKind::Result), nullptr);  // the run went through
  QTest::qWait(kQuietMs);
  EXPECT_TRUE(OtherProgram::InFront());
  Xdotool({QStringLiteral("type"), QStringLiteral("xy")});
  EXPECT_EQ(other.Typed().toStdString(), "xyEND");
}

// What a hint or a new-matrix question met as it came up.
struct HintSeen {
  QString name;
  bool whileElsewhere = false;  // another program was in front
  bool maximised = false;       // a hint's window filled the main window
  bool tookKeyboard = false;    // it had the keyboard before it was answered
};

// Runs that end while the user types in another program: PCA (PRINAX, with the ordination
// hint), then NMS after the save questions of the PCA's windows (the user answers them and
// turns to the other program while NMS runs), then a transposition whose new matrix is
// offered. No hint or question comes up there, every key typed there stays there and no
// preference changes; each comes when the user is back in the program, a hint over its
// window maximised, each with the keyboard, and the finished run's progress window stays
// hidden.
TEST(KeyboardAfterRun, HintsWaitForTheProgram) {
  fwgui::App();
  if (QGuiApplication::platformName() != QStringLiteral("xcb"))
    GTEST_SKIP() << "needs an X display with a window manager (keyboard_x11.sh)";
  ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
      << "xdotool is missing (scripts/install-deps.sh installs it)";
  fwgui::MainWindow t({.programDir = fwtest::programDir(), .engines = true, .size = {900, 600}});
  ASSERT_TRUE(t.Start());
  fw::model::TMainOptions& prefs = fwgui::TMainFormTestAccess::Settings(*t.form).MainOptions;
  prefs.SuppressOpeningMsg = true;
  prefs.SuppressOrdGraphMsg = prefs.SuppressStressGraphMsg = false;
  fw::model::AnalysisOptions& options = fwgui::TMainFormTestAccess::Options(*t.form);
  options.Description = "Keyboard after a run";
  options.NmsOptions.NMSRealRuns = "3";
  options.NmsOptions.NMSStepDown = 1;
  options.NmsOptions.NMSGraphCol = 1;
  t.Open(ChildKind::Main, "gradients.wk1");
  t.form->activateWindow();
  ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == t.form.get(); }));

  const QString ask = QStringLiteral("TAskUseTempForm");
  const auto waits = [&ask](const QDialog& d) {
    return d.objectName().endsWith(QStringLiteral("GraphMsgForm")) || d.objectName() == ask;
  };
  // The setup dialogs take OK at once and the save questions Discard, the last of them
  // once the user has turned to the other program. A hint or new-matrix question is shown
  // for real until it has had its chance of the keyboard, then answered with a click on
  // OK. Shown while another program is in front, the user types on there meanwhile.
  const QString typing = QStringLiteral(" ab");
  QString typedElsewhere;
  std::vector<HintSeen> hints;
  OtherProgram* other = nullptr;
  int questionsLeft = 0;
  std::string clickWhy;
  const auto answer = [&](QDialog& d) -> int {
    if (d.windowTitle().endsWith(QString::fromLatin1(fw::model::msg::kNotSavedSuffix))) {
      if (--questionsLeft == 0 && !other->ClickInto(clickWhy)) ADD_FAILURE() << clickWhy;
      return mrDiscard;
    }
    if (!waits(d)) return fwgui::PressOk(d);
    HintSeen seen{d.objectName(), OtherProgram::InFront()};
    if (seen.name != ask) {
      const ChildKind explains =
          seen.name == QStringLiteral("TOrdGraphMsgForm") ? ChildKind::Row : ChildKind::Result;
      seen.maximised = t.form->Window(explains) && t.form->Window(explains)->isMaximized();
    }
    QTimer::singleShot(0, &d, [&] {
      seen.tookKeyboard = WaitFor([&] { return QApplication::activeWindow() == &d; });
      if (seen.whileElsewhere) {
        Xdotool({QStringLiteral("type"), typing});
        typedElsewhere += typing;
      }
      QTest::qWait(kQuietMs);
      if (!d.isVisible()) return;
      if (auto* hint = qobject_cast<fw::dialogs::THintForm*>(&d)) hint->Button1->click();
      if (auto* use = qobject_cast<fw::dialogs::TAskUseTempForm*>(&d)) use->Button1->click();
    });
    const int result = d.exec();
    hints.push_back(seen);
    return result;
  };

  struct Run {
    const char* item;
    int questions;  // the save questions of the last run's windows
    std::vector<QString> expected;
  };
  const Run runs[] = {
      {"PCA", 0, {QStringLiteral("TOrdGraphMsgForm")}},
      {"NMS", 3, {QStringLiteral("TStressGraphMsgForm"), QStringLiteral("TOrdGraphMsgForm")}},
      {"TransposeMain", 1, {ask}},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.item);
    OtherProgram elsewhere;
    other = &elsewhere;
    std::string why;
    ASSERT_TRUE(run.questions == 0 ? elsewhere.StartAndClickInto(why) : elsewhere.Start(why))
        << why;
    if (run.questions > 0) {  // the user chooses the item in the program
      Xdotool({QStringLiteral("windowactivate"), QString::number(t.form->winId())});
      ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == t.form.get(); }));
    }
    questionsLeft = run.questions;
    hints.clear();
    typedElsewhere.clear();
    for (int i = 0; i < 12; ++i) t.f.dialogs.script.push_back(answer);
    t.form->UpdateMenus();
    const fs::path report = t.work / fw::files::kResult;
    const auto reportNow = [&report] {
      return fs::exists(report) ? fwtest::readFile(report) : std::string();
    };
    const std::string resultBefore = reportNow();
    t.form->MenuItem(QString::fromLatin1(run.item))->trigger();
    EXPECT_EQ(questionsLeft, 0) << "a save question was not asked";
    EXPECT_NE(reportNow(), resultBefore) << "the run did not go through";

    // The user goes on typing in the other program after the run has ended.
    QTest::qWait(kQuietMs);
    Xdotool({QStringLiteral("type"), typing});
    typedElsewhere += typing;
    QTest::qWait(kQuietMs);
    EXPECT_TRUE(OtherProgram::InFront());
    EXPECT_TRUE(hints.empty()) << "a hint or question came up over the other program";
    EXPECT_FALSE(t.engines->Progress().isVisible());
    EXPECT_EQ(elsewhere.Typed(), typedElsewhere + QStringLiteral("END"));
    EXPECT_FALSE(prefs.SuppressOrdGraphMsg);
    EXPECT_FALSE(prefs.SuppressStressGraphMsg);

    // Back in the program: they come, in order, a hint over its window maximised.
    Xdotool({QStringLiteral("windowactivate"), QString::number(t.form->winId())});
    EXPECT_TRUE(WaitFor([&] { return hints.size() >= run.expected.size(); }));
    QTest::qWait(kQuietMs);
    t.f.dialogs.script.clear();
    ASSERT_EQ(hints.size(), run.expected.size());
    for (std::size_t i = 0; i < hints.size(); ++i) {
      SCOPED_TRACE(hints[i].name.toStdString());
      EXPECT_EQ(hints[i].name, run.expected[i]);
      EXPECT_FALSE(hints[i].whileElsewhere);
      EXPECT_EQ(hints[i].maximised, hints[i].name != ask);
      EXPECT_TRUE(hints[i].tookKeyboard);
    }
    EXPECT_FALSE(t.form->Window(ChildKind::Row)->isMaximized());
    EXPECT_FALSE(t.engines->Progress().isVisible()) << "the finished run's window came back";
    EXPECT_FALSE(prefs.SuppressOrdGraphMsg);
    EXPECT_FALSE(prefs.SuppressStressGraphMsg);
  }
  // The transposed matrix was taken as the new Main matrix.
  EXPECT_EQ(fs::path(t.form->Child(ChildKind::Main).FileName).filename(), fw::files::kWork);
  for (ChildKind k : kAllChildKinds)
    fwgui::TMainFormTestAccess::Record(*t.form, k).Temporary = false;
}

}  // namespace
