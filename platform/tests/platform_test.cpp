// Platform replacements: Windows-style file times, whole-file reading, the file replacement (mode,
// links, a full disk, no leftovers), copies and appends, and the available-memory figure beyond 4
// GiB.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "fenwix/platform/file_meta.h"
#include "fenwix/platform/files.h"
#include "fenwix/platform/memory.h"
#include "fenwix/platform/own_record.h"
#include "fw_test.h"

namespace {

// The notes in the program's own record of the files it made.
std::size_t OwnNoteCount() {
  std::size_t n = 0;
  std::error_code ec;
  for ([[maybe_unused]] const auto& e :
       std::filesystem::directory_iterator(fw::platform::OwnRecordFolder(), ec))
    ++n;
  return n;
}

// What the notes of that record hold, one a line, for a message.
std::string OwnNotes() {
  std::string all;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(fw::platform::OwnRecordFolder(), ec))
    all += e.path().filename().string() + ": " + fwtest::readFile(e.path()) + "\n";
  return all;
}

// Sweeps of every folder's notes at the clock `now` until each note of the record has been read
// once at the least (a sweep reads kNotesSweptAtOnce of them, on from where the one before
// stopped): the same sweep at one moment, read again, removes nothing more.
void SweepWholeRecord(std::int64_t now) {
  const std::size_t notes = OwnNoteCount();
  for (std::size_t read = 0; read < notes + fw::platform::kNotesSweptAtOnce;
       read += fw::platform::kNotesSweptAtOnce)
    fw::platform::SweepStaleNotes(now);
}

TEST(Platform, FileTimeCountsFrom1601) {
  fwtest::TempDir dir;
  const auto file = dir / "f";
  fwtest::writeFile(file, "x");
  const timespec epoch[2] = {{0, 0}, {0, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), epoch, 0), 0);
  EXPECT_EQ(fw::platform::FileTime(file), fw::platform::kFileTimeUnixEpoch);
  const timespec later[2] = {{1, 999}, {1, 999}};  // 1 s and 999 ns: 9 whole ticks of 100 ns
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), later, 0), 0);
  EXPECT_EQ(fw::platform::FileTime(file), fw::platform::kFileTimeUnixEpoch + 10'000'009u);
  EXPECT_FALSE(fw::platform::FileTime(dir / "none"));
}

TEST(Platform, ReadWholeFileGivesEveryByteOrNothing) {
  fwtest::TempDir dir;
  const std::string bytes("5.0\r\nkey\r\n\0\x1A\r\n", 12);
  fwtest::writeFile(dir / "f", bytes);
  EXPECT_EQ(fw::platform::ReadWholeFile(dir / "f"), bytes);
  fwtest::writeFile(dir / "empty", "");
  EXPECT_EQ(fw::platform::ReadWholeFile(dir / "empty"), "");
  EXPECT_FALSE(fw::platform::ReadWholeFile(dir / "none"));
  EXPECT_FALSE(fw::platform::ReadWholeFile(dir.path()));  // a folder fails, it does not throw
  const auto locked = dir / "locked";
  fwtest::writeFile(locked, "x");
  ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
  if (::geteuid() != 0) {
    EXPECT_FALSE(fw::platform::ReadWholeFile(locked));
  }
}

std::size_t entries(const std::filesystem::path& dir) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
  return n;
}

TEST(Platform, ReplaceFileContents) {
  fwtest::TempDir dir;
  const auto file = dir / "opts";
  ASSERT_FALSE(fw::platform::ReplaceFileContents(file, "first"));
  ASSERT_FALSE(fw::platform::ReplaceFileContents(file, "second"));
  EXPECT_EQ(fwtest::readFile(file), "second");
  EXPECT_EQ(entries(dir.path()), 1u);
  const auto missing = fw::platform::ReplaceFileContents(dir / "no folder" / "opts", "x");
  EXPECT_EQ(missing.step, fw::platform::WriteFailure::Step::Create);
  EXPECT_EQ(missing.message(),
            "Could not create a new file beside " + (dir / "no folder" / "opts").string() + ": " +
                std::make_error_code(std::errc::no_such_file_or_directory).message());
}

TEST(Platform, AFullDiskFailsTheWriteAndKeepsTheOldFile) {
  fwtest::TempDir dir;
  const auto file = dir / "data.csv";
  fwtest::writeFile(file, "old content");
  {
    fwtest::WriteLimit full(4);
    const auto f = fw::platform::ReplaceFileContents(file, "new content");
    EXPECT_EQ(f.step, fw::platform::WriteFailure::Step::Write);
    EXPECT_TRUE(f.noSpace());
    EXPECT_EQ(f.message(), "Could not write " + file.string() + ": not enough space on the disk");
    // Up to the limit everything goes through.
    EXPECT_FALSE(fw::platform::ReplaceFileContents(dir / "four", "1234"));
  }
  EXPECT_EQ(fwtest::readFile(file), "old content");
  EXPECT_EQ(fwtest::readFile(dir / "four"), "1234");
  EXPECT_EQ(entries(dir.path()), 2u);  // no temporary file left
  // Buffered writes beyond the buffer see the limit as well.
  fwtest::WriteLimit full(100000);
  fw::platform::ReplaceFile out(file);
  const std::string block(70000, 'x');
  EXPECT_TRUE(out.write(block));
  EXPECT_FALSE(out.write(block));
  EXPECT_TRUE(out.commit().noSpace());
  EXPECT_EQ(fwtest::readFile(file), "old content");
  EXPECT_EQ(entries(dir.path()), 2u);
}

// Every write the disk refuses for want of space is counted, whichever file it was and
// whoever wrote it; other failures are not.
TEST(Platform, WritesTheDiskRefusedAreCounted) {
  fwtest::TempDir dir;
  const std::uint64_t before = fw::platform::SpaceRefusals();
  EXPECT_TRUE(fw::platform::ReplaceFileContents(dir / "no folder" / "a", "x"));
  EXPECT_EQ(fw::platform::SpaceRefusals(), before);
  {
    fwtest::WriteLimit full(2, "b.txt");
    EXPECT_TRUE(fw::platform::ReplaceFileContents(dir / "b.txt", "xyz"));
  }
  EXPECT_EQ(fw::platform::SpaceRefusals(), before + 1);
  fw::platform::NoteWriteError(EIO);
  fw::platform::NoteWriteError(EDQUOT);
  fw::platform::NoteWriteError(ENOSPC);
  EXPECT_EQ(fw::platform::SpaceRefusals(), before + 3);
}

// The room held for a report becomes the report, cut to its length; a report longer than
// the room, or no room at all, is refused and leaves the target as it was.
TEST(Platform, ARoomHeldBecomesTheFileWrittenIntoIt) {
  fwtest::TempDir dir;
  const auto room = dir / ".room", target = dir / "REPORT.ERR";
  fwtest::writeFile(target, "old");
  EXPECT_TRUE(fw::platform::WriteIntoReserve(room, target, "new"));
  fw::platform::SpaceReserve reserve(room, 4096);
  ASSERT_TRUE(reserve.held());
  EXPECT_TRUE(fw::platform::WriteIntoReserve(room, target, std::string(4097, 'x')).noSpace());
  EXPECT_EQ(fwtest::readFile(target), "old");
  EXPECT_FALSE(fw::platform::WriteIntoReserve(room, target, "new\r\n"));
  EXPECT_EQ(fwtest::readFile(target), "new\r\n");
  EXPECT_FALSE(std::filesystem::exists(room));
  // A file of the user's at the room's name is no room: it is neither written nor renamed.
  fwtest::writeFile(room, std::string(4096, 'u'));
  EXPECT_TRUE(fw::platform::WriteIntoReserve(room, target, "newer"));
  EXPECT_EQ(fwtest::readFile(room), std::string(4096, 'u'));
  EXPECT_EQ(fwtest::readFile(target), "new\r\n");
  std::filesystem::remove(room);
  // The mode of a new file, not the reserve's private one.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST(Platform, DiscardAndFailedRenameLeaveTheTargetAlone) {
  fwtest::TempDir dir;
  const auto file = dir / "keep";
  fwtest::writeFile(file, "old");
  {
    fw::platform::ReplaceFile out(file);
    ASSERT_TRUE(out.write("partial"));
    out.discard();
    EXPECT_EQ(fwtest::readFile(file), "old");
    fw::platform::ReplaceFile dropped(file);  // the destructor discards as well
    dropped.write("partial");
  }
  EXPECT_EQ(fwtest::readFile(file), "old");
  // A folder in the file's place is refused before anything is made beside it.
  std::filesystem::create_directory(dir / "folder");
  const auto f = fw::platform::ReplaceFileContents(dir / "folder", "x");
  EXPECT_EQ(f.step, fw::platform::WriteFailure::Step::Write);
  EXPECT_EQ(f.code, std::errc::is_a_directory);
  EXPECT_EQ(entries(dir.path()), 2u);
  // A device is written as it is, never renamed over: a full one says so.
  if (std::filesystem::exists("/dev/full")) {
    const auto full = fw::platform::ReplaceFileContents("/dev/full", "x");
    EXPECT_TRUE(full.noSpace()) << full.message();
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
  }
  EXPECT_FALSE(fw::platform::ReplaceFileContents("/dev/null", "into nothing"));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
  if (::geteuid() != 0) {
    ::chmod(file.c_str(), 0444);
    EXPECT_EQ(fw::platform::ReplaceFileContents(file, "new").code, std::errc::permission_denied);
    EXPECT_EQ(fwtest::readFile(file), "old");
  }
}

