// MATCORR run the way the program runs it: r against vegan::mantel, the
// asymptotic p-value against 2 pt(-|t|, 1000) with the exact moments of
// mantel_enumeration.py, relabellings that reach permutations of both parities,
// identical matrices, seeded runs equal whatever the thread count, and refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine_run.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"
#include "mrpp_result.h"

namespace {

#include "reference/mantel_enumeration.inc"
#include "reference/matcorr_fidelity_reference.inc"

using mrpptest::valueAfter;
using mrpptest::valueBefore;

fw::eng::Matrix square(const float (&m)[6][6]) {
  std::vector<double> v;
  for (const auto& row : m)
    for (float x : row) v.push_back(x);
  return fwtest::matrixByRows(6, 6, v);
}

// Main and second matrix kinds: 0 data, 1 distances (settings codes).
void setMantel(fwtest::EngineRun& run, int mainKind, int secondKind, int test, int runs) {
  run.set({"Description=Mantel test", "MantelMainMatrix=" + std::to_string(mainKind),
           "MantelSecondMatrix=" + std::to_string(secondKind), "MainMantelDistance=3",
           "SecondMantelDistance=3", "MantelListFirst=0", "MantelListSecond=0", "WriteMantelList=0",
           "MantelRandomizationTest=" + std::to_string(test),
           "MantelRandomizationRuns=" + std::to_string(runs), "MantelRandomOption=1",
           "MantelRandomSeeds=1234"});
}

// The captions from the second matrix's reading on, each once however often it is shown
// again: the matrix read, then its distances where they are computed from data, and the
// caption last shown stays in force while r and Z are found (a second matrix of distances
// shows no calculating caption).
TEST(Matcorr, CaptionsFollowTheStepsOfTheSecondMatrix) {
  std::vector<double> x1, x2;
  for (const auto& r : kMantelX1) x1.insert(x1.end(), std::begin(r), std::end(r));
  for (const auto& r : kMantelX2) x2.insert(x2.end(), std::begin(r), std::end(r));
  const fw::eng::Matrix first = fwtest::matrixByRows(10, 3, x1);
  const struct {
    int secondKind;
    fw::eng::Matrix second;
    std::vector<std::string> captions;
  } cases[] = {
      {0,
       fwtest::matrixByRows(10, 2, x2),
       {"Reading second matrix...", "Calculating second distance matrix..."}},
      {1, square(kSymB), {"Reading second matrix..."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.secondKind);
    fwtest::EngineRun run("MATCORR");
    setMantel(run, c.secondKind == 1 ? 1 : 0, c.secondKind, 0, 0);
    run.main(c.secondKind == 1 ? square(kSymA) : first);
    run.second(c.second);
    bool ok = false;
    const std::vector<std::string> calls = fwtest::gaugeCalls([&] { ok = run.run(); });
    ASSERT_TRUE(ok) << run.error();
    std::vector<std::string> captions;
    for (const std::string& call : calls) {
      if (call.rfind("UPDATE ", 0) != 0) continue;
      const std::string caption = call.substr(7);
      if (captions.empty() ? caption == "Reading second matrix..." : captions.back() != caption)
        captions.push_back(caption);
    }
    EXPECT_EQ(captions, c.captions);
  }
}

TEST(Matcorr, CorrelationEqualsVeganForDataMatrices) {
  std::vector<double> x1, x2;
  for (const auto& r : kMantelX1) x1.insert(x1.end(), std::begin(r), std::end(r));
  for (const auto& r : kMantelX2) x2.insert(x2.end(), std::begin(r), std::end(r));
  fwtest::EngineRun run("MATCORR");
  setMantel(run, 0, 0, 0, 0);
  run.main(fwtest::matrixByRows(10, 3, x1));
  run.second(fwtest::matrixByRows(10, 2, x2));
  ASSERT_TRUE(run.run()) << run.error();
  const std::string text = run.result();
  EXPECT_NEAR(valueAfter(text, "STANDARDIZED MANTEL STATISTIC:"), kMantelDataR, 1e-6);
  EXPECT_NE(text.find("Distance measure for first matrix = Euclidean"), std::string::npos);
  EXPECT_NE(text.find("Mantel test completed"), std::string::npos);
}

TEST(Matcorr, AsymptoticPValueFromTheExactMoments) {
  const float(*pairs[2][2])[6][6] = {{&kSymA, &kSymB}, {&kAsymA, &kAsymB}};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    fwtest::EngineRun run("MATCORR");
    setMantel(run, 1, 1, 0, 0);
    run.main(square(*pairs[k][0]));
    run.second(square(*pairs[k][1]));
    ASSERT_TRUE(run.run()) << run.error();
    const std::string text = run.result();
    EXPECT_NEAR(valueAfter(text, "                   p ="), kMantelAsymptoticP[k], 1e-8);
    EXPECT_NEAR(valueAfter(text, "EXPECTED Z ="), kMantelEnum[k][1], 0.05);
    EXPECT_NE(text.find(" Main matrix contains distances."), std::string::npos);
    if (k == 0) {
      EXPECT_NEAR(valueAfter(text, "STANDARDIZED MANTEL STATISTIC:"), kMantelSymR, 1e-6);
    }
  }
}

// Ten items on a line against the same line with a small bend: t is far in the tail and
// the asymptotic p (F12.8) is below 5E-9, which the fixed form shows as 0.00000000; it
// takes the exponent form, a blank before it.
TEST(Matcorr, AnAsymptoticPBelowTheFieldsLastDecimalIsNotPrintedAsZero) {
  std::vector<double> x, y;
  for (int i = 0; i < 10; ++i) {
    x.push_back(i);
    y.push_back(i + 0.3 * (i % 3));
  }
  fwtest::EngineRun run("MATCORR");
  setMantel(run, 0, 0, 0, 0);
  run.main(fwtest::matrixByRows(10, 1, x));
  run.second(fwtest::matrixByRows(10, 1, y));
  ASSERT_TRUE(run.run()) << run.error();
  const std::string text = run.result();
  const std::size_t at = text.find("                   p =");
  ASSERT_NE(at, std::string::npos) << text;
  const std::string field = text.substr(at + 22, 12);
  EXPECT_NE(field.find("E-"), std::string::npos) << field;
  EXPECT_EQ(field[0], ' ') << field;  // apart from "p =", in the field's 12 columns
  EXPECT_EQ(text.substr(at + 34, 2), "\r\n");
  EXPECT_GT(valueAfter(text, "                   p ="), 0.0) << field;
  EXPECT_LT(valueAfter(text, "                   p ="), 5e-9) << field;
}

// 4 x 4 matrices whose smallest (329) and largest (418) cross-product over the 24
// relabellings are reached only by odd permutations (found by enumeration).
const std::vector<double> kOddA{0, 4, 9, 3, 6, 0, 8, 2, 1, 8, 0, 5, 9, 4, 4, 0};
const std::vector<double> kOddB{0, 8, 9, 9, 8, 0, 7, 3, 4, 3, 0, 9, 7, 1, 2, 0};

TEST(Matcorr, RelabellingsReachPermutationsOfBothParities) {
  fwtest::EngineRun run("MATCORR");
  setMantel(run, 1, 1, 1, 2400);
  run.main(fwtest::matrixByRows(4, 4, kOddA));
  run.second(fwtest::matrixByRows(4, 4, kOddB));
  ASSERT_TRUE(run.run()) << run.error();
  const std::string text = run.result();
  // Each of the 24 relabellings is missed by 2400 uniform draws with chance e^-100.
  EXPECT_NE(text.find("   0.329000E+03 = Minimum Z from randomized runs"), std::string::npos)
      << text;
  EXPECT_NE(text.find("   0.418000E+03 = Maximum Z from randomized runs"), std::string::npos);
  EXPECT_NE(text.find("Warning: Your sample size is very small"), std::string::npos);
}

TEST(Matcorr, IdenticalMatricesHaveNoGreaterZ) {
  fwtest::EngineRun run("MATCORR");
  setMantel(run, 1, 1, 1, 99);
  run.main(square(kSymA));
  run.second(square(kSymA));
  ASSERT_TRUE(run.run()) << run.error();
  const std::string text = run.result();
  EXPECT_NEAR(valueBefore(text, " = r = Standardized Mantel statistic"), 1.0, 1e-6);
  EXPECT_EQ(valueBefore(text, " = Number of runs with Z > observed Z"), 0.0);
  const double equal = valueBefore(text, " = Number of runs with Z = observed Z");
  EXPECT_GE(equal, 0.0);
  EXPECT_NEAR(valueBefore(text, " = p (type I error)"), (1 + equal) / 100.0, 1e-6);
}

// Continuous data of 400 units: no two relabellings give the same Z, and none of 999
// randomized runs is counted as equal to the observed one.
TEST(Matcorr, ContinuousDataHaveNoRunWithZEqualToTheObserved) {
  const int n = 400;
  std::vector<double> x, y;
  std::uint32_t state = 12345;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / 16777216.0;
  };
  for (int i = 0; i < n; ++i) {
    x.push_back(100 * next());
    x.push_back(100 * next());
    y.push_back(next() + x[2 * i] / 200);
  }
  fwtest::EngineRun run("MATCORR");
  setMantel(run, 0, 0, 1, 999);
  run.main(fwtest::matrixByRows(n, 2, x));
  run.second(fwtest::matrixByRows(n, 1, y));
  ASSERT_TRUE(run.run()) << run.error();
  EXPECT_EQ(valueBefore(run.result(), " = Number of runs with Z = observed Z"), 0.0);
}

