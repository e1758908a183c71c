// An exclusive advisory lock on one file, held while the object lives. The file is
// created when missing (Make::Own: with the program's mark, or a token line on a stick) and
// is never written, truncated or deleted here, so a lock file left behind is harmless and an
// existing file keeps its bytes; with the folder held as
// well, a folder another holds is refused before the file is made.
//
// The lock is an open-file-description lock (fcntl F_OFD_SETLK): unlike a classic
// fcntl lock it belongs to the open file rather than to the process, so a second
// lock taken in the same process is refused like one taken by another process, and
// closing some other descriptor of the file does not drop it. An in-process
// registry of the files held refuses a second holder in this process as well, also
// where the kernel only offers classic per-process locks.
#pragma once

#include <filesystem>
#include <string>

namespace fw::platform {

class FileLock {
 public:
  enum class State {
    Free,    // nothing taken (default-constructed or released)
    Held,    // this object holds the lock
    Busy,    // another holder (this process or another) has it
    Failed,  // the file could not be opened or created (see error())
  };

  // What the lock holds: the file alone, or with the folder that holds it as well (a lock on
  // the folder itself, flock), so that the file removed or replaced while it is held does not
  // lift it: a second holder of the same kind is refused by the folder however the file came
  // and went. Where the folder takes no lock (a network disk that keeps none on folders), the
  // file alone holds it.
  enum class Hold { File, FileAndFolder };
  // How a missing lock file is made: plain and empty, or as the program's own hidden files are
  // (platform::CreateOwnFile), so that a later holder may prove one a killed holder left, and
  // remove it.
  enum class Make { Plain, Own };

  FileLock() = default;
  // Takes the lock without waiting.
  explicit FileLock(const std::filesystem::path& file, Hold hold = Hold::File,
                    Make make = Make::Plain);
  ~FileLock();
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  State state() const { return state_; }
  explicit operator bool() const { return state_ == State::Held; }
  // False when the file system keeps no locks: then only this process is kept out.
  bool acrossProcesses() const { return acrossProcesses_; }
  // Why the file could not be opened (Failed), as the system's text and its errno.
  const std::string& error() const { return error_; }
  int errorNumber() const { return errno_; }
  // True when this lock made its file (none was there); a holder refused by the folder's
  // lock makes none.
  bool madeFile() const { return made_; }
  void release();

  // True when this process holds the lock it took at `file` and the folder of that name is no
  // longer the folder it was taken in (known by its device and inode, taken when the lock
  // was): the folder was removed, or another folder (an empty mount point once a USB stick is
  // pulled) stands at its path. The lock file itself removed (a cleaner, a sync tool) leaves
  // the folder in place; the same folder reached through a link or a bind mount is in place.
  // False when no lock of this process was taken at that path, spelled absolute or with the
  // links of its folder resolved.
  static bool Displaced(const std::filesystem::path& file);

  // True when a holder in this process holds the file at `file` now (known by its identity).
  static bool HeldHere(const std::filesystem::path& file);

  // True when some holder of Hold::FileAndFolder (this process or another) holds `folder`
  // now; asked without making anything in it.
  static bool FolderHeld(const std::filesystem::path& folder);

 private:
  int fd_ = -1;
  int folderFd_ = -1;     // the folder, locked, with Hold::FileAndFolder
  std::string path_;      // where it was taken, absolute, while held
  std::string resolved_;  // the same with the links of its folder resolved
  unsigned long long dev_ = 0, ino_ = 0;
  State state_ = State::Free;
  bool acrossProcesses_ = false;
  std::string error_;
  int errno_ = 0;
  bool made_ = false;
};

}  // namespace fw::platform
