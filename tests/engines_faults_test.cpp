// Runs that fail at every file step: the platform's fault hook fails the Nth file operation
// of the process (no space, no more files, a read-only disk, permission refused) or ends
// the process there as a kill does, for every N of a run of an ordination with graph files,
// of NMS with its companions, of a DCA and a TWINSPAN with their second stages and of a
// transformation that writes a new matrix, and of the recovery after a kill. The steps
// include the removals of a run before's files, the error report's reserve and its write,
// and the engines' scratch files. After each, the working folder holds the last good run's
// report and every file that goes with it byte for byte (and no scratch file of the run
// that did not finish), or the new run's whole set, never a mix (also where the folder was
// renamed after the kill); nothing else of the user's
// is gone; nothing hidden of the program's stays once the next run has started; a run is a
// success only with its whole set; and the message says which. The same holds on a disk
// without second names, unnamed files or marks (as FAT), and beside kept folders the
// program did not make there (received with the folder, or copied in).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine_run.h"
#include "fenwix/formats/engine_files.h"
#include "fenwix/model/kept_outputs.h"
#include "fenwix/model/runner_core.h"
#include "fenwix/model/shell_messages.h"
#include "fenwix/options/path_records.h"
#include "fenwix/platform/files.h"
#include "fenwix/platform/own_record.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"

namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;
using fw::platform::FaultRecord;

using fwtest::FaultHook;

// The report and every file that goes with a report, and the new matrices, as they are; the
// time a run took, which no clock of the tests fixes, left out of the report.
Files reportSet(const fs::path& dir) {
  Files f;
  std::vector<std::string> names = fw::allReportCompanions();
  names.insert(names.end(), {fw::files::kResult, fw::files::kTemp, fw::files::kTemp2});
  for (const std::string& n : names)
    if (fs::is_regular_file(fs::symlink_status(dir / n))) f[n] = fwtest::readFile(dir / n);
  if (f.count(fw::files::kResult)) {
    std::string& report = f[fw::files::kResult];
    constexpr std::string_view kElapsed = " minutes elapsed time.";
    const std::size_t at = report.find(kElapsed);
    if (at != std::string::npos) {
      const std::size_t start = report.rfind('\n', at) + 1;
      report.replace(start, at - start, "(time)");
    }
  }
  return f;
}

// The last good set as it stands after a run that failed: its report and companions (the
// new matrices of the last run are removed before every run, and are no report's).
Files withoutMatrices(Files f) {
  f.erase(fw::files::kTemp);
  f.erase(fw::files::kTemp2);
  return f;
}

Files g_userFiles = {{"notes.txt", "the user's notes"},
                     {".fenwix5~RESULT.TXT.abc123", "the user's"},
                     {".fenwix5-kept.abc123/JOURNAL", "the user's"}};

// A journal's bytes, as the program writes one: `lines` between its header and its end.
std::string journal(const std::vector<std::string>& lines) {
  std::string text = "fenwix5 kept files 1\n";
  for (const std::string& l : lines) text += l + "\n";
  return text + "end\n";
}
std::string keptLine(const std::string& bytes, const std::string& name) {
  return "+\t" + std::to_string(bytes.size()) + "\t" +
         std::to_string(fw::model::KeptOutputs::checksum(bytes)) + "\t" + name;
}

// Kept folders the program never made in this folder: one received with it, whose journal
// would remove the user's thesis.txt and put another data.txt (of the size and checksum it
// lists) over the user's, and one copied in from a backup with its mark, whose journal would
// put an old report over RESULT.TXT.
const char* const kReceived = ".fenwix5-kept.Rc4v3d";
const char* const kCopied = ".fenwix5-kept.C0p13d";
const Files kForeign = {
    {"thesis.txt", "my thesis"},
    {"data.txt", "my data"},
    {std::string(kReceived) + "/JOURNAL",
     journal({"-\t0\t0\tthesis.txt", keptLine("someone else's data", "data.txt")})},
    {std::string(kReceived) + "/data.txt", "someone else's data"},
    {std::string(kCopied) + "/JOURNAL", journal({keptLine("an old report\r\n", "RESULT.TXT")})},
    {std::string(kCopied) + "/RESULT.TXT", "an old report\r\n"}};

// The folders among `files` (the first part of a name with a folder in it).
bool userFolder(const std::string& name) {
  for (const auto& [file, bytes] : g_userFiles)
    if (file.starts_with(name + "/")) return true;
  return false;
}

