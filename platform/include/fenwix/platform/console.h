// A program run in a terminal window of its own, for the add-in programs that talk to the
// user on a console. The terminal is the desktop's ($TERMINAL, else the system's
// x-terminal-emulator, else xterm); it runs a small fixed waiter of ours with the program's
// path as an argument (never inside a command string), which runs the program in the given
// folder and leaves its exit status in a private folder. The program's end is told by that
// status, not by the terminal's end: many terminals hand their window to a server and return
// at once. The waiter hangs the program up, as closing its window does, once the process
// that started it is gone, so that nothing goes on writing in the working folder after it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace fw::platform {

// The terminal program to show a console in: its path and the arguments it is named with
// before our own, or, when none can be used, what is missing in words for the user.
struct Terminal {
  std::string program;
  std::vector<std::string> arguments;
  std::string missing;
};
// Chosen from the environment: a display (DISPLAY or WAYLAND_DISPLAY) is needed, then
// $TERMINAL, x-terminal-emulator or xterm, each looked up in PATH unless it holds a "/".
// $TERMINAL may name the program with arguments ("kitty --single-instance"): its words,
// split at blanks and never given to a shell, are the program and the arguments.
Terminal FindTerminal();

class ConsoleProgram {
 public:
  enum class State { Idle, Starting, Running, Ended, Failed };

  ConsoleProgram() = default;
  // A program still running is hung up, as when its window is closed.
  ~ConsoleProgram();
  ConsoleProgram(const ConsoleProgram&) = delete;
  ConsoleProgram& operator=(const ConsoleProgram&) = delete;

  // Opens a terminal window running `program` (no arguments) with `folder` as its working
  // folder; `title` names the window. False, with error(), when no terminal could be started.
  bool start(const std::filesystem::path& program, const std::filesystem::path& folder,
             const std::string& title);
  // Looks without blocking: Starting until the waiter runs in its window, Running until the
  // program ends, then Ended; Failed when the window never ran the program (error()).
  State poll();
  // The program's exit status once Ended (128 + n for a signal n), -1 when its waiter was
  // killed before it could tell.
  int exitStatus() const { return status_; }
  const std::string& error() const { return error_; }
  const std::string& terminal() const { return terminal_; }

 private:
  void fail(const std::string& why);
  void reapTerminal();
  void removeFolder();

  State state_ = State::Idle;
  std::string terminal_, error_;  // terminal_: the terminal's command, for messages
  std::filesystem::path dir_;     // the private folder of the waiter's notes
  pid_t terminalPid_ = -1;
  bool terminalEnded_ = false;
  int terminalStatus_ = 0;
  pid_t waiterPid_ = -1;
  int waiterFd_ = -1;  // a handle on the waiter's process, held from its number on
  int status_ = -1;
  std::chrono::steady_clock::time_point started_;
};

}  // namespace fw::platform
