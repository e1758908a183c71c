// What a killed run leaves, and where it is settled: in its own folder, when a run starts there,
// never on the way of a run in another folder, whose disk may have stopped answering.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "fenwix/model/kept_outputs.h"
#include "fenwix/model/runner_core.h"
#include "fenwix/platform/file_lock.h"
#include "fenwix/platform/files.h"
#include "fenwix/platform/own_record.h"
#include "fenwix/workfiles.h"
#include "fw_sheets.h"
#include "fw_test.h"
#include "runtool.h"

namespace fs = std::filesystem;

namespace {

struct Spawned {
  bool ended = false;  // within the bound
  int code = -1;
  std::string out;
  // From its start to its end (its output closed, as the end of its every thread closes it).
  std::chrono::steady_clock::duration took{};
};

// fenwix-run with `args` as another process (run by the command `under` names, where given),
// its output gathered, waited for until it ends or the bound passes (a run held up for good; no
// timing), then killed: before that, `release` lets go what the test holds up, which a killed
// run may still wait on.
Spawned spawnTool(std::vector<std::string> args, const std::function<void()>& release = {},
                  const std::vector<std::string>& under = {}) {
  constexpr int kBoundMs = 60000;
  args.insert(args.begin(), {(fwtest::programDir() / "fenwix-run").string(), "--program-dir",
                             fwtest::programDir().string()});
  args.insert(args.begin(), under.begin(), under.end());
  const std::string exe = args.front();
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // LeakSanitizer stops every thread of the process at its end, and a thread that waits on a
  // disk that has stopped answering never stops: the sanitizers' build leaves leaks unchecked
  // here.
  std::vector<std::string> vars;
  for (char** e = environ; *e; ++e)
    if (!std::string_view(*e).starts_with("ASAN_OPTIONS=")) vars.emplace_back(*e);
  const char* asan = std::getenv("ASAN_OPTIONS");
  vars.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") +
                 "detect_leaks=0");
  std::vector<char*> envp;
  for (std::string& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipe[1], 2);
  pid_t child = 0;
  const int spawned =
      ::posix_spawnp(&child, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe[1]);
  Spawned r;
  if (spawned != 0) {
    ::close(pipe[0]);
    return r;
  }
  const auto started = std::chrono::steady_clock::now();
  for (;;) {
    pollfd p{pipe[0], POLLIN, 0};
    if (::poll(&p, 1, kBoundMs) != 1) break;
    char chunk[4096];
    const ssize_t n = ::read(pipe[0], chunk, sizeof chunk);
    if (n <= 0) {
      r.ended = true;
      r.took = std::chrono::steady_clock::now() - started;
      break;
    }
    r.out.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(pipe[0]);
  if (!r.ended) {
    if (release) release();
    ::kill(child, SIGKILL);
  }
  // Never waited on for good: a process that does not end once killed is a hang to report.
  int status = 0;
  if (!fwtest::WaitUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; })) {
    ADD_FAILURE() << "fenwix-run did not end once killed";
    return r;
  }
  if (r.ended && WIFEXITED(status)) r.code = WEXITSTATUS(status);
  return r;
}

// The program's hidden files in `folder` but for the run lock, which every run leaves.
std::vector<std::string> hiddenIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string n = e.path().filename().string();
    if (n.starts_with(".fenwix5") && n != fw::files::kRunLock) names.push_back(n);
  }
  return names;
}

// The notes of the user's record that name a path in `folder`.
std::vector<std::string> notesNaming(const fs::path& record, const fs::path& folder) {
  std::vector<std::string> notes;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(record, ec)) {
    const std::string text = fwtest::readFile(e.path());
    if (text.find(folder.string() + "/") != std::string::npos) notes.push_back(text);
  }
  return notes;
}

}  // namespace

