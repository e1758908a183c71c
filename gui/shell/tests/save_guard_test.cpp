// The program's one save-name guard, met through its windows: every "save as" of the main
// window, of the 2-D graph window and of a result window, chosen over a file the program
// holds (the open matrices, a graph file, the result file, the project), is refused with
// the in-use question, before the dialog asks to replace the file, and leaves that file
// byte for byte.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <filesystem>
#include <functional>

#include "fenwix/graph/graph_main_form.h"
#include "fenwix/model/paths.h"
#include "fenwix/shell/graph_windows.h"
#include "fenwix/shell/main_form.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"
#include "main_window.h"

namespace {

using namespace fw::gui;
namespace fs = std::filesystem;

// A graph score file of the sample matrix's 30 rows on two axes.
std::string RowScores() {
  std::string s = "Scores of the sample\r\n    30\r\n";
  for (int i = 1; i <= 30; ++i) {
    std::string name =
        "P" + std::to_string((i - 1) / 6 + 1) + "-" + std::to_string((i - 1) % 6 + 1);
    name.resize(8, ' ');
    s += name + "     " + std::to_string(i % 7) + ".00000     " + std::to_string(i % 5) +
         ".00000\r\n";
  }
  return s;
}

struct SaveGuardProgram : fwgui::MainWindow {
  std::string project;
  SaveGuardProgram() {
    EXPECT_TRUE(Start());
    auto& o = fwgui::TMainFormTestAccess::Settings(*form).MainOptions;
    o.SuppressOpeningMsg = o.SuppressOrdGraphMsg = true;
    fs::copy_file(fwtest::sourceDir() / "samples" / "gradients_env.wk1", work / "env.wk1");
    fwtest::writeFile(work / "rows.gph", RowScores());
    fwtest::writeFile(work / "report.txt", "A saved report\r\n");
    Open(ChildKind::Main, "gradients.wk1");
    Open(ChildKind::Second, "env.wk1");
    Open(ChildKind::Row, "rows.gph");
    Open(ChildKind::Result, "report.txt");
    // An open project.
    project = (work / "study.prj").string();
    f.files.answers.push_back(QString::fromStdString(project));
    form->SaveProjectAsClick();
    EXPECT_EQ(form->ProjectFile(), project);
    f.files.asked.clear();
    f.messages.shown.clear();
  }
  std::string Path(const char* name) const { return (work / name).string(); }
};

TEST(SaveGuard, EverySaveAsOverAHeldFileIsRefusedAndLeavesItWhole) {
  struct Case {
    const char* command;
    std::function<void(SaveGuardProgram&)> run;
    const char* target;
  };
  auto item = [](const char* name) {
    return [name](SaveGuardProgram& p) {
      p.form->UpdateMenus();
      QAction* a = p.form->MenuItem(QString::fromLatin1(name));
      ASSERT_NE(a, nullptr) << name;
      ASSERT_TRUE(a->isEnabled()) << name;
      a->trigger();
    };
  };
  auto graph = [](std::function<void(fw::graph::TGraphMainForm&)> command) {
    return [command](SaveGuardProgram& p) {
      const GraphWindows graphs(*p.form);
      p.form->MenuItem(QStringLiteral("GraphOrdination2D"))->trigger();
      QApplication::processEvents();
      fw::graph::TGraphMainForm& g = graphs.Ordination2D();
      ASSERT_TRUE(g.isVisible());
      g.ScatterPlotSpeedButtonClick();
      command(g);
      g.close();
      QApplication::processEvents();
    };
  };
  const Case cases[] = {
      {"Save As RESULT.TXT over the main matrix", item("SaveAsResultTxt"), "gradients.wk1"},
      {"Save As Result over the second matrix", item("SaveAsResult"), "env.wk1"},
      {"Save As Graph Row over the project", item("SaveAsGraphRow"), "study.prj"},
      {"Save As Main over the second matrix", item("SaveAsMain"), "env.wk1"},
      {"Export Main Matrix over the Row file", item("ExportMainMatrix"), "rows.gph"},
      {"Save Project As over the main matrix", item("SaveProjectAs"), "gradients.wk1"},
      {"Append Results over the second matrix", item("AppendResults"), "env.wk1"},
      {"2-D row scores over the main matrix",
       graph([](fw::graph::TGraphMainForm& g) { g.SaveScoresAsTextFileClick(0); }),
       "gradients.wk1"},
      {"2-D spreadsheet over the result file",
       graph([](fw::graph::TGraphMainForm& g) { g.SaveAsSpreadsheetClick(0); }), "report.txt"},
      {"2-D preferences over the project",
       graph([](fw::graph::TGraphMainForm& g) { g.SavePreferencesAs1Click(); }), "study.prj"},
      {"2-D picture over the second matrix",
       graph([](fw::graph::TGraphMainForm& g) { g.SaveGraphAsClick(); }), "env.wk1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    SaveGuardProgram p;
    if (std::string(c.command).find("RESULT.TXT") != std::string::npos ||
        std::string(c.command).find("Append") != std::string::npos) {
      // A run's report in the Result window.
      fwtest::writeFile(p.work / fw::files::kResult, "A run's report\r\n");
      p.Open(ChildKind::Result, p.work / fw::files::kResult);
      fwgui::TMainFormTestAccess::Record(*p.form, ChildKind::Result).Temporary = true;
      p.f.messages.shown.clear();
    }
    const std::string target = p.Path(c.target);
    const std::string before = fwtest::readFile(target);
    p.f.dialogs.script.push_back([](QDialog& d) { return fwgui::PressOk(d); });
    p.f.files.answers = {QString::fromStdString(target), std::nullopt};
    // Yes to the refusal: choose another file (the dialog comes again and is cancelled).
    const QString refusal = QString::fromStdString(fw::model::FileInUseMessage(target));
    p.f.messages.onShow = [&p, refusal](const QString& text) {
      if (text == refusal) p.f.messages.answers.push_front(mrYes);
    };
    c.run(p);
    EXPECT_TRUE(p.f.messages.saw(refusal))
        << (p.f.messages.shown.empty() ? "no message" : p.f.messages.shown[0].toStdString());
    // The refusal comes first, inside the dialog, before any question about replacing the
    // file, and offers Yes and Cancel alone.
    EXPECT_TRUE(p.f.files.replaceAsked.empty());
    for (std::size_t k = 0; k < p.f.messages.shown.size(); ++k)
      if (p.f.messages.shown[k] == refusal) {
        EXPECT_EQ(p.f.messages.buttonSets[k], MsgButtons::YesCancel);
      }
    // Another file was asked for (in the dialog kept open, or in the dialog shown again),
    // and the dialog then cancelled.
    EXPECT_TRUE(p.f.files.answers.empty());
    EXPECT_LE(p.f.files.asked.size(), 2u);
    EXPECT_EQ(fwtest::readFile(target), before);
  }
}

// On a stick that ignores letter case (exFAT through FUSE, each spelling its own inode number)
// a save to a held file's name in another case is that file: refused with the in-use question,
// and the file is whole when the stick is mounted again.
TEST(SaveGuard, ASaveAsToAHeldFileInAnotherCaseOnAStickIsRefused) {
  fwtest::CaseBlindDisk stick;
  if (!stick) GTEST_SKIP() << "no disk that ignores letter case: " << stick.why();
  const fs::path main = stick / "grad.wk1", second = stick / "env.wk1";
  fs::copy_file(fwtest::sourceDir() / "samples" / "gradients.wk1", main);
  fs::copy_file(fwtest::sourceDir() / "samples" / "gradients_env.wk1", second);
  const std::string mainBytes = fwtest::readFile(main), secondBytes = fwtest::readFile(second);
  struct Case {
    const char* item;
    const char* target;
  };
  for (const Case& c : {Case{"SaveAsMain", "ENV.WK1"}, Case{"ExportMainMatrix", "Grad.WK1"},
                        Case{"SaveAsSecond", "GRAD.wk1"}}) {
    SCOPED_TRACE(c.item);
    fwgui::MainWindow p;
    ASSERT_TRUE(p.Start());
    auto& o = fwgui::TMainFormTestAccess::Settings(*p.form).MainOptions;
    o.SuppressOpeningMsg = o.SuppressOrdGraphMsg = true;
    p.Open(ChildKind::Main, main);
    p.Open(ChildKind::Second, second);
    p.f.messages.shown.clear();
    const std::string target = (stick / c.target).string();
    p.f.dialogs.script.push_back([](QDialog& d) { return fwgui::PressOk(d); });
    p.f.files.answers = {QString::fromStdString(target), std::nullopt};
    const QString refusal = QString::fromStdString(fw::model::FileInUseMessage(target));
    p.f.messages.onShow = [&p, refusal](const QString& text) {
      if (text == refusal) p.f.messages.answers.push_front(mrYes);
    };
    ASSERT_TRUE(p.ChooseMenuItem(c.item));
    QApplication::processEvents();
    EXPECT_TRUE(p.f.messages.saw(refusal))
        << (p.f.messages.shown.empty() ? "no message" : p.f.messages.shown[0].toStdString());
    EXPECT_TRUE(p.f.files.replaceAsked.empty());
  }
  ASSERT_TRUE(stick.remount()) << stick.why();
  EXPECT_EQ(fwtest::readFile(main), mainBytes);
  EXPECT_EQ(fwtest::readFile(second), secondBytes);
  EXPECT_EQ(stick.listed(), (std::vector<std::string>{"env.wk1", "grad.wk1"}));
}

}  // namespace
