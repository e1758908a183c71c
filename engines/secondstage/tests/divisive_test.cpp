// DIVISIVE against an independent computation of the same method
// (reference/twinspan_reference.py, which finds each axis by Jacobi rotations of the
// standardised residuals where the engine iterates reciprocal averages) on vegan's
// `dune` data, and run as the program runs it: PORTER writes DECO.FIL, the runner
// then calls DIVISIVE.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "engine_run.h"
#include "fenwix/formats/text.h"
#include "fenwix/secondstage/community.h"
#include "fenwix/secondstage/twinspan.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"

namespace {

namespace fs = std::filesystem;
using fw::sst::TwinResult;
using fw::sst::TwinSettings;

#include "reference/twinspan_reference.inc"

const fs::path kReference = FW_SECONDSTAGE_REFERENCE;

std::string trimmed(const std::string& s) { return std::string(fw::text::trimRight(s)); }

std::string joined(const std::vector<std::string>& v) {
  std::string out;
  for (const auto& s : v) out += (out.empty() ? "" : " ") + s;
  return out;
}

struct Dune {
  fw::eng::Matrix m = fwtest::readMatrix(kReference / "dune.wk1");
  std::string rows(const std::vector<int>& items) const {
    std::vector<std::string> names;
    for (int i : items) names.push_back(trimmed(m.rowname[static_cast<std::size_t>(i)]));
    return joined(names);
  }
  std::string cols(const std::vector<int>& items) const {
    std::vector<std::string> names;
    for (int j : items) names.push_back(trimmed(m.colname[static_cast<std::size_t>(j)]));
    return joined(names);
  }
  TwinResult run(const TwinSettings& s = {}) const {
    fw::sst::Community t;
    EXPECT_EQ(fw::sst::buildCommunity(m, t).fault, fw::sst::TableFault::None);
    TwinResult r;
    EXPECT_TRUE(fw::sst::twinspan(t, s, r, {}));
    return r;
  }
};

TEST(DivisiveKernel, DuneDivisionsIndicatorsAndEndGroupsAgreeWithTheIndependentComputation) {
  const Dune d;
  const TwinResult r = d.run();
  ASSERT_EQ(r.divisions.size(), std::size(kRefDivisions));
  for (std::size_t k = 0; k < r.divisions.size(); ++k) {
    const auto& div = r.divisions[k];
    const auto& ref = kRefDivisions[k];
    SCOPED_TRACE(ref.group);
    EXPECT_EQ(div.group, ref.group);
    EXPECT_NEAR(div.eigenvalue, ref.eigenvalue, 1e-8);
    std::vector<std::string> ind;
    for (const auto& i : div.indicators)
      ind.push_back(trimmed(d.m.colname[static_cast<std::size_t>(i.pseudo / r.levels)]) +
                    std::to_string(i.pseudo % r.levels + 1) + (i.sign > 0 ? "(+)" : "(-)"));
    EXPECT_EQ(joined(ind), ref.indicators);
    EXPECT_EQ(div.threshold, ref.threshold);
    EXPECT_EQ(d.rows(div.negative), ref.negative);
    EXPECT_EQ(d.rows(div.positive), ref.positive);
  }
  // The end groups (here all at levels 2 and 3), the order of both classifications.
  EXPECT_EQ(d.rows(r.sampleOrder), kRefSampleOrder);
  std::vector<std::string> codes;
  for (int i : r.sampleOrder) codes.push_back(r.sampleCode[static_cast<std::size_t>(i)]);
  EXPECT_EQ(joined(codes), kRefSampleCodes);
  EXPECT_EQ(d.cols(r.speciesOrder), kRefSpeciesOrder);
  codes.clear();
  for (int j : r.speciesOrder) codes.push_back(r.speciesCode[static_cast<std::size_t>(j)]);
  EXPECT_EQ(joined(codes), kRefSpeciesCodes);
}

TEST(DivisiveKernel, LimitsStopTheDivisions) {
  const Dune d;
  TwinSettings one;
  one.maxLevel = 1;
  EXPECT_EQ(d.run(one).divisions.size(), 1u);
  TwinSettings big;
  big.minGroup = 21;  // larger than the whole set
  const TwinResult none = d.run(big);
  EXPECT_TRUE(none.divisions.empty());
  EXPECT_EQ(none.sampleOrder.size(), 20u);
  TwinSettings few;
  few.indicators = 2;
  few.maxSpecies = 7;
  const TwinResult r = d.run(few);
  for (const auto& div : r.divisions) EXPECT_LE(div.indicators.size(), 2u);
  EXPECT_EQ(r.shownSpecies.size(), 7u);
}

TEST(DivisiveKernel, PseudospeciesLevels) {
  const std::vector<double> cuts{0, 2, 5, 10, 20};
  struct Case {
    double value;
    int level;
  };
  for (const Case& c : {Case{0, 0}, Case{-1, 0}, Case{0.5, 1}, Case{1.99, 1}, Case{2, 2},
                        Case{4.9, 2}, Case{5, 3}, Case{19.9, 4}, Case{20, 5}, Case{1000, 5}})
    EXPECT_EQ(fw::sst::pseudoLevel(c.value, cuts), c.level) << c.value;
  EXPECT_EQ(fw::sst::pseudoLevel(0.5, {1, 3}), 0);  // a first level above 0 must be reached
  EXPECT_EQ(fw::sst::pseudoLevel(3, {1, 3}), 2);
}

// ---- the engine run as the program runs it -----------------------------------------

struct TwinspanRun : fwtest::EngineRun {
  explicit TwinspanRun(std::initializer_list<std::string> settings = {}) : EngineRun("PORTER") {
    main(fwtest::readMatrix(kReference / "dune.wk1"), "dune.wk1");
    options.Description = "dune meadows";
    set({"ImportExportOption=2", "FileType=2", "ExportName=DECO.FIL", "DCARA=3"});
    set(settings);
  }
  bool go() {
    request.runDivisive = true;
    return run();
  }
};

TEST(Divisive, RunWritesDivisionsEndGroupsAndTheTwoWayTable) {
  TwinspanRun run;
  ASSERT_TRUE(run.go()) << run.error();
  const std::string result = run.result();
  EXPECT_NE(result.find("TWO-WAY INDICATOR SPECIES ANALYSIS"), std::string::npos);
  EXPECT_NE(result.find("Pseudospecies cut levels:     0.000     2.000     5.000    10.000    "
                        "20.000"),
            std::string::npos);
  EXPECT_NE(result.find("   Agrostol1(+) Agrostol2(+) Ranuflam1(+) Ranuflam2(+) Lolipere3(-)"),
            std::string::npos);
  EXPECT_NE(result.find("  Group *000  (N=    4)\r\n S4       S3       S1       S2      \r\n"),
            std::string::npos);
  // The table: species rows in the classification's order, cells by sample order.
  const auto ls = fwtest::lines(result);
  std::size_t at = 0;
  while (at < ls.size() && ls[at] != "TWO-WAY TABLE") ++at;
  ASSERT_LT(at + 12, ls.size());
  EXPECT_EQ(ls[at + 2], "               SSSSSSSSSSSSSSSSSSSS");
  EXPECT_EQ(ls[at + 3], "               43125176111191181112");
  EXPECT_EQ(ls[at + 6], "   9 Cirsarve  2-------------------  0000");
  EXPECT_EQ(ls[at + 7], "  12 Elymrepe  22222-------3-------  00010");
  int rows = 0;
  for (std::size_t k = at + 6; k < ls.size() && !ls[k].empty(); ++k) ++rows;
  EXPECT_EQ(rows, 30);
  EXPECT_FALSE(run.has(fw::files::kGraphRow));
  ASSERT_TRUE(run.go());
  EXPECT_EQ(run.result(), result);
}

TEST(Divisive, UserCutLevelsAndPresenceOnly) {
  TwinspanRun user({"TwinSpanCutLevel=3"});
  user.options.TwinSpanOptions.CutLevels[0] = "1";
  user.options.TwinSpanOptions.CutLevels[1] = "4";
  ASSERT_TRUE(user.go()) << user.error();
  EXPECT_NE(user.result().find("Pseudospecies cut levels:     1.000     4.000\r\n"),
            std::string::npos);
  TwinspanRun presence({"TwinSpanCutLevel=2"});
  ASSERT_TRUE(presence.go()) << presence.error();
  EXPECT_NE(presence.result().find("Pseudospecies cut levels:     0.000\r\n"), std::string::npos);
  EXPECT_EQ(presence.result().find("2(+)"), std::string::npos);  // one level: names end in 1
}

TEST(Divisive, OptionsOutOfBoundsAreRefused) {
  struct Case {
    const char* name;
    std::vector<std::string> settings;
    std::vector<std::string> cuts;
    const char* message;
  };
  const Case cases[] = {
      {"descending", {"TwinSpanCutLevel=3"}, {"5", "3"}, "Cut levels out of order"},
      {"gap", {"TwinSpanCutLevel=3"}, {"1", "", "3"}, "Cut levels out of order"},
      {"group size", {"GroupSize=1"}, {}, "Minimum group size for division out of bounds"},
      {"indicators", {"Indicators=16"}, {}, "Maximum number of indicators out of bounds"},
      {"species", {"Species=0"}, {}, "Maximum number of species in table out of bounds"},
      {"divisions", {"Divisions=15"}, {}, "Maximum level of divisions out of bounds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TwinspanRun run;
    run.set(c.settings);
    for (std::size_t k = 0; k < c.cuts.size(); ++k)
      run.options.TwinSpanOptions.CutLevels[k] = c.cuts[k];
    EXPECT_FALSE(run.go());
    EXPECT_NE(run.error().find(c.message), std::string::npos) << run.error();
    EXPECT_EQ(run.result().find("TWO-WAY TABLE"), std::string::npos);
  }
}

TEST(Divisive, CancelAtAnyGaugeCallLeavesNoTable) {
  TwinspanRun run;
  ASSERT_TRUE(run.go()) << run.error();
  run.request.name = "DIVISIVE";
  const int calls = static_cast<int>(fwtest::gaugeCalls([&] { run.call(); }).size());
  ASSERT_GT(calls, 3);
  for (int at = 0; at < calls; ++at) {
    SCOPED_TRACE(at);
    fs::remove(run / fw::files::kError);
    run.cancelAfter = at;
    run.call();
    EXPECT_EQ(run.error(), "Program interrupted by user.\r\n");
    EXPECT_EQ(run.result().find("DIVISION"), std::string::npos);
  }
}

}  // namespace