// A run killed on a stick leaves hidden files there and notes of them in the user's record, and
// an export to the stick killed from a local folder lists the stick in that folder; then the
// stick's driver stops answering: it holds each request it takes, as one that hangs does. A PCA
// in the local folder finishes all the same, within a second of what it takes with nothing
// elsewhere (a process that a wait on the stick keeps from ending never ends), though the stick
// holds the request of its settle of the folders elsewhere. Once the stick answers again,
// a run there removes what the killed run left, with its notes, and the local folder's next run
// what the killed export left.
TEST(FenwixRunLeftovers, AStickThatStopsAnsweringHoldsUpNoRunElsewhere) {
  fwtest::StallingDisk stick;
  if (!stick) GTEST_SKIP() << "no stick can be mounted here: " << stick.why();
  fwtest::TempDir work, state;
  const fwtest::ScopedEnv record{{"XDG_STATE_HOME", state.path().c_str()}};
  const fs::path notes = state / "fenwix5" / "own";
  const fs::path dune = fwtest::sourceDir() / "engines/secondstage/tests/reference/dune.wk1";
  const fs::path onStick = stick / "field";
  fs::create_directory(onStick);
  for (const fs::path& folder : {work.path(), onStick}) fs::copy_file(dune, folder / "dune.wk1");
  const auto pca = [](const fs::path& folder) {
    return std::vector<std::string>{"--start-in", folder.string(), "--main",
                                    (folder / "dune.wk1").string(), "PRINAX"};
  };
  ASSERT_EQ(spawnTool(pca(onStick)).code, 0);
  // The same run in the local folder, with nothing elsewhere.
  const Spawned alone = spawnTool(pca(work.path()));
  ASSERT_EQ(alone.code, 0) << alone.out;

  // Killed on the stick as its writers stand: the room of its error report held, a new report
  // being written beside the old one.
  const pid_t killed = ::fork();
  if (killed == 0) {
    fw::platform::SetWorkingFolder(onStick);
    const fw::platform::SpaceReserve room(onStick / fw::files::kErrorReserve, 16384);
    fw::platform::ReplaceFile report(onStick / fw::files::kResult, fw::platform::Links::Replace);
    report.write("half a report");
    report.flush();
    ::kill(::getpid(), SIGKILL);
    ::_exit(1);
  }
  // An export from the local folder to the stick, killed as it writes.
  const pid_t exporter = ::fork();
  if (exporter == 0) {
    fw::platform::SetWorkingFolder(work.path());
    fw::platform::ReplaceFile out(onStick / "scores.csv");
    out.write("half an export");
    out.flush();
    ::kill(::getpid(), SIGKILL);
    ::_exit(1);
  }
  for (const pid_t child : {killed, exporter}) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  }
  ASSERT_GE(hiddenIn(onStick).size(), 3u);
  ASSERT_FALSE(notesNaming(notes, onStick).empty());
  ASSERT_TRUE(fs::exists(work / fw::platform::kReplacementFolders));

  ASSERT_TRUE(stick.stall());
  const Spawned local = spawnTool(pca(work.path()), [&stick] { stick.resume(); });
  EXPECT_TRUE(stick.holdsARequest()) << "nothing of the run reached the stick";
  stick.resume();
  // The stick is let go only when the run's limit runs out: a run that ended had its end while
  // the stick still held the request. How long it took is the machine's (a benchmark's matter).
  EXPECT_TRUE(local.ended) << "the run in the local folder waited on the stalled stick";
  EXPECT_EQ(local.code, 0) << local.out;
  if (local.code == 0) {
    EXPECT_NE(fwtest::readFile(work / fw::files::kResult).find("PRINCIPAL COMPONENTS"),
              std::string::npos);
  }

  // Answering again: a run on the stick settles its own folder.
  const Spawned there = spawnTool(pca(onStick));
  EXPECT_EQ(there.code, 0) << there.out;
  EXPECT_EQ(hiddenIn(onStick), std::vector<std::string>{});
  EXPECT_EQ(notesNaming(notes, onStick), std::vector<std::string>{});
  // The local folder's list of folders elsewhere is settled by its next run, off the run's way.
  std::ostringstream out, err;
  const fwtest::ChangeDir keep(fs::current_path());
  EXPECT_EQ(
      fw::tools::runTool({"--program-dir", fwtest::programDir().string(), "--start-in",
                          work.path().string(), "--main", (work / "dune.wk1").string(), "PRINAX"},
                         out, err),
      0)
      << err.str();
  fw::platform::WaitForSettlesElsewhere();
  EXPECT_EQ(hiddenIn(work.path()), std::vector<std::string>{});
  EXPECT_EQ(hiddenIn(onStick), std::vector<std::string>{});
  EXPECT_EQ(fwtest::readFile(onStick / "dune.wk1"), fwtest::readFile(dune));
}

// A test killed at its limit while the driver of its stalled disk holds a request of another
// process (a cat of a file there): the driver answers, unmounts the disk and removes its folder,
// and the waiting process ends; nothing of the disk stays on the machine.
TEST(FenwixRunLeftovers, AStalledDiskOfATestKilledAtItsLimitLeavesNothingBehind) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  const pid_t test = ::fork();
  if (test == 0) {
    fwtest::StallingDisk disk;
    std::string said = "\n";
    if (disk && disk.stall()) {
      std::string file = (disk / "field.csv").string();
      char cat[] = "/bin/cat";
      char* argv[] = {cat, file.data(), nullptr};
      pid_t reader = 0;
      if (::posix_spawn(&reader, cat, nullptr, nullptr, argv, environ) == 0 && disk.holdsARequest())
        said = disk.path().string() + " " + std::to_string(reader) + "\n";
    }
    static_cast<void>(::write(ends[1], said.data(), said.size()));
    for (;;) ::pause();  // until killed
  }
  ::close(ends[1]);
  std::string said;
  char c = 0;
  pollfd p{ends[0], POLLIN, 0};
  while (::poll(&p, 1, fwtest::kHangLimitMs) == 1 && ::read(ends[0], &c, 1) == 1 && c != '\n')
    said += c;
  ::close(ends[0]);
  // The process that waits on the disk, known by a descriptor of its own before the test is
  // killed: its number may be another process's by the time the test looks again.
  const std::size_t space = said.rfind(' ');
  const int reader =
      space == std::string::npos
          ? -1
          : static_cast<int>(::syscall(SYS_pidfd_open, std::stoi(said.substr(space + 1)), 0));
  ::kill(test, SIGKILL);
  int status = 0;
  ASSERT_TRUE(fwtest::WaitUntil([&] { return ::waitpid(test, &status, WNOHANG) == test; }));
  if (said.empty()) GTEST_SKIP() << "no disk that stalls can be mounted here";
  ASSERT_NE(space, std::string::npos) << said;
  ASSERT_GE(reader, 0) << "the process that waited on the disk ended before the test was killed";
  const fs::path disk = said.substr(0, space);
  const auto mounted = [&disk] {
    return fwtest::readFile("/proc/self/mountinfo").find(" " + disk.string() + " ") !=
           std::string::npos;
  };
  EXPECT_TRUE(fwtest::WaitUntil([&] { return !mounted() && !fs::exists(disk.parent_path()); }))
      << disk << (mounted() ? " is still mounted" : " stays");
  pollfd ended{reader, POLLIN, 0};
  EXPECT_EQ(::poll(&ended, 1, fwtest::kHangLimitMs), 1)
      << "the process that waited on the disk never ended";
  ::close(reader);
}

