// What the file layer gives a file besides its bytes (its mode and its times), and how long
// the names of the new files it writes beside a target are. Every mode and time the program
// and the engines give a file goes through here, so that a disk that keeps no modes, or one
// that ignores a time left out, is met in one place.
#pragma once

#include <cstddef>
#include <ctime>
#include <string_view>

namespace fw::platform {

// The permission bits `mode` given to the open file `fd`; 0 or the errno. A disk that keeps no
// modes (FAT or exFAT through FUSE answers ENOSYS, others EPERM or ENOTSUP) is no fault: 0.
int SetFileMode(int fd, unsigned mode);
// Both times given to the open file `fd`: some disks (exFAT through FUSE) ignore a change that
// leaves one out. 0 or the errno. A disk or share that refuses to set times (ENOSYS, EPERM,
// EACCES, EINVAL, ENOTSUP) is no fault: 0, the file keeping the time the disk gave it.
int SetFileTimes(int fd, const std::timespec& accessed, const std::timespec& modified);

// How long the name of the new file written beside a target named `name` is (see
// kReplacementPrefix in files.h).
std::size_t ReplacementNameLength(std::string_view name);

// The two test disks below (switches read under the test harness alone: test_switches.h) take the
// name of an errno as their value: ENOSYS, EPERM, EACCES, EINVAL, ENOTSUP, EIO or EROFS (1 or any
// other value: ENOSYS). With FW_TEST_MODELESS_DISK set, every disk is taken for FAT or exFAT
// through FUSE: SetFileMode's change fails with that errno, and SetFileTimes ignores a change that
// leaves a time out (UTIME_OMIT or UTIME_NOW).
inline constexpr const char* kModelessDiskVariable = "FW_TEST_MODELESS_DISK";
// With FW_TEST_TIMELESS_DISK set, every disk refuses to set a file's times with that errno, as a
// share owned by another user or a FUSE disk without times does.
inline constexpr const char* kTimelessDiskVariable = "FW_TEST_TIMELESS_DISK";

}  // namespace fw::platform
