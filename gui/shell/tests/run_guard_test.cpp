// Every menu item that runs an engine asks about an unsaved report before the run: each
// item of the menus that run engines is chosen over a temporary Result window with every
// setup dialog answered OK. Answered Discard, the question comes before the engine is
// called; answered Cancel, no engine runs and the report stays as it was, still unsaved.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "fenwix/shell/main_form.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"
#include "main_window.h"

namespace {

using namespace fw::gui;
namespace fs = std::filesystem;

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

TEST(RunGuard, EveryEngineCommandAsksBeforeItReplacesAnUnsavedReport) {
  fwgui::FakeEngines engines;
  fwgui::MainWindow w({.engineService = &engines});
  ASSERT_TRUE(w.Start());
  TMainForm& form = *w.form;
  auto& o = fwgui::TMainFormTestAccess::Settings(form).MainOptions;
  o.SuppressOpeningMsg = o.SuppressOrdGraphMsg = o.SuppressDendGraphMsg = true;
  o.SuppressSpecGraphMsg = o.SuppressStressGraphMsg = o.SuppressNMSScoresMsg = true;
  fs::copy_file(fwtest::sourceDir() / "samples" / "gradients_env.wk1",
                w.work / "gradients_env.wk1");
  w.Open(ChildKind::Main, "gradients.wk1");
  w.Open(ChildKind::Second, "gradients_env.wk1");
  auto& a = fwgui::TMainFormTestAccess::Options(form);
  a.Description = "Guarded run";
  a.MRPPGroupingMatrix = 1;
  a.MRPPVarName = "Elev";
  a.BMRPPVarName = "Moisture";
  a.PerMANOVAOptions.PerMANOVAFactor1 = "Elev";
  const fs::path result = w.work / fw::files::kResult;
  const std::string report = "An unsaved report\r\n";
  fwtest::writeFile(result, report);
  w.Open(ChildKind::Result, result);
  TChildParams& shown = fwgui::TMainFormTestAccess::Record(form, ChildKind::Result);
  ASSERT_NE(form.Window(ChildKind::Result), nullptr);

  std::vector<QAction*> items;
  for (const char* menu : {"Advisor", "ModifyData", "Summary", "Ordination", "Graph", "Groups",
                           "ImportMatrix", "ExportMatrix", "Tools"}) {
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
          // A list offered with nothing chosen gets its first entry.
          for (QComboBox* box : d.findChildren<QComboBox*>())
            if (box->currentIndex() < 0 && box->count() > 0) box->setCurrentIndex(0);
          const int r = fwgui::PressOk(d);
          return r == mrNone ? int(mrCancel) : r;  // a refused OK ends the command
        });
      // The distance matrix's own file, where it is asked for.
      w.f.files.answers.clear();
      if (name == "WriteDistanceMatrix")
        w.f.files.answers.push_back(QString::fromStdString((w.work / "distances.wk1").string()));
      form.UpdateMenus();
      if (!item->isEnabled()) continue;
      item->trigger();
      QApplication::processEvents();
      for (QWidget* top : QApplication::topLevelWidgets())
        if (top != &form && top->isVisible()) top->close();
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
  // The commands that reach their engine with the setup dialogs answered OK.
  for (const char* item : {"RowColumnSummary",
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
                           "PerMANOVA"})
    EXPECT_TRUE(ran.count(item)) << item << " did not reach its engine";
  std::string all;
  for (const std::string& r : ran) all += r + " ";
  RecordProperty("EngineItems", all);
}

}  // namespace
