// Every test runs under this guard (cmake/FenwixTestGuard.cmake): however the test ends, killed
// at its time limit among the rest, nothing of it stays on the machine.
//   fw-test-guard COMMAND [ARGUMENTS...]
// The test runs in a session of its own, with TMPDIR a folder of its own (every temporary
// folder and file of the test, and of each process it starts, is made there). At its end the
// guard ends what is left of its session (each process group of it, a shell's jobs too) and every
// process that left the session but works in that folder, lifts the mounts under that folder (a
// test's stick or stalling disk among them, its driver stopped or not), detaches the loop devices
// whose files are there, and removes the folder. A guard killed itself (CTest's limit kills it, not
// the test) leaves that to the watcher it started, a process of its own that waits for the guard's
// end. The status is the test's: its exit status, or its end by the signal that ended it.
#include <fcntl.h>
#include <ftw.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

pid_t gTest = -1;  // the test's process, the leader of its session

// A signal to end (Ctrl+C reaches the terminal's group only) goes on to the test's own group.
void PassOn(int signal) {
  if (gTest > 0) ::kill(-gTest, signal);
}

// A field of /proc/self/mountinfo, its escapes (\040 for a space...) read back.
std::string Unescaped(const std::string& field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string octal = field.substr(i + 1, 3);
      if (octal.size() == 3 &&
          std::all_of(octal.begin(), octal.end(), [](char c) { return c >= '0' && c <= '7'; })) {
        out.push_back(static_cast<char>(std::stoi(octal, nullptr, 8)));
        i += 3;
        continue;
      }
    }
    out.push_back(field[i]);
  }
  return out;
}

bool Under(const std::string& path, const std::string& root) {
  return path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
         path[root.size()] == '/';
}

// The mounts under `root`, the deepest first, lifted without touching their disks (a driver
// that holds its requests holds up no lift).
void LiftMounts(const std::string& root) {
  std::ifstream info("/proc/self/mountinfo");
  std::vector<std::string> points;
  for (std::string line; std::getline(info, line);) {
    std::istringstream fields(line);
    std::string id, parent, device, within, point;
    if (fields >> id >> parent >> device >> within >> point) {
      point = Unescaped(point);
      if (Under(point, root)) points.push_back(point);
    }
  }
  std::sort(points.begin(), points.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  for (const std::string& point : points) static_cast<void>(::umount2(point.c_str(), MNT_DETACH));
}

// The loop devices whose files are under `root`, detached.
void DetachLoops(const std::string& root) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/sys/block", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("loop", 0) != 0) continue;
    std::ifstream backing(entry.path() / "loop" / "backing_file");
    std::string file;
    if (!std::getline(backing, file)) continue;
    if (file.size() > 10 && file.compare(file.size() - 10, 10, " (deleted)") == 0)
      file.resize(file.size() - 10);
    if (!Under(file, root)) continue;
    const int fd = ::open(("/dev/" + name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      static_cast<void>(::ioctl(fd, LOOP_CLR_FD, 0));
      ::close(fd);
    }
  }
}

dev_t gRootDevice = 0;

// Every folder opened for its owner first (a test makes folders nobody may write), then the
// folder removed from its deepest entries up, never on another disk.
int OpenUp(const char* path, const struct stat* st, int type, FTW*) {
  if (type == FTW_D && st->st_dev == gRootDevice) ::chmod(path, (st->st_mode & 07777) | S_IRWXU);
  return 0;
}
int RemoveEntry(const char* path, const struct stat* st, int type, FTW*) {
  if (st->st_dev != gRootDevice) return 0;
  if (type == FTW_DP || type == FTW_D || type == FTW_DNR)
    ::rmdir(path);
  else
    ::unlink(path);
  return 0;
}

void RemoveFolder(const std::string& root) {
  struct stat st {};
  if (::lstat(root.c_str(), &st) != 0) return;
  gRootDevice = st.st_dev;
  ::nftw(root.c_str(), OpenUp, 32, FTW_PHYS | FTW_MOUNT);
  ::nftw(root.c_str(), RemoveEntry, 32, FTW_PHYS | FTW_MOUNT | FTW_DEPTH);
}

// Of process `pid` (from /proc/PID/stat): its session, and whether it has ended and only waits
// to be taken (a zombie holds nothing). False if there is no such process.
bool StatOf(pid_t pid, pid_t& session, bool& ended) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const std::size_t close = line.rfind(')');  // the name may hold anything, a ')' too
  if (close == std::string::npos) return false;
  std::istringstream fields(line.substr(close + 1));
  std::string state;
  long parent = 0, group = 0, id = -1;
  fields >> state >> parent >> group >> id;
  if (!fields) return false;
  session = static_cast<pid_t>(id);
  ended = state == "Z" || state == "X";
  return true;
}

