// Helpers shared by all test binaries: temporary working folders, file access,
// the program folder of the build, and relative-tolerance comparison.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fwtest {

// A test waits for what is sure to come (a child's end, a file, a window, a line of a log) on
// the thing itself, never for a span of time: the limit of such a wait only stops a hang, and
// lies far beyond what the slowest machine takes (two cores, every one busy, the sanitizers),
// since the wait ends the moment its condition holds. A test's own time limit (its TIMEOUT in
// tests/test-costs.txt's rule) stops it sooner where that is shorter.
inline constexpr std::chrono::seconds kHangLimit{600};
inline constexpr int kHangLimitMs = 600'000;

// Polls `done` every few milliseconds until it holds or kHangLimit has passed; whether it holds.
bool WaitUntil(const std::function<bool()>& done);

// A fresh empty folder, removed with its contents when the object goes away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Makes a folder the current folder for the lifetime of the object.
class ChangeDir {
 public:
  explicit ChangeDir(const std::filesystem::path& to);
  ~ChangeDir();

 private:
  std::filesystem::path old_;
};

// Environment variables set (a null value: unset) for the lifetime of the object, then put
// back as they were.
class ScopedEnv {
 public:
  ScopedEnv(std::initializer_list<std::pair<const char*, const char*>> values);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A full disk for the file replacements of the platform layer (and so for the engines
// loaded in this process): beyond `bytes` a replacement's write fails with ENOSPC; with a
// file name, only replacements of files of that name.
class WriteLimit {
 public:
  explicit WriteLimit(unsigned long long bytes, const std::string& fileName = {});
  ~WriteLimit();
  WriteLimit(const WriteLimit&) = delete;
  WriteLimit& operator=(const WriteLimit&) = delete;
};

// A really full disk: a small file system in memory (tmpfs) mounted on a new folder `at`,
// unmounted again at the end. Only where the test may mount one (root with the capability
// to); false otherwise, and the test skips.
class SmallDisk {
 public:
  // `inodes`: the most files and folders it holds (0: as many as tmpfs gives).
  explicit SmallDisk(const std::filesystem::path& at, unsigned long kib = 256,
                     unsigned long inodes = 0);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  explicit operator bool() const { return mounted_; }
  const std::filesystem::path& path() const { return at_; }
  // Takes all room left with a filler file, then gives `leaveBytes` of it back.
  void fill(unsigned long long leaveBytes = 0);
  // Takes every file the disk can still make with empty filler files, then gives `leave` of
  // them back: a disk out of inodes with room left.
  void fillFiles(unsigned leave = 0);
  // Gives back everything the fillers took.
  void unfill();

 private:
  std::filesystem::path at_;
  bool mounted_ = false;
};

// A disk that ignores letter case as a USB stick does: an exFAT image (mkfs.exfat) in a
// temporary folder, on a loop device, mounted through FUSE (mount.exfat-fuse) at `path()`,
// which gives each spelling of a name an inode number of its own. Only where the test may make
// one (root, /dev/fuse, a free loop device, exfatprogs and exfat-fuse): false otherwise, and
// why() says what is missing for the test's skip message. remount() mounts it again, as a
// stick pulled and put back (a new device, new inode numbers, the kernel's cache dropped), to
// see what really is on the disk. Unmounted and its image removed at the end.
class CaseBlindDisk {
 public:
  explicit CaseBlindDisk(unsigned long mib = 16);
  ~CaseBlindDisk();
  CaseBlindDisk(const CaseBlindDisk&) = delete;
  CaseBlindDisk& operator=(const CaseBlindDisk&) = delete;
  explicit operator bool() const { return mounted_; }
  const std::string& why() const { return why_; }
  const std::filesystem::path& path() const { return at_; }
  std::filesystem::path operator/(const std::string& name) const { return at_ / name; }
  // False (why() set) when it could not be mounted again.
  bool remount();
  // The names the disk lists in `folder` (relative to path()), as the driver reads them.
  std::vector<std::string> listed(const std::filesystem::path& folder = {}) const;
  // Stops the disk's driver (SIGSTOP), as a stick whose driver hangs or a share whose server is
  // gone: every call that reaches the disk waits until resume(), which the end does as well.
  // False (why() set) when the driver cannot be found.
  bool stop();
  void resume();

 private:
  bool mount();
  void unmount();
  TempDir dir_;
  std::filesystem::path image_, at_;
  std::string loop_, why_;
  bool mounted_ = false;
  int stopped_ = 0;  // the driver's process while it is stopped
};

// A disk whose driver can be made to hang as a stick's does: a folder passed through a FUSE
// driver of the tests' own (fenwix5-stalling-disk in testbinDir()) and mounted at `path()`,
// where nothing is answered from the kernel's memory of it. stall() has the driver hold every
// request it takes from then on, unanswered, as the driver of a stick that hangs holds the one
// it has read: a process with a thread waiting on such a request cannot end. Only where the
// test may mount one (root, /dev/fuse, the driver built): false otherwise, and why() says what
// is missing. The driver is known by the process id saved when it mounted the disk. At the end
// the driver answers again, the disk is unmounted and its folder removed; should the test be
// killed first, the driver does all that itself once the test's end of its commands closes.
class StallingDisk {
 public:
  StallingDisk();
  ~StallingDisk();
  StallingDisk(const StallingDisk&) = delete;
  StallingDisk& operator=(const StallingDisk&) = delete;
  explicit operator bool() const { return driver_ > 0; }
  const std::string& why() const { return why_; }
  const std::filesystem::path& path() const { return at_; }
  std::filesystem::path operator/(const std::string& name) const { return at_ / name; }
  // From now on the driver holds every request it takes.
  bool stall();
  // Waits (kHangLimit at most) until the driver holds a request; whether it does.
  bool holdsARequest();
  // The driver answers again, the requests it held first.
  void resume();

 private:
  void command(char c);
  TempDir dir_;
  std::filesystem::path at_;
  std::string why_;
  int driver_ = 0;
  int commands_ = -1, events_ = -1;
  bool held_ = false;
};

// The platform's fault hook (FW_TEST_FILE_FAULTS) for the lifetime of the object: a record
// mapped by this process, the engines' copies of the file layer and forked children alike, that
// counts every file step and fails or kills at the one armed. It keeps a record of the
// program's own files for itself (XDG_STATE_HOME): a run sweeps the stale notes of that record,
// and notes of other processes there would change the number of steps a run takes.
class FaultHook {
 public:
  FaultHook();
  ~FaultHook();
  FaultHook(const FaultHook&) = delete;
  FaultHook& operator=(const FaultHook&) = delete;
  // Step `at` fails with `error` (0: the process ends there, as a kill; with `sticky`, every
  // step after it fails as well); `at` 0 counts only.
  void arm(std::uint64_t at, int error, bool sticky = false);
  std::uint64_t steps() const;

 private:
  TempDir dir_, state_;
  ScopedEnv ownRecord_;
  std::filesystem::path path_;
  void* record_ = nullptr;
};

// The immutable attribute on a file or folder: nobody, root included, may change, replace
// or remove the file, or add to or remove from the folder. False where the file system or
// the process cannot set it (the test then skips); cleared again at the end.
class Immutable {
 public:
  explicit Immutable(const std::filesystem::path& p);
  ~Immutable();
  Immutable(const Immutable&) = delete;
  Immutable& operator=(const Immutable&) = delete;
  explicit operator bool() const { return set_; }

 private:
  std::filesystem::path path_;
  bool set_ = false;
};

// A program folder made for one test in a temporary folder: links to the build's gauge
// library and to the named test-only libraries (by default the frame's test engine),
// so that test engines run as the program runs its own without ever being put into
// the program folder.
class TestProgramDir {
 public:
  explicit TestProgramDir(std::initializer_list<const char*> testLibraries = {"TESTENG.so"});
  const std::filesystem::path& path() const { return dir_.path(); }
  std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }

 private:
  TempDir dir_;
};

std::string readFile(const std::filesystem::path& p);  // whole file, bytes as they are
// Lines of a text, without their CR LF (or LF) ends.
std::vector<std::string> lines(const std::string& text);
// The number a report's field gives, blanks before it skipped; NaN when none is there.
double numberIn(std::string_view field);
// The last number of `line`, NaN when the line is blank.
double lastNumberOf(std::string_view line);
// The last number of the line `below` lines under the first line that starts with `head`;
// NaN when there is none.
double lastNumberUnder(const std::string& text, std::string_view head, std::size_t below);
// The fields of a line of the comma-separated tables the tests keep (no quoting).
std::vector<std::string> commaFields(std::string_view line);
void writeFile(const std::filesystem::path& p, const std::string& bytes);
std::filesystem::path programDir();  // where Fenwix5, METER.so and engines live

// What stands in the way of an output file: a folder at its name, or the file made
// read-only (which binds a run as root too: the permission bits are checked).
enum class Blocked { Folder, ReadOnly };
inline constexpr Blocked kBlockedWays[] = {Blocked::Folder, Blocked::ReadOnly};
// Puts that obstacle at `file`; `BlockedFileLine` is the line an engine's error file then
// gives: "Could not write <file>: <why>".
void BlockFile(const std::filesystem::path& file, Blocked how);
std::string BlockedFileLine(const std::filesystem::path& file, Blocked how);
std::filesystem::path
testbinDir();  // the test-only libraries: TESTENG, RUNOK, RUNERR, a stand-in METER
std::filesystem::path sourceDir();  // the checkout

// One of the field's data sets as R's vegan holds it, one sample unit a line, by its
// file's name without ".csv": the environmental tables of tests/data/field (varechem,
// dune_env, mite_env, whose first line names the variables) and the species tables beside
// the second-stage tests (varespec, dune_values, mite, BCI: numbers alone). `columns`
// chooses variables of a named table by name, in that order (empty: all). Throws when
// there is no such table or variable.
std::vector<std::vector<double>> fieldTable(const std::string& name,
                                            const std::vector<std::string>& columns = {});
// The names of the variables of the table `name`, in its order (none for the species
// tables).
std::vector<std::string> fieldNames(const std::string& name);

// |a - b| <= rel * max(|a|, |b|, floor)
::testing::AssertionResult nearRel(double a, double b, double rel, double floor = 1e-30);

}  // namespace fwtest