TEST(Platform, ModeLinksAndNewFiles) {
  fwtest::TempDir dir;
  const auto real = dir / "real";
  fwtest::writeFile(real, "old");
  ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
  std::filesystem::create_symlink("real", dir / "link");  // relative, as users make them
  std::filesystem::create_symlink(dir / "link", dir / "chain");
  ASSERT_FALSE(fw::platform::ReplaceFileContents(dir / "chain", "new"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "chain"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link"));
  EXPECT_EQ(fwtest::readFile(real), "new");
  struct stat st {};
  ASSERT_EQ(::stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // A link to a file not yet there makes the file.
  std::filesystem::create_symlink("made", dir / "dangling");
  ASSERT_FALSE(fw::platform::ReplaceFileContents(dir / "dangling", "m"));
  EXPECT_EQ(fwtest::readFile(dir / "made"), "m");
  // A new file gets 0666 less the umask.
  const mode_t old = ::umask(027);
  ASSERT_FALSE(fw::platform::ReplaceFileContents(dir / "fresh", "f"));
  ::umask(old);
  ASSERT_EQ(::stat((dir / "fresh").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A link at a working file the program names for itself is replaced by the new file, in
// every way the program writes one (replacement, copy, plain rewrite, append); the file
// the link named keeps its bytes. A link at a user's file is written through.
TEST(Platform, WorkingFileLinksAreReplacedNotFollowed) {
  namespace fs = std::filesystem;
  using fw::platform::Links;
  struct Case {
    const char* name;
    std::function<bool(const fs::path&)> write;
    const char* want;  // the new file's content
  };
  const Case cases[] = {
      {"replacement",
       [](const fs::path& f) {
         return !fw::platform::ReplaceFileContents(f, "new", Links::Replace);
       },
       "new"},
      {"copy",
       [](const fs::path& f) {
         fwtest::writeFile(f.parent_path() / "source", "copied");
         return !fw::platform::CopyFileReplacing(f.parent_path() / "source", f, Links::Replace);
       },
       "copied"},
      {"rewrite",
       [](const fs::path& f) {
         std::FILE* out = fw::platform::OpenWorkingFile(f);
         if (!out) return false;
         std::fputs("rewritten", out);
         return std::fclose(out) == 0;
       },
       "rewritten"},
      {"append",
       [](const fs::path& f) {
         std::FILE* out = fw::platform::OpenWorkingFile(f, /*append=*/true);
         if (!out) return false;
         std::fputs("appended", out);
         return std::fclose(out) == 0;
       },
       "appended"},
  };
  // A symbolic link and a second name of the same file (a hard link, as a snapshot made
  // with links has) alike.
  for (const bool hard : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (hard ? ", hard link" : ", symbolic link"));
      fwtest::TempDir dir, elsewhere;
      const fs::path precious = (hard ? dir : elsewhere) / "precious";
      fwtest::writeFile(precious, "the user's bytes");
      if (hard)
        fs::create_hard_link(precious, dir / "WORK.WK1");
      else
        fs::create_symlink(precious, dir / "WORK.WK1");
      ASSERT_TRUE(c.write(dir / "WORK.WK1"));
      EXPECT_FALSE(fs::is_symlink(fs::symlink_status(dir / "WORK.WK1")));
      EXPECT_EQ(fwtest::readFile(dir / "WORK.WK1"), c.want);
      EXPECT_EQ(fwtest::readFile(precious), "the user's bytes");
      EXPECT_EQ(fs::hard_link_count(precious), 1u);
    }
  }
  fwtest::TempDir dir, elsewhere;
  fwtest::writeFile(elsewhere / "mine.txt", "old");
  fs::create_symlink(elsewhere / "mine.txt", dir / "mine.txt");
  ASSERT_FALSE(fw::platform::ReplaceFileContents(dir / "mine.txt", "through"));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "mine.txt")));
  EXPECT_EQ(fwtest::readFile(elsewhere / "mine.txt"), "through");
}

// A writer killed while it writes leaves its hidden new file beside the target; only such
// a file, whose lock died with its process, is taken for abandoned.
void onlyAKilledWritersNewFileIsAbandoned() {
  namespace fs = std::filesystem;
  fwtest::TempDir dir;
  fwtest::writeFile(dir / "x.csv", "previous export");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    fw::platform::ReplaceFile out(dir / "x.csv");
    out.write(std::string(100000, 'n'));
    out.flush();
    ::kill(::getpid(), SIGKILL);
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));

  std::vector<fs::path> left;
  for (const auto& e : fs::directory_iterator(dir.path()))
    if (e.path().filename() != "x.csv") left.push_back(e.path());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(fw::platform::IsReplacementName(left[0].filename().string()));
  EXPECT_TRUE(fw::platform::IsAbandonedReplacement(left[0]));

  fw::platform::ReplaceFile live(dir / "y.csv");
  ASSERT_TRUE(live.write("now") && live.flush());
  const char* users[] = {".fenwix5~x.csv", ".fenwix5~x.csv.abc", ".x.csv.~a1B2c3", "x.csv"};
  for (const char* name : users) {
    if (!fs::exists(dir / name)) fwtest::writeFile(dir / name, "mine");
    EXPECT_FALSE(fw::platform::IsAbandonedReplacement(dir / name)) << name;
  }
  EXPECT_EQ(fw::platform::RemoveAbandonedReplacements(dir.path()), 1);
  EXPECT_FALSE(fs::exists(left[0]));
  EXPECT_EQ(fwtest::readFile(dir / "x.csv"), "previous export");
  EXPECT_FALSE(live.commit());
  EXPECT_EQ(fwtest::readFile(dir / "y.csv"), "now");

  // The next write of the same file, in whatever folder, clears what a killed one left (a
  // file that carries the program's mark), and never a user's file of such a name.
  for (const char* name : {".fenwix5~x.csv.Zz9Zz9", ".fenwix5~z.csv.Zz9Zz9"}) {
    fwtest::writeFile(dir / name, "cut short");
    ASSERT_TRUE(fw::platform::MarkOwn(dir / name));
  }
  fwtest::writeFile(dir / ".fenwix5~x.csv.abc123", "the user's");
  ASSERT_FALSE(fw::platform::ReplaceFileContents(dir / "x.csv", "new export"));
  EXPECT_FALSE(fs::exists(dir / ".fenwix5~x.csv.Zz9Zz9"));
  EXPECT_TRUE(fs::exists(dir / ".fenwix5~z.csv.Zz9Zz9"));
  EXPECT_EQ(fwtest::readFile(dir / ".fenwix5~x.csv.abc123"), "the user's");
  EXPECT_EQ(fw::platform::RemoveAbandonedReplacements(dir.path()), 1);
  EXPECT_EQ(fwtest::readFile(dir / ".fenwix5~x.csv.abc123"), "the user's");
}

// The disk the tests make of this one for as long as it lives: FAT's, without second names,
// unnamed files or extended attributes.
struct PlainDisk {
  PlainDisk() { ::setenv(fw::platform::kPlainDiskVariable, "1", 1); }
  ~PlainDisk() { ::unsetenv(fw::platform::kPlainDiskVariable); }
};

