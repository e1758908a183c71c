// One principal components analysis in the working folder: reads WORK.WK1,
// writes RESULT.TXT, GRAPHROW.GPH, GRAPHCOL.GPH and RANDEIGS.WK1. The entry
// point binds the gauge and the options reader and passes them in, so tests can
// run the analysis with a scripted gauge, fixed options and a fixed clock.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "fenwix/engine/error.h"
#include "fenwix/engine/progress.h"
#include "fenwix/engine/reshead.h"
#include "fenwix/formats/format.h"

namespace fw::ord::prinax {

// The options the engine uses, as the options file holds them.
struct PcaSettings {
  std::string title;        // the options file's 20-character title
  std::string description;  // 80 characters
  int option = 0;           // PCAOption: 1 correlation .. 4 Sorensen
  int print = 0;            // PCAPrint: 2 prints the cross-products matrix
  int graphCol = 0;         // PCAGraphCol: 2 biplot, 3 weighted averages
  int randomTest = 0;       // PCARandomizationTest: 2 or more requests the test
  int randomOption = 1;     // PcaRandomOption: 1 seed from the clock
  std::int32_t seed = 0;    // PcaRandomSeeds, first value
  int runs = 50;            // PcaRandomizationRuns

  // What stands when an older options file ends before these items.
  static PcaSettings defaults() {
    PcaSettings s;
    s.randomTest = 0;
    s.randomOption = 1;
    s.runs = 50;
    s.graphCol = 0;
    return s;
  }
};

struct Seams {
  fw::eng::TextOut* result = nullptr;  // RESULT.TXT, opened by the analysis
  fw::eng::ProgressSink* progress = nullptr;
  // Reads the options over the defaults; a non-zero code ends the run.
  std::function<fw::eng::EngineError(PcaSettings&)> readOptions;
  // The time of the result header and of a seed taken from the clock.
  fw::eng::Clock clock = fw::eng::localTime;
};

// Runs the analysis in the current folder. Empty on success; otherwise the
// failure to report (already reported when `reported` is set). A failure may
// carry code 0 with a context, which is reported as the context line alone.
std::optional<fw::eng::EngineError> run(const Seams& seams);

}  // namespace fw::ord::prinax
