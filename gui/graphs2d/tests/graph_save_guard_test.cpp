// The 2-D graph window's saves under the program's save-name guard: every export chosen
// over a file the program holds is refused before the dialog asks to replace it and leaves
// that file byte for byte; a picture
// name completed after the dialog is the name asked about and the name written.
#include <QDialog>
#include <filesystem>

#include "fenwix/graph/graph_dialogs.h"
#include "fenwix/graph/picture_output.h"
#include "fenwix/graph/save_names.h"
#include "fenwix/model/paths.h"
#include "graph_window_fixture.h"

namespace fw::graph {
namespace {

namespace fs = std::filesystem;

// A window over the fixture's graph files with a main and a second matrix, a project and
// a starting configuration that the next run reads, each a file of its own on disk.
struct HeldWindow : Window {
  std::string main, second, project, start;
  HeldWindow() : Window(kRows, kCols) {
    main = (dir / "dune.wk1").string();
    second = (dir / "env.wk1").string();
    project = (dir / "study.prj").string();
    start = (dir / "start.gph").string();
    for (const std::string& f : {main, second, project, start})
      fwtest::writeFile(f, "the bytes of " + f + "\r\n");
    host.mainFile = main;
    host.second = true;
    host.secondFile = second;
    host.held = {project, start};
    matrices.set(MatrixWhich::Main, {"a", "g"}, "QC", {{1, 1}, {2, 2}, {3, 1}, {4, 2}});
    form->resize(820, 700);
    show();
    form->ScatterPlotSpeedButtonClick();
  }
};

TEST(GraphSaveGuard, EveryExportOverAHeldFileIsRefusedAndLeavesItWhole) {
  struct Case {
    const char* command;
    std::function<void(TGraphMainForm&)> run;
    std::string HeldWindow::*target;
  };
  const Case cases[] = {
      {"row scores as text", [](TGraphMainForm& f) { f.SaveScoresAsTextFileClick(0); },
       &HeldWindow::main},
      {"column scores as text", [](TGraphMainForm& f) { f.SaveScoresAsTextFileClick(1); },
       &HeldWindow::second},
      {"row scores as a spreadsheet", [](TGraphMainForm& f) { f.SaveAsSpreadsheetClick(0); },
       &HeldWindow::main},
      {"column scores as a spreadsheet", [](TGraphMainForm& f) { f.SaveAsSpreadsheetClick(1); },
       &HeldWindow::project},
      {"envelope curves", [](TGraphMainForm& f) { f.SaveEnvelopeCurvesClick(); },
       &HeldWindow::start},
      {"preferences", [](TGraphMainForm& f) { f.SavePreferencesAs1Click(); }, &HeldWindow::second},
      {"graph picture", [](TGraphMainForm& f) { f.SaveGraphAsClick(); }, &HeldWindow::main},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    HeldWindow w;
    w.host.dialogScript = [](QDialog& d) {
      if (auto* e = dynamic_cast<TEnvelopeForm*>(&d)) {
        e->MainMatrixCheckBox->setChecked(true);
        e->MAxisCheckBoxes[0]->setChecked(true);
      }
      d.accept();
      return d.result();
    };
    const std::string target = w.*c.target;
    const std::string before = fwtest::readFile(target);
    w.host.answers = {target, std::nullopt};  // the held file, then Cancel
    c.run(*w.form);
    EXPECT_EQ(w.host.reservedAsked, std::vector<std::string>{model::FileInUseMessage(target)});
    EXPECT_TRUE(w.host.replaceAsked.empty());  // refused before the dialog asks to replace it
    EXPECT_EQ(w.host.requests.size(), 2u);     // the dialog came again
    EXPECT_EQ(fwtest::readFile(target), before);
  }
  // The graph files of the Row and Col windows and a working file through a link.
  HeldWindow w;
  fs::create_symlink(w.dir / "GRAPHCOL.GPH", w.dir / "cols.gph");
  const std::string link = (w.dir / "cols.gph").string();
  const std::string before = fwtest::readFile(link);
  w.host.answers = {link, std::nullopt};
  w.form->SaveScoresAsTextFileClick(1);
  EXPECT_EQ(w.host.reservedAsked, std::vector<std::string>{model::FileInUseMessage(link)});
  EXPECT_TRUE(w.host.replaceAsked.empty());
  EXPECT_EQ(fwtest::readFile(link), before);
}

// A name typed with an extension of no picture type gets the chosen type's after the
// dialog: it is guarded, then an existing file of that name is asked about (No: the dialog
// again); the name written is the name asked about.
TEST(GraphSaveGuard, ThePictureWrittenIsTheNameAskedAbout) {
  struct Case {
    const char* name;
    const char* typed;
    bool exists;               // the completed name exists beforehand
    bool linkToMain;           // ... as a link to the main matrix
    std::vector<bool> yesNo;   // answers to the replace question
    const char* written;       // empty: nothing written
    std::size_t replaceAsked;  // replace questions
  };
  const Case cases[] = {
      {"existing completed name kept", "fig2.png", true, false, {false}, "", 1},
      {"existing completed name replaced", "fig2.png", true, false, {true}, "fig2.png.emf", 1},
      {"new completed name", "fig3.png", false, false, {}, "fig3.png.emf", 0},
      {"name with its type's extension", "fig4.emf", false, false, {}, "fig4.emf", 0},
      // Refused before the question about replacing it.
      {"completed name held by the program", "fig5.png", true, true, {true}, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeldWindow w;
    const fs::path completed = w.dir / (std::string(c.typed) + ".emf");
    if (c.linkToMain)
      fs::create_symlink(w.main, completed);
    else if (c.exists)
      fwtest::writeFile(completed, "an older picture");
    const std::string main = fwtest::readFile(w.main);
    w.host.answers = {(w.dir / c.typed).string(), std::nullopt};
    w.host.chosenTypes = {0, 0};  // EMF
    w.host.yesNo = c.yesNo;
    w.form->SaveGraphAsClick();
    std::size_t replaceAsked = 0;
    for (const std::string& q : w.host.questions)
      if (q == ReplaceQuestion(completed.string())) ++replaceAsked;
    EXPECT_EQ(replaceAsked, c.replaceAsked);
    EXPECT_EQ(fwtest::readFile(w.main), main);
    if (*c.written) {
      const fs::path written = w.dir / c.written;
      EXPECT_EQ(w.form->Output().SaveFileName, written.string());
      EXPECT_GT(fs::file_size(written), 100u);  // a metafile, not the older bytes
    } else {
      EXPECT_EQ(w.host.requests.size(), 2u);  // the dialog came again, then was cancelled
      if (c.exists && !c.linkToMain) {
        EXPECT_EQ(fwtest::readFile(completed), "an older picture");
      }
    }
    if (c.linkToMain) {
      EXPECT_EQ(w.host.reservedAsked,
                std::vector<std::string>{model::FileInUseMessage(completed.string())});
    }
  }
}

// "Save Graph" to a remembered name that the program has come to hold since asks anew.
TEST(GraphSaveGuard, SaveGraphAsksAgainWhenItsFileBecameHeld) {
  HeldWindow w;
  const std::string picture = (w.dir / "fig.bmp").string();
  w.host.answers = {picture};
  w.form->SaveGraphAsClick();
  ASSERT_TRUE(fs::exists(picture));
  fwtest::writeFile(picture, "now a file the program holds");
  w.host.held.push_back(picture);
  w.host.answers = {std::nullopt};
  w.form->SaveGraphClick();
  EXPECT_EQ(w.host.requests.size(), 2u);
  EXPECT_EQ(fwtest::readFile(picture), "now a file the program holds");
}

// Before a plot has been chosen the scores are the files' already: File > Save Scores As >
// Rows > Text File asks for its name and writes them.
TEST(GraphSaveGuard, RowScoresAreSavedBeforeAPlotIsChosen) {
  Window w(kRows, kCols);
  w.form->resize(820, 700);
  w.show();
  ASSERT_EQ(w.form->GraphKind(), kNoGraph);
  const std::string file = (w.dir / "rows.gph").string();
  w.host.answers = {file};
  w.form->SaveScoresAsTextFileClick(0);
  ASSERT_EQ(w.host.requests.size(), 1u);
  EXPECT_EQ(fwtest::readFile(file),
            "NMS of gradients\r\n"
            "     4\r\n"
            "S1           1.00000     2.00000    -1.00000\r\n"
            "S2          -1.00000      .50000      .00000\r\n"
            "S3            .50000    -1.50000     2.00000\r\n"
            "S4           -.50000    -1.00000     3.00000\r\n");
}

}  // namespace
}  // namespace fw::graph
