// A disk whose driver hangs on command, for the tests (see fw_test.h).
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include "fuse_mount.h"
#include "fw_test.h"

namespace fs = std::filesystem;

namespace fwtest {

StallingDisk::StallingDisk() {
  at_ = dir_ / "disk";
  const fs::path backing = dir_ / "backing";
  const std::string driver = (testbinDir() / "fenwix5-stalling-disk").string();
  why_ = fuseMountMissing();
  if (!why_.empty()) return;
  if (::access(driver.c_str(), X_OK) != 0) {
    why_ = "no " + driver + " (built only with libfuse3-dev)";
    return;
  }
  fs::create_directory(at_);
  fs::create_directory(backing);
  int in[2], out[2];
  if (::pipe2(in, O_CLOEXEC) != 0) return;
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  // A session of its own, so that whatever ends the test's process group leaves the driver to
  // clean up after it.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  std::vector<std::string> args = {driver, dir_.path().string(), backing.string(), at_.string()};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, driver.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(in[0]);
  ::close(out[1]);
  commands_ = in[1];
  events_ = out[0];
  if (spawned != 0) {
    why_ = "the disk's driver could not be started";
    return;
  }
  // Its first word: mounted, or its end.
  char said = 0;
  pollfd p{events_, POLLIN, 0};
  if (::poll(&p, 1, kHangLimitMs) != 1 || ::read(events_, &said, 1) != 1 || said != 'm') {
    why_ = "the disk's driver did not mount it";
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return;
  }
  driver_ = pid;
}

void StallingDisk::command(char c) {
  if (commands_ >= 0) static_cast<void>(::write(commands_, &c, 1));
}

bool StallingDisk::stall() {
  if (driver_ <= 0) return false;
  held_ = false;
  command('s');
  return true;
}

bool StallingDisk::holdsARequest() {
  if (held_) return true;
  pollfd p{events_, POLLIN, 0};
  char said = 0;
  held_ = driver_ > 0 && ::poll(&p, 1, kHangLimitMs) == 1 && ::read(events_, &said, 1) == 1 &&
          said == 'h';
  return held_;
}

void StallingDisk::resume() { command('r'); }

StallingDisk::~StallingDisk() {
  if (driver_ > 0) {
    resume();
    unmountDisk(at_, dir_.path());
    // The driver ends once the disk is gone; one that does not is killed, never waited on for
    // good.
    int status = 0;
    if (!WaitUntil([this, &status] { return ::waitpid(driver_, &status, WNOHANG) == driver_; })) {
      ::kill(driver_, SIGKILL);
      ::waitpid(driver_, &status, 0);
    }
  }
  if (commands_ >= 0) ::close(commands_);
  if (events_ >= 0) ::close(events_);
}

}  // namespace fwtest
