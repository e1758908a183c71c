// The NMS command and the graph commands with a scripted host: the dialog chain, the
// random-number step only for random starts outside autopilot, the description, the
// window guards, and the run handed to the runner with the options file it would write.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "fenwix/commands/command_frame.h"
#include "fenwix/commands/graph_commands.h"
#include "fenwix/commands/ordination_commands.h"
#include "fenwix/dialogs/describe_form.h"
#include "fenwix/dialogs/nms_setup_form.h"
#include "fenwix/model/optionsfile.h"
#include "fw_test.h"
#include "scripted_host.h"

namespace fw::commands {
namespace {

namespace fs = std::filesystem;
using namespace fw::dialogs;  // the dialogs the commands show

class Commands : public ::testing::Test {
 protected:
  void SetUp() override {
    fwgui::App();
    host.folder = dir.path();
    host.children[gui::ChildKind::Main].ColEntity = "Species";
  }
  fwtest::TempDir dir;
  ScriptedHost host;
};

// The options file's value line after a key line (the first record of that key).
TEST_F(Commands, NmsRunsScalerWithTheTypedValuesInTheOptionsFile) {
  host.dialogs.script.push_back([](QDialog& d) {
    auto& f = static_cast<TNMSSetupForm&>(d);
    f.Edit("AxesEdit")->setText("3");
    f.Edit("MaxIterationsEdit")->setText("400");
    f.Edit("RealRunsEdit")->setText("20");
    f.DistanceRadioGroup->SetItemIndex(3);
    return fwgui::PressOk(f);
  });
  host.dialogs.script.push_back([](QDialog& d) {
    auto& f = static_cast<TRandomNumbersForm&>(d);
    f.SourceRadioGroup->SetItemIndex(1);
    f.SeedOneEdit->setText("4321");
    return fwgui::PressOk(f);
  });
  host.dialogs.script.push_back([](QDialog& d) {
    d.findChild<QLineEdit*>("DescribeEdit")->setText("Grazing gradient");
    return fwgui::PressOk(d);
  });
  NMSClick(host);
  EXPECT_EQ(host.dialogs.shown,
            (std::vector<QString>{"TNMSSetupForm", "TRandomNumbersForm", "TDescribeForm"}));
  EXPECT_EQ(host.dialogs.titles[2], "NMS");
  EXPECT_EQ(host.guarded, (std::vector<gui::ChildKind>{gui::ChildKind::Result, gui::ChildKind::Row,
                                                       gui::ChildKind::Col}));
  EXPECT_EQ(host.variance, 3);
  ASSERT_EQ(host.runs.size(), 1u);
  EXPECT_EQ(host.runs[0].name, "SCALER");
  EXPECT_TRUE(host.runs[0].expectGraphFiles);
  const std::string file = fwtest::readFile(dir / "FENWIX5.TMP");
  EXPECT_EQ(ValueOf(file, "Axes"), "3");
  EXPECT_EQ(ValueOf(file, "MaxIterations"), "400");
  EXPECT_EQ(ValueOf(file, "NMSRealRuns"), "20");
  EXPECT_EQ(ValueOf(file, "NmsDistance"), "4");      // one-based for the engines
  EXPECT_EQ(ValueOf(file, "NMSRandomOption"), "2");  // likewise
  EXPECT_EQ(ValueOf(file, "NMSRandomSeeds"), "4321");
  EXPECT_EQ(ValueOf(file, "Description"), "Grazing gradient");
}

// Every file a command's run writes through its options passes the one check of written names
// before any question is asked for the run: a score file or the distance matrix's spreadsheet
// over a file the run reads or a hidden file of the program, or a score file switched on with no
// name, is refused by the option's name and nothing runs; a file of nobody's passes.
TEST_F(Commands, ARunWhoseOptionWouldWriteOverAFileItReadsIsRefused) {
  host.children[gui::ChildKind::Main].FileName = (dir / "plots.wk1").string();
  host.open[gui::ChildKind::Main] = true;
  model::AnalysisOptions& o = host.options;
  o.CalibrationDataFile = (dir / "calib.wk1").string();
  o.CalibrationScoresFile = (dir / "calib.gph").string();
  o.NmsScoresOptions.ScoresTextFile = 1;
  o.DistanceMatrixOptions.WriteTo = 1;
  struct Case {
    const char* engine;
    std::string* option;
    std::string file, says;
  };
  std::string& text = o.NmsScoresOptions.ScoresTextFileName;
  std::string& sheet = o.WriteSpreadsheetFile;
  const Case cases[] = {
      {"PLACER", &text, o.CalibrationDataFile,
       "ScoresTextFileName names it, and the run reads it as the file of CalibrationDataFile."},
      {"PLACER", &text, o.CalibrationScoresFile, "the file of CalibrationScoresFile"},
      {"PLACER", &text, (dir / "plots.wk1").string(), "the run reads it as the Main matrix"},
      {"PLACER", &text, "", "ScoresTextFileName names no file, but ScoresTextFile=1 asks for it"},
      {"PAIRWISE", &sheet, (dir / ".fenwix5-run.lock").string(),
       ".FENWIX5-RUN.LOCK is a reserved name used by FENWIX."},
      {"PAIRWISE", &sheet, (dir / "plots.wk1").string(), "WriteSpreadsheetFile names it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    *c.option = c.file;
    model::RunRequest request;
    request.name = c.engine;
    host.messages.shown.clear();
    EXPECT_FALSE(GuardRun(host, request));
    ASSERT_EQ(host.messages.shown.size(), 1u);
    EXPECT_TRUE(host.messages.shown[0].toStdString().find(c.says) != std::string::npos)
        << host.messages.shown[0].toStdString();
    EXPECT_TRUE(host.guarded.empty());
  }
  text = (dir / "scores.txt").string();
  sheet = (dir / "distances.wk1").string();
  for (const char* engine : {"PLACER", "PAIRWISE"}) {
    model::RunRequest request;
    request.name = engine;
    EXPECT_TRUE(GuardRun(host, request)) << engine;
  }
}

TEST_F(Commands, AutopilotOrAFileStartShowsNoRandomNumbers) {
  for (int variant = 0; variant < 2; ++variant) {
    SCOPED_TRACE(variant);
    host.options = model::AnalysisOptions{};
    host.history = {"/data/start.gph"};
    host.dialogs.shown.clear();
    host.dialogs.script.push_back([variant](QDialog& d) {
      auto& f = static_cast<TNMSSetupForm&>(d);
      if (variant == 0) f.AutopilotCheckBox->setChecked(true);
      if (variant == 1) {
        f.CoordinatesRadioGroup->SetItemIndex(1);
        f.GraphFileComboBox->setCurrentIndex(0);
      }
      return fwgui::PressOk(f);
    });
    host.dialogs.script.push_back([](QDialog& d) { return fwgui::PressOk(d); });
    NMSClick(host);
    EXPECT_EQ(host.dialogs.shown, (std::vector<QString>{"TNMSSetupForm", "TDescribeForm"}));
  }
  EXPECT_EQ(host.options.NMSRandomFile, "/data/start.gph");
  EXPECT_EQ(host.runs.size(), 2u);
}

TEST_F(Commands, ACancelAnywhereEndsTheCommandWithoutARun) {
  // Cancel in the setup, the random numbers, the description, a window guard.
  for (int cancelAt = 0; cancelAt < 4; ++cancelAt) {
    SCOPED_TRACE(cancelAt);
    host.dialogs.script.clear();
    host.refuseGuard = cancelAt == 3;
    for (int step = 0; step < 3; ++step)
      host.dialogs.script.push_back([=](QDialog& d) {
        if (step == cancelAt) return static_cast<int>(gui::mrCancel);
        if (step == 0) static_cast<TNMSSetupForm&>(d).Edit("AxesEdit")->setText("4");
        return fwgui::PressOk(d);
      });
    NMSClick(host);
    EXPECT_TRUE(host.runs.empty());
  }
  // The setup's values stored on OK stay after a later cancel.
  EXPECT_EQ(host.options.NmsOptions.Axes, "4");
}

TEST_F(Commands, GraphCommandsCheckThreeAxesAndShowTheirWindows) {
  fwtest::writeFile(dir / "row.gph", "T\r\n     1 points\r\nP1        0.100000    0.200000\r\n");
  host.children[gui::ChildKind::Row].FileName = (dir / "row.gph").string();
  Graph3DOrdinationClick(host);
  EXPECT_TRUE(host.windows.empty());
  ASSERT_EQ(host.messages.shown.size(), 1u);
  EXPECT_EQ(
      host.messages.shown[0],
      "row.gph does not have at least 3 axes.\n3 axes are required for 3D ordination graphing.");
  fwtest::writeFile(dir / "row.gph",
                    "T\r\n     1 points\r\nP1        0.100000    0.200000    0.300000\r\n");
  Graph3DOrdinationClick(host);
  NMSStressClick(host);
  EXPECT_EQ(host.windows,
            (std::vector<GraphWindowKind>{GraphWindowKind::Ordination3D, GraphWindowKind::Stress}));
}

TEST_F(Commands, SecondMatrixAndRowCorrespondence) {
  EXPECT_FALSE(OpenSecondMatrix(host, 4016));
  EXPECT_EQ(host.messages.shown.back(), "Second matrix required for this analysis.");
  host.children[gui::ChildKind::Main].RowNames = {"A", "B"};
  host.children[gui::ChildKind::Main].RowEntity = "Stands";
  host.children[gui::ChildKind::Second].RowNames = {"A"};
  EXPECT_FALSE(StandsMatch(host));
  EXPECT_EQ(host.messages.shown.back(), "Main and second matrix Stands do not match.");
}

}  // namespace
}  // namespace fw::commands
