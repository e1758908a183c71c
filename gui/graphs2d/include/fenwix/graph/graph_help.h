// The help pages of the 2-D ordination graph: the window and every dialog it opens, each
// with the help context its F1 key and its Help button ask for. The dialogs take their
// context from this one table (a name missing from it does not compile), and the window's
// test opens each entry, presses F1 and checks the page asked for.
#pragma once

#include <array>
#include <string_view>

namespace fw::graph {

struct GraphHelpPage {
  std::string_view form;  // the window's or dialog's object name
  int context;
};

inline constexpr auto kGraphHelpPages = std::to_array<GraphHelpPage>({
    {"TGraphMainForm", 4552},             // the window itself
    {"TColorGroupForm", 4543},            // Select Grouping Variable
    {"TPtLabelForm", 4527},               // Label Points
    {"TVectorsForm", 4589},               // Vectors
    {"TGridForm", 4521},                  // Grid
    {"TRepeatRotateForm", 4538},          // Rotation By Angle Continuous
    {"TSpreadParamsForm", 4507},          // Parameters of exported scores
    {"TEnvelopeForm", 38},                // Save Envelope Curves
    {"TVariableCutoffForm", 4520},        // Joint Plot (Biplot) Cutoff
    {"TRotateByForm", 4538},              // Rotate Graph
    {"TRotateAForm", 4538},               // Rotate by angle
    {"TRotateByVarForm", 4538},           // Rotate by variable
    {"TPercentOfVarianceNewForm", 4542},  // Percent Of Variance Setup
    {"TGraphOptionsForm", 4523},          // Preferences
    {"TResolutionForm", 37},              // Resolution For Save And Copy
    {"TPageSetupForm", 4512},             // Page Setup
});

// The help context of `form`; a name that is not in the table does not compile.
consteval int GraphHelpContext(std::string_view form) {
  for (const GraphHelpPage& p : kGraphHelpPages)
    if (p.form == form) return p.context;
  throw "no help page for this window";  // not a constant: the call does not compile
}

}  // namespace fw::graph
