// LINKAGE run the way the program runs it, through the test driver. The fusions of
// all eight linkage methods on a tie-free fixture are checked against R
// (reference/linkage_reference.R: hclust on squared distances, agnes for flexible
// beta), read back from DENDPREP.DEN with the dendrogram file reader. The rest
// covers the given distance matrix, group membership, the two-way file and the
// failures that stop a run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine_run.h"
#include "fenwix/engine/wkread.h"
#include "fenwix/platform/files.h"
#include "fenwix/results/dendfile.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"

namespace {

#include "reference/linkage_reference.inc"

namespace fs = std::filesystem;
using fwtest::lines;

// Distances are summed in double and stored in single precision, then updated in
// single precision N - 2 times; levels are single-precision running totals.
constexpr double kLevelRel = 2e-6;

constexpr int kEuclidean = 3;  // ClustrDistance as the settings record holds it

fw::eng::Matrix fixture() {
  return fwtest::matrixByRows(kRefItems, kRefVariables,
                              std::vector<double>(std::begin(kRefData), std::end(kRefData)));
}

struct LinkageRun : fwtest::EngineRun {
  explicit LinkageRun(const fw::eng::Matrix& m) : EngineRun("LINKAGE") {
    main(m);
    set({"Description=Linkage fixture", "ClustrDistance=3", "CrudeDen=0"});
  }
  fw::dendro::Dendrogram den() {
    fw::dendro::Dendrogram d;
    EXPECT_TRUE(fw::dendro::readDendrogram(*this / fw::files::kDendrogram, d));
    return d;
  }
};

TEST(Linkage, FusionsOfEveryMethodMatchR) {
  for (int method = 1; method <= 8; ++method) {
    SCOPED_TRACE(testing::Message() << "method " << method);
    LinkageRun run(fixture());
    run.set({"ClustrMethod=" + std::to_string(method - 1), "ClustrBetaValue=-.25"});
    ASSERT_TRUE(run.run()) << run.told();
    const auto d = run.den();
    const RefFusions& ref = kRefFusions[method - 1];
    ASSERT_EQ(d.tree.fusions.size(), static_cast<std::size_t>(kRefItems - 1));
    for (int c = 0; c < kRefItems - 1; ++c) {
      EXPECT_EQ(d.tree.fusions[c].first + 1, ref.p[c]) << "cycle " << c + 1;
      EXPECT_EQ(d.tree.fusions[c].second + 1, ref.q[c]) << "cycle " << c + 1;
      // The file holds five significant digits.
      EXPECT_NEAR(d.tree.fusions[c].level, ref.level[c], ref.level[c] * (5e-5 + kLevelRel))
          << "cycle " << c + 1;
    }
    std::vector<int> order;
    for (int i : d.tree.order) order.push_back(i + 1);
    EXPECT_EQ(order, std::vector<int>(std::begin(ref.order), std::end(ref.order)));
  }
}

TEST(Linkage, CycleReportsCarryTheFullLevel) {
  // Group average; the cycle report prints the level to five significant digits too,
  // so compare the last fusion's level in 1PE10.4 against R's.
  LinkageRun run(fixture());
  run.set({"ClustrMethod=3", "ClustrInfo=1"});
  ASSERT_TRUE(run.run()) << run.told();
  const auto ls = lines(run.result());
  const auto at = std::find_if(ls.begin(), ls.end(), [](const std::string& l) {
    return l.find("C L U S T E R   C Y C L E    11") != std::string::npos;
  });
  ASSERT_NE(at, ls.end());
  EXPECT_EQ(*at, "------------- C L U S T E R   C Y C L E    11 -------------");
  EXPECT_EQ(at[2], " Combined group     2   into group     1   at level 3.7550E+02");
  EXPECT_EQ(at[3], "  leaving the following groups:");
  EXPECT_EQ(at[5], " Group  Group   Stands   in group");
  EXPECT_EQ(at[7], "     1     12");
  EXPECT_EQ(
      at[8],
      std::string(16, ' ') +
          " R1       R3       R7       R11      R5       R8       R10      R2       R12     ");
  EXPECT_EQ(at[9], " R9       R4       R6      ");
}

TEST(Linkage, ResultFileSectionsOfAOneWayRun) {
  LinkageRun run(fixture());
  run.set({"ClustrMethod=6", "ClustrBetaValue=-.25", "PrintDistanceMatrix=1", "CrudeDen=1"});
  ASSERT_TRUE(run.run()) << run.told();
  const auto ls = lines(run.result());
  EXPECT_EQ(ls[3], std::string(23, '*') + " Hierarchical Cluster Analysis " + std::string(23, '*'));
  const auto has = [&](const std::string& l) {
    return std::find(ls.begin(), ls.end(), l) != ls.end();
  };
  EXPECT_TRUE(has("Linkage method:    FLEXIBLE BETA     "));
  EXPECT_TRUE(std::any_of(ls.begin(), ls.end(), [](const std::string& l) {
    return l.rfind("Distance measure:  Euclidean", 0) == 0;
  }));
  EXPECT_TRUE(has("Flexible beta value selected is -0.250"));
  EXPECT_TRUE(has(std::string(23, ' ') + "D I S T A N C E   S Q U A R E D"));
  // Row 1 of the squared distances: 0, then |x1 - x2|^2 = 5.8^2 + 9.7^2 + 5.1^2 + 6.5^2 = 195.99.
  const auto row1 = std::find_if(ls.begin(), ls.end(),
                                 [](const std::string& l) { return l.rfind("    1 R1", 0) == 0; });
  ASSERT_NE(row1, ls.end());
  EXPECT_EQ(row1->substr(0, 34), "    1 R1      " + std::string(" 0.000E+00") + " 1.960E+02");
  EXPECT_EQ(ls[ls.size() - 2],
            std::string(25, '*') + " Cluster analysis completed " + std::string(25, '*'));
  EXPECT_TRUE(std::any_of(ls.begin(), ls.end(), [](const std::string& l) {
    return l.rfind("Percent chaining =", 0) == 0;
  }));
  EXPECT_FALSE(run.has(fw::files::kPictTmp));
}

TEST(Linkage, NearestNeighbourOnALineChainsFully) {
  // Equally spaced points: every tie goes to item 1's cluster, one item at a time.
  std::vector<double> x;
  for (int i = 1; i <= 8; ++i) x.push_back(i);
  LinkageRun run(fwtest::matrixByRows(8, 1, x));
  run.set({"ClustrMethod=0", "CrudeDen=1", "DendrogramWidth=1", "DendrogramSpacing=1",
           "DendrogramLog=1"});
  // A stale scratch file from elsewhere must not survive the run either.
  std::FILE* stale = std::fopen((run / fw::files::kPictTmp).c_str(), "wb");
  ASSERT_NE(stale, nullptr);
  std::fclose(stale);
  ASSERT_TRUE(run.run()) << run.told();
  const auto ls = lines(run.result());
  EXPECT_NE(std::find(ls.begin(), ls.end(), "Percent chaining = 100.00"), ls.end());
  // The first fusion sits at level 0.5, so the log scale is possible.
  EXPECT_NE(std::find(ls.begin(), ls.end(),
                      std::string(15, ' ') + "Log of Distance (ln of objective function)"),
            ls.end());
  EXPECT_FALSE(run.has(fw::files::kPictTmp));
  const auto d = run.den();
  for (int c = 0; c < 7; ++c) {
    EXPECT_EQ(d.tree.fusions[c].first, 0);
    EXPECT_EQ(d.tree.fusions[c].second, c + 1);
    EXPECT_FLOAT_EQ(d.tree.fusions[c].level, 0.5f * (c + 1));
  }
}

TEST(Linkage, LogScaleFallsBackWhenTheFirstLevelIsZero) {
  LinkageRun run(fwtest::matrixByRows(5, 1, {1, 1, 2, 4, 8}));
  run.set({"ClustrMethod=0", "CrudeDen=1", "DendrogramLog=1"});
  ASSERT_TRUE(run.run()) << run.told();
  const auto ls = lines(run.result());
  EXPECT_NE(
      std::find(ls.begin(), ls.end(), "Cannot log transform distance less than or equal to zero."),
      ls.end());
  EXPECT_NE(std::find(ls.begin(), ls.end(), "Dendrogram scaled normally."), ls.end());
}

// A given distance matrix of the fixture's squared distances.
fw::eng::Matrix givenDistances(bool squared) {
  std::vector<double> v(kRefItems * kRefItems);
  for (int i = 0; i < kRefItems; ++i)
    for (int j = 0; j < kRefItems; ++j) {
      double s = 0;
      for (int k = 0; k < kRefVariables; ++k) {
        const double a = kRefData[i * kRefVariables + k] - kRefData[j * kRefVariables + k];
        s += a * a;
      }
      v[i * kRefItems + j] = squared ? s : std::sqrt(s);
    }
  return fwtest::matrixByRows(kRefItems, kRefItems, v);
}

TEST(Linkage, GivenDistanceMatrixSquaredOrNotGivesRsFusions) {
  for (bool squared : {false, true}) {
    auto m = givenDistances(squared);
    // The lower triangle differs (row and column totals kept equal): only the upper
    // triangle is read, so the result is that of the symmetric matrix.
    m.x(5, 2) += 1.0f;
    m.x(7, 2) -= 1.0f;
    LinkageRun run(m);
    run.set({"ClustrMethod=3", "MainDistanceMatrix=1",
             squared ? "MainDistancesSquared=1" : "MainDistancesSquared=0"});
    ASSERT_TRUE(run.run()) << run.told();
    const auto ls = lines(run.result());
    EXPECT_NE(std::find(ls.begin(), ls.end(), "Distance measure: User provided distance matrix."),
              ls.end());
    const auto d = run.den();
    const RefFusions& ref = kRefFusions[3];
    for (int c = 0; c < kRefItems - 1; ++c) {
      EXPECT_EQ(d.tree.fusions[c].first + 1, ref.p[c]);
      EXPECT_EQ(d.tree.fusions[c].second + 1, ref.q[c]);
      EXPECT_NEAR(d.tree.fusions[c].level, ref.level[c], ref.level[c] * 6e-5);
    }
  }
}

TEST(Linkage, CentroidWithJaccardOnAGivenMatrixWarnsAndGoesOn) {
  LinkageRun run(givenDistances(false));
  run.set({"MainDistanceMatrix=1", "ClustrDistance=2", "ClustrMethod=4"});
  ASSERT_TRUE(run.run()) << run.told();
  const auto ls = lines(run.result());
  const auto at =
      std::find(ls.begin(), ls.end(), "With centroid linkage and this distance measure");
  ASSERT_NE(at, ls.end());
  EXPECT_EQ(at[-1], "");
  EXPECT_EQ(at[3], "measure.");
  EXPECT_EQ(run.den().tree.fusions.size(), static_cast<std::size_t>(kRefItems - 1));
}

TEST(Linkage, SymmetryTestLooksAtTheFirstRowAndColumnOnly) {
  // First row total 1000: a first column of 1001 passes, 1001.5 does not.
  const auto matrix = [](double corner) {
    std::vector<double> v = {0,      400, 600,  //
                             400,    0,   300,  //
                             corner, 300, 0};
    return fwtest::matrixByRows(3, 3, v);
  };
  LinkageRun ok(matrix(601));
  ok.set({"MainDistanceMatrix=1"});
  EXPECT_TRUE(ok.run()) << ok.told();
  LinkageRun bad(matrix(601.5));
  bad.set({"MainDistanceMatrix=1"});
  EXPECT_FALSE(bad.run());
  EXPECT_NE(bad.error().find("Main matrix must be symmetrical to be a distance matrix."),
            std::string::npos);
  EXPECT_NE(bad.result().find("   is not."), std::string::npos);
}

// A negative entry of a given matrix, squared or not, is refused naming its row (the
// first item) and column (the second item's name), before anything is clustered.
TEST(Linkage, GivenMatrixWithANegativeDistanceIsRefusedNamingItsCell) {
  for (bool squared : {false, true}) {
    SCOPED_TRACE(squared);
    // Symmetric, with the row and column totals equal: only the sign is wrong.
    LinkageRun run(fwtest::matrixByRows(3, 3, {0, 4, 6, 4, 0, -3, 6, -3, 0}, {"A", "B", "C"},
                                        {"A", "B", "C"}));
    run.set(
        {"MainDistanceMatrix=1", squared ? "MainDistancesSquared=1" : "MainDistancesSquared=0"});
    EXPECT_FALSE(run.run());
    EXPECT_EQ(run.error(),
              "A distance of the given matrix is negative; a distance cannot be below zero.\r\n"
              "Row number     2   Column: C       \r\n");
    EXPECT_FALSE(run.has(fw::files::kDendrogram));
  }
}

TEST(Linkage, RunsStoppedByTheirData) {
  struct Case {
    const char* what;
    fw::eng::Matrix m;
    std::vector<std::string> settings;
    const char* message;
  } cases[] = {
      {"not square",
       fwtest::matrixByRows(3, 2, {0, 1, 1, 0, 2, 2}),
       {"MainDistanceMatrix=1"},
       "Main matrix must be square, rows=cols, to be a distance matrix."},
      {"empty row",
       fwtest::matrixByRows(3, 2, {1, 2, 0, 0, 3, 1}),
       {},
       "Error: one or more rows is empty"},
      {"empty row of a distance matrix",
       fwtest::matrixByRows(3, 3, {0, 0, 0, 0, 0, 0, 0, 0, 0}),
       {"MainDistanceMatrix=1"},
       "Error: one or more rows is empty"},
      {"unknown method",
       fixture(),
       {"ClustrMethod=9"},
       "The option \"ClustrMethod\" is 9, outside its range: a whole number from 0 to 7."},
  };
  for (Case& c : cases) {
    LinkageRun run(c.m);
    run.set(c.settings);
    EXPECT_FALSE(run.run()) << c.what;
    EXPECT_NE(run.error().find(c.message), std::string::npos) << c.what << ": " << run.error();
    EXPECT_EQ(run.result().find("Cluster analysis completed"), std::string::npos) << c.what;
  }
}

TEST(Linkage, ASecondRunInTheSameProcessWritesTheSameFiles) {
  LinkageRun run(fixture());
  run.set({"ClustrMethod=5", "ClustrInfo=1", "CrudeDen=1", "DendrogramWidth=1"});
  ASSERT_TRUE(run.run()) << run.told();
  const std::string result = run.result(), den = run.read(fw::files::kDendrogram);
  ASSERT_TRUE(run.run()) << run.told();
  EXPECT_EQ(run.result(), result);
  EXPECT_EQ(run.read(fw::files::kDendrogram), den);
}

// A cancelled run's report is dropped (there was none before), and so is its dendrogram.
TEST(Linkage, CancelAtTheFirstCaptionLeavesNoReportAndNoDendrogram) {
  LinkageRun run(fixture());
  run.cancelAfter = 0;
  EXPECT_FALSE(run.run());
  EXPECT_NE(run.error().find("Program interrupted by user."), std::string::npos);
  EXPECT_FALSE(run.has(fw::files::kResult));
  EXPECT_FALSE(run.has(fw::files::kDendrogram));
}

// The window reopens the last dendrogram or two-way file from the settings: a run that is
// cancelled halfway or stopped by a full disk leaves it byte for byte, and nothing beside it.
TEST(Linkage, AFailedRunKeepsThePreviousDendrogramAndTwoWayFile) {
  const std::string previous = "the previous dendrogram\r\n";
  for (const bool twoWay : {false, true}) {
    const char* file = twoWay ? fw::files::kTwoWay : fw::files::kDendrogram;
    SCOPED_TRACE(file);
    LinkageRun run(fixture());
    run.set({"ClustrMethod=3", twoWay ? "ClusterTwoWay=1" : "ClusterTwoWay=0"});
    const std::vector<std::string> calls = fwtest::gaugeCalls([&] { run.run(); });
    ASSERT_GT(calls.size(), 4u);
    fwtest::writeFile(run / file, previous);
    run.cancelAfter = static_cast<int>(calls.size()) - 2;
    EXPECT_FALSE(run.run());
    EXPECT_NE(run.error().find("Program interrupted by user."), std::string::npos);
    EXPECT_EQ(run.read(file), previous);

    run.cancelAfter = -1;
    {
      fwtest::WriteLimit full(300, file);
      EXPECT_FALSE(run.run());
    }
    EXPECT_NE(run.error().find("not enough space on the disk"), std::string::npos) << run.error();
    EXPECT_EQ(run.read(file), previous);
    for (const auto& e : fs::directory_iterator(run.path()))
      EXPECT_NE(e.path().filename().string().rfind(fw::platform::kReplacementPrefix, 0), 0u)
          << e.path();
  }
}

TEST(Linkage, GroupMembershipAtEveryLevelFromFourGroups) {
  // Group average of the fixture; the expected groups come from replaying R's merges.
  LinkageRun run(fixture());
  run.set({"ClustrMethod=3", "AddGroup=1", "GroupLevel=4", "GroupName=Clust", "LevelCheck=1"});
  ASSERT_TRUE(run.run()) << run.told();
  ASSERT_TRUE(run.has(fw::files::kTemp2));
  const auto m = fwtest::readMatrix(run / fw::files::kTemp2);
  ASSERT_EQ(m.ncols, 3);
  EXPECT_EQ(m.colname, (std::vector<std::string>{"Clust4  ", "Clust3  ", "Clust2  "}));
  EXPECT_EQ(m.vartype.substr(0, 3), "CCC");
  EXPECT_EQ(m.acols, "Groups  ");
  EXPECT_EQ(m.arows, "Stands  ");
  // Group of each item from R's merge sequence: replay the reference fusions.
  const RefFusions& ref = kRefFusions[3];
  std::vector<int> group(kRefItems);
  for (int i = 0; i < kRefItems; ++i) group[i] = i + 1;
  for (int c = 0; c < kRefItems - 1; ++c) {
    for (int& g : group)
      if (g == ref.q[c]) g = ref.p[c];
    const int k = kRefItems - (c + 1);
    if (k < 2 || k > 4) continue;
    for (int i = 0; i < kRefItems; ++i)
      EXPECT_EQ(m.x(i, 4 - k), group[i]) << "level " << k << " item " << i + 1;
  }
}

TEST(Linkage, GroupMembershipAppendsToTheSecondMatrix) {
  LinkageRun run(fixture());
  std::vector<double> env(kRefItems);
  for (int i = 0; i < kRefItems; ++i) env[i] = 10 + i;
  auto second = fwtest::matrixByRows(kRefItems, 1, env, {}, {"Elev"});
  second.acols = "Env     ";
  run.second(second);
  run.set({"ClustrMethod=3", "AddGroup=1", "GroupLevel=2", "GroupName=Two", "LevelCheck=0"});
  ASSERT_TRUE(run.run()) << run.told();
  const auto m = fwtest::readMatrix(run / fw::files::kTemp2);
  ASSERT_EQ(m.ncols, 2);
  EXPECT_EQ(m.colname[0], "Elev    ");
  EXPECT_EQ(m.colname[1], "Two     ");
  EXPECT_EQ(m.acols, "Env     ");
  EXPECT_FLOAT_EQ(m.x(3, 0), 13.0f);
  // Two groups: {1,3,7,11,5,8,10} and {2,12,9,4,6}.
  for (int i : {1, 3, 7, 11, 5, 8, 10}) EXPECT_EQ(m.x(i - 1, 1), 1.0f) << i;
  for (int i : {2, 12, 9, 4, 6}) EXPECT_EQ(m.x(i - 1, 1), 2.0f) << i;
}

// The second run with the same base name over the second matrix the first run made: its
// Grp4, Grp3 and Grp2 exist already, so the run writes no column (no second Grp3 that a
// later analysis could take for the first).
TEST(Linkage, GroupMembershipNeverWritesANameTwice) {
  LinkageRun first(fixture());
  first.set({"ClustrMethod=3", "AddGroup=1", "GroupLevel=4", "GroupName=Grp", "LevelCheck=1"});
  ASSERT_TRUE(first.run()) << first.told();
  const auto made = fwtest::readMatrix(first / fw::files::kTemp2);
  ASSERT_EQ(made.colname, (std::vector<std::string>{"Grp4    ", "Grp3    ", "Grp2    "}));

  LinkageRun second(fixture());
  second.second(made);
  second.set({"ClustrMethod=3", "AddGroup=1", "GroupLevel=4", "GroupName=Grp", "LevelCheck=1"});
  EXPECT_FALSE(second.run());
  EXPECT_FALSE(second.has(fw::files::kTemp2));
  EXPECT_NE(second.error().find("Variable name used more than once."), std::string::npos)
      << second.error();
  EXPECT_NE(second.error().find("The second matrix has a column Grp4 already"), std::string::npos)
      << second.error();
  // Only a lower level's name taken (grp2, letter case aside) refuses the run as well.
  auto env = fwtest::matrixByRows(kRefItems, 1, std::vector<double>(kRefItems, 1.0), {}, {"grp2"});
  LinkageRun third(fixture());
  third.second(env);
  third.set({"ClustrMethod=3", "AddGroup=1", "GroupLevel=4", "GroupName=Grp", "LevelCheck=1"});
  EXPECT_FALSE(third.run());
  EXPECT_FALSE(third.has(fw::files::kTemp2));
  // Another base name goes through and keeps the columns there.
  LinkageRun fourth(fixture());
  fourth.second(made);
  fourth.set({"ClustrMethod=3", "AddGroup=1", "GroupLevel=3", "GroupName=Set", "LevelCheck=1"});
  ASSERT_TRUE(fourth.run()) << fourth.told();
  EXPECT_EQ(fwtest::readMatrix(fourth / fw::files::kTemp2).colname,
            (std::vector<std::string>{"Grp4    ", "Grp3    ", "Grp2    ", "Set3    ", "Set2    "}));
}

// Names that are one name to the analyses, however they come about: a second matrix's
// column with a control character after its name, or two levels whose names the cut for
// the level's digits makes one. Nothing is written.
TEST(Linkage, GroupMembershipRefusesNamesEqualByTheShortNameRule) {
  const struct {
    const char* name;
    std::string group, secondColumn;
    int level;
    const char* detail;
  } cases[] = {
      {"a second matrix's column with a tab after its name", "Grp", "Grp3\t", 4,
       "The second matrix has a column Grp3"},
      {"a second matrix's column with a control character before its name", "Two", "\x01Two", 2,
       "The second matrix has a column \x01Two"},
      {"levels 12 and 2 of a name ending in a digit", "Abcdef1", "", 12,
       "The groupings of levels 12 and 2 would both be named Abcdef12"},
  };
  // 14 items, so that level 12 can be asked for.
  constexpr int kItems = 14;
  std::vector<double> values;
  for (int i = 0; i < kItems; ++i) values.insert(values.end(), {i * 1.5, (i * i) % 11 + 0.25});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LinkageRun run(fwtest::matrixByRows(kItems, 2, values));
    if (!c.secondColumn.empty())
      run.second(
          fwtest::matrixByRows(kItems, 1, std::vector<double>(kItems, 1.0), {}, {c.secondColumn}));
    run.set({"ClustrMethod=3", "AddGroup=1", "GroupLevel=" + std::to_string(c.level),
             "GroupName=" + c.group, c.group == "Two" ? "LevelCheck=0" : "LevelCheck=1"});
    EXPECT_FALSE(run.run());
    EXPECT_FALSE(run.has(fw::files::kTemp2));
    EXPECT_NE(run.error().find(c.detail), std::string::npos) << run.error();
  }
}

