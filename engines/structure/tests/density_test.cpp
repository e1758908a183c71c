// Distributions: the kernels on hand-worked cases, then DENSITY run as the
// program runs it, its curves in Distrib.gr compared with values computed
// independently by numpy and scipy (tests/reference/density_reference.py): the
// Poisson and binomial fits as N times the probability mass, the negative
// binomial with its maximum-likelihood shape as N times R's dnbinom
// (tests/reference/density_nbinom.R), counts near the Poisson, where the shape or the
// number of trials is large, as N times R's mass functions
// (tests/reference/density_nearpoisson.R), the kernel curves as a direct sum,
// the normal and lognormal densities; the file's lengths and layout; the
// variables that cannot be described and the refusals.
#include "fenwix/structure/density.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine_run.h"
#include "fenwix/model/runner_core.h"
#include "fenwix/results/grfile.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"

namespace {

#include "reference/density_cover.inc"
#include "reference/density_nbinom.inc"
#include "reference/density_nearpoisson.inc"
#include "reference/density_reference.inc"
#include "reference/density_tails.inc"

using namespace fw::structure::density;
using fw::eng::kErrFactorialLarge;
using fw::eng::kErrFactorialNegative;
namespace gr = fw::gr;

template <std::size_t N>
std::vector<double> vec(const double (&a)[N]) {
  return std::vector<double>(a, a + N);
}

// ---- kernels ----------------------------------------------------------------------

// At 1e-30 the variance (about 1e-60) lies below single precision: the statistics
// scale, the skewness does not.
TEST(Describe, StatisticsOfTheContinuousFixture) {
  for (double scale : {1.0, 1e-30}) {
    SCOPED_TRACE(scale);
    std::vector<double> x;
    for (double v : kCData) x.push_back(v * scale);
    Describe d;
    ASSERT_EQ(describe(x, d), DescStatus::Ok);
    EXPECT_TRUE(fwtest::nearRel(d.mean, kCMean * scale, 1e-6));
    EXPECT_TRUE(fwtest::nearRel(d.variance(), kCVariance * scale * scale, 1e-6));
    EXPECT_TRUE(fwtest::nearRel(d.skewness, kCSkewness, 1e-5));
    EXPECT_TRUE(fwtest::nearRel(d.median, kCMedian * scale, 1e-6));
    EXPECT_EQ(d.minimum, 0.0);
    EXPECT_EQ(d.minPositive, 0.4 * scale);
    EXPECT_EQ(d.maximum, 7.5 * scale);
    EXPECT_TRUE(std::is_sorted(x.begin(), x.end()));
  }
}

TEST(Describe, SmallAndEmptyVariables) {
  // Two values: skewness 0; even count: the median is the mean of the middle two.
  std::vector<double> two = {3, 1};
  Describe d;
  ASSERT_EQ(describe(two, d), DescStatus::Ok);
  EXPECT_EQ(d.skewness, 0.0);
  EXPECT_EQ(d.median, 2.0);
  EXPECT_DOUBLE_EQ(d.variance(), 2.0);
  std::vector<double> one = {4};
  EXPECT_EQ(describe(one, d), DescStatus::TooFew);
  EXPECT_EQ(d.minimum, 4.0);
  std::vector<double> zeros = {0, 0, 0};
  EXPECT_EQ(describe(zeros, d), DescStatus::Empty);
}

TEST(Kernels, WeightFloorAndMissingBandwidth) {
  const std::vector<double> data = {0, 1};
  // One value at distance 0 from the point, one at distance 1, h = 1.
  EXPECT_TRUE(
      fwtest::nearRel(kernDens(data, 0, 1), (1 + std::exp(-0.5)) / 2 / std::sqrt(2 * M_PI), 1e-6));
  // Far from all data every weight counts as the floor.
  EXPECT_EQ(kernDens(data, 1e6, 1), static_cast<float>(1e-18));
  EXPECT_EQ(kernDens(data, 0, 0), kMissing);
  EXPECT_EQ(kernelW(1, 0, 0), 0.0f);
}

TEST(Factorials, LanczosAndLogGamma) {
  LnFact lf;
  for (int n : {0, 1, 5, 20, 99, 150})
    EXPECT_NEAR(lf(n), std::lgamma(n + 1.0), 1e-6 * std::max(1.0, std::lgamma(n + 1.0))) << n;
  double r = 5;
  EXPECT_EQ(lnFactorial(0, r), 0);
  EXPECT_EQ(r, 0.0);
  EXPECT_EQ(lnFactorial(-0.5, r), kErrFactorialNegative);
  EXPECT_EQ(lnFactorial(170.5, r), kErrFactorialLarge);
  EXPECT_EQ(r, 0.0);
  // 1! = 1, 4! = 24, 0.5! = sqrt(pi) / 2: by hand.
  const struct {
    double y, factorial;
  } cases[] = {{1, 1}, {4, 24}, {0.5, std::sqrt(M_PI) / 2}, {0.024, std::tgamma(1.024)}};
  for (const auto& c : cases) {
    ASSERT_EQ(lnFactorial(c.y, r), 0);
    EXPECT_TRUE(fwtest::nearRel(std::exp(r), c.factorial, 1e-14)) << c.y;
  }
}

TEST(NegativeBinomial, MaximumLikelihoodCountsTheBinsBelowTheMinimum) {
  std::vector<double> x(std::begin(kNbData), std::end(kNbData));
  Describe d;
  ASSERT_EQ(describe(x, d), DescStatus::Ok);
  const Bins b = makeBins(x);
  ASSERT_EQ(b.size(), 14);
  EXPECT_EQ(b.value.front(), 2.0f);
  const NbSearch s = nbMaxLikelihood(b, static_cast<int>(x.size()), d.mean,
                                     d.mean * d.mean / (d.variance() - d.mean));
  EXPECT_TRUE(s.succeeded);
  EXPECT_TRUE(fwtest::nearRel(s.k, kNbMaxLikelihoodK, 1e-3));
  // The sum over the empty bins 0 and 1 by the digamma difference.
  EXPECT_NEAR(digamma(3.5 + 2) - digamma(3.5), 1 / 3.5 + 1 / 4.5, 1e-12);
}

// The mass functions at m = 20 with a shape k, or a number of trials, from 1e3 to 1e15
// (a variance a hair's breadth from the mean), against R's dnbinom and dbinom
// (tests/reference/density_nearpoisson.R; R agrees with 50-digit sums to 2e-10 there).
// As differences of two ln Gamma of about k ln k these would keep no digit at 1e12.
TEST(DiscreteModels, MassAtShapesAndTrialsUpTo1e15) {
  const std::vector<double> xs = vec(kMassX), ks = vec(kMassK);
  const std::vector<double> nb = vec(kMassDnbinom), bi = vec(kMassDbinom);
  for (std::size_t i = 0; i < xs.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "x " << xs[i] << ", k " << ks[i]);
    EXPECT_TRUE(fwtest::nearRel(negBinomialCount(1, ks[i], 20 / ks[i], xs[i]), nb[i], 1e-8));
    EXPECT_TRUE(fwtest::nearRel(binomialCount(1, ks[i], 20 / ks[i], xs[i]), bi[i], 1e-8));
  }
}

