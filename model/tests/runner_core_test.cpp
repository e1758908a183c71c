// The runner core against small test engines: what it prepares before a run,
// what it reports after one, and its messages when a library cannot be used.
#include "fenwix/model/runner_core.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <system_error>

#include "fenwix/model/kept_outputs.h"
#include "fenwix/model/settings.h"
#include "fenwix/model/shell_messages.h"
#include "fenwix/platform/file_lock.h"
#include "fenwix/platform/files.h"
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
  std::function<void()> duringRun;  // called once the gauge is bound, before the engine
  void gaugeLoaded(const fw::meter::GaugeLibrary&) override {
    if (duringRun) duringRun();
  }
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

// What a cleaner or a sync tool does to the hidden folder of a kept set: every kept report
// file removed, the program's record left.
void removeEveryKeptFile(const fs::path& kept) {
  for (const char* n : {fw::files::kResult, fw::files::kGraphRow, fw::files::kGraphCol})
    fs::remove(kept / n);
}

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

TEST_F(RunnerTest, ASecondRunInTheFolderWhileOneRunsIsRefused) {
  fwtest::writeFile(data / "other.wk1", "other-bytes");
  ScriptedHost otherHost;
  RunOutcome second;
  host.duringRun = [&] {
    // What a second window would start: its own matrix, selection and a failing engine.
    RunRequest req;
    req.name = "RUNERR";
    req.mainMatrix = data / "other.wk1";
    req.selection = std::vector<std::string>{"Sp2"};
    req.expectGraphFiles = true;
    second = EngineRunner(prog.path(), work.path(), otherHost).run(req);
  };
  RunRequest req;
  req.name = "RUNOK";
  req.mainMatrix = data / "main.wk1";
  req.expectGraphFiles = true;
  RunOutcome first = runner().run(req);

  EXPECT_EQ(second.stage, RunStage::Refused);
  EXPECT_EQ(otherHost.errors, std::vector<std::string>{msg::RunInProgress(work.path().string())});
  EXPECT_EQ(second.message, otherHost.errors.at(0));
  EXPECT_EQ(otherHost.optionWrites, 0);
  EXPECT_FALSE(second.folderLock);
  // The first run went on with its own files only.
  ASSERT_EQ(first.stage, RunStage::Succeeded);
  EXPECT_TRUE(host.errors.empty());
  EXPECT_EQ(read("SEEN.TXT"), "FENWIX5.TMP\nWORK.WK1\n");
  EXPECT_EQ(read(fw::files::kWork), "main-bytes");
  EXPECT_EQ(read(fw::files::kResult), "result\r\n");
  EXPECT_FALSE(fs::exists(work / fw::files::kChoices));
  EXPECT_FALSE(fs::exists(work / fw::files::kError));
}

TEST_F(RunnerTest, AHeldFolderIsLeftAsItWasWhileAnotherFolderRuns) {
  const char* previous[] = {fw::files::kResult, fw::files::kError,    fw::files::kOptions,
                            fw::files::kWork,   fw::files::kWork2,    fw::files::kTemp,
                            fw::files::kTemp2,  fw::files::kGraphRow, fw::files::kGraphCol,
                            fw::files::kChoices};
  for (const char* f : previous) fwtest::writeFile(work / f, std::string("kept ") + f);
  const auto listing = [](const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
  };
  fw::platform::FileLock held(work / fw::files::kRunLock);  // another program's run
  ASSERT_TRUE(held);
  const std::set<std::string> before = listing(work.path());

  RunRequest req;
  req.name = "RUNOK";
  req.mainMatrix = data / "main.wk1";
  req.selection = std::vector<std::string>{"Sp1"};
  req.expectGraphFiles = true;
  RunOutcome out = runner().run(req);
  EXPECT_EQ(out.stage, RunStage::Refused);
  EXPECT_EQ(host.errors, std::vector<std::string>{msg::RunInProgress(work.path().string())});
  EXPECT_EQ(listing(work.path()), before);
  for (const char* f : previous) EXPECT_EQ(read(f), std::string("kept ") + f);

  fwtest::TempDir other;
  RunOutcome elsewhere = EngineRunner(prog.path(), other.path(), host).run(req);
  EXPECT_EQ(elsewhere.stage, RunStage::Succeeded);
  EXPECT_EQ(fwtest::readFile(other / fw::files::kResult), "result\r\n");
}

// A folder whose lock file cannot be made says why: one the user may not write is said to
// need writing; another failure (a folder at the lock file's name) gives the system's text.
TEST_F(RunnerTest, AnUnlockableFolderSaysWhyItCannotBeUsed) {
  const std::string folder = work.path().string();
  const auto refusal = [&](int error, const char* notDone, bool writable) {
    return "Could not lock the working folder\r" + folder +
           "\r(its lock file .fenwix5-run.lock: " + std::generic_category().message(error) + ")\r" +
           (writable ? ""
                     : "The working folder must be writable: make it writable, or choose a "
                       "working folder you can write to.\r") +
           notDone;
  };
  const std::string readOnlyDisk =
      "Could not lock the working folder\r" + folder +
      "\r(its lock file .fenwix5-run.lock: " + std::generic_category().message(EROFS) +
      ")\rThe disk that holds the working folder is read-only: choose a working folder on a disk "
      "you can write to.\rNot done.";
  RunRequest req;
  req.name = "RUNOK";
  if (::geteuid() != 0) {  // permissions do not bind root
    ::chmod(work.path().c_str(), 0555);
    RunOutcome out = runner().run(req);
    ::chmod(work.path().c_str(), 0755);
    EXPECT_EQ(out.stage, RunStage::Refused);
    EXPECT_EQ(out.message, refusal(EACCES, "The analysis was not run.", false));
  }
  fs::create_directory(work / fw::files::kRunLock);
  host.errors.clear();
  RunOutcome out = runner().run(req);
  EXPECT_EQ(out.stage, RunStage::Refused);
  EXPECT_EQ(host.errors,
            std::vector<std::string>{refusal(EISDIR, "The analysis was not run.", true)});
  EXPECT_EQ(
      msg::CannotLockFolder(folder, std::generic_category().message(EROFS), EROFS, "Not done."),
      readOnlyDisk);
}

// The longest name a run makes beside its folder's path is checked before anything runs: the
// longest folder path that passes runs to its end (its end recorded in the kept set, its
// report in place), and the next one is refused with what to do, the folder left empty.
TEST_F(RunnerTest, EveryFolderPathLengthRunsOrIsRefusedBeforeAnythingRuns) {
  RunRequest req;
  req.name = "RUNOK";
  req.mainMatrix = data / "main.wk1";
  req.expectGraphFiles = true;
  const auto deepFolder = [&](std::size_t length) {
    // Names of at most 200 characters, the last never empty (that would end the path in "/").
    fs::path deep = work.path();
    for (;;) {
      const std::size_t rest = length - deep.string().size() - 1;
      if (rest <= 200) {
        deep /= std::string(rest, 'e');
        break;
      }
      deep /= std::string(std::min<std::size_t>(200, rest - 2), 'd');
    }
    EXPECT_EQ(deep.string().size(), length);
    fs::create_directories(deep);
    return deep;
  };
  std::size_t length = PATH_MAX - 1;
  std::string lastRefusal;
  for (;; --length) {
    ASSERT_GT(length, PATH_MAX - 200u) << "no folder path of that length runs";
    const fs::path deep = deepFolder(length);
    host.errors.clear();
    const RunOutcome out = EngineRunner(prog.path(), deep, host).run(req);
    if (out.stage != RunStage::Refused) {
      EXPECT_EQ(out.stage, RunStage::Succeeded)
          << length << ": " << testing::PrintToString(host.errors);
      EXPECT_EQ(fwtest::readFile(deep / fw::files::kResult), "result\r\n");
      break;
    }
    SCOPED_TRACE(length);
    EXPECT_FALSE(out.engineRan);
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_NE(host.errors[0].find("choose a working folder with a shorter path"), std::string::npos)
        << host.errors[0];
    EXPECT_EQ(host.errors[0].find("Free room"), std::string::npos) << host.errors[0];
    EXPECT_TRUE(fs::is_empty(deep));
    fs::remove(deep);
    lastRefusal = host.errors[0];
  }
  // The first refused is one longer than the longest that ran, and says so.
  EXPECT_LT(length, PATH_MAX - 1u);
  EXPECT_NE(lastRefusal.find("(its path 1 character shorter at least)"), std::string::npos)
      << lastRefusal;
}

