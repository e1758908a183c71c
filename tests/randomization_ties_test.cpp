// Every randomization test of the engines (the list fw::eng::kRandomizationTests) run
// the way the program runs it on small integer data whose arrangements tie the observed
// statistic in exact arithmetic, at the data's own unit, times 0.0005 (where the data's
// decimals no longer hold exactly in single precision) and at 1e-30 and 1e30 (1e-15 and
// 1e15 where the squares of the data must hold in single precision). Each p
// must have the expectation that an enumeration of every arrangement in integers and
// fractions gives (randomization/ties_enumeration.py): (1 + R q) / (1 + R) for R
// randomized runs, q the share of the arrangements as extreme as the observed one or
// more, ties counted. A test that counts tied arrangements as misses falls far below.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine_run.h"
#include "fenwix/engine/randomization_tests.h"
#include "fw_test.h"

namespace {

#include "randomization/ties_enumeration.inc"
#include "randomization/ties_near_enumeration.inc"
// Three units by three species, row by row.
constexpr double kScalerUnits[] = {1, 0, 2, 0, 3, 1, 2, 2, 0};

// A number at the start of `field` (blanks before it skipped), "." whatever the locale;
// NaN when there is none.
using fwtest::lastNumberUnder;
using fwtest::numberIn;

// The line that holds `label`, "" when none does.
std::string lineWith(const std::string& text, std::string_view label) {
  for (const std::string& l : fwtest::lines(text))
    if (l.find(label) != std::string::npos) return l;
  return {};
}

// One column of values, times `scale`, as an n by 1 matrix (or n by 2 with the first
// column given).
fw::eng::Matrix column(std::span<const double> v, double scale, std::vector<double> first = {},
                       const std::vector<std::string>& names = {}) {
  std::vector<double> cells;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (!first.empty()) cells.push_back(first[i]);
    cells.push_back(v[i] * scale);
  }
  return fwtest::matrixByRows(static_cast<int>(v.size()), first.empty() ? 1 : 2, cells, {}, names);
}

// The share q of the arrangements as extreme as the observed one or more.
struct Share {
  std::string what;
  double q;
};
double share(int reached, int arrangements) { return static_cast<double>(reached) / arrangements; }

using PValues = std::function<std::vector<double>(const std::string& result)>;

// The p of the number that ends the line `below` lines under the first line that
// starts with `head`, or that starts the line holding `label`.
PValues pUnder(std::string head, std::size_t below) {
  return [head, below](const std::string& result) {
    return std::vector<double>{lastNumberUnder(result, head, below)};
  };
}
PValues pBefore(std::string label) {
  return [label](const std::string& result) {
    return std::vector<double>{numberIn(lineWith(result, label))};
  };
}

// Most tests draw this many randomized runs.
constexpr int kRuns = 20000;
const std::string kRunsText = std::to_string(kRuns);

struct Fixture {
  int randomized;  // randomized runs
  std::vector<Share> shares;
  std::vector<std::string> options;
  // The data, times `scale`, and any settings that are not options of the file.
  std::function<void(fwtest::EngineRun&, double scale)> data;
  PValues pValues;  // one per share
  // The data's own unit, one where its decimals no longer hold exactly in single
  // precision, and the extremes.
  std::vector<double> scales = {1.0, 0.0005, 1e-30, 1e30};
};

