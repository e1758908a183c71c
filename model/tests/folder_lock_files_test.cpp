// The lock files the program leaves nowhere as it lets its working folder go, also at an end that
// cuts it off (a lost display): the run lock file goes when no run holds it, and when only a run
// of this process whose end is recorded holds it (its outcome kept through its messages and
// questions); it stays while that run's files are in flux, for the next run to settle.
#include <filesystem>
#include <optional>

#include "fenwix/model/startin.h"
#include "fenwix/platform/file_lock.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"

namespace {

namespace fs = std::filesystem;
using fw::model::FolderLockFiles;
using fw::model::RunUnderWay;

TEST(FolderLockFiles, TheRunLockGoesUnlessARunOfThisProcessHasItsFilesInFlux) {
  fwtest::TempDir dir;
  enum class Run { None, Ended, UnderWay };
  for (const Run run : {Run::None, Run::Ended, Run::UnderWay}) {
    SCOPED_TRACE(static_cast<int>(run));
    fw::platform::FileLock folder = fw::model::TakeProgramLock(dir.path());
    ASSERT_TRUE(folder);
    fw::platform::FileLock runLock = fw::model::TakeRunLock(dir.path());
    ASSERT_TRUE(runLock);
    if (run == Run::None) runLock.release();
    {
      std::optional<RunUnderWay> flux;
      if (run == Run::UnderWay) flux.emplace();
      FolderLockFiles files(folder, dir.path());
      EXPECT_EQ(FolderLockFiles::Current(), &files);
      fw::model::LetTheWorkingFolderGoNow();
      EXPECT_EQ(fs::exists(dir / fw::files::kRunLock), run == Run::UnderWay);
      EXPECT_FALSE(fs::exists(dir / fw::files::kProgramLock));
    }
    EXPECT_FALSE(RunUnderWay::Now());
    runLock.release();
    folder.release();
    std::error_code ec;
    fs::remove(dir / fw::files::kRunLock, ec);
  }
}

}  // namespace
