// Distributions of one variable: descriptive statistics, Gaussian kernel density
// estimates with four bandwidths, and the discrete fits (Poisson, binomial,
// negative binomial) to counts in bins of width 1. The values as typed, in double
// precision (their singles would lose the digits of 10000002.7 and a 470th of the spread
// of 60.0027 to 60.0036 in every deviation and difference); the statistics and the curves
// are kept in single precision as the report prints them.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "fenwix/engine/error.h"

namespace fw::structure::density {

inline constexpr float kMissing = -99.9999f;
// Every kernel weight below the floor counts as it. A weight is a density, in the
// reciprocal of the data's unit: the engine takes the floor per unit of the range
// (kWeightFloor / range), so that the curves do not depend on the unit.
inline constexpr double kWeightFloor = 1e-18;
inline constexpr float kRootTwoPi = 2.5066283f;
inline constexpr double kRootTwoPiDouble = 2.50662827463;

// ---- descriptive statistics -----------------------------------------------------
struct Describe {
  double mean = 0, sd = 0, skewness = 0, median = 0;
  double minimum = 0, minPositive = 0, maximum = 0;
  double variance() const { return sd * sd; }
  double range() const { return maximum - minimum; }
};

enum class DescStatus : int {
  Ok = 0,
  TooFew = 1,  // fewer than two values: only the minimum and the maximum are set
  Empty = 2,   // every value is 0: only the minimum and the maximum are set
};

// The mean and the variance (divisor n - 1) of x in double precision, n >= 2.
struct Moments {
  double mean = 0, variance = 0;
};
Moments moments(std::span<const double> x);

// Statistics of v, which is sorted ascending in place (unless it is empty or all 0).
// Sums of squares and cubes of the deviations from the mean; variance with divisor
// n - 1; skewness n / ((n - 2)(n - 1)) * sum of cubes / s^3, 0 when n <= 2 or the
// variance is 0; median of the sorted values.
DescStatus describe(std::span<double> v, Describe& out);

// The median of sorted values (the mean of the two middle ones for an even count).
double medianOfSorted(std::span<const double> sorted);

// Whether y[i] = ln(x[i] + c), taken in double precision, hold the values apart: the
// rounding of each (of x + c and of its logarithm, u (|y| + 2), u the unit roundoff)
// within 5e-4 of their standard deviation, so that the statistics of y keep four digits.
// Values whose spread is small beside their size (1e12 + pH / 10), or a constant far above
// the data's unit (1 for values of 1e-30), leave their logarithms equal, or nearly.
bool logsHoldValues(std::span<const double> y);

// ---- kernel density --------------------------------------------------------------
// exp(-0.5 ((a - b)/h)^2) / (h * sqrt(2 pi)) in single precision; 0 when h * sqrt(2 pi) is 0.
float kernelW(float a, float b, float h);
// The same in double precision, for h > 0.
double getWeight(double a, double b, float h);
// The kernel density estimate at `point`: the mean over the data of the weights,
// each at least `floor` and rounded to single before it is added; `missing`
// when h is not positive. `exact`, when given, receives the same mean taken in double
// precision throughout (no term rounded), which tells whether single precision holds it.
float kernDens(std::span<const double> data, double point, float h, float missing = kMissing,
               double floor = kWeightFloor, double* exact = nullptr);

// How a curve value `value`, computed in single precision, holds the value `exact` that
// it stands for. Below the smallest normal single-precision number a value keeps fewer
// digits, or none: there, a value at or above `floor` (the least density the curves
// show, 1e-18 per unit of range) cannot be written, and one below it is negligible and
// written as 0.
enum class SingleFit { Holds, Negligible, BelowRange };
SingleFit fitSingle(float value, double exact, double floor);

// The least-squares cross-validation score of bandwidth h over the n values taking
// part: (1/n^2) sum over all pairs (a, b) of kernelW(x_a - x_b, 0, h sqrt 2) less
// 2 / (n (n - 1)) sum over the pairs a != b of kernelW(x_a - x_b, 0, h), each difference
// taken in double and kept in single precision.
float crossValidationScore(std::span<const double> x, float h);
// Of the bandwidths j * range / 100 (j = 1..100), the one with the smallest score,
// the smaller bandwidth on ties. `step` is called before each j and returns false to stop.
template <class Step>
bool searchBandwidth(std::span<const double> x, float range, float& best, Step&& step) {
  float bestScore = 9.9e30f;
  best = 0;
  for (int j = 1; j <= 100; ++j) {
    if (!step(j)) return false;
    const float h = static_cast<float>(j) * range / 100.0f;
    const float score = crossValidationScore(x, h);
    if (score < bestScore) {
      bestScore = score;
      best = h;
    }
  }
  return true;
}
// Normal optimal bandwidth s (4 / 3n)^(1/5).
float normalBandwidth(float sd, int n);
// Median absolute deviation from the median of the sorted values, divided by 0.6745.
float madBandwidth(std::span<const double> sorted, double median);

// ---- discrete fits ------------------------------------------------------------------
// Nearest whole number, halves away from zero.
inline double nint(double v) {
  return v < 0 ? -static_cast<double>(static_cast<std::int64_t>(0.5 - v))
               : static_cast<double>(static_cast<std::int64_t>(v + 0.5));
}

// ln(n!) by the six-term Lanczos series, computed in double and returned in single;
// values for n < 100 are kept.
class LnFact {
 public:
  float operator()(std::int64_t n);

