// Add-in modules run by the runner: a program (here a shell script) started in the
// working folder and waited for, whose TEMP.CSV comes back through PORTER as the new
// matrix; and a library called by its upper-cased file name.
#include <sys/stat.h>

#include <cstdlib>

#include "fenwix/model/optionsfile.h"
#include "fenwix/model/runner_core.h"
#include "fenwix/model/settings.h"
#include "fenwix/model/wksheet.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"

namespace fs = std::filesystem;
using namespace fw::model;

namespace {

fs::path TestBin() {
  const char* d = std::getenv("FW_TESTBIN_DIR");
  return d ? fs::path(d) : fwtest::programDir().parent_path() / "testbin";
}

class AddInHost : public RunnerHost {
 public:
  AnalysisOptions options;
  std::vector<std::string> errors, captions;
  int inputEvents = 0;    // event passes that accept user input
  int noInputEvents = 0;  // event passes that do not
  void showError(const std::string& t) override { errors.push_back(t); }
  bool askYesNo(const std::string&) override { return false; }
  bool writeOptions(const fs::path& f, std::string& why) override {
    const std::error_code ec = WriteOptionsFile(options, f, '.');
    if (ec) why = ec.message();
    return !ec;
  }
  void setImportOptions(const std::string& csv, const std::string& wk1) override {
    options.ImportExportOption = 1;
    options.FileType = 5;
    options.ImportName = csv;
    options.SummaryType = 1;
    options.ImportExportWorkFile = wk1;
  }
  void processEvents() override { ++inputEvents; }
  void processEventsWithoutInput() override { ++noInputEvents; }
  void addInCaption(const std::string& c) override { captions.push_back(c); }
};

class AddInRun : public ::testing::Test {
 protected:
  fwtest::ChangeDir keep{fs::current_path()};
  fwtest::TempDir work, prog, modules;
  AddInHost host;
  void SetUp() override {
    fs::create_symlink(TestBin() / "METER.so", prog / "METER.so");
    fs::create_symlink(fwtest::programDir() / "PORTER.so", prog / "PORTER.so");
  }
  RunOutcome Run(const fs::path& module) {
    RunRequest req;
    req.name = module.string();
    req.addInRun = true;
    req.expectGraphFiles = true;
    return EngineRunner(prog.path(), work.path(), host).run(req);
  }
};

TEST_F(AddInRun, ScriptWritingTempCsvGivesANewMatrix) {
  const fs::path script = modules / "smooth.sh";
  fwtest::writeFile(script,
                    "#!/bin/sh\n"
                    "sleep 0.2\n"
                    "printf '2,plots\\r\\n2,species\\r\\n,Q,Q\\r\\n,Acer,Betula\\r\\n"
                    "p1,1,2\\r\\np2,3,4.5\\r\\n' > TEMP.CSV\n");
  ::chmod(script.c_str(), 0755);
  fwtest::writeFile(work / fw::files::kTemp2Csv, "stale");
  const RunOutcome out = Run(script);
  EXPECT_EQ(out.stage, RunStage::Succeeded);
  EXPECT_TRUE(host.errors.empty()) << host.errors.front();
  EXPECT_TRUE(out.newMatrix[0]);
  EXPECT_FALSE(out.newMatrix[1]);  // the stale TEMP2.CSV was deleted before the module ran
  WkSheet sheet(work / fw::files::kTemp);
  sheet.SetupIndex(true);
  EXPECT_EQ(sheet.Params.NumRows, 2);
  EXPECT_EQ(sheet.Params.NumCols, 2);
  EXPECT_EQ(sheet.Params.ColNames, (std::vector<std::string>{"Acer", "Betula"}));
  std::string text;
  ASSERT_TRUE(sheet.GetCell(2, 5, text));
  EXPECT_EQ(text, "4.5");
  // The program is waited for without taking the user's input.
  EXPECT_GT(host.noInputEvents, 0);
}

TEST_F(AddInRun, LibraryIsCalledByItsUpperCasedName) {
  fs::create_symlink(TestBin() / "RUNOK.so", modules / "runok.so");
  {
    const RunOutcome out = Run(modules / "runok.so");  // holds the folder's lock while it lives
    EXPECT_EQ(out.stage, RunStage::Succeeded);
    EXPECT_TRUE(out.engineRan);
    EXPECT_EQ(host.captions, std::vector<std::string>{"Running RUNOK"});
  }

  fs::create_symlink(TestBin() / "RUNOK.so", modules / "other.so");
  host.errors.clear();
  EXPECT_EQ(Run(modules / "other.so").stage, RunStage::EngineMissing);
  EXPECT_EQ(host.errors, std::vector<std::string>{"Could not find OTHER procedure"});
}

}  // namespace
