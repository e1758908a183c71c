// Tools > add-in module with a scripted host: the run description, the guards, the stale
// exchange files removed, one quiet comma-separated export per open matrix, and the module
// run only after every export has left its file.
#include "fenwix/commands/addin_commands.h"

#include <gtest/gtest.h>

#include "fenwix/workfiles.h"
#include "fw_test.h"
#include "scripted_host.h"

namespace fw::commands {
namespace {

namespace fs = std::filesystem;

class AddIn : public ::testing::Test {
 protected:
  void SetUp() override {
    fwgui::App();
    host.folder = dir.path();
    for (const char* stale : {files::kWorkCsv, files::kWork2Csv, files::kError})
      fwtest::writeFile(dir / stale, "stale");
    host.open[gui::ChildKind::Main] = true;
    host.children[gui::ChildKind::Main].FileName = "/data/plots.wk1";
  }
  void Describe() {
    host.dialogs.script.push_back([](QDialog& d) { return fwgui::PressOk(d); });
  }
  fwtest::TempDir dir;
  ScriptedHost host;
};

TEST_F(AddIn, ExportsTheOpenMatrixThenRunsTheModule) {
  Describe();
  // The scripted runner: PORTER's export leaves WORK.CSV behind, as the engine would.
  host.onRun = [this](const model::RunRequest& r) {
    if (r.name == "PORTER") fwtest::writeFile(dir / files::kWorkCsv, "fresh");
  };
  AddInClick(host, "/opt/addins/smooth.sh");
  EXPECT_EQ(host.dialogs.titles, std::vector<QString>{"Run Add-In smooth.sh"});
  EXPECT_EQ(host.guarded, (std::vector<gui::ChildKind>{gui::ChildKind::Result, gui::ChildKind::Row,
                                                       gui::ChildKind::Col}));
  ASSERT_EQ(host.runs.size(), 2u);
  EXPECT_EQ(host.runs[0].name, "PORTER");
  EXPECT_EQ(host.runs[1].name, "/opt/addins/smooth.sh");
  EXPECT_TRUE(host.runs[1].addInRun);
  EXPECT_EQ(host.options.ExportName, files::kWorkCsv);
  EXPECT_EQ(host.options.ImportExportWorkFile, "/data/plots.wk1");
  EXPECT_EQ(host.options.ImportExportOption, 2);
  EXPECT_EQ(host.options.FileType, 5);
  EXPECT_FALSE(fs::exists(dir / files::kWork2Csv));  // no second matrix: its stale file is gone
  EXPECT_FALSE(fs::exists(dir / files::kError));
}

TEST_F(AddIn, AFailedExportStopsBeforeTheModule) {
  Describe();
  host.onRun = [this](const model::RunRequest&) { fwtest::writeFile(dir / files::kError, "failed"); };
  AddInClick(host, "/opt/addins/smooth.sh");
  ASSERT_EQ(host.runs.size(), 1u);
  EXPECT_EQ(host.runs[0].name, "PORTER");
  // An export that leaves no file (the run refused) stops it too; the stale WORK.CSV is gone.
  host.runs.clear();
  host.onRun = nullptr;
  Describe();
  AddInClick(host, "/opt/addins/smooth.sh");
  EXPECT_EQ(host.runs.size(), 1u);
  EXPECT_FALSE(fs::exists(dir / files::kWorkCsv));
}

TEST_F(AddIn, CancelledDescriptionOrGuardRunsNothing) {
  host.dialogs.script.push_back([](QDialog&) { return gui::mrCancel; });
  AddInClick(host, "/opt/addins/smooth.sh");
  Describe();
  host.refuseGuard = true;
  AddInClick(host, "/opt/addins/smooth.sh");
  EXPECT_TRUE(host.runs.empty());
  EXPECT_TRUE(fs::exists(dir / files::kWorkCsv));  // nothing deleted before the guards agreed
}

}  // namespace
}  // namespace fw::commands
