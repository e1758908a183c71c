// The last run's files kept while a run writes its own, as a killed run leaves them: the
// next run finds the kept report by its bytes, not by its file, and never loses a report the
// user saved since.
#include "fenwix/model/kept_outputs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fenwix/model/runner_core.h"
#include "fenwix/platform/file_lock.h"
#include "fenwix/platform/file_meta.h"
#include "fenwix/platform/files.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"

namespace {

namespace fs = std::filesystem;
using fw::model::KeptOutputs;

using Files = std::map<std::string, std::string>;

const Files kLastRun = {{fw::files::kResult, "the last report\r\n"},
                        {fw::files::kGraphRow, "its rows\r\n"},
                        {fw::files::kGraphCol, "its columns\r\n"}};

void put(const fs::path& dir, const Files& files) {
  for (const auto& [name, bytes] : files) fwtest::writeFile(dir / name, bytes);
}

// A run killed after it wrote its graph files: the kept folder and its journal stay.
// Its files are put in place as the engines do it, each recorded first; `report` is the
// report it got to put in place, if any.
void killedRun(const fs::path& dir, const std::string& report = {}) {
  KeptOutputs kept(dir);
  std::string why;
  ASSERT_TRUE(kept.hold({fw::files::kGraphRow, fw::files::kGraphCol}, why)) << why;
  for (const auto& [name, bytes] : Files{{fw::files::kGraphRow, "the killed run's rows\r\n"},
                                         {fw::files::kShepard, "the killed run's Shepard plot\r\n"},
                                         {fw::files::kResult, report}})
    if (!bytes.empty()) {
      ASSERT_FALSE(fw::platform::ReplaceFileContents(dir / name, bytes));
    }
}  // the process ends here: nothing more is recorded

std::vector<std::string> unfinishedReports(const fs::path& dir);

// A complete run in `dir` by a program that does not see the kept folder there (the
// version before, at another mount point or on another computer): its set stands.
void completeRunNotSeeingKept(const fs::path& dir, const Files& set) {
  for (const auto& [name, bytes] : set)
    ASSERT_FALSE(fw::platform::ReplaceFileContents(dir / name, bytes));
  fs::remove(dir / fw::files::kShepard);
}

// The kept folders in `dir`.
std::vector<fs::path> keptFolders(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& e : fs::directory_iterator(dir))
    if (KeptOutputs::isKeptFolderName(e.path().filename().string())) found.push_back(e.path());
  return found;
}

// Where the user's record of the program's files cannot be written, no run keeps a set and
// none starts: the reason names that record where XDG_STATE_HOME puts it (or says that
// nothing names one), so that the user is asked to make the right folder writable, and the
// working folder is as it was.
TEST(KeptOutputs, ARecordThatCannotBeWrittenIsNamedWhereItIs) {
  fwtest::TempDir dir, home;
  put(dir.path(), kLastRun);
  fwtest::writeFile(home / "file", "not a folder");
  const std::string state = (home / "file" / "state").string();
  const char* was = std::getenv("XDG_STATE_HOME");
  const std::string saved = was ? was : "";
  const char* hadHome = std::getenv("HOME");
  const std::string savedHome = hadHome ? hadHome : "";
  ::setenv("XDG_STATE_HOME", state.c_str(), 1);
  std::string why;
  EXPECT_FALSE(KeptOutputs(dir.path()).hold({fw::files::kGraphRow}, why));
  EXPECT_NE(why.find(state + "/fenwix5/own"), std::string::npos) << why;
  ::unsetenv("XDG_STATE_HOME");
  ::unsetenv("HOME");
  EXPECT_FALSE(KeptOutputs(dir.path()).hold({fw::files::kGraphRow}, why));
  EXPECT_NE(why.find("neither XDG_STATE_HOME nor HOME is set"), std::string::npos) << why;
  if (hadHome) ::setenv("HOME", savedHome.c_str(), 1);
  if (was) ::setenv("XDG_STATE_HOME", saved.c_str(), 1);
  for (const auto& [name, bytes] : kLastRun) EXPECT_EQ(fwtest::readFile(dir / name), bytes);
  for (const auto& entry : fs::directory_iterator(dir.path()))
    EXPECT_FALSE(KeptOutputs::isKeptFolderName(entry.path().filename().string()));
}