// ---- the engine ---------------------------------------------------------------------

struct DensityRun : fwtest::EngineRun {
  DensityRun(const std::vector<double>& values, bool discrete, int steps = 100)
      : EngineRun("DENSITY") {
    options.Description = "Distribution fixture";
    set({"DistributionVariable=Sp1", discrete ? "DistributionType=1" : "DistributionType=0",
         "CurveSteps=" + std::to_string(steps)});
    main(fwtest::matrixByRows(static_cast<int>(values.size()), 1, values));
  }
  gr::Content curves() {
    gr::Content c;
    EXPECT_EQ(gr::readFile(*this / fw::files::kDistrib, c), gr::ReadStatus::Ok);
    return c;
  }
};

void expectColumn(const gr::Content& c, int var, const std::vector<double>& expected, double rel,
                  const char* what) {
  ASSERT_EQ(c.records, static_cast<int>(expected.size())) << what;
  for (int r = 0; r < c.records; ++r)
    EXPECT_TRUE(fwtest::nearRel(c.value(r, var), expected[r], rel)) << what << " point " << r;
}

TEST(Density, PoissonAndBinomialAreNTimesTheMass) {
  DensityRun run(vec(kPbData), true);
  ASSERT_TRUE(run.run()) << run.error();
  const gr::Content c = run.curves();
  EXPECT_EQ(fwtest::readFile(run / fw::files::kDistrib).size(), 191u + 50u + 4u * 29u);
  EXPECT_EQ(c.variables, 5);
  EXPECT_EQ(c.yLabel, "Freq.");
  EXPECT_EQ(c.title, "Distribution fixture");
  EXPECT_EQ(c.names,
            (std::vector<std::string>{"Sp1", "Observed", "Poisson", "Binomial", "MISSING"}));
  EXPECT_EQ(c.types, "QQQQQ");
  expectColumn(c, 0, vec(kPbX), 0, "x");
  expectColumn(c, 1, vec(kPbObserved), 0, "observed");
  expectColumn(c, 2, vec(kPbPoisson), 2e-6, "Poisson");
  expectColumn(c, 3, vec(kPbBinomial), 1e-5, "binomial");
  for (int r = 0; r < c.records; ++r) EXPECT_EQ(c.value(r, 4), gr::kMissing);
  const std::string result = run.result();
  EXPECT_NE(result.find("Step   Sp1         Observed    Poisson     Binomial    MISSING "),
            std::string::npos);
  EXPECT_NE(result.find("   19.60     = k = estimate of maximum possible number"),
            std::string::npos)
      << result;
  EXPECT_EQ(fwtest::lines(result).back(),
            std::string(29, '*') + " Operation completed " + std::string(29, '*'));
}