// The folder the program holds, gone from under it: a USB stick pulled leaves its mount point
// (an empty folder of another disk) at the path, or nothing at all. The run is refused and
// writes nothing there.
TEST_F(RunnerTest, AFolderPulledFromUnderTheProgramTakesNoFile) {
  for (const bool mountPointLeft : {true, false}) {
    SCOPED_TRACE(mountPointLeft);
    fwtest::TempDir stick;
    const fs::path folder = stick / "field data";
    fs::create_directory(folder);
    fwtest::writeFile(folder / fw::files::kResult, "the last report\r\n");
    const fw::platform::FileLock program(folder / fw::files::kProgramLock);
    ASSERT_TRUE(program);
    fs::rename(folder, stick / "pulled");
    if (mountPointLeft) fs::create_directory(folder);
    host.errors.clear();
    RunRequest req;
    req.name = "RUNOK";
    req.mainMatrix = data / "main.wk1";
    const RunOutcome out = EngineRunner(prog.path(), folder, host).run(req);
    EXPECT_NE(out.stage, RunStage::Succeeded);
    EXPECT_FALSE(out.engineRan);
    ASSERT_EQ(host.errors.size(), 1u);
    if (mountPointLeft) {
      EXPECT_EQ(host.errors[0], msg::FolderDisplaced(folder.string()));
      EXPECT_TRUE(fs::is_empty(folder));
    } else {
      EXPECT_NE(host.errors[0].find(folder.string()), std::string::npos) << host.errors[0];
      EXPECT_FALSE(fs::exists(folder));
    }
    EXPECT_EQ(fwtest::readFile(stick / "pulled" / fw::files::kResult), "the last report\r\n");
  }
}

// The folder is known by itself, not by the hidden lock file in it: a cleaner that removes that
// file, or puts another file there, leaves the folder the program opened, and the same folder
// reached through a link is that folder. Runs go on there; a folder put in its place is refused.
TEST_F(RunnerTest, TheFolderIsKnownByItselfNotByItsLockFile) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& folder, const fs::path& stick)> change;
    bool runs;
  };
  const Case cases[] = {
      {"the lock file removed",
       [](const fs::path& folder, const fs::path&) {
         fs::remove(folder / fw::files::kProgramLock);
       },
       true},
      {"another lock file made in its place",
       [](const fs::path& folder, const fs::path&) {
         fs::remove(folder / fw::files::kProgramLock);
         fwtest::writeFile(folder / fw::files::kProgramLock, "");
       },
       true},
      {"another folder put at the path",
       [](const fs::path& folder, const fs::path& stick) {
         fs::rename(folder, stick / "moved");
         fs::create_directory(folder);
         fs::copy_file(stick / "moved" / fw::files::kProgramLock, folder / fw::files::kProgramLock);
       },
       false},
  };
  for (const Case& c : cases) {
    for (const bool throughLink : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (throughLink ? ", reached through a link" : ""));
      fwtest::TempDir stick;
      const fs::path folder = stick / "field data";
      fs::create_directory(folder);
      fs::create_directory_symlink(folder, stick / "link");
      const fs::path opened = throughLink ? stick / "link" : folder;
      const fw::platform::FileLock program(opened / fw::files::kProgramLock);
      ASSERT_TRUE(program);
      c.change(folder, stick.path());
      host.errors.clear();
      RunRequest req;
      req.name = "RUNOK";
      req.mainMatrix = data / "main.wk1";
      // The run asks by the other spelling: the link for the folder, the folder for the link.
      const RunOutcome out =
          EngineRunner(prog.path(), throughLink ? folder : stick / "link", host).run(req);
      if (c.runs) {
        EXPECT_EQ(out.stage, RunStage::Succeeded) << testing::PrintToString(host.errors);
        EXPECT_EQ(fwtest::readFile(folder / fw::files::kResult), "result\r\n");
      } else {
        EXPECT_FALSE(out.engineRan);
        ASSERT_EQ(host.errors.size(), 1u);
        EXPECT_NE(host.errors[0].find("is no longer the folder FENWIX opened there"),
                  std::string::npos)
            << host.errors[0];
        EXPECT_FALSE(fs::exists(folder / fw::files::kResult));
      }
    }
  }
}

// A run killed in a folder where no run had left its files before: the program starting there
// removes what it wrote (its unfinished report, where it wrote one, stays to show how far it
// came) and says so, never that the files of a run before it are back.
TEST_F(RunnerTest, AKilledFirstRunIsSaidRemovedNotPutBack) {
  for (const bool wroteReport : {true, false}) {
    SCOPED_TRACE(wroteReport ? "its report written" : "no report yet");
    fwtest::TempDir folder;
    {
      KeptOutputs kept(folder.path());
      std::string why;
      ASSERT_TRUE(kept.hold({fw::files::kGraphRow, fw::files::kGraphCol}, why)) << why;
      // Written as a run writes them, recorded beside the kept set.
      if (wroteReport) {
        ASSERT_FALSE(
            fw::platform::ReplaceFileContents(folder / fw::files::kResult, "half a report\r\n"));
      }
      ASSERT_FALSE(fw::platform::ReplaceFileContents(folder / fw::files::kGraphRow, "rows\r\n"));
    }  // killed here: the set stays kept
    const std::string said = settleInterruptedRun(folder.path());
    EXPECT_EQ(said,
              "The last analysis in this folder was interrupted before its results were all in "
              "place, and no analysis had left its results here before it: the files it wrote "
              "are removed" +
                  std::string(wroteReport ? ", but for its unfinished report RESULT.TXT, which "
                                            "shows how far it came."
                                          : "."));
    EXPECT_EQ(said.find("the run before it"), std::string::npos);
    EXPECT_FALSE(fs::exists(folder / fw::files::kGraphRow));
    EXPECT_EQ(fs::exists(folder / fw::files::kResult), wroteReport);
  }
}

