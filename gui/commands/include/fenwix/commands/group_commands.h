// The group tests of the Groups menu and TWINSPAN. MRPP, blocked MRPP and indicator
// species analysis choose the grouping matrix and variable (a variable that is not
// categorical brings a warning), then their setup, and "Exclude Groups" when groups are
// to be left out; the Mantel test and PERMANOVA need the second matrix with corresponding
// rows. Randomization tests ask their random numbers.
#pragma once

#include "fenwix/commands/command_host.h"

namespace fw::commands {

inline constexpr int kMrbpHelpContext = 5037;
inline constexpr int kMantelHelpContext = 5033;
inline constexpr int kPerMANOVAHelpContext = 1001;

void MRPPClick(CommandHost& host);
void MRBPClick(CommandHost& host);
void IndicatorSpeciesAnalysisClick(CommandHost& host);
void MantelTestClick(CommandHost& host);
void PerMANOVAClick(CommandHost& host);
// TWINSPAN: setup, then PORTER writes DECO.FIL and the runner goes on to the second stage.
void TWINSPANClick(CommandHost& host);

}  // namespace fw::commands
