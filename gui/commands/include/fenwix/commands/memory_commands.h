// File > Memory Requirements: the estimate dialog filled with the sizes of the open
// matrices (0 for a closed one), the engine libraries' sizes of the program folder, the
// available physical memory and the randomization runs of the settings record.
#pragma once

#include <cstdint>
#include <filesystem>

#include "fenwix/commands/command_host.h"

namespace fw::commands {

void MemoryRequirementsClick(CommandHost& host, const std::filesystem::path& programFolder,
                             std::uint64_t availableBytes);

}  // namespace fw::commands
