// Every menu item that runs an engine asks about an unsaved report before the run: each
// item of the menus that run engines is chosen over a temporary Result window with every
// setup dialog answered OK. Answered Discard, the question comes before the engine is
// called; answered Cancel, no engine runs and the report stays as it was, still unsaved.
// And every such item refuses a run that would replace a file of the user's on a stick before
// it asks anything.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QMenu>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine_run.h"
#include "fenwix/commands/modify_commands.h"
#include "fenwix/engine/matrix.h"
#include "fenwix/formats/engine_files.h"
#include "fenwix/formats/modify_checks.h"
#include "fenwix/formats/text.h"
#include "fenwix/model/paths.h"
#include "fenwix/model/runner_core.h"
#include "fenwix/model/settings.h"
#include "fenwix/shell/main_form.h"
#include "fenwix/wk1/codec.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"
#include "main_window.h"

namespace {

using namespace fw::gui;
namespace fs = std::filesystem;

// An engine's error file as the program's message box shows it: its lines joined by CR.
std::string shownAsMessage(const std::string& error) {
  std::string shown;
  for (const std::string_view line : fw::text::splitLines(error))
    shown += (shown.empty() ? "" : "\r") + std::string(line);
  return shown;
}

// The items (actions without a submenu) under `menu`, depth first.
void Items(QMenu* menu, std::vector<QAction*>& out) {
  emit menu->aboutToShow();
  for (QAction* a : menu->actions()) {
    if (a->isSeparator()) continue;
    if (a->menu())
      Items(a->menu(), out);
    else
      out.push_back(a);
  }
}

// The menu items that run engines, and the items that reach their engine with every setup
// dialog answered OK (the first test holds the list to what the menus do, both ways: an item
// added later that reaches an engine fails it until it is listed here, and then goes through
// every refusal below).
constexpr const char* kEngineMenus[] = {"Advisor",      "ModifyData",   "Summary",
                                        "Ordination",   "Graph",        "Groups",
                                        "ImportMatrix", "ExportMatrix", "Tools"};
constexpr const char* kReachEngine[] = {
    "RowColumnSummary",
    "OutlierAnalysis",
    "SummarySpeciesArea",
    "WriteDistanceMatrix",
    "Bray",
    "CCA",
    "DCA",
    "NMS",
    "PCA",
    "RA",
    "DominanceCurves",
    "DistributionsMain",
    "DistributionsSecond",
    "ClusterAnalysis",
    "TwoWayClusterAnalysis",
    "MRPP",
    "MRBP",
    "TWINSPAN",
    "IndicatorSpeciesAnalysis",
    "MantelTest",
    "PerMANOVA",
    "BealsSmoothing",
    "DeleteColumnsMainFewerThanN",
    "DeleteColumnsMainYouSpecify",
    "DeleteColumnsSecondFewerThanN",
    "DeleteColumnsSecondYouSpecify",
    "DeleteRowsBothFewerThanN",
    "DeleteRowsBothFilterMain",
    "DeleteRowsBothFilterSecond",
    "DeleteRowsBothYouSpecify",
    "DeleteRowsMainFewerThanN",
    "DeleteRowsMainFilterMain",
    "DeleteRowsMainFilterSecond",
    "DeleteRowsMainYouSpecify",
    "DeleteRowsSecondFewerThanN",
    "DeleteRowsSecondFilterMain",
    "DeleteRowsSecondFilterSecond",
    "DeleteRowsSecondYouSpecify",
    "MultiplyMatrices",
    "RelativizationsMainGeneral",
    "RelativizationsMainRel10",
    "RelativizationsMainRel11",
    "RelativizationsMainRel12",
    "RelativizationsMainRel13",
    "RelativizationsMainRel14",
    "RelativizationsMainRel15",
    "RelativizationsMainRel16",
    "RelativizationsMainRel8",
    "RelativizationsSecondGeneral",
    "RelativizationsSecondRel10",
    "RelativizationsSecondRel11",
    "RelativizationsSecondRel12",
    "RelativizationsSecondRel13",
    "RelativizationsSecondRel14",
    "RelativizationsSecondRel15",
    "RelativizationsSecondRel16",
    "RelativizationsSecondRel8",
    "ShuffleMain",
    "ShuffleSecond",
    "TransformationsMainPower",
    "TransformationsMainPresenceAbsence",
    "TransformationsSecondPower",
    "TransformationsSecondPresenceAbsence",
    "TransposeMain",
    "TransposeSecond",
};

// OK to a dialog, a list offered with nothing chosen given its first entry; a refused OK ends
// the command.
int AnswerOk(QDialog& d) {
  for (QComboBox* box : d.findChildren<QComboBox*>())
    if (box->currentIndex() < 0 && box->count() > 0) box->setCurrentIndex(0);
  for (QListWidget* list : d.findChildren<QListWidget*>())
    if (list->selectedItems().isEmpty() && list->count() > 0) list->item(0)->setSelected(true);
  const int r = fwgui::PressOk(d);
  return r == mrNone ? int(mrCancel) : r;
}

// Chooses `item` as a user does once the menus are up to date, and closes what it left open;
// false when the item is not enabled.
bool Choose(TMainForm& form, QAction* item) {
  form.UpdateMenus();
  if (!item->isEnabled()) return false;
  item->trigger();
  QApplication::processEvents();
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top != &form && top->isVisible()) top->close();
  return true;
}

