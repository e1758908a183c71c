// Engine runs from the main window with the runner core: the test engines that succeed
// (RUNOK) and fail (RUNERR) with a stand-in gauge, and the real test engine with the real
// gauge library and its progress window for a cancel. What the windows show afterwards is
// checked through the child records and the windows' texts.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "fenwix/dialogs/shell_forms.h"
#include "fenwix/formats/engine_files.h"
#include "fenwix/model/menu_state.h"
#include "fenwix/model/shell_messages.h"
#include "fenwix/shell/engine_service.h"
#include "fenwix/shell/main_form.h"
#include "fenwix/shell/progress_form.h"
#include "fenwix/shell/text_form.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"
#include "main_window.h"

namespace {

using namespace fw::gui;
namespace fs = std::filesystem;

// The main window over a fresh working folder with the sample matrix open as the Main matrix.
struct RunFixture : fwgui::MainWindow {
  explicit RunFixture(const fs::path& programDir)
      : MainWindow({.programDir = programDir, .engines = true, .size = {1000, 700}}) {
    EXPECT_TRUE(Start());
    fwgui::TMainFormTestAccess::Settings(*form).MainOptions.SuppressOpeningMsg = true;
    fwgui::TMainFormTestAccess::Settings(*form).MainOptions.SuppressStressGraphMsg = true;
    Open(ChildKind::Main, "gradients.wk1");
  }
  QString PaneText(ChildKind kind) const {
    TTextForm* t = form->TextFormOf(kind);
    if (!t) return {};
    return (kind == ChildKind::Col ? t->RichEdit2 : t->RichEdit1)->toPlainText();
  }
  bool Enabled(const char* item) const {
    return form->MenuItem(QString::fromLatin1(item))->isEnabled();
  }
};

fw::model::RunRequest Request(const char* name, bool graphFiles) {
  fw::model::RunRequest r;
  r.name = name;
  r.expectGraphFiles = graphFiles;
  return r;
}

TEST(EngineRuns, SuccessShowsResultGraphFilesAndTheAcceptedNewMatrix) {
  RunFixture t(fwgui::TestEngineDir());
  ASSERT_NE(t.form->Window(ChildKind::Main), nullptr);
  QString askedLabel;
  t.f.dialogs.script.push_back([](QDialog&) { return mrOk; });  // the ordination-graph hint
  t.f.dialogs.script.push_back([&askedLabel](QDialog& d) {
    askedLabel = static_cast<fw::dialogs::TAskUseTempForm&>(d).Label1->text();
    return mrOk;
  });
  t.form->DoFunction(Request("RUNOK", true));

  EXPECT_FALSE(t.form->IsRunBusy());
  EXPECT_TRUE(t.form->HasEngineRun());
  // The run saw the main matrix's working copy and the options file.
  const std::string seen = fwtest::readFile(t.work / "SEEN.TXT");
  EXPECT_NE(seen.find(fw::files::kWork), std::string::npos);
  EXPECT_NE(seen.find(fw::files::kOptions), std::string::npos);
  // Result window: the run's text, kept as temporary; Append is offered.
  const TChildParams& result = t.form->Child(ChildKind::Result);
  ASSERT_NE(t.form->Window(ChildKind::Result), nullptr);
  EXPECT_EQ(t.PaneText(ChildKind::Result), QStringLiteral("result\n"));
  EXPECT_TRUE(result.Temporary);
  EXPECT_TRUE(t.Enabled("AppendResults"));
  EXPECT_TRUE(t.form->findChild<QPushButton*>(QStringLiteral("AppendResultsBtn"))->isEnabled());
  // Row and Col windows: the graph score files, temporary.
  EXPECT_EQ(t.PaneText(ChildKind::Row), QStringLiteral("rows\n"));
  EXPECT_EQ(t.PaneText(ChildKind::Col), QStringLiteral("cols\n"));
  EXPECT_TRUE(t.form->Child(ChildKind::Row).Temporary);
  EXPECT_TRUE(t.form->Child(ChildKind::Col).Temporary);
  EXPECT_TRUE(t.form->HasGraphCol());
  // The hint came first, then the new-matrix question naming TEMP.WK1 and the Main matrix.
  ASSERT_GE(t.f.dialogs.shown.size(), 2u);
  EXPECT_EQ(t.f.dialogs.shown[0], QStringLiteral("TOrdGraphMsgForm"));
  EXPECT_EQ(t.f.dialogs.shown[1], QStringLiteral("TAskUseTempForm"));
  EXPECT_EQ(askedLabel, QStringLiteral("Do you wish to use TEMP.WK1 as the new Main Matrix?"));
  // The accepted matrix is shown from its working copy, as a temporary main matrix.
  const TChildParams& main = t.form->Child(ChildKind::Main);
  ASSERT_NE(t.form->Window(ChildKind::Main), nullptr);
  EXPECT_EQ(fs::path(main.FileName), t.work / fw::files::kWork);
  EXPECT_EQ(main.ShortName, fw::files::kWork);
  EXPECT_TRUE(main.Temporary);
  EXPECT_GT(main.NumRows, 0);
  // The graph commands have what they need.
  EXPECT_TRUE(t.Enabled("GraphOrdination"));
  EXPECT_TRUE(t.Enabled("Graph3DOrdination"));
}

// A run that ends while the user works in another program asks nothing there: the hint
// and the new-matrix question come, in that order, once the program is active again.
TEST(EngineRuns, TheNewMatrixQuestionOfARunEndingElsewhereWaitsForTheProgram) {
  RunFixture t(fwgui::TestEngineDir());
  bool active = false;
  fwgui::TMainFormTestAccess::SetProgramActive(*t.form, [&active] { return active; });
  t.f.dialogs.script.push_back([](QDialog&) { return mrOk; });  // the ordination-graph hint
  t.f.dialogs.script.push_back([](QDialog&) { return mrOk; });  // "Use"
  t.form->DoFunction(Request("RUNOK", true));
  EXPECT_TRUE(t.f.dialogs.shown.empty());
  EXPECT_FALSE(t.form->IsRunBusy());
  EXPECT_EQ(fs::path(t.form->Child(ChildKind::Main).FileName), t.work / "gradients.wk1");

  active = true;
  t.form->AppActivate();
  QApplication::processEvents();
  ASSERT_EQ(t.f.dialogs.shown.size(), 2u);
  EXPECT_EQ(t.f.dialogs.shown[0], QStringLiteral("TOrdGraphMsgForm"));
  EXPECT_EQ(t.f.dialogs.shown[1], QStringLiteral("TAskUseTempForm"));
  EXPECT_EQ(fs::path(t.form->Child(ChildKind::Main).FileName), t.work / fw::files::kWork);
  EXPECT_TRUE(t.form->Child(ChildKind::Main).Temporary);
  t.form->AppActivate();
  QApplication::processEvents();
  EXPECT_EQ(t.f.dialogs.shown.size(), 2u);  // asked once
}

TEST(EngineRuns, DiscardingTheNewMatrixKeepsTheOpenOne) {
  RunFixture t(fwgui::TestEngineDir());
  fwgui::TMainFormTestAccess::Settings(*t.form).MainOptions.SuppressOrdGraphMsg = true;
  t.f.dialogs.script.push_back([](QDialog&) { return mrCancel; });  // "&Discard"
  t.form->DoFunction(Request("RUNOK", false));
  const TChildParams& main = t.form->Child(ChildKind::Main);
  EXPECT_EQ(fs::path(main.FileName), t.work / "gradients.wk1");
  EXPECT_FALSE(main.Temporary);
  EXPECT_TRUE(fs::exists(t.work / fw::files::kTemp));  // deleted before the next run
  // Without graph files expected, no Row or Col window opens.
  EXPECT_EQ(t.form->Window(ChildKind::Row), nullptr);
}

TEST(EngineRuns, ErrorRunShowsTheErrorLinesAndChangesNothingElse) {
  RunFixture t(fwgui::TestEngineDir());
  TChildParams& main = fwgui::TMainFormTestAccess::Record(*t.form, ChildKind::Main);
  main.Temporary = true;  // as after accepting a new matrix that is not saved yet
  const std::string mainFile = main.FileName;
  t.form->DoFunction(Request("RUNERR", true));

  EXPECT_TRUE(t.f.messages.saw(QStringLiteral("Error reading main matrix.\rMatrix too small.\r")));
  // The partial result shows behind the error box, unsaved like any run's report.
  EXPECT_EQ(t.PaneText(ChildKind::Result), QStringLiteral("partial\n"));
  EXPECT_TRUE(t.form->Child(ChildKind::Result).Temporary);
  // No graph file opened, no new matrix offered; the unsaved main matrix keeps its mark.
  EXPECT_EQ(t.form->Window(ChildKind::Row), nullptr);
  EXPECT_TRUE(t.f.dialogs.shown.empty());
  EXPECT_EQ(main.FileName, mainFile);
  EXPECT_TRUE(main.Temporary);
  EXPECT_FALSE(t.form->IsRunBusy());
}

TEST(EngineRuns, AGraphWindowWhoseFileIsGoneClosesAfterTheRun) {
  RunFixture t(fwgui::TestEngineDir());
  fwgui::TMainFormTestAccess::Settings(*t.form).MainOptions.SuppressOrdGraphMsg = true;
  t.f.dialogs.script.push_back([](QDialog&) { return mrCancel; });  // the new matrix: "&Discard"
  t.form->DoFunction(Request("RUNOK", true));
  ASSERT_NE(t.form->Window(ChildKind::Col), nullptr);
  // The column file goes (the user removed it), then the next ordination fails: the last
  // run's files come back as they were, without a column file, so the Col window goes and
  // the Row window stays.
  fs::remove(t.work / fw::files::kGraphCol);
  t.form->DoFunction(Request("RUNERR", true));
  EXPECT_EQ(fwtest::readFile(t.work / fw::files::kGraphRow), "rows\r\n");
  EXPECT_EQ(t.form->Window(ChildKind::Col), nullptr);
  EXPECT_NE(t.form->Window(ChildKind::Row), nullptr);
  EXPECT_TRUE(t.form->Child(ChildKind::Row).Temporary);  // the last run's, back and unsaved
  EXPECT_FALSE(t.form->MenuItem(QStringLiteral("CloseGraphColFile"))->isEnabled());
}

// Every Graph item that shows a graph result file, after a run of every engine: each run
// stands in for an engine that writes nothing but its report, so that what the runner takes
// away for that engine (the report's companions) stays away. An item is offered exactly
// while the file it names is there: never one that could only say the file is missing, and
// never one taken from a run that left its file alone.
TEST(EngineRuns, EveryGraphFileItemIsOfferedOnlyWhileItsFileIsThere) {
  fwtest::TempDir program;
  const fs::path testbin = fwgui::TestEngineDir();
  fs::create_symlink(testbin / "METER.so", program / "METER.so");
  for (const fw::EngineFiles& e : fw::allEngineFiles())
    if (!e.name.empty()) fs::create_symlink(testbin / "REPORTONLY.so", program / (e.name + ".so"));
  RunFixture t(program.path());
  const auto items = fw::model::GraphFileItems();
  std::vector<bool> removedBySome(items.size(), false);
  for (const fw::EngineFiles& e : fw::allEngineFiles()) {
    if (e.name.empty()) continue;  // an add-in is no engine of the list
    for (const auto& g : items) {
      fwtest::writeFile(t.work / g.runFile, "the last run's\r\n");
      fwgui::TMainFormTestAccess::SetGraphResultFile(*t.form, g.kind,
                                                     (t.work / g.runFile).string());
      ASSERT_TRUE(t.Enabled(fw::model::kMenuItemNames[static_cast<std::size_t>(g.item)]));
    }
    t.form->DoFunction(Request(e.name.c_str(), false));
    ASSERT_FALSE(t.form->IsRunBusy()) << e.name;
    ASSERT_TRUE(fs::exists(t.work / fw::files::kResult)) << e.name;
    for (std::size_t i = 0; i < items.size(); ++i) {
      const char* item = fw::model::kMenuItemNames[static_cast<std::size_t>(items[i].item)];
      const bool there = fs::exists(t.work / items[i].runFile);
      EXPECT_EQ(t.Enabled(item), there) << e.name << " then " << item;
      if (!there) removedBySome[i] = true;
    }
    EXPECT_FALSE(t.f.messages.saw(QStringLiteral("rror"))) << e.name;
  }
  // Each file is one that some run takes away: the walk saw every item lose its file.
  for (std::size_t i = 0; i < items.size(); ++i) EXPECT_TRUE(removedBySome[i]) << items[i].runFile;
}

// Ordination > NMS with the real SCALER and gauge library of the program folder, the
// setup, seeds and description dialogs answered with OK.
void RunNms(RunFixture& t, const char* realRuns, std::uint16_t stepDown) {
  fwgui::TMainFormTestAccess::Settings(*t.form).MainOptions.SuppressOrdGraphMsg = true;
  fw::model::TNmsOptions& nms = fwgui::TMainFormTestAccess::Options(*t.form).NmsOptions;
  nms.NMSRealRuns = realRuns;
  nms.NMSStepDown = stepDown;
  nms.NMSGraphCol = 1;
  fwgui::TMainFormTestAccess::Options(*t.form).Description = "NMS of gradients";
  for (int i = 0; i < 3; ++i) t.f.dialogs.script.push_back([](QDialog&) { return mrOk; });
  t.form->MenuItem(QStringLiteral("NMS"))->trigger();
}

TEST(EngineRuns, OrdinationNmsRunsScalerAndShowsWhatItWrote) {
  RunFixture t(fwtest::programDir());
  RunNms(t, "3", 1);

  ASSERT_EQ(t.f.dialogs.shown.size(), 3u);
  EXPECT_FALSE(t.f.messages.saw(QStringLiteral("Error")));
  EXPECT_NE(
      t.PaneText(ChildKind::Result).indexOf(QStringLiteral("Nonmetric Multidimensional Scaling")),
      -1);
  EXPECT_NE(t.PaneText(ChildKind::Result).indexOf(QStringLiteral("NMS of gradients")), -1);
  EXPECT_TRUE(t.PaneText(ChildKind::Row).startsWith(QStringLiteral("NMS of gradients")));
  EXPECT_NE(t.PaneText(ChildKind::Row).indexOf(QStringLiteral("30 points")), -1);
  EXPECT_NE(t.PaneText(ChildKind::Col).indexOf(QStringLiteral("12 points")), -1);
  EXPECT_EQ(fs::path(t.form->StressFileName()), t.work / fw::files::kStress);
  EXPECT_EQ(fwtest::readFile(t.work / fw::files::kStress),
            fwtest::readFile(t.work / fw::files::kTempStress));
  EXPECT_TRUE(t.Enabled("NMSStress"));
  EXPECT_TRUE(t.Enabled("GraphOrdination"));
  EXPECT_TRUE(t.Enabled("AppendResults"));
  EXPECT_FALSE(t.engines->Progress().isVisible());
}

// One real run without step-down leaves an empty stress file: it is copied all the same,
// and the graph windows open; the scree plot, which has nothing to draw, is not offered.
TEST(EngineRuns, OrdinationNmsWithOneRunAndNoStepDownOpensTheGraphWindows) {
  RunFixture t(fwtest::programDir());
  RunNms(t, "1", 0);

  EXPECT_FALSE(t.f.messages.saw(QStringLiteral("Could not save")));
  EXPECT_EQ(fwtest::readFile(t.work / fw::files::kStress), "");
  EXPECT_NE(t.form->Window(ChildKind::Row), nullptr);
  EXPECT_NE(t.form->Window(ChildKind::Col), nullptr);
  EXPECT_FALSE(t.Enabled("NMSStress"));
}

// Several runs without step-down write one line of stresses without the file's head,
// which the scree plot refuses: neither its hint nor Graph > NMS Scree Plot offers it.
TEST(EngineRuns, NmsWithSeveralRunsAndNoStepDownDoesNotOfferTheScreePlot) {
  RunFixture t(fwtest::programDir());
  fwgui::TMainFormTestAccess::Settings(*t.form).MainOptions.SuppressStressGraphMsg = false;
  RunNms(t, "3", 0);

  ASSERT_FALSE(t.f.messages.saw(QStringLiteral("Error")));
  const std::string written = fwtest::readFile(t.work / fw::files::kStress);
  EXPECT_EQ(written, fwtest::readFile(t.work / fw::files::kTempStress));
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1) << written;
  EXPECT_EQ(t.f.dialogs.shown.size(), 3u);  // the setup, seeds and description: no hint
  EXPECT_EQ(t.form->StressFileName(), "");
  EXPECT_FALSE(t.Enabled("NMSStress"));
}

