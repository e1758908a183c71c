// Nestedness of a presence-absence matrix (a value above 0 is a presence): rows
// and columns ordered by their numbers of presences, the discrepancy of the
// ordered matrix (the absences of each row among its first r columns, r being
// the row's number of presences), and the null matrices drawn with the observed
// column frequencies. Single precision as the engine keeps it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "fenwix/engine/random.h"

namespace fw::structure::nested {

inline constexpr int kStatusTooSmall = 5;  // "Matrix too small."

// Work arrays of one sort, sized once for n rows and p columns and reused.
struct Sorted {
  std::vector<float> rowTotal, colKey;  // per input row / column
  std::vector<std::int32_t> rowOrder;   // input row (0-based) at each sorted position
  std::vector<std::int32_t> colOrder;   // input column at each sorted position
  std::vector<std::int32_t> rowPos;     // sorted position (0-based) of each input row
  std::vector<std::int32_t> rowSorted;  // r(i): total of the row at position i
  std::vector<std::int32_t> colSorted;  // T(c): total of the column at position c
  std::vector<float> s;                 // the sorted matrix, row by row
  std::vector<double> positionSum;      // per input column: its presences' sorted positions
  float discrepancy = 0;
  void resize(int n, int p);
};

// Orders the n x p matrix `m` (row by row) and counts its discrepancy into `out`.
// Returns 0, or kStatusTooSmall when fewer than two rows or fewer than two columns
// hold a presence. Rows go by descending total; columns by descending key, the key
// being the total plus the mean sorted position (1-based) of the column's
// presences divided by n + 1, so that of two columns of equal total the one whose
// presences lie further down comes first. Equal keys stand in the reverse of the
// index heapsort's order.
int nestSort(std::span<const float> m, int n, int p, Sorted& out);

// One null matrix into `m` (n x p, row by row): for each column c = 0..p-1 in turn,
// n draws u, cell (i, c) = 1 when u < colTotals[c] / n, else 0 (so a column without
// presences stays empty even for u = 0). Returns true when at
// least two rows and at least two columns hold a presence: the matrices nestSort
// sorts rather than refusing. `rowSeen` is work space of n entries.
bool nullMatrix(std::span<float> m, int n, int p, std::span<const std::int32_t> colTotals,
                fw::eng::RandomState& state, std::vector<char>& rowSeen);

// The t test's degrees of freedom: one less than the number of null matrices.
inline constexpr int kTestDegreesOfFreedom = 9998;

// One-tailed p of the standardized nestedness N_a for Ha: d(A) < E(d), that is
// P(T <= N_a) for Student's T with kTestDegreesOfFreedom, in double precision (the
// report prints it with eight decimals).
double tLowerTail(double na);

}  // namespace fw::structure::nested
