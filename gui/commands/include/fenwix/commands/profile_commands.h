// Advisor > Show Current Profile: "Advisor Setup" for the two facts about the data, the
// run description "Profiler" and the Result window's guard, then the advisor state file
// ADVISOR.TMP written and the profile module PROFILER run through the runner.
#pragma once

#include "fenwix/commands/advisor_commands.h"

namespace fw::commands {

void ShowCurrentProfileClick(AdvisorCommandHost& host);

}  // namespace fw::commands