// NMS ends while another program is active: its hints wait, and come once when the program
// is active again, in order (the stress hint, then the ordination hint), each over its
// window maximised. Whenever the program is activated, during a hint or a later run, the
// finished run's progress window stays hidden.
TEST(EngineRuns, HintsOfARunEndingElsewhereComeOnceTheProgramIsActiveAgain) {
  RunFixture t(fwtest::programDir());
  bool active = false;
  fwgui::TMainFormTestAccess::SetProgramActive(*t.form, [&active] { return active; });
  t.engines->Progress().ProgramActiveProbe = [&active] { return active; };
  fw::model::TMainOptions& prefs = fwgui::TMainFormTestAccess::Settings(*t.form).MainOptions;
  fw::model::TNmsOptions& nms = fwgui::TMainFormTestAccess::Options(*t.form).NmsOptions;
  nms.NMSRealRuns = "3";
  nms.NMSStepDown = 1;
  nms.NMSGraphCol = 1;
  struct Seen {
    QString name;
    bool maximised;
    bool progressShown;  // after the program was activated while the hint was up
  };
  std::vector<Seen> hints;
  const auto hint = [&](QDialog& d) {
    const ChildKind explains =
        d.objectName() == QStringLiteral("TOrdGraphMsgForm") ? ChildKind::Row : ChildKind::Result;
    t.form->AppActivate();
    QApplication::processEvents();
    hints.push_back({d.objectName(), t.form->Window(explains)->isMaximized(),
                     t.engines->Progress().isVisible()});
    return static_cast<int>(mrOk);
  };
  const auto run = [&] {
    prefs.SuppressOrdGraphMsg = prefs.SuppressStressGraphMsg = false;
    t.f.dialogs.shown.clear();
    hints.clear();
    for (int i = 0; i < 3; ++i) t.f.dialogs.script.push_back([](QDialog&) { return mrOk; });
    for (int i = 0; i < 2; ++i) t.f.dialogs.script.push_back(hint);
    t.form->MenuItem(QStringLiteral("NMS"))->trigger();
  };
  const std::vector<QString> order{QStringLiteral("TStressGraphMsgForm"),
                                   QStringLiteral("TOrdGraphMsgForm")};
  const auto expectHints = [&] {
    ASSERT_EQ(hints.size(), order.size());
    for (std::size_t i = 0; i < hints.size(); ++i) {
      EXPECT_EQ(hints[i].name, order[i]);
      EXPECT_TRUE(hints[i].maximised) << i;
      EXPECT_FALSE(hints[i].progressShown) << i;
    }
    EXPECT_FALSE(t.form->Window(ChildKind::Row)->isMaximized());
    EXPECT_FALSE(t.form->Window(ChildKind::Result)->isMaximized());
  };

  run();
  ASSERT_NE(t.form->Window(ChildKind::Row), nullptr);
  EXPECT_EQ(t.f.dialogs.shown.size(), 3u);  // the setup, seeds and description only
  EXPECT_FALSE(t.form->IsRunBusy());
  t.form->AppActivate();  // the window system's word comes before the program is active
  QApplication::processEvents();
  EXPECT_TRUE(hints.empty());
  active = true;
  t.form->AppActivate();
  QApplication::processEvents();
  expectHints();
  t.form->AppActivate();
  QApplication::processEvents();
  EXPECT_EQ(hints.size(), order.size());  // each came once
  // A later run's activation: the finished run's window stays hidden.
  fwgui::TMainFormTestAccess::SetRunBusy(*t.form, true);
  t.form->AppActivate();
  QApplication::processEvents();
  EXPECT_FALSE(t.engines->Progress().isVisible());
  fwgui::TMainFormTestAccess::SetRunBusy(*t.form, false);

  // Two more NMS runs with the program in front, each after the save questions of the last
  // one's windows (answered Discard). Each shows its own progress window with a Cancel
  // that works; the second one's hints come at its end, the program activated during them,
  // and the third one is stopped with its Cancel.
  bool cancelAtHand = false, cancelStops = false;
  int questions = 0;
  const auto again = [&](bool stopIt) {
    cancelAtHand = false;
    questions = 0;
    prefs.SuppressOrdGraphMsg = prefs.SuppressStressGraphMsg = false;
    hints.clear();
    t.f.messages.shown.clear();
    t.f.dialogs.script.clear();
    for (int i = 0; i < 12; ++i)
      t.f.dialogs.script.push_back([&](QDialog& d) -> int {
        if (d.windowTitle().endsWith(QString::fromLatin1(fw::model::msg::kNotSavedSuffix))) {
          ++questions;
          return mrDiscard;
        }
        if (d.objectName().endsWith(QStringLiteral("GraphMsgForm"))) return hint(d);
        return mrOk;
      });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      TProgressForm& p = t.engines->Progress();
      if (!p.isVisible()) return;
      poll.stop();
      cancelAtHand = p.CancelButton->isVisible() && p.CancelButton->isEnabled();
      if (stopIt) p.CancelButton->click();
    });
    poll.start(0);
    t.form->MenuItem(QStringLiteral("NMS"))->trigger();
    QApplication::processEvents();
    t.f.dialogs.script.clear();
    cancelStops = t.f.messages.saw(QStringLiteral("Program interrupted by user."));
  };
  again(false);
  EXPECT_EQ(questions, 3);  // the report and both graph score files
  EXPECT_TRUE(cancelAtHand) << "the second run showed no progress window";
  EXPECT_FALSE(cancelStops);
  expectHints();
  EXPECT_FALSE(t.engines->Progress().isVisible());
  again(true);
  EXPECT_EQ(questions, 3);
  EXPECT_TRUE(cancelAtHand) << "the third run showed no progress window";
  EXPECT_TRUE(cancelStops);
  EXPECT_TRUE(hints.empty());
  EXPECT_FALSE(t.engines->Progress().isVisible());
  EXPECT_FALSE(t.form->IsRunBusy());
}