 private:
  std::array<float, 100> cache_ = [] {
    std::array<float, 100> c{};
    c.fill(-1.0f);
    return c;
  }();
};

// ln(y!) = ln Gamma(y + 1) of a real y, exact to double precision (Stirling's
// formula is 8 % off at y = 1 and worse below); 242 for y < 0 and 243 for y > 170
// (result 0).
int lnFactorial(double y, double& result);

// Bins of width 1 from the minimum of sorted values: bin j holds the values v with
// nint(v - minimum) = j and stands for the value nint(minimum + j).
struct Bins {
  std::vector<float> value;         // xv_j
  std::vector<std::int32_t> count;  // c_j
  std::vector<std::int32_t> above;  // A_j: values in the bins above j
  int size() const { return static_cast<int>(count.size()); }
};
// The caller has made sure that nint(maximum - minimum) + 1 bins are few.
Bins makeBins(std::span<const double> sorted);

// The variance (divisor n - 1) of the whole numbers that the bins count the values as.
double countedVariance(const Bins& b);
// Whether the whole numbers that the values are counted as keep the values' spread:
// their variance within half of the values' own. Counts keep it exactly; values with
// a spread of a unit or more move it by about 1/12 (Sheppard's correction for
// rounding to whole numbers); values that rounding gathers in one or two bins, or
// spreads over more than they span, do not keep it.
bool countsKeepSpread(double dataVariance, double countedVariance);

// The maximum-likelihood equation of the negative binomial shape k, as the values
// 0, 1, 2, ... from zero: S(k) = sum over v >= 0 of (number of values above v) /
// (k + v), T(k) = N ln(1 + m / k). The bins below the minimum hold no value, so
// every value lies above them.
double nbLikelihoodS(const Bins& b, int n, double k);
double nbLikelihoodT(int n, double mean, double k);

struct NbSearch {
  double k = 0;
  bool succeeded = false;  // converged within 9999 passes and k <= 10000
};
// From k0, k grows by the factor up (first 1.1) while T - S < 0 and shrinks by the
// factor down (first 0.5) otherwise; each change of direction brings the factor
// of the direction left ten times closer to 1; at most 10000 passes, until
// |T - S| < 1e-5.
NbSearch nbMaxLikelihood(const Bins& b, int n, double mean, double k0);

// Digamma function, for the sums over the bins below the minimum.
double digamma(double x);

// Expected counts of the discrete models at the whole number x >= 0: n times the
// probability mass, taken in logarithms (ln Gamma in double precision) so that no
// factorial, coefficient or power on the way overflows or underflows; a count
// below the range of double precision is 0. A shape k or a number of trials of 100
// and more enters by the ratio Gamma(k + x) / (Gamma(k) k^x) from Stirling's series,
// which keeps its digits however large k grows (the negative binomial nears the
// Poisson, the binomial of many trials too).
// Poisson with mean m > 0: n e^-m m^x / x!.
double poissonCount(int n, double m, double x);
// Binomial of kint trials (x <= kint) with p = pb, q = 1 - pb: n C(kint, x) p^x q^(kint - x),
// the coefficient taken to the nearest whole number where double precision holds it.
double binomialCount(int n, double kint, double pb, double x);
// Negative binomial with shape k and p = m / k, q = 1 + p:
// n Gamma(x + k) / (x! Gamma(k)) p^x / q^(x + k).
double negBinomialCount(int n, double k, double p, double x);

}  // namespace fw::structure::density
