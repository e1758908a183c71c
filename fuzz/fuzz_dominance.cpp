// Fuzz target: one input is one dominance worksheet (DOMIN.WK1) as the dominance curves
// plot reads it, with 64 MB to take. Whatever the reader accepts is a whole table: a
// name and a row of values per species, a name per column.
#include <cstdint>
#include <filesystem>

#include "fenwix/resultcore/dominance_sheet.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path file = fwfuzz::inputFile("DOMIN.WK1", data, size);
  fw::resultcore::DominanceSheet d;
  if (fw::resultcore::ReadDominanceSheet(file.string(), d, 64ull << 20) !=
      fw::resultcore::DominanceRead::Ok)
    return 0;
  if (d.RowNames.size() != std::size_t(d.Rows) || d.Values.size() != std::size_t(d.Rows) ||
      d.ColNames.size() != std::size_t(d.Cols))
    __builtin_trap();
  for (const auto& row : d.Values)
    if (row.size() != std::size_t(d.Cols)) __builtin_trap();
  return 0;
}
