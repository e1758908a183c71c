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