TEST(Platform, OnlyAKilledWritersNewFileIsAbandoned) { onlyAKilledWritersNewFileIsAbandoned(); }

TEST(Platform, OnlyAKilledWritersNewFileIsAbandonedOnADiskWithoutMarks) {
  const PlainDisk plain;
  fwtest::TempDir dir;
  EXPECT_EQ(fw::platform::LinkFile(dir / "a", dir / "b"), EPERM);
  onlyAKilledWritersNewFileIsAbandoned();
}

// The room an engine holds is the program's own: a run killed while it held it leaves it for
// the next to remove, on any disk, while a file the user put at that name stays.
TEST(Platform, OnlyTheProgramsOwnRoomIsEverRemoved) {
  namespace fs = std::filesystem;
  for (const bool plain : {false, true}) {
    SCOPED_TRACE(plain ? "a disk without marks" : "a disk with marks");
    if (plain) ::setenv(fw::platform::kPlainDiskVariable, "1", 1);
    fwtest::TempDir dir;
    const fs::path room = dir / ".fenwix5-err.reserve";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const fw::platform::SpaceReserve reserve(room, 4096);
      ::kill(::getpid(), reserve.held() ? SIGKILL : SIGTERM);
      ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_TRUE(fs::exists(room));
    EXPECT_EQ(fw::platform::RemoveOwnFile(room), 0);
    EXPECT_FALSE(fs::exists(room));

    fwtest::writeFile(room, "the user's");
    EXPECT_EQ(fw::platform::RemoveOwnFile(room), 0);
    {
      const fw::platform::SpaceReserve reserve(room, 4096);
      EXPECT_FALSE(reserve.held());
    }
    EXPECT_EQ(fwtest::readFile(room), "the user's");
    ::unsetenv(fw::platform::kPlainDiskVariable);
  }
}

namespace {

// The file layer's fault hook in a file of its own, mapped for the test to arm, and named
// to the layer through its variable.
fw::platform::FaultRecord* armedFaultHook(const std::filesystem::path& hookFile) {
  fwtest::writeFile(hookFile, std::string(sizeof(fw::platform::FaultRecord), '\0'));
  const int fd = ::open(hookFile.c_str(), O_RDWR | O_CLOEXEC);
  auto* hook = static_cast<fw::platform::FaultRecord*>(::mmap(
      nullptr, sizeof(fw::platform::FaultRecord), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
  ::close(fd);
  ::setenv(fw::platform::kFaultVariable, hookFile.c_str(), 1);
  return hook;
}

}  // namespace

// On a disk without marks, a file of the user's at a name the program keeps for its own
// hidden files is never taken for the program's, whatever step of the program's the hook
// fails or kills: the room an engine holds and the list of folders elsewhere, each made,
// used and removed, and then, with the user's file at the name, the next run's start. The
// notes a killed step leaves behind are swept once their files are gone.
void aUsersFileAtAReservedNameIsNeverThePrograms() {
  namespace fs = std::filesystem;
  fwtest::TempDir dir, elsewhere, hookDir, state;
  // A record of this test's own, the process's given back however the test ends.
  const fwtest::ScopedEnv ownRecord{{"XDG_STATE_HOME", state.path().c_str()}};
  const fs::path hookFile = hookDir / "faults";
  auto* hook = armedFaultHook(hookFile);
  ASSERT_NE(hook, MAP_FAILED);
  const auto arm = [hook](std::uint64_t at, int error) {
    hook->failAt = 0;
    hook->steps = 0;
    hook->error = error;
    hook->sticky = 0;
    hook->failAt = at;
  };
  const fs::path room = dir / ".fenwix5-err.reserve";
  const fs::path list = dir / fw::platform::kReplacementFolders;
  // The program's steps: room held and released, a file replaced elsewhere (listed), the
  // next start's clean-up.
  const auto steps = [&] {
    fw::platform::SetWorkingFolder(dir.path());
    {
      fw::platform::SpaceReserve reserve(room, 4096);
      reserve.release();
    }
    static_cast<void>(fw::platform::ReplaceFileContents(elsewhere / "out.txt", "exported"));
    static_cast<void>(fw::platform::RemoveOwnFile(room));
    fw::platform::RemoveAbandonedReplacements(dir.path());
  };
  arm(0, 0);
  steps();
  const std::uint64_t total = hook->steps;
  ASSERT_GT(total, 4u);
  for (std::uint64_t at = 1; at <= total; ++at) {
    for (const int error : {0, EIO}) {
      SCOPED_TRACE("step " + std::to_string(at) + (error ? " failed" : " killed"));
      fs::remove(room);
      fs::remove(list);
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        arm(at, error);
        steps();
        ::_exit(0);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      arm(0, 0);
      // The user puts files of their own at the names the program left free.
      const bool roomLeft = fs::exists(room), listLeft = fs::exists(list);
      if (!roomLeft) fwtest::writeFile(room, "the user's room");
      if (!listLeft) fwtest::writeFile(list, "the user's list");
      steps();
      if (!roomLeft) {
        EXPECT_EQ(fwtest::readFile(room), "the user's room");
      }
      if (!listLeft) {
        EXPECT_EQ(fwtest::readFile(list), "the user's list");
      }
      EXPECT_FALSE(fw::platform::IsMarkedOwn(room));
      EXPECT_FALSE(fw::platform::IsMarkedOwn(list));
      fs::remove(room);
      fs::remove(list);
      // Each folder's notes go with a run there.
      for (const fs::path& folder : {dir.path(), elsewhere.path()})
        fw::platform::SweepOwnNotes(folder);
      EXPECT_EQ(OwnNoteCount(), 0u) << OwnNotes();
    }
  }
  ::unsetenv(fw::platform::kFaultVariable);
  fw::platform::SetWorkingFolder({});
  ::munmap(hook, sizeof(fw::platform::FaultRecord));
}

TEST(Platform, AUsersFileAtAReservedNameIsNeverTheProgramsOnADiskWithoutMarks) {
  const PlainDisk plain;
  aUsersFileAtAReservedNameIsNeverThePrograms();
}

// Nor where the disk keeps no birth times either: a file of the user's made at a name the
// program's own file left, however soon, is another file.
TEST(Platform, AUsersFileAtAReservedNameIsNeverTheProgramsOnADiskWithoutMarksOrBirthTimes) {
  const fwtest::ScopedEnv plain{
      {fw::platform::kPlainDiskVariable, fw::platform::kPlainDiskWithoutBirthTimes}};
  aUsersFileAtAReservedNameIsNeverThePrograms();
}

// A process killed at every file step of its own hidden files in turn (the room of an error
// report held, a file replaced in the working folder and one in another folder listed there, a
// kept folder made and dropped), with the working folder renamed after every other kill: the
// next start leaves none of them behind, in either folder, and (where the folder was not
// renamed) no note of them in the user's record. A user's empty file beside them, at a name
// of the program's own kind, stays. `root` holds the working folder and the other folder.
void everyKilledStepLeavesNothingOfThePrograms(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  fwtest::TempDir hookDir, state;
  // A record of this test's own, the process's given back however the test ends.
  const fwtest::ScopedEnv ownRecord{{"XDG_STATE_HOME", state.path().c_str()}};
  const fs::path hookFile = hookDir / "faults";
  auto* hook = armedFaultHook(hookFile);
  ASSERT_NE(hook, MAP_FAILED);
  const auto arm = [hook](std::uint64_t at) {
    hook->failAt = 0;
    hook->steps = 0;
    hook->error = 0;
    hook->sticky = 0;
    hook->failAt = at;
  };
  const fs::path work = root / "work", renamed = root / "renamed", elsewhere = root / "elsewhere";
  const char* userEmpty = ".fenwix5~notes.txt.usr123";
  const auto run = [&](const fs::path& dir) {
    fw::platform::SetWorkingFolder(dir);
    const fw::platform::SpaceReserve reserve(dir / ".fenwix5-err.reserve", 4096);
    static_cast<void>(fw::platform::ReplaceFileContents(dir / "x.csv", "new export"));
    static_cast<void>(fw::platform::ReplaceFileContents(elsewhere / "out.csv", "exported"));
    const fs::path kept = fw::platform::MakeNotedFolder(dir, ".fenwix5-kept.");
    if (!kept.empty() && fw::platform::RemoveEmptyFolder(kept) == 0)
      static_cast<void>(fw::platform::ForgetOwn(kept));
  };
  // The next start: what a killed run left goes, then the notes of what is gone.
  const auto start = [&](const fs::path& dir) {
    fw::platform::SetWorkingFolder(dir);
    static_cast<void>(fw::platform::RemoveOwnFile(dir / ".fenwix5-err.reserve"));
    fw::platform::RemoveAbandonedReplacements(dir);
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string name = e.path().filename().string();
      if (name.starts_with(".fenwix5-kept.") && fw::platform::IsNotedOwn(e.path()) &&
          fw::platform::RemoveEmptyFolder(e.path()) == 0)
        static_cast<void>(fw::platform::ForgetOwn(e.path()));
    }
    fw::platform::SweepOwnNotes(dir);
  };
  const auto hidden = [](const fs::path& dir) {
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().starts_with(".fenwix5")) left.push_back(e.path().string());
    return left;
  };
  fs::create_directories(work);
  fs::create_directories(elsewhere);
  arm(0);
  run(work);
  const std::uint64_t total = hook->steps;
  start(work);
  ASSERT_GT(total, 10u);
  std::uint64_t kills = 0;
  for (std::uint64_t at = 1; at <= total; ++at) {
    SCOPED_TRACE("killed at step " + std::to_string(at) + " of " + std::to_string(total));
    fwtest::writeFile(work / userEmpty, "");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      arm(at);
      run(work);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    arm(0);
    kills += WIFEXITED(status) && WEXITSTATUS(status) == fw::platform::kKilledExitCode;
    const fs::path now = at % 2 == 0 ? renamed : work;
    if (now != work) fs::rename(work, now);
    start(now);
    EXPECT_EQ(hidden(now), std::vector<std::string>{(now / userEmpty).string()});
    EXPECT_EQ(hidden(elsewhere), std::vector<std::string>{});
    // The notes of a file or folder killed once it was gone (as it took its target's name,
    // or as the kept folder went) stay while the folder they name is not there, as those of
    // a disk not mounted do.
    if (now == work) {
      EXPECT_EQ(OwnNoteCount(), 0u);
    }
    if (now != work) fs::rename(now, work);
  }
  EXPECT_EQ(kills, total) << "every step ended the process as a kill";
  // A file exported elsewhere with no kill at all, then the folder renamed: its list goes.
  run(work);
  fs::rename(work, renamed);
  start(renamed);
  EXPECT_EQ(hidden(renamed), std::vector<std::string>{(renamed / userEmpty).string()});
  ::unsetenv(fw::platform::kFaultVariable);
  fw::platform::SetWorkingFolder({});
  ::munmap(hook, sizeof(fw::platform::FaultRecord));
}

