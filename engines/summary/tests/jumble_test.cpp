// JUMBLE run the way the program runs it: each column keeps its multiset of values,
// names, types and labels stay, a fixed clock gives a fixed shuffle, and the
// refusals leave no new matrix.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine_run.h"
#include "fenwix/engine/matrix.h"
#include "fenwix/engine/wkread.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"

namespace {

namespace fs = std::filesystem;
using fw::eng::Matrix;
using fwtest::lines;
using fwtest::matrixByRows;

using fwtest::readMatrix;

std::vector<float> sortedColumn(const Matrix& m, int j) {
  std::vector<float> v;
  for (int i = 0; i < m.nrows; ++i) v.push_back(m.x(i, j));
  std::sort(v.begin(), v.end());
  return v;
}

Matrix sample() {
  std::vector<double> v;
  for (int k = 0; k < 8 * 3; ++k) v.push_back(k % 3 == 2 ? k % 2 : k * 1.5);
  Matrix m = matrixByRows(8, 3, v, {}, {"Acer", "Betula", "Habitat"});
  m.arows = "Plots   ";
  m.acols = "Taxa    ";
  m.vartype = "QQC     ";
  return m;
}

struct Jumble : fwtest::EngineRun {
  Jumble() : EngineRun("JUMBLE") {}
  bool go(int which, int cancel = -1) {
    clearSettings();
    set("ModifyOption=" + std::to_string(which - 1));  // written plus one
    cancelAfter = cancel;
    return run();
  }
};

TEST(Jumble, ColumnsKeepTheirValuesAndEverythingElseStays) {
  Jumble r;
  const Matrix in = sample();
  r.main(in);
  ASSERT_TRUE(r.go(1)) << r.told();
  const Matrix out = readMatrix(r / fw::files::kTemp);
  EXPECT_EQ(out.nrows, in.nrows);
  EXPECT_EQ(out.ncols, in.ncols);
  EXPECT_EQ(out.arows, in.arows);
  EXPECT_EQ(out.acols, in.acols);
  EXPECT_EQ(out.rowname,
            std::vector<std::string>({"R1      ", "R2      ", "R3      ", "R4      ", "R5      ",
                                      "R6      ", "R7      ", "R8      "}));
  EXPECT_EQ(out.colname, std::vector<std::string>({"Acer    ", "Betula  ", "Habitat "}));
  EXPECT_EQ(out.vartype.substr(0, 3), "QQC");
  for (int j = 0; j < 3; ++j) EXPECT_EQ(sortedColumn(out, j), sortedColumn(in, j)) << j;
  EXPECT_NE(out.xmat, in.xmat);

  const auto res = lines(r.result());
  ASSERT_EQ(res.size(), 9u);
  EXPECT_EQ(res[2], std::string(32, '*') + " Data Shuffler " + std::string(32, '*'));
  EXPECT_EQ(res[6], "Randomly reassigning data within columns.");
  EXPECT_EQ(res[8], std::string(29, '*') + " Operation completed " + std::string(29, '*'));

  // The same clock gives the same shuffle; another second another one.
  const std::string first = r.read(fw::files::kTemp);
  ASSERT_TRUE(r.go(1));
  EXPECT_EQ(r.read(fw::files::kTemp), first);
  {
    const fwtest::ScopedEnv another{{"FW_TEST_CLOCK", "2026-03-09 14:05:31"}};
    ASSERT_TRUE(r.go(1));
  }
  EXPECT_NE(r.read(fw::files::kTemp), first);
}

// A value kept beside its single (0.1) goes where the same draws take a count: the matrix with
// one tenth in place of the count 5 is shuffled as the matrix of counts is, and the tenth
// leaves as typed.
TEST(Jumble, AKeptValueMovesWhereTheSameDrawsMoveACount) {
  std::vector<double> v;
  for (int k = 0; k < 8 * 3; ++k) v.push_back(k);  // each count once
  Jumble r;
  r.main(matrixByRows(8, 3, v));
  ASSERT_TRUE(r.go(1)) << r.told();
  const Matrix counts = readMatrix(r / fw::files::kTemp);
  Matrix typed = matrixByRows(8, 3, v);
  typed.put(5, 0.1);
  r.main(typed);
  ASSERT_TRUE(r.go(1)) << r.told();
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 3; ++j)
      EXPECT_EQ(fwtest::sheetCell(r / fw::files::kTemp, j + 1, i + 4),
                counts.x(i, j) == 5.0f ? 0.1 : counts.x(i, j))
          << i << "," << j;
}

