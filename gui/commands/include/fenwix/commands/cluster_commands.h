// Groups > Cluster Analysis and Two-way Cluster Analysis: the setup, the warning when the
// linkage method does not suit the distance, the flexible-beta value and (one-way) the
// group membership variable, then LINKAGE; the runner opens the matching dendrogram.
#pragma once

#include "fenwix/commands/command_host.h"

namespace fw::commands {

void ClusterAnalysisClick(CommandHost& host);
void TwoWayClusterAnalysisClick(CommandHost& host);

}  // namespace fw::commands
