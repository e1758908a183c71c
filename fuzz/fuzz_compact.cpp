// Fuzz target: one input is one compact data file. The form detection and the record
// reader run over it for each data type and both forms, as the compact data engine's
// passes read it; every record must stay within the reader's entry limits.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "digest_reader.h"
#include "fuzz_support.h"

namespace {

namespace fs = std::filesystem;

void readAll(const fs::path& file, fw::digest::DataType type, bool oneLine) {
  fw::eng::TextOut result(fwfuzz::scratchDir() / "RESULT.TXT");
  int errors = 0;
  fw::digest::RecordReader rec(type, fw::digest::TreeUnits{1, true, 5.0f}, oneLine, result, errors);
  if (!rec.open(file)) std::abort();
  while (rec.next()) {
    if (rec.count() < 0 || rec.count() > fw::digest::kReadEntries || rec.sample().size() != 8 ||
        rec.group().size() != 8)
      std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fwfuzz::scratchDir();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path file = fwfuzz::inputFile("COMPACT.TXT", data, size);
  const bool oneLine = fw::digest::detectOneLine(file);
  for (auto type : {fw::digest::DataType::Trees, fw::digest::DataType::Quantitative,
                    fw::digest::DataType::Presence})
    readAll(file, type, oneLine);
  readAll(file, fw::digest::DataType::Quantitative, !oneLine);
  return 0;
}