// Chooses `item` as Choose does, with every dialog answered OK and what the fakes saw before
// forgotten, so that what they hold after is this item's alone.
bool ChooseAfresh(fwgui::MainWindow& w, fwgui::FakeEngines& engines, QAction* item) {
  engines.runs.clear();
  w.f.dialogs.script.clear();
  w.f.dialogs.shown.clear();
  w.f.files.asked.clear();
  w.f.messages.shown.clear();
  w.f.dialogs.otherwise = AnswerOk;
  return Choose(*w.form, item);
}

// The hints off, the sample matrices open as main and second, and the group tests' variables
// chosen from the second: every engine command can reach its engine.
void OpenTheSamples(fwgui::MainWindow& w) {
  TMainForm& form = *w.form;
  auto& o = fwgui::TMainFormTestAccess::Settings(form).MainOptions;
  o.SuppressOpeningMsg = o.SuppressOrdGraphMsg = o.SuppressDendGraphMsg = true;
  o.SuppressSpecGraphMsg = o.SuppressStressGraphMsg = o.SuppressNMSScoresMsg = true;
  fs::copy_file(fwtest::sourceDir() / "samples" / "gradients_env.wk1",
                w.work / "gradients_env.wk1");
  w.Open(ChildKind::Main, "gradients.wk1");
  w.Open(ChildKind::Second, "gradients_env.wk1");
  QApplication::processEvents();
  auto& a = fwgui::TMainFormTestAccess::Options(form);
  a.MRPPGroupingMatrix = 1;
  a.MRPPVarName = "Elev";
  a.BMRPPVarName = "Moisture";
  a.PerMANOVAOptions.PerMANOVAFactor1 = "Elev";
}

// The program over a working folder on a stick (exFAT through FUSE), the samples open.
struct OnAStick {
  fwtest::CaseBlindDisk stick;
  std::optional<fwtest::ScopedEnv> tmp;
  fwgui::FakeEngines engines;
  std::unique_ptr<fwgui::MainWindow> window;
  bool Start() {
    tmp.emplace(std::initializer_list<std::pair<const char*, const char*>>{
        {"TMPDIR", stick.path().c_str()}});
    window = std::make_unique<fwgui::MainWindow>(fwgui::MainWindowSetup{.engineService = &engines});
    if (!window->Start()) return false;
    OpenTheSamples(*window);
    return true;
  }
};

TEST(RunGuard, EveryEngineCommandAsksBeforeItReplacesAnUnsavedReport) {
  fwgui::FakeEngines engines;
  fwgui::MainWindow w({.engineService = &engines});
  ASSERT_TRUE(w.Start());
  TMainForm& form = *w.form;
  OpenTheSamples(w);
  fwgui::TMainFormTestAccess::Options(form).Description = "Guarded run";
  const fs::path result = w.work / fw::files::kResult;
  const std::string report = "An unsaved report\r\n";
  fwtest::writeFile(result, report);
  w.Open(ChildKind::Result, result);
  TChildParams& shown = fwgui::TMainFormTestAccess::Record(form, ChildKind::Result);
  ASSERT_NE(form.Window(ChildKind::Result), nullptr);

  std::vector<QAction*> items;
  for (const char* menu : kEngineMenus) {
    QMenu* m = form.findChild<QMenu*>(QString::fromLatin1(menu));
    ASSERT_NE(m, nullptr) << menu;
    Items(m, items);
  }

  std::set<std::string> ran;
  for (QAction* item : items) {
    const std::string name = item->objectName().toStdString();
    for (const int answer : {int(mrDiscard), int(mrCancel)}) {
      SCOPED_TRACE(name + (answer == mrCancel ? " answered Cancel" : " answered Discard"));
      shown.Temporary = true;
      engines.runs.clear();
      w.f.dialogs.script.clear();
      std::vector<std::size_t> askedAfterRuns;  // runs made when the question showed
      for (int i = 0; i < 40; ++i)
        w.f.dialogs.script.push_back([&, answer](QDialog& d) {
          if (d.windowTitle() == QStringLiteral("Results File Not Saved")) {
            askedAfterRuns.push_back(engines.runs.size());
            return answer;
          }
          return AnswerOk(d);
        });
      // The distance matrix's own file, where it is asked for.
      w.f.files.answers.clear();
      if (name == "WriteDistanceMatrix")
        w.f.files.answers.push_back(QString::fromStdString((w.work / "distances.wk1").string()));
      if (!Choose(form, item)) continue;
      if (answer == mrDiscard) {
        if (engines.runs.empty()) continue;
        ran.insert(name);
        ASSERT_FALSE(askedAfterRuns.empty()) << "ran " << engines.runs[0] << " without asking";
        EXPECT_EQ(askedAfterRuns[0], 0u);
      } else {
        EXPECT_TRUE(engines.runs.empty());
        EXPECT_TRUE(shown.Temporary);
        EXPECT_EQ(fwtest::readFile(result), report);
      }
    }
  }
  // The commands that reach their engine with the setup dialogs answered OK, and no other.
  for (const char* item : kReachEngine)
    EXPECT_TRUE(ran.count(item)) << item << " did not reach its engine";
  const std::set<std::string> listed(std::begin(kReachEngine), std::end(kReachEngine));
  for (const std::string& item : ran)
    EXPECT_TRUE(listed.count(item)) << item << " reached its engine but is not in kReachEngine";
  std::string all;
  for (const std::string& r : ran) all += r + " ";
  RecordProperty("EngineItems", all);
}

