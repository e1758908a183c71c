// Indicator value of a species in a group: A(g) = mean value of the species in
// the group's rows (zeros counted), f(g) = share of the group's rows where it is
// present; ra(g) = A(g) / sum of A over groups; IV = ra * f * 100.
#include "indicator.h"

#include <cmath>
#include <limits>
#include <type_traits>

#include "fenwix/engine/exact_data.h"
#include "fenwix/engine/parallel.h"
#include "fenwix/engine/randomization_tests.h"
#include "fenwix/engine/typed_values.h"

namespace fw::grouptests {

SpeciesColumns SpeciesColumns::from(std::span<const float> x, int n, int p,
                                    const fw::eng::CellValues* kept) {
  SpeciesColumns s;
  s.n = n;
  s.p = p;
  s.rows.resize(p);
  s.values.resize(p);
  s.exact.resize(p);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < p; ++j) {
      const std::size_t k = static_cast<std::size_t>(i) * p + j;
      const float v = x[k];
      if (v > 0.0f) {
        s.rows[j].push_back(i);
        s.values[j].push_back(v);
        s.exact[j].push_back(fw::eng::typedValue(v, kept, k));
      }
    }
  return s;
}

namespace {

// One formula in either precision: float for the printed tables, double for the
// statistic the randomization test compares.
template <typename T>
T indicatorOf(const SpeciesColumns& s, int j, std::span<const int> groupOf,
              std::span<const int> sizes, float* ra, float* rf, float* iv, int& maxGroup,
              std::vector<T>& sums, std::vector<int>& counts) {
  const int groups = static_cast<int>(sizes.size());
  sums.assign(groups, T(0));
  counts.assign(groups, 0);
  const std::vector<int>& rows = s.rows[j];
  const std::vector<float>& values = s.values[j];
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const int g = groupOf[rows[k]];
    if constexpr (std::is_same_v<T, double>)
      sums[g] += s.exact[j][k];
    else
      sums[g] += values[k];
    ++counts[g];
  }
  T total = T(0);
  for (int g = 0; g < groups; ++g) {
    sums[g] = sums[g] / static_cast<T>(sizes[g]);  // A(g)
    total += sums[g];
  }
  // Abundances near the single-precision maximum overflow a group's sum or the total,
  // and tiny ones lose digits below the normal range: the shares are then taken from
  // sums in double precision (they lie in 0..1 whatever the scale).
  const bool wide = std::is_same_v<T, float> &&
                    !(total >= std::numeric_limits<float>::min() && std::isfinite(total));
  std::vector<double> wideA;
  double wideTotal = 0.0;
  if (wide) {
    wideA.assign(groups, 0.0);
    for (std::size_t k = 0; k < rows.size(); ++k) wideA[groupOf[rows[k]]] += values[k];
    for (int g = 0; g < groups; ++g) {
      wideA[g] /= static_cast<double>(sizes[g]);
      wideTotal += wideA[g];
    }
  }
  T best = T(0);
  maxGroup = 0;
  for (int g = 0; g < groups; ++g) {
    const T rel = wide ? static_cast<T>(wideA[g] / wideTotal) : sums[g] / total;
    const T freq = static_cast<T>(counts[g]) / static_cast<T>(sizes[g]);
    const T value = rel * freq * T(100);
    if (ra) ra[g] = static_cast<float>(rel * T(100));
    if (rf) rf[g] = static_cast<float>(freq * T(100));
    if (iv) iv[g] = static_cast<float>(value);
    if (value > best) {
      best = value;
      maxGroup = g;
    }
  }
  return best;
}

}  // namespace

float columnIndicator(const SpeciesColumns& s, int j, std::span<const int> groupOf,
                      std::span<const int> sizes, float* ra, float* rf, float* iv, int& maxGroup,
                      std::vector<float>& sums, std::vector<int>& counts) {
  return indicatorOf(s, j, groupOf, sizes, ra, rf, iv, maxGroup, sums, counts);
}

double exactIndicator(const SpeciesColumns& s, int j, std::span<const int> groupOf,
                      std::span<const int> sizes, std::vector<double>& sums,
                      std::vector<int>& counts) {
  int g = 0;
  return indicatorOf(s, j, groupOf, sizes, nullptr, nullptr, nullptr, g, sums, counts);
}

double exactRelativeBound(int n, int groups) {
  return fw::eng::roundingBound(2.0 * n + 2.0 * groups + 8.0);
}

bool indicatorReaches(double randomized, double observed, double relative) {
  constexpr const fw::eng::RandomizationTest& test = fw::eng::randomizationTest("FIDELITY");
  return fw::eng::atLeastObserved(test, randomized, observed,
                                  relative * (std::fabs(randomized) + std::fabs(observed)));
}

void arrangementMaxima(const SpeciesColumns& s, const std::vector<bool>& empty,
                       std::span<const int> labels, int count, std::span<const int> sizes,
                       std::span<double> maxima) {
  const int n = s.n, p = s.p;
  fw::eng::parallelFor(0, count, [&](int k) {
    std::vector<double> sums;
    std::vector<int> counts;
    const std::span<const int> run = labels.subspan(static_cast<std::size_t>(k) * n, n);
    for (int j = 0; j < p; ++j) {
      if (empty[j]) continue;
      maxima[static_cast<std::size_t>(k) * p + j] = exactIndicator(s, j, run, sizes, sums, counts);
    }
  });
}

}  // namespace fw::grouptests