TEST(EngineRuns, MissingEngineEndsTheRunWithItsMessage) {
  RunFixture t(fwgui::TestEngineDir());
  t.form->DoFunction(Request("NOSUCHENGINE", true));
  EXPECT_TRUE(t.f.messages.saw(QStringLiteral("Could not find")));
  EXPECT_FALSE(t.form->IsRunBusy());
  EXPECT_FALSE(t.form->HasEngineRun());
  EXPECT_EQ(t.form->Window(ChildKind::Result), nullptr);
}

// The real gauge library drives the progress window; its Cancel stops the engine, and
// while the engine runs neither a second run, closing the main window nor a click into it
// is possible.
TEST(EngineRuns, CancelFromTheProgressWindowStopsTheEngine) {
  const fwtest::TestProgramDir program;  // the test engine beside the real gauge library
  RunFixture t(program.path());
  bool sawWindow = false, secondRefused = false, stayedOpen = false, inputTaken = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    TProgressForm& p = t.engines->Progress();
    if (!p.isVisible()) return;  // the engine has not shown its first caption yet
    poll.stop();
    sawWindow = p.windowTitle() == QStringLiteral("Progress") &&
                p.objectName() == QStringLiteral("ProgressDialog");
    // A click on the main window's menu bar opens no menu.
    QMenuBar* bar = t.form->menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {},
                      bar->actionGeometry(bar->actions().front()).center());
    inputTaken = QApplication::activePopupWidget() != nullptr;
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    const std::size_t before = t.f.messages.shown.size();
    t.form->DoFunction(Request("NOSUCHENGINE", false));
    secondRefused = t.f.messages.shown.size() == before;
    t.form->close();
    stayedOpen = t.form->isVisible();
    p.CancelButton->click();
  });
  poll.start(0);
  // The progress window has gone when the error box shows.
  bool progressBehindError = false;
  t.f.messages.onShow = [&](const QString& text) {
    if (text.contains(QStringLiteral("interrupted")))
      progressBehindError = t.engines->Progress().isVisible();
  };
  t.form->DoFunction(Request("TESTENG", false));

  EXPECT_FALSE(progressBehindError);
  EXPECT_TRUE(sawWindow);
  EXPECT_FALSE(inputTaken);
  EXPECT_TRUE(secondRefused);
  EXPECT_TRUE(stayedOpen);
  EXPECT_TRUE(t.f.messages.saw(QStringLiteral("Program interrupted by user.")));
  EXPECT_FALSE(std::filesystem::exists(t.work / fw::files::kResult));  // not kept when cancelled
  EXPECT_FALSE(t.engines->Progress().isVisible());
  EXPECT_FALSE(t.form->IsRunBusy());
}

