// The working-folder check made when the main window is first shown: the folder must
// exist, a probe file ("xzvcnbmn") must be creatable in it (deleted at once), and no other
// program may hold it (its lock file files::kProgramLock, made when missing and marked as the
// program's own, and the lock on the folder itself that the holder takes besides). Folders are
// kept with a trailing "/".
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "fenwix/platform/file_lock.h"

namespace fw::model {

struct StartInStatus {
  bool StartInExists = false;
  bool StartInWritable = false;
  bool HeldByProgram = false;  // another program works in the folder
  std::string LockError;       // why the folder's lock file could not be made; empty if it could
  bool ok() const { return StartInWritable && !HeldByProgram && LockError.empty(); }
};

// Tests `folder` (with or without its trailing "/"). A path that names a file, or
// nothing, does not exist; an existing folder in which the probe cannot be created is
// not writable. Never throws.
StartInStatus TestStartInFolder(std::string_view folder);

// How another program holds a working folder. A holder takes the folder's lock before it makes
// its lock file there, and a run removes the lock file it made just before it lets the folder
// go: for a moment at either end the folder is held without the file. The file counts as
// removed only when the folder stays held without it for kHoldSettle, and for two looks at the
// least (however late the second comes, as on a busy machine). `looked` (for tests: what another
// holder does meanwhile) is called after each look that finds the folder held without its file.
enum class ProgramHold {
  None,      // nobody holds the folder (its holder was ending, and has let it go)
  LockFile,  // held, and its lock file files::kProgramLock is there
  Removed,   // held by the folder alone: its lock file was removed (a cleaner, a sync tool)
};
inline constexpr std::chrono::milliseconds kHoldSettle{1000};
// Waits (at most kHoldSettle) while the folder is held without its lock file.
ProgramHold ProgramHoldOf(const std::filesystem::path& folder,
                          const std::function<void()>& looked = {});
// The program lock of `folder` (Hold::FileAndFolder), taken for the caller. A holder that is
// ending lets the folder go within moments: the lock is tried again meanwhile (at most
// kHoldSettle), so that only a folder held the while is refused (state Busy). A lock file it
// makes is made as the program's own hidden files are (FileLock::Make::Own).
platform::FileLock TakeProgramLock(const std::filesystem::path& folder,
                                   const std::function<void()>& looked = {});
// Whether the holder of `lock`, the program lock of `folder`, is to remove its lock file when it
// lets the folder go: one it made, or one a holder before it made and left (killed), proved the
// program's own, which no one holds while this one does; never a file of the user's at the name.
bool OwnsProgramLockFile(const platform::FileLock& lock, const std::filesystem::path& folder);
// Removes that lock file, while `lock` still holds the folder.
void RemoveProgramLockFile(const std::filesystem::path& folder);

// The run lock of `folder` (files::kRunLock), taken without waiting; a lock file it makes is
// made as the program's own hidden files are, so that the holder of the folder removes it.
platform::FileLock TakeRunLock(const std::filesystem::path& folder);

// While one of these lives, a run of this process has its files in flux in its working folder
// (its last set kept aside, the engine writing the new one): a program cut off then leaves the
// run lock file with them, for the next run there to settle, as after a kill. The run's end
// recorded (its set standing, or the one before back), it ends, though the run's outcome may
// hold the run lock on through its messages and questions.
class RunUnderWay {
 public:
  RunUnderWay();
  ~RunUnderWay();
  RunUnderWay(const RunUnderWay&) = delete;
  RunUnderWay& operator=(const RunUnderWay&) = delete;
  // Whether one lives in the process.
  static bool Now();
};

// The lock files the holder of `lock`, the program lock of `folder`, leaves nowhere: when it lets
// the folder go (this object ends first), it removes its program lock file (where
// OwnsProgramLockFile said so when the folder was taken) and the run lock file, a file of the
// program's own that no run holds then, or that only a run of this process whose files are no
// longer in flux holds (RunUnderWay: an end that cuts off its messages). A file of the user's at
// either name stays, and so does a lock file another live holder holds. The lock is kept by
// reference, and outlives this object.
class FolderLockFiles {
 public:
  FolderLockFiles(const platform::FileLock& lock, std::filesystem::path folder);
  ~FolderLockFiles();
  FolderLockFiles(const FolderLockFiles&) = delete;
  FolderLockFiles& operator=(const FolderLockFiles&) = delete;

  // The newest of these objects alive in the process (the program's working folder), or null.
  static FolderLockFiles* Current();
  // Removes the lock files now (once: the end does nothing more), for a program that is to end
  // before this object would, told by a signal or left by its display. `sweepNotes` also sweeps
  // the notes of folders since removed, as an ordinary end does.
  void LetGo(bool sweepNotes);
  const std::filesystem::path& folder() const { return folder_; }

 private:
  const platform::FileLock& lock_;
  std::filesystem::path folder_;
  bool ownsProgramLock_;
  bool letGo_ = false;
};

// The lock files of the working folder the program holds removed at once (FolderLockFiles::LetGo
// of the current one, its notes unswept), for an end that no destructor will see.
void LetTheWorkingFolderGoNow();

// The folder with exactly one trailing "/" (the root stays "/").
std::string WithTrailingSlash(std::string_view folder);

}  // namespace fw::model