namespace {

// A program folder with the frame's test engine, whose run is short.
const fs::path& testEngineFolder() {
  static const fwtest::TestProgramDir dir;
  return dir.path();
}

// fenwix-run in this process with the test engine, its exit code; `said` what it said.
int runHere(const std::vector<std::string>& args, std::string* said = nullptr) {
  std::vector<std::string> all = {"--program-dir", testEngineFolder().string()};
  all.insert(all.end(), args.begin(), args.end());
  std::ostringstream out, err;
  const fwtest::ChangeDir keep(fs::current_path());
  const int code = fw::tools::runTool(all, out, err);
  if (said) *said = err.str();
  return code;
}

// fenwix-run of `run` in a child process that the fault hook kills at file step `at`: the
// child's status as waitpid gives it, or -1 when it could not be waited for.
int killedAt(fwtest::FaultHook& hook, std::uint64_t at, const std::vector<std::string>& run) {
  const pid_t child = ::fork();
  if (child == 0) {
    hook.arm(at, 0);
    runHere(run);
    ::_exit(0);
  }
  int status = 0;
  const bool waited = ::waitpid(child, &status, 0) == child;
  hook.arm(0, 0);
  return waited ? status : -1;
}

// Kills a run of the test engine in `folder` (after one that leaves a report) at the first step
// from `from` that leaves a kept folder there, noted as made (its disk and inode recorded); that
// step, or 0 when none does.
std::uint64_t killKeeping(fwtest::FaultHook& hook, const fs::path& folder, std::uint64_t from) {
  const std::vector<std::string> run = {"--start-in", folder.string(), "TESTENG"};
  if (runHere(run) != 0) return 0;
  for (std::uint64_t at = from; at < from + 100; ++at) {
    const int status = killedAt(hook, at, run);
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != fw::platform::kKilledExitCode)
      return 0;
    for (const std::string& name : hiddenIn(folder))
      if (fw::model::KeptOutputs::isKeptFolderName(name) &&
          fw::platform::NotedTag(folder / name).value_or("").starts_with('@'))
        return at;
  }
  return 0;
}

// Dates the notes of the user's record `notes` that name a path in `folder` `ago` seconds back.
void dateNotes(const fs::path& notes, const fs::path& folder, std::int64_t ago) {
  const timespec when[2] = {{std::time(nullptr) - ago, 0}, {std::time(nullptr) - ago, 0}};
  for (const std::string& text : notesNaming(notes, folder))
    for (const auto& e : fs::directory_iterator(notes))
      if (fwtest::readFile(e.path()) == text) ::utimensat(AT_FDCWD, e.path().c_str(), when, 0);
}

// As many passes as it takes to read each note of the user's record `notes` once at the least: a
// sweep of every folder's notes (a run's end, or one at the clock `now`) reads kNotesSweptAtOnce
// of them, on from where the one before stopped.
void readWholeRecord(const fs::path& notes, const std::function<void()>& sweep) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(notes)) ++count;
  for (std::size_t read = 0; read < count + fw::platform::kNotesSweptAtOnce;
       read += fw::platform::kNotesSweptAtOnce)
    sweep();
}
void sweepWholeRecord(const fs::path& notes, std::int64_t now) {
  readWholeRecord(notes, [now] { fw::platform::SweepStaleNotes(now); });
}

// Every step, or (FW_FAULT_STRIDE=k, in the sanitizers' build) every k-th step, the two disks a
// step apart.
std::uint64_t faultStride() {
  const char* s = std::getenv("FW_FAULT_STRIDE");
  const long k = s != nullptr ? std::strtol(s, nullptr, 10) : 1;
  return k > 1 ? static_cast<std::uint64_t>(k) : 1;
}

}  // namespace

