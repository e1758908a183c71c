// Projects: a project saved in one run of the program and opened in a fresh one brings back
// the five windows' files, the analysis options, the histories and the graph windows' files;
// unsaved work is asked about before a project replaces it, a project whose files are gone
// opens the rest and names the missing; New Project keeps the options and the project list.
// Also the graph result files of File > Open and the Preferences dialog through the program.
#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <filesystem>

#include "fenwix/dialogs/preferences_form.h"
#include "fenwix/model/history.h"
#include "fenwix/model/settings_file.h"
#include "fenwix/shell/graph_windows.h"
#include "fenwix/shell/main_form.h"
#include "fenwix/shell/matrix_form.h"
#include "fenwix/shell/text_form.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"
#include "main_window.h"

namespace {

using namespace fw::gui;
namespace fs = std::filesystem;
using Access = fwgui::TMainFormTestAccess;

QString Q(const fs::path& p) { return QString::fromStdString(p.string()); }

// A program window with its hints off.
struct Program : fwgui::MainWindow {
  Program() : MainWindow({.size = {1000, 700}}) {
    EXPECT_TRUE(Start());
    Access::Settings(*form).MainOptions.SuppressOpeningMsg = true;
    Access::Settings(*form).MainOptions.SuppressMatchingNamesMsg = true;
  }
  fw::model::SettingsFile& Settings() { return Access::Settings(*form); }
  fw::model::AnalysisOptions& Options() { return Access::Options(*form); }
  TChildParams& Record(ChildKind k) { return Access::Record(*form, k); }
};

// The files of a study, in a folder of their own that outlives the program windows.
struct Study {
  fwtest::TempDir dir;
  Study() {
    fs::copy_file(fwtest::sourceDir() / "samples" / "gradients.wk1", dir / "plots.wk1");
    fs::copy_file(fwtest::sourceDir() / "samples" / "gradients_env.wk1", dir / "env.wk1");
    for (const char* name : {"axes.gph", "species.gph", "nms.txt", "old.txt", "tree.den",
                             "other.den", "curve.spa", "scree.str"})
      fwtest::writeFile(dir / name, std::string(name) + "\r\n");
  }
  fs::path operator/(const std::string& name) const { return dir / name; }
};

// Opens the study's five files in the program's windows.
void OpenStudy(Program& p, const Study& s) {
  p.Open(ChildKind::Main, s / "plots.wk1");
  p.Open(ChildKind::Second, s / "env.wk1");
  p.Open(ChildKind::Row, s / "axes.gph");
  p.Open(ChildKind::Col, s / "species.gph");
  p.Open(ChildKind::Result, s / "nms.txt");
}

void SaveAs(Program& p, const fs::path& file) {
  p.f.files.answers.push_back(Q(file));
  p.form->SaveProjectAsClick();
}

TEST(Projects, ASavedProjectOpensInAFreshProgramWithTheSameWindowsOptionsAndHistories) {
  Study s;
  const fs::path project = s / "study.prj";
  std::array<std::string, 5> files;
  {
    Program a;
    OpenStudy(a, s);
    a.Options().ClustrOptions.ClustrMethod = 3;
    a.Options().Description = "Riparian plots 2026";
    a.Record(ChildKind::Main).History = {(s / "plots.wk1").string(), (s / "env.wk1").string()};
    a.Record(ChildKind::Result).History = {(s / "old.txt").string()};
    a.form->OpenDendrogram((s / "other.den").string());
    a.form->OpenDendrogram((s / "tree.den").string());
    a.form->OpenSpeciesAreaCurves((s / "curve.spa").string());
    a.Settings().Graph.CoordinatesHistory = {(s / "axes.gph").string()};
    a.Settings().Graph.ScoresTextHistory = {(s / "old.txt").string()};
    a.Settings().Graph.Graph.GraphOptions.FrameType = 2;
    for (ChildKind k : kAllChildKinds) files[ToIndex(k)] = a.Record(k).FileName;

    SaveAs(a, project);
    ASSERT_EQ(a.f.files.asked.size(), 1u);
    EXPECT_EQ(a.f.files.asked[0].title, "Save Project As");
    EXPECT_EQ(a.f.files.asked[0].filter, "Fenwix project (*.prj)|*.prj");
    EXPECT_EQ(a.f.files.asked[0].helpContext, 1024);
    EXPECT_TRUE(a.f.files.saved[0]);
    EXPECT_EQ(a.form->ProjectFile(), project.string());
    EXPECT_FALSE(a.form->IsProjectModified());
    EXPECT_TRUE(a.form->windowTitle().contains("Project:"));
    EXPECT_TRUE(a.form->MenuItem("SaveProject")->isEnabled());
    EXPECT_EQ(a.Settings().ProjectHistory.front(), project.string());
  }
  // The file: the options block, then the sections.
  const std::string text = fwtest::readFile(project);
  ASSERT_EQ(text.rfind("5.0\r\n", 0), 0u);
  const std::size_t ctrlZ = text.find('\x1A');
  ASSERT_NE(ctrlZ, std::string::npos);
  EXPECT_NE(text.find("[Main Window]\r\nFile=" + (s / "plots.wk1").string() + "\r\n", ctrlZ),
            std::string::npos);

  Program b;
  b.form->OpenAProject(project.string());
  for (ChildKind k : kAllChildKinds) {
    SCOPED_TRACE(ToIndex(k));
    EXPECT_NE(b.form->Window(k), nullptr);
    EXPECT_EQ(b.Record(k).FileName, files[ToIndex(k)]);
  }
  EXPECT_EQ(b.form->TextFormOf(ChildKind::Col), b.form->TextFormOf(ChildKind::Row));
  EXPECT_EQ(b.Options().ClustrOptions.ClustrMethod, 3);
  EXPECT_EQ(b.Options().Description.str(), "Riparian plots 2026");
  EXPECT_EQ(b.Record(ChildKind::Main).History,
            (fw::model::HistoryList{(s / "plots.wk1").string(), (s / "env.wk1").string()}));
  EXPECT_EQ(b.Record(ChildKind::Result).History, fw::model::HistoryList{(s / "old.txt").string()});
  EXPECT_EQ(b.form->GraphResultFile(5), (s / "tree.den").string());
  EXPECT_EQ(b.form->GraphResultFile(7), (s / "curve.spa").string());
  EXPECT_EQ(b.Settings().Graph.DendrogramHistory,
            (fw::model::HistoryList{(s / "tree.den").string(), (s / "other.den").string()}));
  EXPECT_EQ(b.Settings().Graph.CoordinatesHistory,
            fw::model::HistoryList{(s / "axes.gph").string()});
  EXPECT_EQ(b.Settings().Graph.ScoresTextHistory, fw::model::HistoryList{(s / "old.txt").string()});
  EXPECT_EQ(b.Settings().Graph.Graph.GraphOptions.FrameType, 2);
  EXPECT_EQ(b.form->ProjectFile(), project.string());
  EXPECT_FALSE(b.form->IsProjectModified());
  // The Reopen menus were rebuilt from the project's lists.
  EXPECT_TRUE(b.form->MenuItem("MainMatrixReopen")->isEnabled());
  EXPECT_TRUE(b.form->MenuItem("DendrogramReopen")->isEnabled());
  EXPECT_TRUE(b.form->MenuItem("ProjectReopen")->isEnabled());
  EXPECT_TRUE(b.f.messages.shown.empty()) << b.f.messages.shown.front().toStdString();
}

TEST(Projects, AProjectWhoseFilesAreGoneOpensTheRestAndNamesTheMissing) {
  Study s;
  const fs::path project = s / "study.prj";
  {
    Program a;
    OpenStudy(a, s);
    SaveAs(a, project);
  }
  fs::remove(s / "plots.wk1");
  fs::remove(s / "species.gph");
  Program b;
  b.form->OpenAProject(project.string());
  EXPECT_EQ(b.form->Window(ChildKind::Main), nullptr);
  EXPECT_EQ(b.form->Window(ChildKind::Col), nullptr);
  for (ChildKind k : {ChildKind::Second, ChildKind::Row, ChildKind::Result})
    EXPECT_NE(b.form->Window(k), nullptr);
  // One message names both files; the records keep their folders for the file dialogs.
  ASSERT_EQ(b.f.messages.shown.size(), 1u);
  const QString shown = b.f.messages.shown[0];
  EXPECT_TRUE(shown.startsWith("These files of study.prj no longer exist and were not opened:"));
  EXPECT_TRUE(shown.contains(Q(s / "plots.wk1")));
  EXPECT_TRUE(shown.contains(Q(s / "species.gph")));
  EXPECT_FALSE(shown.contains("env.wk1"));
  EXPECT_EQ(b.Record(ChildKind::Main).FileName, s.dir.path().string() + "/");
  EXPECT_EQ(b.form->ProjectFile(), project.string());
}

TEST(Projects, UnsavedWorkIsAskedAboutBeforeAProjectReplacesIt) {
  Study s;
  const fs::path project = s / "study.prj";
  {
    Program a;
    a.Open(ChildKind::Main, s / "plots.wk1");
    SaveAs(a, project);
  }
  Program b;
  b.Open(ChildKind::Result, s / "nms.txt");
  b.Record(ChildKind::Result).Temporary = true;  // a run's result not yet saved
  b.Options().ClustrOptions.ClustrMethod = 6;
  // The save question, cancelled: nothing is closed, nothing is read.
  b.form->OpenAProject(project.string());
  ASSERT_EQ(b.f.dialogs.shown.size(), 1u);
  EXPECT_EQ(b.f.dialogs.shown[0], "TModifiedForm");
  EXPECT_NE(b.form->Window(ChildKind::Result), nullptr);
  EXPECT_EQ(b.form->Window(ChildKind::Main), nullptr);
  EXPECT_EQ(b.Options().ClustrOptions.ClustrMethod, 6);
  EXPECT_TRUE(b.form->ProjectFile().empty());
  // Discard: the project opens.
  b.f.dialogs.script.push_back([](QDialog&) { return static_cast<int>(mrDiscard); });
  b.form->OpenAProject(project.string());
  EXPECT_EQ(b.form->Window(ChildKind::Result), nullptr);
  EXPECT_NE(b.form->Window(ChildKind::Main), nullptr);
  EXPECT_EQ(b.form->ProjectFile(), project.string());

  // A file opened into the open project modifies it; opening another project asks to save
  // it first, and Yes writes the project with the new file.
  b.Open(ChildKind::Row, s / "axes.gph");
  EXPECT_TRUE(b.form->IsProjectModified());
  const fs::path other = s / "other.prj";
  fs::copy_file(project, other);
  b.f.messages.answers.push_back(mrYes);
  b.form->OpenAProject(other.string());
  ASSERT_FALSE(b.f.messages.shown.empty());
  EXPECT_EQ(b.f.messages.shown.back(), Q(project) + " has been modified.\rSave project?");
  EXPECT_NE(fwtest::readFile(project).find("[Row Window]\r\nFile=" + (s / "axes.gph").string()),
            std::string::npos);
  EXPECT_EQ(b.form->ProjectFile(), other.string());
  EXPECT_EQ(b.form->Window(ChildKind::Row), nullptr);  // the other project has no Row file
  EXPECT_EQ(b.Settings().ProjectHistory.front(), other.string());
}

TEST(Projects, ClosingTheProgramAsksToSaveAModifiedProject) {
  Study s;
  const fs::path project = s / "study.prj";
  Program p;
  SaveAs(p, project);
  p.Open(ChildKind::Main, s / "plots.wk1");
  ASSERT_TRUE(p.form->IsProjectModified());
  // Cancel keeps the program open with the project as it is.
  const std::size_t before = p.f.messages.shown.size();
  p.f.messages.answers.push_back(mrCancel);
  p.form->close();
  ASSERT_EQ(p.f.messages.shown.size(), before + 1);
  EXPECT_TRUE(p.form->isVisible());
  EXPECT_TRUE(p.form->IsProjectModified());
  EXPECT_EQ(fwtest::readFile(project).find("plots.wk1"), std::string::npos);
  p.f.messages.answers.push_back(mrYes);
  p.Close();
  ASSERT_FALSE(p.f.messages.shown.empty());
  EXPECT_EQ(p.f.messages.shown.back(), Q(project) + " has been modified.\rSave project?");
  EXPECT_NE(fwtest::readFile(project).find("[Main Window]\r\nFile=" + (s / "plots.wk1").string() +
                                           "\r\n"),
            std::string::npos);
  // The settings file names the project for the next start.
  EXPECT_NE(fwtest::readFile(p.work / fw::files::kIni).find("Project=" + project.string() + "\r\n"),
            std::string::npos);
}

TEST(Projects, NewProjectKeepsTheOptionsAndTheProjectListAndEmptiesTheRest) {
  Study s;
  Program p;
  OpenStudy(p, s);
  SaveAs(p, s / "study.prj");
  p.Options().ClustrOptions.ClustrMethod = 2;
  p.Options().SpeciesFile = (s / "species.gph").string();
  p.Record(ChildKind::Main).History = {(s / "plots.wk1").string()};
  p.form->OpenStress((s / "old.txt").string());
  p.Settings().Graph.ScoresGraphHistory = {(s / "axes.gph").string()};

  p.form->NewProjectClick();  // the question answered No
  EXPECT_NE(p.form->Window(ChildKind::Main), nullptr);
  EXPECT_EQ(p.f.messages.shown.back(), "Do you want to start a new project?");

  p.f.messages.answers.push_back(mrYes);  // start a new project
  p.f.messages.answers.push_back(mrNo);   // do not save the modified one
  p.form->NewProjectClick();
  for (ChildKind k : kAllChildKinds) {
    EXPECT_EQ(p.form->Window(k), nullptr);
    EXPECT_TRUE(p.Record(k).History.empty());
  }
  EXPECT_TRUE(p.form->GraphResultFile(8).empty());
  EXPECT_TRUE(p.Settings().Graph.StressHistory.empty());
  EXPECT_TRUE(p.Settings().Graph.ScoresGraphHistory.empty());
  EXPECT_TRUE(p.Options().SpeciesFile.empty());
  EXPECT_EQ(p.Options().ClustrOptions.ClustrMethod, 2);
  EXPECT_EQ(p.Settings().ProjectHistory, fw::model::HistoryList{(s / "study.prj").string()});
  EXPECT_TRUE(p.form->ProjectFile().empty());
  EXPECT_FALSE(p.form->MenuItem("SaveProject")->isEnabled());
  EXPECT_FALSE(p.form->windowTitle().contains("Project:"));
}

TEST(Projects, DefaultPrjIsATemplateAndReopeningMovesAProjectToTheTop) {
  Study s;
  const fs::path defaults = s / "Default.prj";
  const fs::path study = s / "study.prj";
  {
    Program a;
    a.Open(ChildKind::Second, s / "env.wk1");
    SaveAs(a, defaults);
    a.Open(ChildKind::Main, s / "plots.wk1");
    SaveAs(a, study);
  }
  Program b;
  b.form->OpenAProject(defaults.string());
  EXPECT_NE(b.form->Window(ChildKind::Second), nullptr);
  EXPECT_TRUE(b.form->ProjectFile().empty());
  EXPECT_FALSE(b.form->MenuItem("SaveProject")->isEnabled());
  b.form->OpenAProject(study.string());
  EXPECT_EQ(b.Settings().ProjectHistory,
            (fw::model::HistoryList{study.string(), defaults.string()}));
  b.form->ReOpenClick(fw::model::kProjectKind, defaults.string());
  EXPECT_EQ(b.Settings().ProjectHistory.front(), defaults.string());
  // A vanished entry says so and changes nothing.
  b.form->ReOpenClick(fw::model::kProjectKind, (s / "gone.prj").string());
  EXPECT_TRUE(b.f.messages.saw(Q(s / "gone.prj") + " not found"));
}

TEST(GraphResultFiles, OpenAsksRecordsAndHasTheWindowReadTheFileAgain) {
  Study s;
  Program p;
  const GraphWindows graphs(*p.form);
  QWidget* tree = nullptr;
  for (const auto& w : graphs.All())
    if (w->objectName() == "TDendrogramGraphForm") tree = w.get();
  ASSERT_NE(tree, nullptr);

  // Cancel: nothing changes. The first dialog has no history to propose.
  p.f.files.answers.push_back(std::nullopt);
  p.form->MenuItem("DendrogramOpen")->trigger();
  ASSERT_EQ(p.f.files.asked.size(), 1u);
  EXPECT_EQ(p.f.files.asked[0].title, "Open Dendrogram File");
  EXPECT_EQ(p.f.files.asked[0].filter, "Dendrogram file (*.den)|*.den|All files (*.*)|*.*");
  EXPECT_EQ(p.f.files.asked[0].defaultExt, "den");
  EXPECT_EQ(p.f.files.asked[0].helpContext, 4554);
  EXPECT_TRUE(p.f.files.asked[0].fileName.isEmpty());
  EXPECT_FALSE(tree->isVisible());
  EXPECT_FALSE(p.form->MenuItem("ClusterDendogram")->isEnabled());

  for (int time = 0; time < 2; ++time) {
    tree->setProperty("FileRead", true);
    p.f.files.answers.push_back(Q(s / "tree.den"));
    p.form->MenuItem("DendrogramOpen")->trigger();
    EXPECT_FALSE(tree->property("FileRead").toBool());
    EXPECT_TRUE(tree->isVisible());
    tree->hide();
  }
  EXPECT_EQ(p.f.files.asked.back().fileName, "tree.den");
  EXPECT_EQ(p.f.files.asked.back().folder, Q(s.dir.path()) + "/");
  // "tree.den" holds no dendrogram: the window refuses it and forgets it, so Graph >
  // Cluster Dendrogram does not offer it again; the history keeps the name.
  EXPECT_EQ(p.form->GraphResultFile(5), "");
  EXPECT_EQ(p.Settings().Graph.DendrogramHistory,
            fw::model::HistoryList{(s / "tree.den").string()});
  p.form->UpdateMenus();
  EXPECT_FALSE(p.form->MenuItem("ClusterDendogram")->isEnabled());

  // The distributions file: its own filter without "All files"; a project counts as modified
  // by the other kinds.
  p.f.files.answers.push_back(Q(s / "old.txt"));
  p.form->MenuItem("OpenDistributionsFile")->trigger();
  EXPECT_EQ(p.f.files.asked.back().filter, "Distributions file (*.gr)|*.gr");
  EXPECT_EQ(p.form->GraphResultFile(9), (s / "old.txt").string());
  SaveAs(p, s / "study.prj");
  p.f.files.answers.push_back(Q(s / "curve.spa"));
  EXPECT_TRUE(p.form->OpenASpeciesAreaCurves());
  EXPECT_TRUE(p.form->IsProjectModified());
  EXPECT_TRUE(p.form->MenuItem("GraphSpeciesAreaCurves")->isEnabled());
  // The Reopen entry of a stress file hands it to the scree plot.
  fwtest::writeFile(s / "scree.str",
                    "Stress\r\nReal\r\nt\r\n   1\r\n   30.000   31.000   32.000\r\n");
  p.form->ReOpenClick(8, (s / "scree.str").string());
  EXPECT_EQ(p.form->GraphResultFile(8), (s / "scree.str").string());
  EXPECT_TRUE(p.form->MenuItem("NMSStressReopen")->isEnabled());
  for (const auto& w : graphs.All()) w->hide();
}

TEST(Preferences, StoredThroughTheSettingsFileAndReadByTheNextRun) {
  fw::model::TMainOptions expected;
  fs::path ini;
  fwtest::TempDir keep;
  {
    Program a;
    const std::string matrix = (a.work / "gradients.wk1").string();
    a.form->ReOpenClick(0, matrix);  // an entry in the Reopen list, shown with its path
    auto entry = [&a] {
      const QMenu* m = a.form->findChild<QMenu*>("MainMatrixReopen");
      return m->actions().isEmpty() ? QString() : m->actions().front()->text();
    };
    EXPECT_EQ(entry(), "&1 " + QString::fromStdString(matrix));
    a.f.dialogs.script.push_back([](QDialog& d) {
      auto& form = static_cast<fw::dialogs::TMainOptionsForm&>(d);
      form.MessageBoxes[1]->setChecked(false);
      form.MessageBoxes[5]->setChecked(false);
      form.EndBeepCheckBox->setChecked(false);
      form.ReopenFilePathsCheckBox->setChecked(false);
      form.ReopenMaxFilesEdit->setValue(3);
      form.Button1->click();
      return d.result();
    });
    a.form->MenuItem("Preferences")->trigger();
    ASSERT_EQ(a.f.dialogs.shown.size(), 1u);
    EXPECT_EQ(a.f.dialogs.shown[0], "MainOptionsForm");
    expected = a.Settings().MainOptions;
    EXPECT_EQ(entry(), "&1 gradients.wk1");  // the Reopen menus were rebuilt with bare names
    EXPECT_TRUE(expected.SuppressOrdGraphMsg);
    EXPECT_TRUE(expected.SuppressStressGraphMsg);
    EXPECT_FALSE(expected.AnalysisEndBeep);
    EXPECT_FALSE(expected.ReopenFilePaths);
    EXPECT_EQ(expected.ReopenMaxFiles, 3);
    // Cancel changes nothing.
    a.form->PreferencesClick();
    EXPECT_EQ(a.Settings().MainOptions, expected);
    ini = a.work / fw::files::kIni;
    a.Close();
    fs::copy_file(ini, keep / fw::files::kIni);
  }
  const std::string text = fwtest::readFile(keep / fw::files::kIni);
  EXPECT_NE(text.find("SuppressOrdGraphMsg=1\r\n"), std::string::npos);
  EXPECT_NE(text.find("AnalysisEndBeep=0\r\n"), std::string::npos);
  EXPECT_NE(text.find("ReopenMaxFiles=3\r\n"), std::string::npos);
  fwgui::MainWindow b;
  fs::copy_file(keep / fw::files::kIni, b.work / fw::files::kIni);
  ASSERT_TRUE(b.Start());
  EXPECT_EQ(b.form->Preferences().MainOptions, expected);
}

TEST(Preferences, ViewShowsTheMessageAndTheMessageCanSwitchItselfOff) {
  Program p;
  p.f.dialogs.script.push_back([&](QDialog& d) {
    auto& form = static_cast<fw::dialogs::TMainOptionsForm&>(d);
    // "Dendrogram" ticked, viewed, and switched off in the message itself.
    p.f.dialogs.script.push_back([](QDialog& hint) {
      EXPECT_FALSE(hint.findChild<QCheckBox*>("DontShowCheckBox")->isChecked());
      hint.findChild<QCheckBox*>("DontShowCheckBox")->setChecked(true);
      hint.findChild<QPushButton*>("Button1")->click();
      return hint.result();
    });
    form.ViewButtons[3]->click();
    EXPECT_FALSE(form.MessageBoxes[3]->isChecked());
    form.Button2->click();
    return d.result();
  });
  p.form->PreferencesClick();
  ASSERT_EQ(p.f.dialogs.shown.size(), 2u);
  EXPECT_EQ(p.f.dialogs.shown[1], "TDendGraphMsgForm");
  EXPECT_TRUE(p.Settings().MainOptions.SuppressDendGraphMsg);  // kept although cancelled
}

}  // namespace
