// Drawing of the lines the ordination graph adds to its scatter: the joint-plot (or
// biplot) arrows from the centroid with their labels, and the successional vectors or
// grid lines joining the rows of each sample unit. Pixels as in scatter_draw.h.
#pragma once

#include "fenwix/graph/scatter_draw.h"

namespace fw::graph {

// The pixel a shown joint-plot item's arrow ends at: its working coordinates with
// biplot lines; otherwise the centroid plus its r*|r| with the shown axes in units of
// the half extent, times `vectorScale` percent.
Point JointPlotTip(const ScatterLayout& L, const OrdinationGraph& g, const JointPlotItem& item,
                   int vectorScale);
// Where the label of an arrow ending at `tip` is written (its top left), inside the plot.
Point JointPlotLabelAt(const ScatterLayout& L, const JointPlotItem& item, Point tip, Size label);

// The arrows of the shown items, their labels (with "Joint Plot Labels") and a plus
// at the centroid; nothing without a joint-plot list.
void DrawJointPlot(Canvas& canvas, const ScatterLayout& L, const OrdinationGraph& g,
                   const ScatterDrawInputs& in, bool bw);

// The successional vectors (or the grid) of the rows while VectorsActive.
void VectorAndGrid(Canvas& canvas, const ScatterLayout& L, const OrdinationGraph& g,
                   const ScatterDrawInputs& in, bool bw);

}  // namespace fw::graph
