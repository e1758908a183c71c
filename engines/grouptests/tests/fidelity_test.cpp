// FIDELITY run the way the program runs it: the three tables against
// labdsv::indval x 100 (rounded as printed), empty columns and the grouping
// column, the Monte Carlo test's edge cases, seeded runs equal whatever the
// thread count, exclusions and refusals.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "engine_run.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"
#include "mrpp_result.h"

namespace {

#include "reference/fidelity_ties_enumeration.inc"
#include "reference/matcorr_fidelity_reference.inc"

// The reference table with the grouping variable as the third column and an
// empty column "Zero" at the end.
fw::eng::Matrix mainMatrix() {
  std::vector<double> v;
  for (int i = 0; i < 10; ++i) {
    for (int j = 0; j < 5; ++j) {
      if (j == 2) v.push_back(kIndvalGroups[i] + 0.6);  // truncated to the code
      v.push_back(kIndvalData[i][j]);
    }
    v.push_back(0);
  }
  return fwtest::matrixByRows(10, 7, v, {}, {"Sp1", "Sp2", "Group", "Sp3", "Sp4", "Sp5", "Zero"});
}

void setIndicator(fwtest::EngineRun& run, int test, int runs) {
  run.set({"Description=Indicator test", "MRPPGroupingMatrix=0", "MRPPVarName=Group",
           "MRPPExclude=0", "IndicatorRandomizationTest=" + std::to_string(test),
           "IndicatorRandomizationRuns=" + std::to_string(runs), "IndicatorRandomOption=1",
           "IndicatorRandomSeeds=4321"});
}

// The integers of the table row of column `number` in the section after `heading`.
std::vector<long> tableRow(const std::string& text, const std::string& heading, int number) {
  const auto start = text.find(heading);
  std::vector<long> out;
  if (start == std::string::npos) return out;
  std::istringstream in(text.substr(start));
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() < 13) continue;
    if (line.compare(0, 4, (number < 10 ? "   " : "  ") + std::to_string(number)) == 0 &&
        line[4] == ' ') {
      std::istringstream fields(line.substr(13));
      long v;
      while (fields >> v) out.push_back(v);
      return out;
    }
  }
  return out;
}

