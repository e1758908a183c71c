// Fuzz target: one input is one graph score file (.gph), read under both field
// rules with the most axes. Whatever the reader accepts holds a name for every
// item of its count and a score for every name and axis.
#include <climits>
#include <cstdint>
#include <filesystem>

#include "fenwix/results/gphfile.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path file = fwfuzz::inputFile("GRAPHROW.GPH", data, size);
  for (fw::gph::FieldRule rule : {fw::gph::FieldRule::Fixed, fw::gph::FieldRule::Number}) {
    fw::gph::GraphFileContent g;
    if (!fw::gph::readGraphFile(file, {rule, fw::gph::kGraphMaxAxes, INT_MAX, {}}, g)) continue;
    if (g.names.size() != static_cast<std::size_t>(g.count) ||
        g.scores.size() != g.names.size() * static_cast<std::size_t>(g.axes))
      __builtin_trap();
  }
  return 0;
}
