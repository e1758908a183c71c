// Nestedness: the ordering and the discrepancy against an independent script
// (tests/reference/nestedness_reference.py) and hand-worked ties, the null
// matrices' fixed columns, then NESTEDNESS run as the program runs it: its
// statistics checked against the null discrepancies it wrote, its output files,
// the undefined case and the refusals.
#include "fenwix/structure/nestedness.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine_run.h"
#include "fenwix/engine/graphfile.h"
#include "fenwix/engine/wkread.h"
#include "fenwix/model/runner_core.h"
#include "fenwix/platform/files.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"

namespace {

#include "reference/nestedness_reference.inc"
#include "reference/nestedness_t.inc"

namespace fs = std::filesystem;
using fw::model::RunStage;
using namespace fw::structure::nested;

std::vector<float> referenceData() {
  return std::vector<float>(std::begin(kNestData), std::end(kNestData));
}

fw::eng::Matrix referenceMatrix() {
  return fwtest::matrixByRows(kNestRows, kNestCols,
                              std::vector<double>(std::begin(kNestData), std::end(kNestData)));
}

// The t test's p is printed with eight decimals: R's pt to that and beyond, deep
// tail included (the single-precision t routine was off by up to 3e-4).
TEST(NestednessT, LowerTailAgainstR) {
  for (const auto& c : kNestT) {
    SCOPED_TRACE(c[0]);
    EXPECT_TRUE(fwtest::nearRel(tLowerTail(c[0]), c[1], 1e-10));
  }
}

TEST(NestSort, DiscrepancyAndOrderOfTheReferenceMatrix) {
  Sorted s;
  s.resize(kNestRows, kNestCols);
  ASSERT_EQ(nestSort(referenceData(), kNestRows, kNestCols, s), 0);
  EXPECT_EQ(s.discrepancy, static_cast<float>(kNestDiscrepancy));
  for (int c = 0; c < kNestCols; ++c) {
    EXPECT_EQ(s.colOrder[kNestColPos[c] - 1], c) << "column " << c;
    EXPECT_EQ(s.colSorted[kNestColPos[c] - 1], kNestColTotals[c]);
  }
  for (int r = 0; r < kNestRows; ++r) {
    EXPECT_GE(s.rowPos[r] + 1, kNestRowFirst[r]) << "row " << r;
    EXPECT_LE(s.rowPos[r] + 1, kNestRowLast[r]) << "row " << r;
    EXPECT_EQ(s.rowSorted[s.rowPos[r]], kNestRowTotals[r]);
  }
  // The sorted matrix keeps the input values.
  for (int i = 0; i < kNestRows; ++i)
    for (int c = 0; c < kNestCols; ++c)
      EXPECT_EQ(s.s[i * kNestCols + c],
                static_cast<float>(kNestData[s.rowOrder[i] * kNestCols + s.colOrder[c]]));
}

// Input columns B, A, C, D; rows r1 (A), r2 (B A C), r3 (B D): totals 1, 3, 2, so
// the rows sort r2, r3, r1 (positions 1, 2, 3). A and B both have total 2: B's
// presences lie at positions 1 and 2 (key 2 + 1.5/4), A's at 1 and 3 (key 2 + 2/4),
// so A, lying further down, stands left of B. C and D (total 1) likewise: D
// (position 2) before C (position 1). Sorted columns A B D C:
//   r2: 1 2 0 3   first 3 hold one absence
//   r3: 0 4 6 0   first 2 hold one absence
//   r1: 5 0 0 0   none
TEST(NestSort, EqualColumnTotalsGoByTheMeanRowPosition) {
  const std::vector<float> x = {
      0, 5, 0, 0,  // r1
      2, 1, 3, 0,  // r2
      4, 0, 0, 6,  // r3
  };
  Sorted s;
  s.resize(3, 4);
  ASSERT_EQ(nestSort(x, 3, 4, s), 0);
  EXPECT_EQ(s.rowOrder, (std::vector<std::int32_t>{1, 2, 0}));
  EXPECT_FLOAT_EQ(s.colKey[0], 2.375f);
  EXPECT_FLOAT_EQ(s.colKey[1], 2.5f);
  EXPECT_FLOAT_EQ(s.colKey[2], 1.25f);
  EXPECT_FLOAT_EQ(s.colKey[3], 1.5f);
  EXPECT_EQ(s.colOrder, (std::vector<std::int32_t>{1, 0, 3, 2}));
  EXPECT_EQ(s.rowSorted, (std::vector<std::int32_t>{3, 2, 1}));
  EXPECT_EQ(s.colSorted, (std::vector<std::int32_t>{2, 2, 1, 1}));
  EXPECT_EQ(s.discrepancy, 2.0f);
}

TEST(NestSort, TooSmallMatrices) {
  Sorted s;
  s.resize(3, 3);
  const std::vector<float> oneRow = {1, 1, 1, 0, 0, 0, 0, 0, 0};
  const std::vector<float> oneColumn = {1, 0, 0, 1, 0, 0, 1, 0, 0};
  EXPECT_EQ(nestSort(oneRow, 3, 3, s), kStatusTooSmall);
  EXPECT_EQ(nestSort(oneColumn, 3, 3, s), kStatusTooSmall);
}

TEST(NullMatrix, FullAndEmptyColumnsStaySo) {
  fw::eng::RandomState rs;
  std::int32_t seed = -17;
  fw::eng::urand(seed, rs);
  const std::vector<std::int32_t> totals = {4, 0, 2};
  std::vector<float> m(12, 7.0f);
  std::vector<char> rowSeen;
  Sorted sorted;
  sorted.resize(4, 3);
  int ones = 0;
  for (int run = 0; run < 50; ++run) {
    // Usable exactly when the sort accepts it: here when the third column holds a 1.
    const bool usable = nullMatrix(m, 4, 3, totals, rs, rowSeen);
    EXPECT_EQ(usable, nestSort(m, 4, 3, sorted) == 0);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(m[i * 3 + 0], 1.0f);
      EXPECT_EQ(m[i * 3 + 1], 0.0f);
      EXPECT_TRUE(m[i * 3 + 2] == 0.0f || m[i * 3 + 2] == 1.0f);
      ones += static_cast<int>(m[i * 3 + 2]);
    }
  }
  // Probability 1/2 over 200 cells: far from all or none.
  EXPECT_GT(ones, 60);
  EXPECT_LT(ones, 140);