TEST(KeptOutputs, AReportSavedByReplacingItIsStillTheKeptOne) {
  fwtest::TempDir dir;
  put(dir.path(), kLastRun);
  killedRun(dir.path());
  // An editor saves the report unchanged, as a new file renamed over it.
  ASSERT_FALSE(fw::platform::ReplaceFileContents(dir / fw::files::kResult, "the last report\r\n"));
  const KeptOutputs::Settled s = KeptOutputs::settleAbandoned(dir.path());
  EXPECT_TRUE(s.restored);
  EXPECT_FALSE(s.unfinished);
  EXPECT_EQ(s.aside, "");
  for (const auto& [name, bytes] : kLastRun) EXPECT_EQ(fwtest::readFile(dir / name), bytes);
  EXPECT_FALSE(fs::exists(dir / fw::files::kShepard));
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, kLastRun.size());  // the hidden folder is gone
}

TEST(KeptOutputs, AReportTheUserChangedSinceIsLeftAndTheKeptFolderNamed) {
  fwtest::TempDir dir;
  put(dir.path(), kLastRun);
  fwtest::writeFile(dir / "RESULT-unfinished.TXT", "an older one of mine");

  // The killed run's own report, put in place before the kill, is set aside, never lost.
  killedRun(dir.path(), "the killed run's report\r\n");
  KeptOutputs::Settled s = KeptOutputs::settleAbandoned(dir.path());
  EXPECT_TRUE(s.restored);
  EXPECT_EQ(s.aside, "RESULT-unfinished2.TXT");
  for (const auto& [name, bytes] : kLastRun) EXPECT_EQ(fwtest::readFile(dir / name), bytes);
  EXPECT_EQ(fwtest::readFile(dir / "RESULT-unfinished2.TXT"), "the killed run's report\r\n");
  EXPECT_EQ(fwtest::readFile(dir / "RESULT-unfinished.TXT"), "an older one of mine");

  // A report the user saved after the kill is theirs: nothing is put over it or beside it,
  // and the user is told where the last files are.
  killedRun(dir.path());
  ASSERT_FALSE(fw::platform::ReplaceFileContents(dir / fw::files::kResult, "my notes\r\n"));
  s = KeptOutputs::settleAbandoned(dir.path());
  EXPECT_FALSE(s.restored);
  EXPECT_FALSE(s.unfinished);
  EXPECT_EQ(s.left, keptFolders(dir.path()));
  ASSERT_EQ(s.left.size(), 1u);
  EXPECT_EQ(fwtest::readFile(dir / fw::files::kResult), "my notes\r\n");
  EXPECT_EQ(fwtest::readFile(dir / fw::files::kGraphRow), "the killed run's rows\r\n");
  EXPECT_EQ(fwtest::readFile(s.left[0] / fw::files::kResult), kLastRun.at(fw::files::kResult));
  EXPECT_EQ(fwtest::readFile(s.left[0] / fw::files::kGraphRow), kLastRun.at(fw::files::kGraphRow));
  EXPECT_EQ(unfinishedReports(dir.path()).size(), 2u);
}

// Names of the unfinished reports in `dir`.
std::vector<std::string> unfinishedReports(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().starts_with("RESULT-unfinished"))
      names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A run that fails after writing its report: the report before goes back, and the run's own
// is the one unfinished report.
std::string failedRun(const fs::path& dir, const std::string& report) {
  KeptOutputs kept(dir);
  std::string why, aside;
  EXPECT_TRUE(kept.hold({fw::files::kGraphRow}, why)) << why;
  fwtest::writeFile(dir / fw::files::kResult, report);
  EXPECT_TRUE(kept.restore(&aside));
  return aside;
}