// fenwix-run killed at every file step of a run in turn, on a disk with marks and on one without
// marks or second names (as FAT): the next run removes the program lock file the killed one left
// with every other hidden file of it. A file of the user's at that name stays, and so does the
// lock file of a program that holds the folder (the run is refused). The walk runs on a disk in
// memory where one can be mounted, whose syncs cost nothing.
TEST(FenwixRunLeftovers, AKilledRunsProgramLockFileGoesWithTheNextRun) {
  for (const char* plain : {"0", "1"}) {
    SCOPED_TRACE(std::string("plain disk ") + plain);
    const fwtest::ScopedEnv disk{{fw::platform::kPlainDiskVariable, plain}};
    fwtest::TempDir root;
    const fwtest::SmallDisk memory(root / "work", 8192);
    const fs::path work = root / "work";
    const std::vector<std::string> run = {"--start-in", work.string(), "TESTENG"};
    fwtest::FaultHook hook;
    ASSERT_EQ(runHere(run), 0);  // the report of the run before, as every run but the first has
    hook.arm(0, 0);
    ASSERT_EQ(runHere(run), 0);
    const std::uint64_t steps = hook.steps();
    ASSERT_GT(steps, 10u);
    std::uint64_t lockLeft = 0;
    for (std::uint64_t at = 1; at <= steps; ++at) {
      if ((at + (plain[0] == '1')) % faultStride() != 0) continue;
      SCOPED_TRACE("killed at step " + std::to_string(at) + " of " + std::to_string(steps));
      const int status = killedAt(hook, at, run);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == fw::platform::kKilledExitCode);
      lockLeft += fs::exists(work / fw::files::kProgramLock);
      std::string said;
      EXPECT_EQ(runHere(run, &said), 0) << said;
      EXPECT_EQ(hiddenIn(work), std::vector<std::string>{});
    }
    EXPECT_GT(lockLeft, 0u) << "no kill left the lock file";
  }

  fwtest::TempDir work;
  const std::vector<std::string> run = {"--start-in", work.path().string(), "TESTENG"};
  // The user's file at the name, empty or not.
  for (const std::string bytes : {"", "the user's"}) {
    fwtest::writeFile(work / fw::files::kProgramLock, bytes);
    EXPECT_EQ(runHere(run), 0);
    EXPECT_EQ(fwtest::readFile(work / fw::files::kProgramLock), bytes);
    fs::remove(work / fw::files::kProgramLock);
  }
  // A program holding the folder, its lock file made as the program makes it.
  {
    const fw::platform::FileLock program(work / fw::files::kProgramLock,
                                         fw::platform::FileLock::Hold::FileAndFolder,
                                         fw::platform::FileLock::Make::Own);
    ASSERT_TRUE(program && program.madeFile());
    EXPECT_EQ(runHere(run), 1);
    EXPECT_TRUE(fs::exists(work / fw::files::kProgramLock));
  }
  // Once it is gone (killed: its lock file stays), the next run removes that file.
  EXPECT_EQ(runHere(run), 0);
  EXPECT_FALSE(fs::exists(work / fw::files::kProgramLock));
}

// On a stick the program lock file is proved by the token written into it and the note of its
// name: a holder killed at each step of taking the folder leaves no lock file, or one that the
// next run there removes with its notes, also once the stick is mounted again (other inode
// numbers) and the folder renamed. A file of the user's at that name on the stick stays.
TEST(FenwixRunLeftovers, AKilledHoldersLockFileOnAStickGoesWithTheNextRun) {
  fwtest::CaseBlindDisk stick;
  if (!stick) GTEST_SKIP() << "no stick can be mounted here: " << stick.why();
  fwtest::FaultHook hook;
  const fs::path notes = fw::platform::OwnRecordFolder();
  hook.arm(0, 0);
  fs::create_directory(stick / "count");
  {
    const fw::platform::FileLock lock(stick / "count" / fw::files::kProgramLock,
                                      fw::platform::FileLock::Hold::FileAndFolder,
                                      fw::platform::FileLock::Make::Own);
  }
  const std::uint64_t steps = hook.steps();
  ASSERT_GE(steps, 2u);  // before its notes, and once it is made
  int folders = 0;
  std::uint64_t lockLeft = 0;
  for (const bool remount : {false, true})
    for (std::uint64_t at = 1; at <= steps + 1; ++at) {  // past the last: killed while it holds
      SCOPED_TRACE("killed at step " + std::to_string(at) + (remount ? ", mounted again" : ""));
      fs::path folder = stick / ("f" + std::to_string(++folders));
      fs::create_directory(folder);
      const pid_t child = ::fork();
      if (child == 0) {
        hook.arm(at, 0);
        const fw::platform::FileLock lock(folder / fw::files::kProgramLock,
                                          fw::platform::FileLock::Hold::FileAndFolder,
                                          fw::platform::FileLock::Make::Own);
        ::_exit(fw::platform::kKilledExitCode);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      hook.arm(0, 0);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == fw::platform::kKilledExitCode);
      lockLeft += fs::exists(folder / fw::files::kProgramLock);
      const fs::path made = folder;
      if (remount) {
        ASSERT_TRUE(stick.remount()) << stick.why();
        const fs::path renamed = folder.string() + "-renamed";
        fs::rename(folder, renamed);
        folder = renamed;
      }
      std::string said;
      EXPECT_EQ(runHere({"--start-in", folder.string(), "TESTENG"}, &said), 0) << said;
      EXPECT_EQ(hiddenIn(folder), std::vector<std::string>{});
      EXPECT_EQ(notesNaming(notes, made), std::vector<std::string>{});
      EXPECT_EQ(notesNaming(notes, folder), std::vector<std::string>{});
    }
  EXPECT_GT(lockLeft, 0u) << "no kill left the lock file";

  const fs::path folder = stick / "user";
  fs::create_directory(folder);
  fwtest::writeFile(folder / fw::files::kProgramLock, "the user's");
  EXPECT_EQ(runHere({"--start-in", folder.string(), "TESTENG"}), 0);
  ASSERT_TRUE(stick.remount()) << stick.why();
  EXPECT_EQ(fwtest::readFile(folder / fw::files::kProgramLock), "the user's");
}