  // A deviate of exactly 0 (one in 2^24; the 1,098,493rd after a restart with seed 1 is one)
  // falling on a column without presences leaves it empty: a species never seen is never
  // put into a null matrix.
  fw::eng::RandomState zeroNext;
  seed = -1;
  fw::eng::urand(seed, zeroNext);
  zeroNext = fw::eng::advanced(zeroNext, 1098492);
  fw::eng::RandomState probe = zeroNext;
  std::int32_t one = 1;
  ASSERT_EQ(fw::eng::urand(one, probe), 0.0f);
  const std::vector<std::int32_t> emptyFirst = {0, 4, 2};
  nullMatrix(m, 4, 3, emptyFirst, zeroNext, rowSeen);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(m[i * 3 + 0], 0.0f) << "row " << i;
}

// The 9,999 null matrices of a run on 18 islands by 50 species (the shape of the
// bird data of the Sipoo archipelago; totals of 1 to 17 islands) are all different:
// one stream gives them, and it does not come back to an earlier point within the
// 8,999,100 numbers they take (a period of 3,888,000 numbers made such a run 4,320
// matrices repeated).
TEST(NullMatrix, NoMatrixRepeatsInARun) {
  constexpr int n = 18, p = 50, runs = 9999;
  std::vector<std::int32_t> totals(p);
  for (int j = 0; j < p; ++j) totals[static_cast<std::size_t>(j)] = 1 + (7 * j) % 17;
  fw::eng::RandomState rs;
  std::int32_t seed = -(100 * 37 + 42);  // a clock seed: 37.42 s
  fw::eng::urand(seed, rs);
  std::vector<float> m(static_cast<std::size_t>(n) * p);
  std::vector<char> rowSeen;
  std::unordered_set<std::string> seen;
  for (int run = 0; run < runs; ++run) {
    nullMatrix(m, n, p, totals, rs, rowSeen);
    std::string cells(m.size(), '0');
    for (std::size_t c = 0; c < m.size(); ++c) cells[c] = m[c] > 0 ? '1' : '0';
    seen.insert(std::move(cells));
  }
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(runs));
}

