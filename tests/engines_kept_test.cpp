// Every engine of the program folder, run after a report with its graph and curve files:
// a run that cannot read an option, one cancelled half way and one that meets a full disk
// leave that report and each of its files byte for byte, and the message says that the
// report before was kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine_run.h"
#include "fenwix/formats/engine_files.h"
#include "fenwix/model/kept_outputs.h"
#include "fenwix/options/layout.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kKeptNote = "RESULT.TXT still holds the report of the run before.";

// An option each engine reads, as a number, given a value that is none. Every engine reads
// the options file from its start, so the modification's count stands for the rest.
std::string damagedOption(const std::string& engine) {
  static const std::map<std::string, std::string> own = {
      {"SCALER", "MaxIterations"},
      {"PLACER", "60"},
      {"POLAR", "91"},
      {"DIRGRAD", "CcaRandomizationRuns"},
      {"FIDELITY", "IndicatorRandomizationRuns"},
      {"MATCORR", "MantelRandomizationRuns"},
      {"PRINAX", "PcaRandomizationRuns"},
      {"DENSITY", "CurveSteps"},
      {"PERMANOVA", "PerMANOVARandomizationRuns"},
      {"LINKAGE", "GroupLevel"}};
  const auto it = own.find(engine);
  // Two letters: the shortest of these fields holds two characters.
  return (it == own.end() ? std::string("NValue") : it->second) + "=ab";
}

// Seeds for the engines whose defaults draw from the clock, so that every run of one
// engine takes the same course and a cancel half way through the first run's gauge calls
// falls half way through each.
std::vector<std::string> seeded(const std::string& engine) {
  if (engine == "SCALER") return {"NMSRandomOption=1", "NMSRandomSeeds=1200"};
  return {};
}

using Files = std::map<std::string, std::string>;

// The report and every file that goes with it, as they are now.
Files reportFiles(const fwtest::EngineRun& run) {
  Files f;
  std::vector<std::string> names = fw::model::reportCompanions();
  names.emplace_back(fw::files::kResult);
  for (const std::string& n : names)
    if (run.has(n)) f[n] = run.read(n);
  return f;
}

// A failed run: the report before and its files as they were, and the note in the message.
void expectKept(const fwtest::EngineRun& run, bool succeeded, const Files& before,
                const std::string& what) {
  SCOPED_TRACE(what);
  EXPECT_FALSE(succeeded);
  const Files after = reportFiles(run);
  for (const auto& [name, bytes] : before) {
    const auto it = after.find(name);
    if (it == after.end())
      ADD_FAILURE() << name << " is gone";
    else
      EXPECT_TRUE(it->second == bytes) << name << " changed";
  }
  for (const auto& [name, bytes] : after)
    EXPECT_TRUE(before.count(name)) << name << " is new beside the report before";
  EXPECT_NE(run.outcome().message.find(kKeptNote), std::string::npos) << run.outcome().message;
}

// What a run of `name` left in its folder, as the table of the engines' files gives it: none
// of its scratch files, and no file the table does not list among its writes, the files of
// every run or those the runner hands over.
void expectOnlyItsListedFiles(const fwtest::EngineRun& run, const std::string& name,
                              const std::string& what) {
  SCOPED_TRACE(what);
  const fw::EngineFiles* line = fw::engineFiles(name);
  ASSERT_NE(line, nullptr) << name << " has no line in the table";
  std::set<std::string> listed(line->writes.begin(), line->writes.end());
  for (const auto* names : {&fw::runFiles(), &fw::allReportCompanions()})
    listed.insert(names->begin(), names->end());
  listed.insert({fw::files::kWork, fw::files::kWork2, fw::files::kError, "main.wk1", "second.wk1"});
  for (const auto& e : fs::directory_iterator(run.path())) {
    const std::string n = e.path().filename().string();
    if (n.starts_with(".")) continue;  // the program's own hidden files
    EXPECT_EQ(std::count(line->scratch.begin(), line->scratch.end(), n), 0)
        << n << ", a scratch file, stays";
    EXPECT_TRUE(listed.count(n)) << n << " is not among the files the table gives " << name;
  }
}

TEST(Engines, AFailedRunKeepsTheReportBeforeWithItsGraphAndCurveFiles) {
  // On one thread: with more, the solutions found on other threads move no gauge, so the
  // number of gauge calls of a run, and where half of them falls, depend on the schedule.
  ::setenv("FW_THREADS", "1", 1);
  const std::vector<std::string> names = fwtest::programEngines();
  ASSERT_GE(names.size(), 20u) << "engines missing from " << fwtest::programDir();
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    fwtest::EngineRun run(name);
    run.main(fwtest::smallGroupedMatrix());
    run.second(fwtest::smallEnvironment());
    run.set(seeded(name));
    // The last good run, where the defaults give one; its gauge calls are counted.
    bool good = false;
    std::size_t calls = 0;
    try {
      const std::vector<std::string> log = fwtest::gaugeCalls([&] { good = run.run(); });
      calls = log.size();
      // The gauge takes positions from 0 to 1000 only.
      for (const std::string& line : fwtest::gaugePositionsOutOfRange(log))
        ADD_FAILURE() << name << " sent a position the gauge does not take: " << line;
    } catch (const std::exception&) {
      calls = 0;  // no gauge call at all, so no log
    }
    good = good && run.has(fw::files::kResult);
    if (good) expectOnlyItsListedFiles(run, name, "after a run");
    const bool ownGraph = good && run.has(fw::files::kGraphRow);
    // Every file of the report stands, the engine's own or one made here.
    if (!good) fwtest::writeFile(run / fw::files::kResult, "the report before\r\n");
    for (const std::string& n : fw::model::reportCompanions())
      if (!run.has(n)) fwtest::writeFile(run / n, n + " of the run before\r\n");
    const Files before = reportFiles(run);

    run.set(damagedOption(name));
    expectKept(run, run.run(), before, "an option that cannot be read");
    run.clearSettings();
    run.set(seeded(name));
    if (!good) continue;

    if (calls >= 2) {
      run.cancelAfter = static_cast<int>(calls / 2);
      expectKept(run, run.run(), before, "cancelled");
      expectOnlyItsListedFiles(run, name, "after a cancelled run");
      run.cancelAfter = -1;
    }
    for (const char* file : {fw::files::kResult, fw::files::kGraphRow}) {
      if (before.at(file).size() < 2 || (file == fw::files::kGraphRow && !ownGraph)) continue;
      fwtest::WriteLimit full(before.at(file).size() / 2, file);
      expectKept(run, run.run(), before, std::string("a full disk at ") + file);
    }
  }
}

