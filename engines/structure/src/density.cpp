// Distributions kernels (see density.h).
#include "fenwix/structure/density.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "fenwix/engine/exact_data.h"
#include "fenwix/formats/moments.h"

namespace fw::structure::density {

double medianOfSorted(std::span<const double> v) {
  const std::size_t n = v.size();
  if (n == 0) return 0;
  if (n % 2 == 1) return v[(n + 1) / 2 - 1];
  return (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

Moments moments(std::span<const double> x) {
  Moments r;
  const fw::stats::Deviations d = fw::stats::deviations(x);
  r.mean = d.mean;
  r.variance = d.m2 / (d.n - 1);
  return r;
}

DescStatus describe(std::span<double> v, Describe& out) {
  out = Describe{};
  const std::size_t n = v.size();
  if (n == 0) return DescStatus::TooFew;
  out.minimum = out.maximum = v[0];
  if (n < 2) return DescStatus::TooFew;
  double sum = 0;
  for (const double x : v) {
    out.minimum = std::min(out.minimum, x);
    out.maximum = std::max(out.maximum, x);
    sum += x;
  }
  if (sum == 0 && out.minimum == 0) return DescStatus::Empty;
  // The deviations from the mean in double, never from a mean stored in single precision
  // (off by up to half a unit at values of millions, which every squared and cubed
  // deviation would carry).
  const fw::stats::Deviations dev = fw::stats::deviations(std::span<const double>(v), 3);
  out.mean = dev.mean;
  const double variance = dev.m2 / static_cast<double>(n - 1);
  out.sd = std::sqrt(variance);
  if (variance != 0 && n > 2) {
    const double dn = static_cast<double>(n);
    out.skewness = dn / ((dn - 2) * (dn - 1)) * dev.m3 / (out.sd * out.sd * out.sd);
  }
  std::sort(v.begin(), v.end());
  out.median = medianOfSorted(v);
  if (out.maximum > 0)
    out.minPositive = *std::find_if(v.begin(), v.end(), [](double x) { return x > 0; });
  return DescStatus::Ok;
}

bool logsHoldValues(std::span<const double> y) {
  constexpr double kHeld = 5e-4;  // half a unit of the fourth digit of the spread
  const std::size_t n = y.size();
  if (n < 2) return true;
  const double spread = std::sqrt(fw::stats::deviations(y).variance());
  // x + c rounds once (a relative error u, which its logarithm carries as u) and its
  // logarithm once more (u |y|).
  for (const double v : y)
    if (!(fw::eng::kDoubleRoundoff * (std::fabs(v) + 2) <= kHeld * spread)) return false;
  return true;
}

float kernelW(float a, float b, float h) {
  const float den = h * kRootTwoPi;
  if (den == 0) return 0;
  const float z = (a - b) / h;
  return std::exp(-0.5f * z * z) / den;
}

double getWeight(double a, double b, float h) {
  const double z = std::fabs(a - b) / h;
  return std::exp(-0.5 * z * z) / (h * kRootTwoPiDouble);
}

float kernDens(std::span<const double> data, double point, float h, float missing, double floor,
               double* exact) {
  if (!(h > 0)) {
    if (exact) *exact = missing;
    return missing;
  }
  float sum = 0;
  double wide = 0;
  for (const double v : data) {
    const double w = std::max(getWeight(point, v, h), floor);
    sum += static_cast<float>(w);
    wide += w;
  }
  if (exact) *exact = wide / static_cast<double>(data.size());
  return sum / static_cast<float>(data.size());
}

SingleFit fitSingle(float value, double exact, double floor) {
  if (exact == 0 || std::fabs(value) >= std::numeric_limits<float>::min()) return SingleFit::Holds;
  constexpr double kMeanRounding = 1e-12;  // a mean of floors may round to just below the floor
  return std::fabs(exact) >= floor * (1 - kMeanRounding) ? SingleFit::BelowRange
                                                         : SingleFit::Negligible;
}

float crossValidationScore(std::span<const double> x, float h) {
  // Least-squares cross-validation: the integral of the squared estimate,
  // (1/n^2) sum over all pairs of the kernel at h sqrt 2 (the convolution of two
  // kernels at h), less twice the mean leave-one-out estimate at each value,
  // 2 / (n (n - 1)) sum over the pairs a != b of the kernel at h.
  const float h2 = h * std::sqrt(2.0f);
  const float t = kernelW(0, 0, h2);
  // The kernel is even, so each unordered pair counts twice.
  double convolved = 0, leftOut = 0;
  const std::size_t n = x.size();
  for (std::size_t a = 0; a < n; ++a)
    for (std::size_t b = a + 1; b < n; ++b) {
      // The difference of the values as typed, kept in single precision to its own digits.
      const auto d = static_cast<float>(x[a] - x[b]);
      convolved += kernelW(d, 0, h2);
      leftOut += kernelW(d, 0, h);
    }
  const double dn = static_cast<double>(n);
  const double integral = (dn * t + 2 * convolved) / (dn * dn);
  return static_cast<float>(integral - 2 * (2 * leftOut) / (dn * (dn - 1)));
}

float normalBandwidth(float sd, int n) {
  return sd * std::pow(4.0f / (3.0f * static_cast<float>(n)), 0.2f);
}

float madBandwidth(std::span<const double> sorted, double median) {
  std::vector<double> dev(sorted.size());
  for (std::size_t i = 0; i < sorted.size(); ++i) dev[i] = std::fabs(sorted[i] - median);
  std::sort(dev.begin(), dev.end());
  return static_cast<float>(medianOfSorted(dev)) / 0.6745f;
}

float LnFact::operator()(std::int64_t n) {
  if (n >= 0 && n < 100 && cache_[static_cast<std::size_t>(n)] >= 0)
    return cache_[static_cast<std::size_t>(n)];
  const double y = static_cast<double>(n);
  double t = y + 5.5;
  t = (y + 0.5) * std::log(t) - t;
  const double s = 1 + 76.18009173 / (y + 1) - 86.50532033 / (y + 2) + 24.01409822 / (y + 3) -
                   1.231739516 / (y + 4) + 0.00120858003 / (y + 5) - 5.36382e-06 / (y + 6);
  const auto r = static_cast<float>(t + std::log(2.50662827465 * s));
  if (n >= 0 && n < 100) cache_[static_cast<std::size_t>(n)] = r;
  return r;
}

int lnFactorial(double y, double& result) {
  result = 0;
  if (y < 0) return kErrFactorialNegative;
  if (y > 170) return kErrFactorialLarge;
  result = std::lgamma(y + 1);
  return 0;
}

Bins makeBins(std::span<const double> sorted) {
  Bins b;
  const std::size_t n = sorted.size();
  const double lo = sorted[0];
  const auto count = static_cast<std::size_t>(nint(sorted[n - 1] - lo)) + 1;
  b.value.resize(count);
  b.count.assign(count, 0);
  b.above.assign(count, 0);
  b.count[0] = 1;
  for (std::size_t i = 1; i < n; ++i) {
    const auto j = static_cast<std::size_t>(nint(sorted[i] - lo));
    ++b.count[std::min(j, count - 1)];
  }
  std::int32_t above = 0;
  for (std::size_t j = count; j-- > 0;) {
    b.above[j] = above;
    above += b.count[j];
    b.value[j] = static_cast<float>(nint(lo + static_cast<double>(j)));
  }
  return b;
}

double countedVariance(const Bins& b) {
  // The values weighted by their counts.
  const fw::stats::WeightedDeviations d = fw::stats::weightedDeviations(b.value, b.count);
  if (d.weight < 2) return 0;
  return d.m2 / (d.weight - 1);
}

bool countsKeepSpread(double dataVariance, double countedVariance) {
  // Rounding values spread over bins adds about 1/12 to their variance: within half of it
  // for a variance above 1/6 (a standard deviation above 0.41 of a unit).
  constexpr double kSpreadShare = 0.5;
  return std::fabs(countedVariance - dataVariance) <= kSpreadShare * dataVariance;
}

double digamma(double x) {
  double r = 0;
  while (x < 6) {
    r -= 1 / x;
    x += 1;
  }
  const double f = 1 / (x * x);
  return r + std::log(x) - 0.5 / x -
         f * (1.0 / 12 - f * (1.0 / 120 - f * (1.0 / 252 - f * (1.0 / 240 - f / 132))));
}

namespace {
// a ln(b), with 0 ln 0 = 0 (a power 0^0 of 1).
double xlogy(double a, double b) { return a == 0 ? 0 : a * std::log(b); }
// e^36 is below 2^53: coefficients up to it are whole numbers in double precision.
constexpr double kWholeCoefficientLog = 36;
// From this k on, ln Gamma(k) (about k ln k) would leave the difference below with an
// error of k ln k units of the last place; the series is exact to double precision there.
constexpr double kLargeShape = 100;

// ln Gamma(z) - ((z - 0.5) ln z - z + ln sqrt(2 pi)): Stirling's series, z >= kLargeShape.
double stirlingRest(double z) {
  const double f = 1 / (z * z);
  return (1.0 / 12 - f * (1.0 / 360 - f / 1260)) / z;
}

// ln Gamma(k + x) - ln Gamma(k) - x ln k for k > 0, x >= 0: the log of the rising
// product k (k + 1) ... (k + x - 1) over k^x, near 0 for a large k. Taken as the
// difference of two ln Gamma it would lose every digit once k ln k passes 1e16.
double lnRisingOverPower(double x, double k) {
  if (k < kLargeShape) return std::lgamma(k + x) - std::lgamma(k) - xlogy(x, k);
  return (k + x - 0.5) * std::log1p(x / k) - x + (stirlingRest(k + x) - stirlingRest(k));
}
}  // namespace

double poissonCount(int n, double m, double x) {
  return n * std::exp(xlogy(x, m) - m - std::lgamma(x + 1));
}

double binomialCount(int n, double kint, double pb, double x) {
  // ln C(kint, x) = ln(kint! / (kint - x)!) - ln x!, the first term a rising product
  // from kint - x + 1.
  const double low = kint - x + 1;
  double lc = lnRisingOverPower(x, low) + xlogy(x, low) - std::lgamma(x + 1);
  if (lc < kWholeCoefficientLog) lc = std::log(nint(std::exp(lc)));
  return n * std::exp(lc + xlogy(x, pb) + (kint - x == 0 ? 0 : (kint - x) * std::log1p(-pb)));
}

double negBinomialCount(int n, double k, double p, double x) {
  // Gamma(x + k) / (x! Gamma(k)) p^x = (rising product over k^x) (k p)^x / x!.
  const double lc = lnRisingOverPower(x, k) - std::lgamma(x + 1);
  return n * std::exp(lc + xlogy(x, k) + xlogy(x, p) - (x + k) * std::log1p(p));
}

double nbLikelihoodS(const Bins& b, int n, double k) {
  double s = 0;
  for (int j = 0; j < b.size(); ++j) s += b.above[j] / (k + b.value[j]);
  // The values 0 .. minimum - 1: all n values lie above each of them.
  const double lo = b.value[0];
  if (lo > 0) s += n * (digamma(k + lo) - digamma(k));
  return s;
}

double nbLikelihoodT(int n, double mean, double k) { return n * std::log(1 + mean / k); }

NbSearch nbMaxLikelihood(const Bins& b, int n, double mean, double k0) {
  double k = k0, up = 1.1, down = 0.5;
  int last = 0;  // +1 up, -1 down
  bool converged = false;
  int pass = 1;
  for (; pass <= 10000; ++pass) {
    const double diff = nbLikelihoodT(n, mean, k) - nbLikelihoodS(b, n, k);
    if (std::fabs(diff) < 1e-5) {
      converged = true;
      break;
    }
    if (diff < 0) {
      if (last == -1) down = 1 - (1 - down) / 10;
      k *= up;
      last = 1;
    } else {
      if (last == 1) up = 1 + (up - 1) / 10;
      k *= down;
      last = -1;
    }
  }
  return {k, converged && pass <= 9999 && k <= 10000};
}

}  // namespace fw::structure::density