// A number in a fixed field, read with "." whatever the locale.
double num(const std::string& field) {
  const auto first = field.find_first_not_of(' ');
  double v = NAN;
  if (first != std::string::npos)
    std::from_chars(field.data() + first, field.data() + field.size(), v);
  return v;
}

// The value of a "G14.5 = label" line of the result file.
double valueBefore(const std::string& result, const std::string& label) {
  for (const auto& l : fwtest::lines(result))
    if (l.size() > 14 && l.substr(14) == label) return num(l.substr(0, 14));
  ADD_FAILURE() << "no line " << label;
  return NAN;
}

const std::string kObserved = " = Discrepancy observed = d(A)";
const std::string kExpected = " = Discrepancy expected under null hypothesis, E(d)";
const std::string kSd = " = Standard deviation of discrepancy under null hypothesis, s(d)";
const std::string kNa = " = Nestedness, N_a = [d(A)-E(d)]/s(d)";

TEST(Nestedness, StatisticsAgreeWithTheNullDiscrepancies) {
  fwtest::EngineRun run("NESTEDNESS");
  run.options.Description = "Nested fixture";
  run.main(referenceMatrix());
  ASSERT_TRUE(run.run()) << run.error();
  const std::string result = run.result();
  EXPECT_NE(result.find("Nestedness statistics for    7 Species  in    9 Stands"),
            std::string::npos);
  EXPECT_DOUBLE_EQ(valueBefore(result, kObserved), kNestDiscrepancy);

  // The null discrepancies: 9999 lines "k (I10), d (F14.0)", summarized here.
  const auto disc = fwtest::lines(run.read(fw::files::kDiscrepancies));
  ASSERT_EQ(disc.size(), 9999u);
  double sum = 0, sq = 0;
  int atMost = 0;
  for (std::size_t k = 0; k < disc.size(); ++k) {
    ASSERT_EQ(disc[k].size(), 24u);
    EXPECT_EQ(static_cast<int>(num(disc[k].substr(0, 10))), static_cast<int>(k + 1));
    const double d = num(disc[k].substr(10));
    EXPECT_EQ(disc[k].back(), '.');
    EXPECT_GE(d, 0);
    sum += d;
    sq += d * d;
    if (d <= kNestDiscrepancy) ++atMost;
  }
  const double mean = sum / 9999, sd = std::sqrt((sq - 9999 * mean * mean) / 9998);
  EXPECT_NEAR(valueBefore(result, kExpected), mean, 5e-4 * mean);
  EXPECT_NEAR(valueBefore(result, kSd), sd, 5e-4 * sd);
  const double na = (kNestDiscrepancy - mean) / sd;
  EXPECT_NEAR(valueBefore(result, kNa), na, 1e-3 * std::fabs(na) + 1e-4);

  // One-tailed p for d(A) < E(d): with 9998 degrees of freedom Student's t is the
  // normal distribution to about 1e-4; N_a from the written discrepancies agrees
  // with the engine's single-precision one to about 1e-3.
  const auto ls = fwtest::lines(result);
  std::string pLine, rLine, countLine;
  for (const auto& l : ls) {
    if (l.find(" = p, from t-distribution with  9998 degrees of freedom,") == 12) pLine = l;
    if (l.find(" = p, as proportion of randomizations") == 9) rLine = l;
    if (l.find(" = number of runs with discrepancy <= d(A)") == 9) countLine = l;
  }
  ASSERT_FALSE(pLine.empty()) << result;
  EXPECT_NEAR(num(pLine.substr(0, 12)), 0.5 * std::erfc(-na / std::sqrt(2.0)), 5e-3);
  ASSERT_FALSE(countLine.empty());
  EXPECT_EQ(static_cast<int>(num(countLine.substr(0, 9))), atMost);
  EXPECT_NEAR(num(rLine.substr(0, 9)), (atMost + 1) / 10000.0, 5e-6);
  EXPECT_EQ(ls.back(),
            std::string(23, '*') + " Completed nestedness calculations " + std::string(23, '*'));
}

