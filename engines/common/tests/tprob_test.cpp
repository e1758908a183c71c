// Student t probabilities and log-gamma against scipy (tests/reference/tprob_scipy.py,
// its output committed as tprob_scipy.txt and read here), and the error codes.
#include "fenwix/engine/tprob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "fw_test.h"

namespace fw::eng {
namespace {

// The t probability is computed in single precision with a convergence test of
// 3e-7 relative; 1e-5 absolute is what the engines print and promise.
constexpr double kProbabilityTolerance = 1e-5;
// Beyond 100 degrees of freedom the log-gamma values (about 1100 at 500) are
// rounded to single precision, a unit of 1.2e-4, before they are subtracted.
constexpr double kLargeDfTolerance = 1e-4;
constexpr double kLargeDf = 100.0;
// lnGamma is rounded to single precision: a few single-precision units relative.
constexpr double kLnGammaRelTolerance = 1e-6;

std::string referencePath() {
  return (fwtest::sourceDir() / "engines/common/tests/reference/tprob_scipy.txt").string();
}

TEST(TProbability, MatchesScipyReference) {
  const std::string text = fwtest::readFile(referencePath());
  ASSERT_FALSE(text.empty());
  std::istringstream lines(text);
  std::string line;
  int probabilities = 0;
  int gammas = 0;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string kind;
    fields >> kind;
    if (kind == "t") {
      double t = 0, df = 0, expected = 0;
      fields >> t >> df >> expected;
      float p = -1.0f;
      ASSERT_EQ(tProbability(static_cast<float>(t), static_cast<float>(df), p), 0)
          << "t=" << t << " df=" << df;
      const double tolerance = df > kLargeDf ? kLargeDfTolerance : kProbabilityTolerance;
      EXPECT_NEAR(p, expected, tolerance) << "t=" << t << " df=" << df;
      ++probabilities;
    } else if (kind == "g") {
      double x = 0, expected = 0;
      fields >> x >> expected;
      EXPECT_NEAR(lnGamma(static_cast<float>(x)), expected,
                  kLnGammaRelTolerance * std::max(1.0, std::fabs(expected)))
          << "x=" << x;
      ++gammas;
    }
  }
  EXPECT_EQ(probabilities, 56);
  EXPECT_EQ(gammas, 8);
}

TEST(TProbability, KnownPointsAndSymmetry) {
  float p = -1.0f;
  ASSERT_EQ(tProbability(0.0f, 7.0f, p), 0);
  EXPECT_EQ(p, 1.0f) << "x = 1: bt = 0 and the second branch gives exactly 1";
  ASSERT_EQ(tProbability(1.0f, 1.0f, p), 0);
  EXPECT_NEAR(p, 0.5, 1e-6);
  float plus = 0, minus = 0;
  tProbability(2.3f, 12.0f, plus);
  tProbability(-2.3f, 12.0f, minus);
  EXPECT_EQ(plus, minus);
  EXPECT_NEAR(lnGamma(1.0f), 0.0, 1e-6);
  EXPECT_NEAR(lnGamma(2.0f), 0.0, 1e-6);
}

TEST(TProbability, ErrorCodesLeaveTheResultUnset) {
  float p = -3.0f;
  EXPECT_EQ(tProbability(1.0f, 0.0f, p), kErrNoDegreesOfFreedom);
  EXPECT_EQ(tProbability(1.0f, -2.0f, p), kErrNoDegreesOfFreedom);
  EXPECT_EQ(p, -3.0f);
  float r = -3.0f;
  EXPECT_EQ(incompleteBeta(2.0f, 3.0f, -0.1f, r), kErrBetaRange);
  EXPECT_EQ(incompleteBeta(2.0f, 3.0f, 1.5f, r), kErrBetaRange);
  EXPECT_EQ(r, -3.0f);
  // Very large parameters need far more than 100 steps of the continued fraction.
  EXPECT_EQ(incompleteBeta(5.0e5f, 5.0e5f, 0.5f, r), kErrBetaNoConvergence);
  EXPECT_EQ(r, -3.0f);
  float cf = 0.0f;
  EXPECT_EQ(betaContinuedFraction(5.0e5f, 5.0e5f, 0.5f, cf), kErrBetaNoConvergence);
  EXPECT_TRUE(std::isfinite(cf)) << "the last approximation is handed back";
}

TEST(IncompleteBeta, AgreesWithClosedForms) {
  // I_x(1, 1) = x; I_x(a, 1) = x^a; I_x(1, b) = 1 - (1 - x)^b.
  float r = 0;
  ASSERT_EQ(incompleteBeta(1.0f, 1.0f, 0.3f, r), 0);
  EXPECT_NEAR(r, 0.3, 1e-6);
  ASSERT_EQ(incompleteBeta(3.0f, 1.0f, 0.6f, r), 0);
  EXPECT_NEAR(r, 0.216, 1e-6);
  ASSERT_EQ(incompleteBeta(1.0f, 4.0f, 0.2f, r), 0);
  EXPECT_NEAR(r, 1.0 - std::pow(0.8, 4), 1e-6);
  ASSERT_EQ(incompleteBeta(2.0f, 5.0f, 0.0f, r), 0);
  EXPECT_EQ(r, 0.0f);
}

// The double-precision routines against the same scipy values, to 1e-12 relative
// (tails down to 1e-21 included), and the closed forms.
TEST(StudentTwoSided, MatchesScipyReferenceInDouble) {
  std::istringstream lines(fwtest::readFile(referencePath()));
  std::string line;
  int probabilities = 0;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string kind;
    double t = 0, df = 0, expected = 0;
    if (!(fields >> kind) || kind != "t") continue;
    fields >> t >> df >> expected;
    EXPECT_TRUE(fwtest::nearRel(studentTwoSided(t, df), expected, 1e-12))
        << "t=" << t << " df=" << df;
    ++probabilities;
  }
  EXPECT_EQ(probabilities, 56);
  EXPECT_NEAR(betaI(3.0, 1.0, 0.6), 0.216, 1e-15);
  EXPECT_NEAR(betaI(1.0, 4.0, 0.2), 1.0 - std::pow(0.8, 4), 1e-15);
  EXPECT_EQ(betaI(2.0, 5.0, 0.0), 0.0);
  EXPECT_EQ(betaI(2.0, 5.0, 1.0), 1.0);
}

}  // namespace
}  // namespace fw::eng
