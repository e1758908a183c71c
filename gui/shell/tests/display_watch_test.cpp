// The display watch on its own: a program whose display goes while Xlib is the first to learn of
// it (a call of its own over the connection, as the 3-D graph's drawing makes) ends with the
// status of a lost display before any exit handler registered after its loop started, which
// would run over a program cut off in the middle of that loop. Xlib's own end would call exit()
// and run them, the newest first. A real X server (Xvfb) of the test's own is ended under a
// child process that holds a connection to it and then asks it something.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "fenwix/shell/program_end.h"
#include "fw_test.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A virtual display of the test's own: started, its number read, ended (as the session ends it,
// so that it removes its socket and lock) when the object goes.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t acts;
    posix_spawn_file_actions_init(&acts);
    posix_spawn_file_actions_adddup2(&acts, fds[1], 3);
    posix_spawn_file_actions_addopen(&acts, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&acts, 2, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"Xvfb",     "-displayfd", "3",   "-screen", "0",
                          "64x64x24", "-nolisten",  "tcp", nullptr};
    const bool started =
        ::posix_spawnp(&pid_, "Xvfb", &acts, nullptr, const_cast<char* const*>(argv), environ) == 0;
    posix_spawn_file_actions_destroy(&acts);
    ::close(fds[1]);
    if (!started) pid_ = -1;
    std::string digits;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (pid_ > 0 && ::poll(&p, 1, fwtest::kHangLimitMs) == 1 && ::read(fds[0], &c, 1) == 1 &&
           c != '\n')
      digits += c;
    ::close(fds[0]);
    if (!digits.empty()) name_ = ":" + digits;
  }
  ~VirtualDisplay() { End(); }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  const std::string& name() const { return name_; }
  void End() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    if (!fwtest::WaitUntil([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; })) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
    }
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

fs::path gLaterHandlerMark;
void LaterExitHandler() { fwtest::writeFile(gLaterHandlerMark, "ran"); }

TEST(DisplayWatch, ADisplayXlibFindsGoneEndsTheProgramBeforeAnyLaterExitHandler) {
  VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "no virtual display (Xvfb) could be started";
  fwtest::TempDir dir;
  gLaterHandlerMark = dir / "later-handler-ran";
  // Xlib loaded here, before the fork, as a program on an X display has it from its start.
  void* xlib = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
  ASSERT_NE(xlib, nullptr) << "no Xlib: " << ::dlerror();
  using Open = void* (*)(const char*);
  using Sync = int (*)(void*, int);
  const auto openDisplay = reinterpret_cast<Open>(::dlsym(xlib, "XOpenDisplay"));
  const auto syncDisplay = reinterpret_cast<Sync>(::dlsym(xlib, "XSync"));
  ASSERT_TRUE(openDisplay && syncDisplay);
  int toChild[2], fromChild[2];
  ASSERT_EQ(::pipe(toChild), 0);
  ASSERT_EQ(::pipe(fromChild), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The program: a connection of its own, the watch made and its loop started, an exit
    // handler registered after that (a library loaded meanwhile).
    void* connection = openDisplay(display.name().c_str());
    if (!connection) ::_exit(2);
    fw::gui::DisplayWatch watch;
    watch.LoopStarts();
    std::atexit(LaterExitHandler);
    char c = 'r';
    if (::write(fromChild[1], &c, 1) != 1 || ::read(toChild[0], &c, 1) != 1) ::_exit(3);
    syncDisplay(connection, 0);  // the display is gone: Xlib learns it here
    ::_exit(4);
  }
  ::close(toChild[0]);
  ::close(fromChild[1]);
  char c = 0;
  pollfd p{fromChild[0], POLLIN, 0};
  const bool ready = ::poll(&p, 1, fwtest::kHangLimitMs) == 1 && ::read(fromChild[0], &c, 1) == 1;
  display.End();
  if (ready) {
    EXPECT_EQ(::write(toChild[1], &c, 1), 1);
  }
  ::close(toChild[1]);
  ::close(fromChild[0]);
  int status = 0;
  if (!fwtest::WaitUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; })) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
  }
  EXPECT_TRUE(ready) << "the program never held its connection";
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), fw::gui::kDisplayLostStatus);
  EXPECT_FALSE(fs::exists(gLaterHandlerMark))
      << "an exit handler registered after the loop started ran over the program cut off";
}

}  // namespace
