// Every engine with a randomization test (the list fw::eng::kRandomizationTests, checked
// against the engines whose options offer one) answers the gauge at the pace of its work, so
// that a Cancel or an end is seen while it works: run on one thread, where every gauge call is
// the run's own, each stage that does the work of the randomized runs calls the gauge at least
// once for each run's share of it (a thousandth of the stage where it has more than a thousand
// runs: the gauge moves only when its per-mille position changes). The calls are counted in
// the gauge's log: a stage's calls are those after each showing of its caption up to the next
// caption, the caption's own call aside (the first run's share may come with it). Every
// position sent lies within the gauge's 0 to 1000.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine_run.h"
#include "fenwix/engine/randomization_tests.h"
#include "fenwix/options/choices.h"
#include "fenwix/options/layout.h"
#include "fw_test.h"

namespace {

// How many randomized runs each job draws: few, so that the runs are quick, and more than
// any stage's fixed calls, so that a stage that goes silent over them falls short.
constexpr int kRuns = 40;
const std::string kRunsText = std::to_string(kRuns);

struct Stage {
  std::string caption;  // how its captions start
  int units;            // the pieces of its work: randomized runs, rows of a matrix
};

struct Job {
  std::vector<std::string> settings;
  std::function<void(fwtest::EngineRun&)> data;
  std::vector<Stage> stages;
};

Job jobOf(std::string_view engine) {
  const auto grouped = [](fwtest::EngineRun& run) { run.main(fwtest::smallGroupedMatrix()); };
  const auto withEnvironment = [](fwtest::EngineRun& run) {
    run.main(fwtest::smallGroupedMatrix());
    run.second(fwtest::smallEnvironment());
  };
  if (engine == "SCALER") {
    // Two real runs, then the randomized ones in one batch: each run's distances are ranked
    // together after the last run's caption, then every run is solved.
    return {{},
            [](fwtest::EngineRun& run) {
              const fw::model::AnalysisOptions o = fwtest::nmsOptions();
              run.options.NmsRandomOptions = o.NmsRandomOptions;
              auto& n = run.options.NmsOptions = o.NmsOptions;
              n.Axes = "2";
              n.NMSStepDown = 0;
              n.MaxIterations = "20";
              n.NMSRealRuns = "2";
              n.NmsRandomizationRuns = kRunsText;
              run.main(fwtest::smallGroupedMatrix());
            },
            {{"Ranking distances...", kRuns}}};
  }
  if (engine == "PRINAX")
    return {{"PCARandomizationTest=1", "PcaRandomizationRuns=" + kRunsText, "PcaRandomOption=1",
             "PcaRandomSeeds=5"},
            grouped,
            {{"Performing randomization test...", kRuns}}};
  if (engine == "DIRGRAD")
    return {{"CcaRandomizationTest=1", "CcaRandomizationRuns=" + kRunsText, "CcaRandomOption=1",
             "CcaRandomSeeds=5"},
            withEnvironment,
            {{"Shuffling rows...", kRuns}}};
  if (engine == "MATCORR")
    return {{"MainMantelDistance=0", "SecondMantelDistance=3", "MantelRandomizationTest=1",
             "MantelRandomizationRuns=" + kRunsText, "MantelRandomOption=1", "MantelRandomSeeds=5"},
            withEnvironment,
            // The distances of 8 units, then their decimals' distances for the test: each
            // moves the bar after each of its rows of pairs but the first, 6 times.
            {{"Calculating first distance matrix...", 2 * 6 + 1}, {"Randomization run", kRuns}}};
  if (engine == "PERMANOVA")
    return {{"PerMANOVADesign=0", "PerMANOVAFactor1=Group", "PerMANOVADistance=0",
             "PerMANOVARandomizationTest=1", "PerMANOVARandomizationRuns=" + kRunsText,
             "PerMANOVARandomOption=1", "PerMANOVARandomSeeds=5"},
            [](fwtest::EngineRun& run) {
              run.main(fwtest::smallGroupedMatrix());
              run.second(fwtest::smallGroupedMatrix());
            },
            {{"Performing randomizations...", kRuns}}};
  if (engine == "FIDELITY")
    return {{"MRPPGroupingMatrix=0", "MRPPVarName=Group", "MRPPExclude=0",
             "IndicatorRandomizationTest=1", "IndicatorRandomizationRuns=" + kRunsText,
             "IndicatorRandomOption=1", "IndicatorRandomSeeds=5"},
            grouped,
            {{"Calculating indicator values and monte carlo test...", kRuns}}};
  // Its null matrices, as many as it always draws.
  if (engine == "NESTEDNESS") return {{}, grouped, {{"Performing randomization test...", 9999}}};
  return {};
}

// The calls of each stage of a log: its caption and the calls after it up to the next.
struct Counted {
  std::string caption;
  int calls = 0;
};
std::vector<Counted> stagesOf(const std::vector<std::string>& log) {
  std::vector<Counted> out;
  for (const std::string& line : log) {
    if (line.rfind("UPDATE ", 0) == 0) {
      out.push_back({line.substr(7), 0});
    } else if (!out.empty()) {
      ++out.back().calls;
    }
  }
  return out;
}

TEST(EngineGauge, TheListOfRandomizationTestsHoldsEveryEngineWhoseOptionsOfferOne) {
  std::set<std::string> listed;
  for (const fw::eng::RandomizationTest& t : fw::eng::kRandomizationTests)
    listed.insert(std::string(t.engine));
  const std::vector<std::string> engines = fwtest::programEngines();
  for (const std::string& e : listed)
    EXPECT_NE(std::find(engines.begin(), engines.end(), e), engines.end())
        << e << " is listed but is no engine of " << fwtest::programDir();
  int offered = 0;
  for (const fw::opt::Choice& c : fw::opt::kChoices) {
    const fw::opt::Record* rec = fw::opt::recordByNumber(c.record);
    ASSERT_NE(rec, nullptr);
    if (std::string_view(rec->key).find("RandomizationTest") == std::string_view::npos) continue;
    for (const std::string& e : engines) {
      if (!fw::opt::readBy(c, e)) continue;
      ++offered;
      EXPECT_TRUE(listed.count(e)) << e << " offers " << rec->key << " and is not listed";
    }
  }
  EXPECT_GE(offered, 6);  // the engines' own dialogs: NMS, PCA, CCA, Mantel, PerMANOVA, indicators
}

TEST(EngineGauge, EveryRandomizationTestCallsTheGaugeForEachRunsShareOfEachStage) {
  // On one thread: with more, work done on other threads moves no gauge.
  ::setenv("FW_THREADS", "1", 1);
  for (const fw::eng::RandomizationTest& test : fw::eng::kRandomizationTests) {
    const std::string engine(test.engine);
    SCOPED_TRACE(engine);
    const Job job = jobOf(engine);
    if (!job.data) {
      ADD_FAILURE() << "no job for this engine";
      continue;
    }
    fwtest::EngineRun run(engine);
    job.data(run);
    run.set(job.settings);
    bool ran = false;
    const std::vector<std::string> log = fwtest::gaugeCalls([&] { ran = run.run(); });
    ASSERT_TRUE(ran) << run.told();
    for (const std::string& line : fwtest::gaugePositionsOutOfRange(log))
      ADD_FAILURE() << "a position the gauge does not take: " << line;
    const std::vector<Counted> stages = stagesOf(log);
    for (const Stage& want : job.stages) {
      SCOPED_TRACE(want.caption);
      int shown = 0, calls = 0;
      for (const Counted& s : stages)
        if (s.caption.rfind(want.caption, 0) == 0) {
          ++shown;
          calls += s.calls;
        }
      ASSERT_GT(shown, 0) << "no such stage";
      EXPECT_GE(calls, std::min(want.units, 1000) - 1);
    }
  }
  ::unsetenv("FW_THREADS");
}

}  // namespace
