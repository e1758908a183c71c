// A program in a terminal window of its own (see console.h).
#include "fenwix/platform/console.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "fenwix/platform/files.h"

extern char** environ;

namespace fw::platform {

namespace fs = std::filesystem;

namespace {

// How long a terminal may take to run the waiter in its window (a terminal server may have
// to start first) before the program is taken for not started.
constexpr std::chrono::seconds kStartLimit{30};

// The waiter, fixed text: the paths come as its arguments, never inside it.
// $1 the private folder, $2 the owner's process id, $3 the working folder, $4 the window's
// title, the rest the program. It notes its own process id (the program is running), keeps a
// watcher that hangs its process group up once the owner is gone (where it sees the owner at
// all: a terminal in a sandbox of its own may not), runs the program in the
// foreground (so that it reads the window's keys) and notes its exit status. A hang-up (the
// window closed) ends the program, whose status is still noted: the waiter only catches it.
constexpr const char* kWaiter =
    "d=$1 owner=$2 folder=$3\n"
    "printf '\\033]0;%s\\007' \"$4\"\n"
    "shift 4\n"
    "echo $$ >\"$d/pid.new\" && mv -f \"$d/pid.new\" \"$d/pid\" || exit 1\n"
    "w=\n"
    "if kill -0 \"$owner\" 2>/dev/null; then\n"
    "  (while kill -0 \"$owner\" 2>/dev/null; do sleep 1; done; kill -HUP 0) "
    "</dev/null >/dev/null 2>&1 &\n"
    "  w=$!\n"
    "fi\n"
    "trap : HUP\n"
    "if cd -- \"$folder\"; then \"$@\"; s=$?; else s=126; fi\n"
    "[ -z \"$w\" ] || kill \"$w\" 2>/dev/null\n"
    "echo \"$s\" >\"$d/status.new\" && mv -f \"$d/status.new\" \"$d/status\"\n"
    "kill -0 \"$owner\" 2>/dev/null || rm -rf -- \"$d\"\n";

const char* env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

bool executable(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
}

// `name` as the shell finds it: a path when it holds a "/", else the first in PATH.
std::string lookUp(const std::string& name) {
  if (name.find('/') != std::string::npos) return executable(name) ? name : std::string();
  const char* path = env("PATH");
  std::string_view rest = path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    const std::size_t colon = rest.find(':');
    const std::string_view dir = rest.substr(0, colon);
    const fs::path p = fs::path(dir.empty() ? "." : std::string(dir)) / name;
    if (executable(p)) return p.string();
    if (colon == std::string_view::npos) return {};
    rest.remove_prefix(colon + 1);
  }
}

// The words of a command as the desktop names it, split at blanks and tabs: no shell reads it.
std::vector<std::string> wordsOf(std::string_view command) {
  std::vector<std::string> words;
  constexpr std::string_view kBlanks = " \t";
  for (std::size_t from = command.find_first_not_of(kBlanks); from != std::string_view::npos;) {
    const std::size_t end = command.find_first_of(kBlanks, from);
    words.emplace_back(command.substr(from, end - from));
    from = command.find_first_not_of(kBlanks, end);
  }
  return words;
}

// A title the terminal shows as text: a control character in a file name would end the
// title's escape sequence and start another.
std::string plainTitle(std::string title) {
  for (char& c : title)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return title;
}

bool readNumber(const fs::path& file, long& value) {
  std::ifstream in(file);
  return static_cast<bool>(in >> value);
}

// A handle on the process `pid` itself, which no later process can take over once the number
// is free again; -1 where it is gone already (or the kernel has no such handles).
int openProcess(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

// True once the process behind `handle` has ended.
bool processEnded(int handle) {
  pollfd p{handle, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0;
}

}  // namespace

Terminal FindTerminal() {
  if (!env("DISPLAY") && !env("WAYLAND_DISPLAY"))
    return {{},
            {},
            "there is no display to show its window on (DISPLAY is not set). Start Fenwix5 "
            "from the desktop"};
  // The desktop's choice first; one that cannot be found gives way to the system's.
  for (const char* name : {env("TERMINAL"), "x-terminal-emulator", "xterm"}) {
    if (!name) continue;
    std::vector<std::string> words = wordsOf(name);
    if (words.empty()) continue;
    std::string found = lookUp(words.front());
    if (found.empty()) continue;
    words.erase(words.begin());
    return {found, std::move(words), {}};
  }
  const char* chosen = env("TERMINAL");
  return {{},
          {},
          (chosen ? std::string("neither the terminal named by TERMINAL (") + chosen +
                        ") nor x-terminal-emulator nor xterm was found"
                  : std::string("neither x-terminal-emulator nor xterm was found")) +
              ". Install xterm or set TERMINAL to the terminal program of your choice"};
}

ConsoleProgram::~ConsoleProgram() {
  if (state_ == State::Starting || state_ == State::Running) {
    // The waiter's group (its own in a terminal's window, the terminal's where a stand-in
    // runs it in the background), and only while the waiter is seen to run: its number, read
    // from a file, may be another program's once it has ended.
    if (waiterFd_ >= 0 && !processEnded(waiterFd_)) {
      const pid_t group = ::getpgid(waiterPid_);
      if (group > 1 && group != ::getpgrp()) ::kill(-group, SIGHUP);
    }
    if (terminalPid_ > 0 && !terminalEnded_) ::kill(terminalPid_, SIGHUP);
  }
  // A terminal closes as soon as its program has ended: it is reaped rather than left over.
  for (int i = 0; i < 100 && terminalPid_ > 0 && !terminalEnded_; ++i) {
    reapTerminal();
    if (!terminalEnded_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  removeFolder();
  if (waiterFd_ >= 0) ::close(waiterFd_);
}

void ConsoleProgram::fail(const std::string& why) {
  state_ = State::Failed;
  error_ = why;
  if (terminalPid_ > 0 && !terminalEnded_) ::kill(terminalPid_, SIGHUP);
  removeFolder();  // a waiter that comes up after all finds no folder and runs nothing
}

void ConsoleProgram::removeFolder() {
  if (dir_.empty()) return;
  // The folder holds only the waiter's few files (status, pid and their new files beside them).
  std::error_code ec;
  for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec))
    RemoveFile(it->path());
  RemoveEmptyFolder(dir_);
  dir_.clear();
}

void ConsoleProgram::reapTerminal() {
  if (terminalPid_ <= 0 || terminalEnded_) return;
  int st = 0;
  const pid_t r = ::waitpid(terminalPid_, &st, WNOHANG);
  if (r == terminalPid_ || (r < 0 && errno == ECHILD)) {
    terminalEnded_ = true;
    terminalStatus_ = r == terminalPid_ && WIFEXITED(st) ? WEXITSTATUS(st) : 128;
  }
}

bool ConsoleProgram::start(const fs::path& program, const fs::path& folder,
                           const std::string& title) {
  const Terminal t = FindTerminal();
  if (t.program.empty()) {
    fail(t.missing);
    return false;
  }
  terminal_ = t.program;
  for (const std::string& a : t.arguments) terminal_ += " " + a;

  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string templ = (base / "fenwix5-console-XXXXXX").string();
  if (!::mkdtemp(templ.data())) {
    fail("no private folder could be made in " + base.string() + ": " + std::strerror(errno));
    return false;
  }
  dir_ = templ;

  const std::string owner = std::to_string(::getpid());
  const std::string path = fs::absolute(program, ec).string();
  const std::string where = fs::absolute(folder, ec).string();
  const std::string name = plainTitle(title);
  const std::string dir = dir_.string();
  std::vector<const char*> argv = {t.program.c_str()};
  for (const std::string& a : t.arguments) argv.push_back(a.c_str());
  for (const char* a : {"-e", "/bin/sh", "-c", kWaiter, "fenwix5-addin", dir.c_str(), owner.c_str(),
                        where.c_str(), name.c_str(), path.c_str()})
    argv.push_back(a);
  argv.push_back(nullptr);

  // The terminal in a session of its own, with the signals as a new program expects them.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, reset;
  sigemptyset(&none);
  sigemptyset(&reset);
  for (int s : {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGCHLD}) sigaddset(&reset, s);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &reset);
  posix_spawnattr_setflags(&attr,
                           POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  const int rc = ::posix_spawn(&terminalPid_, t.program.c_str(), nullptr, &attr,
                               const_cast<char* const*>(argv.data()), environ);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    terminalPid_ = -1;
    fail("the terminal " + terminal_ + " could not be started (" + std::strerror(rc) +
         "). Install xterm or set TERMINAL to the terminal program of your choice");
    return false;
  }
  started_ = std::chrono::steady_clock::now();
  state_ = State::Starting;
  return true;
}

ConsoleProgram::State ConsoleProgram::poll() {
  if (state_ != State::Starting && state_ != State::Running) return state_;
  reapTerminal();
  long value = 0;
  if (readNumber(dir_ / "status", value)) {
    status_ = static_cast<int>(value);
    state_ = State::Ended;
    removeFolder();
    return state_;
  }
  if (state_ == State::Starting) {
    if (readNumber(dir_ / "pid", value) && value > 0) {
      waiterPid_ = static_cast<pid_t>(value);
      // Taken at once, while the waiter that wrote the number still holds it (it ends only
      // after it has noted a status, looked at again below).
      waiterFd_ = openProcess(waiterPid_);
      state_ = State::Running;
      if (waiterFd_ < 0 && readNumber(dir_ / "status", value)) {
        status_ = static_cast<int>(value);
        state_ = State::Ended;
        removeFolder();
      }
    } else if (terminalEnded_ && terminalStatus_ != 0) {
      fail("the terminal " + terminal_ + " ended at once (exit status " +
           std::to_string(terminalStatus_) + "). Set TERMINAL to a terminal program that works");
    } else if (std::chrono::steady_clock::now() - started_ > kStartLimit) {
      fail("the terminal " + terminal_ + " did not run the program within " +
           std::to_string(kStartLimit.count()) +
           " seconds. Set TERMINAL to a terminal program that works");
    }
    return state_;
  }
  // The waiter gone without a status: killed before it could note one.
  if (waiterFd_ < 0 || processEnded(waiterFd_)) {
    if (readNumber(dir_ / "status", value)) status_ = static_cast<int>(value);
    state_ = State::Ended;
    removeFolder();
  }
  return state_;
}

}  // namespace fw::platform
