// The advisory file lock: one holder at a time, in this process and across
// processes; the file keeps its bytes and stays after release.
#include "fenwix/platform/file_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fw_test.h"

namespace {

namespace fs = std::filesystem;
using fw::platform::FileLock;

// Asks from a child process, with a plain fcntl write lock as any other program
// would take it, whether the file can be locked: true when it can.
bool lockableFromAnotherProcess(const fs::path& file) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::open(file.c_str(), O_RDWR);
    struct flock lk {};
    lk.l_type = F_WRLCK;
    lk.l_whence = SEEK_SET;
    ::_exit(fd >= 0 && ::fcntl(fd, F_SETLK, &lk) == 0 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(FileLock, OneHolderAtATimeInThisProcessAndAcrossProcesses) {
  fwtest::TempDir dir;
  const fs::path file = dir / "run.lock";
  fwtest::writeFile(file, "kept bytes");
  {
    FileLock first(file);
    ASSERT_EQ(first.state(), FileLock::State::Held) << first.error();
    EXPECT_TRUE(first.acrossProcesses());
    EXPECT_EQ(FileLock(file).state(), FileLock::State::Busy);
    // Another name of the same file is the same lock.
    fs::create_hard_link(file, dir / "alias.lock");
    EXPECT_EQ(FileLock(dir / "alias.lock").state(), FileLock::State::Busy);
    EXPECT_FALSE(lockableFromAnotherProcess(file));
    // Held while moved to a new owner.
    FileLock moved = std::move(first);
    EXPECT_EQ(first.state(), FileLock::State::Free);
    EXPECT_TRUE(moved);
    EXPECT_EQ(FileLock(file).state(), FileLock::State::Busy);
  }
  EXPECT_TRUE(lockableFromAnotherProcess(file));
  FileLock again(file);
  EXPECT_TRUE(again);
  again.release();
  EXPECT_EQ(again.state(), FileLock::State::Free);
  EXPECT_TRUE(FileLock(file));
  EXPECT_EQ(fwtest::readFile(file), "kept bytes");
}

// A holder of the folder as well keeps a second one out however its file comes and goes: the
// file removed by a cleaner, or removed and made again; in this process and in another one.
// The probe finds the folder held without making a file there.
TEST(FileLock, AFolderHeldStaysHeldWhenItsFileIsRemoved) {
  const auto heldElsewhere = [](const fs::path& file) {
    const pid_t pid = ::fork();
    if (pid == 0)
      ::_exit(FileLock(file, FileLock::Hold::FileAndFolder).state() == FileLock::State::Busy ? 0
                                                                                             : 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  for (const bool madeAgain : {false, true}) {
    SCOPED_TRACE(madeAgain ? "removed and made again" : "removed");
    fwtest::TempDir dir;
    const fs::path file = dir / "program.lock";
    EXPECT_FALSE(FileLock::FolderHeld(dir.path()));
    {
      FileLock first(file, FileLock::Hold::FileAndFolder);
      ASSERT_TRUE(first) << first.error();
      ASSERT_TRUE(fs::remove(file));
      if (madeAgain) fwtest::writeFile(file, "");
      EXPECT_TRUE(FileLock::FolderHeld(dir.path()));
      EXPECT_EQ(fs::exists(file), madeAgain);  // the probe made nothing
      EXPECT_EQ(FileLock(file, FileLock::Hold::FileAndFolder).state(), FileLock::State::Busy);
      EXPECT_TRUE(heldElsewhere(file));
      // A holder refused by the folder makes no lock file where the first one's is gone.
      EXPECT_EQ(fs::exists(file), madeAgain);
      // Held while moved to a new owner.
      const FileLock moved = std::move(first);
      EXPECT_TRUE(heldElsewhere(file));
    }
    EXPECT_FALSE(FileLock::FolderHeld(dir.path()));
    {
      // Whether the lock made its file, so that a holder may take away the file it made.
      const FileLock again(file, FileLock::Hold::FileAndFolder);
      EXPECT_TRUE(again);
      EXPECT_EQ(again.madeFile(), !madeAgain);
    }
    EXPECT_FALSE(heldElsewhere(file));
    EXPECT_TRUE(FileLock(file, FileLock::Hold::FileAndFolder));
  }
}

TEST(FileLock, DifferentFilesAreHeldSideBySide) {
  fwtest::TempDir a, b;
  FileLock first(a / "run.lock"), second(b / "run.lock");
  EXPECT_TRUE(first);
  EXPECT_TRUE(second);
  EXPECT_TRUE(fs::is_regular_file(a / "run.lock"));
}

TEST(FileLock, AFileThatCannotBeCreatedIsReported) {
  fwtest::TempDir dir;
  FileLock lock(dir / "absent" / "run.lock");
  EXPECT_EQ(lock.state(), FileLock::State::Failed);
  EXPECT_FALSE(lock.error().empty());
  EXPECT_FALSE(lock);
}

// A USB stick's folder opened through a bind mount: the same folder while mounted, another
// (the empty mount point) once the stick is gone, whatever became of the lock file.
TEST(FileLock, AFolderReachedThroughABindMountIsThatFolderUntilItGoes) {
  fwtest::TempDir stick, mountPoint;
  if (::mount(stick.path().c_str(), mountPoint.path().c_str(), nullptr, MS_BIND, nullptr) != 0)
    GTEST_SKIP() << "cannot mount here";
  const fs::path lockFile = mountPoint / "program.lock";
  FileLock lock(lockFile);
  ASSERT_TRUE(lock);
  EXPECT_FALSE(FileLock::Displaced(lockFile));
  fs::remove(stick / "program.lock");  // a cleaner, through the other path
  EXPECT_FALSE(FileLock::Displaced(lockFile));
  ::umount2(mountPoint.path().c_str(), MNT_DETACH);
  EXPECT_TRUE(FileLock::Displaced(lockFile));
  fwtest::writeFile(lockFile, "");  // a file of that name on the disk left at the path
  EXPECT_TRUE(FileLock::Displaced(lockFile));
  // A lock released is asked about no more.
  lock.release();
  EXPECT_FALSE(FileLock::Displaced(lockFile));
}

}  // namespace