// On a stick (exFAT through FUSE) whose working folder holds the user's Result.txt, which the
// disk takes for the RESULT.TXT every run writes: every menu item that reaches its engine (the
// list the test above holds to what the menus do) refuses the run by that file's name before
// it asks anything (no setup, title or file dialog), and no engine runs; an import or export,
// whose engine its format decides, refuses it as soon as the format is chosen. The user's
// file stays as it was.
TEST(RunGuard, EveryEngineCommandRefusesAUsersFileTheDiskTakesForItsOwnBeforeAnyQuestion) {
  OnAStick on;
  if (!on.stick) GTEST_SKIP() << "no disk that ignores letter case: " << on.stick.why();
  ASSERT_TRUE(on.Start());
  fwgui::MainWindow& w = *on.window;
  fwgui::FakeEngines& engines = on.engines;
  TMainForm& form = *w.form;
  const std::string notes = "my field notes\r\n";
  fwtest::writeFile(w.work / "Result.txt", notes);

  std::vector<std::string> items(std::begin(kReachEngine), std::end(kReachEngine));
  const std::vector<std::string> byFormat = {"ImportMainMatrix", "ImportSecondMatrix",
                                             "ExportMainMatrix", "ExportSecondMatrix"};
  items.insert(items.end(), byFormat.begin(), byFormat.end());
  std::set<std::string> refused;
  for (const std::string& name : items) {
    SCOPED_TRACE(name);
    QAction* item = form.MenuItem(QString::fromStdString(name));
    ASSERT_NE(item, nullptr);
    if (!ChooseAfresh(w, engines, item)) continue;
    EXPECT_TRUE(engines.runs.empty());
    if (!w.f.messages.saw(QStringLiteral("Result.txt\ris a file of yours"))) continue;
    refused.insert(name);
    const bool format = std::find(byFormat.begin(), byFormat.end(), name) != byFormat.end();
    EXPECT_EQ(w.f.dialogs.shown, format ? std::vector<QString>{QStringLiteral("TFileTypeForm")}
                                        : std::vector<QString>{});
    EXPECT_TRUE(w.f.files.asked.empty());
    EXPECT_TRUE(
        w.f.messages.shown.front().contains(QStringLiteral("Result.txt\ris a file of yours")))
        << w.f.messages.shown.front().toStdString();
  }
  for (const std::string& item : items) EXPECT_TRUE(refused.count(item)) << item;
  EXPECT_EQ(fwtest::readFile(w.work / "Result.txt"), notes);
  std::vector<std::string> listed;
  for (const auto& e : fs::directory_iterator(w.work.path()))
    listed.push_back(e.path().filename().string());
  EXPECT_NE(std::find(listed.begin(), listed.end(), "Result.txt"), listed.end());
}