TEST(Linkage, GroupMembershipEdges) {
  {
    LinkageRun run(fixture());
    run.set({"AddGroup=1", "GroupLevel=1", "LevelCheck=1"});
    EXPECT_TRUE(run.run()) << run.told();
    EXPECT_FALSE(run.has(fw::files::kTemp2));
  }
  {
    LinkageRun run(fixture());
    run.set({"AddGroup=1", "GroupLevel=12", "LevelCheck=0"});
    EXPECT_TRUE(run.run()) << run.told();
    EXPECT_FALSE(run.has(fw::files::kTemp2));
  }
  {
    LinkageRun run(fixture());
    run.set({"AddGroup=1", "GroupLevel=12", "LevelCheck=1"});
    EXPECT_FALSE(run.run());
    EXPECT_NE(run.error().find("Error in group definitions or exclusions"), std::string::npos);
  }
  {
    LinkageRun run(fixture());
    run.second(fwtest::matrixByRows(3, 1, {1, 2, 3}));
    run.set({"AddGroup=1", "GroupLevel=3"});
    EXPECT_FALSE(run.run());
    EXPECT_NE(run.error().find("Second matrix is not compatible with main matrix"),
              std::string::npos);
    EXPECT_EQ(run.result().find("Clustering"), std::string::npos);
  }
}

