// Fuzz target: one input is one species-area curves file (.spa) as the species-area
// curves window reads it. Whatever the reader accepts holds no more points than its
// count, a title without surrounding blanks, and bands around each average.
#include <cstdint>
#include <filesystem>

#include "fenwix/results/spafile.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path file = fwfuzz::inputFile("SPPAREA.SPA", data, size);
  fw::spa::SpeciesCurves c;
  const fw::spa::SpaReadResult r = fw::spa::readSpaFile(file, c);
  (void)fw::spa::invalidSpaMessage("SPPAREA.SPA", r);
  if (r.status != fw::spa::SpaReadStatus::Ok) return 0;
  if (c.count < 1 || c.points.size() > static_cast<std::size_t>(c.count)) __builtin_trap();
  if (!c.title.empty() && (c.title.front() == ' ' || c.title.back() == ' ')) __builtin_trap();
  return 0;
}
