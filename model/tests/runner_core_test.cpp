// The runner core against small test engines: what it prepares before a run,
// what it reports after one, and its messages when a library cannot be used.
#include "fenwix/model/runner_core.h"

#include <sys/stat.h>

#include <cstdlib>

#include "fenwix/workfiles.h"
#include "fw_test.h"

namespace fs = std::filesystem;
using namespace fw::model;

namespace {

fs::path testBin() {
  const char* d = std::getenv("FW_TESTBIN_DIR");
  return d ? fs::path(d) : fwtest::programDir().parent_path() / "testbin";
}

class ScriptedHost : public RunnerHost {
 public:
  std::vector<std::string> errors, questions;
  bool answerYes = false;
  bool optionsOk = true;
  int optionWrites = 0;
  void showError(const std::string& t) override { errors.push_back(t); }
  bool askYesNo(const std::string& t) override {
    questions.push_back(t);
    return answerYes;
  }
  bool writeOptions(const fs::path& f, std::string& why) override {
    ++optionWrites;
    if (!optionsOk) {
      why = "disk full";
      return false;
    }
    fwtest::writeFile(f, "5.0\r\n");
    return true;
  }
  void setImportOptions(const std::string&, const std::string&) override {}
};

class RunnerTest : public ::testing::Test {
 protected:
  fwtest::ChangeDir keep{std::filesystem::current_path()};  // runs make the start-in folder current
  fwtest::TempDir work, prog, data;
  ScriptedHost host;
  void SetUp() override {
    for (const char* lib : {"METER.so", "RUNOK.so", "RUNERR.so"})
      fs::create_symlink(testBin() / lib, prog / lib);
    fwtest::writeFile(data / "main.wk1", "main-bytes");
  }
  EngineRunner runner() { return EngineRunner(prog.path(), work.path(), host); }
  std::string read(const char* name) { return fwtest::readFile(work / name); }
};

TEST_F(RunnerTest, SuccessfulRunPreparesFolderAndReportsOutputs) {
  for (const char* stale : {fw::files::kError, fw::files::kTemp2, fw::files::kWork2,
                            fw::files::kGraphRow, fw::files::kTempStress})
    fwtest::writeFile(work / stale, "old");
  RunRequest req;
  req.name = "RUNOK";
  req.expectGraphFiles = true;
  req.mainMatrix = data / "main.wk1";
  req.selection = std::vector<std::string>{"Sp1", "Sp3"};
  EngineRunner r = runner();
  RunOutcome out = r.run(req);

  EXPECT_EQ(out.stage, RunStage::Succeeded);
  EXPECT_TRUE(host.errors.empty());
  // Seen by the engine: options, the main matrix copy and the selection list;
  // no stale error file, new matrices, graph files or second matrix.
  EXPECT_EQ(read("SEEN.TXT"), "FENWIX5.TMP\nWORK.WK1\nCHOICES.TMP\nTEMP.STR\n");
  EXPECT_EQ(read(fw::files::kWork), "main-bytes");
  EXPECT_EQ(read(fw::files::kChoices), "Sp1\r\nSp3\r\n\x1a");
  EXPECT_TRUE(out.resultPresent && out.graphRowPresent && out.graphColPresent);
  EXPECT_TRUE(out.newMatrix[0]);
  EXPECT_FALSE(out.newMatrix[1]);
  EXPECT_FALSE(out.stressFile.has_value());  // only SCALER's stress file is copied
  EXPECT_TRUE(out.engineRan);
  EXPECT_FALSE(r.busy());
}

TEST_F(RunnerTest, EmptySelectionWritesOnlyTheEndByte) {
  ASSERT_TRUE(writeChoicesFile(work / "c.tmp", {}));
  EXPECT_EQ(fwtest::readFile(work / "c.tmp"), "\x1a");
}

TEST_F(RunnerTest, EngineErrorIsReportedAndNothingIsOffered) {
  RunRequest req;
  req.name = "RUNERR";
  req.expectGraphFiles = true;
  req.runDivisive = true;  // never reached: the first stage failed
  RunOutcome out = runner().run(req);
  EXPECT_EQ(out.stage, RunStage::EngineFailed);
  EXPECT_EQ(out.message, "Error reading main matrix.\rMatrix too small.\r");
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(host.errors[0], out.message);
  EXPECT_EQ(out.errorLines, (std::vector<std::string>{"Error reading main matrix.", "Matrix too small."}));
  EXPECT_TRUE(out.resultPresent);
  EXPECT_FALSE(out.graphRowPresent);
  EXPECT_FALSE(out.newMatrix[0] || out.newMatrix[1]);
}

TEST_F(RunnerTest, EmptyErrorFileSaysOperationFailed) {
  fwtest::writeFile(work / "e.err", "");
  EXPECT_EQ(errorBoxText(work / "e.err"), "Operation failed");
  EXPECT_EQ(errorBoxText(work / "missing.err"), "Operation failed");
}

TEST_F(RunnerTest, LibraryProblemsGiveTheirMessages) {
  struct Case {
    const char* name;
    std::string expected;
  };
  fwtest::writeFile(prog / "BROKEN.so", "not a library");
  fs::create_symlink(testBin() / "RUNOK.so", prog / "NOENTRY.so");
  const Case cases[] = {
      {"ABSENT", "Could not find " + (prog / "ABSENT.so").string()},
      {"BROKEN", "Could not load " + (prog / "BROKEN.so").string()},
      {"NOENTRY", "Could not find NOENTRY procedure"},
  };
  for (const auto& c : cases) {
    host.errors.clear();
    RunRequest req;
    req.name = c.name;
    RunOutcome out = runner().run(req);
    EXPECT_EQ(out.stage, RunStage::EngineMissing) << c.name;
    ASSERT_EQ(host.errors.size(), 1u) << c.name;
    EXPECT_EQ(host.errors[0], c.expected);
  }
}

TEST_F(RunnerTest, MissingGaugeStopsTheRunSilently) {
  fs::remove(prog / "METER.so");
  RunRequest req;
  req.name = "RUNOK";
  RunOutcome out = runner().run(req);
  EXPECT_EQ(out.stage, RunStage::EngineMissing);
  EXPECT_TRUE(host.errors.empty());
  EXPECT_FALSE(fs::exists(work / "SEEN.TXT"));
}

TEST_F(RunnerTest, MissingSecondStageKeepsFirstStageFiles) {
  RunRequest req;
  req.name = "RUNOK";
  req.dcara = 1;
  RunOutcome out = runner().run(req);
  EXPECT_EQ(out.stage, RunStage::SecondStage);
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(host.errors[0], "Could not find " + (prog / "DETREND.so").string());
  EXPECT_TRUE(fs::exists(work / fw::files::kResult));
}

TEST_F(RunnerTest, OptionsWriteFailureNeverRunsTheEngine) {
  host.optionsOk = false;
  RunRequest req;
  req.name = "RUNOK";
  RunOutcome out = runner().run(req);
  EXPECT_EQ(out.stage, RunStage::Prepared);
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_NE(host.errors[0].find("disk full"), std::string::npos);
  EXPECT_FALSE(fs::exists(work / "SEEN.TXT"));
}

TEST_F(RunnerTest, ReadOnlyResultFileStopsTheRun) {
  fwtest::writeFile(work / fw::files::kResult, "old");
  fs::permissions(work / fw::files::kResult, fs::perms::owner_read | fs::perms::group_read,
                  fs::perm_options::replace);
  RunRequest req;
  req.name = "RUNOK";
  RunOutcome out = runner().run(req);
  EXPECT_EQ(out.stage, RunStage::Prepared);
  ASSERT_EQ(host.errors.size(), 1u);
  const std::string full = (work / fw::files::kResult).string();
  EXPECT_EQ(host.errors[0], full + "\ris marked as read-only.\rYou must unmark RESULT.TXT as "
                                   "read-only before continuing.");
}

TEST_F(RunnerTest, CopyOntoItselfTouchesNothing) {
  fs::create_symlink(data / "main.wk1", data / "alias.wk1");
  EngineRunner r = runner();
  EXPECT_TRUE(r.copyFile(data / "main.wk1", data / "alias.wk1"));
  EXPECT_TRUE(fs::is_symlink(data / "alias.wk1"));
  // Names differing only in case are different files on Linux.
  EXPECT_FALSE(sameFile(data / "main.wk1", data / "MAIN.wk1"));
}

TEST_F(RunnerTest, CopyKeepsTheSourceDate) {
  const auto when = fs::file_time_type::clock::now() - std::chrono::hours(48);
  fs::last_write_time(data / "main.wk1", when);
  ASSERT_TRUE(copyFileKeepDate(data / "main.wk1", work / "copy.wk1"));
  EXPECT_EQ(fs::last_write_time(work / "copy.wk1"), when);
}

}  // namespace

namespace {

TEST_F(RunnerTest, ScalerStressFileIsCopiedForTheScreePlot) {
  fs::create_symlink(testBin() / "RUNOK.so", prog / "SCALER.so");
  fwtest::writeFile(work / fw::files::kTempStress, "stale");
  RunRequest req;
  req.name = "SCALER";
  RunOutcome out = runner().run(req);
  ASSERT_EQ(out.stage, RunStage::Succeeded);
  // The stale stress file was gone before the engine looked.
  EXPECT_EQ(read("SEEN.TXT").find("TEMP.STR"), std::string::npos);
  ASSERT_TRUE(out.stressFile.has_value());
  EXPECT_EQ(*out.stressFile, work / fw::files::kStress);
  EXPECT_EQ(read(fw::files::kStress), "stress\r\n");
}

}  // namespace
