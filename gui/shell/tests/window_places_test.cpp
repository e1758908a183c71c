// Where the windows go: Window > Cascade inside the main window, and the top-level windows'
// places kept in the settings file from one start to the next and put back on the screen.
#include "fenwix/shell/window_places.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <filesystem>

#include "fenwix/model/ini_file.h"
#include "fenwix/shell/graph_windows.h"
#include "fenwix/shell/main_form.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"
#include "gui_fakes.h"
#include "main_window.h"

namespace {

using namespace fw::gui;
namespace fs = std::filesystem;

TEST(Cascade, StacksTheWindowsAtAUsableSizeWithEveryTitleBarShowing) {
  fwgui::MainWindow w{{.size = {1000, 700}}};
  ASSERT_TRUE(w.Start());
  fwtest::writeFile(w.work / "notes.txt", "line\r\n");
  w.Open(ChildKind::Main, "gradients.wk1");
  w.Open(ChildKind::Second, "gradients.wk1");
  w.Open(ChildKind::Result, "notes.txt");
  ASSERT_NE(w.form->Window(ChildKind::Result), nullptr);
  // Lets the pending show and layout events run first, so that the cascade works on windows that
  // already have their real sizes; the second call below does the same for the cascade's own
  // results.
  QApplication::processEvents();
  w.form->MenuItem(QStringLiteral("Cascade1"))->trigger();
  QApplication::processEvents();

  auto* area = w.form->findChild<QMdiArea*>();
  // Subwindow geometry is relative to the viewport, so the area to stay inside starts at (0, 0)
  // whatever the viewport's place in the main window.
  const QRect client(QPoint(0, 0), area->viewport()->size());
  // Back to front: Result, Second, Main.
  const std::vector<QMdiSubWindow*> stack{w.form->Window(ChildKind::Result),
                                          w.form->Window(ChildKind::Second),
                                          w.form->Window(ChildKind::Main)};
  // The expected stack is the reverse of the opening order: the window opened first ends in front.
  // The front window is two steps in from the back one, so the common size has to leave room for
  // both steps and still be at least half the client area each way.
  for (std::size_t i = 0; i < stack.size(); ++i) {
    SCOPED_TRACE(stack[i]->windowTitle().toStdString());
    const QRect g = stack[i]->geometry();
    EXPECT_TRUE(client.contains(g))
        << g.x() << "," << g.y() << " " << g.width() << "x" << g.height();
    EXPECT_GE(g.width(), stack[i]->minimumSizeHint().width());
    EXPECT_GE(g.height(), stack[i]->minimumSizeHint().height());
    EXPECT_GE(g.width(), client.width() / 2);
    EXPECT_GE(g.height(), client.height() / 2);
    EXPECT_EQ(g.size(), stack.front()->size());
    // Each one a title bar lower and further right than the one behind it.
    if (i > 0) {
      // The inner widget's y inside its subwindow is the height of the title bar with the top
      // frame, and the same distance is expected sideways. With y = 30, a back window at (0, 0)
      // puts the next ones at (30, 30) and (60, 60).
      const int step = stack[0]->widget()->y();
      EXPECT_EQ(g.topLeft(), stack[i - 1]->geometry().topLeft() + QPoint(step, step));
    }
  }
  // StackingOrder lists the topmost window last.
  EXPECT_EQ(area->subWindowList(QMdiArea::StackingOrder).back(), stack.back());
}

// One start and ordinary exit of the program in `folder`.
void StartAndExit(const fs::path& folder) {
  fwgui::Fakes f;
  TMainForm form(f.services(), MainFormOptions{folder.string(), {}});
  form.show();
  ASSERT_TRUE(form.FormShow());
  QApplication::processEvents();
  form.close();
  QApplication::processEvents();
}

// The arguments run left, top, width, height, while the keys are written size first. Each result
// carries its own options section, so joining two results repeats that section.
std::string IniWith(const std::string& section, int left, int top, int width, int height) {
  return "[FENWIX Options]\r\nSuppressOpeningMsg=1\r\n[" + section +
         "]\r\nWindowState=0\r\nWidth=" + std::to_string(width) +
         "\r\nHeight=" + std::to_string(height) + "\r\nTop=" + std::to_string(top) +
         "\r\nLeft=" + std::to_string(left) + "\r\n";
}

TEST(WindowPlaces, TheMainWindowsPlaceStaysTheSameOverStartsAndExits) {
  fwgui::App();
  fwtest::TempDir work;
  fwtest::writeFile(work / fw::files::kIni, IniWith("FENWIX", 50, 60, 600, 400));
  // Each start reads what the exit before it left in the file, so a small mismatch between saving
  // and restoring adds up. A window restored 30 pixels too low would give Top 90, then 120,
  // instead of 60.
  for (int start = 1; start <= 3; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    StartAndExit(work.path());
    const auto ini = fw::model::IniFile::load(work / fw::files::kIni);
    // The default of -1 differs from each expected value, so a missing key fails the check too.
    EXPECT_EQ(ini.readInteger("FENWIX", "Left", -1), 50);
    EXPECT_EQ(ini.readInteger("FENWIX", "Top", -1), 60);
    EXPECT_EQ(ini.readInteger("FENWIX", "Width", -1), 600);
    EXPECT_EQ(ini.readInteger("FENWIX", "Height", -1), 400);
  }
}

TEST(WindowPlaces, AWindowStoredOffTheScreenComesBackWhollyOnIt) {
  // The application object has to exist before primaryScreen() is asked for.
  fwgui::App();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  struct Case {
    const char* what;
    int left, top, width, height;
  };
  // Places are worked out from the real screen, so the cases hold at whatever size the test runs
  // on. QRect's bottom() is top + height - 1: on a screen 1000 high from 0, the third case starts
  // at 849 and ends at 1148, 149 rows too low. The last case cannot be cured by moving alone; the
  // window must shrink.
  const Case cases[] = {
      {"right of and below the screen", screen.right() + 200, screen.bottom() + 100, 400, 300},
      {"left of and above the screen", -2000, -900, 400, 300},
      {"its bottom edge below the screen", 100, screen.bottom() - 150, 400, 300},
      {"larger than the screen", 0, 0, screen.width() + 500, screen.height() + 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fwtest::TempDir work;
    // The main window and the graph window get the same stored place, each under its own section.
    fwtest::writeFile(work / fw::files::kIni,
                      IniWith("FENWIX", c.left, c.top, c.width, c.height) +
                          IniWith("Graphing Window", c.left, c.top, c.width, c.height));
    fwgui::Fakes f;
    TMainForm form(f.services(), MainFormOptions{work.path().string(), {}});
    const GraphWindows graphs(form);
    form.show();
    ASSERT_TRUE(form.FormShow());
    QApplication::processEvents();
    // frameGeometry() includes the title bar and borders, so a window whose contents fit but whose
    // title bar is cut off still fails.
    EXPECT_TRUE(screen.contains(form.frameGeometry()))
        << form.frameGeometry().x() << "," << form.frameGeometry().y() << " "
        << form.frameGeometry().width() << "x" << form.frameGeometry().height();
    QWidget* graph = graphs[0];
    graph->show();
    QApplication::processEvents();
    EXPECT_TRUE(screen.contains(graph->frameGeometry()))
        << graph->frameGeometry().x() << "," << graph->frameGeometry().y() << " "
        << graph->frameGeometry().width() << "x" << graph->frameGeometry().height();
    graph->hide();
    form.close();
    QApplication::processEvents();
  }
}

TEST(WindowPlaces, FitOnScreenTakesTheScreenMostOfTheWindowIsOn) {
  // The second screen stands to the right of the first and is 200 lower in height, so the bottom
  // limit depends on which screen is chosen.
  const QList<QRect> screens{QRect(0, 0, 1600, 1000), QRect(1600, 0, 1280, 800)};
  struct Case {
    QRect frame, fitted;
  };
  // Overlap counts by area. The second case has 400 columns on each screen, but 500 rows on the
  // first against 300 on the second, so the first wins and the corner moves to 1600 - 800 = 800
  // and 1000 - 600 = 400. In the last case the size is cut to the screen's 1280 x 800, which
  // leaves its top left corner as the only place.
  const Case cases[] = {
      {QRect(100, 100, 800, 600), QRect(100, 100, 800, 600)},     // already on the first
      {QRect(1200, 500, 800, 600), QRect(800, 400, 800, 600)},    // mostly on the first
      {QRect(1500, 100, 800, 600), QRect(1600, 100, 800, 600)},   // mostly on the second
      {QRect(1700, 300, 800, 600), QRect(1700, 200, 800, 600)},   // below the second's bottom
      {QRect(5000, 5000, 300, 200), QRect(1300, 800, 300, 200)},  // on neither: the first
      {QRect(1650, -50, 2000, 900), QRect(1600, 0, 1280, 800)},   // larger than its screen
  };
  for (const Case& c : cases)
    EXPECT_EQ(FitOnScreen(c.frame, screens), c.fitted) << c.frame.x() << "," << c.frame.y();
}

}  // namespace