void putFiles(const fs::path& dir, const Files& files) {
  for (const auto& [name, bytes] : files) {
    fs::create_directories((dir / name).parent_path());
    fwtest::writeFile(dir / name, bytes);
  }
  // The copy keeps the mark the program had put on the folder it was copied from.
  if (fs::exists(dir / kCopied)) ::lsetxattr((dir / kCopied).c_str(), "user.fenwix5", "1", 1, 0);
}

// The stale files of a run before that the next run removes before its engine runs (an
// error report among them, which would pass for the new run's if it stayed).
const Files kStaleFiles = {{fw::files::kError, "an error of a run before"},
                           {fw::files::kWork2, "a second matrix of a run before"}};

// What a killed run may leave beside its set: the scratch files of every engine.
std::vector<std::string> scratchLeft(const fs::path& dir) {
  std::vector<std::string> left;
  for (const std::string& n : fw::allScratchFiles())
    if (fs::exists(fs::symlink_status(dir / n))) left.push_back(n);
  return left;
}

// The folder as the last good run left it: its set, the user's files and the stale files of
// a run before, nothing of a run since.
void resetTo(const fs::path& dir, const Files& good) {
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    if (fw::model::KeptOutputs::isKeptFolderName(n) && !userFolder(n)) fs::remove_all(e.path());
    if (n.starts_with("RESULT-unfinished")) fs::remove(e.path());  // set aside by a run before
  }
  for (const auto& [name, bytes] : reportSet(dir))
    if (!good.count(name)) fs::remove(dir / name);
  for (const std::string& n : fw::allScratchFiles()) fs::remove(dir / n);
  putFiles(dir, good);
  putFiles(dir, g_userFiles);
  putFiles(dir, kStaleFiles);
}

// What the next run removes first of a run that was killed: the room its engine held and
// the replacements its writers left.
void nextRunStarts(const fs::path& dir) {
  fw::platform::RemoveOwnFile(dir / fw::files::kErrorReserve);
  fw::platform::RemoveAbandonedReplacements(dir);
}

// True when a message tells of a full disk (or a full quota on it), in its words or the
// system's.
bool namesAFullDisk(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* words : {"disk is full", "space", "quota"})
    if (text.find(words) != std::string::npos) return true;
  return false;
}

struct Case {
  const char* engine;
  std::vector<std::string> settings;
  bool second;  // the environmental matrix opened as the second matrix
};

// True when a killed run left a kept folder in `dir` (it had begun to keep the last set), or
// an empty one (killed as it made it or dropped it).
bool keptLeft(const fs::path& dir) {
  for (const auto& e : fs::directory_iterator(dir))
    if (fw::model::KeptOutputs::isKeptFolderName(e.path().filename().string()) &&
        !userFolder(e.path().filename().string()))
      return true;
  return false;
}

// The notes of the program's hidden files and folders in `dir` (or in it renamed) left in the
// user's record (the note of the unfinished report, a file the user keeps, stands with it).
std::vector<std::string> notesLeft(const fs::path& dir) {
  std::vector<std::string> left;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(fw::platform::OwnRecordFolder(), ec)) {
    const std::string text = fwtest::readFile(e.path());
    // The run lock stands between the runs of whoever holds the folder, and is proved the
    // program's by its notes while it is there.
    const fs::path runLock = dir / fw::files::kRunLock;
    if (text.find(runLock.string() + "\n") != std::string::npos && fs::exists(runLock)) continue;
    if ((text.find(dir.string()) != std::string::npos &&
         text.find("/" + std::string(".fenwix5")) != std::string::npos) ||
        text.empty())
      left.push_back(e.path().filename().string() + ": " + text);
  }
  return left;
}

// The kept folders of the program's in `dir` (a user's folder of such a name aside).
std::vector<fs::path> keptFolders(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& e : fs::directory_iterator(dir))
    if (fw::model::KeptOutputs::isKeptFolderName(e.path().filename().string()) &&
        !userFolder(e.path().filename().string()))
      found.push_back(e.path());
  return found;
}