// The null matrices are drawn and sorted in parts of the random stream on several
// threads, each part from the state the parts before it leave: the files are the
// same whatever the thread count (the test clock fixes the seed).
TEST(Nestedness, SameFilesOnOneThreadAndOnFour) {
  std::string files[2];
  for (const char* threads : {"1", "4"}) {
    setenv("FW_THREADS", threads, 1);
    fwtest::EngineRun run("NESTEDNESS");
    run.options.Description = "Nested fixture";
    run.main(referenceMatrix());
    const bool ok = run.run();
    unsetenv("FW_THREADS");
    ASSERT_TRUE(ok) << run.error();
    files[threads[0] == '1' ? 0 : 1] = run.read(fw::files::kDiscrepancies) + run.result();
  }
  EXPECT_EQ(files[0], files[1]);
}

TEST(Nestedness, SortedMatrixAndPositionFiles) {
  fwtest::EngineRun run("NESTEDNESS");
  run.options.Description = "Nested fixture";
  run.main(referenceMatrix());
  ASSERT_TRUE(run.run()) << run.error();

  fw::eng::WkInput in;
  ASSERT_TRUE(in.open(run / fw::files::kSortedMatrix));
  fw::eng::Matrix m;
  fw::eng::EngineError e;
  ASSERT_EQ(fw::eng::READ1(in, m, e), 0);
  ASSERT_EQ(m.nrows, kNestRows);
  ASSERT_EQ(m.ncols, kNestCols);
  ASSERT_TRUE(m.allocate(m.nrows, m.ncols));
  ASSERT_EQ(fw::eng::READ24(in, m, fw::eng::Orientation::Straight, nullptr, e), 0);
  EXPECT_EQ(m.arows, "Stands  ");

  fw::eng::GraphFileContent rows, cols;
  ASSERT_EQ(fw::eng::readGraphFile(run / fw::files::kNestRows, 1, 100, rows).status,
            fw::eng::GraphReadStatus::Ok);
  ASSERT_EQ(fw::eng::readGraphFile(run / fw::files::kNestCols, 1, 100, cols).status,
            fw::eng::GraphReadStatus::Ok);
  ASSERT_EQ(rows.count, kNestRows);
  ASSERT_EQ(cols.count, kNestCols);
  EXPECT_EQ(rows.title.substr(0, 14), "Nested fixture");
  for (int c = 0; c < kNestCols; ++c) {
    EXPECT_EQ(cols.names[c], "Sp" + std::to_string(c + 1) + "     ");
    EXPECT_EQ(cols.score(c, 0), kNestColPos[c]);
    EXPECT_EQ(m.colname[kNestColPos[c] - 1], cols.names[c]);
  }
  for (int r = 0; r < kNestRows; ++r) {
    const int pos = static_cast<int>(rows.score(r, 0));
    EXPECT_GE(pos, kNestRowFirst[r]);
    EXPECT_LE(pos, kNestRowLast[r]);
    EXPECT_EQ(m.rowname[pos - 1], rows.names[r]);
    // The sheet holds the input values of that row in the sorted column order.
    for (int c = 0; c < kNestCols; ++c)
      EXPECT_EQ(m.x(pos - 1, kNestColPos[c] - 1), static_cast<float>(kNestData[r * kNestCols + c]));
  }
}

