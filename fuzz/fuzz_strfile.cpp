// Fuzz target: one input is one NMS stress file (.str) as the scree plot reads it.
// Whatever the reader accepts holds no more lines than its count.
#include <cstdint>
#include <filesystem>

#include "fenwix/results/strfile.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path file = fwfuzz::inputFile("STRESS.STR", data, size);
  fw::stress::StressCurves c;
  if (fw::stress::readStressFile(file, c).status == fw::stress::ReadStatus::Ok &&
      c.points.size() > static_cast<std::size_t>(c.DimensionCount))
    __builtin_trap();
  return 0;
}