// What a message says of the last set (`good`), held to the disk as the run left it: every file
// of it not in place in `dir` is named with the hidden folder that holds it (none is anywhere
// else), and the message says that the files are as they were, or that RESULT.TXT still holds
// the report before, only where they do.
void expectToldWhereEachFileIs(const std::string& told, const fs::path& dir, const Files& good,
                               const std::string& step) {
  SCOPED_TRACE(step + ": " + told);
  const Files now = withoutMatrices(reportSet(dir));
  for (const auto& [name, bytes] : good) {
    if (now.count(name) && now.at(name) == bytes) continue;
    std::vector<fs::path> holders;
    for (const fs::path& kept : keptFolders(dir)) {
      const Files held = reportSet(kept);
      if (held.count(name) && held.at(name) == bytes) holders.push_back(kept);
    }
    ASSERT_EQ(holders.size(), 1u) << name << " is not in place, nor in one hidden folder";
    EXPECT_NE(told.find(holders[0].string()), std::string::npos) << name << " not said to be there";
    EXPECT_NE(told.find(name), std::string::npos) << name << " not named";
  }
  if (told.find("RESULT.TXT and its files are as they were") != std::string::npos) {
    EXPECT_EQ(now, good) << "said to be as they were";
  }
  if (told.find("still holds the report of the run before") != std::string::npos) {
    EXPECT_TRUE(now.count(fw::files::kResult) &&
                now.at(fw::files::kResult) == good.at(fw::files::kResult))
        << "RESULT.TXT said to hold the report before";
  }
}