// On a disk without marks, where birth times still tell a file from a later one of the same
// inode.
TEST(Platform, EveryKilledStepLeavesNothingOfTheProgramsOnADiskWithoutMarks) {
  const PlainDisk plain;
  fwtest::TempDir root;
  everyKilledStepLeavesNothingOfThePrograms(root.path());
}

// On a disk that keeps neither marks nor birth times (exFAT through FUSE, NFSv3), as the
// layer's test disk makes of this one.
TEST(Platform, EveryKilledStepLeavesNothingOfTheProgramsOnADiskWithoutMarksOrBirthTimes) {
  const fwtest::ScopedEnv plain{
      {fw::platform::kPlainDiskVariable, fw::platform::kPlainDiskWithoutBirthTimes}};
  fwtest::TempDir root;
  everyKilledStepLeavesNothingOfThePrograms(root.path());
}

// A real disk of that kind: ramfs keeps no extended attributes and no birth times (it has
// unnamed files and second names). Mounted in a mount namespace of this process's own, so that
// nothing of it is seen outside, where the process may mount it (as root).
TEST(Platform, EveryKilledStepLeavesNothingOfTheProgramsOnRamfs) {
  fwtest::TempDir root;
  if (::unshare(CLONE_NEWNS) != 0)
    GTEST_SKIP() << "no mount namespace of its own here (" << std::strerror(errno)
                 << "): ramfs cannot be mounted for the test";
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount("ramfs", root.path().c_str(), "ramfs", 0, "mode=0700") != 0)
    GTEST_SKIP() << "ramfs cannot be mounted here (" << std::strerror(errno) << ")";
  struct Unmount {
    std::filesystem::path at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{root.path()};
  struct statx sx {};
  ASSERT_EQ(::statx(AT_FDCWD, root.path().c_str(), 0, STATX_BTIME, &sx), 0);
  EXPECT_EQ(sx.stx_mask & STATX_BTIME, 0u) << "ramfs keeps no birth times";
  everyKilledStepLeavesNothingOfThePrograms(root.path());
}

