// Fuzz target: one input is one distributions file (.gr). The reader checks the
// counts of its header against the file's size before it allocates; whatever it
// accepts is walked whole.
#include <cstdint>
#include <filesystem>

#include "fenwix/results/grfile.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path file = fwfuzz::inputFile("Distrib.gr", data, size);
  namespace gr = fw::gr;
  gr::Content c;
  if (gr::readFile(file, c) == gr::ReadStatus::Ok) {
    static std::size_t present = 0;
    for (int r = 0; r < c.records; ++r)
      for (int v = 0; v < c.variables; ++v)
        if (!c.isMissing(c.value(r, v))) ++present;
    if (c.names.size() != static_cast<std::size_t>(c.variables) ||
        c.pointNames.size() != static_cast<std::size_t>(c.records))
      __builtin_trap();
  }
  return 0;
}
