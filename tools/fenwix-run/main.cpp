#include <csignal>
#include <iostream>

#include "fenwix/platform/end_signals.h"
#include "runtool.h"

namespace {

void outputGone(int) {}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Told to end (Ctrl+C, SIGTERM, SIGHUP), the tool cancels the run at its gauge's next call,
  // lets its folder go as at any end, then ends as the signal ends a program. A second signal
  // ends it at once.
  fw::platform::EndSignals signals;
  // Output into a pipe whose reader has gone (`| tee log` when the terminal hangs up) is output
  // gone, not an end: the write fails and the run goes on to its own end, letting its folder go.
  // A handler rather than ignoring the signal, so that a program the run starts has its own.
  struct sigaction gone {};
  gone.sa_handler = outputGone;
  sigemptyset(&gone.sa_mask);
  gone.sa_flags = SA_RESTART;
  ::sigaction(SIGPIPE, &gone, nullptr);
  const int code = fw::tools::runTool(args, std::cout, std::cerr);
  if (const int signal = signals.Take(); signal != 0) {
    std::cout.flush();
    fw::platform::EndSignals::EndAs(signal);
  }
  return code;
}