// A run that ends in the process (an error from the hook), or a forked child that the hook
// may end as a kill; true when the process ended as a kill. A settle of folders elsewhere that a
// run in this process left running would count its steps in the record the hook shares with a
// child, and could end this process at the child's step: it is waited for before the hook is
// armed or disarmed.
bool faultedRun(fwtest::EngineRun& run, FaultHook& hook, std::uint64_t at, int error) {
  fw::platform::WaitForSettlesElsewhere();
  if (error != 0) {
    hook.arm(at, error, error == ENOSPC);
    run.run();
    fw::platform::WaitForSettlesElsewhere();
    hook.arm(0, 0);
    return false;
  }
  run.dropOutcome();
  const pid_t child = ::fork();
  if (child == 0) {
    hook.arm(at, 0);
    run.run();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  hook.arm(0, 0);  // a run that ended before the step leaves it armed for this process
  return WIFEXITED(status) && WEXITSTATUS(status) == fw::platform::kKilledExitCode;
}

// The recovery after a kill, as the program does it when it starts in the folder (and every
// run before it begins), itself killed at each of its steps in turn, then done whole.
void recoverKilledAtEachStep(const fs::path& dir, FaultHook& hook) {
  constexpr std::uint64_t kMostSteps = 500;  // a recovery that never ends is a failure
  for (std::uint64_t at = 1;; ++at) {
    ASSERT_LE(at, kMostSteps) << "the recovery does not end";
    const pid_t child = ::fork();
    if (child == 0) {
      hook.arm(at, 0);
      fw::model::settleInterruptedRun(dir);
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    hook.arm(0, 0);
    if (!(WIFEXITED(status) && WEXITSTATUS(status) == fw::platform::kKilledExitCode)) break;
  }
  fw::model::settleInterruptedRun(dir);
}

void checkFolder(const fs::path& dir, const Files& good, const Files& fresh,
                 const std::string& what) {
  SCOPED_TRACE(what);
  const Files now = reportSet(dir);
  // A new matrix that a failed or killed run wrote is no report's file: it is never offered,
  // and the next run removes it first.
  const bool isGood = withoutMatrices(now) == good;
  EXPECT_TRUE(isGood || now == fresh) << "a mix of the last set and the new one";
  for (const auto& [name, bytes] : g_userFiles)
    EXPECT_TRUE(fs::exists(dir / name) && fwtest::readFile(dir / name) == bytes) << name;
  nextRunStarts(dir);
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    EXPECT_TRUE(!fw::model::KeptOutputs::isKeptFolderName(n) || userFolder(n))
        << n << " left behind";
    EXPECT_TRUE(!fw::platform::IsReplacementName(n) || g_userFiles.count(n)) << n << " left behind";
    EXPECT_NE(n, fw::files::kErrorReserve) << "left behind";
    EXPECT_NE(n, fw::platform::kReplacementFolders) << "left behind";
  }
  // Nor any note of them in the user's record, once the next run has swept it.
  fw::platform::SweepOwnNotes(dir);
  EXPECT_EQ(notesLeft(dir), std::vector<std::string>{});
}

const std::vector<Case>& allCases() {
  static const std::vector<Case> cases = {
      {"PRINAX", {}, false},
      {"SCALER",
       {"NMSRandomOption=1", "NMSRandomSeeds=1200", "NMSRealRuns=2", "MaxIterations=40"},
       false},
      {"PORTER", {"ImportExportOption=2", "FileType=2", "ExportName=DECO.FIL", "DCARA=1"}, false},
      {"PORTER", {"ImportExportOption=2", "FileType=2", "ExportName=DECO.FIL", "DCARA=3"}, false},
      {"MODIFY", {"ModifyOption=0", "TransOption=1", "PowerPValue=2"}, false},
  };
  return cases;
}

// Every step, or (FW_FAULT_STRIDE=k, in the sanitizer build) every k-th step, case by case a
// step further on, so that the cases together reach every step's remainder. k is taken
// prime to the 3 and 4 that the steps below vary by.
std::uint64_t faultStride() {
  const char* s = std::getenv("FW_FAULT_STRIDE");
  const long k = s != nullptr ? std::strtol(s, nullptr, 10) : 1;
  return k > 1 ? static_cast<std::uint64_t>(k) : 1;
}

// `sample`: a further stride, for a walk whose point is not the step (kept prime to 3 and 4).
void everyFileStep(const std::vector<Case>& cases, std::uint64_t sample = 1) {
  const fwtest::ScopedEnv env{{"FW_TEST_CLOCK", "2026-01-02 03:04:05"}, {"FW_THREADS", "1"}};
  FaultHook hook;
  const int errors[] = {ENOSPC, EDQUOT, EROFS, EACCES};
  const std::uint64_t stride = faultStride() * sample;
  std::uint64_t offset = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.engine);
    ++offset;
    fwtest::EngineRun run(c.engine);
    run.set(c.settings);
    // TWINSPAN: the export, then DIVISIVE; it writes no graph score files, as the command asks.
    run.request.runDivisive = run.options.DCARA == 3;
    run.request.dcara = run.options.DCARA;
    run.request.multiplyType = run.options.MultiplyOptions.MultiplyType;
    run.request.expectGraphFiles = fw::model::writesGraphFiles(run.request);
    if (std::string(c.engine) == "MODIFY")
      run.request.selection = std::vector<std::string>{"Sp1", "Sp2", "Sp3", "Sp4", "Sp5"};
    run.main(fwtest::smallGroupedMatrix());
    if (c.second) run.second(fwtest::smallEnvironment());
    ASSERT_TRUE(run.run()) << run.told();
    const Files good = withoutMatrices(reportSet(run.path()));
    ASSERT_TRUE(good.count(fw::files::kResult));

    // The new run reads other data, so that its set differs from the last one.
    fw::eng::Matrix other = fwtest::smallGroupedMatrix();
    for (std::size_t k = 0; k < other.xmat.size(); ++k) other.xmat[k] += float((k * k) % 7);
    run.main(other);
    resetTo(run.path(), good);
    hook.arm(0, 0);
    ASSERT_TRUE(run.run()) << run.told();
    const std::uint64_t steps = hook.steps();
    const Files fresh = reportSet(run.path());
    ASSERT_NE(fresh, good);
    ASSERT_GT(steps, 5u);

    std::uint64_t kills = 0, tried = 0;
    for (std::uint64_t at = 1; at <= steps; ++at) {
      if ((at + offset) % stride != 0) continue;
      ++tried;
      const std::string step =
          " at file step " + std::to_string(at) + " of " + std::to_string(steps);
      // A kill, then the recovery killed at each of its steps, then the next run's start.
      resetTo(run.path(), good);
      const bool killed = faultedRun(run, hook, at, 0);
      if (killed) {
        ++kills;
        // Now and then the folder is reached where the kept folder's note is not seen (a
        // stick on another computer, the folder renamed) before the recovery.
        const fs::path moved = run.path().string() + "-moved";
        const bool move = at % 3 == 0 && keptLeft(run.path());
        if (move) fs::rename(run.path(), moved);
        recoverKilledAtEachStep(move ? moved : run.path(), hook);
        if (move) fs::rename(moved, run.path());
      }
      checkFolder(run.path(), good, fresh, "killed" + step);
      // The worksheet reader's log of a read that was killed tells of no fault in the data.
      if (killed) {
        EXPECT_FALSE(fs::exists(run.path() / fw::files::kReadLog)) << "read log left" << step;
      }
      // The last set back, and nothing of the killed run beside it.
      if (withoutMatrices(reportSet(run.path())) == good) {
        EXPECT_EQ(scratchLeft(run.path()), std::vector<std::string>{})
            << "scratch files of the killed run left" << step;
      }

      // A failure of that step: the run says which set stands. The next run's start finishes
      // what the full disk did not let this one put back.
      const int error = errors[at % std::size(errors)];
      resetTo(run.path(), good);
      faultedRun(run, hook, at, error);
      const std::string told = run.told();
      const Files after = reportSet(run.path());
      if (run.outcome().stage != fw::model::RunStage::Succeeded)
        expectToldWhereEachFileIs(told, run.path(), good, std::strerror(error) + step);
      const fw::model::RunStage stage = run.outcome().stage;
      run.dropOutcome();  // the run's lock goes with its outcome
      fw::model::settleInterruptedRun(run.path());
      checkFolder(run.path(), good, fresh, std::strerror(error) + step);
      const bool keptSaid =
          told.find("still holds the report of the run before") != std::string::npos ||
          told.find("The analysis was not run") != std::string::npos ||
          told.find("puts them back first") != std::string::npos ||
          told.find("are back in place") != std::string::npos;
      // A full disk is named as one, whichever step met it and whatever it stopped.
      if ((error == ENOSPC || error == EDQUOT) && stage != fw::model::RunStage::Succeeded) {
        EXPECT_TRUE(namesAFullDisk(told)) << std::strerror(error) << step << ": " << told;
      }
      if (stage == fw::model::RunStage::Succeeded) {
        EXPECT_EQ(after, fresh) << "a success without its whole set" << step;
      } else if (withoutMatrices(reportSet(run.path())) == good) {
        EXPECT_TRUE(keptSaid) << std::strerror(error) << step << ": " << told;
      } else {
        // The new set stood, and a later step failed (the stress file copied for the plot).
        EXPECT_EQ(told.find("still holds the report of the run before"), std::string::npos)
            << std::strerror(error) << step << ": " << told;
      }
    }
    EXPECT_EQ(kills, tried) << "every step of the run ended it as a kill";
  }
}

