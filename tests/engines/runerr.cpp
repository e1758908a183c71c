// A test engine that fails: part of a result file and a two-line error file; under the name
// RUNEMPTY, an empty error file (the report of it could not be written).
#include <fstream>

#include "fenwix/workfiles.h"

extern "C" __attribute__((visibility("default"))) void RUNERR() {
  std::ofstream(fw::files::kResult, std::ios::binary) << "partial\r\n";
  std::ofstream(fw::files::kGraphRow, std::ios::binary) << "rows\r\n";
  std::ofstream(fw::files::kError, std::ios::binary)
      << "Error reading main matrix.\r\nMatrix too small.\r\n";
}

extern "C" __attribute__((visibility("default"))) void RUNEMPTY() {
  std::ofstream(fw::files::kResult, std::ios::binary) << "partial\r\n";
  std::ofstream(fw::files::kError, std::ios::binary).flush();
}
