// The Ordination menu's commands.
#pragma once

#include "fenwix/commands/command_host.h"

namespace fw::commands {

inline constexpr int kNmsHelpContext = 4028;

// Ordination > NMS: setup, random numbers (random starts outside autopilot), description,
// guards of the Result, Row and Col windows, then SCALER with the graph files expected.
void NMSClick(CommandHost& host);

}  // namespace fw::commands
