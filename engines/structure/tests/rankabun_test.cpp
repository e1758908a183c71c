// RANKABUN run the way the program runs it: the nine statistics of every column
// of a tie-free fixture, worked by hand, in the result table and in DOMIN.WK1
// read back through the engines' worksheet reader; the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <vector>

#include "engine_run.h"
#include "fenwix/engine/wkread.h"
#include "fenwix/model/runner_core.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"

namespace {

using fw::model::RunStage;
using fwtest::lines;

// Five sample units by five species; totals 6, 10, 9, 12, 8.5 and frequencies
// 3, 1, 5, 2, 4, so neither ranking has ties.
fw::eng::Matrix fixture() {
  return fwtest::matrixByRows(5, 5, {1, 10, 2, 0, 4,  //
                                     2, 0,  2, 5, 0,  //
                                     3, 0,  2, 0, 1,  //
                                     0, 0,  2, 7, 3,  //
                                     0, 0,  1, 0, 0.5});
}

// RankAbun, LogSum, Sum, RankFreq, Freq, Mean, SDev, CV%, V/M per species, by
// hand: Mean = Sum / 5, Var = sum of squared deviations / 4, SDev = sqrt(Var),
// CV = 100 SDev / Mean, V/M = Var / Mean, LogSum = log10(Sum).
const std::array<std::array<double, 9>, 5> kExpected = {{
    // Sp1: 1 2 3 0 0; squared deviations 6.8, Var 1.7.
    {5, 0.77815125, 6, 3, 3, 1.2, 1.30384048, 108.653373, 1.41666667},
    // Sp2: 10 0 0 0 0; 80, Var 20.
    {2, 1.0, 10, 5, 1, 2.0, 4.47213595, 223.606798, 10.0},
    // Sp3: 2 2 2 2 1; 0.8, Var 0.2.
    {3, 0.95424251, 9, 1, 5, 1.8, 0.44721360, 24.8451997, 0.11111111},
    // Sp4: 0 5 0 7 0; 45.2, Var 11.3.
    {1, 1.07918125, 12, 4, 2, 2.4, 3.36154726, 140.064469, 4.70833333},
    // Sp5: 4 0 1 3 0.5; 11.8, Var 2.95.
    {4, 0.92941893, 8.5, 2, 4, 1.7, 1.71755640, 101.032730, 1.73529412},
}};

struct RankabunRun : fwtest::EngineRun {
  explicit RankabunRun(const fw::eng::Matrix& m) : EngineRun("RANKABUN") {
    main(m, "fixture.wk1");
    run();
  }
};

TEST(Rankabun, NineColumnsOfDominWk1) {
  RankabunRun run(fixture());
  ASSERT_EQ(run.outcome().stage, RunStage::Succeeded) << run.error();
  EXPECT_TRUE(run.outcome().dominancePresent);

  fw::eng::WkInput in;
  ASSERT_TRUE(in.open(run / fw::files::kDominance));
  fw::eng::Matrix m;
  fw::eng::EngineError e;
  ASSERT_EQ(fw::eng::READ1(in, m, e), 0);
  EXPECT_EQ(m.nrows, 5);
  EXPECT_EQ(m.ncols, 9);
  EXPECT_EQ(m.arows, "Species ");
  EXPECT_EQ(m.acols, "Params  ");
  ASSERT_TRUE(m.allocate(m.nrows, m.ncols));
  ASSERT_EQ(fw::eng::READ24(in, m, fw::eng::Orientation::Straight, nullptr, e), 0) << e.code;
  const std::vector<std::string> names = {"RankAbun", "LogSum  ", "Sum     ",
                                          "RankFreq", "Freq    ", "Mean    ",
                                          "SDev    ", "CV%     ", "V/M     "};
  EXPECT_EQ(m.colname, names);
  EXPECT_EQ(m.vartype.substr(0, 9), "QQQQQQQQQ");
  for (int j = 0; j < 5; ++j) {
    EXPECT_EQ(m.rowname[j], "Sp" + std::to_string(j + 1) + "     ");
    for (int k = 0; k < 9; ++k)
      EXPECT_TRUE(fwtest::nearRel(m.x(j, k), kExpected[j][k], 2e-7, 1e-30))
          << "species " << j + 1 << " " << names[k] << ": " << m.x(j, k);
  }
}

TEST(Rankabun, ResultTable) {
  RankabunRun run(fixture());
  ASSERT_EQ(run.outcome().stage, RunStage::Succeeded) << run.error();
  const auto ls = lines(run.result());
  const std::string stars37(37, '*');
  ASSERT_GT(ls.size(), 20u);
  EXPECT_EQ(ls[2], stars37 + " Dominance Curves " + stars37);
  const std::vector<std::string> expected = {
      "",
      "",
      "Species  RankAbun   Log(SumAbund)       Sum     RankFreq   Freq      Mean         S.Dev.    "
      "       CV%         V/M",
      "Sp1             5   0.778151        6.00000            3      3    1.20000        1.30384   "
      "     108.6534      1.4167",
      "Sp2             2    1.00000        10.0000            5      1    2.00000        4.47214   "
      "     223.6068     10.0000",
      "Sp3             3   0.954243        9.00000            1      5    1.80000       0.447214   "
      "      24.8452      0.1111",
      "Sp4             1    1.07918        12.0000            4      2    2.40000        3.36155   "
      "     140.0645      4.7083",
      "Sp5             4   0.929419        8.50000            2      4    1.70000        1.71756   "
      "     101.0327      1.7353",
      std::string(119, '-'),
      "",
      "",
      "Writing spreadsheet containing species abundances to DOMIN.WK1.",
      "If you wish to use this spreadsheet for purposes other than",
      "Fenwix`s dominance curves, rename the file before running dominance",
      "curves again.",
      "",
      std::string(35, '*') + " Calculations finished " + std::string(35, '*'),
  };
  EXPECT_EQ(std::vector<std::string>(ls.begin() + 5, ls.end()), expected);
}

// The fixture scaled: SDev and V/M scale with the abundances, CV% does not. At 1e-31 the
// variance (about 1e-62) lies below single precision; at 1e7 V/M (up to 1e8) is too wide
// for its field, which takes the exponent form and stays apart from CV%; at 1e-4 V/M
// (1.1e-5 to 1e-3) keeps its digits where four decimals would show 0.0001 or 0.0000.
double number(const std::string& text) {
  double v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v);
  return v;
}

