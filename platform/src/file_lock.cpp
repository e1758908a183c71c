// The advisory file lock (see file_lock.h).
#include "fenwix/platform/file_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <utility>

namespace fw::platform {

namespace {

using Key = std::pair<unsigned long long, unsigned long long>;  // device, inode

// The files this process holds, by identity, so that two holders in one process
// exclude each other whatever kind of lock the kernel gives.
std::mutex& registryMutex() {
  static std::mutex m;
  return m;
}

std::set<Key>& registry() {
  static std::set<Key> held;
  return held;
}

// The same files by the path they were taken at.
std::map<std::string, Key>& heldPaths() {
  static std::map<std::string, Key> held;
  return held;
}

std::string absoluteSpelling(const std::filesystem::path& file) {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::absolute(file, ec);
  return ec ? std::string() : p.lexically_normal().string();
}

}  // namespace

FileLock::FileLock(const std::filesystem::path& file) {
  // No truncation and no writes: an existing file keeps its bytes. Not inherited by
  // programs the holder starts, and never through a planted symbolic link.
  fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
    errno_ = errno;
    error_ = std::error_code(errno_, std::generic_category()).message();
    state_ = State::Failed;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    return;
  }
  dev_ = st.st_dev;
  ino_ = st.st_ino;

  std::lock_guard<std::mutex> guard(registryMutex());
  if (!registry().insert({dev_, ino_}).second) {
    ::close(fd_);
    fd_ = -1;
    state_ = State::Busy;
    return;
  }
  struct flock lk {};
  lk.l_type = F_WRLCK;
  lk.l_whence = SEEK_SET;  // l_start 0, l_len 0: the whole file
  int rc = ::fcntl(fd_, F_OFD_SETLK, &lk);
  if (rc != 0 && errno == EINVAL) rc = ::fcntl(fd_, F_SETLK, &lk);  // a kernel without OFD locks
  if (rc != 0 && (errno == EAGAIN || errno == EACCES)) {
    registry().erase({dev_, ino_});
    ::close(fd_);
    fd_ = -1;
    state_ = State::Busy;
    return;
  }
  // rc != 0 otherwise: the file system keeps no locks (ENOLCK, EOPNOTSUPP); the
  // registry still keeps this process's holders apart.
  acrossProcesses_ = rc == 0;
  state_ = State::Held;
  path_ = absoluteSpelling(file);
  if (!path_.empty()) heldPaths()[path_] = {dev_, ino_};
}

bool FileLock::Displaced(const std::filesystem::path& file) {
  const std::string path = absoluteSpelling(file);
  Key held;
  {
    std::lock_guard<std::mutex> guard(registryMutex());
    const auto it = heldPaths().find(path);
    if (path.empty() || it == heldPaths().end()) return false;
    held = it->second;
  }
  struct stat st {};
  return ::lstat(path.c_str(), &st) != 0 || Key{static_cast<unsigned long long>(st.st_dev),
                                                static_cast<unsigned long long>(st.st_ino)} != held;
}

FileLock::~FileLock() { release(); }

FileLock::FileLock(FileLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      dev_(other.dev_),
      ino_(other.ino_),
      state_(std::exchange(other.state_, State::Free)),
      acrossProcesses_(std::exchange(other.acrossProcesses_, false)),
      error_(std::move(other.error_)),
      errno_(other.errno_) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    dev_ = other.dev_;
    ino_ = other.ino_;
    state_ = std::exchange(other.state_, State::Free);
    acrossProcesses_ = std::exchange(other.acrossProcesses_, false);
    error_ = std::move(other.error_);
    errno_ = other.errno_;
  }
  return *this;
}

void FileLock::release() {
  if (state_ == State::Held) {
    std::lock_guard<std::mutex> guard(registryMutex());
    ::close(fd_);  // drops the lock; the file stays
    registry().erase({dev_, ino_});
    if (const auto it = heldPaths().find(path_);
        it != heldPaths().end() && it->second == Key{dev_, ino_})
      heldPaths().erase(it);
  }
  path_.clear();
  fd_ = -1;
  state_ = State::Free;
  acrossProcesses_ = false;
}

}  // namespace fw::platform