Fixture fixtureOf(std::string_view engine) {
  if (engine == "MATCORR") {
    // Points on a line, their distances computed from the data (Euclidean).
    return {
        kRuns,
        {{"Z", share(kMantelReached, kMantelArrangements)}},
        {"MantelMainMatrix=0", "MantelSecondMatrix=0", "MainMantelDistance=3",
         "SecondMantelDistance=3", "MantelListFirst=0", "MantelListSecond=0", "WriteMantelList=0",
         "MantelRandomizationTest=1", "MantelRandomizationRuns=" + kRunsText,
         "MantelRandomOption=1", "MantelRandomSeeds=2718"},
        [](fwtest::EngineRun& run, double scale) {
          run.main(column(kMantelX, scale));
          run.second(column(kMantelY, scale));
        },
        pBefore(" = p (type I error)")};
  }
  if (engine == "FIDELITY") {
    // Nine units in three groups of three; the observed run is one of the R runs.
    return {
        kRuns - 1,
        {{"largest indicator value", share(kIndicatorReached, kIndicatorArrangements)}},
        {"MRPPGroupingMatrix=0", "MRPPVarName=Group", "MRPPExclude=0",
         "IndicatorRandomizationTest=1", "IndicatorRandomizationRuns=" + kRunsText,
         "IndicatorRandomOption=1", "IndicatorRandomSeeds=4321"},
        [](fwtest::EngineRun& run, double scale) {
          run.main(column(kIndicatorValues, scale, {1, 1, 1, 2, 2, 2, 3, 3, 3}, {"Group", "Sp"}));
        },
        pUnder("------------- --------", 1)};
  }
  if (engine == "PERMANOVA") {
    // Six units on two columns in three groups of two, Euclidean distances, one-way,
    // with the contrasts of the pairs of groups.
    std::vector<Share> shares;
    for (const char* what : {"pseudo-F", "pair 1 vs. 2", "pair 1 vs. 3", "pair 2 vs. 3"}) {
      const std::size_t k = shares.size();
      shares.push_back({what, share(kPermanovaReached[k], kPermanovaArrangements[k])});
    }
    return {kRuns,
            shares,
            {"PerMANOVADesign=0", "PerMANOVADistance=3", "PerMANOVAFactor1=Group",
             "PerMANOVAPairwise=1", "PerMANOVARandomizationTest=1",
             "PerMANOVARandomizationRuns=" + kRunsText, "PerMANOVARandomOption=1",
             "PerMANOVARandomSeeds=1001"},
            [](fwtest::EngineRun& run, double scale) {
              std::vector<double> y;
              for (double v : kPermanovaMain) y.push_back(v * scale);
              run.main(fwtest::matrixByRows(6, 2, y));
              run.second(column(kPermanovaGroups, 1.0, {}, {"Group"}));
            },
            [](const std::string& result) {
              std::vector<double> p = {lastNumberUnder(result, " Source        Observed", 2)};
              for (std::size_t below = 2; below <= 4; ++below)
                p.push_back(lastNumberUnder(result, "Level vs. Level", below));
              return p;
            },
            // Squared distances are held in single precision: the extremes are those
            // whose squares it holds.
            {1.0, 0.0005, 1e6, 1e-15, 1e15}};
  }
  if (engine == "PRINAX") {
    // Two columns, correlation matrix.
    return {kRuns,
            {{"axis 1", share(kPcaReached[0], kPcaArrangements)},
             {"axis 2", share(kPcaReached[1], kPcaArrangements)}},
            {"PCAOption=0", "PCARandomizationTest=1", "PcaRandomizationRuns=" + kRunsText,
             "PcaRandomOption=1", "PcaRandomSeeds=90"},
            [](fwtest::EngineRun& run, double scale) {
              std::vector<double> x;
              for (double v : kPcaX) x.push_back(v * scale);
              run.main(column(kPcaY, scale, x));
            },
            [](const std::string& result) {
              const auto ls = fwtest::lines(result);
              std::vector<double> p;
              for (std::size_t i = 0; i < ls.size(); ++i) {
                if (ls[i].rfind("Axis  real data", 0) != 0) continue;
                for (std::size_t k = i + 1; k < ls.size() && !ls[k].empty() && ls[k][0] != '-'; ++k)
                  p.push_back(ls[k].size() > 60 ? numberIn(ls[k].substr(60, 10)) : std::nan(""));
              }
              return p;
            }};
  }
  if (engine == "DIRGRAD") {
    // Six units, three species, one environmental variable whose rows are shuffled.
    return {
        kRuns,
        {{"eigenvalue of axis 1", share(kCcaReached[0], kCcaArrangements)},
         {"species-environment correlation of axis 1", share(kCcaReached[1], kCcaArrangements)}},
        {"CcaRandomizationTest=1", "CcaHypothesis=0", "CcaRandomizationRuns=" + kRunsText,
         "CcaRandomOption=1", "CcaRandomSeeds=77"},
        [](fwtest::EngineRun& run, double scale) {
          run.request.expectGraphFiles = true;
          std::vector<double> y;
          for (double v : kCcaMain) y.push_back(v * scale);
          run.main(fwtest::matrixByRows(6, 3, y));
          run.second(column(kCcaZ, scale, {}, {"Env"}));
        },
        [](const std::string& result) {
          return std::vector<double>{lastNumberUnder(result, "  Axis     Eigenvalue", 2),
                                     lastNumberUnder(result, "  Axis   Spp-Envt Corr.", 2)};
        }};
  }
  if (engine == "SCALER") {
    // A stress is where an iteration from a random start stops; two runs tie where both
    // reach a perfect fit, a stress that is zero within the run's rounding. Any three
    // units take a perfect fit in 2 dimensions, and with a stability criterion of 0 every
    // run iterates until it reaches it, so every randomized run ties the real one.
    constexpr int runs = 20;
    return {runs,
            {{"stress of 2 dimensions", 1.0}},
            {},
            [](fwtest::EngineRun& run, double scale) {
              const fw::model::AnalysisOptions o = fwtest::nmsOptions();
              run.options.NmsRandomOptions = o.NmsRandomOptions;
              auto& n = run.options.NmsOptions = o.NmsOptions;
              // Euclidean in 2 dimensions from 5 real starts; the stress and graph
              // choices as a fresh start leaves them.
              n.NmsDistance = 3;
              n.Axes = "2";
              n.NmsRandomizationRuns = std::to_string(runs);
              n.NMSRealRuns = "5";
              n.NMSStable = "0";
              n.MaxIterations = "500";
              n.NMSStress = 1;
              n.NMSGraphCol = 0;
              std::vector<double> units;
              for (double v : kScalerUnits) units.push_back(v * scale);
              run.main(fwtest::matrixByRows(3, 3, units));
            },
            pUnder("Axes  Minimum", 3)};
  }
  if (engine == "NESTEDNESS") {
    // Presences of three species in five units; 9999 null matrices, the seed from the
    // clock (fixed in the test).
    return {9999,
            {{"discrepancy", kNestedAtMost}},
            {},
            [](fwtest::EngineRun& run, double scale) {
              std::vector<double> m;
              for (double v : kNestedMain) m.push_back(v * 3 * scale);
              run.main(fwtest::matrixByRows(5, 3, m));
            },
            pBefore(" = p, as proportion of randomizations")};
  }
  return {};
}