// However many runs fail, the folder holds one unfinished report of the program's, the last
// one's; a user's file of such a name is neither written over, removed nor in the way, and
// once the user saves over the program's own, it is the user's.
TEST(KeptOutputs, FailedRunsLeaveOneUnfinishedReportAndNeverTheUsersFile) {
  fwtest::TempDir dir;
  put(dir.path(), kLastRun);
  for (int k = 1; k <= 12; ++k) {
    const std::string report = "failed run " + std::to_string(k) + "\r\n";
    EXPECT_EQ(failedRun(dir.path(), report), "RESULT-unfinished.TXT") << k;
    EXPECT_EQ(unfinishedReports(dir.path()), std::vector<std::string>{"RESULT-unfinished.TXT"});
    EXPECT_EQ(fwtest::readFile(dir / "RESULT-unfinished.TXT"), report);
    for (const auto& [name, bytes] : kLastRun) EXPECT_EQ(fwtest::readFile(dir / name), bytes);
  }

  // The user edits the program's unfinished report and saves it: it is theirs from then on.
  ASSERT_FALSE(fw::platform::ReplaceFileContents(dir / "RESULT-unfinished.TXT", "my notes"));
  for (int k = 1; k <= 12; ++k) {
    const std::string report = "later failed run " + std::to_string(k) + "\r\n";
    EXPECT_EQ(failedRun(dir.path(), report), "RESULT-unfinished2.TXT") << k;
    EXPECT_EQ(fwtest::readFile(dir / "RESULT-unfinished.TXT"), "my notes");
    EXPECT_EQ(fwtest::readFile(dir / "RESULT-unfinished2.TXT"), report);
    EXPECT_EQ(unfinishedReports(dir.path()).size(), 2u);
  }
}

// Unfinished reports of other users or computers (a folder shared, or brought back from a
// backup) hold the names before the program's: its own takes the next free one, is replaced by
// the next failed run's, and none of theirs is touched, however many there are.
TEST(KeptOutputs, UnfinishedReportsOfOthersNeverBlockTheFolder) {
  fwtest::TempDir dir;
  put(dir.path(), kLastRun);
  constexpr int kOthers = 12;
  for (int k = 1; k <= kOthers; ++k)
    fwtest::writeFile(dir / ("RESULT-unfinished" + (k == 1 ? "" : std::to_string(k)) + ".TXT"),
                      "another computer's " + std::to_string(k));
  for (int run = 1; run <= 3; ++run) {
    const std::string report = "failed run " + std::to_string(run) + "\r\n";
    EXPECT_EQ(failedRun(dir.path(), report), "RESULT-unfinished13.TXT") << run;
    EXPECT_EQ(fwtest::readFile(dir / "RESULT-unfinished13.TXT"), report);
    EXPECT_EQ(unfinishedReports(dir.path()).size(), kOthers + 1u);
    for (const auto& [name, bytes] : kLastRun) EXPECT_EQ(fwtest::readFile(dir / name), bytes);
  }
  EXPECT_EQ(fwtest::readFile(dir / "RESULT-unfinished9.TXT"), "another computer's 9");
}

