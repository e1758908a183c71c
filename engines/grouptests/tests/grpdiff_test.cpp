// GRPDIFF run the way the program runs it: delta, expected delta, A and the group
// averages against vegan::mrpp for each of its weightings (and the plain mean of
// the group deltas for equal weights), the moments and p-value of an 8-item
// fixture against full enumeration and pgamma, then groups, exclusions, pairwise
// comparisons and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine_run.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"
#include "mrpp_result.h"

namespace {

#include "reference/mrpp_enumeration.inc"
#include "reference/mrpp_reference.inc"

using fwtest::nearRel;
using mrpptest::groupAverages;
using mrpptest::pairwiseLines;
using mrpptest::valueAfter;

// Distances are rounded to single precision, and the result prints 8 digits.
constexpr double kPrinted = 3e-7;

// The vegan fixture with the grouping variable as its second column.
fw::eng::Matrix veganMain() {
  std::vector<double> v;
  for (int i = 0; i < 12; ++i) {
    v.push_back(kVeganData[i][0]);
    v.push_back(kVeganGroups[i]);
    v.push_back(kVeganData[i][1]);
    v.push_back(kVeganData[i][2]);
  }
  return fwtest::matrixByRows(12, 4, v, {}, {"Sp1", "Group", "Sp2", "Sp3"});
}

void setMrpp(fwtest::EngineRun& run, int measureGui, int weightGui) {
  run.set({"Description=MRPP test", "MRPPGroupingMatrix=0", "MRPPVarName=Group",
           "MRPPDistance=" + std::to_string(measureGui), "MRPPWeight=" + std::to_string(weightGui),
           "MRPPExclude=0", "MRPPTransform=0", "MRPPPairwise=0"});
}

TEST(Grpdiff, DeltaAndAgreementEqualVeganForEveryWeighting) {
  const int measures[2] = {3, 0};  // Euclidean, Sorensen (settings codes)
  for (int m = 0; m < 2; ++m) {
    for (int w = 0; w < 4; ++w) {
      SCOPED_TRACE(testing::Message() << "measure " << m << " weighting " << w + 1);
      fwtest::EngineRun run("GRPDIFF");
      setMrpp(run, measures[m], w);
      run.main(veganMain());
      ASSERT_TRUE(run.run()) << run.error();
      const std::string text = run.result();
      const double* ref = kVeganMrpp[m][w];
      EXPECT_TRUE(nearRel(valueAfter(text, "Observed delta ="), ref[0], kPrinted));
      EXPECT_TRUE(nearRel(valueAfter(text, "Expected delta ="), ref[1], kPrinted));
      EXPECT_NEAR(valueAfter(text, "agreement, A ="), ref[2], 1e-7);
      const std::vector<double> avg = groupAverages(text);
      ASSERT_EQ(avg.size(), 3u);
      for (int g = 0; g < 3; ++g) EXPECT_TRUE(nearRel(avg[g], ref[3 + g], kPrinted));
      // 12 items by 3 variables: the grouping variable is no response.
      EXPECT_NE(text.find(" Input data has:      12 Stands   by      3 Species"),
                std::string::npos);
      EXPECT_NE(text.find("MRPP finished"), std::string::npos);
    }
  }
}

TEST(Grpdiff, MomentsAndPValueEqualEnumerationAndIncompleteGamma) {
  std::vector<double> main, second;
  for (int i = 0; i < kEnumItems; ++i) {
    main.push_back(kEnumData[i][0]);
    main.push_back(kEnumData[i][1]);
    second.push_back(kEnumGroups[i] + 0.7);  // truncated to the group code
  }
  for (int w = 0; w < 4; ++w) {
    SCOPED_TRACE(w + 1);
    fwtest::EngineRun run("GRPDIFF");
    setMrpp(run, 3, w);
    run.set("MRPPGroupingMatrix=1");
    run.main(fwtest::matrixByRows(kEnumItems, 2, main));
    run.second(fwtest::matrixByRows(kEnumItems, 1, second, {}, {"Group"}));
    ASSERT_TRUE(run.run()) << run.error();
    const std::string text = run.result();
    const double* ref = kEnumMrpp[w];
    EXPECT_TRUE(nearRel(valueAfter(text, "Variance of delta ="), ref[2], kPrinted));
    EXPECT_TRUE(nearRel(valueAfter(text, "Skewness of delta ="), ref[3], 1e-6));
    EXPECT_TRUE(nearRel(valueAfter(text, "T ="), (ref[0] - ref[1]) / std::sqrt(ref[2]), kPrinted));
    EXPECT_NEAR(valueAfter(text, "equal delta, p ="), kEnumP[w], 1e-7);
    // Every main-matrix column is a response with the grouping in the second matrix.
    EXPECT_NE(text.find("by      2 Species"), std::string::npos);
  }
}

fw::eng::Matrix lineMain(const std::vector<double>& groups) {
  // One response x_i = i^1.5 (distinct distances) and the grouping column.
  std::vector<double> v;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    v.push_back(std::pow(static_cast<double>(i + 1), 1.5));
    v.push_back(groups[i]);
  }
  return fwtest::matrixByRows(static_cast<int>(groups.size()), 2, v, {}, {"x", "Group"});
}

