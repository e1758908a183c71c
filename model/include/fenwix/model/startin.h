// The working-folder check made when the main window is first shown: the folder must
// exist, a probe file ("xzvcnbmn") must be creatable in it (deleted at once), and no other
// program may hold it (its lock file files::kProgramLock, made empty when missing and never
// written, and the lock on the folder itself that the holder takes besides). Folders are kept
// with a trailing "/".
#pragma once

#include <string>
#include <string_view>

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

// The folder with exactly one trailing "/" (the root stays "/").
std::string WithTrailingSlash(std::string_view folder);

}  // namespace fw::model