TEST(EngineFaults, EveryFileStepOfARunAndItsRecoveryLeavesOneWholeSet) {
  everyFileStep(allCases());
}

// A FAT or exFAT stick: no second names, unnamed files or marks.
TEST(EngineFaults, EveryFileStepOnADiskWithoutLinksOrMarksLeavesOneWholeSet) {
  ::setenv(fw::platform::kPlainDiskVariable, "1", 1);
  everyFileStep(allCases());
  ::unsetenv(fw::platform::kPlainDiskVariable);
}

// Runs `run` with `disk` filled to leave it none, then one, two... files (inodes), or 4 KiB
// blocks, free until a run succeeds, settling each interrupted run before the next; hands
// `check` what every run the disk stopped told and how much it had left. At least one run stops.
void untilARunFits(fwtest::EngineRun& run, fwtest::SmallDisk& disk, bool files,
                   const std::function<void(const std::string& told, unsigned leave)>& check) {
  constexpr unsigned kMostSteps = 120;  // a run needs fewer files and 4 KiB blocks than this
  unsigned stopped = 0;
  for (unsigned leave = 0;; ++leave) {
    ASSERT_LT(leave, kMostSteps) << "no run succeeds";
    if (files)
      disk.fillFiles(leave);
    else
      disk.fill(leave * 4096ull);
    const bool ran = run.run();
    const std::string told = run.told();
    run.dropOutcome();
    disk.unfill();
    fw::model::settleInterruptedRun(run.path());
    if (ran) break;
    ++stopped;
    check(told, leave);
  }
  EXPECT_GT(stopped, 0u);
}