// Distances |i - j| x 1e19 among four items, in both matrices: Z = the sum over the 12
// ordered pairs of (|i - j| x 1e19)^2 = 40e38, beyond single precision, printed whole in
// either test.
TEST(Matcorr, ObservedZBeyondSinglePrecisionIsPrinted) {
  std::vector<double> d;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) d.push_back(std::abs(i - j) * 1e19);
  const fw::eng::Matrix m = fwtest::matrixByRows(4, 4, d);
  for (int test : {0, 1}) {
    SCOPED_TRACE(test);
    fwtest::EngineRun run("MATCORR");
    setMantel(run, 1, 1, test, 9);
    run.main(m);
    run.second(m);
    ASSERT_TRUE(run.run()) << run.error();
    const std::string text = run.result();
    const double z = test == 0 ? valueAfter(text, "OBSERVED Z =")
                               : valueBefore(text, " = Observed Z (sum of cross products)");
    EXPECT_NEAR(z, 4e39, 4e39 * 1e-4) << text;
  }
}

// The pair list's F18.8 fields keep four digits and a blank: a distance of a billion
// gives up decimals for the blank, one that eight decimals would show as zero takes the
// exponent form with all the digits the field holds.
TEST(Matcorr, PairListShowsLargeAndTinyDistances) {
  const double tiny = std::ldexp(1.0, -40);  // 9.094947017729282e-13, exact in a float
  std::vector<double> d1, d2;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      d1.push_back(std::abs(i - j) * 1e9);
      d2.push_back(i + j == 1 ? tiny : std::abs(i - j) * 0.5);
    }
  fwtest::EngineRun run("MATCORR");
  setMantel(run, 1, 1, 0, 0);
  run.set("WriteMantelList=1");  // the menu position: list the pairs
  run.main(fwtest::matrixByRows(4, 4, d1));
  run.second(fwtest::matrixByRows(4, 4, d2));
  ASSERT_TRUE(run.run()) << run.error();
  const std::string text = run.result();
  for (const char* line : {"      2      1 1000000000.000000  9.0949470177E-13\r\n",
                           "      3      1 2000000000.000000        1.00000000\r\n",
                           "      4      3 1000000000.000000        0.50000000\r\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << text;
}

TEST(Matcorr, SeededRunsAreEqualWhateverTheThreadCount) {
  std::vector<double> x1, x2;
  for (const auto& r : kMantelX1) x1.insert(x1.end(), std::begin(r), std::end(r));
  for (const auto& r : kMantelX2) x2.insert(x2.end(), std::begin(r), std::end(r));
  std::string results[2];
  const char* threads[2] = {"1", "4"};
  for (int k = 0; k < 2; ++k) {
    setenv("FW_THREADS", threads[k], 1);
    fwtest::EngineRun run("MATCORR");
    setMantel(run, 0, 0, 1, 500);
    run.main(fwtest::matrixByRows(10, 3, x1));
    run.second(fwtest::matrixByRows(10, 2, x2));
    ASSERT_TRUE(run.run()) << run.error();
    results[k] = run.result();
  }
  unsetenv("FW_THREADS");
  EXPECT_EQ(results[0], results[1]);
  EXPECT_NE(results[0].find("            500 = Number of randomized runs"), std::string::npos);
}

TEST(Matcorr, RandomizationWithoutRunsGivesTheAsymptoticTest) {
  fwtest::EngineRun run("MATCORR");
  setMantel(run, 1, 1, 1, 0);
  run.main(square(kSymA));
  run.second(square(kSymB));
  ASSERT_TRUE(run.run()) << run.error();
  const std::string text = run.result();
  EXPECT_NE(text.find("Method chosen is a randomization (Monte Carlo) test."), std::string::npos);
  EXPECT_NEAR(valueAfter(text, "                   p ="), kMantelAsymptoticP[0], 1e-8);
}

TEST(Matcorr, RefusedMatrices) {
  {
    fwtest::EngineRun run("MATCORR");
    setMantel(run, 1, 1, 0, 0);
    std::vector<double> v(30, 1.0);
    run.main(fwtest::matrixByRows(5, 6, v));
    run.second(fwtest::matrixByRows(5, 5, std::vector<double>(25, 1.0)));
    EXPECT_FALSE(run.run());
    EXPECT_NE(run.error().find("Number of rows must equal number of columns in"),
              std::string::npos);
    EXPECT_FALSE(run.has(fw::files::kResult));
  }
  {
    fwtest::EngineRun run("MATCORR");
    setMantel(run, 0, 0, 0, 0);
    run.main(fwtest::matrixByRows(3, 2, {1, 2, 3, 4, 5, 7}));
    run.second(fwtest::matrixByRows(3, 1, {1, 2, 4}));
    EXPECT_FALSE(run.run());
    EXPECT_NE(run.error().find("Matrix too small."), std::string::npos);
  }
  {
    fwtest::EngineRun run("MATCORR");
    setMantel(run, 0, 0, 0, 0);
    run.main(fwtest::matrixByRows(4, 1, {1, 2, 3, 4}));
    run.second(fwtest::matrixByRows(5, 1, {1, 2, 4, 5, 6}));
    EXPECT_FALSE(run.run());
    EXPECT_NE(run.error().find("Matrices are incompatible."), std::string::npos);
  }
}

}  // namespace
