// The eleven graph and information windows the program creates once, hidden, after the
// main window, in their fixed order. The 2-D ordination graph is the first; each of the
// others is an empty window with its class name (its object name) and caption, which
// the graph commands show.
#pragma once

#include <QWidget>
#include <array>
#include <memory>

namespace fw::graph {
class TGraphMainForm;
}

namespace fw::gui {

inline constexpr int kGraphWindowCount = 11;

struct GraphWindowSpec {
  const char* className;
  const char* caption;
};
inline constexpr std::array<GraphWindowSpec, kGraphWindowCount> kGraphWindowSpecs{{
    {"TGraphMainForm", "Graph Ordination 2D"},
    {"TDendrogramGraphForm", "Cluster Analysis Dendrogram"},
    {"TDendrogramTwoWayGraphForm", "Cluster Analysis Two-way Dendrogram"},
    {"TSpeciesCurvesGraphForm", "Species-area Curve"},
    {"TStressGraphForm", "NMS Scree Plot"},
    {"TMoreInfoForm", "More Information"},
    {"TScatterMatrixForm", "Scatterplot Matrix"},
    {"TOrderedMatrixForm", "Ordered Main Matrix"},
    {"TScatterplotForm", "Scatterplot"},
    {"TOrdination3DForm", "Graph Ordination 3D"},
    {"TDistributionsPlotForm", "Distributions Plot"},
}};

// The windows, created hidden in order; they live until the program ends.
using GraphWindows = std::array<std::unique_ptr<QWidget>, kGraphWindowCount>;
GraphWindows CreateGraphWindows();

// Shows a graph window in front, modal to the program as the graph windows are. A window
// whose drawing the program does not have yet is a stand-in that says so; it is shown
// without blocking the program and closes with Escape.
void ShowGraphWindow(QWidget* window);

// The 2-D ordination graph window while the program runs.
extern graph::TGraphMainForm* GraphMainForm;

}  // namespace fw::gui
