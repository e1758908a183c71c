// Regularized incomplete gamma function by its power series below x = a + 1 and
// by the continued fraction (modified Lentz) above, as in the standard treatments
// (Abramowitz and Stegun 6.5.29 and 6.5.31). The common factor
// x^a e^-x / Gamma(a) is formed in logarithms through log1p and the Stirling
// remainder of ln Gamma, so that shapes in the tens of thousands (skewness near
// 0.01) keep their precision where x is close to a.
#include "pearson3.h"

#include <cmath>
#include <limits>

namespace fw::grouptests {

namespace {

constexpr double kEps = 1e-17;          // relative size of the last term kept
constexpr int kMaxTerms = 1000000;      // the series needs about sqrt(a) * 40 terms
constexpr double kTiny = 1e-300;        // Lentz's guard against a zero denominator
constexpr double kStirlingFrom = 10.0;  // the remainder series is exact to double above
const double kHalfLog2Pi = 0.5 * std::log(2.0 * M_PI);

// ln Gamma(a) - [(a - 0.5) ln a - a + ln sqrt(2 pi)], for a >= 10.
double stirlingRemainder(double a) {
  const double r = 1.0 / a, r2 = r * r;
  return r * (1.0 / 12 - r2 * (1.0 / 360 - r2 * (1.0 / 1260 - r2 * (1.0 / 1680 - r2 / 1188))));
}

// ln(x^a e^-x / Gamma(a)).
double logPrefactor(double a, double x) {
  if (a < kStirlingFrom) return a * std::log(x) - x - std::lgamma(a);
  const double t = (x - a) / a;
  return a * (std::log1p(t) - t) + 0.5 * std::log(a) - kHalfLog2Pi - stirlingRemainder(a);
}

// P(a, x) by the series, for x < a + 1.
double series(double a, double x) {
  double term = 1.0 / a, sum = term;
  for (int n = 1; n < kMaxTerms; ++n) {
    term *= x / (a + n);
    sum += term;
    if (term < sum * kEps) break;
  }
  return sum * std::exp(logPrefactor(a, x));
}

// Q(a, x) by the continued fraction, for x >= a + 1.
double fraction(double a, double x) {
  double b = x + 1.0 - a;
  double c = 1.0 / kTiny;
  double d = 1.0 / b;
  double h = d;
  for (int i = 1; i < kMaxTerms; ++i) {
    const double an = -i * (i - a);
    b += 2.0;
    d = an * d + b;
    if (std::fabs(d) < kTiny) d = kTiny;
    c = b + an / c;
    if (std::fabs(c) < kTiny) c = kTiny;
    d = 1.0 / d;
    const double del = d * c;
    h *= del;
    if (std::fabs(del - 1.0) < kEps) break;
  }
  return h * std::exp(logPrefactor(a, x));
}

}  // namespace

double gammaP(double a, double x) {
  if (!(x > 0.0)) return 0.0;
  if (std::isinf(x)) return 1.0;
  if (x < a + 1.0) return series(a, x);
  return 1.0 - fraction(a, x);
}

double gammaQ(double a, double x) {
  if (!(x > 0.0)) return 1.0;
  if (std::isinf(x)) return 0.0;
  if (x < a + 1.0) return 1.0 - series(a, x);
  return fraction(a, x);
}

double pearson3Lower(double t, double skew) {
  if (std::fabs(skew) < kNormalSkewness) return 0.5 * std::erfc(-t / std::sqrt(2.0));
  const double shape = 4.0 / (skew * skew);
  const double root = std::sqrt(shape);
  if (skew > 0.0) return gammaP(shape, shape + t * root);
  return gammaQ(shape, shape - t * root);
}

}  // namespace fw::grouptests