// Whether process `pid` was started with TMPDIR in the test's folder, or works in it: a process
// that left the test's session (a run that goes on by itself once its program has ended) is the
// test's all the same.
bool InFolder(pid_t pid, const std::string& root) {
  const std::string proc = "/proc/" + std::to_string(pid);
  std::error_code ec;
  const std::string cwd = std::filesystem::read_symlink(proc + "/cwd", ec).string();
  if (!ec && (cwd == root || Under(cwd, root))) return true;
  std::ifstream environ(proc + "/environ", std::ios::binary);
  for (std::string entry; std::getline(environ, entry, '\0');) {
    if (entry.rfind("TMPDIR=", 0) != 0) continue;
    const std::string dir = entry.substr(7);
    if (dir == root || Under(dir, root)) return true;
  }
  return false;
}

// Every process of the test ended: those of the session `session` (the test's own process groups
// and those of its shells' jobs alike), those that left it but work in the test's folder, and
// those they start meanwhile. Waits (at most 30 s) until each has ended, so that none writes in
// the folder or mounts there once it is being taken away.
void EndTest(pid_t session, const std::string& root) {
  const pid_t self = ::getpid(), parent = ::getppid();
  for (int round = 0; round < 1500; ++round) {
    bool any = false;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
      const std::string name = entry.path().filename().string();
      if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
      const pid_t pid = static_cast<pid_t>(std::stol(name));
      pid_t of = -1;
      bool ended = false;
      if (pid == self || pid == parent || pid == session || !StatOf(pid, of, ended) || ended)
        continue;
      if (of == session || InFolder(pid, root)) {
        ::kill(pid, SIGKILL);
        any = true;
      }
    }
    if (!any) return;
    if (round >= 10) ::usleep(20000);  // killed, but still on its way out
  }
}

// What is left of the test: its processes (stopped ones too), its mounts, loop devices and folder.
// A folder that stays (something wrote in it while it went) is taken again.
void CleanUp(pid_t session, const std::string& root) {
  ::kill(session, SIGKILL);
  for (int pass = 0; pass < 3; ++pass) {
    EndTest(session, root);
    LiftMounts(root);
    DetachLoops(root);
    RemoveFolder(root);
    struct stat st {};
    if (::lstat(root.c_str(), &st) != 0) return;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: fw-test-guard COMMAND [ARGUMENTS...]\n");
    return 2;
  }
  const char* base = std::getenv("TMPDIR");
  std::string root = std::string(base && *base ? base : "/tmp") + "/fwtest-run-XXXXXX";
  if (::mkdtemp(root.data()) == nullptr) {
    std::fprintf(stderr, "fw-test-guard: no folder for the test in %s: %s\n", base ? base : "/tmp",
                 std::strerror(errno));
    return 2;
  }
  ::setenv("TMPDIR", root.c_str(), 1);

  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return 2;
  gTest = ::fork();
  if (gTest == 0) {
    ::setsid();  // a session of its own: the jobs of a shell among the test's are in it too
    ::execvp(argv[1], argv + 1);
    std::fprintf(stderr, "fw-test-guard: cannot start %s: %s\n", argv[1], std::strerror(errno));
    ::_exit(127);
  }
  if (gTest < 0) return 2;

  const pid_t watcher = ::fork();
  if (watcher == 0) {
    ::setsid();  // neither the guard's group nor the test's
    const int null = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd < 3; ++fd)
      if (null >= 0 && null != fd) ::dup2(null, fd);
    ::close(ends[1]);
    char done = 0;
    ssize_t got = 0;
    while ((got = ::read(ends[0], &done, 1)) < 0 && errno == EINTR) {
    }
    // A byte: the guard cleaned up itself. The end of the pipe alone: it was killed.
    if (got == 0) CleanUp(gTest, root);
    ::_exit(0);
  }
  ::close(ends[0]);

  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction pass {};
    pass.sa_handler = PassOn;
    ::sigaction(signal, &pass, nullptr);
  }
  // The test's end waited for without taking it: until it is taken, its number (its session's)
  // is nobody else's, so that the clean-up ends no other program.
  siginfo_t ended{};
  while (::waitid(P_PID, static_cast<id_t>(gTest), &ended, WEXITED | WNOWAIT) < 0 &&
         errno == EINTR) {
  }
  CleanUp(gTest, root);
  int status = 0;
  while (::waitpid(gTest, &status, 0) < 0 && errno == EINTR) {
  }
  const char done = 1;
  static_cast<void>(::write(ends[1], &done, 1));
  ::close(ends[1]);
  if (watcher > 0)
    while (::waitpid(watcher, nullptr, 0) < 0 && errno == EINTR) {
    }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (!WIFSIGNALED(status)) return 1;
  // Ended by a signal: the guard ends by it too, so that CTest says which (a crash as a crash).
  const int signal = WTERMSIG(status);
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  ::sigaction(signal, &plain, nullptr);
  const rlimit noCore{0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);  // the test's own core, if any, is the one to keep
  ::raise(signal);
  return 128 + signal;
}
