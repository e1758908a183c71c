// The Graph menu's commands that show a graph window made at start.
#pragma once

#include "fenwix/commands/command_host.h"

namespace fw::commands {

// Graph > Graph Ordination > 2D: settles matrix edits, gives the graph the open matrices
// as the working worksheets and shows the 2-D graph.
void GraphOrdinationClick(CommandHost& host);
// Graph > Graph Ordination > 3D: as 2D, once the graph files hold three axes.
void Graph3DOrdinationClick(CommandHost& host);
// Graph > NMS Scree Plot.
void NMSStressClick(CommandHost& host);
// Graph > Cluster Dendrogram, Two-way Cluster Dendrogram, Ordered Main Matrix,
// Species-area Curves: the window made at start for that result.
void ShowResultWindowClick(CommandHost& host, GraphWindowKind kind);
// Graph > Dominance Curves: RANKABUN, whose matrix the runner shows as a scatterplot.
void DominanceCurvesClick(CommandHost& host);

}  // namespace fw::commands
