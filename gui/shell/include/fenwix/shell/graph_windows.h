// The eleven graph and information windows the program creates once, hidden, after the
// main window, in their fixed order. The 2-D ordination graph is the first and the 3-D one
// the tenth; each of the others is a result window (cluster dendrogram, two-way dendrogram,
// species-area curves, NMS scree plot, scatterplot matrix, ordered main matrix, scatterplot,
// distributions plot) or an empty window with its class name (its object name) and caption,
// which the graph commands show. The set owns its windows, the host through which they reach
// the main window, and the graph kit they share, bound to that main window.
#pragma once

#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>

namespace fw::graph {
class GraphKit;
class TGraphMainForm;
class WorksheetMatrixSource;
}  // namespace fw::graph

namespace fw::results_gui {
class TScatterMatrixForm;
class TSpeciesCurvesGraphForm;
}  // namespace fw::results_gui

namespace fw::view3d {
class TOrdination3DForm;
}  // namespace fw::view3d

namespace fw::gui {

class MainFormGraphHost;
class TMainForm;

inline constexpr int kGraphWindowCount = 11;
inline constexpr std::size_t kDendrogramIndex = 1;
inline constexpr std::size_t kTwoWayIndex = 2;
inline constexpr std::size_t kSpeciesCurvesIndex = 3;
inline constexpr std::size_t kStressIndex = 4;
inline constexpr std::size_t kScatterMatrixIndex = 6;
inline constexpr std::size_t kOrderedMatrixIndex = 7;
inline constexpr std::size_t kScatterplotIndex = 8;
inline constexpr std::size_t kOrdination3DIndex = 9;
inline constexpr std::size_t kDistributionsIndex = 10;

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

// The windows of one main window, created hidden in order. The main window shows them
// through this set while both live: the set attaches itself on construction and
// detaches when it goes (first or last).
class GraphWindows {
 public:
  explicit GraphWindows(TMainForm& main);
  ~GraphWindows();
  GraphWindows(const GraphWindows&) = delete;
  GraphWindows& operator=(const GraphWindows&) = delete;

  QWidget* operator[](std::size_t index) const { return windows_[index].get(); }
  const std::array<std::unique_ptr<QWidget>, kGraphWindowCount>& All() const { return windows_; }
  graph::TGraphMainForm& Ordination2D() const { return *ordination2D_; }
  results_gui::TSpeciesCurvesGraphForm& SpeciesCurves() const { return *speciesCurves_; }
  results_gui::TScatterMatrixForm& ScatterMatrix() const { return *scatterMatrix_; }
  view3d::TOrdination3DForm& Ordination3D() const { return *ordination3D_; }
  // The window of that class name (its object name); null when there is none.
  QWidget* Find(const char* className) const;
  // The graph kit the windows share: its cache, grouping and busy flag.
  graph::GraphKit& Kit() const { return *kit_; }

 private:
  QPointer<TMainForm> main_;
  std::unique_ptr<graph::GraphKit> kit_;  // first made, last gone: every window uses it
  std::unique_ptr<MainFormGraphHost> host_;
  std::unique_ptr<graph::WorksheetMatrixSource> matrices_;
  graph::TGraphMainForm* ordination2D_ = nullptr;
  results_gui::TSpeciesCurvesGraphForm* speciesCurves_ = nullptr;
  results_gui::TScatterMatrixForm* scatterMatrix_ = nullptr;
  view3d::TOrdination3DForm* ordination3D_ = nullptr;
  std::array<std::unique_ptr<QWidget>, kGraphWindowCount> windows_;
};

// Shows a graph window in front, modal to the program as the graph windows are.
void ShowGraphWindow(QWidget* window);

}  // namespace fw::gui
