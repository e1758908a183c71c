// The species-area curves window in the program: the real ACCUM run from Summary on the
// sample matrix hands SPPAREA.SPA to the window, which Graph > Species-area Curves shows
// with the curves read; File > Open > Species-area Curves opens another file in it.
#include <QAction>
#include <QApplication>
#include <filesystem>

#include "fenwix/results_gui/species_curves_form.h"
#include "fenwix/shell/graph_windows.h"
#include "fenwix/shell/main_form.h"
#include "fw_test.h"
#include "main_window.h"

namespace {

using namespace fw::gui;
namespace fs = std::filesystem;

TEST(SpeciesCurvesWindow, OpensOnTheFileOfAnAccumulationRunAndFromTheOpenMenu) {
  fwgui::MainWindow t({.programDir = fwtest::programDir(), .engines = true, .size = {1000, 700}});
  ASSERT_TRUE(t.Start());
  const GraphWindows graphs(*t.form);
  fw::results_gui::TSpeciesCurvesGraphForm& window = graphs.SpeciesCurves();
  ASSERT_EQ(graphs[kSpeciesCurvesIndex], &window);
  fwgui::TMainFormTestAccess::Settings(*t.form).MainOptions.SuppressOpeningMsg = true;
  t.Open(ChildKind::Main, "gradients.wk1");
  QApplication::processEvents();
  t.form->UpdateMenus();
  fwgui::TMainFormTestAccess::Options(*t.form).Description = "Gradient plots";
  window.setProperty("FileRead", true);  // as after an earlier showing

  // The distance measure, then the run's description.
  for (int i = 0; i < 2; ++i)
    t.f.dialogs.script.push_back([](QDialog& d) { return fwgui::PressOk(d); });
  t.form->MenuItem(QStringLiteral("SummarySpeciesArea"))->trigger();
  ASSERT_TRUE(fs::exists(t.work / "SPPAREA.SPA"));
  EXPECT_FALSE(window.property("FileRead").toBool());  // the run's file is read anew
  EXPECT_FALSE(window.isVisible());

  QAction* item = t.form->MenuItem(QStringLiteral("GraphSpeciesAreaCurves"));
  ASSERT_TRUE(item->isEnabled());
  item->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(window.isVisible());
  ASSERT_TRUE(window.Loaded());
  EXPECT_EQ(window.windowTitle(), "Species-area Curves - SPPAREA.SPA");
  EXPECT_EQ(window.View().Curves().points.size(), 30u);  // one line per number of plots
  EXPECT_EQ(window.View().Curves().title, "Gradient plots");
  window.close();

  // File > Open > Species-area Curves: a copy of the run's file.
  const fs::path copy = t.work / "kept.spa";
  fs::copy_file(t.work / "SPPAREA.SPA", copy);
  t.f.files.answers.push_back(QString::fromStdString(copy.string()));
  t.form->MenuItem(QStringLiteral("SpeciesAreaCurvesOpen"))->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.windowTitle(), "Species-area Curves - kept.spa");
  window.close();
}

}  // namespace