// A square matrix of n by n values, times `scale`, with `offset` added off the diagonal.
fw::eng::Matrix square(std::span<const double> v, int n, double scale, double offset = 0) {
  std::vector<double> cells;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      cells.push_back(v[static_cast<std::size_t>(i * n + j)] * scale + (i == j ? 0.0 : offset));
  return fwtest::matrixByRows(n, n, cells);
}

// Data whose arrangements either tie the observed statistic exactly or fall short of
// it (or pass it) by a few millionths: a test that counts values that really differ as
// ties comes out far above the exact share. The units are those at which every datum
// is typed as a decimal that single precision holds as itself, or as the shortest
// decimal of the single it is read as: the data's own, a scale of small decimals,
// and 1e6 (1e-6 and 1e6 where a 1e6 stands beside small whole numbers).
std::vector<Fixture> nearFixturesOf(std::string_view engine) {
  const std::vector<double> decimals = {1.0, 0.0005, 1e6}, wide = {1.0, 1e-6, 1e6};
  if (engine == "MATCORR") {
    // Two distance matrices as given; then the second with 1e6 added off its diagonal,
    // which adds the same amount to Z under every relabelling (r unchanged).
    const std::vector<std::string> options = {"MantelMainMatrix=1",
                                              "MantelSecondMatrix=1",
                                              "MantelListFirst=0",
                                              "MantelListSecond=0",
                                              "WriteMantelList=0",
                                              "MantelRandomizationTest=1",
                                              "MantelRandomizationRuns=" + kRunsText,
                                              "MantelRandomOption=1",
                                              "MantelRandomSeeds=2718"};
    static_assert(kMantelPositive, "r >= 0: the test counts Z at least the observed");
    auto data = [](double offset) {
      return [offset](fwtest::EngineRun& run, double scale) {
        run.main(square(kMantelFirst, 6, scale));
        run.second(square(kMantelSecond, 6, scale, offset * scale));
      };
    };
    return {{kRuns,
             {{"Z", share(kMantelGivenReached, kMantelRelabellings)}},
             options,
             data(0),
             pBefore(" = p (type I error)"),
             decimals},
            {kRuns,
             {{"Z, second matrix + 1e6", share(kMantelOffsetReached, kMantelRelabellings)}},
             options,
             data(1e6),
             pBefore(" = p (type I error)"),
             wide}};
  }
  if (engine == "PERMANOVA") {
    // Groups far apart, whose sums of squares within are some 2e-6 of the total: only the
    // observed partition reaches its ratio, at every unit (a window taken from the size of
    // the sums of squares counts every arrangement).
    return {{kRuns,
             {{"pseudo-F of groups far apart",
               share(kPermanovaSeparatedReached, kPermanovaSeparatedArrangements)}},
             {"PerMANOVADesign=0", "PerMANOVADistance=3", "PerMANOVAFactor1=Group",
              "PerMANOVAPairwise=0", "PerMANOVARandomizationTest=1",
              "PerMANOVARandomizationRuns=" + kRunsText, "PerMANOVARandomOption=1",
              "PerMANOVARandomSeeds=515"},
             [](fwtest::EngineRun& run, double scale) {
               std::vector<double> y;
               for (double v : kPermanovaSeparated) y.push_back(v * scale);
               run.main(fwtest::matrixByRows(6, 2, y));
               run.second(column(kPermanovaSeparatedGroups, 1.0, {}, {"Group"}));
             },
             [](const std::string& result) {
               return std::vector<double>{lastNumberUnder(result, " Source        Observed", 2)};
             },
             {1.0, 0.0005, 1e6, 1e-15, 1e15}}};
  }
  if (engine == "FIDELITY") {
    return {
        {kRuns - 1,
         {{"largest indicator value of 1e6 + k",
           share(kIndicatorNearReached, kIndicatorNearArrangements)}},
         {"MRPPGroupingMatrix=0", "MRPPVarName=Group", "MRPPExclude=0",
          "IndicatorRandomizationTest=1", "IndicatorRandomizationRuns=" + kRunsText,
          "IndicatorRandomOption=1", "IndicatorRandomSeeds=4321"},
         [](fwtest::EngineRun& run, double scale) {
           run.main(column(kIndicatorNear, scale, {1, 1, 1, 2, 2, 2, 3, 3, 3}, {"Group", "Sp"}));
         },
         pUnder("------------- --------", 1),
         wide}};
  }
  if (engine == "PRINAX") {
    // Covariances of three columns of whole numbers.
    std::vector<Share> shares;
    for (int k = 0; k < 3; ++k)
      shares.push_back(
          {"axis " + std::to_string(k + 1), share(kCovarianceReached[k], kCovarianceArrangements)});
    Fixture f = fixtureOf("PRINAX");
    f.shares = shares;
    f.options = {"PCAOption=1", "PCARandomizationTest=1", "PcaRandomizationRuns=" + kRunsText,
                 "PcaRandomOption=1", "PcaRandomSeeds=90"};
    f.data = [](fwtest::EngineRun& run, double scale) {
      std::vector<double> x;
      for (double v : kCovarianceMain) x.push_back(v * scale);
      run.main(fwtest::matrixByRows(6, 3, x));
    };
    f.scales = decimals;
    return {f};
  }
  if (engine == "DIRGRAD") {
    Fixture f = fixtureOf("DIRGRAD");
    f.shares = {{"eigenvalue of axis 1", share(kCcaNearReached[0], kCcaNearArrangements)},
                {"species-environment correlation of axis 1",
                 share(kCcaNearReached[1], kCcaNearArrangements)}};
    f.data = [](fwtest::EngineRun& run, double scale) {
      run.request.expectGraphFiles = true;
      std::vector<double> y;
      for (double v : kCcaNearMain) y.push_back(v * scale);
      run.main(fwtest::matrixByRows(6, 3, y));
      run.second(column(kCcaNearZ, scale, {}, {"Env"}));
    };
    f.scales = decimals;
    return {f};
  }
  return {};
}

