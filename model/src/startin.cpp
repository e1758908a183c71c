// The working-folder probe.
#include "fenwix/model/startin.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "fenwix/platform/file_lock.h"
#include "fenwix/platform/files.h"
#include "fenwix/workfiles.h"

namespace fw::model {

std::string WithTrailingSlash(std::string_view folder) {
  std::string f(folder);
  if (f.empty() || f.back() != '/') f += '/';
  return f;
}

namespace {

constexpr std::chrono::milliseconds kHoldPoll{2};

bool lockFileThere(const std::filesystem::path& folder) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(folder / files::kProgramLock, ec));
}

}  // namespace

ProgramHold ProgramHoldOf(const std::filesystem::path& folder,
                          const std::function<void()>& looked) {
  const auto until = std::chrono::steady_clock::now() + kHoldSettle;
  for (bool first = true;; first = false) {
    if (!platform::FileLock::FolderHeld(folder)) return ProgramHold::None;
    if (lockFileThere(folder)) return ProgramHold::LockFile;
    if (!first && std::chrono::steady_clock::now() >= until) return ProgramHold::Removed;
    if (looked) looked();
    std::this_thread::sleep_for(kHoldPoll);
  }
}

platform::FileLock TakeProgramLock(const std::filesystem::path& folder,
                                   const std::function<void()>& looked) {
  const auto until = std::chrono::steady_clock::now() + kHoldSettle;
  for (bool first = true;; first = false) {
    // A lock file made anew is the program's own, so that whoever holds the folder after a
    // holder killed with it there may remove it (a file of the user's at the name never).
    platform::FileLock lock(folder / files::kProgramLock, platform::FileLock::Hold::FileAndFolder,
                            platform::FileLock::Make::Own);
    if (lock.state() != platform::FileLock::State::Busy || lockFileThere(folder) ||
        (!first && std::chrono::steady_clock::now() >= until))
      return lock;
    if (looked) looked();
    std::this_thread::sleep_for(kHoldPoll);
  }
}

bool OwnsProgramLockFile(const platform::FileLock& lock, const std::filesystem::path& folder) {
  return lock && (lock.madeFile() || platform::IsMarkedOwn(folder / files::kProgramLock));
}

void RemoveProgramLockFile(const std::filesystem::path& folder) {
  const std::filesystem::path file = folder / files::kProgramLock;
  // Its notes go with it (proved once, by the removal itself); one this holder made but could not
  // mark goes all the same.
  static_cast<void>(platform::RemoveOwnFile(file));
  if (platform::StampOf(file).present) static_cast<void>(platform::RemoveFile(file));
}

platform::FileLock TakeRunLock(const std::filesystem::path& folder) {
  return platform::FileLock(folder / files::kRunLock, platform::FileLock::Hold::File,
                            platform::FileLock::Make::Own);
}

namespace {

std::atomic<int> gRunsUnderWay{0};

}  // namespace

RunUnderWay::RunUnderWay() { ++gRunsUnderWay; }
RunUnderWay::~RunUnderWay() { --gRunsUnderWay; }
bool RunUnderWay::Now() { return gRunsUnderWay.load() > 0; }

namespace {

// Every one of them alive, the newest last: read at the program's end (exit, or a signal taken
// in its loop).
std::mutex gAliveMutex;
std::vector<FolderLockFiles*>& Alive() {
  static auto* alive = new std::vector<FolderLockFiles*>;  // outlives every exit handler
  return *alive;
}

}  // namespace

FolderLockFiles::FolderLockFiles(const platform::FileLock& lock, std::filesystem::path folder)
    : lock_(lock),
      folder_(std::move(folder)),
      ownsProgramLock_(OwnsProgramLockFile(lock, folder_)) {
  const std::lock_guard<std::mutex> hold(gAliveMutex);
  Alive().push_back(this);
}

FolderLockFiles::~FolderLockFiles() {
  {
    const std::lock_guard<std::mutex> hold(gAliveMutex);
    std::erase(Alive(), this);
  }
  LetGo(true);
}

FolderLockFiles* FolderLockFiles::Current() {
  const std::lock_guard<std::mutex> hold(gAliveMutex);
  return Alive().empty() ? nullptr : Alive().back();
}

void FolderLockFiles::LetGo(bool sweepNotes) {
  if (letGo_ || !lock_) return;
  letGo_ = true;
  // The run lock first, while the folder is still held: no run of another program can start
  // there meanwhile, and a run of this one holds it (the file then stays).
  const std::filesystem::path run = folder_ / files::kRunLock;
  std::error_code ec;
  if (std::filesystem::exists(std::filesystem::symlink_status(run, ec))) {
    // Held by another holder of this process: a run of this process (the folder is this
    // holder's, so no other program's), whose end is cut off at a message once its set stands or
    // the one before is back. One another process holds stays theirs.
    const platform::FileLock held(run);
    if (held ||
        (held.state() == platform::FileLock::State::Busy && platform::FileLock::HeldHere(run) &&
         !RunUnderWay::Now() && !platform::FileLock::Displaced(folder_ / files::kProgramLock)))
      static_cast<void>(platform::RemoveOwnFile(run));
  }
  if (ownsProgramLock_) RemoveProgramLockFile(folder_);
  // The notes of the program's files in folders since removed (a day's temporary folders) would
  // pile up in the user's record, which no run there will ever sweep.
  if (sweepNotes) static_cast<void>(platform::SweepStaleNotes());
}

void LetTheWorkingFolderGoNow() {
  if (FolderLockFiles* current = FolderLockFiles::Current()) current->LetGo(false);
}

StartInStatus TestStartInFolder(std::string_view folder) {
  StartInStatus st;
  namespace fs = std::filesystem;
  const std::string dir = WithTrailingSlash(folder);
  std::error_code ec;
  if (!fs::is_directory(fs::path(dir), ec)) return st;
  st.StartInExists = true;
  const std::string probe = dir + files::kWriteProbe;
  // O_EXCL: the probe never opens through a link or someone else's file.
  auto create = [&] {
    return ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  };
  std::string made = probe;
  int fd = create();
  if (fd < 0 && errno == EEXIST) {
    // A probe left behind by a run that ended abruptly (an empty file) is replaced once;
    // a file of that name with something in it is the user's and stays: the probe then
    // takes a name of its own beside it.
    struct stat st0 {};
    if (::lstat(probe.c_str(), &st0) == 0 && S_ISREG(st0.st_mode) && st0.st_size == 0 &&
        platform::RemoveFile(probe) == 0) {
      fd = create();
    } else {
      std::string pattern = probe + "XXXXXX";
      fd = ::mkostemp(pattern.data(), O_CLOEXEC);
      made = pattern;
    }
  }
  if (fd < 0) return st;
  ::close(fd);
  st.StartInWritable = platform::RemoveFile(made) == 0;
  if (!st.StartInWritable) return st;
  // Taken and let go at once: the program takes it for its life once the folder is chosen.
  // A program holds the folder itself as well, so that it is found holding it also once its
  // lock file was removed; the probe makes no lock file where there is none.
  st.HeldByProgram = platform::FileLock::FolderHeld(dir);
  const fs::path lockFile = fs::path(dir) / files::kProgramLock;
  if (st.HeldByProgram || !fs::exists(fs::symlink_status(lockFile, ec))) return st;
  const platform::FileLock lock(lockFile);
  st.HeldByProgram = lock.state() == platform::FileLock::State::Busy;
  if (lock.state() == platform::FileLock::State::Failed) st.LockError = lock.error();
  return st;
}

}  // namespace fw::model