// The list of folders elsewhere settled off the run's way (in a process of its own) while a writer
// adds a line to it: the settle waits for the list's lock, and then drops only the folders it
// found settled, keeping the one still written in and the line added meanwhile.
TEST(Platform, ASettleOfTheFoldersElsewhereKeepsTheLinesAddedMeanwhile) {
  namespace fs = std::filesystem;
  fwtest::TempDir work, settled, writing, added, state;
  const fwtest::ScopedEnv ownRecord{{"XDG_STATE_HOME", state.path().c_str()}};
  fw::platform::SetWorkingFolder(work.path());
  ASSERT_FALSE(fw::platform::ReplaceFileContents(settled / "out.csv", "exported"));
  fw::platform::ReplaceFile live(writing / "out.csv");
  ASSERT_TRUE(live.write("being written") && live.flush());
  const fs::path list = work / fw::platform::kReplacementFolders;
  ASSERT_EQ(fwtest::readFile(list),
            settled.path().string() + "\n" + writing.path().string() + "\n");

  // A writer holds the list's lock: the settle reads the list, looks at the folders and waits.
  const int fd = ::open(list.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  struct stat st {};
  ASSERT_EQ(::fstat(fd, &st), 0);
  fw::platform::RemoveAbandonedReplacements(work.path(), fw::platform::Elsewhere::Detached);
  // Its wait shows among the system's locks: a waiter on the list's inode. A bound for a settle
  // that never waits, no timing.
  const std::string inode = ":" + std::to_string(st.st_ino) + " ";
  bool waits = false;
  for (int i = 0; i < 60000 && !waits; ++i) {
    for (const std::string& line : fwtest::lines(fwtest::readFile("/proc/locks")))
      waits =
          waits || (line.find("->") != std::string::npos && line.find(inode) != std::string::npos);
    if (!waits) ::usleep(1000);
  }
  const std::string line = added.path().string() + "\n";
  ASSERT_EQ(::write(fd, line.data(), line.size()), static_cast<ssize_t>(line.size()));
  ::close(fd);
  fw::platform::WaitForSettlesElsewhere();
  EXPECT_TRUE(waits) << "the settle never waited for the list's lock";
  EXPECT_EQ(fwtest::readFile(list), writing.path().string() + "\n" + line);
  EXPECT_TRUE(live.commit().step == fw::platform::WriteFailure::Step::None);
  fw::platform::SetWorkingFolder({});
}

// A settle of the folders elsewhere, in its process of its own, takes no step of the run's
// fault hook: the run does not wait for it, so its steps would fall among the run's anywhere,
// and a run's count of its steps (a kill or a failure at each in turn) would depend on the
// machine's pace. With every step of the run failing from here on, the settle still does its
// work, and the count stays where the run left it.
TEST(Platform, ASettleOfTheFoldersElsewhereTakesNoStepOfTheRuns) {
  namespace fs = std::filesystem;
  fwtest::TempDir work, settled, hookDir, state;
  const fwtest::ScopedEnv ownRecord{{"XDG_STATE_HOME", state.path().c_str()}};
  fw::platform::SetWorkingFolder(work.path());
  ASSERT_FALSE(fw::platform::ReplaceFileContents(settled / "out.csv", "exported"));
  const fs::path list = work / fw::platform::kReplacementFolders;
  ASSERT_TRUE(fs::exists(list));
  auto* hook = armedFaultHook(hookDir / "faults");
  ASSERT_NE(hook, MAP_FAILED);
  hook->error = EIO;
  hook->sticky = 1;
  hook->failAt = 1;
  fw::platform::RemoveAbandonedReplacements(work.path(), fw::platform::Elsewhere::Detached);
  fw::platform::WaitForSettlesElsewhere();
  const std::uint64_t steps = hook->steps;
  ::unsetenv(fw::platform::kFaultVariable);
  ::munmap(hook, sizeof(fw::platform::FaultRecord));
  EXPECT_FALSE(fs::exists(list)) << "the settle apart met the run's faults";
  EXPECT_EQ(steps, 0u) << "the settle apart counted its steps as the run's";
  EXPECT_EQ(fwtest::readFile(settled / "out.csv"), "exported");
  fw::platform::SetWorkingFolder({});
}

// On a disk without marks, a writer and the room of an error report, both killed, then the
// folder renamed or moved elsewhere: the program's own hidden files are still known as its own
// at the new place and go, with every note of theirs; a copy of them, and a user's file at such
// a name, stay.
TEST(Platform, AKilledWritersHiddenFilesAreTheProgramsWhereverTheFolderGoes) {
  namespace fs = std::filesystem;
  const PlainDisk plain;
  fwtest::TempDir parent, state;
  // A record of this test's own, the process's given back however the test ends.
  const fwtest::ScopedEnv ownRecord{{"XDG_STATE_HOME", state.path().c_str()}};
  const char* room = ".fenwix5-err.reserve";
  for (const char* where : {"renamed", "moved/deeper"}) {
    SCOPED_TRACE(where);
    const fs::path dir = parent / "work";
    fs::create_directories(dir);
    fwtest::writeFile(dir / "x.csv", "previous export");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const fw::platform::SpaceReserve reserve(dir / room, 4096);
      fw::platform::ReplaceFile out(dir / "x.csv");
      out.write(std::string(100000, 'n'));
      out.flush();
      ::kill(::getpid(), reserve.held() ? SIGKILL : SIGTERM);
      ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    const fs::path there = parent / where;
    fs::create_directories(there.parent_path());
    fs::rename(dir, there);
    fw::platform::SweepOwnNotes(dir);  // the old place is gone: nothing of it is forgotten
    std::vector<fs::path> temps;
    for (const auto& e : fs::directory_iterator(there))
      if (fw::platform::IsReplacementName(e.path().filename().string())) temps.push_back(e.path());
    ASSERT_EQ(temps.size(), 1u);
    // A copy of the folder carries no proof.
    const fs::path copy = parent / "copy";
    fs::copy(there, copy, fs::copy_options::recursive);
    EXPECT_FALSE(fw::platform::IsAbandonedReplacement(copy / temps[0].filename()));
    EXPECT_EQ(fw::platform::RemoveAbandonedReplacements(copy), 0);
    EXPECT_EQ(fw::platform::RemoveOwnFile(copy / room), 0);
    EXPECT_TRUE(fs::exists(copy / room));
    EXPECT_TRUE(fs::exists(copy / temps[0].filename()));

    EXPECT_TRUE(fw::platform::IsAbandonedReplacement(temps[0]));
    EXPECT_EQ(fw::platform::RemoveAbandonedReplacements(there), 1);
    EXPECT_EQ(fw::platform::RemoveOwnFile(there / room), 0);
    EXPECT_FALSE(fs::exists(there / room));
    EXPECT_EQ(fwtest::readFile(there / "x.csv"), "previous export");
    EXPECT_EQ(OwnNoteCount(), 0u);

    // A user's files at those names, there now, stay.
    fwtest::writeFile(there / room, "the user's room");
    fwtest::writeFile(temps[0], "the user's");
    EXPECT_EQ(fw::platform::RemoveAbandonedReplacements(there), 0);
    EXPECT_EQ(fw::platform::RemoveOwnFile(there / room), 0);
    EXPECT_EQ(fwtest::readFile(there / room), "the user's room");
    EXPECT_EQ(fwtest::readFile(temps[0]), "the user's");
    fs::remove_all(parent / "renamed");
    fs::remove_all(parent / "moved");
    fs::remove_all(copy);
  }
}

// Every path length saves or is refused before anything changes, with what to do: the longest
// path whose new file beside it the system takes is written, one longer is refused and its old
// file (or nothing) stays; a name longer than the system takes is refused by its name.
TEST(Platform, EveryPathLengthSavesOrIsRefusedWithWhatToDo) {
  namespace fs = std::filesystem;
  fwtest::TempDir dir;
  fs::path deep = dir.path();
  // A folder whose path leaves about a hundred characters for the name.
  const std::size_t folderLength = PATH_MAX - 1 - 16 - 100;
  while (deep.string().size() + 201 < folderLength) deep /= std::string(200, 'd');
  deep /= std::string(folderLength - deep.string().size() - 1, 'e');
  fs::create_directories(deep);
  const auto at = [&](std::size_t length) {
    return deep / std::string(length - deep.string().size() - 1, 'f');
  };
  // The new file beside the target is ".fenwix5~<name>.XXXXXX": 16 characters longer.
  const std::size_t longest = PATH_MAX - 1 - 16;
  for (const std::size_t length : {longest - 1, longest, longest + 1, std::size_t(PATH_MAX - 1)}) {
    SCOPED_TRACE(length);
    const fs::path target = at(length);
    ASSERT_EQ(target.string().size(), length);
    const bool fits = length <= longest;
    const fw::platform::WriteFailure failure =
        fw::platform::ReplaceFileContents(target, "the new bytes");
    EXPECT_EQ(!failure, fits) << failure.message();
    if (fits) {
      EXPECT_EQ(fwtest::readFile(target), "the new bytes");
      // Written again over itself: the old bytes replaced.
      EXPECT_FALSE(fw::platform::ReplaceFileContents(target, "again"));
      EXPECT_EQ(fwtest::readFile(target), "again");
    } else {
      EXPECT_NE(failure.message().find("Choose a folder with a shorter path, or a shorter name."),
                std::string::npos)
          << failure.message();
    }
  }
  std::size_t left = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(deep)) ++left;
  EXPECT_EQ(left, 2u);  // the two saved: nothing hidden stays

  const fs::path longName = dir / std::string(NAME_MAX + 1, 'n');
  const fw::platform::WriteFailure named = fw::platform::ReplaceFileContents(longName, "x");
  ASSERT_TRUE(named);
  EXPECT_NE(
      named.message().find("its name is too long for the disk that holds " + dir.path().string() +
                           " (256 characters, at most 255). Choose a shorter name."),
      std::string::npos)
      << named.message();
  EXPECT_EQ(entries(dir.path()), 1u);  // the deep folder alone
}