TEST(Fidelity, TablesEqualLabdsvRounded) {
  fwtest::EngineRun run("FIDELITY");
  setIndicator(run, 0, 1);
  run.main(mainMatrix());
  ASSERT_TRUE(run.run()) << run.error();
  const std::string text = run.result();
  EXPECT_NE(text.find("        Input data has:    10 Stands   by     6 Species "),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Empty Species \r\n   Zero    \r\n"), std::string::npos);
  // Groups by first appearance: codes 3, 1, 2; labdsv's columns are codes 1, 2, 3.
  const int codeOf[3] = {3, 1, 2};
  const struct {
    const char* heading;
    const double (*ref)[3];
  } tables[] = {{"RELATIVE ABUNDANCE", kIndval_relabu},
                {"RELATIVE FREQUENCY", kIndval_relfrq},
                {"INDICATOR VALUES", kIndval_indval}};
  for (const auto& t : tables) {
    SCOPED_TRACE(t.heading);
    double groupSum[3] = {0, 0, 0};
    for (int sp = 0; sp < 5; ++sp) {
      // Columns 1, 2 are Sp1, Sp2; the grouping column is gone, so Sp3.. are 3..
      const std::vector<long> row = tableRow(text, t.heading, sp + 1);
      ASSERT_EQ(row.size(), 6u) << sp;
      double best = 0;
      int bestCode = 0;
      for (int g = 0; g < 3; ++g) {
        const double ref = t.ref[sp][codeOf[g] - 1];
        EXPECT_EQ(row[3 + g], std::lround(ref)) << sp << " " << g;
        groupSum[g] += ref;
        if (ref > best + 1e-9) {
          best = ref;
          bestCode = codeOf[g];
        }
      }
      EXPECT_EQ(row[1], std::lround(best));
      EXPECT_EQ(row[2], bestCode);
    }
    // The averages divide by all 6 columns, the empty one included.
    const auto at = text.find("      Averages", text.find(t.heading));
    std::istringstream avg(text.substr(at + 14, text.find('\n', at) - at - 14));
    long mean, maxMean, g0, g1, g2;
    avg >> mean >> maxMean >> g0 >> g1 >> g2;
    EXPECT_EQ(g0, std::lround(groupSum[0] / 6));
    EXPECT_EQ(g1, std::lround(groupSum[1] / 6));
    EXPECT_EQ(g2, std::lround(groupSum[2] / 6));
  }
  EXPECT_EQ(text.find("MONTE CARLO"), std::string::npos);
  EXPECT_NE(text.find("Indicator values finished"), std::string::npos);
}

TEST(Fidelity, TwoRunsGivePValuesOfAHalfOrOne) {
  fwtest::EngineRun run("FIDELITY");
  setIndicator(run, 1, 2);
  run.main(mainMatrix());
  ASSERT_TRUE(run.run()) << run.error();
  const std::string text = run.result();
  EXPECT_NE(text.find("     2 permutations."), std::string::npos);
  EXPECT_NE(text.find("Random number seed:        4321"), std::string::npos);
  int rows = 0;
  for (const std::string& line : fwtest::lines(text.substr(text.find("------------- --------")))) {
    if (line.size() == 52 && line[4] == ' ') {
      const std::string p = line.substr(44);
      EXPECT_TRUE(p == "  0.5000" || p == "  1.0000") << line;
      ++rows;
    }
  }
  EXPECT_EQ(rows, 5);
}

// 99,999 runs on two groups of 15 rows: a species in every row of group 1 and nowhere
// else reaches its indicator value of 100 only in a run that splits the groups exactly
// (1 in 155,117,520), so p = 1/(R + 1) = 1E-5, which F8.4 shows as 0.0000: it takes the
// exponent form, a blank before it; a p of 0.5 or more keeps F8.4.
TEST(Fidelity, APBelowTheFieldsLastDecimalIsNotPrintedAsZero) {
  std::vector<double> v;
  for (int i = 0; i < 30; ++i) {
    v.push_back(i < 15 ? 1 : 2);
    v.push_back(i < 15 ? 1 : 0);
    v.push_back(1);
  }
  fwtest::EngineRun run("FIDELITY");
  setIndicator(run, 1, 99999);
  run.main(fwtest::matrixByRows(30, 3, v, {}, {"Group", "Sp1", "Sp2"}));
  ASSERT_TRUE(run.run()) << run.error();
  const std::string text = run.result();
  std::vector<std::string> p;
  for (const std::string& line : fwtest::lines(text.substr(text.find("------------- --------"))))
    if (line.size() == 52 && line[4] == ' ') p.push_back(line.substr(44));
  // The S.Dev before it ends with a digit: the exponent form keeps a blank of its own.
  EXPECT_EQ(p, (std::vector<std::string>{" .10E-04", "  1.0000"})) << text;
}

TEST(Fidelity, ConstantMaximumHasNoSpreadAndSeededRunsMatchAcrossThreads) {
  fw::eng::Matrix m = mainMatrix();
  for (int i = 0; i < m.nrows; ++i) m.x(i, 6) = 2;  // present equally everywhere
  std::string results[2];
  const char* threads[2] = {"1", "4"};
  for (int k = 0; k < 2; ++k) {
    setenv("FW_THREADS", threads[k], 1);
    fwtest::EngineRun run("FIDELITY");
    setIndicator(run, 1, 300);
    run.main(m);
    ASSERT_TRUE(run.run()) << run.error();
    results[k] = run.result();
  }
  unsetenv("FW_THREADS");
  EXPECT_EQ(results[0], results[1]);
  // IV = 100/3 in every group whatever the labels: mean 33.3, deviation 0, p = 1.
  EXPECT_NE(results[0].find("   6 Zero            3    33.3   33.3   0.00  1.0000"),
            std::string::npos)
      << results[0];
  EXPECT_EQ(results[0].find("nan"), std::string::npos);
}

// Randomized maxima against the observed one, with p checked against the exact p
// of every arrangement (reference/fidelity_ties_enumeration.py).
// - Three groups of three units: 540 of the 1680 arrangements reach the observed
//   largest indicator value, most of them as exact ties whose sums differ in the
//   last bits. Counting those as ties gives p near 540/1680; an exact comparison
//   gave about 0.21.
// - Two groups of four, 1000 four times and 999 four times: only the observed
//   arrangement and its mirror reach it (p = 2/70); the others fall 2.5e-4 of it
//   short, which a tolerance of single-precision size took for ties (p 0.485).
TEST(Fidelity, RandomizedMaximaTieOnlyWhenTheyTieExactly) {
  const struct {
    const char* name;
    std::vector<double> values;
    int groupSize, reached, arrangements, runs;
    double observed, lowest, highest;  // printed IV; the band p must fall in
  } cases[] = {
      {"three groups of three",
       {std::begin(kTieValues), std::end(kTieValues)},
       3,
       kTieReached,
       kTieArrangements,
       50000,
       kTieObservedIV,
       0.312,
       0.331},
      {"two groups of four, 1000 and 999",
       {std::begin(kNearValues), std::end(kNearValues)},
       4,
       kNearReached,
       kNearArrangements,
       20000,
       kNearObservedIV,
       0.0236,
       0.0336},
  };
  // Numbers read with "." whatever the locale.
  const auto number = [](const std::string& field) {
    const auto first = field.find_first_not_of(' ');
    double value = -1;
    std::from_chars(field.data() + first, field.data() + field.size(), value);
    return value;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const double exact = static_cast<double>(c.reached) / c.arrangements;
    // The band lies about three standard errors of the runs around the exact p.
    EXPECT_LT(c.lowest, exact);
    EXPECT_GT(c.highest, exact);
    std::vector<double> v;
    for (std::size_t i = 0; i < c.values.size(); ++i) {
      v.push_back(1 + static_cast<int>(i) / c.groupSize);
      v.push_back(c.values[i]);
    }
    fwtest::EngineRun run("FIDELITY");
    setIndicator(run, 1, c.runs);
    run.main(fwtest::matrixByRows(static_cast<int>(c.values.size()), 2, v, {}, {"Group", "Sp"}));
    ASSERT_TRUE(run.run()) << run.error();
    const std::string text = run.result();
    const auto at = text.find("\n   1 Sp  ", text.find("------------- --------"));
    ASSERT_NE(at, std::string::npos) << text;
    const std::string line = text.substr(at + 1, 52);
    EXPECT_NEAR(number(line.substr(22, 8)), c.observed, 0.05) << line;
    const double p = number(line.substr(44));
    EXPECT_GE(p, c.lowest) << line;
    EXPECT_LE(p, c.highest) << line;
  }
}

TEST(Fidelity, ExclusionsDropRowsAndSingleItemGroupsAreRefused) {
  std::vector<double> v;
  const double groups[7] = {1.7, 1.2, -0.5, 2, 2, 9, -0.5};
  for (int i = 0; i < 7; ++i) {
    v.push_back(groups[i]);
    v.push_back(i % 3);
    v.push_back(i + 1);
  }
  const fw::eng::Matrix m = fwtest::matrixByRows(7, 3, v, {}, {"Group", "SpA", "SpB"});
  {
    fwtest::EngineRun run("FIDELITY");
    setIndicator(run, 0, 1);
    run.main(m);
    EXPECT_FALSE(run.run());
    EXPECT_NE(run.error().find("One or more groups contains only one item."), std::string::npos);
    EXPECT_NE(run.result().find("Group with identifier =    9  contains only one item."),
              std::string::npos);
  }
  {
    // A code beyond the integer range is named with its row and variable.
    fw::eng::Matrix wide = m;
    wide.x(5, 0) = 1e10f;
    fwtest::EngineRun run("FIDELITY");
    setIndicator(run, 0, 1);
    run.main(wide);
    EXPECT_FALSE(run.run());
    EXPECT_NE(run.error().find("Error in group definitions or exclusions\r\nRow 6 (R6) holds the "
                               "value 10000000000 in the grouping variable \"Group\""),
              std::string::npos)
        << run.error();
  }
  {
    fwtest::EngineRun run("FIDELITY");
    setIndicator(run, 0, 1);
    run.set("MRPPExclude=1");
    run.main(m);
    // 44 is no group of the variable: named, and nothing is computed.
    fwtest::writeFile(run / fw::files::kGroups, "Excluded\r\n\r\n9\r\n44\r\n");
    EXPECT_FALSE(run.run());
    EXPECT_NE(run.error().find("is no group of the grouping variable.\r\n"
                               "Group code:          44\r\n"),
              std::string::npos)
        << run.error();
    EXPECT_EQ(run.result().find("Indicator Values"), std::string::npos) << run.result();
    fwtest::writeFile(run / fw::files::kGroups, "Excluded\r\n\r\n9\r\n");
    ASSERT_TRUE(run.run()) << run.error();
    const std::string text = run.result();
    EXPECT_NE(text.find("        Code numbers for excluded groups:       9\r\n"), std::string::npos)
        << text;
    // Codes 1 (1.7, 1.2), 0 (-0.5), 2; the row of group 9 is gone.
    EXPECT_NE(text.find("Input data has:     6 Stands   by     2 Species"), std::string::npos);
    EXPECT_NE(text.find("                  Identifier:    1    0    2"), std::string::npos);
  }
}

// Groups whose codes do not fit their fields (I5 in the tables' heads, I7 and I8 for the
// group of the largest value) are named whole: each group's column of the tables is as
// wide as its code and a blank need, the group columns as wide as the longest code, and
// the heading's group columns stand over the values.
TEST(Fidelity, GroupsAreNamedByCodesOfAnyLength) {
  const double codes[3] = {202401, -5, 1073741824};
  std::vector<double> v;
  for (int i = 0; i < 9; ++i) {
    v.push_back(codes[i / 3]);
    v.push_back(i / 3 == 2 ? 5 : 0);  // SpA in the third group alone
    v.push_back(i + 1);
  }
  fwtest::EngineRun run("FIDELITY");
  setIndicator(run, 1, 99);
  run.main(fwtest::matrixByRows(9, 3, v, {}, {"Group", "SpA", "SpB"}));
  ASSERT_TRUE(run.run()) << run.error();
  const std::string text = run.result();
  for (const char* line : {
           "                    Sequence:          1    2          3\r\n",
           "                  Identifier:     202401   -5 1073741824\r\n",
           "    Column     Avg Max     MaxGrp\r\n",
           "   1 SpA        33 100 1073741824      0    0        100\r\n",
           "   1 SpA       1073741824 ",
       })
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

}  // namespace