void writeExclusions(fwtest::EngineRun& run, const std::vector<int>& codes) {
  std::string text = "Excluded groups\r\n\r\n";
  for (int c : codes) text += std::to_string(c) + "\r\n";
  fwtest::writeFile(run / fw::files::kGroups, text);
  run.set("MRPPExclude=1");
}

// Exclusion asked for without its file: the message names the file of the grouping matrix.
TEST(Grpdiff, AMissingExclusionFileIsNamed) {
  for (const bool second : {false, true}) {
    SCOPED_TRACE(second ? "second matrix" : "main matrix");
    fwtest::EngineRun run("GRPDIFF");
    setMrpp(run, 3, 0);
    run.set({std::string("MRPPGroupingMatrix=") + (second ? "1" : "0"), "MRPPExclude=1"});
    run.main(veganMain());
    if (second) run.second(veganMain());
    EXPECT_FALSE(run.run());
    EXPECT_EQ(run.error(), std::string("Cannot find or open ") +
                               (second ? "GROUPS2.TMP" : "GROUPS.TMP") +
                               ", the list of excluded groups.\r\n");
  }
}

TEST(Grpdiff, GroupsByFirstAppearanceAndPairwiseInThatOrder) {
  fwtest::EngineRun run("GRPDIFF");
  setMrpp(run, 3, 0);
  run.set("MRPPPairwise=1");
  // 1.9 and 1.2 are code 1, -0.7 is code 0; codes appear as 5, 1, 0.
  run.main(lineMain({5, 1.9, -0.7, 5, 1.2, -0.7, 5, 1.2, -0.7, 5}));
  ASSERT_TRUE(run.run()) << run.error();
  const std::string text = run.result();
  const auto g1 = text.find("GROUP:    1  Code:     5  Size:     4");
  const auto g2 = text.find("GROUP:    2  Code:     1  Size:     3");
  const auto g3 = text.find("GROUP:    3  Code:     0  Size:     3");
  ASSERT_NE(g1, std::string::npos) << text;
  ASSERT_NE(g2, std::string::npos);
  ASSERT_NE(g3, std::string::npos);
  EXPECT_LT(g1, g2);
  EXPECT_LT(g2, g3);
  EXPECT_NE(text.find("Members:\r\n R1       R4       R7       R10"), std::string::npos);
  const auto pairs = pairwiseLines(text);
  ASSERT_EQ(pairs.size(), 3u);
  EXPECT_EQ(pairs[0].substr(0, 22), "       5  vs.      1  ");
  EXPECT_EQ(pairs[1].substr(0, 22), "       5  vs.      0  ");
  EXPECT_EQ(pairs[2].substr(0, 22), "       1  vs.      0  ");
  // A pair of 4 and 3 items has 7 items: its p-value exists.
  EXPECT_EQ(pairs[0].find("undefined"), std::string::npos);
}