// A disk really full, out of files (inodes) or of room, at every amount left from none to
// what a run needs, for every run of the cases above (PCA, NMS, DCA's and TWINSPAN's two
// engines, a transformation): every run the disk stops names the full disk and the file it
// stopped at, and each note stands on a line of its own.
TEST(EngineFaults, ARealFullDiskIsNamedWithTheFileItStopped) {
  const fwtest::ScopedEnv env{{"FW_TEST_CLOCK", "2026-01-02 03:04:05"}, {"FW_THREADS", "1"}};
  for (const Case& c : allCases()) {
    for (const bool files : {true, false}) {
      SCOPED_TRACE(std::string(c.engine) + (files ? ", out of files" : ", out of room"));
      fwtest::EngineRun run(c.engine);
      fwtest::SmallDisk disk(run.path(), 2048, 96);
      if (!disk) GTEST_SKIP() << "no small disk can be mounted here";
      run.set(c.settings);
      run.request.dcara = run.options.DCARA;
      run.request.runDivisive = run.options.DCARA == 3;
      run.request.expectGraphFiles = fw::model::writesGraphFiles(run.request);
      if (std::string(c.engine) == "MODIFY")
        run.request.selection = std::vector<std::string>{"Sp1", "Sp2", "Sp3", "Sp4", "Sp5"};
      run.main(fwtest::smallGroupedMatrix());
      ASSERT_TRUE(run.run()) << run.told();
      run.dropOutcome();
      ASSERT_NO_FATAL_FAILURE(
          untilARunFits(run, disk, files, [&](const std::string& told, unsigned leave) {
            const std::string at =
                " with " + std::to_string(leave) + (files ? " files" : " blocks");
            EXPECT_TRUE(namesAFullDisk(told)) << at << ": " << told;
            // The file it stopped is named: by its path in the working folder, or as the run's
            // options name it (an export).
            EXPECT_TRUE(told.find("Could not ") != std::string::npos ||
                        told.find(run.path().string() + "/") != std::string::npos)
                << "no file named" << at << ": " << told;
            // The matrix is whole: no failed write is told as a failed read.
            EXPECT_EQ(told.find("Error reading"), std::string::npos) << at << ": " << told;
            // A file that goes with a report is never called a temporary file.
            if (const std::size_t temp = told.find("Error writing temporary file.\n");
                temp != std::string::npos) {
              const std::string line = told.substr(temp, told.find('\n', temp + 31) - temp);
              for (const std::string& companion : fw::allReportCompanions()) {
                EXPECT_EQ(line.find("/" + companion + ":"), std::string::npos)
                    << at << ": " << told;
              }
            }
            const std::size_t kept = told.find(fw::model::msg::kReportKept);
            if (kept != std::string::npos) {
              EXPECT_TRUE(kept == 0 || told[kept - 1] == '\n') << at << ": " << told;
            }
          }));
    }
  }
}

// A real full disk at every amount left, for the engines whose reports, graph and curve files
// the cases above do not write (a cluster analysis, species-area curves, distributions, the
// nestedness and dominance files, the summaries, the Mantel test, a CCA): every run the disk stops
// says which file it could not write and that the disk has no space left for it, in the words of
// every full-disk message, whatever it was writing (the graph file or the result file among them).
TEST(EngineFaults, AFullDiskIsNamedWithTheFileAndWhyByEveryEngine) {
  const fwtest::ScopedEnv env{{"FW_TEST_CLOCK", "2026-01-02 03:04:05"}, {"FW_THREADS", "1"}};
  const std::vector<Case> cases = {
      {"LINKAGE", {}, false},
      {"ACCUM", {}, false},
      {"DENSITY", {"DistributionVariable=Sp1"}, false},
      {"NESTEDNESS", {}, false},
      {"RANKABUN", {}, false},
      {"MARGINS", {"RowColOutliersOption=1"}, false},
      {"PAIRWISE", {}, false},
      {"MATCORR", {}, true},
      {"DIRGRAD", {}, true},
  };
  for (const Case& c : cases)
    for (const bool files : {true, false}) {
      SCOPED_TRACE(std::string(c.engine) + (files ? ", out of files" : ", out of room"));
      fwtest::EngineRun run(c.engine);
      fwtest::SmallDisk disk(run.path(), 2048, 96);
      if (!disk) GTEST_SKIP() << "no small disk can be mounted here";
      run.set(c.settings);
      run.options.DistanceMatrixOptions.WriteTo = 0;  // the distances into the report
      run.request.expectGraphFiles = fw::model::writesGraphFiles(run.request);
      run.main(fwtest::smallGroupedMatrix());
      if (c.second) run.second(fwtest::smallEnvironment());
      ASSERT_TRUE(run.run()) << run.told();
      run.dropOutcome();
      ASSERT_NO_FATAL_FAILURE(
          untilARunFits(run, disk, files, [&](const std::string& told, unsigned leave) {
            SCOPED_TRACE("with " + std::to_string(leave) + (files ? " files" : " blocks") +
                         " left: " + told);
            // A line that names the file the run could not write ("Could not write <file>", "Could
            // not create a new file beside <file>", "could not keep <file>", "did not write
            // <file>") with why, in the engines' words or the system's; never only that the disk is
            // full.
            const std::string why = fw::platform::WriteFailure{
                fw::platform::WriteFailure::Step::Write,
                std::make_error_code(std::errc::no_space_on_device),
                {}}.reason();
            bool said = false;
            for (const std::string& line : fwtest::lines(told)) {
              const bool names = line.find("ould not ") != std::string::npos ||
                                 line.find("did not write ") != std::string::npos;
              const bool full =
                  line.find(": " + why) != std::string::npos ||
                  line.find(std::generic_category().message(ENOSPC)) != std::string::npos ||
                  line.find(" is full") != std::string::npos;
              said = said || (names && full);
            }
            EXPECT_TRUE(said) << "no file named with why";
          }));
    }
}

