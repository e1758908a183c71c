// The summary statistics and the outlier reports of the row and column summary
// engine, called directly: item statistics against hand calculations and against
// R and vegan (reference/margins_reference.R), the layout retry of an item line,
// the coefficient-of-variation messages, and the frequency graph's rows.
#include "margins_stats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine_run.h"
#include "fw_test.h"
#include "margins_outliers.h"

namespace {

#include "reference/margins_reference.inc"

using fw::summary::margins::ItemStats;
using fw::summary::margins::itemStats;
using fwtest::lines;

// Single-precision results against double references.
constexpr double kFloatRel = 1e-6;

void expectStats(const ItemStats& s, const double* want, const char* what) {
  const char* names[] = {"mean", "sd", "sum", "min", "max", "S", "E", "H", "D", "g1", "g2"};
  const double got[] = {s.mean,     s.sd,      s.total,   s.minimum,  s.maximum, double(s.richness),
                        s.evenness, s.shannon, s.simpson, s.skewness, s.kurtosis};
  for (int k = 0; k < 11; ++k)
    EXPECT_NEAR(got[k], want[k], kFloatRel * std::max(1.0, std::fabs(want[k])))
        << what << " " << names[k];
}

TEST(MarginsItemStats, HandCalculatedItems) {
  struct Case {
    const char* name;
    std::vector<double> x;
    double want[11];  // mean sd sum min max S E H D g1 g2
  };
  const double sd43 = std::sqrt(4.0 / 3.0), ln2 = std::log(2.0);
  const Case cases[] = {
      // p_j = 0, .5, .5, 0; g2 = 4 * 4 * 5 / (3 * 2 * 1) / (16 / 9) - 3.
      {"0 2 2 0", {0, 2, 2, 0}, {1, sd43, 4, 0, 2, 2, 1, ln2, 0.5, 0, 4.5}},
      // Shifted by 1: p_j = 0 and 1; the skewness needs p > 2.
      {"-1 1", {-1, 1}, {0, std::sqrt(2.0), 0, -1, 1, 2, 0, 0, 0, 0, 0}},
      // Every shifted value 0: no proportions, H = D = E = 0; no spread, g1 = g2 = 0.
      {"-2 -2 -2", {-2, -2, -2}, {-2, 0, -6, -2, -2, 3, 0, 0, 0, 0, 0}},
      // 1 2 3 6: mean 3, m2 = 14, m3 = 18, m4 = 98, v = 14/3.
      {"1 2 3 6",
       {1, 2, 3, 6},
       {3, std::sqrt(14.0 / 3), 12, 1, 6, 4,
        -(1 / 12.0 * std::log(1 / 12.0) + 2 / 12.0 * std::log(2 / 12.0) +
          3 / 12.0 * std::log(3 / 12.0) + 6 / 12.0 * std::log(6 / 12.0)) /
            std::log(4.0),
        -(1 / 12.0 * std::log(1 / 12.0) + 2 / 12.0 * std::log(2 / 12.0) +
          3 / 12.0 * std::log(3 / 12.0) + 6 / 12.0 * std::log(6 / 12.0)),
        1 - (1 + 4 + 9 + 36) / 144.0, 18.0 * 4 / (3 * 2) / std::pow(14.0 / 3, 1.5),
        98.0 * 4 * 5 / (3 * 2 * 1) / (14.0 / 3 * 14.0 / 3) - 3}},
  };
  for (const Case& c : cases) {
    const ItemStats s = itemStats(c.x);
    EXPECT_FALSE(s.empty) << c.name;
    expectStats(s, c.want, c.name);
  }
  EXPECT_TRUE(itemStats(std::vector<double>{0, 0, 0}).empty);
  EXPECT_FALSE(itemStats(std::vector<double>{0, -1, 1}).empty);  // total 0, minimum -1
}

// The extremes of values all beyond 1e10 (or all below -1e10) are their own.
TEST(MarginsItemStats, ExtremesOfValuesBeyondTenBillion) {
  const ItemStats big = itemStats(std::vector<double>{3e11, 2e11, 5e11});
  EXPECT_EQ(big.minimum, 2e11f);
  EXPECT_EQ(big.maximum, 5e11f);
  const ItemStats negative = itemStats(std::vector<double>{-3e11, -2e11, -5e11});
  EXPECT_EQ(negative.minimum, -5e11f);
  EXPECT_EQ(negative.maximum, -2e11f);
}

TEST(MarginsItemStats, RowsAndColumnsAgreeWithVegan) {
  const int n = 5, p = 6;
  for (int i = 0; i < n; ++i) {
    std::vector<double> row(kData + i * p, kData + (i + 1) * p);
    const double want[] = {kRow_mean[i], kRow_sd[i], kRow_sum[i], kRow_min[i],
                           kRow_max[i],  kRow_S[i],  kRow_E[i],   kRow_H[i],
                           kRow_D[i],    kRow_g1[i], kRow_g2[i]};
    expectStats(itemStats(row), want, ("row " + std::to_string(i + 1)).c_str());
  }
  for (int j = 0; j < p; ++j) {
    std::vector<double> col;
    for (int i = 0; i < n; ++i) col.push_back(kData[i * p + j]);
    const double want[] = {kCol_mean[j], kCol_sd[j], kCol_sum[j], kCol_min[j],
                           kCol_max[j],  kCol_S[j],  kCol_E[j],   kCol_H[j],
                           kCol_D[j],    kCol_g1[j], kCol_g2[j]};
    expectStats(itemStats(col), want, ("column " + std::to_string(j + 1)).c_str());
  }
}

// ROWCOLSTATS into a result file, read back as lines.
std::vector<std::string> summary(int n, int p, const std::vector<float>& x,
                                 std::vector<std::string> names, int* code = nullptr) {
  fwtest::TempDir dir;
  fw::eng::TextOut out(dir / "r.txt");
  const fw::summary::margins::Labels labels{"Summary fixture", "Stands", "Species"};
  const auto e = fw::summary::margins::ROWCOLSTATS(out, x, n, p, names, labels, {});
  if (code) *code = e.code;
  out.close();
  return lines(fwtest::readFile(dir / "r.txt"));
}

std::size_t find(const std::vector<std::string>& ls, const std::string& prefix) {
  for (std::size_t i = 0; i < ls.size(); ++i)
    if (ls[i].rfind(prefix, 0) == 0) return i;
  return ls.size();
}

TEST(MarginsReport, ItemLinesInEachLayout) {
  // Fixed form for a mean in [0.01, 9999]; a maximum too wide for F11.3 falls back
  // to the general form; a mean of 12000 starts with it, and so does a mean of -1E-06,
  // whose negative exponent forms fill G11.4.
  const auto ls = summary(
      4, 4, {0, 2, 2, 0, 1e8f, -1e8f, 10, 0, 12000, 12000, 12000, 12000, -1.5e-6f, -2.5e-6f, 0, 0},
      {"R1", "WIDE", "BIG", "TINY"});
  const std::size_t at = find(ls, "    1 R1");
  ASSERT_LT(at + 2, ls.size());
  EXPECT_EQ(ls[at], std::string("    1 R1      ") + "      1.000" + "      1.155" +
                        "        4.0000" + "      0.000" + "      2.000" + "     2" + "  1.000" +
                        "  0.693" + " 0.5000");
  // mean 10 / 4, SD about 8.165E+07, T 10, minimum -1E+08, maximum 1E+08.
  EXPECT_EQ(ls[at + 1].substr(0, 72), std::string("    2 WIDE    ") + "  2.500    " +
                                          " 0.8165E+08" + "     10.00    " + "-0.1000E+09" +
                                          " 0.1000E+09");
  EXPECT_EQ(ls[at + 2].substr(0, 36),
            std::string("    3 BIG     ") + " 0.1200E+05" + "  0.000    ");
  // The minimum follows the total's last digit: it gives up its optional zero for a blank.
  // Mean -1E-06, SD sqrt(4.5E-12 / 3) = 1.2247E-06, total -4E-06, minimum -2.5E-06.
  ASSERT_LT(at + 3, ls.size());
  EXPECT_EQ(ls[at + 3].substr(0, 72), std::string("    4 TINY    ") + "-0.1000E-05" +
                                          " 0.1225E-05" + "   -0.4000E-05" + " -.2500E-05" +
                                          "  0.000    ");
}

TEST(MarginsReport, CoefficientOfVariationCases) {
  struct Case {
    const char* name;
    int n, p;
    std::vector<float> x;
    std::vector<std::string> expectLines;  // lines that must appear
    std::string cvLine;
  };
  const Case cases[] = {
      {"all empty",
       2,
       2,
       {0, 0, 0, 0},
       {"Mean of totals is zero.", "Cannot calculate CV."},
       "CV of totals of Stands   = 9999999.00%"},
      // One item: no variance, CV 0.
      {"one item", 1, 3, {1, 2, 3}, {}, "CV of totals of Stands   =       0.00%"},
      // Totals 1 and -1: mean 0.
      {"mean zero",
       2,
       2,
       {0, 1, 0, -1},
       {"Mean of totals is zero."},
       "CV of totals of Stands   = 9999999.00%"},
      // Totals 1e-3 and 0: CV = sqrt(5e-7) * 100 / 5e-4 = 141.42.
      {"ordinary", 2, 2, {0.0005f, 0.0005f, 0, 0}, {}, "CV of totals of Stands   =     141.42%"},
  };
  for (const Case& c : cases) {
    int code = -1;
    const auto ls = summary(c.n, c.p, c.x, {"A", "B"}, &code);
    EXPECT_EQ(code, 0) << c.name;
    for (const auto& want : c.expectLines)
      EXPECT_LT(find(ls, want), ls.size()) << c.name << ": " << want;
    EXPECT_LT(find(ls, c.cvLine), ls.size()) << c.name;
    if (c.expectLines.empty()) {
      EXPECT_EQ(find(ls, "Cannot calculate CV."), ls.size()) << c.name;
    }
  }
  const auto empty = summary(2, 2, {0, 0, 0, 0}, {"A", "B"});
  EXPECT_LT(find(empty, "    1 A        is empty"), empty.size());
  EXPECT_LT(find(empty, "Percent of cells empty =  100.000"), empty.size());
}

TEST(MarginsReport, OneValuePerItemStopsAtTheFirstItemThatIsNotEmpty) {
  int code = -1;
  const auto ls = summary(3, 1, {0, 5, 0}, {"A", "B", "C"}, &code);
  EXPECT_EQ(code, 0);
  ASSERT_GE(ls.size(), 2u);
  EXPECT_EQ(ls[ls.size() - 2], std::string(99, '-'));
  EXPECT_EQ(ls.back(), "    1 A        is empty");
}

// ---- outlier reports ---------------------------------------------------------------

using fw::summary::margins::Ranking;

std::vector<std::string> graph(const Ranking& rk, const std::vector<std::string>& names,
                               float cutoff) {
  fwtest::TempDir dir;
  fw::eng::TextOut out(dir / "g.txt");
  fw::summary::margins::writeFrequencyGraph(out, rk, names, cutoff,
                                            {"Graph fixture", "Stands", "x"});
  out.close();
  return lines(fwtest::readFile(dir / "g.txt"));
}

// Three items whose average distances are equal in exact arithmetic but differ in double
// (d(1,2) = d(2,3) = 1, d(1,3) = 1 + 64 units of its rounding, the rounding of a distance
// computed from the data): within the bounds the distances carry (1e-13 each) that is no
// spread, and no item stands out at any cutoff; with the distances given exact (bounds 0)
// the same averages do differ.
TEST(MarginsOutlierRanking, AveragesThatDifferWithinTheirRoundingHaveNoSpread) {
  const double unit = std::ldexp(1.0, -52);
  fw::eng::WideDistances d;
  d.items = 3;
  d.values = {1.0, 1.0 + 64 * unit, 1.0};  // (2,1), (3,1), (3,2)
  for (const double bound : {1e-13, 0.0}) {
    SCOPED_TRACE(bound);
    d.bounds.assign(3, bound);
    Ranking rk;
    ASSERT_TRUE(fw::summary::margins::averageDistances(d, {}, rk));
    ASSERT_EQ(rk.average.size(), 3u);
    EXPECT_NE(rk.average[0], rk.average[1]);
    if (bound > 0) {
      EXPECT_EQ(rk.sd, 0.0);
      for (int r = 0; r < 3; ++r) EXPECT_EQ(rk.z(r), 0.0) << r;
    } else {
      EXPECT_GT(rk.sd, 0.0);
    }
  }
}

TEST(MarginsOutlierGraph, BinCounts) {
  const int cases[][2] = {{4, 15}, {299, 15}, {300, 15}, {419, 20}, {1000, 50}};
  for (const auto& c : cases) EXPECT_EQ(fw::summary::margins::binCount(c[0]), c[1]) << c[0];
}

TEST(MarginsOutlierGraph, OutlierNamesFollowTheMarksOfTheirBin) {
  // Three items in the top bin (width 10 / 15), the first two beyond the cutoff.
  Ranking rk;
  rk.average = {10.0f, 9.9f, 9.8f, 0.0f};
  rk.item = {0, 1, 2, 3};
  rk.grand = 0.0f;
  rk.sd = 1.0f;
  const auto ls = graph(rk, {"ALPHA", "BETA", "GAMMA", "DELTA"}, 9.85f);
  const std::size_t at = find(ls, " Distance*   |");
  ASSERT_LT(at + 16, ls.size());
  EXPECT_EQ(ls[at + 2], "     9.33333 |XXX ALPHA    BETA" + std::string(58, ' '));
  EXPECT_EQ(ls[at + 16], "     0.00000 |X" + std::string(74, ' '));
  EXPECT_EQ(ls[at + 17], std::string(90, '-'));
  EXPECT_EQ(ls[at + 18], "* Distances at left are lower end of that bin`s range.");
  EXPECT_EQ(ls.size(), at + 19);  // no "More" note
}

TEST(MarginsOutlierGraph, MoreThanSixtyNineItemsInABin) {
  Ranking rk;
  rk.average.assign(75, 1.0f);
  rk.average.push_back(0.0f);
  std::vector<std::string> names;
  for (int i = 0; i < 76; ++i) {
    rk.item.push_back(i);
    names.push_back("N" + std::to_string(i));
  }
  rk.grand = 0.5f;
  rk.sd = 0.1f;  // every item an outlier: no names once "More" is written
  const auto ls = graph(rk, names, 1.0f);
  const std::size_t at = find(ls, " Distance*   |");
  ASSERT_LT(at + 2, ls.size());
  EXPECT_EQ(ls[at + 2], "     0.93333 |" + std::string(69, 'X') + " More ");
  EXPECT_EQ(ls.back(), "`More` at end of row indicates more X`s than fit.");
}

}  // namespace