// The progress window holds the keyboard while the engine runs; once it has gone, the
// main window is active again and the keyboard is in the run's result (no click needed).
TEST(EngineRuns, TheKeyboardComesBackAfterARunWithoutAMessage) {
  const fwtest::TestProgramDir program;
  RunFixture t(program.path());
  QMdiSubWindow* main = t.form->Window(ChildKind::Main);
  ASSERT_NE(main, nullptr);
  t.form->activateWindow();
  main->widget()->setFocus();
  QApplication::processEvents();
  bool progressHadTheKeyboard = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    TProgressForm& p = t.engines->Progress();
    if (!p.isVisible()) return;
    poll.stop();
    p.activateWindow();
    QApplication::processEvents();
    progressHadTheKeyboard = QApplication::activeWindow() == &p;
  });
  poll.start(0);
  t.form->DoFunction(Request("TESTENG", false));
  QApplication::processEvents();

  EXPECT_TRUE(progressHadTheKeyboard);
  EXPECT_TRUE(t.f.messages.shown.empty());
  QMdiSubWindow* result = t.form->Window(ChildKind::Result);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(QApplication::activeWindow(), t.form.get());
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  EXPECT_TRUE(result->isAncestorOf(focus)) << focus->metaObject()->className();
}

}  // namespace
