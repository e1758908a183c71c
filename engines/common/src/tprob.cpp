// Student t probability: log-gamma by the six-term series, the incomplete beta
// function by its continued fraction evaluated with the even-and-odd step
// recurrence, each step in single precision as the published method does it; and
// the same probability in double precision by the modified Lentz method.
#include "fenwix/engine/tprob.h"

#include <array>
#include <cmath>

namespace fw::eng {

namespace {

constexpr int kMaxIterations = 100;
// Relative change of the continued fraction below which it has converged (a few
// single-precision units).
constexpr float kConvergence = 3.0e-7f;

constexpr auto kGammaCoefficients = std::to_array<double>(
    {76.18009173, -86.50532033, 24.01409822, -1.231739516, 0.00120858003, -0.00000536382});
constexpr double kSqrtTwoPi = 2.50662827465;

// The double-precision continued fraction.
constexpr double kEps = 1e-17;      // relative size of the last factor kept
constexpr int kMaxTerms = 1000000;  // far more than any argument needs
constexpr double kTiny = 1e-300;    // Lentz's guard against a zero denominator

// The continued fraction of I_x(a, b) (modified Lentz), for x < (a + 1) / (a + b + 2).
double betaFraction(double a, double b, double x) {
  const double qab = a + b, qap = a + 1.0, qam = a - 1.0;
  double c = 1.0;
  double d = 1.0 - qab * x / qap;
  if (std::fabs(d) < kTiny) d = kTiny;
  d = 1.0 / d;
  double h = d;
  for (int m = 1; m < kMaxTerms; ++m) {
    const int m2 = 2 * m;
    double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
    d = 1.0 + aa * d;
    if (std::fabs(d) < kTiny) d = kTiny;
    c = 1.0 + aa / c;
    if (std::fabs(c) < kTiny) c = kTiny;
    d = 1.0 / d;
    h *= d * c;
    aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
    d = 1.0 + aa * d;
    if (std::fabs(d) < kTiny) d = kTiny;
    c = 1.0 + aa / c;
    if (std::fabs(c) < kTiny) c = kTiny;
    d = 1.0 / d;
    const double del = d * c;
    h *= del;
    if (std::fabs(del - 1.0) < kEps) break;
  }
  return h;
}

// I_x(a, b) from x and 1 - x given separately, so that neither loses digits.
double betaI(double a, double b, double x, double oneMinusX) {
  if (x <= 0.0) return 0.0;
  if (oneMinusX <= 0.0) return 1.0;
  const double front = std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) +
                                a * std::log(x) + b * std::log(oneMinusX));
  if (x < (a + 1.0) / (a + b + 2.0)) return front * betaFraction(a, b, x) / a;
  return 1.0 - front * betaFraction(b, a, oneMinusX) / b;
}

}  // namespace

float lnGamma(float xx) {
  double y = static_cast<double>(xx) - 1.0;
  double tmp = y + 5.5;
  tmp = (y + 0.5) * std::log(tmp) - tmp;
  double ser = 1.0;
  for (double c : kGammaCoefficients) {
    y += 1.0;
    ser += c / y;
  }
  return static_cast<float>(tmp + std::log(kSqrtTwoPi * ser));
}

int betaContinuedFraction(float a, float b, float x, float& result) {
  float am = 1.0f, bm = 1.0f, az = 1.0f;
  const float qab = a + b;
  const float qap = a + 1.0f;
  const float qam = a - 1.0f;
  float bz = 1.0f - qab * x / qap;
  for (int m = 1; m <= kMaxIterations; ++m) {
    const float em = static_cast<float>(m);
    const float tem = em + em;
    float d = em * (b - em) * x / ((qam + tem) * (a + tem));
    const float ap = az + d * am;
    const float bp = bz + d * bm;
    d = -(a + em) * (qab + em) * x / ((a + tem) * (qap + tem));
    const float app = ap + d * az;
    const float bpp = bp + d * bz;
    const float aold = az;
    am = ap / bpp;
    bm = bp / bpp;
    az = app / bpp;
    bz = 1.0f;
    if (std::fabs(az - aold) < kConvergence * std::fabs(az)) {
      result = az;
      return 0;
    }
  }
  result = az;
  return kErrBetaNoConvergence;
}

int incompleteBeta(float a, float b, float x, float& result) {
  if (x < 0.0f || x > 1.0f) return kErrBetaRange;
  float bt = 0.0f;
  if (x != 0.0f && x != 1.0f) {
    bt = std::exp(lnGamma(a + b) - lnGamma(a) - lnGamma(b) + a * std::log(x) +
                  b * std::log(1.0f - x));
  }
  float cf = 0.0f;
  if (x < (a + 1.0f) / (a + b + 2.0f)) {
    const int code = betaContinuedFraction(a, b, x, cf);
    if (code != 0) return code;
    result = bt * cf / a;
  } else {
    const int code = betaContinuedFraction(b, a, 1.0f - x, cf);
    if (code != 0) return code;
    result = 1.0f - bt * cf / b;
  }
  return 0;
}

int tProbability(float t, float df, float& p) {
  if (df <= 0.0f) return kErrNoDegreesOfFreedom;
  return incompleteBeta(0.5f * df, 0.5f, df / (df + t * t), p);
}

double betaI(double a, double b, double x) { return betaI(a, b, x, 1.0 - x); }

double studentTwoSided(double t, double df) {
  const double t2 = t * t;
  return betaI(df / 2.0, 0.5, df / (df + t2), t2 / (df + t2));
}

}  // namespace fw::eng