// Open matrices whose names an analysis could not tell apart (two rows of each that are one
// name to the engines): every menu item that reaches its engine refuses the run by the clash
// before it asks anything (no setup, title or file dialog), and no engine runs.
TEST(RunGuard, EveryEngineCommandRefusesNamesItsResultsCouldNotTellApartBeforeAnyQuestion) {
  fwgui::FakeEngines engines;
  fwgui::MainWindow w({.engineService = &engines});
  ASSERT_TRUE(w.Start());
  TMainForm& form = *w.form;
  OpenTheSamples(w);
  for (const auto& [kind, file] : {std::pair{ChildKind::Main, "gradients.wk1"},
                                   std::pair{ChildKind::Second, "gradients_env.wk1"}}) {
    fw::eng::Matrix m = fwtest::readMatrix(w.work / file);
    m.rowname[1] = m.rowname[0];
    const std::string twice = std::string("twice_") + file;
    fwtest::writeMatrix(w.work / twice, m);
    w.Open(kind, twice);
  }
  QApplication::processEvents();
  std::set<std::string> refused;
  for (const char* name : kReachEngine) {
    SCOPED_TRACE(name);
    QAction* item = form.MenuItem(QString::fromLatin1(name));
    ASSERT_NE(item, nullptr);
    if (!ChooseAfresh(w, engines, item)) continue;
    EXPECT_TRUE(engines.runs.empty());
    if (!w.f.messages.saw(QStringLiteral("with the same name"))) continue;
    refused.insert(name);
    EXPECT_TRUE(w.f.dialogs.shown.empty()) << w.f.dialogs.shown.front().toStdString();
    EXPECT_TRUE(w.f.files.asked.empty());
    EXPECT_EQ(w.f.messages.shown.size(), 1u);
  }
  for (const char* item : kReachEngine) EXPECT_TRUE(refused.count(item)) << item;
}

// A program folder without the engines, and an unsaved report in the Result window: every
// menu item that reaches its engine refuses the run by the library it lacks, in the run's own
// words, before it asks anything (no setup, title, file or save question).
TEST(RunGuard, EveryEngineCommandRefusesARunWhoseEngineIsMissingBeforeAnyQuestion) {
  const fwtest::TestProgramDir program;
  fwgui::MainWindow w({.programDir = program.path(), .engines = true});
  ASSERT_TRUE(w.Start());
  TMainForm& form = *w.form;
  OpenTheSamples(w);
  const fs::path result = w.work / fw::files::kResult;
  fwtest::writeFile(result, "An unsaved report\r\n");
  w.Open(ChildKind::Result, result);
  TChildParams& shown = fwgui::TMainFormTestAccess::Record(form, ChildKind::Result);
  std::set<std::string> refused;
  for (const char* name : kReachEngine) {
    SCOPED_TRACE(name);
    shown.Temporary = true;
    w.f.dialogs.shown.clear();
    w.f.files.asked.clear();
    w.f.messages.shown.clear();
    w.f.dialogs.otherwise = AnswerOk;
    QAction* item = form.MenuItem(QString::fromLatin1(name));
    ASSERT_NE(item, nullptr);
    if (!Choose(form, item)) continue;
    EXPECT_TRUE(w.f.dialogs.shown.empty()) << w.f.dialogs.shown.front().toStdString();
    EXPECT_TRUE(w.f.files.asked.empty());
    ASSERT_EQ(w.f.messages.shown.size(), 1u);
    const std::string told = w.f.messages.shown[0].toStdString();
    if (told.starts_with("Could not find " + program.path().string() + "/")) refused.insert(name);
    EXPECT_TRUE(told.ends_with(".so")) << told;
  }
  for (const char* item : kReachEngine) EXPECT_TRUE(refused.count(item)) << item;
}