// The last set comes back as it was, with the mode and the modification time each file had
// (a report from a backup dated years back, a score file made read-only), on every disk; on
// one that keeps no modes and ignores a time change that leaves a time out (exFAT through
// FUSE), with its time.
TEST(KeptOutputs, TheLastSetComesBackWithItsModesAndTimes) {
  for (const auto& [plain, modeless] :
       {std::pair{false, false}, std::pair{true, false}, std::pair{true, true}}) {
    SCOPED_TRACE(testing::Message() << plain << modeless);
    fwtest::TempDir dir;
    if (plain) ::setenv(fw::platform::kPlainDiskVariable, "1", 1);
    if (modeless) ::setenv(fw::platform::kModelessDiskVariable, "ENOSYS", 1);
    put(dir.path(), kLastRun);
    const struct {
      const char* name;
      mode_t mode;
      time_t modified;
    } kFiles[] = {{fw::files::kResult, 0640, 946684800},     // 2000-01-01
                  {fw::files::kGraphRow, 0444, 4102444800},  // 2100-01-01
                  {fw::files::kGraphCol, 0604, 1}};
    // Files of another user, as a backup restored by root brings them (root may give them).
    const bool root = ::geteuid() == 0;
    if (root) {
      ASSERT_EQ(::chown((dir / fw::files::kResult).c_str(), 4242, 4343), 0);
    }
    for (const auto& f : kFiles) {
      const timespec times[2] = {{f.modified, 0}, {f.modified, 0}};
      ASSERT_EQ(::utimensat(AT_FDCWD, (dir / f.name).c_str(), times, 0), 0);
      ASSERT_EQ(::chmod((dir / f.name).c_str(), f.mode), 0);
    }
    KeptOutputs kept(dir.path());
    std::string why, aside;
    ASSERT_TRUE(kept.hold({fw::files::kGraphRow}, why)) << why;
    fwtest::writeFile(dir / fw::files::kResult, "failed\r\n");
    fwtest::writeFile(dir / fw::files::kGraphRow, "failed rows\r\n");
    ASSERT_TRUE(kept.restore(&aside));
    ::unsetenv(fw::platform::kPlainDiskVariable);
    ::unsetenv(fw::platform::kModelessDiskVariable);
    for (const auto& f : kFiles) {
      struct stat st {};
      ASSERT_EQ(::stat((dir / f.name).c_str(), &st), 0);
      EXPECT_EQ(fwtest::readFile(dir / f.name), kLastRun.at(f.name)) << f.name;
      if (!modeless) {
        EXPECT_EQ(st.st_mode & 07777, f.mode) << f.name;
      }
      EXPECT_EQ(st.st_mtim.tv_sec, f.modified) << f.name;
      if (root && f.name == std::string(fw::files::kResult)) {
        EXPECT_EQ(std::pair(st.st_uid, st.st_gid), std::pair(4242u, 4343u));
      }
    }
  }
}

// A journal's bytes: the lines given, between the header and the end.
std::string journal(const std::vector<std::string>& lines) {
  std::string text = "fenwix5 kept files 1\n";
  for (const std::string& l : lines) text += l + "\n";
  return text + "end\n";
}

std::string plusLine(const std::string& bytes, const std::string& name) {
  return "+\t" + std::to_string(bytes.size()) + "\t" +
         std::to_string(KeptOutputs::checksum(bytes)) + "\t" + name;
}

// Kept folders the program did not make here: one received with the folder (its journal
// would remove thesis.txt and put another data.txt over the user's, with the right size and
// checksum), and a copy of a kept folder of the program's from another folder, mark and all.
// None is acted on, none is in the way of a run, and the program's own is still settled.
TEST(KeptOutputs, OnlyAKeptFolderTheProgramMadeHereIsActedOn) {
  fwtest::TempDir dir, other;
  put(dir.path(), kLastRun);
  fwtest::writeFile(dir / "thesis.txt", "my thesis");
  fwtest::writeFile(dir / "data.txt", "my data");
  const fs::path received = dir / ".fenwix5-kept.Rc4v3d";
  fs::create_directories(received);
  fwtest::writeFile(received / "data.txt", "someone else's data");
  fwtest::writeFile(received / "JOURNAL",
                    journal({"-\t0\t0\tthesis.txt", plusLine("someone else's data", "data.txt")}));
  ASSERT_TRUE(fw::platform::MarkOwn(received));

  // A run killed in another folder, whose kept folder is copied here whole.
  put(other.path(), {{fw::files::kResult, "another folder's report\r\n"}});
  killedRun(other.path());
  fs::path copied;
  for (const auto& e : fs::directory_iterator(other.path()))
    if (KeptOutputs::isKeptFolderName(e.path().filename().string())) copied = e.path();
  ASSERT_FALSE(copied.empty());
  fs::copy(copied, dir / copied.filename(), fs::copy_options::recursive);
  ASSERT_TRUE(fw::platform::MarkOwn(dir / copied.filename()));

  killedRun(dir.path());
  const KeptOutputs::Settled s = KeptOutputs::settleAbandoned(dir.path());
  EXPECT_TRUE(s.restored);
  EXPECT_FALSE(s.unfinished);
  for (const auto& [name, bytes] : kLastRun) EXPECT_EQ(fwtest::readFile(dir / name), bytes);
  EXPECT_EQ(fwtest::readFile(dir / "thesis.txt"), "my thesis");
  EXPECT_EQ(fwtest::readFile(dir / "data.txt"), "my data");
  EXPECT_EQ(fwtest::readFile(received / "data.txt"), "someone else's data");
  EXPECT_TRUE(fs::exists(dir / copied.filename() / "JOURNAL"));
  // The other folder's own run is still its own to settle.
  EXPECT_TRUE(KeptOutputs::settleAbandoned(other.path()).restored);
  EXPECT_EQ(fwtest::readFile(other / fw::files::kResult), "another folder's report\r\n");

  // Runs go on beside them.
  const std::string aside = failedRun(dir.path(), "a failed run\r\n");
  EXPECT_EQ(aside, "RESULT-unfinished.TXT");
  EXPECT_EQ(fwtest::readFile(dir / fw::files::kResult), kLastRun.at(fw::files::kResult));
}