// The walks above reach every step; here the folders a kept set's name does not make its own
// are beside the run, at every fifth step (a step further on for each case).
TEST(EngineFaults, KeptFoldersTheProgramDidNotMakeThereAreNeverActedOn) {
  const Files before = g_userFiles;
  g_userFiles.insert(kForeign.begin(), kForeign.end());
  everyFileStep({allCases().front(), allCases().back()}, 5);
  ::setenv(fw::platform::kPlainDiskVariable, "1", 1);
  everyFileStep({allCases().front()}, 5);
  ::unsetenv(fw::platform::kPlainDiskVariable);
  g_userFiles = before;
}

}  // namespace

namespace {

// A run that writes files through names its options give, as the path records' table lists
// each such use: the engine, the records (every written use of the engine whose switches agree
// goes into one run), the settings that switch them on and those the engine needs besides.
// `elsewhere`: the files in another folder.
struct NamedOutput {
  std::string engine;
  std::vector<std::string> keys, settings;
  bool elsewhere = false;
  std::string name() const {
    std::string n = engine;
    for (const std::string& k : keys) n += " " + k;
    return n + (elsewhere ? " elsewhere" : "");
  }
};

// "Key=Value" for a switch of a use: its value, another where it must differ, the first of its
// range.
std::string switchedOn(const fw::opt::PathWhen& w) {
  return std::string(w.key) + "=" + std::to_string(w.equal ? w.value : w.value + 1);
}

// What each engine that writes such a file needs besides the use's own switches, by engine and
// record: a use of the table missing here fails the test by name.
const std::map<std::string, std::vector<std::string>>& outputNeeds() {
  static const std::vector<std::string> calibration = {"CalibrationDataFile=@calib.wk1",
                                                       "CalibrationScoresFile=@calib.gph"};
  static const std::map<std::string, std::vector<std::string>> needs = {
      {"PAIRWISE WriteSpreadsheetFile", {}},
      {"PORTER ExportName", {"FileType=4"}},
      {"PORTER ImportExportWorkFile", {"ImportName=@import.csv"}},
      {"PLACER ScoresGraphFileName", calibration},
      {"PLACER ScoresTextFileName", calibration},
      {"PLACER ScoresSpreadsheetFileName", calibration},
  };
  return needs;
}

// Whether two lists of settings give one key two values.
bool disagree(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  for (const std::string& x : a)
    for (const std::string& y : b)
      if (x.substr(0, x.find('=')) == y.substr(0, y.find('=')) && x != y) return true;
  return false;
}

std::vector<NamedOutput> namedOutputs() {
  std::vector<NamedOutput> outputs;
  for (const fw::opt::PathRecordUse& u : fw::opt::kPathRecordUses) {
    if (u.use != fw::opt::PathUse::Writes) continue;
    const std::string engine(u.engine), key(u.key);
    const auto needs = outputNeeds().find(engine + " " + key);
    if (needs == outputNeeds().end()) {
      ADD_FAILURE() << engine << " " << key << ": no run of it is set up here";
      continue;
    }
    std::vector<std::string> settings;
    for (const fw::opt::PathWhen* w : {&u.when, &u.also})
      if (!w->key.empty()) settings.push_back(switchedOn(*w));
    settings.insert(settings.end(), needs->second.begin(), needs->second.end());
    const auto with = std::find_if(outputs.begin(), outputs.end(), [&](const NamedOutput& o) {
      return o.engine == engine && !disagree(o.settings, settings);
    });
    if (with == outputs.end()) {
      outputs.push_back({engine, {key}, settings});
      continue;
    }
    with->keys.push_back(key);
    for (const std::string& kv : settings)
      if (std::find(with->settings.begin(), with->settings.end(), kv) == with->settings.end())
        with->settings.push_back(kv);
  }
  // The export elsewhere as well: its record lists it otherwise, once in place.
  for (const NamedOutput& o : std::vector<NamedOutput>(outputs))
    if (std::find(o.keys.begin(), o.keys.end(), "ExportName") != o.keys.end()) {
      NamedOutput there = o;
      there.elsewhere = true;
      outputs.push_back(there);
    }
  return outputs;
}

// The files a run of `o` reads besides its matrix, made by the engines from `m`: the
// calibration of NMS scores, a comma-delimited file to import.
void prepareInputs(const NamedOutput& o, fwtest::EngineRun& run, const fw::eng::Matrix& m) {
  if (o.engine == "PLACER") {
    fwtest::EngineRun nms("SCALER");
    nms.set({"NMSRandomOption=1", "NMSRandomSeeds=1200", "NMSRealRuns=1", "MaxIterations=40",
             "NmsRandomizationTest=0"});
    nms.main(m);
    ASSERT_TRUE(nms.run()) << nms.told();
    fs::copy_file(nms / fw::files::kWork, run / "calib.wk1");
    fs::copy_file(nms / fw::files::kGraphRow, run / "calib.gph");
  }
  if (std::find(o.keys.begin(), o.keys.end(), "ImportExportWorkFile") != o.keys.end()) {
    fwtest::EngineRun exporter("PORTER");
    exporter.set(
        {"ImportExportOption=2", "FileType=4", "ExportName=" + (run / "import.csv").string()});
    exporter.main(m);
    ASSERT_TRUE(exporter.run()) << exporter.told();
  }
}

// True when `told` says that the run had written `file` (OutputsWritten).
bool saysWritten(const std::string& told, const fs::path& file) {
  const std::size_t at = told.find("had already written");
  return at != std::string::npos && told.find(file.string(), at) != std::string::npos;
}

}  // namespace

