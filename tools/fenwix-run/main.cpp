#include <iostream>

#include "fenwix/platform/end_signals.h"
#include "runtool.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Told to end (Ctrl+C, SIGTERM, SIGHUP), the tool cancels the run at its gauge's next call,
  // lets its folder go as at any end, then ends as the signal ends a program. A second signal
  // ends it at once.
  fw::platform::EndSignals signals;
  const int code = fw::tools::runTool(args, std::cout, std::cerr);
  if (const int signal = signals.Take(); signal != 0) {
    std::cout.flush();
    fw::platform::EndSignals::EndAs(signal);
  }
  return code;
}