TEST(Rankabun, StatisticsOfScaledAbundances) {
  for (double scale : {1e-31, 1e-4, 1e7}) {
    SCOPED_TRACE(scale);
    fw::eng::Matrix m = fixture();
    for (float& v : m.xmat) v = static_cast<float>(v * scale);
    RankabunRun run(m);
    ASSERT_EQ(run.outcome().stage, RunStage::Succeeded) << run.error();
    const fw::eng::Matrix d = fwtest::readMatrix(run / fw::files::kDominance);
    const auto ls = lines(run.result());
    for (int j = 0; j < 5; ++j) {
      SCOPED_TRACE(j);
      EXPECT_TRUE(fwtest::nearRel(d.x(j, 6), kExpected[j][6] * scale, 1e-6));
      EXPECT_TRUE(fwtest::nearRel(d.x(j, 7), kExpected[j][7], 1e-6));
      EXPECT_TRUE(fwtest::nearRel(d.x(j, 8), kExpected[j][8] * scale, 1e-6));
      // The table line: name and nine fields, CV% and V/M the last two.
      const std::string& line = ls.at(8 + static_cast<std::size_t>(j));
      std::vector<std::string> fields;
      for (std::size_t at = 0; (at = line.find_first_not_of(' ', at)) != std::string::npos;) {
        const std::size_t end = std::min(line.find(' ', at), line.size());
        fields.push_back(line.substr(at, end - at));
        at = end;
      }
      ASSERT_EQ(fields.size(), 10u) << line;
      EXPECT_TRUE(fwtest::nearRel(number(fields[8]), kExpected[j][7], 1e-5)) << line;
      EXPECT_TRUE(fwtest::nearRel(number(fields[9]), kExpected[j][8] * scale, 1e-4)) << line;
    }
  }
}

TEST(Rankabun, Refusals) {
  struct Case {
    const char* name;
    fw::eng::Matrix m;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"two columns", fwtest::matrixByRows(3, 2, {1, 2, 3, 4, 5, 6}),
       "Dominance curves require 3 or more columns in the main matrix."},
      {"two rows", fwtest::matrixByRows(2, 3, {1, 2, 3, 4, 5, 6}),
       "This operation requires at least 3 sample units."},
      {"negative in a later row", fwtest::matrixByRows(3, 3, {1, 2, 3, 4, 5, 6, 7, -1, 9}),
       "Negative numbers in data not allowed for this operation."},
      {"empty column", fwtest::matrixByRows(3, 3, {1, 0, 3, 4, 0, 6, 7, 0, 9}),
       "Empty columns not allowed for this operation."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RankabunRun run(c.m);
    EXPECT_EQ(run.outcome().stage, RunStage::EngineFailed);
    EXPECT_EQ(lines(run.error()).back(), c.message);
    EXPECT_FALSE(run.has(fw::files::kDominance));
    EXPECT_EQ(run.result().find("Calculations finished"), std::string::npos);
  }
}

}  // namespace