// A run killed with the last set kept aside, and one kept file removed from the hidden folder
// since (a cleaner, a sync tool): the program starting there, or the next run, puts back what
// is left, removes the killed run's file of the lost name (so that it never passes for the
// last set's), names the lost file once, says what became of the hidden folder, and the folder
// works again.
TEST_F(RunnerTest, AKeptSetThatLostAFileComesBackAsFarAsItGoesAndTheFolderWorks) {
  for (const bool atStart : {true, false}) {
    SCOPED_TRACE(atStart ? "the program starting there" : "the next run");
    fwtest::TempDir folder;
    const std::map<std::string, std::string> last = {{fw::files::kResult, "the last report\r\n"},
                                                     {fw::files::kGraphRow, "its rows\r\n"},
                                                     {fw::files::kGraphCol, "its columns\r\n"}};
    for (const auto& [name, bytes] : last) fwtest::writeFile(folder / name, bytes);
    fs::path keptDir;
    {
      KeptOutputs kept(folder.path());
      std::string why;
      ASSERT_TRUE(kept.hold({fw::files::kGraphRow, fw::files::kGraphCol}, why)) << why;
      ASSERT_FALSE(fw::platform::ReplaceFileContents(folder / fw::files::kGraphRow, "killed\r\n"));
      for (const auto& e : fs::directory_iterator(folder.path()))
        if (KeptOutputs::isKeptFolderName(e.path().filename().string())) keptDir = e.path();
    }  // killed here: the set stays kept
    ASSERT_FALSE(keptDir.empty());
    ASSERT_TRUE(fs::remove(keptDir / fw::files::kGraphRow));
    const std::string lost =
        msg::KeptFilesLost({fw::files::kGraphRow}, keptDir.string(), /*dirStays=*/false);
    host.errors.clear();
    if (atStart) {
      const std::string said = settleInterruptedRun(folder.path());
      EXPECT_EQ(said, msg::InterruptedRunUndone("", true) + "\r" + lost);
      EXPECT_EQ(fwtest::readFile(folder / fw::files::kResult), last.at(fw::files::kResult));
      EXPECT_EQ(fwtest::readFile(folder / fw::files::kGraphCol), last.at(fw::files::kGraphCol));
      EXPECT_FALSE(fs::exists(folder / fw::files::kGraphRow));
      EXPECT_FALSE(fs::exists(keptDir));
      EXPECT_EQ(settleInterruptedRun(folder.path()), "");  // named once
    }
    RunRequest req;
    req.name = "RUNOK";
    req.expectGraphFiles = true;
    req.mainMatrix = data / "main.wk1";
    RunOutcome out = EngineRunner(prog.path(), folder.path(), host).run(req);
    EXPECT_EQ(out.stage, RunStage::Succeeded) << out.message;
    EXPECT_EQ(host.errors, atStart ? std::vector<std::string>{}
                                   : std::vector<std::string>{msg::InterruptedRunUndone("", true) +
                                                              "\r" + lost});
    EXPECT_FALSE(fs::exists(keptDir));
    out.folderLock.reset();  // the run's lock goes with its outcome
    const RunOutcome again = EngineRunner(prog.path(), folder.path(), host).run(req);
    EXPECT_EQ(again.stage, RunStage::Succeeded) << again.message;
  }
  EXPECT_EQ(msg::KeptFilesLost({"GRAPHROW.GPH", "GRAPHCOL.GPH"}, "/w/.fenwix5-kept.ab12cd", true),
            "Of the files of the run before, GRAPHROW.GPH, GRAPHCOL.GPH were missing from the "
            "hidden folder /w/.fenwix5-kept.ab12cd that kept them (another program, such as a "
            "cleaner or a sync tool, removed them) and could not be put back; the rest of them "
            "are back in place. The hidden folder holds files that are not Fenwix's and was left "
            "as it is: remove it once you no longer need them.");
}

// A run killed with the last set kept aside, and the hidden folder changed from outside since:
// a kept file replaced by a folder or by other bytes is never put back nor removed (it stays
// with the folder, and the message says what was found); kept files all gone are said gone,
// and no message points to a folder that holds only the program's record. The folder works
// again afterwards: its report files are files.
TEST_F(RunnerTest, AKeptSetChangedFromOutsideIsNeverPutBackAsSomethingElse) {
  const std::string last = "the last report\r\n";
  struct Case {
    const char* name;
    bool killedWroteReport;                       // the killed run had put its report in place
    std::function<void(const fs::path&)> change;  // done to the hidden folder after the kill
    bool userSaved;                               // the user saved a report of their own since
    // The message, `@` standing for the hidden folder's path.
    std::string said;
    std::map<std::string, std::string> inFolder;  // the report files after, "" for none
    std::map<std::string, std::string> left;      // what stays in the hidden folder
  };
  const auto folderThere = [](const fs::path& kept) {
    fs::remove(kept / fw::files::kGraphRow);
    fs::create_directory(kept / fw::files::kGraphRow);
    fwtest::writeFile(kept / fw::files::kGraphRow / "mine.txt", "someone's\r\n");
  };
  const Case cases[] = {
      {"AFolderInPlaceOfAKeptFile",
       false,
       folderThere,
       false,
       "The last analysis in this folder was interrupted before its results were all in place: "
       "RESULT.TXT and its files are again those of the run before it, but for those named below."
       "\rOf the files of the run before, GRAPHROW.GPH was found replaced by a folder in the "
       "hidden folder @ that kept it (put there by another program: not the file kept "
       "there) and could not be put back; the rest of them are back in place. What was "
       "found in the hidden folder was left there as it is, with the folder: look at it, "
       "and remove the folder once you no longer need it.",
       {{fw::files::kResult, last}, {fw::files::kGraphRow, ""}, {fw::files::kGraphCol, "cols\r\n"}},
       {{"GRAPHROW.GPH/mine.txt", "someone's\r\n"}}},
      {"OtherBytesInPlaceOfAKeptFile",
       false,
       [](const fs::path& kept) { fwtest::writeFile(kept / fw::files::kGraphCol, "synced\r\n"); },
       false,
       msg::InterruptedRunUndone("", true) +
           "\rOf the files of the run before, GRAPHCOL.GPH was found replaced by a file with "
           "other contents in the hidden folder @ that kept it (put there by another program: "
           "not the file kept there) and could not be put back; the rest of them are back in "
           "place. What was found in the hidden folder was left there as it is, with the "
           "folder: look at it, and remove the folder once you no longer need it.",
       {{fw::files::kResult, last}, {fw::files::kGraphRow, "rows\r\n"}, {fw::files::kGraphCol, ""}},
       {{"GRAPHCOL.GPH", "synced\r\n"}}},
      {"EveryKeptFileRemoved",
       true,
       removeEveryKeptFile,
       false,
       "The unfinished report of this run is kept as RESULT-unfinished.TXT.\rOf the files of the "
       "run before, RESULT.TXT, GRAPHROW.GPH, GRAPHCOL.GPH were missing from the hidden folder @ "
       "that kept them (another program, such as a cleaner or a sync tool, removed them) and "
       "could not be put back; none of them is back (the interrupted run's files of those names "
       "were removed, so that none passes for the run before's). The hidden folder has been "
       "removed.",
       {{fw::files::kResult, ""},
        {fw::files::kGraphRow, ""},
        {fw::files::kGraphCol, ""},
        {"RESULT-unfinished.TXT", "killed report\r\n"}},
       {}},
      {"EveryKeptFileRemovedAndTheUserSavedSince",
       false,
       removeEveryKeptFile,
       true,
       "An analysis in this folder was interrupted, and its files have changed since (a later "
       "run, or your own changes), or its record is damaged: they were left as they are. The "
       "last files from before that analysis are gone: another program removed them from @, "
       "which kept them and now holds only the program's record of them. Your files are those "
       "in the working folder; remove that folder.",
       {{fw::files::kResult, "my own\r\n"}, {fw::files::kGraphRow, "killed\r\n"}},
       {{"JOURNAL", "*"}}},
      {"TheUserSavedSince",
       false,
       [](const fs::path&) {},
       true,
       "An analysis in this folder was interrupted, and its files have changed since (a later "
       "run, or your own changes), or its record is damaged: they were left as they are. The "
       "last files from before that analysis are in @ (GRAPHCOL.GPH, GRAPHROW.GPH, "
       "RESULT.TXT): take back what you need, then remove that folder.",
       {{fw::files::kResult, "my own\r\n"}, {fw::files::kGraphRow, "killed\r\n"}},
       {{"RESULT.TXT", last}, {"GRAPHROW.GPH", "rows\r\n"}, {"GRAPHCOL.GPH", "cols\r\n"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fwtest::TempDir folder;
    fwtest::writeFile(folder / fw::files::kResult, last);
    fwtest::writeFile(folder / fw::files::kGraphRow, "rows\r\n");
    fwtest::writeFile(folder / fw::files::kGraphCol, "cols\r\n");
    fs::path keptDir;
    {
      KeptOutputs kept(folder.path());
      std::string why;
      ASSERT_TRUE(kept.hold({fw::files::kGraphRow, fw::files::kGraphCol}, why)) << why;
      ASSERT_FALSE(fw::platform::ReplaceFileContents(folder / fw::files::kGraphRow, "killed\r\n"));
      if (c.killedWroteReport) {
        ASSERT_FALSE(
            fw::platform::ReplaceFileContents(folder / fw::files::kResult, "killed report\r\n"));
      }
      for (const auto& e : fs::directory_iterator(folder.path()))
        if (KeptOutputs::isKeptFolderName(e.path().filename().string())) keptDir = e.path();
    }  // killed here: the set stays kept
    ASSERT_FALSE(keptDir.empty());
    c.change(keptDir);
    if (c.userSaved) fwtest::writeFile(folder / fw::files::kResult, "my own\r\n");

    std::string said = c.said;
    for (std::size_t at; (at = said.find('@')) != std::string::npos;)
      said.replace(at, 1, keptDir.string());
    EXPECT_EQ(settleInterruptedRun(folder.path()), said);
    for (const auto& [name, bytes] : c.inFolder) {
      SCOPED_TRACE(name);
      const fs::file_status st = fs::symlink_status(folder / name);
      if (bytes.empty()) {
        EXPECT_FALSE(fs::exists(st));
        continue;
      }
      EXPECT_TRUE(fs::is_regular_file(st));
      EXPECT_EQ(fwtest::readFile(folder / name), bytes);
    }
    EXPECT_EQ(fs::exists(keptDir), !c.left.empty());
    for (const auto& [name, bytes] : c.left)
      if (bytes != "*") {
        EXPECT_EQ(fwtest::readFile(keptDir / name), bytes) << name;
      }

    // The next run writes its report files as files, and the folder is not acted on again.
    RunRequest req;
    req.name = "RUNOK";
    req.expectGraphFiles = true;
    req.mainMatrix = data / "main.wk1";
    host.errors.clear();
    RunOutcome out = EngineRunner(prog.path(), folder.path(), host).run(req);
    EXPECT_EQ(out.stage, RunStage::Succeeded) << out.message;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / fw::files::kResult)));
    out.folderLock.reset();
    if (!c.userSaved) {
      EXPECT_EQ(settleInterruptedRun(folder.path()), "");
    }
  }
}