TEST(Density, BinomialKRaisedToTheLargestValue) {
  DensityRun run(vec(kBrData), true);
  ASSERT_TRUE(run.run()) << run.error();
  const gr::Content c = run.curves();
  expectColumn(c, 3, vec(kBrBinomial), 1e-5, "binomial");
  EXPECT_NE(run.result().find("   8.000     = k = estimate"), std::string::npos);
}

TEST(Density, NegativeBinomialWithItsMaximumLikelihoodShape) {
  DensityRun run(vec(kNbData), true);
  ASSERT_TRUE(run.run()) << run.error();
  const gr::Content c = run.curves();
  EXPECT_EQ(c.names[3], "MISSING");  // variance above the mean: no binomial
  expectColumn(c, 0, vec(kNbX), 0, "x");
  expectColumn(c, 4, vec(kNbDnbinom), 2e-4, "negative binomial");
  EXPECT_NE(run.result().find("Maximum likelihood estimate of k succeeded."), std::string::npos);
}

// Sixty counts from 0 with k near 1, where Stirling's formula for ln(x!) was far off
// (9.6 expected ones against 8.7, 63 expected in all): N times dnbinom, adding up
// to no more than N over the bins.
TEST(Density, NegativeBinomialNearKOneIsNTimesTheMass) {
  DensityRun run(vec(kNb60Data), true);
  ASSERT_TRUE(run.run()) << run.error();
  const gr::Content c = run.curves();
  expectColumn(c, 0, vec(kNb60X), 0, "x");
  expectColumn(c, 4, vec(kNb60Dnbinom), 2e-4, "negative binomial");
  double total = 0;
  for (int r = 0; r < c.records; ++r) total += c.value(r, 4);
  EXPECT_LE(total, 60.0);
  EXPECT_GT(total, 59.0);
}

