// The help page of each result window: F1 in the window opens it (its Help > Contents opens the
// list of topics). The window frame takes its window's context from this one table, and the
// program's test presses F1 in every result window it makes and checks the page opened
// against the pages installed.
#pragma once

#include <array>
#include <string_view>

namespace fw::results_gui {

struct ResultWindowPage {
  std::string_view window;  // the window's class (object) name
  int context;              // the help context F1 asks for
  std::string_view page;    // the page contexts.txt opens for it
};

inline constexpr auto kResultWindowPages = std::to_array<ResultWindowPage>({
    {"TDendrogramGraphForm", 4556, "dendrogram.html"},
    {"TDendrogramTwoWayGraphForm", 4557, "twowaydend.html"},
    {"TSpeciesCurvesGraphForm", 4558, "speciescurves.html"},
    {"TStressGraphForm", 4559, "scree.html"},
    {"TOrderedMatrixForm", 4560, "orderedmatrix.html"},
    {"TDistributionsPlotForm", 501, "distributions.html"},
    {"TScatterMatrixForm", 3, "scattermatrix.html"},
    {"TScatterplotForm", 2, "scatterplot.html"},  // in its dominance mode: 16, dominance.html
});

// The help context of the window of that class; 0 for a window without a page of its own.
constexpr int ResultWindowHelpContext(std::string_view window) {
  for (const ResultWindowPage& p : kResultWindowPages)
    if (p.window == window) return p.context;
  return 0;
}

}  // namespace fw::results_gui
