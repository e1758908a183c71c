// Nestedness kernels (see nestedness.h).
#include "fenwix/structure/nestedness.h"

#include <algorithm>
#include <cmath>

#include "fenwix/engine/sorting.h"
#include "fenwix/engine/tprob.h"

namespace fw::structure::nested {

void Sorted::resize(int n, int p) {
  const auto N = static_cast<std::size_t>(n), P = static_cast<std::size_t>(p);
  rowTotal.assign(N, 0);
  colKey.assign(P, 0);
  rowOrder.assign(N, 0);
  colOrder.assign(P, 0);
  rowPos.assign(N, 0);
  rowSorted.assign(N, 0);
  colSorted.assign(P, 0);
  s.assign(N * P, 0);
}

int nestSort(std::span<const float> m, int n, int p, Sorted& out) {
  const auto P = static_cast<std::size_t>(p);
  auto at = [&](int i, int j) { return m[static_cast<std::size_t>(i) * P + j]; };

  // Totals: the numbers of present cells.
  std::fill(out.rowTotal.begin(), out.rowTotal.end(), 0.0f);
  std::fill(out.colKey.begin(), out.colKey.end(), 0.0f);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < p; ++j)
      if (at(i, j) > 0) {
        out.rowTotal[i] += 1;
        out.colKey[j] += 1;
      }
  const auto occupied = [](const std::vector<float>& t) {
    return std::count_if(t.begin(), t.end(), [](float v) { return v > 0; });
  };
  if (occupied(out.rowTotal) < 2 || occupied(out.colKey) < 2) return kStatusTooSmall;

  // Rows by descending total.
  fw::eng::indexSort(out.rowTotal, out.rowOrder);
  std::reverse(out.rowOrder.begin(), out.rowOrder.end());
  for (int q = 0; q < n; ++q) out.rowPos[out.rowOrder[q]] = q;

  // Column keys: total + mean 1-based position of the presences / (n + 1).
  for (int j = 0; j < p; ++j) {
    const float t = out.colKey[j];
    if (t <= 0) continue;
    double sum = 0;
    for (int i = 0; i < n; ++i)
      if (at(i, j) > 0) sum += out.rowPos[i] + 1;
    const auto frac = static_cast<float>(sum / t / (n + 1));
    out.colKey[j] = t + frac;
  }
  fw::eng::indexSort(out.colKey, out.colOrder);
  std::reverse(out.colOrder.begin(), out.colOrder.end());

  for (int i = 0; i < n; ++i) {
    const int r = out.rowOrder[i];
    for (int c = 0; c < p; ++c) out.s[static_cast<std::size_t>(i) * P + c] = at(r, out.colOrder[c]);
    out.rowSorted[i] = static_cast<std::int32_t>(out.rowTotal[r]);
  }
  for (int c = 0; c < p; ++c)
    out.colSorted[c] = static_cast<std::int32_t>(out.colKey[out.colOrder[c]]);

  // Absences among the first r(i) columns of each sorted row.
  float d = 0;
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < out.rowSorted[i]; ++c)
      if (out.s[static_cast<std::size_t>(i) * P + c] <= 0) d += 1;
  out.discrepancy = d;
  return 0;
}

bool nullMatrix(std::span<float> m, int n, int p, std::span<const std::int32_t> colTotals,
                fw::eng::RandomState& state, std::vector<char>& rowSeen) {
  const auto P = static_cast<std::size_t>(p);
  rowSeen.assign(static_cast<std::size_t>(n), 0);
  int columns = 0;
  for (int c = 0; c < p; ++c) {
    const float prob = static_cast<float>(colTotals[c]) / static_cast<float>(n);
    char any = 0;
    for (int i = 0; i < n; ++i) {
      std::int32_t seed = 1;
      const float u = fw::eng::urand(seed, state);
      const char present = u <= prob;  // no branch on a coin toss
      m[static_cast<std::size_t>(i) * P + c] = present;
      rowSeen[i] |= present;
      any |= present;
    }
    columns += any;
  }
  const auto rows = std::count(rowSeen.begin(), rowSeen.end(), 1);
  return rows >= 2 && columns >= 2;
}

double tLowerTail(double na) {
  const double twoSided = fw::eng::studentTwoSided(std::fabs(na), kTestDegreesOfFreedom);
  return na <= 0 ? twoSided / 2 : 1 - twoSided / 2;
}

}  // namespace fw::structure::nested