// Even a kept folder of the program's own acts only on the report and its companions: a
// journal line for any other file makes the journal none of the program's.
TEST(KeptOutputs, AJournalNamingAFileNoReportHasIsNeverActedOn) {
  fwtest::TempDir dir;
  put(dir.path(), kLastRun);
  fwtest::writeFile(dir / "thesis.txt", "my thesis");
  fwtest::writeFile(dir / "data.txt", "my data");
  const fs::path kept = dir / ".fenwix5-kept.N0t3d1";
  ASSERT_EQ(fw::platform::NoteOwn(kept), 0);
  fs::create_directories(kept);
  fwtest::writeFile(kept / "data.txt", "other data");
  fwtest::writeFile(kept / "JOURNAL",
                    journal({"-\t0\t0\tthesis.txt", plusLine("other data", "data.txt"),
                             plusLine("its rows\r\n", fw::files::kGraphRow)}));
  KeptOutputs::settleAbandoned(dir.path());
  EXPECT_EQ(fwtest::readFile(dir / "thesis.txt"), "my thesis");
  EXPECT_EQ(fwtest::readFile(dir / "data.txt"), "my data");
  EXPECT_EQ(fwtest::readFile(kept / "data.txt"), "other data");
  EXPECT_EQ(fw::platform::ForgetOwn(kept), 0);
}

// On a disk without second names, unnamed files or marks (FAT, exFAT), the last set is kept
// by copies, a killed run's set comes back, and nothing hidden stays.
TEST(KeptOutputs, ADiskWithoutLinksOrMarksKeepsTheLastRun) {
  fwtest::TempDir dir;
  ::setenv(fw::platform::kPlainDiskVariable, "1", 1);
  put(dir.path(), kLastRun);
  EXPECT_EQ(failedRun(dir.path(), "failed\r\n"), "RESULT-unfinished.TXT");
  for (const auto& [name, bytes] : kLastRun) EXPECT_EQ(fwtest::readFile(dir / name), bytes);
  killedRun(dir.path());
  EXPECT_TRUE(KeptOutputs::settleAbandoned(dir.path()).restored);
  ::unsetenv(fw::platform::kPlainDiskVariable);
  for (const auto& [name, bytes] : kLastRun) EXPECT_EQ(fwtest::readFile(dir / name), bytes);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir.path())) left.push_back(e.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{fw::files::kGraphCol, fw::files::kGraphRow,
                                            "RESULT-unfinished.TXT", fw::files::kResult}));
}

