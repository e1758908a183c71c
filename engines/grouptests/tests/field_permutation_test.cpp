// The Mantel test, indicator values and PERMANOVA run the way the program runs them on
// the field's data sets, each p held within four standard errors of R's permutation p
// for the same statistic and the same permutations (reference/field_permutation_reference.R),
// with non-default measures and designs; and the same runs at other units and with a
// large offset give the same p, arrangement for arrangement.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine_run.h"
#include "field_data.h"
#include "fw_test.h"

namespace {

struct FieldP {
  const char* label;
  double p;          // R's p, (1 + permutations reaching the observed) / (1 + permutations)
  int permutations;  // R's
};
#include "reference/field_permutation_reference.inc"

using fieldtest::Table;

// Randomized runs of every engine run here.
constexpr int kRuns = 999;

using fwtest::lastNumberOf;
using fwtest::numberIn;

// The last number of each line from `below` lines under the first line starting with
// `head` up to the next line of dashes.
std::vector<double> column(const std::string& text, std::string_view head, std::size_t below) {
  const auto ls = fwtest::lines(text);
  std::vector<double> out;
  for (std::size_t i = 0; i < ls.size(); ++i) {
    if (ls[i].rfind(head, 0) != 0) continue;
    for (std::size_t k = i + below; k < ls.size() && !ls[k].empty() && ls[k][0] != '-'; ++k)
      out.push_back(lastNumberOf(ls[k]));
    break;
  }
  return out;
}

// The engine's p for R runs against R's p: the engine's expectation is (1 + R q) / (1 + R)
// with q the share of permutations reaching the observed value, which R's p estimates; the
// spread is the binomial one of both counts.
void expectWithinFourSe(double engineP, const FieldP& r) {
  SCOPED_TRACE(r.label);
  const double n = r.permutations, runs = kRuns;
  const double q = std::max(0.0, (r.p * (n + 1) - 1) / n);
  const double qv = std::min(std::max(q, 1 / n), 1 - 1 / n);
  const double expected = (1 + runs * q) / (1 + runs);
  const double se = std::sqrt(runs * qv * (1 - qv) / ((1 + runs) * (1 + runs)) +
                              (runs / (1 + runs)) * (runs / (1 + runs)) * qv * (1 - qv) / n);
  EXPECT_NEAR(engineP, expected, 4 * se) << "R's p " << r.p;
}

fw::eng::Matrix matrixOf(const Table& t, double scale = 1.0, double offset = 0.0,
                         std::vector<std::string> names = {}) {
  std::vector<double> v;
  for (double x : t.cells) v.push_back(x * scale + offset);
  if (names.empty()) names = t.names;
  for (std::string& name : names) name = name.substr(0, 8);  // a worksheet's names
  return fwtest::matrixByRows(t.rows, t.cols, v, {}, names);
}

// ---- Mantel ------------------------------------------------------------------------

struct MantelCase {
  std::string main;
  int mainMeasure;  // the dialog's codes: 0 Sorensen, 1 relative Sorensen, 2 Jaccard, 3 Euclidean
  std::string env;
  std::vector<std::string> variables;  // all when empty
};
// In the order of kFieldMantel.
const MantelCase kMantelCases[] = {
    {"dune", 0, "dune_env", {"A1", "Moisture", "Manure"}},
    {"varespec", 0, "varechem", {}},
    {"varespec", 2, "varechem", {}},
    {"varespec", 1, "varechem", {"N", "P", "K"}},
    {"mite", 0, "mite_env", {"SubsDens", "WatrCont"}},
    {"mite", 3, "mite_env", {"SubsDens", "WatrCont"}},
    // r = -0.028: p is the lower tail's (0.40), the upper tail's would be 0.60.
    {"varespec", 0, "varechem", {"pH"}},
};

struct MantelP {
  double p;
  std::string counts;  // the three counts of the report
};
MantelP runMantel(const MantelCase& c, double mainScale, double envScale, double envOffset) {
  const Table main = fieldtest::species(c.main);
  Table env = fieldtest::environment(c.env);
  if (!c.variables.empty()) env = env.select(c.variables);
  fwtest::EngineRun run("MATCORR");
  run.set({"Description=Mantel test on the field's data", "MantelMainMatrix=0",
           "MantelSecondMatrix=0", "MainMantelDistance=" + std::to_string(c.mainMeasure),
           "SecondMantelDistance=3", "MantelListFirst=0", "MantelListSecond=0", "WriteMantelList=0",
           "MantelRandomizationTest=1", "MantelRandomizationRuns=" + std::to_string(kRuns),
           "MantelRandomOption=1", "MantelRandomSeeds=1917"});
  run.main(matrixOf(main, mainScale));
  run.second(matrixOf(env, envScale, envOffset));
  if (!run.run()) {
    ADD_FAILURE() << run.error();
    return {std::nan(""), ""};
  }
  const std::string text = run.result();
  MantelP out{std::nan(""), ""};
  for (const std::string& l : fwtest::lines(text)) {
    if (l.find(" = p (type I error)") != std::string::npos) out.p = numberIn(l);
    if (l.find(" = Number of runs with Z") != std::string::npos) out.counts += l + "\n";
  }
  return out;
}

TEST(FieldPermutation, MantelEqualsVeganMantel) {
  static_assert(std::size(kMantelCases) == std::size(kFieldMantel));
  for (std::size_t k = 0; k < std::size(kMantelCases); ++k)
    expectWithinFourSe(runMantel(kMantelCases[k], 1, 1, 0).p, kFieldMantel[k]);
}

// varespec's Sorensen distances do not change with the unit; varechem's Euclidean ones
// scale with it, and do not change with 1e6 added to every value (one decimal each, which
// single precision still holds there): the same relabellings reach the observed Z.
TEST(FieldPermutation, MantelCountsTheSameRunsAtEveryUnitAndOffset) {
  const MantelCase& c = kMantelCases[1];
  const MantelP base = runMantel(c, 1, 1, 0);
  for (const auto& [mainScale, envScale, offset] : {std::tuple{1e-30, 1.0, 0.0},
                                                    {1e30, 1.0, 0.0},
                                                    {1.0, 1e-15, 0.0},
                                                    {1.0, 1e15, 0.0},
                                                    {1.0, 1.0, 1e6}}) {
    SCOPED_TRACE(std::to_string(mainScale) + " " + std::to_string(envScale) + " " +
                 std::to_string(offset));
    const MantelP other = runMantel(c, mainScale, envScale, offset);
    EXPECT_EQ(other.counts, base.counts);
    EXPECT_EQ(other.p, base.p);
  }
}

// ---- Indicator values -------------------------------------------------------------

struct IndicatorCase {
  std::string main, env, factor;
};
const IndicatorCase kIndicatorCases[] = {{"dune", "dune_env", "Management"},
                                         {"mite", "mite_env", "Topo"},
                                         {"mite", "mite_env", "Shrub"}};

std::vector<double> runIndicator(const IndicatorCase& c, double scale) {
  const Table main = fieldtest::species(c.main);
  const Table env = fieldtest::environment(c.env).select({c.factor});
  fwtest::EngineRun run("FIDELITY");
  run.set({"Description=Indicator values on the field's data", "MRPPGroupingMatrix=1",
           "MRPPVarName=" + c.factor.substr(0, 8), "MRPPExclude=0", "IndicatorRandomizationTest=1",
           "IndicatorRandomizationRuns=" + std::to_string(kRuns + 1), "IndicatorRandomOption=1",
           "IndicatorRandomSeeds=2024"});
  run.main(matrixOf(main, scale));
  run.second(matrixOf(env));
  if (!run.run()) {
    ADD_FAILURE() << run.error();
    return {};
  }
  return column(run.result(), "------------- --------", 1);
}

TEST(FieldPermutation, IndicatorValuesEqualThePublishedFormulasPermutations) {
  std::size_t at = 0;
  for (const IndicatorCase& c : kIndicatorCases) {
    SCOPED_TRACE(c.main + " by " + c.factor);
    const std::vector<double> p = runIndicator(c, 1.0);
    ASSERT_EQ(p.size(), static_cast<std::size_t>(fieldtest::species(c.main).cols));
    for (std::size_t j = 0; j < p.size(); ++j) {
      const FieldP& r = kFieldIndicator[at + j];
      ASSERT_EQ(std::string(r.label),
                c.main + " by " + c.factor + ", species " + std::to_string(j + 1));
      expectWithinFourSe(p[j], r);
    }
    at += p.size();
  }
  EXPECT_EQ(at, std::size(kFieldIndicator));
}

TEST(FieldPermutation, IndicatorValuesCountTheSameRunsAtEveryUnit) {
  const std::vector<double> base = runIndicator(kIndicatorCases[0], 1.0);
  for (const double scale : {1e-30, 1e30, 0.0005}) {
    SCOPED_TRACE(scale);
    EXPECT_EQ(runIndicator(kIndicatorCases[0], scale), base);
  }
}

// ---- PERMANOVA ----------------------------------------------------------------------

// The first `k` rows of every cell of the levels given for each factor, in row order, as
// the reference script takes them: the engine takes balanced designs only.
std::vector<int> balanced(const Table& env, const std::vector<std::string>& factors,
                          const std::vector<std::vector<int>>& levels, int k) {
  std::vector<std::vector<double>> cols;
  for (const std::string& f : factors) cols.push_back(env.column(f));
  std::vector<bool> keep(static_cast<std::size_t>(env.rows), false);
  std::vector<std::size_t> at(factors.size(), 0);
  while (true) {
    int found = 0;
    for (int i = 0; i < env.rows && found < k; ++i) {
      bool in = true;
      for (std::size_t f = 0; f < factors.size(); ++f)
        in = in && cols[f][static_cast<std::size_t>(i)] == levels[f][at[f]];
      if (in) {
        keep[static_cast<std::size_t>(i)] = true;
        ++found;
      }
    }
    EXPECT_EQ(found, k);
    std::size_t f = 0;
    while (f < at.size() && ++at[f] == levels[f].size()) at[f++] = 0;
    if (f == at.size()) break;
  }
  std::vector<int> rows;
  for (int i = 0; i < env.rows; ++i)
    if (keep[static_cast<std::size_t>(i)]) rows.push_back(i);
  return rows;
}

struct PermanovaCase {
  std::string main, env;
  int design, measure;  // the dialog's codes (design 1 one-way .. 5 blocks; measure as MATCORR's)
  std::string factor1, factor2;
  std::vector<std::string> factors;  // of the cells, with their levels and rows a cell
  std::vector<std::vector<int>> levels;
  int perCell;
  std::vector<int> terms;  // the rows of the statistics table, in the order of R's cases
};
const PermanovaCase kPermanovaCases[] = {
    {"dune", "dune_env", 1, 0, "Management", "", {"Management"}, {{1, 2, 3, 4}}, 3, {0}},
    {"dune", "dune_env", 1, 0, "Use", "", {"Use"}, {{1, 2, 3}}, 5, {0}},
    {"dune", "dune_env", 1, 3, "Moisture", "", {"Moisture"}, {{1, 2, 3, 4}}, 2, {0}},
    {"mite", "mite_env", 1, 0, "Topo", "", {"Topo"}, {{1, 2}}, 26, {0}},
    {"mite", "mite_env", 1, 2, "Shrub", "", {"Shrub"}, {{1, 2, 3}}, 19, {0}},
    {"mite", "mite_env", 1, 0, "Substrate", "", {"Substrate"}, {{1, 2, 7}}, 11, {0}},
    {"dune",
     "dune_env",
     2,
     0,
     "Moisture",
     "Use",
     {"Moisture", "Use"},
     {{1, 4}, {1, 2}},
     2,
     {0, 1, 2}},
    {"mite", "mite_env", 2, 0, "Topo", "Shrub", {"Topo", "Shrub"}, {{1, 2}, {2, 3}}, 11, {0, 1, 2}},
    {"dune",
     "dune_env",
     5,
     0,
     "Management",
     "Use",
     {"Management", "Use"},
     {{1, 2, 3}, {1, 2, 3}},
     1,
     {1, 0}},
    {"mite",
     "mite_env",
     5,
     0,
     "Substrate",
     "Topo",
     {"Substrate", "Topo"},
     {{1, 2, 5, 7}, {1, 2}},
     1,
     {1, 0}},
    {"mite", "mite_env", 3, 0, "Shrub", "Topo", {"Topo", "Shrub"}, {{1, 2}, {2, 3}}, 11, {1, 0}},
};

std::vector<double> runPermanova(const PermanovaCase& c, double scale) {
  const std::vector<int> rows =
      balanced(fieldtest::environment(c.env), c.factors, c.levels, c.perCell);
  const Table main = fieldtest::species(c.main).rowsOf(rows);
  std::vector<std::string> names = {c.factor1};
  if (!c.factor2.empty()) names.push_back(c.factor2);
  const Table env = fieldtest::environment(c.env).select(names).rowsOf(rows);
  fwtest::EngineRun run("PERMANOVA");
  run.set({"Description=PERMANOVA on the field's data",
           "PerMANOVADesign=" + std::to_string(c.design - 1),
           "PerMANOVADistance=" + std::to_string(c.measure),
           "PerMANOVAFactor1=" + c.factor1.substr(0, 8),
           "PerMANOVAFactor2=" + c.factor2.substr(0, 8), "PerMANOVAPairwise=0",
           "PerMANOVARandomizationTest=1", "PerMANOVARandomizationRuns=" + std::to_string(kRuns),
           "PerMANOVARandomOption=1", "PerMANOVARandomSeeds=3141"});
  run.main(matrixOf(main, scale));
  run.second(matrixOf(env));
  if (!run.run()) {
    ADD_FAILURE() << run.error();
    return {};
  }
  return column(run.result(), " Source        Observed", 2);
}

TEST(FieldPermutation, PermanovaEqualsAdonis2) {
  std::size_t at = 0;
  for (const PermanovaCase& c : kPermanovaCases) {
    SCOPED_TRACE(c.main + " design " + std::to_string(c.design) + " " + c.factor1 + " " +
                 c.factor2);
    const std::vector<double> p = runPermanova(c, 1.0);
    ASSERT_GE(p.size(), c.terms.size());
    for (int t : c.terms) {
      ASSERT_LT(at, std::size(kFieldPermanova));
      expectWithinFourSe(p[static_cast<std::size_t>(t)], kFieldPermanova[at++]);
    }
  }
  EXPECT_EQ(at, std::size(kFieldPermanova));
}

// Sorensen's squared distances do not change with the unit, Euclidean's scale with it
// (to 1e-15 and 1e15, where their squares still hold in single precision).
TEST(FieldPermutation, PermanovaCountsTheSameRunsAtEveryUnit) {
  for (const std::size_t k : {std::size_t{2}, std::size_t{7}}) {
    const PermanovaCase& c = kPermanovaCases[k];
    const std::vector<double> base = runPermanova(c, 1.0);
    for (const double scale : {1e-15, 1e15, 0.0005}) {
      SCOPED_TRACE(std::to_string(k) + " " + std::to_string(scale));
      EXPECT_EQ(runPermanova(c, scale), base);
    }
  }
}

}  // namespace
