// Sorting helpers shared by the engines: three heapsorts (values, integers, and an
// index over keys), the ranking of dissimilarities by a diminishing-increment sort
// with its fixed order among equal values, and a one-character upper-casing.
// The heapsorts are not stable; the ranking is (equal values are never swapped).
#pragma once

#include <cstdint>
#include <span>

namespace fw::eng {

// Sort ascending in place. Fewer than 2 values: nothing to do.
void heapSort(std::span<float> values);
void heapSort(std::span<std::int32_t> values);

// index[q] = 0-based position of the q-th smallest key; the keys do not move. The
// order among equal keys is the heapsort's own (any order). index.size() >= keys.size().
void indexSort(std::span<const float> keys, std::span<std::int32_t> index);

enum class RankOrder : int { Descending = 0, Ascending = 1 };

// Orders a (n values) and returns the permutation: idx[q] is the 0-based position,
// before sorting, of the q-th value of the order; b[q] the sorted values, negated
// for Descending; a is left sorted with its own signs. Equal values keep their
// input order. idx and b hold at least a.size() elements; nothing is allocated.
void rankIndex(std::span<float> a, std::span<std::int32_t> idx, std::span<float> b,
               RankOrder order);

// a-z become A-Z; every other character stays.
constexpr char upcase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace fw::eng