// A run whose end cannot be recorded does not stand, and the reason names the record where
// it is, so that the user knows which disk and folder to see to.
TEST(KeptOutputs, AnEndThatCannotBeRecordedNamesTheRecord) {
  fwtest::TempDir dir;
  put(dir.path(), kLastRun);
  KeptOutputs kept(dir.path());
  std::string why;
  ASSERT_TRUE(kept.hold({fw::files::kGraphRow}, why)) << why;
  const std::vector<fs::path> folders = keptFolders(dir.path());
  ASSERT_EQ(folders.size(), 1u);
  // Something in the way of the record's last step: a folder at the name it takes.
  fs::create_directories(folders[0] / "JOURNAL.done" / "in the way");
  fwtest::writeFile(dir / fw::files::kResult, "the new report\r\n");
  EXPECT_FALSE(kept.commit(why));
  EXPECT_NE(why.find("could not record the end of the run in " + (folders[0] / "JOURNAL").string()),
            std::string::npos)
      << why;
  kept.restore();
  EXPECT_EQ(fwtest::readFile(dir / fw::files::kResult), kLastRun.at(fw::files::kResult));
}

// A run whose end was recorded stands whole, whenever the kill came after.
TEST(KeptOutputs, ACommittedRunStandsAfterAKill) {
  fwtest::TempDir dir;
  put(dir.path(), kLastRun);
  {
    KeptOutputs kept(dir.path());
    std::string why;
    ASSERT_TRUE(kept.hold({fw::files::kGraphRow}, why)) << why;
    fwtest::writeFile(dir / fw::files::kResult, "the new report\r\n");
    fwtest::writeFile(dir / fw::files::kGraphRow, "new rows\r\n");
    ASSERT_TRUE(kept.commit(why)) << why;
  }
  EXPECT_FALSE(KeptOutputs::settleAbandoned(dir.path()).restored);
  EXPECT_EQ(fwtest::readFile(dir / fw::files::kResult), "the new report\r\n");
  EXPECT_EQ(fwtest::readFile(dir / fw::files::kGraphRow), "new rows\r\n");
  EXPECT_EQ(fwtest::readFile(dir / fw::files::kGraphCol), "its columns\r\n");  // not this run's
}

// A program starting in the folder finishes what a killed run left before any window reads
// the folder's files, says so, and leaves the folder alone while a run there holds it.
TEST(KeptOutputs, AProgramStartingInTheFolderPutsTheLastRunBack) {
  fwtest::TempDir dir;
  put(dir.path(), kLastRun);
  killedRun(dir.path());
  fwtest::writeFile(dir / fw::files::kReadLog, " OPENED LOG FILE.\r\n");  // killed in the read
  {
    const fw::platform::FileLock running(dir / fw::files::kRunLock);
    ASSERT_TRUE(running);
    EXPECT_EQ(fw::model::settleInterruptedRun(dir.path()), "");
    EXPECT_EQ(fwtest::readFile(dir / fw::files::kGraphRow), "the killed run's rows\r\n");
  }
  const std::string said = fw::model::settleInterruptedRun(dir.path());
  EXPECT_NE(said.find("interrupted"), std::string::npos) << said;
  for (const auto& [name, bytes] : kLastRun) EXPECT_EQ(fwtest::readFile(dir / name), bytes);
  EXPECT_FALSE(fs::exists(dir / fw::files::kShepard));
  EXPECT_FALSE(fs::exists(dir / fw::files::kReadLog));
  EXPECT_EQ(fw::model::settleInterruptedRun(dir.path()), "");  // nothing left the second time
}

// A kill, then the folder reached where the kept folder's note is not seen (a stick on
// another computer, another mount point, the folder renamed): the kept folder is still the
// program's, and the next run there puts the last set back, whether the kill came before
// or after the run's report was in place.
TEST(KeptOutputs, AKeptFolderIsSettledWhereverTheFolderHasGone) {
  for (const bool reportInPlace : {false, true}) {
    SCOPED_TRACE(reportInPlace);
    fwtest::TempDir parent;
    const fs::path here = parent / "here", there = parent / "there";
    fs::create_directories(here);
    put(here, kLastRun);
    killedRun(here, reportInPlace ? "the killed run's report\r\n" : "");
    fs::rename(here, there);
    const KeptOutputs::Settled s = KeptOutputs::settleAbandoned(there);
    EXPECT_TRUE(s.restored);
    EXPECT_TRUE(s.left.empty());
    for (const auto& [name, bytes] : kLastRun) EXPECT_EQ(fwtest::readFile(there / name), bytes);
    EXPECT_FALSE(fs::exists(there / fw::files::kShepard));
    EXPECT_EQ(keptFolders(there), std::vector<fs::path>{});
    EXPECT_EQ(unfinishedReports(there).size(), reportInPlace ? 1u : 0u);
  }
}

