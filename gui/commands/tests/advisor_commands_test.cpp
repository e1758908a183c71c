// The advisor's steps with a scripted host: each code starts the command of its table row
// for the matrix its hundreds name (seen in the first dialog or file dialog the command
// shows, every dialog then cancelled), a second-matrix step without a second matrix stops
// with its message, and codes the table does not list start nothing.
#include "fenwix/commands/advisor_commands.h"

#include <gtest/gtest.h>

#include "fw_test.h"
#include "scripted_host.h"

namespace fw::commands {
namespace {

using gui::ChildKind;

struct AdvisorSteps : ::testing::Test {
  fwtest::TempDir dir;
  std::unique_ptr<ScriptedHost> host;

  // A fresh host over two open 3 x 2 matrices (the second one only when `second`).
  ScriptedHost& Fresh(bool second) {
    fwgui::App();
    host = std::make_unique<ScriptedHost>();
    host->folder = dir.path();
    for (ChildKind k : {ChildKind::Main, ChildKind::Second}) {
      gui::TChildParams& r = host->children[k];
      r.RowEntity = "Stands";
      r.ColEntity = "Species";
      r.NumRows = 3;
      r.NumCols = 2;
      r.RowNames = {"a", "b", "c"};
      r.ColNames = {"x", "y"};
    }
    host->open[ChildKind::Main] = true;
    host->open[ChildKind::Second] = second;
    return *host;
  }
  // The caption of the first dialog or file dialog the step showed; empty for none.
  std::string FirstShown() const {
    if (!host->dialogs.titles.empty()) return host->dialogs.titles.front().toStdString();
    if (!host->files.asked.empty()) return host->files.asked.front().title.toStdString();
    return {};
  }
};

TEST_F(AdvisorSteps, EachCodeStartsItsCommandForItsMatrix) {
  struct Case {
    int code;
    const char* shown;
    int modifyOption;
  };
  const Case cases[] = {
      {201, "Second Matrix Power Transformation", 1},
      {2, "Main Matrix Logarithmic Transformation", 0},
      {3, "Main Matrix Presence-absence Transformation", 0},
      {4, "Main Matrix Arcsine Transformation", 0},
      {205, "Second Matrix Arcsine Squareroot Transformation", 1},
      {6, "Main Matrix General Relativization", 0},
      {7, "Main Matrix Relativization By Maximum", 0},
      {212, "Second Matrix Binary With Respect To Median", 1},
      {15, "Main Matrix Beals Smoothing", 0},
      {16, "Multiplication Setup", 0},
      {17, "Append Matrix to Main Matrix", 0},
      {18, "Transpose Main Matrix", 0},
      {218, "Transpose Second Matrix", 1},
      {319, "Both Matrices Fewer Than N Non-Zero Values", 2},
      {21, "Delete Rows Main Matrix Filtered By Main Matrix", 0},
      {22, "Delete Rows Main Matrix Filtered By Second Matrix", 0},
      {222, "Delete Rows Second Matrix Filtered By Second Matrix", 1},
      {224, "Second Matrix Delete Columns You Specify", 1},
      {225, "Second Matrix Multiply Or Add A Constant", 1},
      {326, "Both Matrices Random Sample", 2},
      {227, "Second Matrix Shuffle Data", 1},
      {50, "Main Matrix Import Compact File Format From", 0},
      {51, "Row/Column Summary", 0},
      {52, "Outlier Analysis", 0},
      {53, "Species-Area Curves Distance Measure", 0},
      {54, "Compact Species File", 0},
      {55, "Write Distance Matrix", 0},
      {60, "Bray-Curtis Setup", 0},
      {61, "CCA Setup", 0},
      {62, "DCA Setup", 0},
      {63, "NMS Setup", 0},
      {64, "Calibration Data Set", 0},
      {65, "Principal Components Analysis", 0},
      {66, "RA Setup", 0},
      {67, "Matrix Incompatibility Warning", 0},  // weighted averaging: 2 columns, 3 rows
      {70, "Cluster Setup", 0},
      {71, "Two-way Cluster Setup", 0},
      {272, "MRPP Grouping Matrix", 1},
      {73, "Blocked MRPP (MRBP)  Grouping Matrix", 0},
      {74, "TWINSPAN Setup", 0},
      {75, "Indicator Species Analysis Grouping Matrix", 0},
      {76, "Mantel Test Setup", 0},
      {77, "PerMANOVA Setup", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ScriptedHost& h = Fresh(true);
    WizardTable(h, c.code);
    EXPECT_EQ(FirstShown(), c.shown);
    EXPECT_TRUE(h.messages.shown.empty());
    EXPECT_TRUE(h.runs.empty());
    EXPECT_EQ(h.options.ModifyOption, c.modifyOption);
  }
}

TEST_F(AdvisorSteps, SecondMatrixStepsWithoutOneAndUnlistedCodes) {
  // The filter of the second matrix needs it although its code names the main matrix.
  for (int code : {218, 212, 16, 22, 319, 240}) {
    SCOPED_TRACE(code);
    ScriptedHost& h = Fresh(false);
    WizardTable(h, code);
    EXPECT_EQ(FirstShown(), "");
    ASSERT_EQ(h.messages.shown.size(), 1u);
    EXPECT_EQ(h.messages.shown[0], "Second matrix required for this analysis.");
  }
  for (int code : {40, 118, 240, 350, -3}) {
    SCOPED_TRACE(code);
    ScriptedHost& h = Fresh(true);
    WizardTable(h, code);
    EXPECT_EQ(FirstShown(), "");
    EXPECT_TRUE(h.messages.shown.empty());
    EXPECT_EQ(h.profiles, 0);
  }
  ScriptedHost& h = Fresh(false);
  WizardTable(h, 0);
  EXPECT_EQ(h.profiles, 1);  // Show Current Profile
}

}  // namespace
}  // namespace fw::commands