// An engine that refuses the data after writing how far it came: each refused run's report
// is the one unfinished report, replacing the last refused run's, and the outcome names it
// for the Result window; a user's file of that name stays as it was and never stops a run;
// and the report before stays whole through all of them.
TEST(Engines, RefusedRunsLeaveOneUnfinishedReportTheOutcomeNames) {
  std::vector<double> v;
  const double groups[7] = {1, 1, 2, 2, 2, 9, 1};
  for (int i = 0; i < 7; ++i) v.insert(v.end(), {groups[i], double(i % 3), double(i + 1)});
  fwtest::EngineRun run("FIDELITY");
  run.set({"MRPPGroupingMatrix=0", "MRPPVarName=Group", "MRPPExclude=0",
           "IndicatorRandomizationTest=0"});
  run.main(fwtest::matrixByRows(7, 3, v, {}, {"Group", "SpA", "SpB"}));
  fwtest::writeFile(run / fw::files::kResult, "the report before\r\n");
  const auto unfinished = [&run] {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(run.path()))
      if (e.path().filename().string().starts_with("RESULT-unfinished"))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  for (const std::string title : {"first", "second", "third"}) {
    SCOPED_TRACE(title);
    run.set("Description=" + title + " refusal");
    EXPECT_FALSE(run.run());
    EXPECT_EQ(run.read(fw::files::kResult), "the report before\r\n");
    EXPECT_EQ(unfinished(), std::vector<std::string>{"RESULT-unfinished.TXT"});
    EXPECT_EQ(run.outcome().aside, run / "RESULT-unfinished.TXT");
    const std::string report = run.read("RESULT-unfinished.TXT");
    EXPECT_NE(report.find("Group with identifier =    9  contains only one item."),
              std::string::npos)
        << report;
    EXPECT_NE(report.find(title + " refusal"), std::string::npos);
  }
  // The user's own file of that name.
  fs::remove(run / "RESULT-unfinished.TXT");
  fwtest::writeFile(run / "RESULT-unfinished.TXT", "my own notes");
  for (const std::string title : {"fourth", "fifth"}) {
    run.set("Description=" + title + " refusal");
    EXPECT_FALSE(run.run());
    EXPECT_EQ(run.read("RESULT-unfinished.TXT"), "my own notes");
    EXPECT_EQ(run.outcome().aside, run / "RESULT-unfinished2.TXT");
    EXPECT_NE(run.result().find(title + " refusal"), std::string::npos);
    EXPECT_EQ(unfinished().size(), 2u);
  }
}

// An engine that meets an option outside its fixed range in the options file (written by hand,
// or by a version before) stops before it reads its data, and its message names the option,
// the value and the range from the one table of ranges, below the options file's item.
TEST(Engines, AnOptionOutsideItsRangeIsNamedWithItsRange) {
  struct Case {
    const char* engine;
    std::vector<std::string> settings;
    const char* key;
    const char* value;
    const char* range;  // as a user reads it
  };
  const Case cases[] = {
      {"SCALER", {"StepLength=6"}, "StepLength", "6", "a number above 0 up to 5"},
      {"SCALER", {"NMSRealRuns=0"}, "NMSRealRuns", "0", "a whole number from 1 to 9999"},
      {"SCALER",
       {"NmsRandomizationTest=1", "NmsRandomizationRuns=0"},
       "NmsRandomizationRuns",
       "0",
       "a whole number from 1 to 15999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.engine) + " " + c.settings.back());
    fwtest::EngineRun run(c.engine);
    run.set(seeded(c.engine));
    run.set(c.settings);
    run.main(fwtest::smallGroupedMatrix());
    EXPECT_FALSE(run.run());
    const fw::opt::Record* rec = fw::opt::recordByKey(c.key);
    ASSERT_NE(rec, nullptr);
    std::string item = std::to_string(rec->item);
    item.insert(0, 6 - item.size(), ' ');  // the item in six places
    EXPECT_EQ(run.error(), "Error reading Fenwix options file.\r\nItem:" + item +
                               "\r\nThe option \"" + c.key + "\" is " + c.value +
                               ", outside its range: " + c.range + ".\r\n");
  }
}

}  // namespace