// A kept set that a disk refusing every change keeps from being finished is named by what its
// hidden folder holds: the kept files listed, or said gone where another program removed them
// all; never a folder pointed to for files it does not hold. The recovery at the program's start
// says so, a run is refused with the same, and a run that fails with its own set kept aside
// says the same of it.
TEST_F(RunnerTest, AKeptSetThatCannotBeFinishedIsNamedByWhatItsFolderHolds) {
  fwtest::TempDir hookDir;
  fwtest::writeFile(hookDir / "faults", std::string(sizeof(fw::platform::FaultRecord), '\0'));
  const int fd = ::open((hookDir / "faults").c_str(), O_RDWR | O_CLOEXEC);
  auto* hook = static_cast<fw::platform::FaultRecord*>(::mmap(
      nullptr, sizeof(fw::platform::FaultRecord), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
  ::close(fd);
  ASSERT_NE(hook, MAP_FAILED);
  const fwtest::ScopedEnv faults{{fw::platform::kFaultVariable, (hookDir / "faults").c_str()}};
  // A read-only disk from the next file step on (0: the disk writable again).
  const auto readOnly = [hook](bool on) {
    hook->failAt = 0;
    hook->steps = 0;
    hook->error = EROFS;
    hook->sticky = 1;
    hook->failAt = on ? 1 : 0;
  };
  const std::string there =
      "could not all be put back: the hidden folder @ holds them (GRAPHCOL.GPH, GRAPHROW.GPH, "
      "RESULT.TXT)";
  const std::string gone =
      "could not be put back: they are gone from the hidden folder @ that kept them, which holds "
      "only the program's record of them (another program removed them)";
  struct Case {
    const char* name;
    bool removeAll;     // another program removed every kept file after the kill
    std::string said;   // the settle's message, `#` standing for the folder, `@` the hidden one
    std::string start;  // what a run refused says first
  };
  const Case cases[] = {
      {"TheKeptFilesThere", false,
       "The files of an interrupted analysis in # " + there +
           ".\rThe next analysis in this folder puts them back first.",
       "The files of an interrupted analysis in # " + there +
           ".\rThe analysis was not run. Free room on the disk, or make the folder writable, and "
           "run the analysis again: it puts them back first."},
      {"EveryKeptFileRemoved", true,
       "The files of an interrupted analysis in # " + gone +
           ".\rThe next analysis in this folder finishes this first.",
       "The files of an interrupted analysis in # " + gone +
           ".\rThe analysis was not run. Free room on the disk, or make the folder writable, and "
           "run the analysis again: it finishes this first."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fwtest::TempDir folder;
    fwtest::writeFile(folder / fw::files::kResult, "the last report\r\n");
    fwtest::writeFile(folder / fw::files::kGraphRow, "rows\r\n");
    fwtest::writeFile(folder / fw::files::kGraphCol, "cols\r\n");
    fs::path keptDir;
    {
      KeptOutputs kept(folder.path());
      std::string why;
      ASSERT_TRUE(kept.hold({fw::files::kGraphRow, fw::files::kGraphCol}, why)) << why;
      for (const auto& e : fs::directory_iterator(folder.path()))
        if (KeptOutputs::isKeptFolderName(e.path().filename().string())) keptDir = e.path();
    }  // killed here: the set stays kept
    ASSERT_FALSE(keptDir.empty());
    if (c.removeAll) removeEveryKeptFile(keptDir);
    const auto named = [&](std::string text) {
      for (const auto& [mark, path] : {std::pair{'@', keptDir}, std::pair{'#', folder.path()}})
        for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
          text.replace(at, 1, path.string());
      return text;
    };
    readOnly(true);
    EXPECT_EQ(settleInterruptedRun(folder.path()), named(c.said));
    RunRequest req;
    req.name = "RUNOK";
    req.mainMatrix = data / "main.wk1";
    host.errors.clear();
    RunOutcome out = EngineRunner(prog.path(), folder.path(), host).run(req);
    EXPECT_NE(out.stage, RunStage::Succeeded);
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0], named(c.start));
    out.folderLock.reset();
    readOnly(false);
    settleInterruptedRun(folder.path());
    EXPECT_FALSE(fs::exists(keptDir));
  }

  // A run whose engine failed, its set kept aside, and the disk refusing to put it back.
  fwtest::writeFile(work / fw::files::kResult, "the last report\r\n");
  RunRequest req;
  req.name = "RUNERR";
  req.mainMatrix = data / "main.wk1";
  host.errors.clear();
  host.duringRun = [&] { readOnly(true); };
  RunOutcome out = runner().run(req);
  host.duringRun = nullptr;
  readOnly(false);
  out.folderLock.reset();
  ASSERT_FALSE(host.errors.empty());
  fs::path keptDir;
  for (const auto& e : fs::directory_iterator(work.path()))
    if (KeptOutputs::isKeptFolderName(e.path().filename().string())) keptDir = e.path();
  ASSERT_FALSE(keptDir.empty()) << host.errors[0];
  EXPECT_NE(host.errors[0].find("The report of the run before and its files could not all be put "
                                "back now: the hidden folder " +
                                keptDir.string() +
                                " holds them (RESULT.TXT), and the next "
                                "analysis in " +
                                work.path().string() + " puts them back first."),
            std::string::npos)
      << host.errors[0];
  ::munmap(hook, sizeof(fw::platform::FaultRecord));
}

// On a disk that ignores letter case (FAT, exFAT) a file of the user's named Result.txt is the
// file RESULT.TXT; exFAT through FUSE gives each spelling its own inode number, and only what
// the folder does tells it. The disk keeps the case each name was made with, so that a name in
// small letters (result.txt, fenwix.err) is the user's as well. A run that would write over, or
// remove, a file so spelt is refused by its name, the file untouched on the disk when it is
// mounted again. On a disk that tells case apart the same names are other files, and the run
// goes. A run whose report is written there once the user's file is renamed succeeds.
TEST_F(RunnerTest, AFileOfTheUsersThatTheDiskTakesForARunFileIsNeverWritten) {
  struct Case {
    const char* theirs;
    const char* ours;
    bool refused;
  };
  const Case cases[] = {{"Result.txt", fw::files::kResult, true},
                        {"GraphRow.gph", fw::files::kGraphRow, true},
                        {"Work.wk1", fw::files::kWork, true},
                        {"Work2.wk1", fw::files::kWork2, true},   // removed by a run without one
                        {"Fenwix.err", fw::files::kError, true},  // removed before a run
                        {"result.txt", fw::files::kResult, true},
                        {"fenwix.err", fw::files::kError, true},
                        {"work.wk1", fw::files::kWork, true},
                        {"graphrow.gph", fw::files::kGraphRow, true}};
  const auto check = [&](const fs::path& folder, const Case& c) {
    host.errors.clear();
    RunRequest req;
    req.name = "RUNOK";
    req.expectGraphFiles = true;
    req.mainMatrix = data / "main.wk1";
    const RunOutcome out = EngineRunner(prog.path(), folder, host).run(req);
    if (!c.refused) {
      EXPECT_EQ(out.stage, RunStage::Succeeded) << (host.errors.empty() ? "" : host.errors[0]);
      return;
    }
    EXPECT_EQ(fwtest::readFile(folder / c.theirs), "my notes\r\n");
    EXPECT_FALSE(out.engineRan);
    EXPECT_EQ(host.errors,
              std::vector<std::string>{msg::OtherSpelling((folder / c.theirs).string(), c.ours)});
    EXPECT_FALSE(fs::exists(folder / fw::files::kOptions));
  };
  {
    fwtest::TempDir folder;
    fwtest::writeFile(folder / "Result.txt", "my notes\r\n");
    fwtest::writeFile(folder / "fenwix.err", "my notes\r\n");
    check(folder.path(), {"Result.txt", fw::files::kResult, false});
    EXPECT_EQ(fwtest::readFile(folder / "Result.txt"), "my notes\r\n");
    EXPECT_EQ(fwtest::readFile(folder / "fenwix.err"), "my notes\r\n");
  }

  fwtest::CaseBlindDisk stick;
  if (!stick) GTEST_SKIP() << "no disk that ignores letter case: " << stick.why();
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(std::string("stick ") + cases[k].theirs);
    const fs::path folder = stick / ("run" + std::to_string(k));
    fs::create_directory(folder);
    fwtest::writeFile(folder / cases[k].theirs, "my notes\r\n");
    check(folder, cases[k]);
  }
  ASSERT_TRUE(stick.remount()) << stick.why();
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    if (!cases[k].refused) continue;
    const std::string folder = "run" + std::to_string(k);
    EXPECT_EQ(stick.listed(folder),
              (std::vector<std::string>{fw::files::kRunLock, cases[k].theirs}));
    EXPECT_EQ(fwtest::readFile(stick / folder / cases[k].theirs), "my notes\r\n");
  }
  // Renamed out of the way, the next run writes its report.
  fs::rename(stick / "run0/Result.txt", stick / "run0/notes.txt");
  check(stick / "run0", {"notes.txt", fw::files::kResult, false});
  ASSERT_TRUE(stick.remount()) << stick.why();
  EXPECT_EQ(fwtest::readFile(stick / "run0/notes.txt"), "my notes\r\n");
  EXPECT_TRUE(fs::exists(stick / "run0" / fw::files::kResult));
  EXPECT_EQ(msg::OtherSpelling("/stick/Result.txt", "RESULT.TXT"),
            "/stick/Result.txt\ris a file of yours that this analysis would replace: on this disk "
            "Result.txt and RESULT.TXT are one name.\rRename Result.txt, or move it to another "
            "folder, first.\rThe analysis was not run.");
}