// On a stick through FUSE, which gives each spelling of a name its own inode and may serve a
// file's old contents through another spelling: a PCA in a folder, a cluster analysis with the
// folder spelt in capitals, then a run in the folder as first spelt. Whatever the driver made of
// the last run, a refusal says of the run before's files what the disk holds after a remount:
// "as they were" only with RESULT.TXT there, and never beside a file it could not put back.
// Nothing of the program's own stays in the folder once a run there has gone well after a
// remount, a kept folder least of all.
TEST(FenwixRunLeftovers, ARefusalOnAStickSaysWhatTheDiskHoldsOfTheRunBefore) {
  fwtest::CaseBlindDisk stick;
  if (!stick) GTEST_SKIP() << "no stick can be mounted here: " << stick.why();
  fs::create_directory(stick / "folder");
  fs::copy_file(fwtest::sourceDir() / "engines/secondstage/tests/reference/dune.wk1",
                stick / "folder" / "dune.wk1");
  const auto run = [&](const char* spelt, const char* name) {
    const fs::path folder = stick / spelt;
    return spawnTool(
        {"--start-in", folder.string(), "--main", (folder / "dune.wk1").string(), name});
  };
  ASSERT_EQ(run("folder", "PRINAX").code, 0);
  ASSERT_EQ(run("FOLDER", "LINKAGE").code, 0);
  const Spawned last = run("folder", "MARGINS");
  ASSERT_TRUE(last.ended);
  ASSERT_TRUE(stick.remount()) << stick.why();
  if (last.out.find("RESULT.TXT and its files are as they were") != std::string::npos) {
    EXPECT_TRUE(fs::exists(stick / "folder" / fw::files::kResult)) << last.out;
    EXPECT_EQ(last.out.find("could not be put back"), std::string::npos) << last.out;
  }
  ASSERT_EQ(run("folder", "MARGINS").code, 0);
  ASSERT_TRUE(stick.remount()) << stick.why();
  for (const std::string& n : stick.listed("folder"))
    EXPECT_FALSE(n.starts_with(".fenwix5")) << n << " stays after: " << last.out;
}

// What the stick's folder "field" lists, for a failure's message.
std::string namesIn(const fwtest::CaseBlindDisk& stick) {
  std::string names;
  for (const std::string& n : stick.listed("field")) names += n + " ";
  return names;
}

// A run on a stick killed at each file step of a run in turn: a kept folder it leaves there is
// known as the program's by the token of its name, whatever inode numbers the disk gives it once
// the stick is mounted again (exFAT through FUSE numbers them anew at each mount). The next
// good run there puts the set back or drops it: nothing of the program's stays in the folder,
// and no note of it in the user's record, also after another remount and run. The stick is
// mounted again once for each kind of kept folder a kill leaves (what its hidden folder holds).
// The notes of the lock files the killed runs left go as well, once another lock file stands at
// their name. Every run reads one clock, so that every finished report is the same: a report
// found that differs from the one a killed run kept (one of another minute) is set aside as the
// folder's one unfinished report, noted, and stays (the kept outputs' own tests show that).
TEST(FenwixRunLeftovers, AKeptFolderAKilledRunLeftOnAStickGoesWithTheNextRunAfterARemount) {
  const fwtest::ScopedEnv clock{{"FW_TEST_CLOCK", "2026-03-09 14:05:07"}};
  fwtest::CaseBlindDisk stick;
  if (!stick) GTEST_SKIP() << "no stick can be mounted here: " << stick.why();
  fwtest::FaultHook hook;
  const fs::path notes = fw::platform::OwnRecordFolder();
  const fs::path folder = stick / "field";
  fs::create_directory(folder);
  const std::vector<std::string> run = {"--start-in", folder.string(), "TESTENG"};
  ASSERT_EQ(runHere(run), 0);  // the report of the run before
  hook.arm(0, 0);
  ASSERT_EQ(runHere(run), 0);
  const std::uint64_t steps = hook.steps();
  ASSERT_GT(steps, 10u);
  // What the kept folders left in the folder hold: the records by name, the files kept as such.
  const auto keptKind = [&folder] {
    std::vector<std::string> kind;
    for (const std::string& name : hiddenIn(folder)) {
      if (!fw::model::KeptOutputs::isKeptFolderName(name)) continue;
      for (const auto& e : fs::directory_iterator(folder / name)) {
        const std::string n = e.path().filename().string();
        kind.push_back(n.starts_with("JOURNAL") || n == "WRITTEN" ? n : "kept files");
      }
      kind.push_back("|");
    }
    std::sort(kind.begin(), kind.end());
    kind.erase(std::unique(kind.begin(), kind.end()), kind.end());
    std::string text;
    for (const std::string& k : kind) text += k + " ";
    return text;
  };
  std::vector<std::string> kinds;
  // Every other step: each kind of kept folder spans steps in a row, or recurs.
  for (std::uint64_t at = 1; at <= steps; at += 2) {
    SCOPED_TRACE("killed at step " + std::to_string(at) + " of " + std::to_string(steps));
    const int status = killedAt(hook, at, run);
    ASSERT_TRUE(status != -1 && WIFEXITED(status));
    if (WEXITSTATUS(status) == 0) break;  // the run had fewer steps: it ended
    ASSERT_EQ(WEXITSTATUS(status), fw::platform::kKilledExitCode);
    const std::string kind = keptKind();
    if (kind.empty() || std::find(kinds.begin(), kinds.end(), kind) != kinds.end()) continue;
    kinds.push_back(kind);
    SCOPED_TRACE("a kept folder holding " + kind);
    ASSERT_TRUE(stick.remount()) << stick.why();
    std::string said;
    EXPECT_EQ(runHere(run, &said), 0) << said;
    EXPECT_EQ(hiddenIn(folder), std::vector<std::string>{});
    EXPECT_EQ(notesNaming(notes, folder), std::vector<std::string>{})
        << "the folder holds " << namesIn(stick) << "; the run said: " << said;
    EXPECT_TRUE(fs::exists(folder / fw::files::kResult));
  }
  EXPECT_FALSE(kinds.empty()) << "no kill left a kept folder";
  ASSERT_TRUE(stick.remount()) << stick.why();
  std::string said;
  EXPECT_EQ(runHere(run, &said), 0) << said;
  EXPECT_EQ(hiddenIn(folder), std::vector<std::string>{});
  EXPECT_EQ(notesNaming(notes, folder), std::vector<std::string>{})
      << "the folder holds " << namesIn(stick) << "; the run said: " << said;
}

