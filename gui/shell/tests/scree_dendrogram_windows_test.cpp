// The NMS scree plot and cluster dendrogram windows in the program: NMS with randomized
// runs on the sample matrix hands STRESS.STR to the scree plot, which Graph > NMS Scree
// Plot shows with both curves; Groups > Cluster Analysis hands DENDPREP.DEN to the
// dendrogram window, which Graph > Cluster Dendrogram shows with its scales; the ordered
// main matrix follows the Row window's scores while that window is open.
#include <QAction>
#include <QApplication>
#include <filesystem>

#include "fenwix/results_gui/dendrogram_graph_form.h"
#include "fenwix/results_gui/ordered_matrix_form.h"
#include "fenwix/results_gui/stress_graph_form.h"
#include "fenwix/shell/graph_windows.h"
#include "fenwix/shell/main_form.h"
#include "fenwix/workfiles.h"
#include "fw_sheets.h"
#include "fw_test.h"
#include "main_window.h"

namespace {

using namespace fw::gui;
namespace fs = std::filesystem;

struct ScreeProgram : fwgui::MainWindow {
  ScreeProgram()
      : MainWindow({.programDir = fwtest::programDir(), .engines = true, .size = {1000, 700}}) {
    EXPECT_TRUE(Start());
    auto& o = fwgui::TMainFormTestAccess::Settings(*form).MainOptions;
    o.SuppressOpeningMsg = o.SuppressOrdGraphMsg = o.SuppressDendGraphMsg = true;
    o.SuppressStressGraphMsg = true;
    Open(ChildKind::Main, "gradients.wk1");
    QApplication::processEvents();
    form->UpdateMenus();
  }
  void Run(const char* item) {
    for (int i = 0; i < 6; ++i)
      f.dialogs.script.push_back([](QDialog& d) { return fwgui::PressOk(d); });
    form->MenuItem(QString::fromLatin1(item))->trigger();
    f.dialogs.script.clear();
  }
  void Show(const char* item) {
    ASSERT_TRUE(ChooseMenuItem(item));
    QApplication::processEvents();
  }
};

TEST(ResultWindowsInTheProgram, NmsWithRandomizedRunsDrawsBothCurves) {
  ScreeProgram t;
  const GraphWindows graphs(*t.form);
  auto* scree = dynamic_cast<fw::results_gui::TStressGraphForm*>(graphs[kStressIndex]);
  ASSERT_NE(scree, nullptr);
  fw::model::TNmsOptions& nms = fwgui::TMainFormTestAccess::Options(*t.form).NmsOptions;
  nms.NMSRealRuns = "3";
  nms.NmsRandomizationTest = 1;
  nms.NmsRandomizationRuns = "3";
  nms.Axes = "3";
  fwgui::TMainFormTestAccess::Options(*t.form).Description = "Gradient plots";
  t.Run("NMS");
  ASSERT_TRUE(fs::exists(t.work / fw::files::kStress));
  t.Show("NMSStress");
  EXPECT_TRUE(scree->isVisible());
  ASSERT_TRUE(scree->Loaded())
      << (t.f.messages.shown.empty() ? QString() : t.f.messages.shown[0]).toStdString();
  EXPECT_EQ(scree->windowTitle(), "NMS Scree Plot - STRESS.STR");
  EXPECT_TRUE(scree->View().Curves().HasRandomizedData);
  EXPECT_EQ(scree->View().Curves().points.size(), 3u);
  EXPECT_TRUE(scree->View().GetLayout().RandomizedPart);
  EXPECT_TRUE(scree->View().GetLayout().RealPart);
  scree->close();
}

TEST(ResultWindowsInTheProgram, ClusterAnalysisDrawsTheDendrogramWithItsScales) {
  ScreeProgram t;
  const GraphWindows graphs(*t.form);
  auto* tree = dynamic_cast<fw::results_gui::TDendrogramGraphForm*>(graphs[kDendrogramIndex]);
  ASSERT_NE(tree, nullptr);
  fwgui::TMainFormTestAccess::Options(*t.form).Description = "Gradient plots";
  t.Run("ClusterAnalysis");
  ASSERT_TRUE(fs::exists(t.work / "DENDPREP.DEN"));
  t.Show("ClusterDendogram");
  EXPECT_TRUE(tree->isVisible());
  ASSERT_TRUE(tree->Loaded());
  EXPECT_EQ(tree->windowTitle(), "Cluster Analysis Dendrogram - DENDPREP.DEN");
  const auto& d = tree->View().Data();
  EXPECT_EQ(d.tree.items(), 30);
  EXPECT_EQ(d.title, "Gradient plots");
  EXPECT_EQ(d.tree.fusions.size(), 29u);
  EXPECT_EQ(fw::resultcore::DendrogramLevelText(d.tree.minLevel).empty(), false);
  EXPECT_TRUE(tree->View().GetLayout().Valid);
  tree->close();
}

// One-way and two-way clustering in turn: each takes the other's tree with it, so that the
// Graph menu offers only the tree of the last run, and what it offers draws.
TEST(ResultWindowsInTheProgram, EachClusteringLeavesOnlyItsOwnTreeOffered) {
  ScreeProgram t;
  const GraphWindows graphs(*t.form);
  fwgui::TMainFormTestAccess::Options(*t.form).Description = "Gradient plots";
  const auto offered = [&t](const char* item) {
    return t.form->MenuItem(QString::fromLatin1(item))->isEnabled();
  };
  // Each report as saved, so that no run asks about the one before.
  const auto run = [&t](const char* item) {
    fwgui::TMainFormTestAccess::Record(*t.form, ChildKind::Result).Temporary = false;
    t.Run(item);
  };
  run("ClusterAnalysis");
  ASSERT_TRUE(offered("ClusterDendogram"));
  run("TwoWayClusterAnalysis");
  ASSERT_TRUE(fs::exists(t.work / fw::files::kTwoWay));
  EXPECT_FALSE(fs::exists(t.work / fw::files::kDendrogram));
  EXPECT_FALSE(offered("ClusterDendogram"));
  EXPECT_TRUE(offered("TwoWayClusterDendogram"));
  run("ClusterAnalysis");
  EXPECT_FALSE(offered("TwoWayClusterDendogram"));
  ASSERT_TRUE(offered("ClusterDendogram"));
  t.Show("ClusterDendogram");
  auto* tree = dynamic_cast<fw::results_gui::TDendrogramGraphForm*>(graphs[kDendrogramIndex]);
  ASSERT_NE(tree, nullptr);
  EXPECT_TRUE(tree->Loaded());
  EXPECT_TRUE(t.f.messages.shown.empty()) << t.f.messages.shown[0].toStdString();
  tree->close();
}

// A file that is no two-way file is refused and forgotten: the Graph menu no longer
// offers the window, and the open dialogs still start in the folder the user went to.
TEST(ResultWindowsInTheProgram, ARefusedTwoWayFileLeavesTheDefaultFolder) {
  ScreeProgram t;
  fs::create_directories(t.work / "runs");
  const std::string bad = (t.work / "runs" / "bad.twd").string();
  fwtest::writeFile(bad, "Dendprep\r\n");
  t.form->OpenTwoWayDendrogram(bad);
  const GraphWindows graphs(*t.form);
  t.Show("TwoWayClusterDendogram");
  QApplication::processEvents();
  EXPECT_FALSE(graphs[kTwoWayIndex]->isVisible());
  ASSERT_EQ(t.f.messages.shown.size(), 1u);
  EXPECT_EQ(t.f.messages.shown[0].toStdString(), bad + " invalid two-way dendrogram file.");
  t.form->UpdateMenus();
  EXPECT_FALSE(t.form->MenuItem(QStringLiteral("TwoWayClusterDendogram"))->isEnabled());
  // The dendrogram's open dialog, with no history of its own, starts in that folder.
  t.form->MenuItem(QStringLiteral("DendrogramOpen"))->trigger();
  ASSERT_FALSE(t.f.files.asked.empty());
  EXPECT_EQ(t.f.files.asked.back().folder.toStdString(), (t.work / "runs").string() + "/");
}

// The plots' scores in the Row window order the rows, the last plot first; once the Row
// window is closed (the species' Col window staying open) the rows keep the matrix's order,
// although the file is still there.
TEST(ResultWindowsInTheProgram, TheOrderedMatrixFollowsTheRowWindowWhileItIsOpen) {
  ScreeProgram t;
  std::string rows = "Plots by score\r\n    30 points\r\n";
  for (int plot = 0; plot < 30; ++plot)
    rows +=
        fwtest::pointLine("P" + std::to_string(plot / 6 + 1) + "-" + std::to_string(plot % 6 + 1),
                          {double(30 - plot)});
  std::string cols = "Species by score\r\n    12 points\r\n";
  for (int sp = 0; sp < 12; ++sp)
    cols += fwtest::pointLine("sp" + std::to_string(sp + 1), {1.0 * sp});
  fwtest::writeFile(t.work / "rows.gph", rows);
  fwtest::writeFile(t.work / "cols.gph", cols);
  t.Open(ChildKind::Row, "rows.gph");
  t.Open(ChildKind::Col, "cols.gph");
  const GraphWindows graphs(*t.form);
  auto* ordered = dynamic_cast<fw::results_gui::TOrderedMatrixForm*>(graphs[kOrderedMatrixIndex]);
  ASSERT_NE(ordered, nullptr);
  t.Show("OrderedMainMatrix");
  ASSERT_TRUE(ordered->Loaded());
  EXPECT_EQ(ordered->windowTitle(), "Ordered Main Matrix - rows.gph - cols.gph - Axis 1");
  EXPECT_EQ(ordered->View().DisplayRowNames().front(), "P5-6");
  ordered->close();
  QApplication::processEvents();

  t.form->CloseAClick(ChildKind::Row);
  t.Show("OrderedMainMatrix");
  ASSERT_TRUE(ordered->Loaded());
  EXPECT_TRUE(t.f.messages.shown.empty());
  EXPECT_EQ(ordered->windowTitle(), "Ordered Main Matrix - cols.gph - Axis 1");
  EXPECT_EQ(ordered->View().DisplayRowNames().front(), "P1-1");
  EXPECT_EQ(ordered->View().DisplayColumnNames().front(), "sp1");
  ordered->close();
}

}  // namespace