TEST_F(RunnerTest, TheLockLastsAsLongAsTheOutcomeWhateverTheEnd) {
  struct Case {
    const char* name;
    int dcara;
    bool optionsOk;
    RunStage stage;
  };
  const Case cases[] = {
      {"RUNOK", 0, true, RunStage::Succeeded},      {"RUNERR", 0, true, RunStage::EngineFailed},
      {"ABSENT", 0, true, RunStage::EngineMissing}, {"RUNOK", 1, true, RunStage::SecondStage},
      {"RUNOK", 0, false, RunStage::Prepared},
  };
  const fs::path lockFile = work / fw::files::kRunLock;
  for (const auto& c : cases) {
    host.optionsOk = c.optionsOk;
    RunRequest req;
    req.name = c.name;
    req.dcara = c.dcara;
    {
      RunOutcome out = runner().run(req);
      EXPECT_EQ(out.stage, c.stage) << c.name;
      EXPECT_EQ(fw::platform::FileLock(lockFile).state(), fw::platform::FileLock::State::Busy)
          << c.name;
    }
    EXPECT_TRUE(fw::platform::FileLock(lockFile)) << c.name;
  }
  // A missing gauge ends the run before any engine.
  host.optionsOk = true;
  fs::remove(prog / "METER.so");
  RunRequest req;
  req.name = "RUNOK";
  EXPECT_EQ(runner().run(req).stage, RunStage::EngineMissing);
  EXPECT_TRUE(fw::platform::FileLock(lockFile));
  EXPECT_EQ(fs::file_size(lockFile), 0u);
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
  EXPECT_EQ(out.errorLines,
            (std::vector<std::string>{"Error reading main matrix.", "Matrix too small."}));
  EXPECT_TRUE(out.resultPresent);
  EXPECT_FALSE(out.graphRowPresent);
  EXPECT_FALSE(out.newMatrix[0] || out.newMatrix[1]);
}

// An error file with nothing in it: the message says the report could not be written and
// names the file; on a full disk (a real one, when this test may mount a small one), or
// one that refused the run's writes, it says the disk is full.
TEST_F(RunnerTest, AnEmptyErrorFileSaysWhatFailed) {
  fwtest::writeFile(work / "e.err", "");
  for (const char* name : {"e.err", "missing.err"}) {
    const std::string path = (work / name).string();
    EXPECT_EQ(errorBoxText(work / name),
              "The analysis stopped with an error, but its error message could not be written:\r" +
                  path + " is empty or cannot be read.\rIts results may be missing or incomplete.");
  }
  // A disk that refused the run's writes for want of room is full, whatever room it has now.
  EXPECT_EQ(errorBoxText(work / "e.err", nullptr, true),
            "The analysis stopped: its results and its error message could not be written.\r"
            "Could not write " +
                (work / "e.err").string() +
                ": not enough space on the disk.\rFree some space and run the analysis again.");
  fwtest::SmallDisk disk(work / "small");
  if (!disk) GTEST_SKIP() << "no small disk can be mounted here";
  fwtest::writeFile(disk.path() / fw::files::kError, "");
  // No block left, and a few left that a short file cannot have: both are a full disk.
  for (const unsigned long long left : {0ull, 8ull * 1024}) {
    fs::remove(disk.path() / ".filler");
    disk.fill(left);
    EXPECT_EQ(errorBoxText(disk.path() / fw::files::kError),
              "The analysis stopped: its results and its error message could not be written.\r"
              "Could not write " +
                  (disk.path() / fw::files::kError).string() +
                  ": not enough space on the disk.\rFree some space and run the analysis again.")
        << left;
  }
}

