// PCA's and CCA's randomization tests on the field's own data at their real size, run
// as the program runs them, against R's permutation p of the same statistics
// (reference/randomization_field.R, 9,999 permutations, output committed beside it):
// the engines draw their own permutations, so each p must lie within four standard
// errors of the difference of two binomial proportions. PCA on dune and varespec by
// correlations and by covariances; CCA on varespec with varechem's first 1 to 14
// variables, dune with dune.env's A1, Moisture and Manure (the numbers of their levels),
// and mite with mite.env's SubsDens and WatrCont, under both hypotheses. The same data at other
// units (the main matrix times 1e-30 and 1e30), with large offsets where single precision holds the
// data as typed, and with non-default report options must give the same p, run by run:
// the statistics do not depend on them.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine_run.h"
#include "field_references.h"
#include "fw_test.h"

namespace {

using namespace fieldref;

#include "reference/randomization_field.inc"

using Table = std::vector<std::vector<double>>;

// The randomized runs of every engine run here.
constexpr int kRuns = 999;

using fwtest::lastNumberUnder;
using fwtest::numberIn;

// A's first `columns` columns (all when 0), each value times `scale` plus `offset`.
fw::eng::Matrix matrixOf(const Table& t, std::size_t columns = 0, double scale = 1,
                         double offset = 0) {
  if (columns == 0) columns = t[0].size();
  std::vector<double> cells;
  for (const auto& row : t)
    for (std::size_t j = 0; j < columns; ++j) cells.push_back(row[j] * scale + offset);
  return fwtest::matrixByRows(static_cast<int>(t.size()), static_cast<int>(columns), cells);
}

// Four standard errors of the difference of two binomial proportions near R's p, with
// the engine's run count and R's (the engine's p is at least 1 / (runs + 1)).
double fourStandardErrors(double reference) {
  const double p = std::max(reference, 1.0 / (kRuns + 1));
  return 4.0 * std::sqrt(p * (1.0 - p) * (1.0 / kRuns + 1.0 / kFieldReferenceRuns));
}

// The species table of a data set and its environmental one.
struct Field {
  Table species, environment;
};
Field field(const std::string& data) {
  if (data == "dune")
    return {fwtest::fieldTable("dune_values"),
            fwtest::fieldTable("dune_env", {"A1", "Moisture", "Manure"})};
  if (data == "mite")
    return {fwtest::fieldTable("mite"), fwtest::fieldTable("mite_env", {"SubsDens", "WatrCont"})};
  return {fwtest::fieldTable("varespec"), fwtest::fieldTable("varechem")};
}

struct CcaP {
  double eigenvalue = 0, correlation = 0;
  bool operator==(const CcaP&) const = default;
};

CcaP ccaP(const fw::eng::Matrix& main, const fw::eng::Matrix& second, int hypothesis,
          const std::function<void(fwtest::EngineRun&)>& more = {}) {
  fwtest::EngineRun run("DIRGRAD");
  run.options.Description = "Field data";
  run.request.expectGraphFiles = true;
  auto& o = run.options;
  o.CcaOptions.CcaRandomizationTest = 1;
  o.CcaOptions.CcaHypothesis = static_cast<std::uint16_t>(hypothesis - 1);
  o.CcaOptions.CcaRandomizationRuns = std::to_string(kRuns + 1);  // the real data counted
  o.CcaRandomOptions.RandomOption = 1;
  o.CcaRandomOptions.Seed = "5";
  if (more) more(run);
  run.main(main);
  run.second(second);
  if (!run.run()) {
    ADD_FAILURE() << run.error();
    return {};
  }
  return {lastNumberUnder(run.result(), "  Axis     Eigenvalue", 2),
          lastNumberUnder(run.result(), "  Axis   Spp-Envt Corr.", 2)};
}

// Every case, or every k-th where FW_CASE_STRIDE asks for fewer (the sanitizers' build).
bool caseRuns(std::size_t index) {
  const char* stride = std::getenv("FW_CASE_STRIDE");
  const long k = stride ? std::strtol(stride, nullptr, 10) : 1;
  return k <= 1 || index % static_cast<std::size_t>(k) == 0;
}

TEST(RandomizationField, CcaPIsRsOnTheFieldsDataWithAnyNumberOfVariables) {
  for (std::size_t i = 0; i < std::size(kFieldCca); ++i) {
    if (!caseRuns(i)) continue;
    const FieldCca& c = kFieldCca[i];
    SCOPED_TRACE(std::string(c.data) + ", hypothesis " + std::to_string(c.hypothesis) + ", " +
                 std::to_string(c.q) + " variables");
    const Field f = field(c.data);
    const CcaP p = ccaP(matrixOf(f.species), matrixOf(f.environment, c.q), c.hypothesis);
    EXPECT_NEAR(p.eigenvalue, c.p[0], fourStandardErrors(c.p[0]));
    EXPECT_NEAR(p.correlation, c.p[1], fourStandardErrors(c.p[1]));
  }
}

// varespec with all 14 variables: the main matrix at 1e-30 and 1e30 of its unit, the
// variables offset by 1e4 (their decimals still held: 10519.4, 10000.3), and the
// report's options other than the defaults (Hill's scaling, the rows optimized, the WA
// scores graphed, the correlation matrices listed) leave every run as it was.
TEST(RandomizationField, CcaPIsTheSameAtEveryUnitOffsetAndReportOption) {
  const Field f = field("varespec");
  for (int hypothesis : {1, 2}) {
    SCOPED_TRACE(hypothesis);
    const CcaP given = ccaP(matrixOf(f.species), matrixOf(f.environment), hypothesis);
    for (double scale : {1e-30, 1e30}) {
      SCOPED_TRACE(scale);
      EXPECT_EQ(ccaP(matrixOf(f.species, 0, scale), matrixOf(f.environment), hypothesis), given);
    }
    EXPECT_EQ(ccaP(matrixOf(f.species), matrixOf(f.environment, 0, 1, 1e4), hypothesis), given);
    EXPECT_EQ(ccaP(matrixOf(f.species), matrixOf(f.environment, 0, 1e30), hypothesis), given);
    EXPECT_EQ(ccaP(matrixOf(f.species), matrixOf(f.environment), hypothesis,
                   [](fwtest::EngineRun& run) {
                     auto& o = run.options.CcaOptions;
                     o.CcaScaledBy = 1;
                     o.CcaScalingScores = 1;
                     o.CcaScoreGraph = 1;
                     o.CcaCorr = 1;
                   }),
              given);
  }
}

// The p column of PCA's randomization table, axis by axis.
std::vector<double> pcaP(const fw::eng::Matrix& x, bool correlation) {
  fwtest::EngineRun run("PRINAX");
  run.options.Description = "Field data";
  auto& o = run.options;
  o.PcaOptions.PCAOption = correlation ? 0 : 1;
  o.PcaOptions.PCARandomizationTest = 1;
  o.PcaOptions.PcaRandomizationRuns = std::to_string(kRuns);
  o.PcaRandomOptions.RandomOption = 1;
  o.PcaRandomOptions.Seed = "5";
  run.main(x);
  if (!run.run()) {
    ADD_FAILURE() << run.error();
    return {};
  }
  std::vector<double> p;
  const auto ls = fwtest::lines(run.result());
  for (std::size_t i = 0; i < ls.size(); ++i) {
    if (ls[i].rfind("Axis  real data", 0) != 0) continue;
    for (std::size_t k = i + 1; k < ls.size() && !ls[k].empty() && ls[k][0] != '-'; ++k)
      p.push_back(ls[k].size() > 60 ? numberIn(ls[k].substr(60, 10)) : std::nan(""));
  }
  return p;
}

TEST(RandomizationField, PcaPIsRsOnTheFieldsDataByCorrelationsAndCovariances) {
  for (const FieldPca& c : kFieldPca) {
    SCOPED_TRACE(std::string(c.data) + (c.correlation ? ", correlations" : ", covariances"));
    const std::vector<double> p = pcaP(matrixOf(field(c.data).species), c.correlation);
    ASSERT_EQ(p.size(), 10u);
    for (std::size_t k = 0; k < 10; ++k)
      EXPECT_NEAR(p[k], c.p[k], fourStandardErrors(c.p[k])) << "axis " << k + 1;
  }
}

// varespec at other units and offset by 1e4 (its two decimals still held: 10011.13),
// which centring removes: correlations at 1e-30 and 1e30, covariances at 1e-15 and 1e15
// (whose eigenvalues, the squares of the data, single precision then still holds).
TEST(RandomizationField, PcaPIsTheSameAtEveryUnitAndOffset) {
  const Table species = field("varespec").species;
  for (bool correlation : {true, false}) {
    SCOPED_TRACE(correlation);
    const std::vector<double> given = pcaP(matrixOf(species), correlation);
    for (double scale :
         correlation ? std::vector<double>{1e-30, 1e30} : std::vector<double>{1e-15, 1e15}) {
      SCOPED_TRACE(scale);
      EXPECT_EQ(pcaP(matrixOf(species, 0, scale), correlation), given);
    }
    EXPECT_EQ(pcaP(matrixOf(species, 0, 1, 1e4), correlation), given);
  }
}

}  // namespace
