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
// Graph > Scatterplot: the description (the graph's title), then the scatterplot window
// with the variables of the open matrices.
void ScatterplotsClick(CommandHost& host);
// Graph > Scatterplot Matrix: the variables chosen into the scatterplot matrix record,
// the description, then the scatterplot matrix window.
void ScatterplotMatrixClick(CommandHost& host);
// Graph > Distributions > Main Matrix / Second Matrix: a matrix with a "Q" column, its
// setup, the description, then DENSITY on that matrix (no Result-window guard); the
// runner shows the distributions file the engine wrote.
void DistributionsClick(CommandHost& host, gui::ChildKind matrix);

}  // namespace fw::commands