// A refused import is told from the line naming its file on, as one text: the code's fixed
// lines before it are left out, and the report's line ends become sentence breaks.
TEST(RefusedImport, TheLinesFromTheFileOnFlowAsOneText) {
  const std::vector<std::string> lines = {"Error reading CSV file.",
                                          "Error in matrix definition lines.",
                                          "/d/sites.csv",
                                          "line 1: expected the rows' label, as in \"30,Plots\"",
                                          "A plain table goes in elsewhere.  ",
                                          "Then: more"};
  EXPECT_EQ(refusedImportText(lines, "/d/sites.csv"),
            "/d/sites.csv, line 1: expected the rows' label, as in \"30,Plots\". A plain table "
            "goes in elsewhere. Then: more");
  // No line names the file, nothing follows its line, or no import: the box keeps its lines.
  EXPECT_EQ(refusedImportText(lines, "/d/other.csv"), "");
  EXPECT_EQ(refusedImportText({"Error reading CSV file.", "/d/sites.csv"}, "/d/sites.csv"), "");
  EXPECT_EQ(refusedImportText(lines, ""), "");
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

// A working folder nobody may write in, root included (the immutable attribute), after runs
// there left their lock files: the run is refused before the engine runs, says what to do, and
// the last report stays.
TEST_F(RunnerTest, AReadOnlyFolderIsRefusedBeforeTheEngineRuns) {
  RunRequest req;
  req.name = "RUNOK";
  req.mainMatrix = data / "main.wk1";
  ASSERT_EQ(runner().run(req).stage, RunStage::Succeeded);
  fwtest::writeFile(work / fw::files::kResult, "the last report\r\n");
  fwtest::Immutable locked(work.path());
  if (!locked) GTEST_SKIP() << "the immutable attribute cannot be set here";
  host.errors.clear();
  const RunOutcome out = runner().run(req);
  EXPECT_NE(out.stage, RunStage::Succeeded);
  EXPECT_FALSE(out.engineRan);
  ASSERT_EQ(host.errors.size(), 1u) << testing::PrintToString(host.errors);
  EXPECT_NE(host.errors[0].find("writable"), std::string::npos) << host.errors[0];
  EXPECT_EQ(fwtest::readFile(work / fw::files::kResult), "the last report\r\n");
}

// A folder copied from a CD or restored from a backup: every file of the run before is marked
// read-only. One refusal names every one the run would write, and none of them changes.
TEST_F(RunnerTest, EveryReadOnlyFileOfTheRunBeforeIsNamedAtOnce) {
  const std::vector<std::string> readOnly = {fw::files::kGraphRow, fw::files::kOptions,
                                             fw::files::kResult, fw::files::kWork};
  for (const std::string& name : readOnly) {
    fwtest::writeFile(work / name, "from the backup");
    fs::permissions(work / name, fs::perms::owner_read | fs::perms::others_read,
                    fs::perm_options::replace);
  }
  RunRequest req;
  req.name = "RUNOK";
  req.expectGraphFiles = true;
  req.mainMatrix = data / "main.wk1";
  const RunOutcome out = runner().run(req);
  EXPECT_EQ(out.stage, RunStage::Prepared);
  EXPECT_FALSE(out.engineRan);
  EXPECT_EQ(host.errors, std::vector<std::string>{msg::ReadOnlyRunFiles(
                             work.path().string(), {fw::files::kGraphRow, fw::files::kOptions,
                                                    fw::files::kResult, fw::files::kWork})});
  for (const std::string& name : readOnly) {
    EXPECT_EQ(read(name.c_str()), "from the backup") << name;
    EXPECT_EQ(fs::status(work / name).permissions(),
              fs::perms::owner_read | fs::perms::others_read);
  }
  EXPECT_EQ(msg::ReadOnlyRunFiles("/cd/plots", {"RESULT.TXT", "WORK.WK1"}),
            "These files in\r/cd/plots\rare marked as read-only: RESULT.TXT, WORK.WK1.\rYou must "
            "unmark them as read-only before continuing (a folder copied from a CD or restored "
            "from a backup may have every file marked so).\rThe analysis was not run.");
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
  EXPECT_EQ(host.errors[0], full +
                                "\ris marked as read-only.\rYou must unmark RESULT.TXT as "
                                "read-only before continuing.");
}

// The previous run's outputs are the user's once made read-only: the run is refused,
// naming the file, and nothing of the previous run is removed.
TEST_F(RunnerTest, AReadOnlyOutputOfThePreviousRunIsKeptAndStopsTheRun) {
  struct Case {
    const char* engine;
    bool graphFiles;
    const char* file;
  };
  for (const Case& c :
       {Case{"RUNOK", true, fw::files::kGraphRow}, Case{"RANKABUN", false, fw::files::kDominance},
        Case{"SCALER", false, "CONFIG3.GPH"}, Case{"SCALER", false, "LOGLIST.TXT"},
        Case{"NESTEDNESS", false, fw::files::kNestCols},
        Case{"NESTEDNESS", false, fw::files::kSortedMatrix}}) {
    SCOPED_TRACE(c.file);
    host.errors.clear();
    fwtest::writeFile(work / fw::files::kError, "old error");
    fwtest::writeFile(work / c.file, "the user's curves");
    fs::permissions(work / c.file, fs::perms::owner_read | fs::perms::group_read,
                    fs::perm_options::replace);
    RunRequest req;
    req.name = c.engine;
    req.expectGraphFiles = c.graphFiles;
    RunOutcome out = runner().run(req);
    EXPECT_EQ(out.stage, RunStage::Prepared);
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0], (work / c.file).string() +
                                  "\ris marked as read-only.\rYou must unmark " + c.file +
                                  " as read-only before continuing.");
    EXPECT_EQ(read(c.file), "the user's curves");
    EXPECT_EQ(read(fw::files::kError), "old error");
    EXPECT_FALSE(fs::exists(work / "SEEN.TXT"));
    fs::permissions(work / c.file, fs::perms::owner_write, fs::perm_options::add);
  }
}

// A run is a success only on a report of its own: an engine that returns having written
// nothing (no report, no error report) fails, and the report before stands with its files.
TEST_F(RunnerTest, ARunThatWroteNoReportIsNoSuccess) {
  fs::create_symlink(testBin() / "RUNOK.so", prog / "RUNNONE.so");
  const std::map<std::string, std::string> before = {{fw::files::kResult, "the report before\r\n"},
                                                     {fw::files::kGraphRow, "its rows\r\n"},
                                                     {fw::files::kGraphCol, "its columns\r\n"}};
  for (const auto& [name, bytes] : before) fwtest::writeFile(work / name, bytes);
  RunRequest req;
  req.name = "RUNNONE";
  req.expectGraphFiles = true;
  const RunOutcome out = runner().run(req);
  EXPECT_EQ(out.stage, RunStage::EngineFailed);
  for (const auto& [name, bytes] : before) EXPECT_EQ(read(name.c_str()), bytes) << name;
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(host.errors[0], "The analysis ended without writing its report " +
                                (work / fw::files::kResult).string() + " or an error message.\r" +
                                msg::kReportKept);
}

// A run of two stages stands on its second stage's own report: after a first stage that
// writes no report (an export) or one of its own, a second stage that writes nothing fails
// the run, and the report before comes back with its graph score files; a second stage that
// writes its report makes the run a success.
TEST_F(RunnerTest, ARunOfTwoStagesStandsOnItsSecondStagesOwnReport) {
  for (const char* lib : {"RUNNONE.so", "DETREND.so", "DIVISIVE.so"})
    fs::create_symlink(testBin() / "RUNOK.so", prog / lib);
  const std::map<std::string, std::string> before = {{fw::files::kResult, "the report before\r\n"},
                                                     {fw::files::kGraphRow, "its rows\r\n"},
                                                     {fw::files::kGraphCol, "its columns\r\n"}};
  for (const auto& [name, bytes] : before) fwtest::writeFile(work / name, bytes);
  for (const char* first : {"RUNNONE", "RUNOK"}) {
    SCOPED_TRACE(first);
    host.errors.clear();
    RunRequest req;
    req.name = first;
    req.exportOnly = true;
    req.runDivisive = true;
    req.dcara = 3;
    req.expectGraphFiles = true;
    const RunOutcome out = runner().run(req);
    EXPECT_EQ(out.stage, RunStage::EngineFailed);
    for (const auto& [name, bytes] : before) EXPECT_EQ(read(name.c_str()), bytes) << name;
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_NE(host.errors[0].find(msg::kReportKept), std::string::npos) << host.errors[0];
  }
  RunRequest dca;
  dca.name = "RUNNONE";
  dca.exportOnly = true;
  dca.dcara = 1;
  dca.expectGraphFiles = true;
  EXPECT_EQ(runner().run(dca).stage, RunStage::Succeeded);
  EXPECT_EQ(read(fw::files::kResult), "result\r\n");
  EXPECT_EQ(read(fw::files::kGraphRow), "rows\r\n");
}

