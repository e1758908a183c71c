// A test advisor module: notes every call as "node answer state" in WIZARD.LOG of the
// working folder, starts at node 1 when the main matrix was handed over as WORK.WK1,
// leads node 50 on to node 5, refuses node 99 with a message in the error file and node
// 98 without one.
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "fenwix/workfiles.h"

extern "C" __attribute__((visibility("default"))) void WIZARD(std::int32_t* node,
                                                              std::int32_t* answer,
                                                              std::int32_t* state) {
  std::ofstream(fw::files::kWizardLog, std::ios::binary | std::ios::app)
      << *node << ' ' << *answer << ' ' << *state << "\r\n";
  if (*state == 1) return;
  auto refuse = [node](const char* why) {
    if (why) std::ofstream(fw::files::kError, std::ios::binary) << why << "\r\n";
    *node = 0;
  };
  if (*node == 0) {
    if (std::filesystem::exists(fw::files::kWork))
      *node = 1;
    else
      refuse("No main matrix for the advisor");
  } else if (*node == 50) {
    *node = 5;
  } else if (*node == 99) {
    refuse("Node 99 refused");
  } else if (*node == 98) {
    refuse(nullptr);
  }
}
