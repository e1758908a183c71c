// Weighted-average column scores against numpy.average (tests/reference/
// wascores_numpy.py and its committed output), and the cases that give no scores.
#include "fenwix/engine/wascores.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <sstream>
#include <vector>

#include "fenwix/engine/errmsg.h"
#include "fenwix/engine/graphfile.h"
#include "fenwix/formats/format.h"
#include "fw_test.h"

namespace fw::eng {
namespace {

// Rows of the reference script: 5 rows by 4 columns, and 5 rows by 3 axes.
const std::vector<float> kData = {1.0f, 0.0f,  2.5f, 7.0f, 1.0f, 3.0f, 0.0f, 0.5f, 0.0f, 0.0f,
                                  4.0f, 1.25f, 0.0f, 6.0f, 0.1f, 3.0f, 0.0f, 1.0f, 2.0f, 0.0f};
const std::vector<float> kScoreRows = {0.25f, -1.5f, 3.0f,  1.75f, 0.5f, -2.0f, -0.8f, 2.2f,
                                       0.0f,  0.3f,  -0.7f, 1.1f,  2.0f, 1.0f,  -1.0f};

std::vector<float> scoresByAxis() {
  std::vector<float> s(15);
  for (int i = 0; i < 5; ++i)
    for (int k = 0; k < 3; ++k) s[k * 5 + i] = kScoreRows[i * 3 + k];
  return s;
}

TEST(WeightedAverages, MatchNumpyAverage) {
  const std::vector<float> s = scoresByAxis();
  const ColumnScores c = weightedAverageScores(DataView::rowMajor(kData, 5, 4), s, 3);
  ASSERT_EQ(c.outcome, WaOutcome::Scores);
  const std::string text =
      fwtest::readFile(fwtest::sourceDir() / "engines/common/tests/reference/wascores_numpy.txt");
  std::istringstream lines(text);
  std::string line;
  int compared = 0;
  while (std::getline(lines, line)) {
    if (line.rfind("score", 0) != 0) continue;
    std::istringstream f(line.substr(5));
    int j = 0, k = 0;
    double expected = 0;
    f >> j >> k >> expected;
    // Single-precision sums of products: a few units of the largest term's size.
    double scale = 0, total = 0;
    for (int i = 0; i < 5; ++i) {
      scale += std::fabs(kData[i * 4 + j] * kScoreRows[i * 3 + k]);
      total += kData[i * 4 + j];
    }
    EXPECT_NEAR(c(j, k), expected, 8 * FLT_EPSILON * scale / total) << j << "," << k;
    ++compared;
  }
  EXPECT_EQ(compared, 12);
}

TEST(WeightedAverages, HandCasesOfThePart) {
  // Column 0: 1 in rows 1 and 2 -> mean of their scores; column 1: 4 in row 3 only.
  const std::vector<float> x = {1, 0, 1, 0, 0, 4, 0, 0};    // 4 rows by 2 columns, by rows
  const std::vector<float> s = {0.5f, 1.5f,  -3.0f, 9.0f,   // axis 1
                                2.0f, -4.0f, 0.25f, 1.0f};  // axis 2
  const ColumnScores c = weightedAverageScores(DataView::rowMajor(x, 4, 2), s, 2);
  ASSERT_EQ(c.outcome, WaOutcome::Scores);
  EXPECT_EQ(c(0, 0), 1.0f);
  EXPECT_EQ(c(0, 1), -1.0f);
  EXPECT_EQ(c(1, 0), -3.0f);
  EXPECT_EQ(c(1, 1), 0.25f);
}

TEST(WeightedAverages, NegativeDataOrAnEmptyColumnGiveNoScores) {
  const std::vector<float> s = {1, 2, 3};
  const std::vector<float> negative = {1, 2, -0.5f, 1, 0, 3};  // 3 rows by 2 columns
  EXPECT_EQ(weightedAverageScores(DataView::rowMajor(negative, 3, 2), s, 1).outcome,
            WaOutcome::NegativeData);
  const std::vector<float> empty = {1, 0, 2, 0, 3, 0};
  const ColumnScores c = weightedAverageScores(DataView::rowMajor(empty, 3, 2), s, 1);
  EXPECT_EQ(c.outcome, WaOutcome::EmptyColumn);
  EXPECT_TRUE(c.scores.empty());
  // Negative data win over an empty column: the totals are taken first.
  const std::vector<float> both = {0, -1, 0, 2, 0, 3};
  EXPECT_EQ(weightedAverageScores(DataView::rowMajor(both, 3, 2), s, 1).outcome,
            WaOutcome::NegativeData);
}

TEST(ColumnScoreFile, WritesTheColumnFileOrANoteAndTheResultFileGoesOn) {
  fwtest::TempDir dir;
  fwtest::ChangeDir cd(dir.path());
  const std::vector<std::string> names = {"ONE", "TWO"};
  const std::vector<float> s = {1, 2, 3};

  TextOut result(dir / "RESULT.TXT");
  const std::vector<float> good = {1, 0, 1, 2, 0, 2};  // 3 rows by 2 columns
  ASSERT_EQ(writeColumnScores(DataView::rowMajor(good, 3, 2), s, 1, names, "NMS", result).code, 0);
  const std::vector<float> expected = {1.5f, 2.5f};
  EXPECT_EQ(fwtest::readFile(dir / "GRAPHCOL.GPH"),
            graphFileText("NMS", 1, 2, expected, names, GraphKind::Points));
  std::filesystem::remove(dir / "GRAPHCOL.GPH");

  const std::vector<float> negative = {1, 0, -1, 2, 0, 2};
  EXPECT_EQ(writeColumnScores(DataView::rowMajor(negative, 3, 2), s, 1, names, "t", result).code,
            0);
  const std::vector<float> empty = {1, 0, 1, 0, 0, 0};
  EXPECT_EQ(writeColumnScores(DataView::rowMajor(empty, 3, 2), s, 1, names, "t", result).code, 0);
  result.line("next");
  ASSERT_TRUE(result.close());
  EXPECT_FALSE(std::filesystem::exists(dir / "GRAPHCOL.GPH"));
  EXPECT_EQ(fwtest::readFile(dir / "RESULT.TXT"),
            "\r\nWarning: cannot calculated column scores by weighted averaging\r\n"
            "         because main matrix contains negative numbers.\r\n"
            "\r\nEmpty columns found.\r\nCannot calculate column scores.\r\nnext\r\n");
}

TEST(ColumnScoreFile, EmptyColumnStopsWithError63InTheOrdinationForm) {
  fwtest::TempDir dir;
  fwtest::ChangeDir cd(dir.path());
  const std::vector<std::string> names = {"ONE", "TWO"};
  const std::vector<float> s = {1, 2, 3};
  const std::vector<float> empty = {1, 0, 1, 0, 0, 0};
  TextOut result(dir / "RESULT.TXT");
  const EngineError err = writeColumnScores(DataView::rowMajor(empty, 3, 2), s, 1, names, "t",
                                            result, EmptyColumns::Error63);
  EXPECT_EQ(err.code, 63);
  EXPECT_FALSE(err.reported);  // the run frame writes the error file
  EXPECT_FALSE(std::filesystem::exists(dir / "FENWIX.ERR"));
  EXPECT_EQ(errorReportText(err),
            "Empty variables; attempt to divide by zero.\r\n"
            "Variable number     2   Name: TWO     \r\n");
  result.close();
  EXPECT_EQ(fwtest::readFile(dir / "RESULT.TXT"), "");
}

// A weighted average lies between the row scores whatever the unit of the data: the
// products of tiny weights and scores (2e-50, below single precision) and the total of
// weights near the single-precision top (30 x 3e37 = 9e38) are taken in double.
TEST(WeightedAverages, HoldAtAnyUnitOfTheData) {
  const std::vector<float> tiny = {1e-30f, 3e-30f};  // 2 rows by 1 column
  const std::vector<float> s = {2e-20f, 4e-20f};
  const ColumnScores c = weightedAverageScores(DataView::rowMajor(tiny, 2, 1), s, 1);
  ASSERT_EQ(c.outcome, WaOutcome::Scores);
  EXPECT_NEAR(c(0, 0), 3.5e-20, 3.5e-20 * 1e-6);  // (1 * 2 + 3 * 4) / 4 * 1e-20
  const std::vector<float> huge(30, 3e37f);
  std::vector<float> rows(30);
  for (int i = 0; i < 30; ++i) rows[static_cast<std::size_t>(i)] = static_cast<float>(i + 1);
  const ColumnScores h = weightedAverageScores(DataView::rowMajor(huge, 30, 1), rows, 1);
  ASSERT_EQ(h.outcome, WaOutcome::Scores);
  EXPECT_NEAR(h(0, 0), 15.5, 15.5 * 1e-6);  // the mean of 1..30
}

}  // namespace
}  // namespace fw::eng
