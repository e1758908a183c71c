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
#include <cstdint>
#include <memory>

#include "fenwix/model/settings_file.h"

namespace fw::graph {
class GraphKit;
class GraphWindowHost;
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

// The windows of the set, in their fixed order (fenwix/model/graph_windows.def).
enum class GraphWindowId : std::size_t {
#define FW_GRAPH_WINDOW(id, className, caption, reads, place, filePlace, section) id,
#define FW_INFO_WINDOW(id, className, caption, reads) id,
#include "fenwix/model/graph_windows.def"
#undef FW_GRAPH_WINDOW
#undef FW_INFO_WINDOW
  Count
};
constexpr std::size_t Index(GraphWindowId id) { return static_cast<std::size_t>(id); }

inline constexpr int kGraphWindowCount = static_cast<int>(GraphWindowId::Count);
inline constexpr std::size_t kDendrogramIndex = Index(GraphWindowId::Dendrogram);
inline constexpr std::size_t kTwoWayIndex = Index(GraphWindowId::TwoWay);
inline constexpr std::size_t kSpeciesCurvesIndex = Index(GraphWindowId::SpeciesCurves);
inline constexpr std::size_t kStressIndex = Index(GraphWindowId::Stress);
inline constexpr std::size_t kScatterMatrixIndex = Index(GraphWindowId::ScatterMatrix);
inline constexpr std::size_t kOrderedMatrixIndex = Index(GraphWindowId::OrderedMatrix);
inline constexpr std::size_t kScatterplotIndex = Index(GraphWindowId::Scatterplot);
inline constexpr std::size_t kOrdination3DIndex = Index(GraphWindowId::Ordination3D);
inline constexpr std::size_t kDistributionsIndex = Index(GraphWindowId::Distributions);

// Which matrices a window reads as it is shown (through the graph kit: its data, grouping
// variables, colours), besides the run files it draws. The matrices' unsaved edits are
// settled before such a window shows, and nothing it made of them outlives the matrix as
// it was.
enum class MatrixUse : std::uint8_t { None, Main, Second, Both };
constexpr bool Reads(MatrixUse use, bool second) {
  return use == MatrixUse::Both || use == (second ? MatrixUse::Second : MatrixUse::Main);
}

// A window of the set: every field given (no default), one entry per window, in order.
// Its place is that of its section in the settings file (the More Information window's own
// section keeps only its top and left).
struct GraphWindowSpec {
  constexpr GraphWindowSpec(GraphWindowId i, const char* name, const char* title, MatrixUse use,
                            model::GraphWindow where)
      : id(i), className(name), caption(title), reads(use), place(where) {}
  GraphWindowId id;
  const char* className;
  const char* caption;
  MatrixUse reads;
  model::GraphWindow place;
};
inline constexpr std::array<GraphWindowSpec, kGraphWindowCount> kGraphWindowSpecs{{
#define FW_GRAPH_WINDOW(id, className, caption, reads, place, filePlace, section) \
  {GraphWindowId::id, className, caption, MatrixUse::reads, model::GraphWindow::place},
#define FW_INFO_WINDOW(id, className, caption, reads) \
  {GraphWindowId::id, className, caption, MatrixUse::reads, model::GraphWindow::MoreInfo},
#include "fenwix/model/graph_windows.def"
#undef FW_GRAPH_WINDOW
#undef FW_INFO_WINDOW
}};
constexpr bool SpecsInOrder() {
  for (std::size_t i = 0; i < kGraphWindowSpecs.size(); ++i)
    if (Index(kGraphWindowSpecs[i].id) != i) return false;
  return true;
}
static_assert(SpecsInOrder(), "each window's entry stands at its place in GraphWindowId");

// The entry of the window of that class name (its object name); null for another widget.
const GraphWindowSpec* SpecOf(const QWidget* window);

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
  // The host through which the windows and their dialogs reach the main window.
  graph::GraphWindowHost& Host() const;

 private:
  struct Maker;
  template <class Form>
  static std::unique_ptr<QWidget> Result(GraphWindows& set);
  static const std::array<Maker, kGraphWindowCount> kMakers;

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