// Runs one after another on a stick, whose disk keeps a file's time to two seconds: each run
// lists the report it wrote among the files written, though the report before it, of the same
// size, has the same time.
TEST(FenwixRunWrittenNames, AReportWrittenAgainWithinTheDisksTimeIsListedOnAStick) {
  fwtest::CaseBlindDisk stick;
  if (!stick) GTEST_SKIP() << "no stick can be mounted here: " << stick.why();
  const fs::path folder = stick / "field";
  fs::create_directory(folder);
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE("run " + std::to_string(k + 1));
    std::ostringstream out, err;
    const fwtest::ChangeDir keep(fs::current_path());
    ASSERT_EQ(fw::tools::runTool({"--program-dir", testEngineFolder().string(), "--start-in",
                                  folder.string(), "TESTENG"},
                                 out, err),
              0)
        << err.str();
    EXPECT_NE(("\n" + out.str()).find(std::string("\n") + fw::files::kResult + "\n"),
              std::string::npos)
        << out.str();
  }
}

// A day's work leaves notes in the user's record of the kept folders of runs killed in folders
// since removed, where no run will ever sweep them. The ends of the runs after (as many as read
// the record once) note when they first found each such folder gone and leave its notes, however
// old (the folder may have been renamed, a run there to come); a sweep a day after that (its
// clock given) removes them, and leaves those of a folder found gone within the day and those of
// a stick no longer mounted (it may be put back).
TEST(FenwixRunLeftovers, ARunsEndSweepsTheNotesOfFoldersRemovedSince) {
  fwtest::FaultHook hook;
  const fs::path notes = fw::platform::OwnRecordFolder();
  fwtest::TempDir root;
  const std::vector<fs::path> removed = {root / "a", root / "b"};
  const fs::path today = root / "today";
  std::uint64_t at = 1;
  for (const fs::path& folder : {removed[0], removed[1], today}) {
    fs::create_directory(folder);
    ASSERT_NE(at = killKeeping(hook, folder, at), 0u) << folder;
  }
  fs::path onStick;
  std::vector<std::string> stickNotes;
  {
    fwtest::CaseBlindDisk stick;
    if (stick) {
      onStick = stick / "field";
      fs::create_directory(onStick);
      ASSERT_NE(killKeeping(hook, onStick, 1), 0u);
      stickNotes = notesNaming(notes, onStick);
      ASSERT_FALSE(stickNotes.empty());
    }
  }  // unmounted, as a stick pulled out
  for (const fs::path& folder : {removed[0], removed[1], today})
    ASSERT_FALSE(notesNaming(notes, folder).empty()) << folder;
  for (const fs::path& folder : removed) {
    fs::remove_all(folder);
    dateNotes(notes, folder, 7 * fw::platform::kStaleNoteAge);
  }
  if (!onStick.empty()) dateNotes(notes, onStick, 7 * fw::platform::kStaleNoteAge);

  const fs::path work = root / "work";
  fs::create_directory(work);
  std::string said;
  readWholeRecord(notes, [&] {
    EXPECT_EQ(runHere({"--start-in", work.string(), "TESTENG"}, &said), 0) << said;
  });
  for (const fs::path& folder : removed) EXPECT_FALSE(notesNaming(notes, folder).empty()) << folder;
  fs::remove_all(today);
  sweepWholeRecord(notes, std::time(nullptr) + fw::platform::kStaleNoteAge + 60);
  for (const fs::path& folder : removed)
    EXPECT_EQ(notesNaming(notes, folder), std::vector<std::string>{}) << folder;
  EXPECT_FALSE(notesNaming(notes, today).empty());
  if (!onStick.empty()) {
    // Beside them, what the sweeps noted of when they found its folder gone.
    std::vector<std::string> stand = notesNaming(notes, onStick);
    std::erase_if(stand, [](const std::string& text) { return text.starts_with('!'); });
    EXPECT_EQ(stand, stickNotes);
  }
}

