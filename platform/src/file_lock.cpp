// The advisory file lock (see file_lock.h).
#include "fenwix/platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <utility>

#include "fenwix/platform/files.h"

namespace fw::platform {

namespace {

using Key = std::pair<unsigned long long, unsigned long long>;  // device, inode

// The files this process holds, by identity, so that two holders in one process
// exclude each other whatever kind of lock the kernel gives. These records outlive every exit
// handler: a program cut off lets its folder go from one (a lost display), however late they
// were first used.
std::mutex& registryMutex() {
  static auto* m = new std::mutex;
  return *m;
}

std::set<Key>& registry() {
  static auto* held = new std::set<Key>;
  return *held;
}

// What a held file is known by: the file, and the folder that held it when it was taken.
struct Held {
  Key file;
  Key folder;
};

// The same files by the path they were taken at, and by that path with its links resolved.
std::map<std::string, Held>& heldPaths() {
  static auto* held = new std::map<std::string, Held>;
  return *held;
}

std::string absoluteSpelling(const std::filesystem::path& file) {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::absolute(file, ec);
  return ec ? std::string() : p.lexically_normal().string();
}

// The path with every link of its folder resolved; empty when the folder cannot be found.
std::string resolvedSpelling(const std::filesystem::path& file) {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::absolute(file, ec);
  if (ec) return {};
  const std::filesystem::path folder = std::filesystem::canonical(p.parent_path(), ec);
  return ec ? std::string() : (folder / p.filename()).string();
}

std::filesystem::path folderOf(const std::filesystem::path& file) {
  const std::filesystem::path folder = file.parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

bool sameEntry(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The path of the open folder `dir` (`folder` its status), read once from its descriptor's link
// and checked to lead to that very folder; empty when it does not (the folder removed, or
// another put at its path).
std::filesystem::path pathOfHeld(int dir, const struct stat& folder) {
  const std::string link = "/proc/self/fd/" + std::to_string(dir);
  std::string path(PATH_MAX, '\0');
  const ssize_t n = ::readlink(link.c_str(), path.data(), path.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= path.size() || path.front() != '/') return {};
  path.resize(static_cast<std::size_t>(n));
  struct stat there {};
  return ::stat(path.c_str(), &there) == 0 && sameEntry(there, folder) ? path : std::string();
}

// A new file of the program's own at `name` in the open folder `dir` (platform::CreateOwnFile).
// Its notes name it by the folder's path, which is resolved once here rather than at each note
// through the descriptor's link; the file is then checked to stand in that folder, and one made
// in a folder put at the path meanwhile goes, and is made through the descriptor.
int createOwnIn(int dir, const struct stat& folder, const std::filesystem::path& name) {
  const std::filesystem::path at = pathOfHeld(dir, folder);
  if (!at.empty()) {
    const int fd = CreateOwnFile(at / name);
    struct stat made {
    }, named{};
    if (fd < 0 ||
        (::fstat(fd, &made) == 0 &&
         ::fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && sameEntry(made, named)))
      return fd;
    ::close(fd);
    static_cast<void>(RemoveOwnFile(at / name));
  }
  return CreateOwnFile(std::filesystem::path("/proc/self/fd") / std::to_string(dir) / name);
}

}  // namespace

FileLock::FileLock(const std::filesystem::path& file, Hold hold, Make make) {
  // The folder first, and the file in the folder so opened: the folder's own identity is
  // that of the folder the file was taken in, whatever becomes of the file's name later.
  const int dir = ::open(folderOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct stat folder {};
  const bool folderOpen = dir >= 0 && ::fstat(dir, &folder) == 0;
  // The folder itself before its file: a holder whose file was removed (and another made in
  // its place) still holds it, and a holder there refuses this one before anything is made in
  // the folder, the lock file among them. A folder that takes no lock leaves the file alone
  // to hold it.
  if (folderOpen && hold == Hold::FileAndFolder) {
    if (::flock(dir, LOCK_EX | LOCK_NB) == 0) {
      folderFd_ = dir;
    } else if (errno == EWOULDBLOCK) {
      ::close(dir);
      state_ = State::Busy;
      return;
    }
  }
  // No truncation and no writes: an existing file keeps its bytes. Not inherited by
  // programs the holder starts, and never through a planted symbolic link.
  constexpr int kOpen = O_RDWR | O_CLOEXEC | O_NOFOLLOW;
  if (folderOpen) {
    // Made in the folder opened, that very one.
    fd_ = make == Make::Own
              ? createOwnIn(dir, folder, file.filename())
              : ::openat(dir, file.filename().c_str(), kOpen | O_CREAT | O_EXCL, 0666);
    made_ = fd_ >= 0;
    if (fd_ < 0 && errno == EEXIST)
      fd_ = ::openat(dir, file.filename().c_str(), kOpen | O_CREAT, 0666);
  }
  if (dir >= 0 && dir != folderFd_) {
    const int error = errno;
    ::close(dir);
    errno = error;
  }
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
    errno_ = errno;
    error_ = std::error_code(errno_, std::generic_category()).message();
    state_ = State::Failed;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (folderFd_ >= 0) ::close(std::exchange(folderFd_, -1));
    return;
  }
  dev_ = st.st_dev;
  ino_ = st.st_ino;

  std::lock_guard<std::mutex> guard(registryMutex());
  const auto busy = [this] {
    ::close(fd_);
    fd_ = -1;
    if (folderFd_ >= 0) ::close(std::exchange(folderFd_, -1));
    state_ = State::Busy;
  };
  if (!registry().insert({dev_, ino_}).second) {
    busy();
    return;
  }
  struct flock lk {};
  lk.l_type = F_WRLCK;
  lk.l_whence = SEEK_SET;  // l_start 0, l_len 0: the whole file
  int rc = ::fcntl(fd_, F_OFD_SETLK, &lk);
  if (rc != 0 && errno == EINVAL) rc = ::fcntl(fd_, F_SETLK, &lk);  // a kernel without OFD locks
  if (rc != 0 && (errno == EAGAIN || errno == EACCES)) {
    registry().erase({dev_, ino_});
    busy();
    return;
  }
  // rc != 0 otherwise: the file system keeps no locks (ENOLCK, EOPNOTSUPP); the
  // registry still keeps this process's holders apart.
  acrossProcesses_ = rc == 0;
  state_ = State::Held;
  const Held held{{dev_, ino_}, {folder.st_dev, folder.st_ino}};
  path_ = absoluteSpelling(file);
  if (!path_.empty()) heldPaths()[path_] = held;
  resolved_ = resolvedSpelling(file);
  if (!resolved_.empty()) heldPaths()[resolved_] = held;
}

bool FileLock::Displaced(const std::filesystem::path& file) {
  // Known by the path the lock was taken at, or by the same folder reached through a link.
  const std::string path = absoluteSpelling(file);
  Key folder;
  {
    std::lock_guard<std::mutex> guard(registryMutex());
    auto it = heldPaths().find(path);
    if (path.empty() || it == heldPaths().end()) {
      const std::string resolved = resolvedSpelling(file);
      it = resolved.empty() ? heldPaths().end() : heldPaths().find(resolved);
    }
    if (it == heldPaths().end()) return false;
    folder = it->second.folder;
  }
  // The folder itself, not the lock file in it: a cleaner that removes the hidden file leaves
  // the folder the program opened, and a bind mount or a link reaches that same folder.
  struct stat st {};
  return ::stat(folderOf(path).c_str(), &st) != 0 ||
         Key{static_cast<unsigned long long>(st.st_dev),
             static_cast<unsigned long long>(st.st_ino)} != folder;
}

bool FileLock::HeldHere(const std::filesystem::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return false;
  std::lock_guard<std::mutex> guard(registryMutex());
  return registry().count({static_cast<unsigned long long>(st.st_dev),
                           static_cast<unsigned long long>(st.st_ino)}) != 0;
}

bool FileLock::FolderHeld(const std::filesystem::path& folder) {
  const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  // A shared lock only asks: it keeps out no holder but for the moment it is held.
  const bool held = ::flock(dir, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(dir);  // drops the lock if it was taken
  return held;
}

FileLock::~FileLock() { release(); }

FileLock::FileLock(FileLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      folderFd_(std::exchange(other.folderFd_, -1)),
      path_(std::move(other.path_)),
      resolved_(std::move(other.resolved_)),
      dev_(other.dev_),
      ino_(other.ino_),
      state_(std::exchange(other.state_, State::Free)),
      acrossProcesses_(std::exchange(other.acrossProcesses_, false)),
      error_(std::move(other.error_)),
      errno_(other.errno_),
      made_(std::exchange(other.made_, false)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = std::exchange(other.fd_, -1);
    folderFd_ = std::exchange(other.folderFd_, -1);
    path_ = std::move(other.path_);
    resolved_ = std::move(other.resolved_);
    dev_ = other.dev_;
    ino_ = other.ino_;
    state_ = std::exchange(other.state_, State::Free);
    acrossProcesses_ = std::exchange(other.acrossProcesses_, false);
    error_ = std::move(other.error_);
    errno_ = other.errno_;
    made_ = std::exchange(other.made_, false);
  }
  return *this;
}

void FileLock::release() {
  if (state_ == State::Held) {
    std::lock_guard<std::mutex> guard(registryMutex());
    ::close(fd_);  // drops the lock; the file stays
    if (folderFd_ >= 0) ::close(folderFd_);
    registry().erase({dev_, ino_});
    for (const std::string& p : {path_, resolved_})
      if (const auto it = heldPaths().find(p);
          it != heldPaths().end() && it->second.file == Key{dev_, ino_})
        heldPaths().erase(it);
  }
  path_.clear();
  resolved_.clear();
  fd_ = -1;
  folderFd_ = -1;
  state_ = State::Free;
  acrossProcesses_ = false;
}

}  // namespace fw::platform