// The notes of the user's record that can prove nothing any more go, whichever folder they name:
// those of an entry gone from a folder that is there, and those of a folder gone from the disk
// the note records, mounted now, since a sweep first found it gone a day ago or more (the notes
// of its identity with them), or a month ago for a note that records no disk, however old the
// note. A folder gone for less than a day may have been renamed, with the program's hidden files
// in it: its notes stay, also when they were written a week before (a kept folder noted long
// before its folder was renamed), as do those of a disk not mounted now. A folder found there
// again counts afresh once it goes. The sweeps' clock is given: each case's folder goes just
// before the sweep at the moment its row names, and the last sweep is the one at `now`.
TEST(Platform, NotesThatCanProveNothingGoWhicheverFolderTheyName) {
  namespace fs = std::filesystem;
  fwtest::TempDir parent, state;
  const fwtest::ScopedEnv ownRecord{{"XDG_STATE_HOME", state.path().c_str()}};
  const fs::path record = fw::platform::OwnRecordFolder();
  const auto naming = [&record](const fs::path& dir) {
    std::vector<fs::path> notes;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(record, ec))
      if (fwtest::readFile(e.path()).find(dir.string() + "/") != std::string::npos)
        notes.push_back(e.path());
    return notes;
  };
  const std::int64_t now = std::time(nullptr);
  const auto date = [&naming, now](const fs::path& dir, std::int64_t ago) {
    const timespec when[2] = {{now - ago, 0}, {now - ago, 0}};
    for (const fs::path& note : naming(dir)) ::utimensat(AT_FDCWD, note.c_str(), when, 0);
  };
  constexpr std::int64_t kDay = fw::platform::kStaleNoteAge;
  constexpr std::int64_t kWeek = 7 * kDay;
  constexpr std::int64_t kMonth = fw::platform::kUnplacedNoteAge;
  const std::string notMounted = std::to_string(::makedev(4095, 255));  // no disk's number
  struct Case {
    const char* folder;
    bool folderStays, keptStays;  // the kept folder there until its folder goes, or gone before
    const char* tag;  // the note's own, for a note made without its folder; null: a kept folder
    std::int64_t written;  // seconds before `now`
    std::int64_t goneFor;  // seconds before `now` the folder goes, a sweep just after
    bool notesGo;
  };
  const Case cases[] = {
      {"found gone a day ago", false, true, nullptr, kDay + 120, kDay + 60, true},
      {"found gone within the day", false, true, nullptr, kDay, kDay - 60, false},
      {"written a week ago, found gone a minute ago", false, true, nullptr, kWeek, 60, false},
      {"written a week ago, found gone now", false, true, nullptr, kWeek, 0, false},
      {"there without its kept folder, a minute ago", true, false, nullptr, 60, 0, true},
      {"there without its kept folder, just now", true, false, nullptr, 0, 0, false},
      {"there with its kept folder", true, true, nullptr, kDay + 60, 0, false},
      {"gone, on a disk not mounted now", false, false, "not mounted", kMonth + 120, kMonth + 60,
       false},
      {"gone, its disk not recorded", false, false, "", kMonth, kMonth - 60, false},
      {"found gone a month ago, its disk not recorded", false, false, "", kMonth + 120, kMonth + 60,
       true},
  };
  std::set<std::int64_t, std::greater<>> sweeps;
  for (const Case& c : cases) {
    const fs::path dir = parent / c.folder;
    fs::create_directory(dir);
    if (c.tag == nullptr) {
      const fs::path kept = fw::platform::MakeNotedFolder(dir, ".fenwix5-kept.");
      ASSERT_FALSE(kept.empty()) << c.folder;
      if (!c.keptStays) fs::remove(kept);
    } else {
      const std::string tag = std::string(c.tag).empty() ? "" : "@" + notMounted + ":12:1.0";
      ASSERT_EQ(fw::platform::NoteOwn(dir / ".fenwix5-kept.Ab12Cd", tag), 0) << c.folder;
    }
    date(dir, c.written);
    ASSERT_FALSE(naming(dir).empty()) << c.folder;
    sweeps.insert(c.goneFor);
  }
  for (const std::int64_t at : sweeps) {
    for (const Case& c : cases)
      if (!c.folderStays && c.goneFor == at) fs::remove_all(parent / c.folder);
    SweepWholeRecord(now - at);
  }
  for (const Case& c : cases) EXPECT_EQ(naming(parent / c.folder).empty(), c.notesGo) << c.folder;
  // What stays still proves what it did.
  for (const auto& e : fs::directory_iterator(parent / "there with its kept folder"))
    EXPECT_TRUE(fw::platform::IsNotedOwn(e.path()));
  // The kept folder of a folder renamed a week after it was made, renamed back within the day:
  // a run there finds it proved, and what a sweep noted of its going is forgotten.
  {
    const fs::path dir = parent / "renamed back";
    fs::create_directory(dir);
    const fs::path kept = fw::platform::MakeNotedFolder(dir, ".fenwix5-kept.");
    ASSERT_FALSE(kept.empty());
    date(dir, kWeek);
    fs::rename(dir, parent / "away");
    SweepWholeRecord(now);
    fs::rename(parent / "away", dir);
    SweepWholeRecord(now + kDay - 60);
    EXPECT_TRUE(fw::platform::IsNotedOwn(kept));
    // Gone again: counted from the sweep that finds it gone this time.
    fs::rename(dir, parent / "away");
    SweepWholeRecord(now + kDay + 60);
    EXPECT_FALSE(naming(dir).empty());
    SweepWholeRecord(now + 2 * kDay + 120);
    EXPECT_EQ(naming(dir), std::vector<fs::path>{});
    // What it noted of the folders found gone goes with their notes.
    for (const Case& c : cases)
      EXPECT_TRUE(!c.notesGo || naming(parent / c.folder).empty()) << c.folder;
  }

  // More notes than one sweep reads: each sweep removes no more than it reads, and reads on from
  // where the one before stopped, so that the sweeps that read the record once remove every note
  // of a path gone, and those that read it once more the notes of their identities (a note of an
  // identity read before the note of its path went stands until it is read again).
  const fs::path many = parent / "many";
  fs::create_directory(many);
  for (std::size_t i = 0; i < 3 * fw::platform::kNotesSweptAtOnce; ++i)
    ASSERT_FALSE(fw::platform::MakeNotedFolder(many, ".fenwix5-kept.").empty());
  for (const auto& e : fs::directory_iterator(many)) fs::remove(e.path());
  date(many, 60);
  const auto pathNotes = [&naming, &many] {
    std::vector<fs::path> notes = naming(many);
    std::erase_if(notes,
                  [](const fs::path& note) { return fwtest::readFile(note).starts_with('#'); });
    return notes;
  };
  ASSERT_GT(pathNotes().size(), 2 * fw::platform::kNotesSweptAtOnce);
  const std::size_t inRecord = OwnNoteCount();
  for (int twice = 0; twice < 2; ++twice) {
    for (std::size_t read = 0; read < inRecord; read += fw::platform::kNotesSweptAtOnce)
      EXPECT_LE(static_cast<std::size_t>(fw::platform::SweepStaleNotes(now)),
                fw::platform::kNotesSweptAtOnce);
    EXPECT_EQ(pathNotes(), std::vector<fs::path>{});
  }
  EXPECT_EQ(naming(many), std::vector<fs::path>{});
}

// The notes of paths an earlier version kept, each named by the hash of its key alone (the name
// the note of a path now has less the hash of its folder before it): still read where no note
// stands at the name of its own, and gone with a forget; a note written since stands for it, and
// it goes; and one of an entry gone goes with the sweeps of every folder's notes.
TEST(Platform, NotesOfPathsAnEarlierVersionNamedByTheirKeyAreStillReadAndSwept) {
  namespace fs = std::filesystem;
  fwtest::TempDir parent, state;
  const fwtest::ScopedEnv ownRecord{{"XDG_STATE_HOME", state.path().c_str()}};
  const fs::path record = fw::platform::OwnRecordFolder();
  const auto naming = [&record](const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(record))
      if (fwtest::readFile(e.path()).find(dir.string() + "/") != std::string::npos)
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  // A kept folder in `dir`, the note of its path named as an earlier version named it; the name
  // of its own.
  const auto keptAsEarlier = [&](const char* dir) {
    fs::create_directory(parent / dir);
    const fs::path kept = fw::platform::MakeNotedFolder(parent / dir, ".fenwix5-kept.");
    std::vector<std::string> own = naming(parent / dir);
    std::erase_if(own, [](const std::string& name) { return name.size() != 25 || name[8] != '-'; });
    EXPECT_EQ(own.size(), 1u) << dir;
    if (own.size() != 1) return std::pair{kept, fs::path()};
    fs::rename(record / own[0], record / own[0].substr(9));
    return std::pair{kept, record / own[0]};
  };
  const auto [a, aNote] = keptAsEarlier("a");
  ASSERT_FALSE(a.empty());
  EXPECT_TRUE(fw::platform::IsNotedOwn(a));
  EXPECT_EQ(fw::platform::ForgetOwn(a), 0);
  EXPECT_EQ(naming(parent / "a"), std::vector<std::string>{});

  const auto [b, bNote] = keptAsEarlier("b");
  ASSERT_FALSE(bNote.empty());
  ASSERT_EQ(fw::platform::NoteOwn(b, "aside"), 0);
  EXPECT_EQ(fw::platform::NotedTag(b), "aside");
  EXPECT_TRUE(fs::exists(bNote));
  // The earlier version's note of b stays beside the new one until the sweep of every folder's
  // notes: a kill between two removals could otherwise leave one only such a sweep finds.

  const auto [c, cNote] = keptAsEarlier("c");
  fs::remove(c);
  SweepWholeRecord(std::time(nullptr) + 60);
  EXPECT_EQ(naming(parent / "c"), std::vector<std::string>{});
  EXPECT_TRUE(fw::platform::IsNotedOwn(b, "aside"));
  EXPECT_FALSE(fs::exists(record / bNote.filename().string().substr(9)))
      << "the earlier version's note of b stayed beside its own";
}

