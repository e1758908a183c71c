// The heapsort of the engines (one algorithm for values, integers and an index),
// written with 1-based positions as the sift-down reads most clearly, and the
// diminishing-increment ranking whose order among ties the NMS pair numbers follow.
#include "fenwix/engine/sorting.h"

#include <stdexcept>
#include <type_traits>
#include <utility>

namespace fw::eng {

namespace {

// Heapsort of n elements reached through `at(pos)` (1-based), ordered by `less`.
template <class At, class Less>
void heapSortBy(int n, At at, Less less) {
  if (n < 2) return;
  int l = n / 2 + 1;
  int r = n;
  for (;;) {
    std::remove_reference_t<decltype(at(1))> taken;
    if (l > 1) {
      --l;
      taken = at(l);
    } else {
      taken = at(r);
      at(r) = at(1);
      if (--r == 1) {
        at(1) = taken;
        return;
      }
    }
    int i = l;
    int j = 2 * l;
    while (j <= r) {
      if (j < r && less(at(j), at(j + 1))) ++j;
      if (less(taken, at(j))) {
        at(i) = at(j);
        i = j;
        j = 2 * j;
      } else {
        break;
      }
    }
    at(i) = taken;
  }
}

}  // namespace

void heapSort(std::span<float> values) {
  heapSortBy(
      static_cast<int>(values.size()), [&](int k) -> float& { return values[k - 1]; },
      [](float x, float y) { return x < y; });
}

void heapSort(std::span<std::int32_t> values) {
  heapSortBy(
      static_cast<int>(values.size()), [&](int k) -> std::int32_t& { return values[k - 1]; },
      [](std::int32_t x, std::int32_t y) { return x < y; });
}

void indexSort(std::span<const float> keys, std::span<std::int32_t> index) {
  const int n = static_cast<int>(keys.size());
  if (index.size() < keys.size()) throw std::invalid_argument("indexSort: index too short");
  for (int j = 0; j < n; ++j) index[j] = j;
  heapSortBy(
      n, [&](int k) -> std::int32_t& { return index[k - 1]; },
      [&](std::int32_t x, std::int32_t y) { return keys[x] < keys[y]; });
}

void rankIndex(std::span<float> a, std::span<std::int32_t> idx, std::span<float> b,
               RankOrder order) {
  const int n = static_cast<int>(a.size());
  const bool descending = order == RankOrder::Descending;
  if (descending)
    for (float& value : a) value = -value;
  if (n < 1) return;
  if (idx.size() < a.size() || b.size() < a.size())
    throw std::invalid_argument("rankIndex: idx or b shorter than the values");
  for (int k = 0; k < n; ++k) idx[k] = k;
  for (int gap = n / 2; gap > 0; gap /= 2) {
    for (int u = 0; u < n - gap; ++u) {
      for (int v = u; v >= 0; v -= gap) {
        // The single-precision difference, strictly above 0: equal values never swap.
        const float diff = a[idx[v]] - a[idx[v + gap]];
        if (!(diff > 0.0f)) break;
        std::swap(idx[v], idx[v + gap]);
      }
    }
  }
  for (int q = 0; q < n; ++q) b[q] = a[idx[q]];
  for (int q = 0; q < n; ++q) a[q] = descending ? -b[q] : b[q];
}

}  // namespace fw::eng