// Every file a run writes through a name its options give (each written use of the path
// records' table): after a run that fails at any file step (the disk full from there on, or one
// step refused), or is killed there, the message (of the run, or of the next start in its
// folder) names the file where the run had already written it, and only there; such a file is
// no report's, and stays as the run wrote it. Run on a disk in memory where one can be mounted.
TEST(EngineFaults, AFileTheOptionsNameIsNamedWhereARunThatDidNotStandWroteIt) {
  const fwtest::ScopedEnv env{{"FW_TEST_CLOCK", "2026-01-02 03:04:05"}, {"FW_THREADS", "1"}};
  FaultHook hook;
  const std::string before = "the file before\r\n";
  const std::uint64_t stride = faultStride();
  for (const NamedOutput& o : namedOutputs()) {
    SCOPED_TRACE(o.name());
    fwtest::TempDir other;
    fwtest::EngineRun run(o.engine);
    const fwtest::SmallDisk memory(run.path(), 8192);
    const fw::eng::Matrix m = fwtest::smallGroupedMatrix();
    prepareInputs(o, run, m);
    run.set(o.settings);
    std::vector<fs::path> files;
    for (const std::string& key : o.keys) {
      files.push_back((o.elsewhere ? other.path() : run.path()) / ("out-" + key));
      run.set(key + "=" + files.back().string());
    }
    run.main(m);
    ASSERT_TRUE(run.run()) << run.told();
    const Files good = withoutMatrices(reportSet(run.path()));
    const auto putBefore = [&] {
      for (const fs::path& f : files) fwtest::writeFile(f, before);
    };
    hook.arm(0, 0);
    putBefore();
    ASSERT_TRUE(run.run()) << run.told();
    for (const fs::path& f : files) ASSERT_NE(fwtest::readFile(f), before) << f;
    const std::uint64_t steps = hook.steps();
    for (std::uint64_t at = 1; at <= steps; ++at) {
      if (at % stride != 0) continue;
      const std::string step =
          " at file step " + std::to_string(at) + " of " + std::to_string(steps);
      for (const int error : {at % 2 == 0 ? ENOSPC : EIO, 0}) {
        SCOPED_TRACE((error ? std::strerror(error) : std::string("killed")) + step);
        resetTo(run.path(), good);
        putBefore();
        std::string told;
        if (faultedRun(run, hook, at, error)) {
          // Told by the next start where the last set went back; a set that stood (its end
          // recorded) is the run's, its files with it, and nothing is said of them (the user's
          // folder named as a kept one is told of all the same).
          told = fw::model::settleInterruptedRun(run.path());
          if (told.find("The last analysis in this folder was interrupted") == std::string::npos &&
              told.find("could not all be put back") == std::string::npos) {
            for (const fs::path& f : files) EXPECT_FALSE(saysWritten(told, f)) << told;
            continue;
          }
        } else if (error != 0 && run.outcome().stage != fw::model::RunStage::Succeeded) {
          told = run.told();
          run.dropOutcome();
        } else {
          run.dropOutcome();
          continue;  // a success, or a kill that came after the run's end
        }
        for (const fs::path& f : files)
          EXPECT_EQ(saysWritten(told, f), fwtest::readFile(f) != before) << f << "\n" << told;
        fw::model::settleInterruptedRun(run.path());
      }
    }
  }
}
