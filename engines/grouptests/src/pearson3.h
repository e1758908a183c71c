// Tail probabilities of the group tests in double precision. The lower-tail
// probability of a standardized Pearson type III variable (mean 0,
// variance 1, skewness gamma), which turns the standardized statistic T of an MRPP
// test into its p-value. The distribution is a shifted and scaled gamma
// distribution of shape B = 4 / gamma^2, so the probability is the regularized
// incomplete gamma function, computed here to full double precision in both tails.
#pragma once

namespace fw::grouptests {

// Below this |skewness| the distribution is taken as the standard normal.
inline constexpr double kNormalSkewness = 0.01;

// P(a, x) = gamma(a, x) / Gamma(a), the regularized lower incomplete gamma
// function, and Q(a, x) = 1 - P(a, x) computed without cancellation. a > 0;
// x <= 0 gives P = 0, Q = 1; an infinite x gives P = 1, Q = 0.
double gammaP(double a, double x);
double gammaQ(double a, double x);

// P(X <= t) for the standardized Pearson type III variable X of skewness `skew`:
// gammaP(B, B + t sqrt(B)) for skew > 0, gammaQ(B, B - t sqrt(B)) for skew < 0,
// with B = 4 / skew^2; the standard normal probability for |skew| < 0.01.
double pearson3Lower(double t, double skew);

}  // namespace fw::grouptests
