// PERMANOVA run the way the program runs it, through the test driver. The tables of
// the one-way, two-way, nested and blocks designs are checked against vegan's adonis2
// on the same distances (reference/permanova_reference.R), the pairwise contrasts
// against one-way analyses of each pair, and the randomization sections, the seeds,
// the thread count and the errors of the design checks against their definitions.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine_run.h"
#include "fenwix/engine/matrix.h"
#include "fenwix/formats/fields.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"

namespace {

struct RefRow {
  int df;
  double ss, ms, f;
};

#include "reference/permanova_reference.inc"

using fwtest::lines;
using Settings = std::vector<std::string>;

// Single-precision squared distances and sums of squares against double references.
constexpr double kSingleRel = 2e-6;

// Half a unit in the fifth significant digit, as the G13.5 fields print.
double printedTolerance(double ref) {
  if (ref == 0.0) return 5e-6;
  const double e = std::floor(std::log10(std::fabs(ref))) + 1;
  return 0.5 * std::pow(10.0, e - 5) + kSingleRel * std::fabs(ref);
}

double number(std::string_view text) {
  double v = 0;
  const auto items = fw::eng::listItems(text);
  EXPECT_EQ(items.size(), 1u) << "[" << text << "]";
  EXPECT_TRUE(!items.empty() && fw::eng::parseListReal(items[0], v)) << "[" << text << "]";
  return v;
}

fw::eng::Matrix community() {
  return fwtest::matrixByRows(kRefRows, kRefSpecies,
                              std::vector<double>(std::begin(kRefData), std::end(kRefData)));
}

// The factors: Blk (8 blocks of 3), F3 (3 levels), F2 (2 levels, blocks 1-4 and 5-8).
fw::eng::Matrix factors() {
  std::vector<double> v;
  for (int i = 0; i < kRefRows; ++i) {
    v.push_back(kRefBlk[i]);
    v.push_back(kRefF3[i]);
    v.push_back(kRefF2[i]);
  }
  return fwtest::matrixByRows(kRefRows, 3, v, {}, {"Blk", "F3", "F2"});
}

// Factor columns given value by value, one column per factor.
fw::eng::Matrix factorColumns(const std::vector<std::vector<double>>& columns,
                              std::vector<std::string> names) {
  const int n = static_cast<int>(columns[0].size());
  std::vector<double> v;
  for (int i = 0; i < n; ++i)
    for (const auto& c : columns) v.push_back(c[static_cast<std::size_t>(i)]);
  return fwtest::matrixByRows(n, static_cast<int>(columns.size()), v, {}, std::move(names));
}

// Distinct rows of one species, so every distance is positive.
fw::eng::Matrix lineData(int n) {
  std::vector<double> v;
  for (int i = 0; i < n; ++i) v.push_back(1 + i * (i % 3 + 1));
  return fwtest::matrixByRows(n, 1, v);
}

// Settings as the settings record holds them (choices zero-based): design and measure
// codes lowered by one; no randomizations unless asked.
Settings design(int code, const std::string& f1, const std::string& f2 = "") {
  return {"PerMANOVADesign=" + std::to_string(code - 1), "PerMANOVAFactor1=" + f1,
          "PerMANOVAFactor2=" + f2, "PerMANOVARandomizationTest=0"};
}

Settings randomized(int runs, int seed = 1234) {
  return {"PerMANOVARandomizationTest=1", "PerMANOVARandomizationRuns=" + std::to_string(runs),
          "PerMANOVARandomOption=1", "PerMANOVARandomSeeds=" + std::to_string(seed)};
}

Settings operator+(Settings a, const Settings& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct PermanovaRun : fwtest::EngineRun {
  bool ok = false;
  std::vector<std::string> out;

  PermanovaRun(const Settings& settings, const fw::eng::Matrix* mainM = nullptr,
               const fw::eng::Matrix* secondM = nullptr)
      : EngineRun("PERMANOVA") {
    request.expectGraphFiles = false;
    const fw::eng::Matrix c = community(), f = factors();
    main(mainM ? *mainM : c);
    second(secondM ? *secondM : f);
    set("Description=PERMANOVA test fixture");
    set(settings);
    go();
  }
  // Without matrices: the runner hands none over.
  explicit PermanovaRun(const Settings& settings, bool) : EngineRun("PERMANOVA") {
    request.expectGraphFiles = false;
    set(settings);
    go();
  }
  void go() {
    ok = run();
    out = lines(result());
  }
  std::size_t find(const std::string& what, std::size_t from = 0) const {
    for (std::size_t i = from; i < out.size(); ++i)
      if (out[i].find(what) != std::string::npos) return i;
    return out.size();
  }
  bool holds(const std::string& what) const { return find(what) < out.size(); }
};

struct TableRow {
  std::string name;
  int df = 0;
  std::vector<std::string> fields;  // SS, MS, F, p as printed (13 columns each)
};

// The analysis-of-variance table: the rows between the header and the closing dashes.
std::vector<TableRow> anovaTable(const PermanovaRun& r) {
  std::vector<TableRow> rows;
  std::size_t at = r.find("Source     d.f.");
  if (at >= r.out.size()) return rows;
  for (at += 2; at < r.out.size() && r.out[at].rfind("----", 0) != 0; ++at) {
    const std::string& l = r.out[at];
    TableRow t;
    t.name = l.substr(0, 8);
    t.df = static_cast<int>(number(l.substr(8, 6)));
    for (std::size_t c = 16; c < l.size(); c += 13) t.fields.push_back(l.substr(c, 13));
    rows.push_back(t);
  }
  return rows;
}

void expectPrinted(const std::string& field, double ref, const std::string& what) {
  EXPECT_NEAR(number(field), ref, printedTolerance(ref)) << what;
}

struct ReferenceCase {
  const char* name;
  int design;
  int measure;  // engine code: 1 Sorensen, 4 Euclidean
  const char* f1;
  const char* f2;
  std::vector<std::string> sources;  // as printed, in table order
  const RefRow* ref;
  int terms;
  double total;
};

TEST(Permanova, TablesEqualAdonis2OnTheSameDistances) {
  const std::vector<ReferenceCase> cases = {
      {"OneWayBray", 1, 1, "F3", "", {"F3      "}, kOneWayBray, 1, kOneWayBrayTotal},
      {"OneWayEuclid", 1, 4, "F3", "", {"F3      "}, kOneWayEuclid, 1, kOneWayEuclidTotal},
      {"Factorial",
       2,
       1,
       "F3",
       "F2",
       {"F3      ", "F2      ", "Interac."},
       kFactorialBray,
       3,
       kFactorialBrayTotal},
      {"Blocks", 5, 1, "Blk", "F3", {"Blk     ", "F3      "}, kBlocksBray, 2, kBlocksBrayTotal},
      // Nested: the higher level (PerMANOVAFactor2) comes first, tested over the nested level.
      {"Mixed", 3, 1, "F3", "F2", {"F2      ", "F3      "}, kNestedBray, 2, kNestedBrayTotal},
      {"Random", 4, 1, "F3", "F2", {"F2      ", "F3      "}, kNestedBray, 2, kNestedBrayTotal},
  };
  for (const ReferenceCase& c : cases) {
    SCOPED_TRACE(c.name);
    PermanovaRun r(design(c.design, c.f1, c.f2) +
                   Settings{"PerMANOVADistance=" + std::to_string(c.measure - 1)});
    ASSERT_TRUE(r.ok) << r.error();
    const auto table = anovaTable(r);
    ASSERT_EQ(table.size(), static_cast<std::size_t>(c.terms + 2));
    for (int k = 0; k <= c.terms; ++k) {
      const TableRow& row = table[static_cast<std::size_t>(k)];
      const RefRow& ref = c.ref[k];
      const std::string what = "row " + row.name;
      EXPECT_EQ(row.name, k < c.terms ? c.sources[static_cast<std::size_t>(k)] : "Residual");
      EXPECT_EQ(row.df, ref.df) << what;
      expectPrinted(row.fields.at(0), ref.ss, what + " SS");
      expectPrinted(row.fields.at(1), ref.ms, what + " MS");
      if (k < c.terms) {
        expectPrinted(row.fields.at(2), ref.f, what + " F");
        // No randomizations: the p column stays empty.
        EXPECT_EQ(row.fields.size(), 3u) << what;
      }
    }
    EXPECT_EQ(table.back().name, "Total   ");
    EXPECT_EQ(table.back().df, kRefRows - 1);
    expectPrinted(table.back().fields.at(0), c.total, "total SS");
  }
}

TEST(Permanova, ResultFileNamesTheFactorsInTheirRoles) {
  // One-way ignores a second factor, even one that names no column.
  PermanovaRun oneWay(design(1, "F3", "NOPE"));
  ASSERT_TRUE(oneWay.ok) << oneWay.error();
  EXPECT_TRUE(oneWay.holds("        Groups were defined by values of: F3      "));
  EXPECT_FALSE(oneWay.holds("and: "));
  EXPECT_TRUE(oneWay.holds("Design: One-way"));
  EXPECT_TRUE(oneWay.holds("        Main matrix has:    24 Stands   by     5 Species"));
  EXPECT_TRUE(oneWay.holds("        Distance measure = Sorensen (Bray-Curtis)"));

  PermanovaRun nested(design(3, "F3", "F2"));
  ASSERT_TRUE(nested.ok) << nested.error();
  EXPECT_TRUE(nested.holds("        Groups were defined by values of: F2      "));
  EXPECT_TRUE(nested.holds("                                     and: F3      "));
  EXPECT_TRUE(nested.holds("Replicates within F3       within F2      "));
  EXPECT_TRUE(
      nested.holds("MIXED MODEL (fixed effect of higher level, random effect of lower level.)"));
  EXPECT_EQ(nested.out.back(),
            "**************************** PerMANOVA finished ****************************");
}

// Variance components from the printed mean squares, one-way: V = (MS_A - MSR) / n.
TEST(Permanova, ComponentsOfVarianceFollowTheMeanSquares) {
  PermanovaRun r(design(1, "F3"));
  ASSERT_TRUE(r.ok) << r.error();
  const double msA = kOneWayBray[0].ms, msr = kOneWayBray[1].ms;
  const double v = (msA - msr) / 8, total = v + msr;
  const std::size_t at = r.find("Source     Variance       % of variation");
  ASSERT_LT(at + 3, r.out.size());
  EXPECT_NEAR(number(r.out[at + 1].substr(8, 15)), v, printedTolerance(v));
  EXPECT_NEAR(number(r.out[at + 1].substr(23, 15)), v * 100 / total, 1e-3);
  EXPECT_EQ(r.out[at + 2].substr(0, 8), "Residual");
  EXPECT_NEAR(number(r.out[at + 2].substr(23, 15)), msr * 100 / total, 1e-3);
  EXPECT_EQ(r.out[at + 3].substr(0, 8), "Total   ");
  EXPECT_NEAR(number(r.out[at + 3].substr(8, 15)), total, printedTolerance(total));
  EXPECT_EQ(r.out[at + 3].substr(23), "        100.000");
  PermanovaRun blocks(design(5, "Blk", "F3"));
  ASSERT_TRUE(blocks.ok) << blocks.error();
  EXPECT_TRUE(
      blocks.holds("F3                     Variance component not estimated for fixed factor"));
}

// The statistics table against the list of F ratios it summarizes, and p against the count.
TEST(Permanova, RandomizationSectionsAgreeWithTheRatioList) {
  const int runs = 49;
  PermanovaRun r(design(2, "F3", "F2") + randomized(runs) +
                 Settings{"PerMANOVAWriteFStatistics=1", "PerMANOVACountUniqueValues=1"});
  ASSERT_TRUE(r.ok) << r.error();
  EXPECT_TRUE(r.holds("     Number of randomizations:          49"));
  EXPECT_TRUE(r.holds("     Random number seed:              1234 selected by user."));
  const std::size_t list = r.find("F ratios from randomizations");
  ASSERT_LT(list + 2 + runs, r.out.size());
  EXPECT_EQ(r.out[list + 2], "   Run    F3             F2             Interac.   ");
  std::vector<std::vector<double>> f(3);
  for (int i = 1; i <= runs; ++i) {
    const std::string& l = r.out[list + 2 + static_cast<std::size_t>(i)];
    EXPECT_EQ(number(l.substr(0, 6)), i);
    for (int k = 0; k < 3; ++k)
      f[k].push_back(number(l.substr(6 + 15 * static_cast<std::size_t>(k), 15)));
  }
  const auto table = anovaTable(r);
  const std::size_t stats = r.find("Statistics from randomizations");
  ASSERT_LT(stats + 8, r.out.size());
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const auto& v = f[static_cast<std::size_t>(k)];
    const std::string& l = r.out[stats + 6 + static_cast<std::size_t>(k)];
    double mean = 0, sq = 0;
    for (double x : v) mean += x;
    mean /= runs;
    for (double x : v) sq += (x - mean) * (x - mean);
    const double observed = number(table[static_cast<std::size_t>(k)].fields.at(2));
    EXPECT_NEAR(number(l.substr(8, 15)), observed, printedTolerance(observed));
    // The list holds 5 significant digits, the statistics 5 decimals.
    const double maximum = *std::max_element(v.begin(), v.end());
    const double tol = printedTolerance(maximum) + 1e-5;
    EXPECT_NEAR(number(l.substr(23, 15)), mean, tol);
    EXPECT_NEAR(number(l.substr(38, 15)), maximum, tol);
    EXPECT_NEAR(number(l.substr(53, 15)), std::sqrt(sq / (runs - 1)), 2 * tol);
    const int count = static_cast<int>(number(l.substr(68, 11)));
    const double p = number(l.substr(79, 15));
    EXPECT_DOUBLE_EQ(p, (count + 1) / 50.0);
    EXPECT_EQ(number(table[static_cast<std::size_t>(k)].fields.at(3)), p);
    // The count of randomized ratios that reach the observed one, from the list
    // (ratios within print rounding of the observed one are left out of the check).
    int reach = 0, close = 0;
    for (double x : v) {
      if (std::fabs(x - observed) <= printedTolerance(observed))
        ++close;
      else if (x > observed)
        ++reach;
    }
    EXPECT_GE(count, reach);
    EXPECT_LE(count, reach + close);
  }
  EXPECT_TRUE(
      r.holds("Number of unique values of the test statistic obtained in the permutations"));
}

// One variable, groups {0, 1, 2} and {d, d+1, d+2}, Euclidean: by hand the within sum of
// squares is 4 on 4 d.f. and the between one 1.5 d^2 on 1, so F = 1.5 d^2. From 1e8 up an
// F fills F15.5: each field of the statistics keeps a blank before it and its value.
TEST(Permanova, LargeRatiosStayApartFromTheSourceName) {
  for (const double d : {1e4, 1e5, 1e6}) {
    SCOPED_TRACE(d);
    const auto data = fwtest::matrixByRows(6, 1, {0, 1, 2, d, d + 1, d + 2});
    const auto groups = factorColumns({{1, 1, 1, 2, 2, 2}}, {"Manageme"});
    PermanovaRun r(design(1, "Manageme") + randomized(99) + Settings{"PerMANOVADistance=3"}, &data,
                   &groups);
    ASSERT_TRUE(r.ok) << r.error();
    const std::size_t stats = r.find("Statistics from randomizations");
    ASSERT_LT(stats + 6, r.out.size());
    const std::string& l = r.out[stats + 6];
    EXPECT_EQ(l.find('*'), std::string::npos) << l;
    ASSERT_EQ(l.substr(0, 9), "Manageme ") << l;
    const double f = 1.5 * d * d;
    EXPECT_NEAR(number(l.substr(8, 15)), f, f * 1e-5) << l;
    // The maximum of the randomized ratios is the observed one (the grouping itself).
    EXPECT_NEAR(number(l.substr(38, 15)), f, f * 1e-5) << l;
    for (std::size_t at = 8; at < 68; at += 15) EXPECT_EQ(l[at], ' ') << at << ": " << l;
  }
}

TEST(Permanova, OneRandomizationHasNoDeviation) {
  PermanovaRun r(design(1, "F3") + randomized(1));
  ASSERT_TRUE(r.ok) << r.error();
  const std::size_t stats = r.find("Statistics from randomizations");
  ASSERT_LT(stats + 6, r.out.size());
  EXPECT_EQ(r.out[stats + 6].substr(53, 15), "      undefined");
}

TEST(Permanova, WithoutRandomizationsNoPValuesAppear) {
  PermanovaRun r(design(2, "F3", "F2") +
                 Settings{"PerMANOVAWriteFStatistics=1", "PerMANOVACountUniqueValues=1"});
  ASSERT_TRUE(r.ok) << r.error();
  EXPECT_TRUE(
      r.holds("No randomizations were requested, therefore no p values will be calculated."));
  EXPECT_FALSE(r.holds("Statistics from randomizations"));
  EXPECT_FALSE(r.holds("F ratios from randomizations"));
  EXPECT_FALSE(r.holds("Number of unique values"));
  for (const TableRow& t : anovaTable(r)) EXPECT_LE(t.fields.size(), 3u) << t.name;
}

TEST(Permanova, ClockSeedComesFromTheTimeOfDay) {
  // The test clock stands at 14:05:07.00: seconds x 100 + hundredths.
  PermanovaRun r(design(1, "F3") + Settings{"PerMANOVARandomizationTest=1",
                                            "PerMANOVARandomizationRuns=9",
                                            "PerMANOVARandomOption=0"});
  ASSERT_TRUE(r.ok) << r.error();
  EXPECT_TRUE(r.holds("     Random number seed:               700 selected by time."))
      << r.out[r.find("Random number seed")];
}

// Two runs with one seed give the same file, on one thread and on four.
TEST(Permanova, SeededRunsAreIdenticalWhateverTheThreadCount) {
  const Settings common =
      randomized(199, 4242) + Settings{"PerMANOVAPairwise=1", "PerMANOVAWriteFStatistics=1",
                                       "PerMANOVACountUniqueValues=1"};
  for (const Settings& d : {design(2, "F3", "F2"), design(3, "F3", "F2"), design(5, "Blk", "F3")}) {
    SCOPED_TRACE(d[0]);
    setenv("FW_THREADS", "1", 1);
    PermanovaRun one(d + common);
    setenv("FW_THREADS", "4", 1);
    PermanovaRun four(d + common);
    PermanovaRun again(d + common);
    unsetenv("FW_THREADS");
    ASSERT_TRUE(one.ok) << one.error();
    EXPECT_EQ(one.result(), four.result());
    EXPECT_EQ(four.result(), again.result());
  }
}

// A cancel at the gauge inside the randomizations ends the run there.
TEST(Permanova, CancelDuringRandomizationsStops) {
  fwtest::EngineRun r("PERMANOVA");
  r.request.expectGraphFiles = false;
  r.main(community());
  r.second(factors());
  r.set(design(1, "F3") + randomized(999));
  r.cancelAfter = 200;  // the randomizations make about 1,000 gauge calls
  EXPECT_FALSE(r.run());
  EXPECT_NE(r.error().find("Program interrupted by user."), std::string::npos) << r.error();
  EXPECT_FALSE(r.has(fw::files::kResult));  // a cancelled run's report is dropped
}

// Pair lines "    I vs.   J" with t = sqrt(F) of the pair's own analysis.
std::vector<double> pairTs(const PermanovaRun& r, std::size_t from, int pairs) {
  std::vector<double> t;
  const std::size_t header = r.find("Level vs. Level", from);
  for (int k = 0; k < pairs && header + 2 + k < r.out.size(); ++k)
    t.push_back(number(r.out[header + 2 + static_cast<std::size_t>(k)].substr(14, 18)));
  return t;
}

TEST(Permanova, PairwiseContrastsEqualOneWayRunsOnEachPair) {
  PermanovaRun r(design(1, "F3") + randomized(19) + Settings{"PerMANOVAPairwise=1"});
  ASSERT_TRUE(r.ok) << r.error();
  EXPECT_TRUE(r.holds("F3       has   3 levels."));
  const std::size_t block = r.find("PAIRWISE COMPARISONS for factor F3");
  ASSERT_LT(block + 7, r.out.size());
  EXPECT_EQ(r.out[block + 1], "Note: p values are not corrected for multiple comparisons.");
  const char* pairs[] = {"    1 vs.   2", "    1 vs.   3", "    2 vs.   3"};
  for (int k = 0; k < 3; ++k) {
    const std::string& l = r.out[block + 5 + static_cast<std::size_t>(k)];
    EXPECT_EQ(l.substr(0, 13), pairs[k]);
    const double t = number(l.substr(14, 18));
    EXPECT_NEAR(t * t, kPairF[k], 2 * t * printedTolerance(t));
    const double p = number(l.substr(32, 12));
    EXPECT_GT(p, 0);
    EXPECT_LE(p, 1);
  }
  EXPECT_EQ(r.out[block + 8], std::string(58, '-'));

  // Two-way: F2 has two levels and gets no block; F3 gets METHOD 1 and METHOD 2, the
  // second being the one-way analysis of each pair.
  PermanovaRun two(design(2, "F3", "F2") + Settings{"PerMANOVAPairwise=1"});
  ASSERT_TRUE(two.ok) << two.error();
  EXPECT_TRUE(two.holds(
      "F2       has only two levels, so pairwise comparisons are not needed for this factor."));
  const std::size_t m1 = two.find("METHOD 1 -- Other factor and interaction partitioned out.");
  const std::size_t m2 = two.find("METHOD 2 -- Other factor and interaction are ignored.");
  ASSERT_LT(m1, m2);
  ASSERT_LT(m2, two.out.size());
  EXPECT_FALSE(two.holds("PAIRWISE COMPARISONS for factor F2"));
  const auto t2 = pairTs(two, m2, 3);
  ASSERT_EQ(t2.size(), 3u);
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(t2[k] * t2[k], kPairF[k], 2 * t2[k] * printedTolerance(t2[k]));
  // Without randomizations the pair lines carry no p.
  EXPECT_EQ(two.out[two.find("Level vs. Level", m2) + 2].size(), 32u);

  PermanovaRun random(design(4, "F3", "F2") + Settings{"PerMANOVAPairwise=1"});
  ASSERT_TRUE(random.ok) << random.error();
  EXPECT_TRUE(random.holds(
      "Pairwise contrasts not performed when all factors are random effects (Model II nested)"));
  EXPECT_FALSE(random.holds("PAIRWISE COMPARISONS"));
}

// Codes that first appear as 3, 1, 2 (F3's levels 1, 2, 3 recoded), and codes of five
// and six digits and negative ones: every pair line names its pair by the codes, in the
// order the groups first appear, in I5 and I4 where every code of the table fits and
// widened once for the table's widest code where one does not, with the t of adonis2 on
// that pair's rows.
TEST(Permanova, PairwiseContrastsNameThePairsByTheUsersCodes) {
  const struct {
    double code[3];        // F3's levels 1, 2, 3 as the user coded them
    const char* pairs[3];  // the pair lines' first columns: 1-2, 1-3, 2-3
  } recodings[] = {
      {{3, 1, 2}, {"    3 vs.   1", "    3 vs.   2", "    1 vs.   2"}},
      {{202401, 202402, 202403},
       {" 202401 vs. 202402", " 202401 vs. 202403", " 202402 vs. 202403"}},
      {{12345, -999, 99999}, {"12345 vs.  -999", "12345 vs. 99999", " -999 vs. 99999"}},
      {{-20240, 5, -3}, {" -20240 vs.      5", " -20240 vs.     -3", "      5 vs.     -3"}},
  };
  for (const auto& recoding : recodings) {
    std::vector<double> blk, f3;
    for (int i = 0; i < kRefRows; ++i) {
      blk.push_back(kRefBlk[i]);
      f3.push_back(recoding.code[static_cast<int>(kRefF3[i]) - 1]);
    }
    const fw::eng::Matrix c = community(), f = factorColumns({blk, f3}, {"Blk", "F3"});
    for (int code : {1, 5}) {  // one-way, and the pairs of the blocks design
      SCOPED_TRACE(testing::Message() << recoding.pairs[0] << " design " << code);
      PermanovaRun r((code == 1 ? design(1, "F3") : design(5, "Blk", "F3")) + randomized(19) +
                         Settings{"PerMANOVAPairwise=1"},
                     &c, &f);
      ASSERT_TRUE(r.ok) << r.error();
      const std::size_t block = r.find("PAIRWISE COMPARISONS for factor F3");
      ASSERT_LT(block + 8, r.out.size());
      for (int k = 0; k < 3; ++k) {
        const std::string& l = r.out[block + 5 + static_cast<std::size_t>(k)];
        const std::string start = recoding.pairs[k];
        EXPECT_EQ(l.substr(0, start.size()), start) << l;
        EXPECT_EQ(l.find('*'), std::string::npos) << l;
        if (code != 1) continue;
        const double t = number(l.substr(start.size() + 1, 18));
        EXPECT_NEAR(t * t, kPairF[k], 2 * t * printedTolerance(t)) << l;
      }
    }
  }
}

// dune's 20 units (cover classes of 30 species) in four groups of five; groups 1 and 4
// hold units 2 9 17 18 19 and 5 6 11 14 20, whose arrangements tie exactly.
const std::vector<std::vector<int>> kDune = {
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 7, 0, 4, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {3, 0, 0, 2, 0, 3, 4, 0, 0, 0, 0, 4, 0, 0, 0, 0, 5, 0, 4, 7, 0, 0, 0, 0, 5, 0, 5, 0, 0, 0},
    {0, 4, 0, 7, 0, 2, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 6, 0, 5, 6, 0, 0, 0, 0, 2, 0, 2, 0, 2, 0},
    {0, 8, 0, 2, 0, 2, 3, 0, 2, 0, 0, 4, 0, 0, 0, 0, 5, 0, 4, 5, 0, 0, 5, 0, 2, 0, 1, 0, 2, 0},
    {2, 0, 0, 0, 4, 2, 2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 2, 5, 2, 6, 0, 5, 0, 0, 3, 2, 2, 0, 2, 0},
    {2, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 5, 3, 4, 0, 6, 0, 0, 3, 5, 5, 0, 6, 0},
    {2, 0, 0, 0, 2, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 2, 6, 5, 4, 5, 0, 3, 0, 0, 3, 2, 2, 0, 2, 0},
    {0, 4, 0, 5, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 4, 0, 4, 0, 4, 4, 2, 0, 2, 0, 3, 0, 2, 0, 2, 0},
    {0, 3, 0, 3, 0, 0, 0, 0, 0, 0, 0, 6, 0, 0, 4, 4, 2, 0, 4, 5, 0, 2, 2, 0, 2, 0, 3, 0, 2, 0},
    {4, 0, 0, 0, 4, 2, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 3, 4, 4, 0, 0, 0, 0, 3, 0, 6, 1, 2, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 7, 3, 4, 0, 0, 0, 2, 0, 5, 0, 3, 2, 4, 0},
    {0, 4, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 4, 0, 2, 4, 0, 2, 0, 3, 0, 4, 0},
    {0, 5, 0, 5, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 2, 9, 2, 0, 2, 0, 2, 0, 2, 0, 0, 0},
    {0, 4, 0, 0, 0, 0, 0, 0, 0, 2, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 2, 0, 6, 0, 0, 4},
    {0, 4, 0, 0, 0, 0, 0, 0, 0, 2, 5, 0, 0, 0, 3, 0, 0, 0, 0, 0, 2, 0, 0, 0, 2, 0, 1, 0, 4, 0},
    {0, 7, 0, 4, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 3, 0, 0, 0, 0, 2, 2, 0, 0, 0, 0, 0, 0, 0, 4, 3},
    {2, 0, 2, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 2, 1, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 3, 0, 0, 0, 0, 3, 5, 0, 2, 1, 6, 0},
    {0, 0, 3, 0, 4, 0, 0, 0, 0, 0, 0, 0, 2, 5, 0, 0, 0, 0, 0, 0, 0, 0, 3, 3, 6, 0, 2, 0, 3, 0},
    {0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0, 0, 0, 4, 0, 0, 5, 2, 0, 0, 0, 4, 3},
};
const int kDuneGroup[] = {2, 1, 2, 2, 4, 4, 2, 2, 1, 3, 4, 3, 3, 4, 3, 3, 1, 1, 1, 4};

// The exact permutation p of the one-way contrast of groups g and h of kDune (Euclidean):
// every way of splitting their ten units into two sets of five, the within-groups sum
// of squared distances in whole numbers; an arrangement reaches the observed F when its
// within-groups sum is not larger.
double exactPairP(int g, int h) {
  std::vector<int> units;
  for (int i = 0; i < 20; ++i)
    if (kDuneGroup[i] == g || kDuneGroup[i] == h) units.push_back(i);
  const auto sq = [&](int i, int j) {
    long long s = 0;
    for (std::size_t k = 0; k < kDune[0].size(); ++k) {
      const long long t = kDune[units[i]][k] - kDune[units[j]][k];
      s += t * t;
    }
    return s;
  };
  const auto within = [&](unsigned mask) {
    long long s = 0;
    for (int i = 0; i < 10; ++i)
      for (int j = 0; j < i; ++j)
        if (((mask >> i) & 1u) == ((mask >> j) & 1u)) s += sq(i, j);
    return s;
  };
  unsigned observed = 0;
  for (int i = 0; i < 10; ++i)
    if (kDuneGroup[units[i]] == g) observed |= 1u << i;
  const long long w = within(observed);
  int arrangements = 0, reached = 0;
  for (unsigned mask = 0; mask < 1024u; ++mask) {
    if (std::popcount(mask) != 5) continue;
    ++arrangements;
    reached += within(mask) <= w;
  }
  return static_cast<double>(reached) / arrangements;
}

// With many randomizations every pair's p stands within a few standard errors of its
// exact value, at the data's own unit and at x 0.0005: arrangements that tie the
// observed F exactly are counted (counted as misses, pair 1 vs. 4 was eight standard
// errors low). The main analysis of groups 1 and 4 alone is the same contrast.
TEST(Permanova, PValuesStandWithinTheirErrorOfTheExactEnumeration) {
  const int runs = 99999;
  EXPECT_NEAR(exactPairP(1, 4), 174.0 / 252.0, 1e-12);  // 6 arrangements tie it exactly
  for (double unit : {1.0, 0.0005}) {
    SCOPED_TRACE(unit);
    std::vector<double> values, groups;
    for (int i = 0; i < 20; ++i) {
      for (int v : kDune[static_cast<std::size_t>(i)]) values.push_back(v * unit);
      groups.push_back(kDuneGroup[i]);
    }
    const fw::eng::Matrix x = fwtest::matrixByRows(20, 30, values);
    const fw::eng::Matrix f = factorColumns({groups}, {"Group"});
    PermanovaRun r(design(1, "Group") + randomized(runs, 2026) +
                       Settings{"PerMANOVAPairwise=1", "PerMANOVADistance=3"},
                   &x, &f);
    ASSERT_TRUE(r.ok) << r.error();
    const std::size_t block = r.find("PAIRWISE COMPARISONS for factor Group");
    ASSERT_LT(block + 10, r.out.size());
    for (std::size_t k = 0; k < 6; ++k) {  // the groups first appear as 2, 1, 4, 3
      const std::string& l = r.out[block + 5 + k];
      const int g = static_cast<int>(number(l.substr(0, 5))),
                h = static_cast<int>(number(l.substr(9, 4)));
      const double exact = exactPairP(g, h);
      const double p = number(l.substr(32, 12));
      const double se = std::sqrt(exact * (1 - exact) / runs);
      EXPECT_NEAR(p, exact, 4 * se + 1e-6) << l;
    }
  }
}

// Blocks: contrasts of the grouping factor, each pair analysed as blocks of its two
// groups: t squared equals F of the grouping factor in a blocks run on the pair's rows.
TEST(Permanova, BlocksContrastsAnalyseEachPairAsBlocks) {
  PermanovaRun r(design(5, "Blk", "F3") + Settings{"PerMANOVAPairwise=1"});
  ASSERT_TRUE(r.ok) << r.error();
  const std::size_t block = r.find("PAIRWISE COMPARISONS for factor F3");
  const auto t = pairTs(r, block, 3);
  ASSERT_EQ(t.size(), 3u);
  // Levels 1 and 3 alone, as a blocks design of their own.
  std::vector<double> data, blk, grp;
  for (int i = 0; i < kRefRows; ++i) {
    if (kRefF3[i] == 2) continue;
    for (int s = 0; s < kRefSpecies; ++s) data.push_back(kRefData[i * kRefSpecies + s]);
    blk.push_back(kRefBlk[i]);
    grp.push_back(kRefF3[i]);
  }
  const fw::eng::Matrix m = fwtest::matrixByRows(16, kRefSpecies, data);
  const fw::eng::Matrix f = factorColumns({blk, grp}, {"Blk", "F3"});
  PermanovaRun pair(design(5, "Blk", "F3"), &m, &f);
  ASSERT_TRUE(pair.ok) << pair.error();
  const double fPair = number(anovaTable(pair).at(1).fields.at(2));
  EXPECT_NEAR(t[1] * t[1], fPair, 2 * t[1] * printedTolerance(t[1]) + printedTolerance(fPair));
}

struct ErrorCase {
  const char* name;
  Settings settings;
  fw::eng::Matrix mainM, secondM;
  std::string error;                   // a line of the error file
  std::vector<std::string> resultHas;  // lines of the result file
};

TEST(Permanova, DesignChecksStopWithTheirErrors) {
  const fw::eng::Matrix data12 = lineData(12), data8 = lineData(8), data4 = lineData(4);
  // 11 rows: groups of 5 and 6.
  const fw::eng::Matrix data11 = lineData(11);
  const fw::eng::Matrix unbalanced = factorColumns({{1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2}}, {"G"});
  // 2 blocks x 3 groups, two rows of every group in every block.
  const fw::eng::Matrix twoPerBlock = factorColumns(
      {{1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2}, {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3}}, {"Blk", "G"});
  // 2 blocks x 2 groups: block 1 holds group 1 twice, block 2 group 2 twice.
  const fw::eng::Matrix skewedBlocks = factorColumns({{1, 1, 2, 2}, {1, 1, 2, 2}}, {"Blk", "G"});
  // 2 x 2 of 8 rows, both factors balanced, cells of 3, 1, 1 and 3 rows.
  const fw::eng::Matrix unequalCells =
      factorColumns({{1, 1, 1, 1, 2, 2, 2, 2}, {1, 1, 1, 2, 1, 2, 2, 2}}, {"A", "B"});
  // The same cells by codes that do not count from 1: A 7 and 5, B 9 and 4.
  const fw::eng::Matrix unequalCodedCells =
      factorColumns({{7, 7, 7, 7, 5, 5, 5, 5}, {9, 9, 9, 4, 9, 4, 4, 4}}, {"A", "B"});
  // The same cells by codes that fit I5 exactly and codes that do not fit it.
  const fw::eng::Matrix unequalLongCodedCells =
      factorColumns({{202401, 202401, 202401, 202401, 12345, 12345, 12345, 12345},
                     {-2147483648.0, -2147483648.0, -2147483648.0, 4, -2147483648.0, 4, 4, 4}},
                    {"A", "B"});
  // 2 x 2 of 4 rows: one row a cell.
  const fw::eng::Matrix single = factorColumns({{1, 1, 2, 2}, {1, 2, 1, 2}}, {"A", "B"});
  const fw::eng::Matrix threeByFour = factorColumns({{1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3}}, {"G"});
  const fw::eng::Matrix oneGroup = factorColumns({{4, 4, 4, 4}}, {"G"});
  const fw::eng::Matrix oneItemGroup = factorColumns({{1, 1, 1, 2}}, {"G"});
  // Three groups of 4 identical rows.
  const fw::eng::Matrix noWithin =
      fwtest::matrixByRows(12, 1, {1, 1, 1, 1, 5, 5, 5, 5, 9, 9, 9, 9});

  const std::vector<ErrorCase> cases = {
      {"FactorNotFound",
       design(1, "NOPE"),
       data12,
       threeByFour,
       "Grouping variable does not match names",
       {" Variable not found: NOPE"}},
      {"FactorTwice",
       design(2, "G", "G"),
       data12,
       threeByFour,
       "A factor in the design appears more than once: G",
       {}},
      {"Unbalanced",
       design(1, "G"),
       data11,
       unbalanced,
       "G        has unbalanced group sizes.",
       {"G        has unbalanced group sizes."}},
      {"CodeBeyondTheIntegerRange",
       design(1, "G"),
       data4,
       factorColumns({{1, 1, 1e10, 2}}, {"G"}),
       "Error in group definitions or exclusions\r\nRow 3 (R3) holds the value 10000000000 in the "
       "grouping variable \"G\": a group code is a whole number from -2147483648 to 2147483647.",
       {}},
      {"OneGroup",
       design(1, "G"),
       data4,
       oneGroup,
       "Only one group resulted from the given definition",
       {}},
      {"OneItemGroup",
       design(1, "G"),
       data4,
       oneItemGroup,
       "One or more groups contains only one item.",
       {"Group with identifier =         2  contains only one item.",
        "One or more groups contains only one item."}},
      {"NoReplication", design(2, "A", "B"), data4, single, "No replication within groups.", {}},
      {"TwoPerBlock",
       design(5, "Blk", "G"),
       data12,
       twoPerBlock,
       "Must be one and only one instance of each group in each block.",
       {}},
      {"BlockWithoutAGroup",
       design(5, "Blk", "G"),
       data4,
       skewedBlocks,
       "Must be one and only one instance of each group in each block.",
       {"Factor combination:    1    2         0 = cell size         1 = expected"}},
      {"UnequalCells",
       design(2, "A", "B"),
       data8,
       unequalCells,
       "Unequal cell sizes not permitted.  See result file for details.",
       {"Factor combination:    1    1         3 = cell size         2 = expected",
        "Factor combination:    1    2         1 = cell size         2 = expected",
        "Factor combination:    2    1         1 = cell size         2 = expected",
        "Factor combination:    2    2         3 = cell size         2 = expected",
        "Unequal cell sizes not permitted."}},
      {"UnequalCellsByCode",
       design(2, "A", "B"),
       data8,
       unequalCodedCells,
       "Unequal cell sizes not permitted.  See result file for details.",
       {"Factor combination:    7    9         3 = cell size         2 = expected",
        "Factor combination:    7    4         1 = cell size         2 = expected",
        "Factor combination:    5    9         1 = cell size         2 = expected",
        "Factor combination:    5    4         3 = cell size         2 = expected"}},
      {"UnequalCellsByLongCodes",
       design(2, "A", "B"),
       data8,
       unequalLongCodedCells,
       "Unequal cell sizes not permitted.  See result file for details.",
       {"Factor combination: 202401 -2147483648         3 = cell size         2 = expected",
        "Factor combination: 202401    4         1 = cell size         2 = expected",
        "Factor combination:12345 -2147483648         1 = cell size         2 = expected",
        "Factor combination:12345    4         3 = cell size         2 = expected"}},
      {"NestedCells",
       design(3, "B", "A"),
       data8,
       unequalCells,
       "Unequal cell sizes not permitted.  See result file for details.",
       {"Group identifiers should repeat for nested factors.  For example,"}},
      {"RowsDiffer",
       design(1, "G"),
       data8,
       threeByFour,
       "Second matrix is not compatible with main matrix",
       {}},
      {"NoVariance", design(1, "G"), noWithin, threeByFour, "No variance within groups.", {}},
      {"UnknownDesign",
       design(7, "G"),
       data12,
       threeByFour,
       "The option \"PerMANOVADesign\" is 6, outside its range: a whole number from 0 to 4.",
       {}},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    PermanovaRun r(c.settings, &c.mainM, &c.secondM);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error().find(c.error), std::string::npos) << r.error();
    for (const std::string& l : c.resultHas) {
      EXPECT_TRUE(r.holds(l)) << l;
      // A line of the refusal is said once, not again by the error that closes the report.
      EXPECT_EQ(std::count_if(r.out.begin(), r.out.end(),
                              [&](const std::string& s) {
                                return s.substr(0, s.find_last_not_of(' ') + 1) == l;
                              }),
                1)
          << l;
    }
    EXPECT_FALSE(r.holds("PerMANOVA finished"));
    EXPECT_FALSE(r.holds("Could not find or open input file."));  // the refusal says what is wrong
  }
}