TEST(Grpdiff, ExclusionsLeaveGroupsOutOfEveryTest) {
  {
    // A one-item group that is excluded does not stop the run; two groups remain,
    // so no pairwise table.
    fwtest::EngineRun run("GRPDIFF");
    setMrpp(run, 3, 0);
    run.set("MRPPPairwise=1");
    run.main(lineMain({1, 1, 2, 2, 1, 2, 9}));
    writeExclusions(run, {9});
    ASSERT_TRUE(run.run()) << run.error();
    const std::string text = run.result();
    EXPECT_NE(text.find("        Code numbers for excluded groups:\r\n                 9\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("Input data has:       6"), std::string::npos);
    EXPECT_TRUE(pairwiseLines(text).empty());
  }
  {
    // Four groups, one excluded: three pairs, none with the excluded code.
    fwtest::EngineRun run("GRPDIFF");
    setMrpp(run, 3, 0);
    run.set("MRPPPairwise=1");
    run.main(lineMain({1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4}));
    writeExclusions(run, {3});
    ASSERT_TRUE(run.run()) << run.error();
    const auto pairs = pairwiseLines(run.result());
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[0].substr(0, 20), "       1  vs.      2");
    EXPECT_EQ(pairs[1].substr(0, 20), "       1  vs.      4");
    EXPECT_EQ(pairs[2].substr(0, 20), "       2  vs.      4");
  }
}

// A link planted at the scratch file's name is replaced by the scratch file, which goes
// at the end of the run: the file it named is never written.
// An excluded code too long for its I8 field is named whole.
TEST(Grpdiff, ExcludedCodesOfAnyLengthAreNamedWhole) {
  fwtest::EngineRun run("GRPDIFF");
  setMrpp(run, 3, 0);
  run.main(lineMain({1, 1, 2, 2, 1, 2, 1073741824}));
  writeExclusions(run, {1073741824});
  ASSERT_TRUE(run.run()) << run.error();
  EXPECT_NE(
      run.result().find("        Code numbers for excluded groups:\r\n           1073741824\r\n"),
      std::string::npos)
      << run.result();
}

TEST(Grpdiff, ALinkAtTheScratchFileIsNeverFollowed) {
  fwtest::TempDir elsewhere;
  const std::string kept = "group data that must stay as it is";
  fwtest::writeFile(elsewhere / "groups.dat", kept);
  fwtest::EngineRun run("GRPDIFF");
  setMrpp(run, 3, 0);
  run.set("MRPPPairwise=1");
  run.main(veganMain());
  std::filesystem::create_symlink(elsewhere / "groups.dat", run / fw::files::kTempFil);
  ASSERT_TRUE(run.run()) << run.error();
  EXPECT_EQ(fwtest::readFile(elsewhere / "groups.dat"), kept);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(run / fw::files::kTempFil)));
  EXPECT_NE(run.result().find("MRPP finished"), std::string::npos);
}