TEST(Nestedness, FullMatrixLeavesNestednessUndefined) {
  fwtest::EngineRun run("NESTEDNESS");
  run.main(fwtest::matrixByRows(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}));
  ASSERT_TRUE(run.run()) << run.error();
  const std::string result = run.result();
  EXPECT_DOUBLE_EQ(valueBefore(result, kObserved), 0);
  EXPECT_DOUBLE_EQ(valueBefore(result, kExpected), 0);
  EXPECT_DOUBLE_EQ(valueBefore(result, kSd), 0);
  EXPECT_NE(result.find("\r\n     undefined = Nestedness, N_a = [d(A)-E(d)]/s(d)\r\n"),
            std::string::npos);
  EXPECT_EQ(result.find("number of runs"), std::string::npos);
  EXPECT_EQ(fwtest::lines(result).back(),
            std::string(23, '*') + " Completed nestedness calculations " + std::string(23, '*'));
}

TEST(Nestedness, Refusals) {
  struct Case {
    const char* name;
    fw::eng::Matrix m;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"negative value", fwtest::matrixByRows(2, 2, {1, -1, 1, 1}),
       "Negative numbers in data not allowed for this operation."},
      {"one row with presences", fwtest::matrixByRows(3, 2, {1, 1, 0, 0, 0, 0}),
       "Matrix too small."},
      {"one column with presences", fwtest::matrixByRows(3, 2, {1, 0, 2, 0, 3, 0}),
       "Matrix too small."},
  };
  const std::string previous = "the previous discrepancies\r\n";
  for (const auto& c : cases) {
    fwtest::EngineRun run("NESTEDNESS");
    run.main(c.m);
    fwtest::writeFile(run / fw::files::kDiscrepancies, previous);
    EXPECT_FALSE(run.run()) << c.name;
    EXPECT_NE(run.error().find(c.message), std::string::npos) << c.name << ": " << run.error();
    // The title block was written; nothing but the result and discrepancy files.
    EXPECT_NE(run.result().find("Nestedness statistics for"), std::string::npos) << c.name;
    EXPECT_FALSE(run.has(fw::files::kSortedMatrix)) << c.name;
    EXPECT_FALSE(run.has(fw::files::kNestRows)) << c.name;
    EXPECT_EQ(run.read(fw::files::kDiscrepancies), previous) << c.name;
  }
}

// Output files that cannot be opened are reported by name and why.
TEST(Nestedness, UnopenableFilesAreNamed) {
  for (const fwtest::Blocked how : fwtest::kBlockedWays)
    for (const char* blocked : {fw::files::kResult, fw::files::kDiscrepancies}) {
      SCOPED_TRACE(blocked);
      fwtest::EngineRun run("NESTEDNESS");
      run.writeOptions();
      fwtest::writeMatrix(run / fw::files::kWork, referenceMatrix());
      fwtest::BlockFile(run / blocked, how);
      run.call();
      EXPECT_EQ(run.error(), "Error opening output file.\r\n" +
                                 fwtest::BlockedFileLine(run / blocked, how) + "\r\n");
    }
}

// A full disk stops the run with the file named and why; the previous discrepancies stay
// whole, and nothing is left beside them.
TEST(Nestedness, AFullDiskKeepsThePreviousDiscrepancies) {
  const std::string previous = "the previous discrepancies\r\n";
  fwtest::EngineRun run("NESTEDNESS");
  run.main(referenceMatrix());
  fwtest::writeFile(run / fw::files::kDiscrepancies, previous);
  {
    fwtest::WriteLimit full(1000, fw::files::kDiscrepancies);
    EXPECT_FALSE(run.run());
  }
  EXPECT_NE(run.error().find("DISCREPANCIES.TXT: not enough space on the disk"), std::string::npos)
      << run.error();
  EXPECT_EQ(run.read(fw::files::kDiscrepancies), previous);
  for (const auto& e : std::filesystem::directory_iterator(run.path()))
    EXPECT_FALSE(fw::platform::IsReplacementName(e.path().filename().string())) << e.path();
}

}  // namespace
