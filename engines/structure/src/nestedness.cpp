// Nestedness kernels (see nestedness.h).
#include "fenwix/structure/nestedness.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "fenwix/engine/sorting.h"
#include "fenwix/engine/tprob.h"

namespace fw::structure::nested {

namespace {

typedef float Floats __attribute__((vector_size(16)));
typedef std::int32_t Ints __attribute__((vector_size(16)));
typedef double Doubles __attribute__((vector_size(32)));

}  // namespace

void Sorted::resize(int n, int p) {
  const auto N = static_cast<std::size_t>(n), P = static_cast<std::size_t>(p);
  rowTotal.assign(N, 0);
  colKey.assign(P, 0);
  rowOrder.assign(N, 0);
  colOrder.assign(P, 0);
  rowPos.assign(N, 0);
  rowSorted.assign(N, 0);
  colSorted.assign(P, 0);
  positionSum.assign(P, 0.0);
  s.assign(N * P, 0);
}

int nestSort(std::span<const float> m, int n, int p, Sorted& out) {
  const auto P = static_cast<std::size_t>(p);
  auto at = [&](int i, int j) { return m[static_cast<std::size_t>(i) * P + j]; };

  // Totals: the numbers of present cells. Every cell adds 1 or 0 (which leaves a count
  // as it is), so that nothing branches on the cells.
  std::fill(out.colKey.begin(), out.colKey.end(), 0.0f);
  float* const colTotal = out.colKey.data();
  for (int i = 0; i < n; ++i) {
    const float* row = m.data() + static_cast<std::size_t>(i) * P;
    float total = 0;
    for (int j = 0; j < p; ++j) {
      const float present = row[j] > 0 ? 1.0f : 0.0f;
      total += present;
      colTotal[j] += present;
    }
    out.rowTotal[i] = total;
  }
  const auto occupied = [](const std::vector<float>& t) {
    return std::count_if(t.begin(), t.end(), [](float v) { return v > 0; });
  };
  if (occupied(out.rowTotal) < 2 || occupied(out.colKey) < 2) return kStatusTooSmall;

  // Rows by descending total.
  fw::eng::indexSort(out.rowTotal, out.rowOrder);
  std::reverse(out.rowOrder.begin(), out.rowOrder.end());
  for (int q = 0; q < n; ++q) out.rowPos[out.rowOrder[q]] = q;

  // Column keys: total + mean 1-based position of the presences / (n + 1). The
  // positions are added row by row, each column's in the order of the rows; an absence
  // adds 0.
  std::fill(out.positionSum.begin(), out.positionSum.end(), 0.0);
  double* const sums = out.positionSum.data();
  for (int i = 0; i < n; ++i) {
    const float* row = m.data() + static_cast<std::size_t>(i) * P;
    const double position = out.rowPos[i] + 1;
    int j = 0;
    // Four columns at a time, each lane the product and sum of the loop below.
    for (; j + 4 <= p; j += 4) {
      Floats v;
      std::memcpy(&v, row + j, sizeof v);
      const Ints presence = v > Floats{};  // -1 where present, else 0
      Doubles sum;
      std::memcpy(&sum, sums + j, sizeof sum);
      sum += __builtin_convertvector(-presence, Doubles) * position;
      std::memcpy(sums + j, &sum, sizeof sum);
    }
    for (; j < p; ++j) {
      const float present = row[j] > 0 ? 1.0f : 0.0f;
      sums[j] += static_cast<double>(present) * position;
    }
  }
  for (int j = 0; j < p; ++j) {
    const float t = out.colKey[j];
    if (t <= 0) continue;
    const auto frac = static_cast<float>(sums[j] / t / (n + 1));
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
  for (int i = 0; i < n; ++i) {
    const float* row = out.s.data() + static_cast<std::size_t>(i) * P;
    for (int c = 0; c < out.rowSorted[i]; ++c) d += row[c] <= 0 ? 1.0f : 0.0f;
  }
  out.discrepancy = d;
  return 0;
}

bool nullMatrix(std::span<float> m, int n, int p, std::span<const std::int32_t> colTotals,
                fw::eng::RandomState& state, std::vector<char>& rowSeen) {
  const auto P = static_cast<std::size_t>(p);
  const auto N = static_cast<std::size_t>(n);
  rowSeen.assign(N, 0);
  // The draws of a few columns at a time, column after column, one per row in row
  // order; the cells then go into the rows a stretch of columns at a time.
  constexpr int kColumnsAtOnce = 16;
  std::vector<float> u(N * kColumnsAtOnce);
  std::array<float, kColumnsAtOnce> prob{};
  std::array<char, kColumnsAtOnce> any{};
  int columns = 0;
  for (int c0 = 0; c0 < p; c0 += kColumnsAtOnce) {
    const int width = std::min(kColumnsAtOnce, p - c0);
    for (int c = 0; c < width; ++c) {
      prob[c] = static_cast<float>(colTotals[c0 + c]) / static_cast<float>(n);
      any[c] = 0;
      fw::eng::urandFill(state, std::span<float>(u).subspan(static_cast<std::size_t>(c) * N, N));
    }
    for (std::size_t i = 0; i < N; ++i) {
      float* const cell = m.data() + i * P + static_cast<std::size_t>(c0);
      char seen = 0;
      for (int c = 0; c < width; ++c) {
        // Present with probability T / n exactly in steps of 2^-24: never in a column
        // without presences (u = 0 would pass u <= 0), always in a full one.
        const char present = u[static_cast<std::size_t>(c) * N + i] < prob[c];  // no branch
        cell[c] = present;
        seen |= present;
        any[c] |= present;
      }
      rowSeen[i] |= seen;
    }
    for (int c = 0; c < width; ++c) columns += any[c];
  }
  const auto rows = std::count(rowSeen.begin(), rowSeen.end(), 1);
  return rows >= 2 && columns >= 2;
}

double tLowerTail(double na) {
  const double twoSided = fw::eng::studentTwoSided(std::fabs(na), kTestDegreesOfFreedom);
  return na <= 0 ? twoSided / 2 : 1 - twoSided / 2;
}

}  // namespace fw::structure::nested
