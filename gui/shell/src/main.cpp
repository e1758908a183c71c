// The program's entry: the application title, the main window, the eleven hidden graph
// windows, then the message loop until the main window closes.
//   Fenwix5 [--start-in FOLDER] [--screenshot FILE.png] [--graph2d-screenshot FILE.png]
// --start-in names the working folder (default: the current folder); --screenshot saves
// the main window as an image once the previous run's files are open, then ends;
// --graph2d-screenshot chooses Graph > Graph Ordination > 2D and the simple scatterplot
// and saves the graph window instead (both used by the tests of the real program under
// a virtual display).
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QToolButton>
#include <clocale>
#include <cstdio>
#include <exception>
#include <optional>
#include <string_view>

#include "fenwix/animation/picture_classes.h"
#include "fenwix/graph/graph_main_form.h"
#include "fenwix/kit/menu_access_keys.h"
#include "fenwix/kit/qt_services.h"
#include "fenwix/model/runner_core.h"
#include "fenwix/model/shell_messages.h"
#include "fenwix/model/startin.h"
#include "fenwix/platform/end_signals.h"
#include "fenwix/shell/engine_service.h"
#include "fenwix/shell/graph_windows.h"
#include "fenwix/shell/main_form.h"
#include "fenwix/shell/program_end.h"

namespace {

// The picture put in place whole (a failed write leaves a file at that name as it was).
bool SaveScreenshot(const QImage& image, const QString& file) {
  try {
    fw::gui::SavePictureFile(image, file);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Started apart by a program that lost its display in the middle of a run: no window.
  if (argc == 3 && std::string_view(argv[1]) == fw::gui::kSettleOption)
    return fw::model::settleOnceProgramEnded(argv[2]);
  QApplication app(argc, argv);
  // Left by its display, the program lets its working folder go and ends at once with a status
  // of its own, running no exit handler over a loop cut off (program_end.h).
  fw::gui::DisplayWatch display;
  // Told to end by a signal (the session ending, its terminal gone, Ctrl+C), the program lets
  // its working folder go and ends as the signal ends it, once a run under way has been
  // cancelled and its messages closed (program_end.h).
  fw::platform::EndSignals endSignals;
  std::optional<QSocketNotifier> ending;
  if (endSignals.fd() >= 0) {
    ending.emplace(endSignals.fd(), QSocketNotifier::Read);
    QObject::connect(&*ending, &QSocketNotifier::activated,
                     [&endSignals] { fw::gui::EndOnSignal(endSignals.Take()); });
  }
  // GIF pictures load and save by file name for as long as the program runs.
  const fw::gui::GifPictureRegistration gifPictures;
  // Menu items that share an access key are each reached from the keyboard.
  fw::gui::MenuAccessKeys accessKeys;
  app.installEventFilter(&accessKeys);
  QApplication::setApplicationName(QString::fromLatin1(fw::model::msg::kAppTitle));
  QApplication::setApplicationDisplayName(QString::fromLatin1(fw::model::msg::kAppTitle));
  // Numbers in files never follow the locale (our own formatter); the user's locale is
  // adopted for the decimal separator typed in dialogs.
  std::setlocale(LC_ALL, "");

  QCommandLineParser args;
  args.addHelpOption();
  args.addOption(
      {QStringLiteral("start-in"), QStringLiteral("Working folder."), QStringLiteral("folder")});
  args.addOption({QStringLiteral("screenshot"),
                  QStringLiteral("Save the main window as an image and end."),
                  QStringLiteral("file")});
  args.addOption({QStringLiteral("graph2d-screenshot"),
                  QStringLiteral("Show the 2-D ordination graph, save it as an image and end."),
                  QStringLiteral("file")});
  args.process(app);

  fw::gui::DefaultServices defaults;
  fw::gui::MainFormOptions options;
  if (args.isSet(QStringLiteral("start-in")))
    options.startIn = QDir(args.value(QStringLiteral("start-in"))).absolutePath().toStdString();
  fw::gui::TMainForm mainForm(defaults.services(), options);
  fw::gui::RunnerEngineService engines(mainForm);
  mainForm.SetEngineService(&engines);
  const fw::gui::GraphWindows graphs(mainForm);
  // Ended by a signal, the program keeps its settings as its own close does.
  fw::gui::SetWhenSignalEnds([&mainForm] { mainForm.WriteSettingsAtSignal(); });
  mainForm.show();
  // The start's own messages (a run put right, a file not reopened) run a loop of their own: the
  // display's end is armed before the first of them.
  display.LoopStarts();
  if (!mainForm.FormShow()) {
    fw::gui::SetWhenSignalEnds({});
    return 1;
  }

  bool screenshotFailed = false;
  if (args.isSet(QStringLiteral("screenshot"))) {
    const QString file = args.value(QStringLiteral("screenshot"));
    QTimer::singleShot(1500, &mainForm, [&mainForm, &screenshotFailed, file] {
      screenshotFailed = !SaveScreenshot(mainForm.grab().toImage(), file);
      std::fprintf(stderr, screenshotFailed ? "could not save %s\n" : "saved %s\n",
                   file.toLocal8Bit().constData());
      mainForm.close();  // the ordinary close: the settings are written on the way out
    });
  }
  if (args.isSet(QStringLiteral("graph2d-screenshot"))) {
    const QString file = args.value(QStringLiteral("graph2d-screenshot"));
    QTimer::singleShot(1500, &mainForm, [&mainForm, &graphs, &screenshotFailed, file] {
      QAction* item = mainForm.MenuItem(QStringLiteral("GraphOrdination2D"));
      if (!item || !item->isEnabled())
        std::fprintf(stderr, "Graph > Graph Ordination > 2D is not enabled\n");
      else
        item->trigger();
      fw::graph::TGraphMainForm* graph = &graphs.Ordination2D();
      if (graph->isVisible()) {
        if (auto* b = graph->findChild<QToolButton*>(QStringLiteral("ScatterPlotSpeedButton")))
          b->click();
        QApplication::processEvents();
      } else {
        std::fprintf(stderr, "the 2-D graph window is not shown\n");
      }
      screenshotFailed = !graph->isVisible() || !SaveScreenshot(graph->grab().toImage(), file);
      std::fprintf(stderr, screenshotFailed ? "could not save %s\n" : "saved %s\n",
                   file.toLocal8Bit().constData());
      graph->close();
      mainForm.close();
    });
  }
  const int rc = app.exec();
  fw::gui::SetWhenSignalEnds({});
  return screenshotFailed ? 2 : rc;
}