TEST(Linkage, TwoWayFileHoldsTheRowsAndTheColumnsOfTheTransposedRun) {
  // With no relativization the columns pass is the one-way run of the transposed matrix.
  LinkageRun two(fixture());
  two.set(
      {"ClustrMethod=3", "ClusterTwoWay=1", "ColumnRel=4", "TwoWayMainFileAge=133849152000000000"});
  ASSERT_TRUE(two.run()) << two.told();
  EXPECT_FALSE(two.has(fw::files::kDendrogram));
  fw::dendro::TwoWayDendrogram t;
  ASSERT_TRUE(fw::dendro::readTwoWay(two / fw::files::kTwoWay, t));
  EXPECT_EQ(t.dateStamp, "133849152000000000");
  EXPECT_EQ(t.title, "Linkage fixture");
  std::vector<int> rows;
  for (int i : t.rows.order) rows.push_back(i + 1);
  EXPECT_EQ(rows,
            std::vector<int>(std::begin(kRefFusions[3].order), std::end(kRefFusions[3].order)));

  fw::eng::Matrix m = fixture();
  std::vector<double> tv;
  for (int j = 0; j < kRefVariables; ++j)
    for (int i = 0; i < kRefItems; ++i) tv.push_back(m.x(i, j));
  LinkageRun one(fwtest::matrixByRows(kRefVariables, kRefItems, tv, m.colname));
  one.set({"ClustrMethod=3"});
  ASSERT_TRUE(one.run()) << one.told();
  const auto d = one.den();
  EXPECT_EQ(t.columns.names, d.tree.names);
  EXPECT_EQ(t.columns.order, d.tree.order);
  ASSERT_EQ(t.columns.fusions.size(), d.tree.fusions.size());
  for (std::size_t c = 0; c < d.tree.fusions.size(); ++c)
    EXPECT_EQ(t.columns.fusions[c].level, d.tree.fusions[c].level);

  const std::string r = two.result();
  EXPECT_NE(r.find(std::string(19, '*') + " Two-way Hierarchical Cluster Analysis "),
            std::string::npos);
  EXPECT_NE(r.find(" Part 2.  Cluster Analysis of Columns "), std::string::npos);
  EXPECT_NE(r.find("No relativation applied to columns."), std::string::npos);
  EXPECT_NE(r.find(" Two-way clustering analysis completed "), std::string::npos);
  // Twelve rows get a percent-chaining line, four columns none.
  EXPECT_NE(r.find("Percent chaining ="), std::string::npos);
  EXPECT_EQ(r.find("Percent chaining ="), r.rfind("Percent chaining ="));

  // Saved again by the window's writer, the file reads to the same orders.
  ASSERT_TRUE(fw::dendro::writeTwoWay(two / "saved.twd", t));
  fw::dendro::TwoWayDendrogram back;
  ASSERT_TRUE(fw::dendro::readTwoWay(two / "saved.twd", back));
  EXPECT_EQ(back.rows.order, t.rows.order);
  EXPECT_EQ(back.columns.order, t.columns.order);
}

