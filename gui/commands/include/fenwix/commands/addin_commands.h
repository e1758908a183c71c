// Tools > add-in module: the open matrices exported as comma-separated values for the
// module, then the module run through the host's runner, which brings back any matrix
// the module leaves as TEMP.CSV or TEMP2.CSV.
#pragma once

#include <string>

#include "fenwix/commands/command_host.h"

namespace fw::commands {

// Runs the add-in module at `module` (a program, or a library called like an engine).
void AddInClick(CommandHost& host, const std::string& module);

}  // namespace fw::commands