// Only a run that writes the graph score files removes those of the run before (the table
// of engines' files says which): the ordinations, DCA and RA by their second stage, an
// add-in module and a multiplication into graph files; never TWINSPAN, the cluster and
// summary analyses, NMS Scores or a multiplication into new matrices.
TEST(RunFiles, OnlyARunThatWritesGraphScoreFilesExpectsThem) {
  struct Case {
    const char* name;
    int dcara;
    bool divisive;
    bool addIn;
    int multiplyType;
    bool graphs;
  };
  for (const Case& c :
       {Case{"PRINAX", 0, false, false, 0, true}, Case{"SCALER", 0, false, false, 0, true},
        Case{"DIRGRAD", 0, false, false, 0, true}, Case{"POLAR", 0, false, false, 0, true},
        Case{"PORTER", 1, false, false, 0, true}, Case{"PORTER", 2, false, false, 0, true},
        Case{"PORTER", 3, true, false, 0, false}, Case{"PORTER", 0, false, false, 0, false},
        Case{"PRODUCT", 0, false, false, kProductGraphFiles, true},
        Case{"PRODUCT", 0, false, false, 0, false},
        Case{"/opt/modules/mine.so", 0, false, true, 0, true},
        Case{"RANKABUN", 0, false, false, 0, false}, Case{"MARGINS", 0, false, false, 0, false},
        Case{"LINKAGE", 0, false, false, 0, false}, Case{"PLACER", 0, false, false, 0, false},
        Case{"MODIFY", 0, false, false, 0, false}}) {
    RunRequest req;
    req.name = c.name;
    req.dcara = c.dcara;
    req.runDivisive = c.divisive;
    req.addInRun = c.addIn;
    req.multiplyType = c.multiplyType;
    EXPECT_EQ(writesGraphFiles(req), c.graphs) << c.name << " " << c.dcara;
    // The graph files of the run before are set aside (and so gone after it) only for a run
    // that writes its own.
    req.expectGraphFiles = writesGraphFiles(req);
    const std::vector<std::string> aside = replacedCompanions(req);
    for (const char* graph : {fw::files::kGraphRow, fw::files::kGraphCol})
      EXPECT_EQ(std::find(aside.begin(), aside.end(), graph) != aside.end(), c.graphs)
          << c.name << " " << c.dcara << " " << graph;
  }
}

// An engine that writes its report in place and then fails (it says nothing of the report
// before): the report before comes back with its files, the message says so, and the
// unfinished report is kept under a name of its own, never lost.
TEST_F(RunnerTest, AFailedRunThatWroteItsReportPutsTheLastOneBack) {
  const std::map<std::string, std::string> before = {{fw::files::kResult, "the report before\r\n"},
                                                     {fw::files::kGraphRow, "its rows\r\n"}};
  for (const auto& [name, bytes] : before) fwtest::writeFile(work / name, bytes);
  RunRequest req;
  req.name = "RUNERR";
  req.expectGraphFiles = true;
  const RunOutcome out = runner().run(req);
  EXPECT_EQ(out.stage, RunStage::EngineFailed);
  for (const auto& [name, bytes] : before) EXPECT_EQ(read(name.c_str()), bytes) << name;
  EXPECT_FALSE(fs::exists(work / fw::files::kGraphCol));
  EXPECT_EQ(read("RESULT-unfinished.TXT"), "partial\r\n");
  EXPECT_EQ(out.message, std::string("Error reading main matrix.\rMatrix too small.\r") +
                             msg::kReportKept + "\r" +
                             msg::UnfinishedReportAside("RESULT-unfinished.TXT") + "\r");
}

// An error file left empty: its message, then each note on a line of its own.
TEST_F(RunnerTest, TheNotesAfterAnEmptyErrorFileStandOnLinesOfTheirOwn) {
  fwtest::writeFile(work / fw::files::kResult, "the report before\r\n");
  fs::create_symlink(testBin() / "RUNERR.so", prog / "RUNEMPTY.so");
  RunRequest req;
  req.name = "RUNEMPTY";
  EXPECT_EQ(runner().run(req).message,
            msg::EmptyErrorFile((work / fw::files::kError).string(), false) + "\r" +
                msg::kReportKept + "\r" + msg::UnfinishedReportAside("RESULT-unfinished.TXT") +
                "\r");
}

// A run removes the hidden new files that a killed writer left in its folder (no lock held
// on them any more), and nothing else: not one being written now, not a user's file.
TEST_F(RunnerTest, HiddenFilesOfAKilledWriterGoWithTheNextRun) {
  const std::string killed = std::string(fw::platform::kReplacementPrefix) + "x.csv.a1B2c3";
  fwtest::writeFile(work / killed, std::string(4096, 'x'));
  ASSERT_TRUE(fw::platform::MarkOwn(work / killed));  // as the writer marked it
  fw::platform::ReplaceFile live(work / "y.csv");
  ASSERT_TRUE(live.write("being written") && live.flush());
  // The user's files and folders named like the program's hidden ones stay, whole.
  const char* mine[] = {".x.csv.~a1B2c3", ".fenwix5~notes", "x.csv.a1B2c3", ".hidden",
                        ".fenwix5~RESULT.TXT.abc123"};
  for (const char* name : mine) fwtest::writeFile(work / name, "the user's");
  const char* folders[] = {".fenwix5-kept", ".fenwix5-kept.new", ".fenwix5-kept.abc123"};
  for (const char* name : folders) {
    fs::create_directory(work / name);
    fwtest::writeFile(work / name / fw::files::kGraphRow, "the user's");
  }
  fs::create_directory(work / ".fenwix5-kept.xyz789");  // empty, and not the program's
  RunRequest req;
  req.name = "RUNOK";
  EXPECT_EQ(runner().run(req).stage, RunStage::Succeeded);
  EXPECT_FALSE(fs::exists(work / killed));
  for (const char* name : mine) EXPECT_EQ(read(name), "the user's") << name;
  for (const char* name : folders)
    EXPECT_EQ(fwtest::readFile(work / name / fw::files::kGraphRow), "the user's") << name;
  EXPECT_TRUE(fs::is_directory(work / ".fenwix5-kept.xyz789"));
  EXPECT_FALSE(live.commit());
  EXPECT_EQ(read("y.csv"), "being written");
}

// A file of the user's at the name of the list of folders elsewhere is never written: an
// export elsewhere adds no line to it, and a run leaves it as it was.
TEST_F(RunnerTest, AFileOfTheUsersAtTheListsNameIsNeverWritten) {
  fwtest::TempDir elsewhere;
  const fs::path list = work / fw::platform::kReplacementFolders;
  fwtest::writeFile(list, "the user's\n");
  {
    runner();
    fw::platform::ReplaceFile exported(elsewhere / "scores.csv");
    ASSERT_TRUE(exported.write("x"));
  }
  EXPECT_EQ(fwtest::readFile(list), "the user's\n");
  RunRequest req;
  req.name = "RUNOK";
  EXPECT_EQ(runner().run(req).stage, RunStage::Succeeded);
  fw::platform::WaitForSettlesElsewhere();
  EXPECT_EQ(fwtest::readFile(list), "the user's\n");
}

