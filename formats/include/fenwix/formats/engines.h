// What the program knows of each analysis engine beyond its name, from the list of
// engines (engines.def): here the result file of its own that a result window shows.
#pragma once

#include <string_view>

namespace fw {

// The result file an engine writes for a result window, beside its report.
enum class EngineOutput : int {
  None,
  Stress,         // TEMP.STR, copied to the NMS scree plot's stress file
  Dendrogram,     // the dendrogram or the two-way dendrogram
  SpeciesArea,    // the species-area curves
  Distributions,  // the distributions plot
  Dominance,      // the dominance curves, drawn by the scatterplot window
};

// The output of the engine `name`; None for a name not in the list.
constexpr EngineOutput engineOutput(std::string_view name) {
#define FW_ENGINE(engine, family, table, reader, output, memory, analysis) \
  if (name == #engine) return EngineOutput::output;
#include "fenwix/formats/engines.def"
#undef FW_ENGINE
  return EngineOutput::None;
}

}  // namespace fw