TEST(Linkage, ColumnRelativizationFailures) {
  // Column 2 is all zeros (rows still not empty).
  const auto m = fwtest::matrixByRows(3, 3, {1, 0, 2, 3, 0, 1, 2, 0, 5});
  struct Case {
    int rel;  // ColumnRel as the settings record holds it
    const char* message;
  } cases[] = {{0, "Cannot relativize by max=0"},
               {1, "Sum for relativizing is zero"},
               {2, "Sum for relativizing is zero"},
               {3, "Zero variance in one or more variables;"},
               {4, "Delete empty columns from matrix, then rerun"}};
  for (const Case& c : cases) {
    LinkageRun run(m);
    run.set({"ClusterTwoWay=1", "ColumnRel=" + std::to_string(c.rel)});
    EXPECT_FALSE(run.run()) << c.rel;
    EXPECT_NE(run.error().find(c.message), std::string::npos) << c.rel << ": " << run.error();
  }
  // Negative values under relativization by maximum are named as what is wrong, also
  // where the column's maximum is 0 (negatives and zeros) or below it (all negative).
  const struct {
    const char* name;
    std::vector<double> byRows;  // 3 rows x 2 columns
  } negatives[] = {{"one negative", {1, 2, -1, 3, 2, 1}},
                   {"negatives and a zero", {1, 0, 2, -1, 3, -2}},
                   {"all negative", {-1, -2, -3, -1, -2, -5}}};
  for (const auto& c : negatives) {
    LinkageRun neg(fwtest::matrixByRows(3, 2, c.byRows));
    neg.set({"ClusterTwoWay=1", "ColumnRel=0", "ClustrDistance=3"});
    EXPECT_FALSE(neg.run()) << c.name;
    EXPECT_NE(neg.error().find("Negative numbers not allowed for this transform"),
              std::string::npos)
        << c.name << ": " << neg.error();
    EXPECT_EQ(neg.error().find("max=0"), std::string::npos) << c.name;
  }
}