// A note read once is known without reading it again only while its file is the very one read,
// unchanged: one another process writes anew (renamed over it, or rewritten in place), with a
// tag of the same length, is read again, and one removed proves nothing.
TEST(Platform, ANoteAnotherProcessChangesIsReadAgain) {
  namespace fs = std::filesystem;
  fwtest::TempDir dir;
  const fs::path kept = dir / ".fenwix5-kept.Ab12Cd";
  ASSERT_EQ(fw::platform::NoteOwn(kept, "12 34"), 0);
  fs::path note;
  std::string key;
  for (const auto& e : fs::directory_iterator(fw::platform::OwnRecordFolder())) {
    const std::string text = fwtest::readFile(e.path());
    if (text.find(kept.filename().string() + "\n") != std::string::npos &&
        text.find(dir.path().filename().string()) != std::string::npos) {
      note = e.path();
      key = text.substr(0, text.find('\n') + 1);
    }
  }
  ASSERT_FALSE(note.empty());
  // A note left by a run before, as the notes of other folders are.
  std::this_thread::sleep_for(std::chrono::seconds(fw::platform::kSettledNoteAge + 1));
  EXPECT_EQ(fw::platform::NotedTag(kept), "12 34");
  EXPECT_EQ(fw::platform::NotedTag(kept), "12 34");
  const fs::path written = note.string() + ".Xy12Zw";
  fwtest::writeFile(written, key + "56 78");
  fs::rename(written, note);
  EXPECT_EQ(fw::platform::NotedTag(kept), "56 78");
  std::this_thread::sleep_for(std::chrono::seconds(fw::platform::kSettledNoteAge + 1));
  EXPECT_EQ(fw::platform::NotedTag(kept), "56 78");
  {
    std::ofstream inPlace(note, std::ios::binary | std::ios::in | std::ios::out);
    inPlace.seekp(static_cast<std::streamoff>(key.size()));
    inPlace << "90 12";
  }
  EXPECT_EQ(fw::platform::NotedTag(kept), "90 12");
  fs::remove(note);
  EXPECT_EQ(fw::platform::NotedTag(kept), std::nullopt);
  EXPECT_FALSE(fw::platform::IsNotedOwn(kept, "90 12"));
}

// A note being written has no lock for a moment after it is made, before its writer takes it
// (two runs at once in two folders: one's sweep met the other's new note then, and that run was
// refused, "no hidden folder could be made"). Such a file, unlocked and just written, stays
// through the sweeps of one folder and of every folder; one a killed writer left a minute ago
// goes, and a locked one stays however old.
TEST(Platform, ANoteBeingWrittenIsNotTakenForOneAKilledWriterLeft) {
  namespace fs = std::filesystem;
  fwtest::TempDir dir, state;
  const fwtest::ScopedEnv ownRecord{{"XDG_STATE_HOME", state.path().c_str()}};
  const fs::path kept = dir / ".fenwix5-kept.Ab12Cd";
  ASSERT_EQ(fw::platform::NoteOwn(kept, "12 34"), 0);
  fs::create_directory(kept);
  const fs::path record = fw::platform::OwnRecordFolder();
  std::vector<fs::path> notes;
  for (const auto& e : fs::directory_iterator(record)) notes.push_back(e.path());
  ASSERT_EQ(notes.size(), 1u);
  const std::string key = fwtest::readFile(notes[0]).substr(0, kept.string().size() + 1);
  const std::int64_t now = std::time(nullptr);
  const auto beside = [&](const char* tail, std::int64_t writtenAt) {
    const fs::path file = notes[0].string() + tail;
    fwtest::writeFile(file, key);
    const timespec when[2] = {{writtenAt, 0}, {writtenAt, 0}};
    EXPECT_EQ(::utimensat(AT_FDCWD, file.c_str(), when, 0), 0);
    return file;
  };
  struct Sweep {
    const char* name;
    std::function<void(std::int64_t at)> run;
  };
  const Sweep sweeps[] = {
      {"of the folder", [&](std::int64_t) { fw::platform::SweepOwnNotes(dir.path()); }},
      {"of every folder", [&](std::int64_t at) { fw::platform::SweepStaleNotes(at); }},
  };
  for (const Sweep& sweep : sweeps) {
    SCOPED_TRACE(sweep.name);
    // The time the sweep reads: the clock's, or the one it is given.
    const std::int64_t at = sweep.name == sweeps[0].name ? now : now + 3600;
    const fs::path justMade = beside(".Nw12Ab", at);
    const fs::path left = beside(".Kd34Ef", at - 60);
    const fs::path held = beside(".Hd56Gh", at - 3600);
    const int fd = ::open(held.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct flock lk {};
    lk.l_type = F_WRLCK;
    lk.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lk), 0);
    sweep.run(at);
    EXPECT_TRUE(fs::exists(justMade));
    EXPECT_FALSE(fs::exists(left));
    EXPECT_TRUE(fs::exists(held));
    ::close(fd);
    fs::remove(justMade);
    fs::remove(held);
    EXPECT_EQ(fw::platform::NotedTag(kept), "12 34");
  }
}

// A note proves a path the program's own only at that path, with the tag it was made with.
TEST(Platform, ANoteProvesOnlyThePathItNames) {
  namespace fs = std::filesystem;
  fwtest::TempDir dir, other;
  const fs::path kept = dir / ".fenwix5-kept.Ab12Cd";
  EXPECT_FALSE(fw::platform::IsNotedOwn(kept));
  ASSERT_EQ(fw::platform::NoteOwn(kept, "12 34"), 0);
  EXPECT_TRUE(fw::platform::IsNotedOwn(kept, "12 34"));
  EXPECT_FALSE(fw::platform::IsNotedOwn(kept));
  EXPECT_EQ(fw::platform::NotedTag(kept), "12 34");
  EXPECT_FALSE(fw::platform::IsNotedOwn(other / kept.filename(), "12 34"));
  // Reached through a link to its folder, it is the same path.
  fs::create_directory_symlink(dir.path(), other / "link");
  EXPECT_TRUE(fw::platform::IsNotedOwn(other / "link" / kept.filename(), "12 34"));
  ASSERT_EQ(fw::platform::ForgetOwn(kept), 0);
  EXPECT_FALSE(fw::platform::NotedTag(kept));

  const fs::path made = fw::platform::MakeNotedFolder(dir.path(), ".fenwix5-kept.");
  ASSERT_FALSE(made.empty());
  EXPECT_TRUE(fs::is_directory(made));
  EXPECT_TRUE(fw::platform::IsNotedOwn(made));
  fs::copy(made, other / made.filename());
  EXPECT_FALSE(fw::platform::IsNotedOwn(other / made.filename()));
  EXPECT_EQ(fw::platform::ForgetOwn(made), 0);
}

TEST(Platform, CopiesAndAppends) {
  fwtest::TempDir dir;
  const auto source = dir / "source", target = dir / "target";
  fwtest::writeFile(source, "");
  fwtest::writeFile(target, "previous");
  ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
  const timespec when[2] = {{1000, 5}, {1'600'000'000, 123456789}};
  ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), when, 0), 0);
  // An empty source copies to an empty file with the source's date and the target's mode.
  ASSERT_FALSE(fw::platform::CopyFileReplacing(source, target));
  EXPECT_EQ(fwtest::readFile(target), "");
  EXPECT_EQ(fw::platform::FileTime(target), fw::platform::FileTime(source));
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  // Larger than the copy buffer, byte for byte.
  std::string big(200000, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 % 251);
  fwtest::writeFile(source, big);
  ASSERT_FALSE(fw::platform::CopyFileReplacing(source, target));
  EXPECT_EQ(fwtest::readFile(target), big);
  const auto noSource = fw::platform::CopyFileReplacing(dir / "none", target);
  EXPECT_EQ(noSource.step, fw::platform::WriteFailure::Step::Read);
  EXPECT_EQ(noSource.file, dir / "none");
  EXPECT_EQ(fwtest::readFile(target), big);

  fwtest::writeFile(target, "head ");
  ASSERT_FALSE(fw::platform::AppendReplacing(target, "tail"));
  EXPECT_EQ(fwtest::readFile(target), "head tail");
  {
    fwtest::WriteLimit full(7);
    EXPECT_TRUE(fw::platform::AppendReplacing(target, "more").noSpace());
  }
  EXPECT_EQ(fwtest::readFile(target), "head tail");
  EXPECT_EQ(fw::platform::AppendReplacing(dir / "none", "x").step,
            fw::platform::WriteFailure::Step::Read);
  EXPECT_EQ(entries(dir.path()), 2u);
}