// Runs `f` at each of its scales and checks each p against the exact share.
void expectExactShares(const fw::eng::RandomizationTest& test, const Fixture& f) {
  for (const double scale : f.scales) {
    SCOPED_TRACE(scale);
    fwtest::EngineRun run{std::string(test.engine)};
    run.set("Description=Tied arrangements");
    run.set(f.options);
    f.data(run, scale);
    if (!run.run()) {
      ADD_FAILURE() << run.error();
      continue;
    }
    const std::vector<double> p = f.pValues(run.result());
    if (p.size() != f.shares.size()) {
      ADD_FAILURE() << run.result();
      continue;
    }
    for (std::size_t k = 0; k < p.size(); ++k) {
      const Share& s = f.shares[k];
      SCOPED_TRACE(s.what);
      const double q = s.q, r = f.randomized;
      const double expected = (1 + r * q) / (1 + r);
      const double sd = std::sqrt(r * q * (1 - q)) / (1 + r);
      EXPECT_NEAR(p[k], expected, 4.5 * sd);
    }
  }
}

// Every test whose ties are decided by its computation's rounding bound counts the
// exact ties and none of the values a few millionths away.
TEST(RandomizationTies, TheRoundingBoundCountsNoValueThatDiffers) {
  setenv("FW_TEST_CLOCK", "2026-03-09 09:05:12", 1);
  for (const fw::eng::RandomizationTest& test : fw::eng::kRandomizationTests) {
    if (test.precision != fw::eng::TiePrecision::RoundingBound) continue;
    SCOPED_TRACE(std::string(test.engine));
    const std::vector<Fixture> fixtures = nearFixturesOf(test.engine);
    if (fixtures.empty()) ADD_FAILURE() << "no data with near-tied arrangements for this test";
    for (const Fixture& f : fixtures) expectExactShares(test, f);
  }
  unsetenv("FW_TEST_CLOCK");
}

TEST(RandomizationTies, EveryTestCountsTheArrangementsThatTieTheObservedOne) {
  // Seeds from the clock repeat.
  setenv("FW_TEST_CLOCK", "2026-03-09 09:05:12", 1);
  for (const fw::eng::RandomizationTest& test : fw::eng::kRandomizationTests) {
    SCOPED_TRACE(std::string(test.engine));
    const Fixture f = fixtureOf(test.engine);
    if (f.shares.empty()) {
      ADD_FAILURE() << "no data with tied arrangements for this test";
      continue;
    }
    expectExactShares(test, f);
  }
  unsetenv("FW_TEST_CLOCK");
}

}  // namespace