TEST(Linkage, StandardDeviatesDivideByMMinusOne) {
  // Column (0, 3, 6): mean 3, sd = sqrt(18 / 2) = 3, relativized (-1, 0, 1); column
  // (1, 1, 4): mean 2, sd = sqrt(6 / 2), relativized (-1, -1, 2) / sqrt 3. Their one
  // fusion lies at half their squared Euclidean distance.
  LinkageRun run(fwtest::matrixByRows(3, 2, {0, 1, 3, 1, 6, 4}));
  run.set({"ClusterTwoWay=1", "ColumnRel=3"});
  ASSERT_TRUE(run.run()) << run.told();
  fw::dendro::TwoWayDendrogram t;
  ASSERT_TRUE(fw::dendro::readTwoWay(run / fw::files::kTwoWay, t));
  const double s = 1 / std::sqrt(3.0);
  const double d2 = (-1 + s) * (-1 + s) + s * s + (1 - 2 * s) * (1 - 2 * s);
  EXPECT_NEAR(t.columns.fusions.at(0).level, d2 / 2, 1e-5);
}

// Output files that cannot be opened are reported by name and why.
TEST(Linkage, UnopenableFilesAreNamed) {
  for (const fwtest::Blocked how : fwtest::kBlockedWays)
    for (const char* blocked : {fw::files::kResult, fw::files::kDendrogram}) {
      SCOPED_TRACE(blocked);
      LinkageRun run(fixture());
      run.writeOptions();
      fwtest::writeMatrix(run / fw::files::kWork, fixture());
      fwtest::BlockFile(run / blocked, how);
      run.call();
      EXPECT_EQ(lines(run.error()), fwtest::blockedOutputLines(run / blocked, how));
    }
}

}  // namespace
