// A test library that answers to the name of every analysis engine (engines.def), each run
// writing its report and nothing else: what the runner removed or set aside before it, as
// that engine's run, stays gone, and nothing of the engine's own is there afterwards.
#include <fstream>

#include "fenwix/workfiles.h"

#define FW_ENGINE(name, ...)                                                  \
  extern "C" __attribute__((visibility("default"))) void name() {             \
    std::ofstream(fw::files::kResult, std::ios::binary) << "report only\r\n"; \
  }
#include "fenwix/formats/engines.def"
#undef FW_ENGINE