TEST(Jumble, EveryOrderOfAColumnIsEquallyLikely) {
  // A second matrix of three rows and 3000 columns, each column 1, 2, 3: every one of
  // the six orders comes back about 500 times (sd 20.4, 5 sd allowed). Its two-row
  // top half is a two-row matrix's column, kept as read or swapped half the time each.
  constexpr int p = 3000;
  std::vector<double> v(3 * p);
  for (int j = 0; j < p; ++j)
    for (int i = 0; i < 3; ++i) v[i * p + j] = i + 1;
  Jumble r;
  r.second(matrixByRows(3, p, v));
  ASSERT_TRUE(r.go(2)) << r.told();
  EXPECT_FALSE(r.has(fw::files::kTemp));
  const Matrix out = readMatrix(r / fw::files::kTemp2);
  std::vector<int> count(6, 0);
  for (int j = 0; j < p; ++j) {
    const int first = static_cast<int>(out.x(0, j));
    ++count[2 * (first - 1) + (out.x(1, j) < out.x(2, j) ? 0 : 1)];
  }
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(count[k], 500, 102) << "order " << k;

  Matrix two = matrixByRows(2, p, std::vector<double>(v.begin(), v.begin() + 2 * p));
  r.second(two);
  ASSERT_TRUE(r.go(2)) << r.told();
  const Matrix swapped = readMatrix(r / fw::files::kTemp2);
  int kept = 0;
  for (int j = 0; j < p; ++j) kept += swapped.x(0, j) == 1.0f;
  EXPECT_NEAR(kept, p / 2, 137);  // sd 27.4
}

TEST(Jumble, RefusalsLeaveNoMatrix) {
  Jumble r;
  r.main(sample());
  EXPECT_FALSE(r.go(3));
  EXPECT_EQ(r.error(),
            "Options from Fenwix options file not recognized\r\nA shuffle takes one matrix "
            "(ModifyOption 3 asks for both): shuffle the main\r\nmatrix and the second matrix one "
            "after the other.\r\n");
  // The report's own last line, then what went wrong.
  const auto res = lines(r.result());
  ASSERT_GE(res.size(), 5u);
  EXPECT_EQ(res[res.size() - 5], "Cannot shuffle both main and second matrices.");
  EXPECT_EQ(res[res.size() - 4], "");
  EXPECT_EQ(res[res.size() - 3], "Options from Fenwix options file not recognized");
  EXPECT_FALSE(r.has(fw::files::kTemp));

  // Options that cannot be read: the report of the refusal before stays, and it is said.
  EXPECT_FALSE(r.go(4));
  EXPECT_EQ(r.error(),
            "Error reading Fenwix options file\r\nThe report of this run was not kept: RESULT.TXT "
            "still holds the report of the run before.\r\n");

  // One row cannot be shuffled.
  r.main(matrixByRows(1, 3, {1, 2, 3}));
  EXPECT_FALSE(r.go(1));
  const auto told = lines(r.error());
  EXPECT_NE(std::find(told.begin(), told.end(), "Matrix too small."), told.end()) << r.error();
  EXPECT_FALSE(r.has(fw::files::kTemp));

  // A cancel at each gauge call in turn.
  r.main(sample());
  int calls = 0;
  for (; calls < 100 && !r.go(1, calls); ++calls) {
    const std::vector<std::string> said = lines(r.error());
    EXPECT_NE(std::find(said.begin(), said.end(), "Program interrupted by user."), said.end())
        << calls;
    EXPECT_FALSE(r.has(fw::files::kTemp)) << calls;
  }
  EXPECT_GT(calls, 3);
  EXPECT_LT(calls, 100);
}

}  // namespace
