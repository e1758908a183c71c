// Disks that ignore letter case. FAT and exFAT (and a folder of a disk that folds case) find
// "Result.txt" when asked for "RESULT.TXT": one file under both names. Some drivers (exFAT
// through FUSE) give each spelling asked for an inode number of its own, so that the file's
// identity cannot tell that two names are one file: only what the folder does can. A folder
// is asked once, by a hidden file of the program's own made there under a new random name and
// looked up in another spelling; names there are then the same file when they are equal
// case-folded, as the disk's own table folds them.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace fw::platform {

// Every probe's name starts so, a random tail of small letters and digits after it
// (".fenwix5-case.a1B2c3"). It lives for three system calls and is removed at once; one a
// killed process left is removed with the abandoned replacements (RemoveAbandonedReplacements).
inline constexpr const char* kCaseProbePrefix = ".fenwix5-case.";

// `name` (UTF-8) in capitals as a disk that ignores letter case compares it: the small letters
// of ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic made capitals; every other byte
// kept, bytes that are no UTF-8 among them.
std::string CaseFolded(std::string_view name);
// True when `a` and `b` differ in letter case alone (or not at all).
bool SameFoldedName(std::string_view a, std::string_view b);

// True when the disk of `folder` takes a name in another letter case for a file it holds.
// Asked of the disk by the probe above (never a file of the user's), made with a name nothing
// else has and removed at once; where no file can be made there (a folder or a disk that may
// not be written), by an entry the folder lists, looked up in another spelling that it does
// not list. False when the folder cannot be read, or holds nothing to ask by and may not be
// written. Asked anew at each call (a stick put in where another was may get the same device
// and inode numbers): callers ask only where a name differs from another in letter case alone.
bool IgnoresLetterCase(const std::filesystem::path& folder);

}  // namespace fw::platform