TEST(Permanova, UnbalancedFactorStopsBeforeAnyDistance) {
  const fw::eng::Matrix data = lineData(11);
  const fw::eng::Matrix f = factorColumns({{1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2}}, {"G"});
  PermanovaRun r(design(1, "G"), &data, &f);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.holds("Permutation-based nonparametric MANOVA calculated with method of:"));
  EXPECT_FALSE(r.holds("Distance measure"));
  EXPECT_FALSE(r.holds("Main matrix has:"));
}

// The second matrix is read first; a design that needs a second factor and names none
// stops before either is read.
TEST(Permanova, InputsAreCheckedInOrder) {
  PermanovaRun none(design(1, "G"), true);
  EXPECT_FALSE(none.ok);
  EXPECT_NE(none.error().find("Error reading second matrix."), std::string::npos) << none.error();
  EXPECT_NE(none.error().find("Could not find or open input file."), std::string::npos);

  for (int code : {2, 3, 4, 5}) {
    SCOPED_TRACE(code);
    PermanovaRun blankSecond(design(code, "G", "") + Settings{"PerMANOVAFactor1=G"}, true);
    if (code == 3 || code == 4) blankSecond.set("PerMANOVAFactor2=G").set("PerMANOVAFactor1=");
    blankSecond.go();
    EXPECT_FALSE(blankSecond.ok);
    EXPECT_NE(blankSecond.error().find("Grouping variable does not match names"), std::string::npos)
        << blankSecond.error();
    EXPECT_TRUE(blankSecond.holds("This design needs a second factor, but none was named."));
    EXPECT_NE(blankSecond.error().find(
                  "does not match names\r\nThis design needs a second factor, but none was named."),
              std::string::npos)
        << blankSecond.error();
  }
}

}  // namespace