// A file with old dates to copy over a file of other bytes: the pair the time-setting tests
// copy, whose copy must end with the source's dates.
namespace {
void dateCopyPair(const std::filesystem::path& source, const std::filesystem::path& target) {
  fwtest::writeFile(source, "new bytes");
  fwtest::writeFile(target, "old bytes");
  const timespec when[2] = {{1000, 5}, {1'600'000'000, 123456789}};
  ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), when, 0), 0);
}
}  // namespace

// A disk that keeps no modes (FAT or exFAT through FUSE answers a mode change with ENOSYS, other
// disks with EPERM or ENOTSUP) takes every write, and one that ignores a time change leaving a
// time out still gets the copy's date: both times are given. Any other refusal stays a fault.
TEST(Platform, ADiskThatKeepsNoModesOrIgnoresATimeLeftOutTakesEveryWrite) {
  struct Case {
    const char* error;
    bool written;
  };
  for (const Case c : {Case{"ENOSYS", true}, Case{"EPERM", true}, Case{"ENOTSUP", true},
                       Case{"EIO", false}, Case{"EROFS", false}}) {
    SCOPED_TRACE(c.error);
    fwtest::TempDir dir;
    const auto source = dir / "source", target = dir / "target";
    ASSERT_NO_FATAL_FAILURE(dateCopyPair(source, target));
    ::setenv(fw::platform::kModelessDiskVariable, c.error, 1);
    const fw::platform::WriteFailure copied = fw::platform::CopyFileReplacing(source, target);
    const fw::platform::WriteFailure replaced =
        fw::platform::ReplaceFileContents(dir / "options", "5.0\r\n");
    ::unsetenv(fw::platform::kModelessDiskVariable);
    EXPECT_EQ(!copied, c.written) << copied.message();
    EXPECT_EQ(!replaced, c.written) << replaced.message();
    EXPECT_EQ(fwtest::readFile(target), c.written ? "new bytes" : "old bytes");
    if (c.written) {
      EXPECT_EQ(fw::platform::FileTime(target), fw::platform::FileTime(source));
    }
    EXPECT_EQ(entries(dir.path()), c.written ? 3u : 2u);
  }
}

// A disk or share that refuses to set a file's times takes the write where the refusal only
// says that it keeps no times of ours (ENOSYS through FUSE, EPERM or EACCES on a share owned by
// another user, EINVAL for a date it cannot hold, ENOTSUP): the file keeps the time the disk
// gave it. A failing disk (EIO) or one that takes no writes (EROFS) refuses it, the old file
// as it was and that very error named.
TEST(Platform, ADiskThatRefusesToSetTimesTakesTheWriteOnlyWhenItKeepsNone) {
  struct Case {
    const char* name;
    int error;
    bool written;
  };
  for (const Case c :
       {Case{"ENOSYS", ENOSYS, true}, Case{"EPERM", EPERM, true}, Case{"EACCES", EACCES, true},
        Case{"EINVAL", EINVAL, true}, Case{"ENOTSUP", ENOTSUP, true}, Case{"EIO", EIO, false},
        Case{"EROFS", EROFS, false}}) {
    SCOPED_TRACE(c.name);
    fwtest::TempDir dir;
    const auto source = dir / "source", target = dir / "target";
    ASSERT_NO_FATAL_FAILURE(dateCopyPair(source, target));
    fw::platform::WriteFailure copied;
    {
      const fwtest::ScopedEnv timeless{{fw::platform::kTimelessDiskVariable, c.name}};
      copied = fw::platform::CopyFileReplacing(source, target);
    }
    EXPECT_EQ(!copied, c.written) << copied.message();
    EXPECT_EQ(fwtest::readFile(target), c.written ? "new bytes" : "old bytes");
    EXPECT_NE(fw::platform::FileTime(target), fw::platform::FileTime(source));
    if (!c.written) {
      EXPECT_EQ(copied.code, std::error_code(c.error, std::generic_category()));
    }
    EXPECT_EQ(entries(dir.path()), 2u);  // no new file left beside it
  }
}

TEST(Platform, AvailableMemoryBeyond4GiB) {
  EXPECT_EQ(
      fw::platform::AvailableMemoryFromMeminfo(
          "MemTotal:       67108864 kB\nMemFree:         1000 kB\nMemAvailable:    8388608 kB\n"),
      8'589'934'592u);
  EXPECT_EQ(fw::platform::AvailableMemoryFromMeminfo(
                "MemTotal: 9 kB\nMemFree: 4194304 kB\nBuffers: 1024 kB\nCached: 1048576 kB\n"),
            (4194304u + 1024u + 1048576u) * 1024ull);
  EXPECT_FALSE(fw::platform::AvailableMemoryFromMeminfo("SwapTotal: 5 kB\n"));
  EXPECT_GT(fw::platform::AvailableMemory(), 0u);
}

}  // namespace

// A disk mounted read-only: whatever is written there, an existing file or a new one, the
// message says the disk is read-only (not the file, nor the folder's permissions).
TEST(Platform, AReadOnlyDiskIsNamedAsTheDisk) {
  namespace fs = std::filesystem;
  fwtest::TempDir dir;
  fwtest::SmallDisk disk(dir / "stick");
  if (!disk) GTEST_SKIP() << "no small disk can be mounted here";
  const fs::path stick = dir / "stick";
  fwtest::writeFile(stick / "RESULT.TXT", "old");
  if (::mount(nullptr, stick.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
    GTEST_SKIP() << "the disk cannot be made read-only here";
  const std::string erofs = std::make_error_code(std::errc::read_only_file_system).message();
  for (const char* name : {"RESULT.TXT", "GRAPHROW.GPH"}) {
    const fw::platform::WriteFailure f = fw::platform::ReplaceFileContents(stick / name, "new");
    EXPECT_EQ(f.message(), "Could not write " + (stick / name).string() +
                               ": the disk that holds its folder " + stick.string() +
                               " is read-only (" + erofs + ")")
        << name;
  }
  EXPECT_EQ(fwtest::readFile(stick / "RESULT.TXT"), "old");
}

// Targets nobody may write, root included (the immutable attribute): a file in a folder
// that takes no new file names the folder that must be writable; a file that may not be
// changed says it is read-only. Nothing of the old file changes.
TEST(Platform, ARealReadOnlyTargetOrFolderIsNamedInTheMessage) {
  namespace fs = std::filesystem;
  fwtest::TempDir dir;
  const fs::path locked = dir / "locked", open = dir / "open";
  fs::create_directory(locked);
  fs::create_directory(open);
  fwtest::writeFile(locked / "DIST.WK1", "old");
  fwtest::writeFile(open / "CONFIG1.GPH", "old");
  const std::string eperm = std::make_error_code(std::errc::operation_not_permitted).message();
  fwtest::Immutable folder(locked);
  fwtest::Immutable file(open / "CONFIG1.GPH");
  if (!folder || !file) GTEST_SKIP() << "the immutable attribute cannot be set here";
  struct Case {
    fs::path target;
    std::string want;
  };
  const Case cases[] = {
      {locked / "export.txt", "Could not write " + (locked / "export.txt").string() +
                                  ": its folder " + locked.string() + " must be writable (" +
                                  eperm + ")"},
      {locked / "DIST.WK1", "Could not write " + (locked / "DIST.WK1").string() + ": its folder " +
                                locked.string() + " must be writable (" + eperm + ")"},
      {open / "CONFIG1.GPH", "Could not write " + (open / "CONFIG1.GPH").string() +
                                 ": the file is read-only (" + eperm + ")"},
  };
  for (const Case& c : cases) {
    const fw::platform::WriteFailure f = fw::platform::ReplaceFileContents(c.target, "new");
    EXPECT_EQ(f.message(), c.want) << c.target;
  }
  EXPECT_EQ(fwtest::readFile(locked / "DIST.WK1"), "old");
  EXPECT_EQ(fwtest::readFile(open / "CONFIG1.GPH"), "old");
  EXPECT_FALSE(fs::exists(locked / "export.txt"));
  EXPECT_EQ(entries(open), 1u);  // no temporary file left
}
