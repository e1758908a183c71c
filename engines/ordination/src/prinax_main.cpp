// PRINAX: the principal components engine's entry point. The run frame binds
// the gauge and reports the failure; this file hands the analysis the frame's
// result file, gauge and clock, and the options reader with the engine's
// defaults for the items an older options file may lack.
#include <cstdint>
#include <limits>

#include "fenwix/engine/frame.h"
#include "fenwix/engine/option_checks.h"
#include "fenwix/engine/options.h"
#include "prinax_run.h"

namespace {

using fw::ord::prinax::PcaSettings;

constexpr int kTestRequested = 2;  // PCARandomizationTest that asks for the test
constexpr int kUserSeed = 2;       // PcaRandomOption of a seed the user gives
// An options file written elsewhere may ask for more randomized runs than the dialog takes
// (beyond 16000 the eigenvalues' worksheet is left out); one run at least.
constexpr int kMostRuns = std::numeric_limits<std::int32_t>::max() - 1;

fw::eng::EngineError readSettings(PcaSettings& s) {
  fw::eng::Options o;
  o.PCARandomizationTest = s.randomTest;
  o.PcaRandomOption = s.randomOption;
  o.PcaRandomizationRuns = s.runs;
  o.PCAGraphCol = s.graphCol;
  fw::eng::EngineError err;
  fw::eng::READOPT(o, err, fw::eng::readerProfileFor("PRINAX"));
  s.title = o.OPTTITLE;
  s.description = o.Description;
  s.option = o.PCAOption;
  s.print = o.PCAPrint;
  s.graphCol = o.PCAGraphCol;
  s.randomTest = o.PCARandomizationTest;
  s.randomOption = o.PcaRandomOption;
  s.seed = o.PcaRandomSeeds[0];
  s.runs = o.PcaRandomizationRuns;
  // The randomized runs, and the seed where the user gives it, as their dialog allows them.
  if (!err && s.randomTest == kTestRequested) {
    fw::eng::OptionDecoder dec(err, o);
    s.runs = dec.beyondTable(o.PcaRandomizationRuns, 1, kMostRuns);
    if (s.randomOption == kUserSeed) s.seed = dec.ranged(o.PcaRandomSeeds[0]);
  }
  return err;
}

void prinax(fw::eng::RunContext& ctx) {
  fw::ord::prinax::Seams seams;
  seams.result = &ctx.result;
  seams.progress = &ctx.progress();
  seams.readOptions = readSettings;
  seams.clock = ctx.clock;
  if (auto e = fw::ord::prinax::run(seams)) {
    if (e->reported)
      ctx.err = *e;
    else
      ctx.fail(*e);
  }
}

}  // namespace

FW_ENGINE_ENTRY(PRINAX, prinax)