// The program's own names that no run writes (the settings, the advisor's profile and log, the
// groups left out, the prescription): each written on a stick in small letters, which exFAT
// keeps as the user made it, through every item of the menus that run engines with every
// question answered OK; then every name of the program's at once while the program ends. No
// command and no end writes or removes such a file: each is as it was after a remount.
TEST(RunGuard, NoCommandNorTheProgramsEndWritesAUsersFileTheStickTakesForOneOfItsOwn) {
  OnAStick on;
  if (!on.stick) GTEST_SKIP() << "no disk that ignores letter case: " << on.stick.why();
  ASSERT_TRUE(on.Start());
  fwgui::MainWindow& w = *on.window;
  TMainForm& form = *w.form;
  // The groups left out are written for the engine.
  fwgui::TMainFormTestAccess::Options(form).MRPPOptions.MRPPExclude = 1;
  std::vector<QAction*> items;
  for (const char* menu : kEngineMenus)
    Items(form.findChild<QMenu*>(QString::fromLatin1(menu)), items);

  auto small = [](std::string_view name) {
    std::string s(name);
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  std::set<std::string> runs(fw::allRunWrites().begin(), fw::allRunWrites().end());
  fw::model::RunRequest any;
  any.name = "PCA";
  any.addInRun = true;
  for (const std::string& n : fw::model::runWrittenNames(any)) runs.insert(n);
  std::vector<std::pair<std::string, std::string>> aside;  // the name put aside, its bytes
  std::vector<std::string> ownNames;
  for (std::string_view ours : fw::model::ReservedNames()) {
    const std::string theirs = small(ours);
    if (theirs == ours) continue;  // a hidden name of the program's: never the user's
    ownNames.push_back(theirs);
    if (runs.count(std::string(ours))) continue;
    SCOPED_TRACE(theirs);
    fs::remove(w.work / std::string(ours));  // the program's own, made by a pass before
    const std::string notes = "the user's " + theirs + "\r\n";
    fwtest::writeFile(w.work / theirs, notes);
    for (QAction* item : items) {
      w.f.dialogs.script.clear();
      w.f.files.answers.clear();
      w.f.dialogs.otherwise = AnswerOk;
      if (!Choose(form, item)) continue;
      ASSERT_EQ(fwtest::readFile(w.work / theirs), notes) << item->objectName().toStdString();
    }
    const std::string kept = "kept " + theirs;
    fs::rename(w.work / theirs, w.work / kept);
    aside.emplace_back(kept, "the user's " + theirs + "\r\n");
  }
  // Every name of the program's at once, while the program ends and writes its settings.
  for (const std::string& theirs : ownNames) {
    fs::remove(w.work / theirs);  // the program's own, of any spelling, or the open matrices'
    fwtest::writeFile(w.work / theirs, "the user's " + theirs + "\r\n");
    aside.emplace_back(theirs, "the user's " + theirs + "\r\n");
  }
  w.f.messages.shown.clear();
  w.Close();
  w.form.reset();
  EXPECT_TRUE(w.f.messages.saw(QStringLiteral("The settings were not saved.")));
  ASSERT_TRUE(on.stick.remount()) << on.stick.why();
  for (const auto& [name, notes] : aside) EXPECT_EQ(fwtest::readFile(w.work / name), notes) << name;
}

// A matrix whose values a transformation refuses, with an unsaved report in the Result
// window: the refusal comes before any question about the report, in the words the engine
// itself writes for that matrix (MODIFY run on it here), and nothing runs. A matrix the
// transformation takes is asked about and runs.
TEST(RunGuard, ATransformationOfValuesTheEngineRefusesIsRefusedInItsWordsBeforeAnyQuestion) {
  struct Case {
    const char* item;
    ChildKind kind;
    const char* power;  // the power typed in its dialog, where there is one
    std::vector<std::string> settings;
    float value;  // put in row 3, column 2 of a matrix of values between 0.1 and 0.9
  };
  const Case cases[] = {
      {"TransformationsMainLog", ChildKind::Main, "", {"TransOption=2"}, 0.0f},
      {"TransformationsSecondLog", ChildKind::Second, "", {"TransOption=2"}, -1.0f},
      {"TransformationsMainPower",
       ChildKind::Main,
       "0.5",
       {"TransOption=1", "PowerPValue=0.5"},
       -0.25f},
      {"TransformationsMainPresenceAbsence",
       ChildKind::Main,
       "",
       {"TransOption=1", "PowerPValue=0"},
       -2.0f},
      {"TransformationsMainArcsine", ChildKind::Main, "", {"TransOption=3"}, 1.5f},
      {"TransformationsMainArcsineSqrt", ChildKind::Main, "", {"TransOption=4"}, -0.5f},
  };
  fw::eng::Matrix taken;
  taken.arows = "Plots   ";
  taken.acols = "Species ";
  taken.allocate(4, 3);
  taken.rowname = {"P1      ", "P2      ", "Plot3   ", "P4      "};
  taken.colname = {"Acer    ", "Betula  ", "Carex   "};
  taken.vartype = "QQQ";
  for (std::size_t k = 0; k < taken.xmat.size(); ++k) taken.xmat[k] = 0.1f + 0.05f * float(k);
  for (const Case& c : cases) {
    for (const bool refused : {true, false}) {
      SCOPED_TRACE(std::string(c.item) + (refused ? ", refused" : ", taken"));
      fw::eng::Matrix m = taken;
      if (refused) m.x(2, 1) = c.value;
      // What MODIFY itself says of this matrix with every column chosen.
      std::string engineSays;
      if (refused) {
        fwtest::EngineRun e("MODIFY");
        if (c.kind == ChildKind::Second)
          e.main(taken).set("ModifyOption=1").second(m);
        else
          e.main(m);
        e.set(c.settings);
        e.request.selection = std::vector<std::string>{"Acer", "Betula", "Carex"};
        ASSERT_FALSE(e.run());
        engineSays = shownAsMessage(e.error());
      }

      fwgui::FakeEngines engines;
      fwgui::MainWindow w({.engineService = &engines});
      ASSERT_TRUE(w.Start());
      TMainForm& form = *w.form;
      fwtest::writeMatrix(w.work / "taken.wk1", taken);
      fwtest::writeMatrix(w.work / "m.wk1", m);
      w.Open(ChildKind::Main, c.kind == ChildKind::Main ? "m.wk1" : "taken.wk1");
      if (c.kind == ChildKind::Second) w.Open(ChildKind::Second, "m.wk1");
      fwgui::TMainFormTestAccess::Options(form).PowerPValue = std::string(c.power);
      const fs::path result = w.work / fw::files::kResult;
      fwtest::writeFile(result, "An unsaved report\r\n");
      w.Open(ChildKind::Result, result);
      fwgui::TMainFormTestAccess::Record(form, ChildKind::Result).Temporary = true;
      QApplication::processEvents();

      std::vector<std::size_t> askedAfterMessages;  // the messages shown when it was asked
      w.f.dialogs.otherwise = [&](QDialog& d) {
        if (d.windowTitle() == QStringLiteral("Results File Not Saved")) {
          askedAfterMessages.push_back(w.f.messages.shown.size());
          return int(mrDiscard);
        }
        if (auto* list = d.findChild<QListWidget*>(QStringLiteral("SpeciesListBox")))
          list->selectAll();
        return AnswerOk(d);
      };
      QAction* item = form.MenuItem(QString::fromLatin1(c.item));
      ASSERT_NE(item, nullptr);
      ASSERT_TRUE(Choose(form, item));
      if (refused) {
        EXPECT_TRUE(askedAfterMessages.empty()) << "asked before the refusal";
        EXPECT_TRUE(engines.runs.empty());
        ASSERT_EQ(w.f.messages.shown.size(), 1u);
        EXPECT_EQ(w.f.messages.shown[0].toStdString(), engineSays);
      } else {
        EXPECT_EQ(askedAfterMessages, std::vector<std::size_t>{0});
        EXPECT_EQ(engines.runs.size(), 1u);
      }
    }
  }
}

// Every refusal MODIFY makes from what it is given (fw::fmt::kModifyValueRefusals), each from a
// matrix and settings that MODIFY refuses with it: MODIFY run on them fails with the check's
// code and in its words, and the menu item that runs it, with an unsaved report in the Result
// window, refuses in those words before any question and runs nothing. Where the program's
// own dialog or its check of the names refuses the settings first (`ownWords`), that refusal
// comes before any question too. A code of the list without a case, or a case whose code the
// list lacks, fails.
TEST(RunGuard, EveryRefusalOfModifyFromWhatItIsGivenComesBeforeAnyQuestion) {
  struct Case {
    int code;
    const char* item;
    std::vector<std::string> settings;  // as the program stores them
    fw::eng::Matrix main;
    std::optional<fw::eng::Matrix> second;
    std::optional<std::vector<std::string>> chosen;  // the names marked in the list dialog
    bool ownWords = false;
    std::optional<fw::eng::Matrix> appended = std::nullopt;  // the matrix to append, as a.wk1
  };
  const auto sheet = [](int rows, int cols, std::vector<float> values,
                        std::vector<std::string> rowNames = {},
                        std::vector<std::string> colNames = {}) {
    fw::eng::Matrix m;
    m.arows = "Plots   ";
    m.acols = "Species ";
    m.allocate(rows, cols);
    m.xmat = std::move(values);
    for (int i = 0; i < rows; ++i)
      m.rowname[static_cast<std::size_t>(i)] =
          fw::wk1::padName(rowNames.empty() ? "P" + std::to_string(i + 1) : rowNames[i]);
    for (int j = 0; j < cols; ++j)
      m.colname[static_cast<std::size_t>(j)] =
          fw::wk1::padName(colNames.empty() ? "Sp" + std::to_string(j + 1) : colNames[j]);
    m.vartype.assign(static_cast<std::size_t>(std::max(rows, cols)), 'Q');
    return m;
  };
  // 4 plots by 3 species of values from 0.1 to 0.65, one of them `v` (row 3, column 2).
  const auto with = [&sheet](float v) {
    std::vector<float> x;
    for (int k = 0; k < 12; ++k) x.push_back(0.1f + 0.05f * float(k));
    x[7] = v;
    return sheet(4, 3, x);
  };
  const fw::eng::Matrix taken = with(0.45f);
  const fw::eng::Matrix zeroRow3 = sheet(4, 3, {1, 2, 3, 4, 5, 6, 0, 0, 0, 7, 8, 9});
  const std::vector<std::string> all = {"Sp1", "Sp2", "Sp3"};
  namespace e = fw::fmt::errc;
  const Case cases[] = {
      {e::kNegativeParameter,
       "TransformationsMainPower",
       {"TransOption=1", "PowerPValue=-1"},
       taken,
       {},
       all,
       true},
      {e::kNegativeRoot,
       "TransformationsMainPower",
       {"TransOption=1", "PowerPValue=0.5"},
       with(-0.25f),
       {},
       all},
      {e::kLogNonPositive, "TransformationsMainLog", {"TransOption=2"}, with(0), {}, all},
      {e::kArcsineRange, "TransformationsMainArcsine", {"TransOption=3"}, with(1.5f), {}, all},
      {e::kDataUnderflow,
       "TransformationsMainPower",
       {"TransOption=1", "PowerPValue=2"},
       with(1e-20f),
       {},
       all},
      // The rows of both matrices by the main matrix's names: the second names its own.
      {e::kChoicesName,
       "DeleteRowsBothYouSpecify",
       {"TransOption=21", "RowCol=0", "ModifyOption=2"},
       taken,
       sheet(4, 1, {1, 2, 3, 4}, {"Q1", "Q2", "Q3", "Q4"}, {"Env"}),
       std::vector<std::string>{"P3"}},
      {e::kNameTwice,
       "TransformationsMainPower",
       {"TransOption=1", "PowerPValue=2"},
       sheet(2, 3, {1, 2, 3, 4, 5, 6}, {}, {"A", "B", "A"}),
       {},
       std::vector<std::string>{"A"},
       true},
      // Appended columns matched by a name that two of them carry.
      {e::kNameTwice,
       "AppendMatrix",
       {"TransOption=24", "AppendMatrixFile=@a.wk1"},
       taken,
       {},
       {},
       false,
       sheet(2, 2, {1, 2, 3, 4}, {"A1", "A2"}, {"Sp1", "Sp1"})},
      {e::kParameterNotPositive,
       "RelativizationsMainGeneral",
       {"TransOption=7", "RelPValue=0", "RowCol=0"},
       taken,
       {},
       {},
       true},
      {e::kNoPositive,
       "RelativizationsMainRel14",
       {"TransOption=14", "RowCol=0"},
       sheet(2, 2, {0, 0, -1, 0}),
       {},
       {}},
      {e::kNegativeData,
       "RelativizationsMainRel15",
       {"TransOption=15", "RowCol=0"},
       with(-1),
       {},
       {}},
      {e::kZeroSum,
       "RelativizationsMainGeneral",
       {"TransOption=7", "RelPValue=1", "RowCol=0"},
       zeroRow3,
       {},
       {}},
      {e::kEmptyVariable,
       "RelativizationsMainRel8",
       {"TransOption=8", "RowCol=1"},
       sheet(3, 3, {1, 0, 3, 4, 0, 6, 7, 0, 9}),
       {},
       {}},
      {e::kEmptyVariable,
       "RelativizationsMainRel11",
       {"TransOption=11", "RowCol=0"},
       zeroRow3,
       {},
       {}},
      // Beals smoothing of plots (the rows, as the dialog says for a row entity of plots).
      {e::kEmptyVariable, "BealsSmoothing", {"TransOption=6", "RowCol=1"}, zeroRow3, {}, {}},
      {e::kZeroVariance,
       "RelativizationsMainRel11",
       {"TransOption=11", "RowCol=0"},
       sheet(3, 2, {1, 2, 5, 5, 3, 1}),
       {},
       {}},
      {e::kUnknownOption,
       "DeleteColumnsMainYouSpecify",
       {"TransOption=21", "RowCol=1"},
       taken,
       {},
       std::vector<std::string>{},
       true},
      {e::kTooSmall,
       "DeleteColumnsMainFewerThanN",
       {"TransOption=20", "RowCol=1", "NValue=2"},
       sheet(4, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}),
       {},
       {}},
      {e::kNotCompatible,
       "DeleteRowsBothFewerThanN",
       {"TransOption=20", "RowCol=0", "NValue=1", "ModifyOption=2"},
       taken,
       sheet(3, 1, {1, 2, 3}, {}, {"Env"}),
       {}},
      // The strata of the main matrix's rows from a second matrix of other rows.
      {e::kNotCompatible,
       "RandomSampleMain",
       {"TransOption=19", "SimpleOrStratified=1", "RowsStatified=1", "StratificationVariable=Env"},
       taken,
       sheet(3, 1, {1, 2, 1}, {}, {"Env"}),
       {}},
      // A quarter of 3 rows, for a number left blank, is no row (the dialog takes a number
      // from 1 to one less than the rows only).
      {e::kReadOptions,
       "RandomSampleMain",
       {"TransOption=19", "SimpleOrStratified=0", "RowsSimple="},
       sheet(3, 1, {1, 2, 3}),
       {},
       {},
       true},
  };
  for (const int code : fw::fmt::kModifyValueRefusals)
    EXPECT_TRUE(std::any_of(std::begin(cases), std::end(cases),
                            [code](const Case& c) { return c.code == code; }))
        << "no case for code " << code;

  const auto sheetOf = [](const fw::eng::Matrix& m) {
    fw::fmt::ModifySheet s;
    s.rows = m.nrows;
    s.cols = m.ncols;
    s.x = m.xmat;
    for (const std::string& n : m.rowname) s.rowNames.push_back(fw::wk1::engineName(n));
    for (const std::string& n : m.colname) s.colNames.push_back(fw::wk1::engineName(n));
    return s;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.item) + ", code " + std::to_string(c.code));
    EXPECT_NE(std::find(std::begin(fw::fmt::kModifyValueRefusals),
                        std::end(fw::fmt::kModifyValueRefusals), c.code),
              std::end(fw::fmt::kModifyValueRefusals))
        << "a code the list lacks";
    // MODIFY itself, and the check, on the same matrices and settings.
    fwtest::EngineRun run("MODIFY");
    run.main(c.main);
    if (c.second) run.second(*c.second);
    if (c.appended) fwtest::writeMatrix(run / "a.wk1", *c.appended);
    run.set(c.settings);
    run.request.selection = c.chosen;
    ASSERT_FALSE(run.run());
    fw::model::AnalysisOptions options;
    std::string why;
    for (const std::string& kv : c.settings)
      ASSERT_TRUE(fw::model::ApplySetting(options, kv, why)) << why;
    const auto settings = fw::commands::ModifySettingsOf(options, options.TransOption);
    ASSERT_TRUE(settings);
    const fw::fmt::ModifySheet mainSheet = sheetOf(c.main);
    std::optional<fw::fmt::ModifySheet> secondSheet;
    if (c.second) secondSheet = sheetOf(*c.second);
    std::optional<std::vector<std::string>> appendedNames;
    if (c.appended) appendedNames = sheetOf(*c.appended).colNames;
    const auto refused =
        fw::fmt::ModifyRunRefusal(*settings, &mainSheet, secondSheet ? &*secondSheet : nullptr,
                                  c.chosen, appendedNames ? &*appendedNames : nullptr);
    ASSERT_TRUE(refused) << run.error();
    EXPECT_EQ(refused->code, c.code);
    EXPECT_EQ(fw::fmt::ModifyRefusalText(*refused), run.error());
    const std::string engineSays = shownAsMessage(run.error());

    // The program, asked to run it with an unsaved report.
    fwgui::FakeEngines engines;
    fwgui::MainWindow w({.engineService = &engines});
    ASSERT_TRUE(w.Start());
    TMainForm& form = *w.form;
    fwtest::writeMatrix(w.work / "m.wk1", c.main);
    w.Open(ChildKind::Main, "m.wk1");
    if (c.second) {
      fwtest::writeMatrix(w.work / "s.wk1", *c.second);
      w.Open(ChildKind::Second, "s.wk1");
    }
    for (const std::string& kv : c.settings) {
      if (kv.rfind("AppendMatrixFile=", 0) == 0) continue;  // chosen in the file dialog
      ASSERT_TRUE(fw::model::ApplySetting(fwgui::TMainFormTestAccess::Options(form), kv, why))
          << why;
    }
    if (c.appended) {
      fwtest::writeMatrix(w.work / "a.wk1", *c.appended);
      w.f.files.answers.push_back(QString::fromStdString((w.work / "a.wk1").string()));
    }
    const fs::path result = w.work / fw::files::kResult;
    fwtest::writeFile(result, "An unsaved report\r\n");
    w.Open(ChildKind::Result, result);
    fwgui::TMainFormTestAccess::Record(form, ChildKind::Result).Temporary = true;
    QApplication::processEvents();
    w.f.messages.shown.clear();

    bool asked = false;
    w.f.dialogs.otherwise = [&](QDialog& d) {
      if (d.windowTitle() == QStringLiteral("Results File Not Saved")) {
        asked = true;
        return int(mrDiscard);
      }
      auto* list = d.findChild<QListWidget*>(QStringLiteral("SpeciesListBox"));
      if (list && c.chosen) {
        for (int k = 0; k < list->count(); ++k)
          list->item(k)->setSelected(std::find(c.chosen->begin(), c.chosen->end(),
                                               list->item(k)->text().trimmed().toStdString()) !=
                                     c.chosen->end());
        const int r = fwgui::PressOk(d);
        return r == mrNone ? int(mrCancel) : r;
      }
      return AnswerOk(d);
    };
    QAction* item = form.MenuItem(QString::fromLatin1(c.item));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(Choose(form, item));
    EXPECT_FALSE(asked) << "asked before the refusal";
    EXPECT_TRUE(engines.runs.empty());
    if (w.f.messages.shown.empty()) {
      ADD_FAILURE() << "nothing told";
      continue;
    }
    if (!c.ownWords) {
      EXPECT_EQ(w.f.messages.shown.size(), 1u);
      EXPECT_EQ(w.f.messages.shown.back().toStdString(), engineSays);
    }
  }
}

}  // namespace
