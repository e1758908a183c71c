// The runner's add-in programs (see runner_core.h): each runs in a terminal window of its
// own, where it can ask the user, and is waited for to its end while the program repaints
// but takes no input. A kill of the program hangs the add-in up with it (see console.h).
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "fenwix/model/paths.h"
#include "fenwix/model/runner_core.h"
#include "fenwix/model/shell_messages.h"
#include "fenwix/platform/console.h"

namespace fw::model {

namespace {

// How often the window of a running add-in is looked at; the program repaints in between.
constexpr std::chrono::milliseconds kPollEvery{20};

}  // namespace

bool EngineRunner::runProgram(const fs::path& program, RunOutcome& out) {
  if (::access(program.c_str(), X_OK) != 0) {
    host_.showError("Could not start " + program.string() + " (" + std::strerror(errno) + ")");
    return false;
  }
  platform::ConsoleProgram console;
  using State = platform::ConsoleProgram::State;
  State state = State::Failed;
  if (console.start(program, startIn_, "Fenwix5 add-in " + FileNamePart(program.string())))
    while ((state = console.poll()) == State::Starting || state == State::Running) {
      host_.processEventsWithoutInput();
      std::this_thread::sleep_for(kPollEvery);
    }
  if (state == State::Failed) {
    host_.showError(msg::NoConsole(program.string(), console.error()));
    return false;
  }
  out.programStatus = console.exitStatus();
  out.engineRan = true;
  return true;
}

}  // namespace fw::model
