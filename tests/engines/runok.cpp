// A test engine that succeeds: notes which working files it found, then writes a
// result file, both graph score files, a new main matrix and a stress file.
#include <filesystem>
#include <fstream>

#include "fenwix/workfiles.h"

namespace fs = std::filesystem;

static void put(const char* name, const char* text) {
  std::ofstream(name, std::ios::binary) << text;
}

extern "C" __attribute__((visibility("default"))) void RUNOK() {
  std::ofstream seen("SEEN.TXT", std::ios::binary);
  for (const char* n : {fw::files::kOptions, fw::files::kWork, fw::files::kWork2,
                        fw::files::kChoices, fw::files::kError, fw::files::kTemp, fw::files::kTemp2,
                        fw::files::kGraphRow, fw::files::kGraphCol, fw::files::kTempStress})
    if (fs::exists(n)) seen << n << "\n";
  seen.close();
  put(fw::files::kResult, "result\r\n");
  put(fw::files::kGraphRow, "rows\r\n");
  put(fw::files::kGraphCol, "cols\r\n");
  put(fw::files::kTempStress, "stress\r\n");
  if (fs::exists(fw::files::kWork)) fs::copy_file(fw::files::kWork, fw::files::kTemp);
}

// The same engine under the name whose stress file the runner copies.
extern "C" __attribute__((visibility("default"))) void SCALER() { RUNOK(); }

// An engine that returns having written nothing at all: no report and no error report, as
// one that found no room for a single file.
extern "C" __attribute__((visibility("default"))) void RUNNONE() {}

// Second stages under their own names: DETREND writes its report as RUNOK does, DIVISIVE
// returns having written nothing, as one that found no room for its report.
extern "C" __attribute__((visibility("default"))) void DETREND() { RUNOK(); }
extern "C" __attribute__((visibility("default"))) void DIVISIVE() {}