// Expected counts whose terms lie far beyond single precision, against the published
// mass functions at 50 digits (tests/reference/density_tails.py): a negative binomial
// tail where q^(x + k) reaches 15^81, a sample of shape 3.1 and mean 30, binomials
// whose coefficients pass 9.2e18 (about 210 and 101 trials), and a Poisson of mean
// near 1000, where e^-m is 0 in double precision. Every count is N times the mass at
// single precision's accuracy of the estimated parameters, none 0 or negative.
TEST(Density, DiscreteFitsFarBeyondSinglePrecision) {
  const struct {
    const char* name;
    std::vector<double> data, x;
    int column;  // 2 Poisson, 3 binomial, 4 negative binomial
    std::vector<double> expected;
    double rel;
  } cases[] = {
      {"negative binomial tail, k 1", vec(kTail70Data), vec(kTail70X), 4, vec(kTail70Dnbinom),
       1e-5},
      {"negative binomial, k 3.04", vec(kNb200Data), vec(kNb200X), 4, vec(kNb200Dnbinom), 2e-4},
      {"binomial of 210 trials", vec(kB204Data), vec(kB204X), 3, vec(kB204Dbinom), 1e-4},
      {"Poisson of mean 171", vec(kB204Data), vec(kB204X), 2, vec(kB204Dpois), 1e-5},
      {"binomial of 101 trials", vec(kB69Data), vec(kB69X), 3, vec(kB69Dbinom), 1e-4},
      {"Poisson of mean 1000", vec(kP1000Data), vec(kP1000X), 2, vec(kP1000Dpois), 1e-4},
      {"binomial of mean 1000", vec(kP1000Data), vec(kP1000X), 3, vec(kP1000Dbinom), 1e-3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DensityRun run(c.data, true);
    ASSERT_TRUE(run.run()) << run.error();
    const gr::Content g = run.curves();
    expectColumn(g, 0, c.x, 0, "x");
    expectColumn(g, c.column, c.expected, c.rel, "expected counts");
  }
  // The shape of the sample as the engine estimated it.
  DensityRun nb(vec(kNb200Data), true);
  ASSERT_TRUE(nb.run()) << nb.error();
  EXPECT_NE(nb.result().find("Maximum likelihood estimate of k succeeded."), std::string::npos);
  EXPECT_NE(nb.result().find("   3.037     = k = shape parameter"), std::string::npos)
      << nb.result();
}

// Counts near the Poisson, where the negative binomial's shape (a variance just above
// the mean) or the binomial's number of trials (just below) is large, and values up to
// 200 with k = 1: x + k - 1 passes 170 in each negative binomial, whose factorials once
// ended the run and lost the Poisson and the binomial. Every model the moments allow is
// fitted: N times R's dpois, dbinom and dnbinom (size = k, mu = mean), the model the
// moments leave out headed MISSING (tests/reference/density_nearpoisson.R). The moment
// estimates divide by m - v: from a single-precision mean and variance the binomial of
// 1e4 to 1e5 trials was off by up to 1e-3 of each count.
TEST(Density, CountsNearThePoissonFitEveryModelTheMomentsAllow) {
  const struct {
    const char* name;
    std::vector<double> data, x, observed, poisson;
    int column;  // 3 binomial, 4 negative binomial; the other one is MISSING
    std::vector<double> expected;
    const char* parameter;  // the k line in the result file
  } cases[] = {
      {"97 counts, mean 2.113, variance 2.122", vec(kNp97Data), vec(kNp97X), vec(kNp97Observed),
       vec(kNp97Dpois), 4, vec(kNp97Dnbinom), "   495.1     = k = shape parameter"},
      {"300 counts, mean 0.727, variance 0.728", vec(kNpSmallData), vec(kNpSmallX),
       vec(kNpSmallObserved), vec(kNpSmallDpois), 4, vec(kNpSmallDnbinom),
       "   503.9     = k = shape parameter"},
      {"mean 40.65, variance 40.77", vec(kNp40Data), vec(kNp40X), vec(kNp40Observed),
       vec(kNp40Dpois), 4, vec(kNp40Dnbinom), "  0.1362E+05 = k = shape parameter"},
      {"mean 150.7, variance 151.2", vec(kNp150Data), vec(kNp150X), vec(kNp150Observed),
       vec(kNp150Dpois), 4, vec(kNp150Dnbinom), "  0.4499E+05 = k = shape parameter"},
      {"mean 2.747, variance 2.687", vec(kNpBelow3Data), vec(kNpBelow3X), vec(kNpBelow3Observed),
       vec(kNpBelow3Dpois), 3, vec(kNpBelow3Dbinom), "   126.6     = k = estimate"},
      {"mean 39.42, variance 38.17", vec(kNpBelow40Data), vec(kNpBelow40X), vec(kNpBelow40Observed),
       vec(kNpBelow40Dpois), 3, vec(kNpBelow40Dbinom), "   1248.     = k = estimate"},
      {"mean 2.86, variance 2.8595", vec(kNpHair3Data), vec(kNpHair3X), vec(kNpHair3Observed),
       vec(kNpHair3Dpois), 3, vec(kNpHair3Dbinom), "  0.1523E+05 = k = estimate"},
      {"mean 151.5, variance 151.3", vec(kNpHair150Data), vec(kNpHair150X), vec(kNpHair150Observed),
       vec(kNpHair150Dpois), 3, vec(kNpHair150Dbinom), "  0.1203E+06 = k = estimate"},
      {"values up to 200, k raised to 1", vec(kNpTo200Data), vec(kNpTo200X), vec(kNpTo200Observed),
       vec(kNpTo200Dpois), 4, vec(kNpTo200Dnbinom), "   1.000     = k = shape parameter"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DensityRun run(c.data, true);
    if (!run.run()) {
      ADD_FAILURE() << run.error();
      continue;
    }
    const gr::Content g = run.curves();
    const int other = c.column == 3 ? 4 : 3;
    EXPECT_EQ(g.names[static_cast<std::size_t>(other)], "MISSING");
    expectColumn(g, 0, c.x, 0, "x");
    expectColumn(g, 1, c.observed, 0, "observed");
    expectColumn(g, 2, c.poisson, 1e-5, "Poisson");
    expectColumn(g, c.column, c.expected, 1e-5, "fitted model");
    for (int r = 0; r < g.records; ++r) EXPECT_EQ(g.value(r, other), gr::kMissing);
    const std::string result = run.result();
    EXPECT_NE(result.find(c.parameter), std::string::npos) << result;
    EXPECT_NE(result.find("Operation completed"), std::string::npos) << result;
  }
}

// Cover values (one decimal) are counted at whole numbers from the minimum, and the
// models take the values' own mean and variance: N times R's dpois and dbinom
// (tests/reference/density_cover.R).
TEST(Density, CoverValuesAreCountedAtWholeNumbers) {
  DensityRun run(vec(kCoverData), true);
  ASSERT_TRUE(run.run()) << run.error();
  const gr::Content c = run.curves();
  expectColumn(c, 0, vec(kCoverX), 0, "x");
  expectColumn(c, 1, vec(kCoverObserved), 0, "observed");
  expectColumn(c, 2, vec(kCoverDpois), 1e-5, "Poisson");
  expectColumn(c, 3, vec(kCoverDbinom), 1e-5, "binomial");
  EXPECT_EQ(c.names[4], "MISSING");
  EXPECT_NE(run.result().find("   5.000     = k = estimate"), std::string::npos) << run.result();
}

// A discrete fit counts the values at whole numbers: values that rounding gathers in a
// bin or two, or spreads over more than they span (cover or proportions of a small unit,
// the sample at x 1e-30), are refused by name, with the two variances in the result file.
// Counts, presence-absence, cover of an ordinary unit and halves from a minimum of 0.5
// (counted at 1, 2, 3, ...) run.
TEST(Density, ValuesThatAreNotCountsAreRefused) {
  std::vector<double> tiny = vec(kCoverData), small = vec(kCoverData);
  for (double& v : tiny) v *= 1e-30;
  for (double& v : small) v *= 1e-6;
  const struct {
    const char* name;
    std::vector<double> values;
    bool refused;
    std::vector<double> x;  // the whole numbers counted at, when it runs
  } cases[] = {
      {"cover x 1e-30", tiny, true, {}},
      {"cover x 1e-6", small, true, {}},
      {"proportions", {0.05, 0.12, 0.3, 0.08, 0.21, 0.15, 0.6}, true, {}},
      {"values a few tenths apart", {10.3, 10.4, 10.45, 10.6, 10.7, 10.35, 10.65}, true, {}},
      {"counts", {0, 1, 1, 2, 3, 5, 2}, false, {0, 1, 2, 3, 4, 5}},
      {"presence-absence", {0, 1, 0, 0, 1, 1, 0, 1, 0, 0}, false, {0, 1}},
      {"cover", vec(kCoverData), false, vec(kCoverX)},
      {"halves from 0.5", {0.5, 1.5, 1.5, 2.5, 2.5, 3.5, 4.5, 0.5}, false, {1, 2, 3, 4, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DensityRun run(c.values, true);
    if (c.refused) {
      EXPECT_FALSE(run.run());
      EXPECT_NE(run.error().find("The values are not counts"), std::string::npos) << run.error();
      EXPECT_NE(run.result().find(" = variance of the whole numbers they are counted as"),
                std::string::npos);
      EXPECT_EQ(run.result().find("Operation completed"), std::string::npos);
    } else {
      ASSERT_TRUE(run.run()) << run.error();
      expectColumn(run.curves(), 0, c.x, 0, "x");
    }
  }
}

TEST(Density, ContinuousCurvesAreDirectSums) {
  DensityRun run(vec(kCData), false, kCSteps);
  ASSERT_TRUE(run.run()) << run.error();
  const gr::Content c = run.curves();
  EXPECT_EQ(fwtest::readFile(run / fw::files::kDistrib).size(), 191u + 70u + 21u * 37u);
  EXPECT_EQ(c.yLabel, "Density");
  EXPECT_EQ(c.names, (std::vector<std::string>{"Sp1", "Kernel 1", "Kernel 2", "Kernel 3",
                                               "Kernel 4", "Normal", "Lognorm"}));
  EXPECT_EQ(c.pointNames.front(), "1");
  EXPECT_EQ(c.pointNames.back(), "21");
  expectColumn(c, 0, vec(kCPoints), 0, "x");
  expectColumn(c, 1, vec(kCKernel1), 1e-5, "kernel 1");
  expectColumn(c, 2, vec(kCKernel2), 1e-5, "kernel 2");
  expectColumn(c, 3, vec(kCKernel3), 1e-5, "kernel 3");
  expectColumn(c, 4, vec(kCKernel4), 1e-5, "kernel 4");
  expectColumn(c, 5, vec(kCNormal), 1e-5, "normal");
  expectColumn(c, 6, vec(kCLognormal), 1e-5, "lognormal");
  const std::string result = run.result();
  EXPECT_NE(result.find("   1.350     = H, from cross validation method"), std::string::npos);
  EXPECT_NE(result.find("   1.125     = H, fixed width,  15.0,% of range"), std::string::npos);
  EXPECT_NE(result.find("Parameters for lognormal distribution, ln(X +  0.2000    )"),
            std::string::npos)
      << result;
}

// The bandwidth of kernel method 1 minimises the least-squares cross-validation
// score over the grid, here on the potassium of vegan's varechem: 48.64, near the
// normal optimal bandwidth (the score without its 1/n and cross terms gave 170.2).
// A density is in the reciprocal of the data's unit, its floor in the tails too: the
// curves of the continuous fixture at x 1e17 (about 1e-18 at their peaks) are those
// at x 1 times 1e-17 at every point, with the bandwidths times 1e17; so at x 5e18, near
// the top of what single precision's statistics hold (a variance of 1.1e38), where the
// floor is 2.7e-38, each value a normal single-precision number with all its digits.
TEST(Density, ContinuousCurvesScaleWithTheUnit) {
  DensityRun unit(vec(kCData), false, kCSteps);
  ASSERT_TRUE(unit.run()) << unit.error();
  const gr::Content a = unit.curves();
  for (double factor : {1e17, 5e18}) {
    SCOPED_TRACE(factor);
    std::vector<double> big = vec(kCData);
    for (double& v : big) v *= factor;
    DensityRun scaled(big, false, kCSteps);
    ASSERT_TRUE(scaled.run()) << scaled.error();
    const gr::Content b = scaled.curves();
    ASSERT_EQ(a.records, b.records);
    for (int r = 0; r < a.records; ++r) {
      EXPECT_TRUE(fwtest::nearRel(b.value(r, 0), a.value(r, 0) * factor, 1e-5)) << r;
      for (int k = 1; k <= 5; ++k) {
        EXPECT_TRUE(fwtest::nearRel(b.value(r, k), a.value(r, k) / factor, 1e-3))
            << "point " << r << " curve " << k;
        EXPECT_GE(b.value(r, k), std::numeric_limits<float>::min());
      }
    }
  }
}

// Single precision holds densities down to 1.175e-38. Forty-nine values within 5e17 and
// one at 1e20: kernel 3's narrow bandwidth leaves the points between at the floor,
// 1e-18 per unit of range, here 1e-38, which single precision would keep with fewer
// digits: the run is refused by name. The same data x 1e-10 write the floor, 1e-28.
TEST(Density, DensitiesBelowSinglePrecisionAreRefused) {
  std::vector<double> values;
  for (int i = 0; i < 49; ++i) values.push_back(i * 1e16);
  values.push_back(1e20);
  DensityRun wide(values, false, 10);
  EXPECT_FALSE(wide.run());
  EXPECT_NE(wide.error().find("Densities are below single precision (too small to hold)."),
            std::string::npos)
      << wide.error();
  EXPECT_NE(wide.result().find("Consider dividing the data by a constant."), std::string::npos);
  EXPECT_EQ(wide.result().find("Operation completed"), std::string::npos);

  for (double& v : values) v *= 1e-10;
  DensityRun unit(values, false, 10);
  ASSERT_TRUE(unit.run()) << unit.error();
  const gr::Content c = unit.curves();
  EXPECT_EQ(c.names[3], "Kernel 3");
  for (int r = 2; r <= 8; ++r) EXPECT_TRUE(fwtest::nearRel(c.value(r, 3), 1e-28, 1e-6)) << r;
}

// Values too small for their densities (the continuous fixture x 1e-34, whose range of
// about 1e-33 gives densities beyond 1e38) are refused as too small, and values too large
// for their variance (x 1e25) as beyond single precision: each message says which.
TEST(Density, ValuesTooSmallOrTooLargeSaySo) {
  for (const auto& [factor, says] :
       {std::pair{1e-34, "The values are too small for single precision"},
        std::pair{1e25, "A statistic is beyond single precision (infinite or undefined)."}}) {
    SCOPED_TRACE(factor);
    std::vector<double> values = vec(kCData);
    for (double& v : values) v *= factor;
    DensityRun run(values, false, kCSteps);
    EXPECT_FALSE(run.run());
    EXPECT_NE(run.error().find(says), std::string::npos) << run.error();
  }
}

// Far in a tail a density, or an expected count, lies below single precision: written
// as 0, which the result file says, and never as a number with fewer digits. The normal
// curve of 199 zeros and a 1000 at the 1000 is e^-99 / (sqrt(2 pi) 70.7), about 4e-46;
// the Poisson count of 51 counts of mean 1.96 at 60 about 3e-64.
TEST(Density, ValuesBelowSinglePrecisionInTheTailsAreWrittenAsZero) {
  const auto holds = [](const gr::Content& c) {
    for (int r = 0; r < c.records; ++r)
      for (int v = 1; v < c.variables; ++v) {
        const float x = c.value(r, v);
        if (x != 0 && !c.isMissing(x) && std::fabs(x) < std::numeric_limits<float>::min())
          return false;
      }
    return true;
  };
  std::vector<double> outlier(199, 0.0);
  outlier.push_back(1000);
  DensityRun cont(outlier, false, 20);
  ASSERT_TRUE(cont.run()) << cont.error();
  const gr::Content c = cont.curves();
  EXPECT_TRUE(holds(c));
  EXPECT_EQ(c.value(20, 5), 0.0f);
  // Where single precision holds it, the normal curve is the formula's value.
  const double m = 5, s = std::sqrt((199 * 25.0 + 995.0 * 995.0) / 199);
  for (int r : {0, 5}) {
    const double z = (c.value(r, 0) - m) / s;
    EXPECT_TRUE(
        fwtest::nearRel(c.value(r, 5), std::exp(-0.5 * z * z) / (std::sqrt(2 * M_PI) * s), 1e-5))
        << r;
  }
  EXPECT_NE(cont.result().find("Densities below 1.175E-38, too small for single precision"),
            std::string::npos);

  std::vector<double> counts;
  for (const auto& [value, times] : {std::pair{0, 20}, {1, 20}, {2, 10}, {60, 1}})
    counts.insert(counts.end(), times, value);
  DensityRun disc(counts, true);
  ASSERT_TRUE(disc.run()) << disc.error();
  const gr::Content d = disc.curves();
  EXPECT_TRUE(holds(d));
  const double mean = 100.0 / 51;
  for (int r = 0; r < d.records; ++r) {
    const double x = d.value(r, 0);
    const double expected = 51 * std::exp(x * std::log(mean) - mean - std::lgamma(x + 1));
    if (expected < std::numeric_limits<float>::min())
      EXPECT_EQ(d.value(r, 2), 0.0f) << x;
    else
      EXPECT_TRUE(fwtest::nearRel(d.value(r, 2), expected, 1e-5)) << x;
  }
  EXPECT_NE(disc.result().find("Expected counts below 1.175E-38"), std::string::npos);
}

TEST(Density, CrossValidatedBandwidthOfRealData) {
  DensityRun run(vec(kVarechemK), false, 4);
  ASSERT_TRUE(run.run()) << run.error();
  const std::string result = run.result();
  const auto at = result.find(" = H, from cross validation method (kernel method 1)");
  ASSERT_NE(at, std::string::npos) << result;
  // G12.4: four significant digits and four trailing blanks; read with "." whatever the locale.
  const std::string field = result.substr(at - 12, 12);
  const auto first = field.find_first_not_of(' ');
  ASSERT_NE(first, std::string::npos) << field;
  double h1 = 0;
  std::from_chars(field.data() + first, field.data() + field.size(), h1);
  EXPECT_NEAR(h1, kVarechemKH1, 0.005) << field;
}

TEST(Density, LargeVariablesSearchTheBandwidthOnASample) {
  std::vector<double> values(1000);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<double>((i * 37) % 101);
  DensityRun run(values, false, 2);
  ASSERT_TRUE(run.run()) << run.error();
  const auto ls = fwtest::lines(run.result());
  const auto at =
      std::find(ls.begin(), ls.end(), "Estimating smoothing parameter based on random sample.");
  ASSERT_NE(at, ls.end());
  // About half of the values are kept, so the size line follows.
  ASSERT_NE(at + 1, ls.end());
  const std::string size = at[1];
  EXPECT_NE(size.find(" = size of random sample"), std::string::npos) << size;
  EXPECT_EQ(run.curves().records, 3);
}

TEST(Density, NegativeValuesLeaveTheLognormalMissing) {
  DensityRun run({-1, 0, 2, 3, 5}, false, 4);
  ASSERT_TRUE(run.run()) << run.error();
  const gr::Content c = run.curves();
  EXPECT_EQ(c.names[6], "MISSING");
  for (int r = 0; r < c.records; ++r) EXPECT_EQ(c.value(r, 6), gr::kMissing);
  const std::string result = run.result();
  EXPECT_NE(result.find("because of negative values."), std::string::npos);
  EXPECT_NE(result.find("    Normal      Lognorm \r\n"), std::string::npos);
}

// ln(x + c) with a manual constant of 1: double precision holds the logarithms of the
// continuous fixture at x 1, 1e-3 and 1e-6, where the curve is the lognormal density of
// x + 1 with the mean and deviation of the logarithms (worked out here with log1p); at x
// 1e-30, 1 + x keeps no digit of x: the model is left out, by name.
TEST(Density, ManualLognormalConstantFarAboveTheValuesIsLeftOut) {
  for (double scale : {1.0, 1e-3, 1e-6, 1e-30}) {
    SCOPED_TRACE(scale);
    std::vector<double> v = vec(kCData);
    for (double& x : v) x *= scale;
    DensityRun run(v, false, 4);
    run.set({"LognormalMethod=1", "LognormalConstant=1.0"});
    ASSERT_TRUE(run.run()) << run.error();
    const gr::Content c = run.curves();
    const bool held = scale >= 1e-6;
    EXPECT_EQ(c.names[6], held ? "Lognorm" : "MISSING");
    EXPECT_EQ(run.result().find("cannot hold their logarithms apart") == std::string::npos, held);
    if (!held) continue;
    double sum = 0, sq = 0;
    for (double x : v) sum += std::log1p(x);
    const double lm = sum / static_cast<double>(v.size());
    for (double x : v) sq += (std::log1p(x) - lm) * (std::log1p(x) - lm);
    const double ls = std::sqrt(sq / static_cast<double>(v.size() - 1));
    for (int r = 0; r < c.records; ++r) {
      const double x = c.value(r, 0), z = (std::log1p(x) - lm) / ls;
      EXPECT_TRUE(fwtest::nearRel(
          c.value(r, 6), std::exp(-0.5 * z * z) / (std::sqrt(2 * M_PI) * ls * (1 + x)), 2e-3))
          << r;
    }
  }
}

// Positive values take no constant, and their logarithms must hold them apart too: those of
// the fixture's tenths plus 1e12 (typed, the worksheet's doubles) differ by about 1e-13 and
// double precision holds each to some 3e-15: the model is left out, by name, as for a
// constant far above the values. Plus 1e6 they hold, and the curve is the lognormal density
// of the values with the mean and deviation of their logarithms.
TEST(Density, LogarithmsOfPositiveValuesMustHoldThemApart) {
  for (const double offset : {1e6, 1e12}) {
    SCOPED_TRACE(offset);
    std::vector<double> v = vec(kCData);
    for (double& x : v) x = offset + x / 10;
    fw::eng::Matrix m = fwtest::matrixByRows(static_cast<int>(v.size()), 1, v);
    for (std::size_t k = 0; k < v.size(); ++k) m.put(k, v[k]);
    fwtest::EngineRun run("DENSITY");
    run.set({"DistributionVariable=Sp1", "DistributionType=0", "CurveSteps=4"});
    run.main(m);
    ASSERT_TRUE(run.run()) << run.told();
    gr::Content c;
    ASSERT_EQ(gr::readFile(run / fw::files::kDistrib, c), gr::ReadStatus::Ok);
    const bool held = offset < 1e12;
    EXPECT_EQ(c.names[6], held ? "Lognorm" : "MISSING");
    EXPECT_EQ(run.result().find("cannot hold their logarithms apart") == std::string::npos, held);
    if (!held) continue;
    double sum = 0, sq = 0;
    for (double x : v) sum += std::log(x);
    const double lm = sum / static_cast<double>(v.size());
    for (double x : v) sq += (std::log(x) - lm) * (std::log(x) - lm);
    const double ls = std::sqrt(sq / static_cast<double>(v.size() - 1));
    // The points from the minimum in steps of a quarter of the range.
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    for (int r = 0; r < c.records; ++r) {
      const double x = *lo + r * (*hi - *lo) / 4, z = (std::log(x) - lm) / ls;
      EXPECT_TRUE(fwtest::nearRel(c.value(r, 6),
                                  std::exp(-0.5 * z * z) / (std::sqrt(2 * M_PI) * ls * x), 2e-3))
          << r;
    }
  }
}

// Values 0, 1, 2: mean 1 and variance 1. Both moment estimates divide by zero, so the
// binomial and the negative binomial are left out with a line saying why, and the
// Poisson, the model whose variance is its mean, is fitted: 3 e^-1 / x!.
TEST(Density, VarianceEqualToTheMeanFitsThePoissonAlone) {
  DensityRun run({0, 1, 2}, true);
  ASSERT_TRUE(run.run()) << run.error();
  const gr::Content c = run.curves();
  EXPECT_EQ(c.names,
            (std::vector<std::string>{"Sp1", "Observed", "Poisson", "MISSING", "MISSING"}));
  const double e = 3 * std::exp(-1.0);
  expectColumn(c, 2, {e, e, e / 2}, 2e-6, "Poisson");
  for (int r = 0; r < c.records; ++r) {
    EXPECT_EQ(c.value(r, 3), gr::kMissing);
    EXPECT_EQ(c.value(r, 4), gr::kMissing);
  }
  const std::string result = run.result();
  EXPECT_NE(result.find("Variance equals the mean, so neither the binomial nor the negative"),
            std::string::npos);
  EXPECT_NE(result.find("and the Poisson distribution, whose variance is its mean, is fitted."),
            std::string::npos);
  EXPECT_EQ(result.find("parameters:"), std::string::npos) << result;
  EXPECT_NE(result.find("Operation completed"), std::string::npos) << result;
}

TEST(Density, RunsThatStopWithAReason) {
  struct Case {
    const char* name;
    std::vector<double> values;
    bool discrete;
    int steps;
    const char* message;
    const char* resultLine;  // in RESULT.TXT, or "" for none
  };
  const std::vector<Case> cases = {
      {"one value (refused by the worksheet reader)", {3}, false, 100, "Matrix too small.", ""},
      {"all zero", {0, 0, 0}, false, 100, "Empty variables", "Variable is empty"},
      {"all equal", {2, 2, 2}, true, 100, "Zero variance", "All values are equal"},
      {"too many bins",
       {0, 999},
       true,
       100,
       "Too many bins",
       " Too many bins for a discrete distribution."},
      {"one curve step", {1, 2, 3}, false, 1, "Data read error.", ""},
  };
  for (const auto& c : cases) {
    DensityRun run(c.values, c.discrete, c.steps);
    EXPECT_FALSE(run.run()) << c.name;
    EXPECT_NE(run.error().find(c.message), std::string::npos) << c.name << ": " << run.error();
    if (*c.resultLine != 0) {
      EXPECT_NE(run.result().find(c.resultLine), std::string::npos) << c.name;
    }
    EXPECT_EQ(run.result().find("Operation completed"), std::string::npos) << c.name;
  }
}

TEST(Density, VariableOfTheSecondMatrix) {
  DensityRun run({9, 9, 9}, true);  // all equal in the main matrix: would stop
  run.second(fwtest::matrixByRows(5, 1, vec(kPbData)));
  run.set("ModifyOption=1");
  ASSERT_TRUE(run.run()) << run.error();
  EXPECT_NE(run.result().find("         2 = matrix"), std::string::npos);
  expectColumn(run.curves(), 2, vec(kPbPoisson), 2e-6, "Poisson");
}

// Two columns Sp1: the run takes neither.
TEST(Density, AVariableNameTwoColumnsCarryIsRefused) {
  DensityRun run({1, 2, 3}, false);
  run.main(fwtest::matrixByRows(3, 2, {1, 5, 2, 6, 3, 7}, {}, {"Sp1", "Sp1"}));
  EXPECT_FALSE(run.run());
  EXPECT_NE(run.error().find("Variable name used more than once."), std::string::npos)
      << run.error();
}

TEST(Density, VariableNamesCompareExactly) {
  DensityRun run({1, 2, 3}, false);
  run.set("DistributionVariable=sp1");
  EXPECT_FALSE(run.run());
  EXPECT_NE(run.error().find("Selected response variable sp1      not found in response matrix."),
            std::string::npos)
      << run.error();
  EXPECT_NE(run.result().find("Error: selected response variable sp1"), std::string::npos);
}

}  // namespace