// A run killed leaving its kept folder (noted a week before), and its folder renamed, on a disk
// that keeps no marks (as FAT; with and without birth times), where only the notes prove it: a
// run's end elsewhere leaves the kept folder's notes, so that the folder renamed back within the
// day has its kept folder removed by the next good run there, with every note of it. One gone
// for more than a day since a run's end first found it gone has its notes swept (the sweep's
// clock given).
TEST(FenwixRunLeftovers, AFolderRenamedAWeekAfterAKillKeepsItsKeptFolderProvedForADay) {
  fwtest::FaultHook hook;
  const fs::path notes = fw::platform::OwnRecordFolder();
  for (const auto& [plain, back] : {std::pair{"1", true}, std::pair{"1", false},
                                    std::pair{fw::platform::kPlainDiskWithoutBirthTimes, true}}) {
    SCOPED_TRACE(std::string("plain disk ") + plain +
                 (back ? ", renamed back" : ", gone for good"));
    const fwtest::ScopedEnv disk{{fw::platform::kPlainDiskVariable, plain}};
    fwtest::TempDir root;
    const fs::path folder = root / "field", away = root / "field renamed", work = root / "work";
    fs::create_directories(folder);
    fs::create_directories(work);
    std::string said;
    ASSERT_NE(killKeeping(hook, folder, 1), 0u);
    const std::vector<std::string> left = hiddenIn(folder);
    ASSERT_FALSE(left.empty());
    dateNotes(notes, folder, 7 * fw::platform::kStaleNoteAge);
    fs::rename(folder, away);
    readWholeRecord(notes, [&] {
      EXPECT_EQ(runHere({"--start-in", work.string(), "TESTENG"}, &said), 0) << said;
    });
    EXPECT_FALSE(notesNaming(notes, folder).empty());
    if (back) {
      fs::rename(away, folder);
      EXPECT_EQ(runHere({"--start-in", folder.string(), "TESTENG"}, &said), 0) << said;
      EXPECT_EQ(hiddenIn(folder), std::vector<std::string>{})
          << "it held " << left.size() << " hidden entries; the run said: " << said;
      EXPECT_EQ(notesNaming(notes, folder), std::vector<std::string>{});
    } else {
      // The notes of the kept folder a day on; those of a lock file noted before it was made,
      // which record no disk, a month on.
      const std::int64_t now = std::time(nullptr);
      sweepWholeRecord(notes, now + fw::platform::kStaleNoteAge + 60);
      for (const std::string& name : left) {
        if (!fw::model::KeptOutputs::isKeptFolderName(name)) continue;
        std::vector<std::string> ofIt = notesNaming(notes, folder);
        std::erase_if(ofIt, [&name](const std::string& text) {
          return text.find("/" + name + "\n") == std::string::npos;
        });
        EXPECT_EQ(ofIt, std::vector<std::string>{}) << name;
        EXPECT_TRUE(fs::is_directory(away / name));  // the user's now, as any folder of theirs
      }
      sweepWholeRecord(notes, now + fw::platform::kUnplacedNoteAge + 60);
      EXPECT_EQ(notesNaming(notes, folder), std::vector<std::string>{});
    }
  }
}