// A kill, a complete run where the kept folder is not seen, then the folder back where it
// is: a run's start (and the program's) leaves the newer set whole, removes none of it,
// sets no report aside, and names the kept folder that holds the last files. The same for
// a journal of the version before, which has no record of what its run wrote, and for a
// journal damaged by hand (which never blocks a run).
TEST(KeptOutputs, AJournalNeverActsOnTheWorkOfALaterRun) {
  const Files newer = {{fw::files::kResult, "the newer report\r\n"},
                       {fw::files::kGraphRow, "newer rows\r\n"},
                       {fw::files::kGraphCol, "newer columns\r\n"}};
  const auto versionBefore = [](const fs::path& kept) {
    // As the version before wrote it: its first line, no record, a note of its path.
    std::string text = fwtest::readFile(kept / "JOURNAL");
    text.replace(0, text.find('\n'), "fenwix5 kept files 1");
    fwtest::writeFile(kept / "JOURNAL", text);
    fs::remove(kept / "WRITTEN");
  };
  const auto damaged = [](const fs::path& kept) {
    fwtest::writeFile(kept / "JOURNAL", "fenwix5 kept fi");
  };
  const std::vector<std::pair<const char*, std::function<void(const fs::path&)>>> journals = {
      {"journal with its record", [](const fs::path&) {}},
      {"journal of the version before", versionBefore},
      {"damaged journal", damaged}};
  for (const auto& [what, make] : journals) {
    for (const bool reportInPlace : {false, true}) {
      SCOPED_TRACE(std::string(what) + (reportInPlace ? ", report in place" : ""));
      fwtest::TempDir parent;
      const fs::path here = parent / "here", there = parent / "there";
      fs::create_directories(here);
      put(here, kLastRun);
      killedRun(here, reportInPlace ? "the killed run's report\r\n" : "");
      ASSERT_EQ(keptFolders(here).size(), 1u);
      const fs::path kept = keptFolders(here)[0];
      make(kept);
      fs::rename(here, there);
      completeRunNotSeeingKept(there, newer);
      fs::rename(there, here);

      const std::string said = fw::model::settleInterruptedRun(here);
      EXPECT_NE(said.find(kept.string()), std::string::npos) << said;
      EXPECT_EQ(said.find("again those of the run before"), std::string::npos) << said;
      const KeptOutputs::Settled s = KeptOutputs::settleAbandoned(here);
      EXPECT_FALSE(s.restored);
      EXPECT_FALSE(s.unfinished);
      EXPECT_EQ(s.left, std::vector<fs::path>{kept});
      for (const auto& [name, bytes] : newer) EXPECT_EQ(fwtest::readFile(here / name), bytes);
      EXPECT_EQ(unfinishedReports(here), std::vector<std::string>{});
      EXPECT_EQ(fwtest::readFile(kept / fw::files::kResult), kLastRun.at(fw::files::kResult));

      // A run goes on beside it, and its own set stands.
      KeptOutputs run(here);
      std::string why;
      ASSERT_TRUE(run.hold({fw::files::kGraphRow}, why)) << why;
      ASSERT_FALSE(fw::platform::ReplaceFileContents(here / fw::files::kResult, "a run\r\n"));
      ASSERT_TRUE(run.commit(why)) << why;
      EXPECT_EQ(fwtest::readFile(here / fw::files::kResult), "a run\r\n");
      EXPECT_EQ(keptFolders(here), std::vector<fs::path>{kept});
    }
  }
}

}  // namespace
