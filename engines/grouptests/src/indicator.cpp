// Indicator value of a species in a group: A(g) = mean value of the species in
// the group's rows (zeros counted), f(g) = share of the group's rows where it is
// present; ra(g) = A(g) / sum of A over groups; IV = ra * f * 100.
#include "indicator.h"

#include <cmath>
#include <limits>

#include "fenwix/engine/parallel.h"

namespace fw::grouptests {

SpeciesColumns SpeciesColumns::from(std::span<const float> x, int n, int p) {
  SpeciesColumns s;
  s.n = n;
  s.p = p;
  s.rows.resize(p);
  s.values.resize(p);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < p; ++j) {
      const float v = x[static_cast<std::size_t>(i) * p + j];
      if (v > 0.0f) {
        s.rows[j].push_back(i);
        s.values[j].push_back(v);
      }
    }
  return s;
}

float columnIndicator(const SpeciesColumns& s, int j, std::span<const int> groupOf,
                      std::span<const int> sizes, float* ra, float* rf, float* iv, int& maxGroup,
                      std::vector<float>& sums, std::vector<int>& counts) {
  const int groups = static_cast<int>(sizes.size());
  sums.assign(groups, 0.0f);
  counts.assign(groups, 0);
  const std::vector<int>& rows = s.rows[j];
  const std::vector<float>& values = s.values[j];
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const int g = groupOf[rows[k]];
    sums[g] += values[k];
    ++counts[g];
  }
  float total = 0.0f;
  for (int g = 0; g < groups; ++g) {
    sums[g] = sums[g] / static_cast<float>(sizes[g]);  // A(g)
    total += sums[g];
  }
  // Abundances near the single-precision maximum overflow a group's sum or the total,
  // and tiny ones lose digits below the normal range: the shares are then taken from
  // sums in double precision (they lie in 0..1 whatever the scale).
  const bool wide = !(total >= std::numeric_limits<float>::min() && std::isfinite(total));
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
  float best = 0.0f;
  maxGroup = 0;
  for (int g = 0; g < groups; ++g) {
    const float rel = wide ? static_cast<float>(wideA[g] / wideTotal) : sums[g] / total;
    const float freq = static_cast<float>(counts[g]) / static_cast<float>(sizes[g]);
    const float value = rel * freq * 100.0f;
    if (ra) ra[g] = rel * 100.0f;
    if (rf) rf[g] = freq * 100.0f;
    if (iv) iv[g] = value;
    if (value > best) {
      best = value;
      maxGroup = g;
    }
  }
  return best;
}

void arrangementMaxima(const SpeciesColumns& s, const std::vector<bool>& empty,
                       std::span<const int> labels, int count, std::span<const int> sizes,
                       std::span<float> maxima) {
  const int n = s.n, p = s.p;
  fw::eng::parallelFor(0, count, [&](int k) {
    std::vector<float> sums;
    std::vector<int> counts;
    const std::span<const int> run = labels.subspan(static_cast<std::size_t>(k) * n, n);
    for (int j = 0; j < p; ++j) {
      if (empty[j]) continue;
      int g = 0;
      maxima[static_cast<std::size_t>(k) * p + j] =
          columnIndicator(s, j, run, sizes, nullptr, nullptr, nullptr, g, sums, counts);
    }
  });
}

}  // namespace fw::grouptests
