// What the tests' disks mounted through FUSE share (StallingDisk, CaseBlindDisk in fw_test.h).
#pragma once

#include <filesystem>
#include <string>

namespace fwtest {

// Why no FUSE disk can be mounted here ("a mount needs root", "no /dev/fuse"), or empty.
std::string fuseMountMissing();

// Unmounts the disk at `at`, lazily where it is busy. A process whose current folder is on the
// disk keeps it busy (a run makes its working folder current): it moves to `away` first.
void unmountDisk(const std::filesystem::path& at, const std::filesystem::path& away);

}  // namespace fwtest