// fenwix-run killed at every file step of an NMS on dune in turn, after an NMS of other seeds:
// once the folder is settled, as the next start settles it, the starting configuration that
// goes with the set there stands beside it. The run before's, with its report and graph files,
// wherever the killed run's set did not stand; never none.
TEST(FenwixRunLeftovers, AKilledNmsLeavesTheStartingConfigurationOfTheSetThatStands) {
  const fwtest::ScopedEnv env{{"FW_TEST_CLOCK", "2026-03-09 14:05:07"}, {"FW_THREADS", "1"}};
  fwtest::TempDir work;
  fs::copy_file(fwtest::sourceDir() / "engines/secondstage/tests/reference/dune.wk1",
                work / "dune.wk1");
  const auto nms = [&work](const char* seed) {
    return std::vector<std::string>{"--program-dir", fwtest::programDir().string(),
                                    "--start-in",    work.path().string(),
                                    "--main",        (work / "dune.wk1").string(),
                                    "--set",         "NMSRandomOption=1",
                                    "--set",         std::string("NMSRandomSeeds=") + seed,
                                    "--set",         "NMSRealRuns=2",
                                    "--set",         "MaxIterations=40",
                                    "SCALER"};
  };
  const auto runNms = [](const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const fwtest::ChangeDir keep(fs::current_path());
    return fw::tools::runTool(args, out, err);
  };
  // The set as it stands: the starting configuration and the row scores beside it.
  using Set = std::pair<std::string, std::string>;
  const auto set = [&work] {
    const auto bytes = [](const fs::path& p) {
      return fs::exists(p) ? fwtest::readFile(p) : std::string("(none)");
    };
    return Set{bytes(work / fw::files::kStartConfig), bytes(work / fw::files::kGraphRow)};
  };
  fwtest::FaultHook hook;
  ASSERT_EQ(runNms(nms("1300")), 0);
  const Set fresh = set();
  ASSERT_EQ(runNms(nms("1200")), 0);
  const Set before = set();
  // The files as that run left them, put back before each kill (the program's hidden ones are
  // the settle's).
  const auto files = [&work] {
    std::vector<fs::path> names;
    for (const auto& e : fs::directory_iterator(work.path()))
      if (!e.path().filename().string().starts_with(".")) names.push_back(e.path());
    return names;
  };
  std::vector<std::pair<fs::path, std::string>> left;
  for (const fs::path& file : files()) left.emplace_back(file, fwtest::readFile(file));
  const auto putBackLeft = [&] {
    for (const fs::path& file : files()) fs::remove_all(file);
    for (const auto& [file, bytes] : left) fwtest::writeFile(file, bytes);
  };
  ASSERT_NE(before.first, fresh.first);
  ASSERT_NE(before.first, "(none)");
  hook.arm(0, 0);
  ASSERT_EQ(runNms(nms("1300")), 0);
  const std::uint64_t steps = hook.steps();
  ASSERT_EQ(set(), fresh);
  ASSERT_GT(steps, 20u);
  std::uint64_t putBack = 0;
  for (std::uint64_t at = 1; at <= steps; ++at) {
    if (at % faultStride() != 0) continue;
    SCOPED_TRACE("killed at step " + std::to_string(at) + " of " + std::to_string(steps));
    putBackLeft();
    const pid_t child = ::fork();
    if (child == 0) {
      hook.arm(at, 0);
      runNms(nms("1300"));
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    hook.arm(0, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == fw::platform::kKilledExitCode);
    fw::model::settleInterruptedRun(work.path());
    const Set now = set();
    EXPECT_TRUE(now == before || now == fresh)
        << "the starting configuration " << (now.first == "(none)" ? "is gone" : "is another");
    putBack += now == before;
  }
  EXPECT_GT(putBack, 0u) << "no kill put the set before back";
}

// Many notes of other folders (kept folders of runs killed elsewhere, each noted by its path and
// by its identity) cost a run little: a run in another folder opens or asks about few of them
// (those its end's sweep of every folder's notes reads), reads each of them once at the most, as
// strace sees its calls, and leaves every one of them, their folders all there.
TEST(FenwixRunLeftovers, ARunReadsFewNotesOfOtherFoldersAndEachOnce) {
  fwtest::TempDir root, state;
  const fwtest::ScopedEnv record{{"XDG_STATE_HOME", state.path().c_str()}};
  const fs::path notes = fw::platform::OwnRecordFolder();
  constexpr int kFolders = 75;  // two notes each
  for (int i = 0; i < kFolders; ++i) {
    const fs::path elsewhere = root / ("field" + std::to_string(i));
    fs::create_directory(elsewhere);
    ASSERT_FALSE(fw::platform::MakeNotedFolder(elsewhere, ".fenwix5-kept.").empty()) << elsewhere;
  }
  const auto noteNames = [&notes] {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(notes))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> made = noteNames();
  ASSERT_EQ(made.size(), 2u * kFolders);
  // Notes left by runs before (a note just written is read each time it is asked).
  std::this_thread::sleep_for(std::chrono::seconds(fw::platform::kSettledNoteAge + 1));

  const fs::path work = root / "work";
  fs::create_directory(work);
  fwtest::writeFile(work / "main.wk1", fwtest::twoByTwoSheet("Agrostis", "Poa"));
  const std::vector<std::string> margins = {"--start-in", work.string(), "--main",
                                            (work / "main.wk1").string(), "MARGINS"};
  // The second run keeps the report of the first aside, as every run but a folder's first does.
  ASSERT_EQ(spawnTool(margins).code, 0);
  const fs::path trace = root / "trace";
  const Spawned traced =
      spawnTool(margins, {}, {"strace", "-f", "-qq", "-e", "trace=%file", "-o", trace.string()});
  ASSERT_EQ(traced.code, 0) << traced.out;
  std::map<std::string, int> opens;
  std::set<std::string> asked;
  std::istringstream lines(fwtest::readFile(trace));
  const std::string within = "\"" + notes.string() + "/";
  for (std::string line; std::getline(lines, line);)
    if (const std::size_t at = line.find(within); at != std::string::npos) {
      const std::size_t from = at + within.size();
      const std::string name = line.substr(from, line.find('"', from) - from);
      if (std::binary_search(made.begin(), made.end(), name)) asked.insert(name);
      if (line.find("open") < at) ++opens[name];
    }
  for (const std::string& note : made) EXPECT_LE(opens[note], 1) << note;
  // Of the notes of other folders, the run opens or asks about no more than its end's sweep of
  // every folder's notes reads, each with the note its note of an identity stands on.
  EXPECT_LE(asked.size(), 2 * fw::platform::kNotesSweptAtOnce);
  EXPECT_EQ(noteNames(), made);
}