// The same for a file written to another folder (an export elsewhere) while the working
// folder was current: the next run there removes what a killed writer left in that folder,
// and nothing of the user's.
TEST_F(RunnerTest, HiddenFilesOfAKilledWriterElsewhereGoWithTheNextRun) {
  fwtest::TempDir elsewhere;
  {
    // Noted in the working folder, whatever folder is current.
    runner();
    fwtest::ChangeDir cd(data.path());
    fw::platform::ReplaceFile exported(elsewhere / "scores.csv");  // noted, then dropped
    ASSERT_TRUE(exported.write("x"));
  }
  EXPECT_TRUE(fs::exists(work / fw::platform::kReplacementFolders));
  EXPECT_FALSE(fs::exists(data / fw::platform::kReplacementFolders));
  const std::string killed = std::string(fw::platform::kReplacementPrefix) + "scores.csv.Zz9Yy8";
  fwtest::writeFile(elsewhere / killed, "left by a killed export");
  ASSERT_TRUE(fw::platform::MarkOwn(elsewhere / killed));
  fw::platform::ReplaceFile live(elsewhere / "live.csv");
  ASSERT_TRUE(live.write("being written") && live.flush());
  const char* mine[] = {".fenwix5~notes", "scores.csv.Zz9Yy8", ".hidden"};
  for (const char* name : mine) fwtest::writeFile(elsewhere / name, "the user's");
  RunRequest req;
  req.name = "RUNOK";
  EXPECT_EQ(runner().run(req).stage, RunStage::Succeeded);
  fw::platform::WaitForSettlesElsewhere();  // in a process of its own, off the run's way
  EXPECT_FALSE(fs::exists(elsewhere / killed));
  for (const char* name : mine) EXPECT_EQ(fwtest::readFile(elsewhere / name), "the user's") << name;
  EXPECT_FALSE(live.commit());
  EXPECT_EQ(fwtest::readFile(elsewhere / "live.csv"), "being written");
}

// A working file that cannot be written for a reason other than a lock (here a folder
// in its place) says so and why; it is never "locked by another program", which would
// ask the user to close a program that does not exist. A link at a working file is no
// obstacle: the write replaces the link.
TEST_F(RunnerTest, AWorkingFileThatCannotBeWrittenSaysWhy) {
  fs::create_directory(work / fw::files::kWork);
  RunRequest req;
  req.name = "RUNOK";
  req.mainMatrix = data / "main.wk1";
  RunOutcome out = runner().run(req);
  EXPECT_EQ(out.stage, RunStage::Prepared);
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(host.errors[0].find("locked"), std::string::npos) << host.errors[0];
  EXPECT_EQ(host.errors[0], (work / fw::files::kWork).string() +
                                "\rcannot be written: " + std::strerror(EISDIR) + ".");

  fs::remove(work / fw::files::kWork);
  fwtest::writeFile(data / "elsewhere.wk1", "the user's");
  fs::create_symlink(data / "elsewhere.wk1", work / fw::files::kWork);
  EXPECT_EQ(fileBlockState(work / fw::files::kWork), BlockState::Free);
  EXPECT_TRUE(runner().copyFile(data / "main.wk1", work / fw::files::kWork));
  EXPECT_FALSE(fs::is_symlink(fs::symlink_status(work / fw::files::kWork)));
  EXPECT_EQ(read(fw::files::kWork), "main-bytes");
  EXPECT_EQ(fwtest::readFile(data / "elsewhere.wk1"), "the user's");
}

TEST_F(RunnerTest, CopyOntoItselfTouchesNothing) {
  fs::create_symlink(data / "main.wk1", data / "alias.wk1");
  EngineRunner r = runner();
  EXPECT_TRUE(r.copyFile(data / "main.wk1", data / "alias.wk1"));
  EXPECT_TRUE(fs::is_symlink(data / "alias.wk1"));
  // Names differing only in case are different files on Linux.
  EXPECT_FALSE(sameFile(data / "main.wk1", data / "MAIN.wk1"));
}

TEST_F(RunnerTest, AFullDiskFailsTheWorkCopyAndKeepsTheOldOne) {
  fwtest::writeFile(work / fw::files::kWork, "previous work copy");
  RunRequest req;
  req.name = "RUNOK";
  req.mainMatrix = data / "main.wk1";
  RunOutcome out;
  {
    fwtest::WriteLimit full(4, fw::files::kWork);
    out = runner().run(req);
  }
  EXPECT_EQ(out.stage, RunStage::Prepared);
  ASSERT_EQ(host.errors.size(), 1u);
  const std::string target = (work / fw::files::kWork).string();
  EXPECT_EQ(host.errors[0], "Could not save " + (data / "main.wk1").string() + " to " + target +
                                "\rCould not write " + target +
                                ": not enough space on the disk\rThe analysis was not run.");
  EXPECT_EQ(read(fw::files::kWork), "previous work copy");
  EXPECT_FALSE(fs::exists(work / "SEEN.TXT"));
}

TEST_F(RunnerTest, AnEmptyFileCopiesToAnEmptyFile) {
  fwtest::writeFile(work / fw::files::kTempStress, "");
  fwtest::writeFile(work / fw::files::kStress, "old stress");
  EXPECT_TRUE(runner().copyFile(work / fw::files::kTempStress, work / fw::files::kStress));
  EXPECT_TRUE(host.errors.empty());
  EXPECT_EQ(read(fw::files::kStress), "");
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

// A file the run would write that a window shows (a matrix opened from the working folder, a
// log read as text) refuses the run before anything is touched, the file left whole; a shown
// file the run does not write lets it run.
TEST_F(RunnerTest, ARunThatWouldReplaceAFileAWindowShowsIsRefused) {
  struct Case {
    const char* engine;
    const char* file;
    bool addIn;
    bool refused;
    bool exportOnly = false;
  };
  const fs::path shownLink = data / "shown-through-a-link.wk1";
  for (const Case& c :
       {Case{"NESTEDNESS", fw::files::kSortedMatrix, false, true},
        Case{"MODIFY", fw::files::kTemp, false, true},
        Case{"RANKABUN", fw::files::kDominance, false, true},
        Case{"SCALER", "CONFIG2.GPH", false, true},
        Case{"PRINAX", fw::files::kRandEigs, false, true}, Case{"", fw::files::kTemp2, true, true},
        Case{"PORTER", fw::files::kTemp, false, true},
        Case{"PORTER", fw::files::kTemp, false, false, true},
        Case{"RUNOK", fw::files::kSortedMatrix, false, false}}) {
    SCOPED_TRACE(std::string(c.engine) + " " + c.file);
    host.errors.clear();
    fs::remove(work / "SEEN.TXT");
    fs::remove(shownLink);
    fwtest::writeFile(work / fw::files::kResult, "the report before");
    fwtest::writeFile(work / c.file, "the user's matrix");
    fs::create_symlink(work / c.file, shownLink);
    RunRequest req;
    req.name = c.addIn ? (prog / "RUNOK.so").string() : c.engine;
    req.addInRun = c.addIn;
    req.exportOnly = c.exportOnly;
    req.mainMatrix = data / "main.wk1";
    req.shownFiles = {data / "main.wk1", shownLink};
    RunOutcome out = runner().run(req);
    EXPECT_EQ(read(c.file), "the user's matrix");
    if (!c.refused) {
      // The run goes on (an export to DECO.FIL makes no new matrix; PORTER is not in this
      // test's program folder, so that run ends as a missing engine).
      EXPECT_NE(out.stage, RunStage::Prepared);
      for (const std::string& e : host.errors)
        EXPECT_NE(e, msg::OutputShown((work / c.file).string()));
      continue;
    }
    EXPECT_EQ(out.stage, RunStage::Prepared);
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0], msg::OutputShown((work / c.file).string()));
    EXPECT_EQ(read(fw::files::kResult), "the report before");
    EXPECT_FALSE(fs::exists(work / "SEEN.TXT"));
    EXPECT_FALSE(fs::exists(work / fw::files::kWork));
    fs::remove(work / c.file);
  }
}
