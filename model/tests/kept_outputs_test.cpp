// The last run's files kept while a run writes its own, as a killed run leaves them: the
// next run finds the kept report by its bytes, not by its file, and never loses a report the
// user saved since.
#include "fenwix/model/kept_outputs.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "fenwix/model/runner_core.h"
#include "fenwix/platform/file_lock.h"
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
void killedRun(const fs::path& dir) {
  KeptOutputs kept(dir);
  std::string why;
  ASSERT_TRUE(kept.hold({fw::files::kGraphRow, fw::files::kGraphCol}, why)) << why;
  fwtest::writeFile(dir / fw::files::kGraphRow, "the killed run's rows\r\n");
  fwtest::writeFile(dir / fw::files::kShepard, "the killed run's Shepard plot\r\n");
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

TEST(KeptOutputs, AReportTheUserChangedSinceIsSetAsideNotLost) {
  fwtest::TempDir dir;
  put(dir.path(), kLastRun);
  killedRun(dir.path());
  ASSERT_FALSE(fw::platform::ReplaceFileContents(dir / fw::files::kResult, "my notes\r\n"));
  fwtest::writeFile(dir / "RESULT-unfinished.TXT", "an older one of mine");
  const KeptOutputs::Settled s = KeptOutputs::settleAbandoned(dir.path());
  EXPECT_TRUE(s.restored);
  EXPECT_EQ(s.aside, "RESULT-unfinished2.TXT");
  for (const auto& [name, bytes] : kLastRun) EXPECT_EQ(fwtest::readFile(dir / name), bytes);
  EXPECT_EQ(fwtest::readFile(dir / "RESULT-unfinished2.TXT"), "my notes\r\n");
  EXPECT_EQ(fwtest::readFile(dir / "RESULT-unfinished.TXT"), "an older one of mine");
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
  EXPECT_EQ(fw::model::settleInterruptedRun(dir.path()), "");  // nothing left the second time
}

}  // namespace