TEST(Grpdiff, RefusedGroupDefinitions) {
  struct Case {
    const char* name;
    std::vector<double> groups;
    std::vector<int> excluded;
    const char* error;
    const char* resultLine;
  };
  const Case cases[] = {
      {"one group", {1, 1, 1, 1}, {}, "Only one group resulted from the given definition", nullptr},
      {"all excluded",
       {1, 1, 2, 2, 2},
       {1, 2},
       "No groups resulted from the given definition",
       nullptr},
      {"single item",
       {1, 1, 1, 7, 2, 2},
       {},
       "One or more groups contains only one item.",
       "Group with identifier =    7  contains only one item."},
      {"single item with a code longer than its field",
       {1, 1, 1, 202401, 2, 2},
       {},
       "One or more groups contains only one item.",
       "Group with identifier = 202401  contains only one item."},
      {"small groups",
       {1, 1, 2, 2, 3, 3},
       {},
       "At least one group must have more than 2 items",
       nullptr},
      {"code beyond the integer range",
       {1, 1, 1, 2147483648.0, 2, 2},
       {},
       "Error in group definitions or exclusions\r\nRow 4 (R4) holds the value 2147483648 in the "
       "grouping variable \"Group\": a group code is a whole number from -2147483648 to "
       "2147483647.\r\n",
       nullptr},
      {"unknown exclusion",
       {1, 1, 1, 2, 2, 2, 3, 3, 3},
       {8},
       "A group code in GROUPS.TMP, the list of excluded groups,\r\n"
       "is no group of the grouping variable.\r\nGroup code:           8",
       nullptr},
      {"one group left", {1, 1, 1, 2, 2, 2}, {2}, "Only one group resulted", nullptr},
      {"no group left", {1, 1, 1, 2, 2, 2}, {2, 1}, "No groups resulted", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fwtest::EngineRun run("GRPDIFF");
    setMrpp(run, 3, 0);
    run.main(lineMain(c.groups));
    if (!c.excluded.empty()) writeExclusions(run, c.excluded);
    EXPECT_FALSE(run.run());
    EXPECT_NE(run.error().find(c.error), std::string::npos) << run.error();
    if (c.resultLine) {
      EXPECT_NE(run.result().find(c.resultLine), std::string::npos) << run.result();
    }
    EXPECT_EQ(run.result().find("MRPP finished"), std::string::npos);
    // Groups left out that the variable lacks, or that leave fewer than two, are known before
    // the report is begun.
    if (!c.excluded.empty()) {
      EXPECT_EQ(run.result().find("Multi-Response"), std::string::npos) << run.result();
    }
    EXPECT_FALSE(run.has(fw::files::kTempFil));
  }
}

// Chi-squared distances of two units at a time: a variable that the data hold, but
// neither unit of a pair, leaves that pair without a distance; the refusal names the
// variable and the two units.
TEST(Grpdiff, ChiSquaredNamesTheTwoUnitsAVariableIsEmptyIn) {
  fwtest::EngineRun run("GRPDIFF");
  setMrpp(run, 6, 0);  // chi-squared (settings code)
  // Sp3 is held by U1 and U4 only: U2 and U3 (the first such pair in record order)
  // both lack it.
  const std::vector<double> v = {1, 2, 1, 1, 3, 1, 0, 1, 2, 4, 0, 1,
                                 2, 2, 2, 2, 1, 2, 0, 2, 2, 1, 0, 2};
  run.main(fwtest::matrixByRows(6, 4, v, {"U1", "U2", "U3", "U4", "U5", "U6"},
                                {"Sp1", "Sp2", "Sp3", "Group"}));
  EXPECT_FALSE(run.run());
  EXPECT_EQ(run.error(),
            "Empty variables; attempt to divide by zero.\r\nVariable number     3   Name: Sp3     "
            "\r\nThe variable is empty in both units compared, U2 and U3:\r\nthe chi-squared "
            "distance of two units divides by each variable's total in the two.\r\n");
  EXPECT_EQ(run.result().find("MRPP finished"), std::string::npos);
}

// A grouping variable whose name two columns carry (a cluster analysis run twice used to
// leave two Grp3) is no choice to make: the run is refused, in either matrix, and both the
// report and the error file say which two columns carry it.
TEST(Grpdiff, AGroupingNameTwoColumnsCarryIsRefusedNamingBoth) {
  fwtest::EngineRun run("GRPDIFF");
  setMrpp(run, 3, 0);
  run.set("MRPPVarName=Moisture");
  fw::eng::Matrix m = veganMain();
  m.colname[1] = "Moisture";
  m.colname[3] = "Moisture";
  run.main(m);
  EXPECT_FALSE(run.run());
  const std::string err = run.error();
  EXPECT_NE(err.find("Variable name used more than once.\r\n"), std::string::npos) << err;
  EXPECT_NE(err.find("Columns 2 and 4 are both named \"Moisture\".\r\n"), std::string::npos) << err;
  const std::string report = run.result();
  EXPECT_NE(report.find(" Variable name used more than once: Moisture\r\n at positions 2 4\r\n"),
            std::string::npos)
      << report;

  fwtest::EngineRun second("GRPDIFF");
  setMrpp(second, 3, 0);
  second.set({"MRPPGroupingMatrix=1", "MRPPVarName=Moisture"});
  second.main(veganMain());
  second.second(fwtest::matrixByRows(12, 3, std::vector<double>(36, 1.0), {},
                                     {"Moisture", "Manure", "Moisture"}));
  EXPECT_FALSE(second.run());
  EXPECT_NE(second.error().find("Variable name used more than once.\r\n"), std::string::npos)
      << second.error();
  EXPECT_NE(second.error().find("Columns 1 and 3 are both named \"Moisture\"."), std::string::npos)
      << second.error();
  EXPECT_NE(second.result().find(" at positions 1 3\r\n"), std::string::npos) << second.result();
}

TEST(Grpdiff, MissingVariableAndMismatchedSecondMatrixAreRefused) {
  fwtest::EngineRun run("GRPDIFF");
  setMrpp(run, 3, 0);
  run.set("MRPPVarName=Nothere");
  run.main(lineMain({1, 1, 1, 2, 2, 2}));
  EXPECT_FALSE(run.run());
  EXPECT_NE(run.error().find("Grouping variable does not match names"), std::string::npos);

  fwtest::EngineRun two("GRPDIFF");
  setMrpp(two, 3, 0);
  two.set("MRPPGroupingMatrix=1");
  two.main(lineMain({1, 1, 1, 2, 2, 2}));
  two.second(fwtest::matrixByRows(5, 1, {1, 1, 1, 2, 2}, {}, {"Group"}));
  EXPECT_FALSE(two.run());
  EXPECT_NE(two.error().find("Second matrix is not compatible with main matrix"),
            std::string::npos);
}

TEST(Grpdiff, IdenticalItemsGiveAZeroAndAnUndefinedPValue) {
  fwtest::EngineRun run("GRPDIFF");
  setMrpp(run, 3, 0);
  std::vector<double> v;
  for (int i = 0; i < 6; ++i) {
    v.push_back(3);
    v.push_back(i < 3 ? 1 : 2);
  }
  run.main(fwtest::matrixByRows(6, 2, v, {}, {"x", "Group"}));
  ASSERT_TRUE(run.run()) << run.error();
  const std::string text = run.result();
  EXPECT_EQ(valueAfter(text, "agreement, A ="), 0.0);
  EXPECT_NE(text.find(" Probability of a smaller or equal delta, p =     undefined"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(" Test statistic: T =       undefined    "), std::string::npos);
}

// With the rank transform the tie step shows its caption and moves the gauge, and a
// cancel there ends the run with nothing reported as found.
TEST(Grpdiff, RankTransformShowsTheTieStepAndCanBeCancelledThere) {
  const auto runRanked = [](int cancelAfter) {
    auto run = std::make_unique<fwtest::EngineRun>("GRPDIFF");
    setMrpp(*run, 3, 0);
    run->set({"MRPPTransform=1"});
    run->main(veganMain());
    run->cancelAfter = cancelAfter;
    run->run();
    return run;
  };
  std::unique_ptr<fwtest::EngineRun> ranked;
  const std::vector<std::string> calls = fwtest::gaugeCalls([&] { ranked = runRanked(-1); });
  ASSERT_EQ(ranked->error(), "");
  EXPECT_NE(ranked->result().find(" Distance matrix was rank transformed."), std::string::npos);
  const auto at = std::find(calls.begin(), calls.end(), "UPDATE Adjusting for ties...");
  ASSERT_NE(at, calls.end());
  EXPECT_EQ(*(at - 1), "UPDATE Ranking distance matrix...");
  EXPECT_EQ(at[1].rfind("GAUGE", 0), 0u) << at[1];
  const auto cancelled = runRanked(static_cast<int>(at - calls.begin()));
  EXPECT_EQ(cancelled->error(), "Program interrupted by user.\r\n");
  EXPECT_FALSE(cancelled->has(fw::files::kResult));  // a cancelled run's report is not kept
}

}  // namespace
