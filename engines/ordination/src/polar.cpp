// Bray-Curtis ordination kernels (see polar.h). Statistics that decide a choice
// are summed in double and rounded to single before they are compared; items whose
// statistics agree within the rounding of single precision tie, and the scan order
// settles the tie.
#include "fenwix/ordination/polar.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "fenwix/formats/moments.h"

namespace fw::ord::polar {

namespace {

double sq(double v) { return v * v; }

// Two statistics that are equal in exact arithmetic come out of sums of distances
// rounded in their own unit, and differ in their last bits otherwise at each unit
// (after an axis, its endpoints' residual distances to every item are equal up to
// rounding): they tie when they agree within some 16 units of single precision's
// rounding of the larger, so that the scan order, not the unit, settles the tie.
constexpr float kTie = 2e-6f;
bool tie(float s, float best) {
  return std::fabs(s - best) <= kTie * std::max(std::fabs(s), std::fabs(best));
}
bool tiesOrBelow(float s, float best) { return s <= best || tie(s, best); }
bool tiesOrAbove(float s, float best) { return s >= best || tie(s, best); }

}  // namespace

EndpointStatus originalEndpoints(const SquareDistances& d, Endpoints& e) {
  const int n = d.items();
  float largest = 0.0f;
  bool found = false;
  for (int i = 0; i < n; ++i) {
    double sum = 0.0;
    for (float v : d.row(i)) sum += v;
    const float s = static_cast<float>(sum);
    if (s > 0.0f && (!found || !tiesOrBelow(s, largest))) {
      largest = s;
      e.a = i;
      found = true;
    }
  }
  if (!found) return EndpointStatus::NoEndpoints;
  float farthest = 0.0f;
  const auto fromA = d.row(e.a);
  for (int j = 0; j < n; ++j) {
    if (tiesOrAbove(fromA[j], farthest)) {
      farthest = std::max(farthest, fromA[j]);
      e.b = j;
    }
  }
  return EndpointStatus::Found;
}

EndpointStatus varianceRegressionEndpoints(const SquareDistances& d, Endpoints& e,
                                           const fw::eng::StepTick& tick, float nearZero) {
  const int n = d.items();
  // First endpoint: the largest spread of the distances that are not near zero. The spreads
  // and the regression are taken from the deviations from the means: the distances of items
  // far from all others share a large part, of which sums of squares less squared sums over
  // n keep the digits and lose the spread's.
  float largest = 0.0f, chosenSpread = 0.0f;
  std::vector<float> kept;
  kept.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    kept.clear();
    for (float v : d.row(i))
      if (v > nearZero) kept.push_back(v);
    if (kept.empty()) continue;
    const float spread = static_cast<float>(fw::stats::deviations(std::span<const float>(kept)).m2);
    if (tiesOrAbove(spread, largest)) {
      largest = std::max(largest, spread);
      chosenSpread = spread;
      e.a = i;
    }
  }
  if (largest == 0.0f) return EndpointStatus::NoEndpoints;
  e.varianceA = chosenSpread;

  // Second endpoint: the most negative regression of its distances on A's.
  const auto x = d.row(e.a);
  const fw::stats::Deviations dx = fw::stats::deviations(x);
  const double varx = dx.m2 / n;
  if (varx == 0.0) return EndpointStatus::NoEndpoints;
  bool first = true;
  float smallest = 0.0f, chosen = 0.0f;
  for (int b = 0; b < n; ++b) {
    if (b == e.a) continue;
    if (tick && tick(1, n, b + 1)) return EndpointStatus::Cancelled;
    const auto y = d.row(b);
    const double my = fw::stats::mean(y);
    double sxy = 0.0;
    for (int j = 0; j < n; ++j)
      sxy += (static_cast<double>(x[j]) - dx.mean) * (static_cast<double>(y[j]) - my);
    const float c = static_cast<float>(sxy / varx);
    if (first || tiesOrBelow(c, smallest)) {
      smallest = first ? c : std::min(smallest, c);
      chosen = c;
      e.b = b;
      first = false;
    }
  }
  e.coefficientB = chosen;
  return EndpointStatus::Found;
}

EndpointStatus minimumDeviationEndpoints(const SquareDistances& d, Geometry minimizing,
                                         Endpoints& e) {
  const int n = d.items();
  bool found = false;
  float smallest = 0.0f, chosen = 0.0f;
  for (int a = 0; a < n - 1; ++a) {
    const auto da = d.row(a);
    for (int b = a + 1; b < n; ++b) {
      const double l = da[b];
      if (l == 0.0) continue;
      const auto db = d.row(b);
      double sum = 0.0;
      if (minimizing == Geometry::CityBlock) {
        for (int i = 0; i < n; ++i) {
          const double x = (l + da[i] - db[i]) / 2.0;
          sum += std::fabs(da[i] - x);
        }
      } else {
        for (int i = 0; i < n; ++i) {
          const double x = (l * l + sq(da[i]) - sq(db[i])) / (2.0 * l);
          sum += std::sqrt(std::fabs(sq(da[i]) - x * x));
        }
      }
      const float s = static_cast<float>(sum);
      if (!found || tiesOrBelow(s, smallest)) {
        smallest = found ? std::min(smallest, s) : s;
        chosen = s;
        e.a = a;
        e.b = b;
        found = true;
      }
    }
  }
  if (!found) return EndpointStatus::NoEndpoints;
  e.minDeviation = chosen;
  return EndpointStatus::Found;
}

void project(const SquareDistances& d, int a, int b, Geometry projection, std::span<float> x) {
  const int n = d.items();
  const double l = d(a, b);
  const auto da = d.row(a);
  const auto db = d.row(b);
  for (int i = 0; i < n; ++i) {
    if (projection == Geometry::CityBlock)
      x[i] = static_cast<float>((l + da[i] - db[i]) / 2.0);
    else
      x[i] = static_cast<float>((l * l + sq(da[i]) - sq(db[i])) / (2.0 * l));
  }
  x[a] = 0.0f;
  if (projection == Geometry::Euclidean) x[b] = static_cast<float>(l);
}

float residualize(SquareDistances& d, std::span<const float> x, Geometry residuals, float zero) {
  const int n = d.items();
  // A relative zero replaces the absolute floor, which would erase every residual of
  // distances in a small unit.
  const float floor = zero > 0.0f ? 0.0f : kResidualFloor;
  double ssr = 0.0;
  for (int i = 0; i < n - 1; ++i) {
    for (int j = i + 1; j < n; ++j) {
      const double along = static_cast<double>(x[i]) - x[j];
      double r;
      if (residuals == Geometry::Euclidean) {
        r = sq(d(i, j)) - along * along;
        if (r < floor) r = 0.0;
        r = std::sqrt(r);
      } else {
        r = std::fabs(d(i, j) - std::fabs(along));
      }
      float stored = static_cast<float>(r);
      if (stored < floor || stored <= zero) stored = 0.0f;
      d.set(i, j, stored);
      ssr += sq(stored);
    }
  }
  return static_cast<float>(ssr);
}

float largestDistance(const SquareDistances& d) {
  float m = 0.0f;
  for (int i = 0; i < d.items(); ++i)
    for (float v : d.row(i)) m = std::max(m, v);
  return m;
}

float sumOfSquares(const SquareDistances& d) {
  const int n = d.items();
  double sum = 0.0;
  for (int i = 0; i < n - 1; ++i)
    for (int j = i + 1; j < n; ++j) sum += sq(d(i, j));
  return static_cast<float>(sum);
}

}  // namespace fw::ord::polar
