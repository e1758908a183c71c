// Dominance-curve statistics of the columns (species) of a data matrix: total,
// frequency, mean, standard deviation, coefficient of variation, variance to
// mean ratio, log10 of the total, and the ranks by total and by frequency.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "fenwix/engine/cell_values.h"
#include "fenwix/engine/dataview.h"
#include "fenwix/engine/error.h"

namespace fw::structure::rankabun {

// The columns of the statistics table, in its order.
enum Stat : int { RankAbun = 0, LogSum, Sum, RankFreq, Freq, Mean, SDev, CV, VM, kStatCount };
inline constexpr auto kStatNames = std::to_array<std::string_view>(
    {"RankAbun", "LogSum", "Sum", "RankFreq", "Freq", "Mean", "SDev", "CV%", "V/M"});
static_assert(kStatNames.size() == kStatCount);

inline constexpr int kMinRows = 3;

// Statistics of column k (0-based) into row k of `table` (columns x kStatCount,
// stored row by row), ranks left at 0, of the values as typed: x's single beside the value
// `typed` keeps for it (by x's index; null: none), else the single's decimal. Returns 0 or
// the error that stops the run: a negative value (236), a column total of 0 (237), fewer
// than kMinRows rows (238).
int columnStats(const fw::eng::DataView& x, int k, std::span<float> table,
                const fw::eng::CellValues* typed = nullptr);

// Ranks of the columns by `key` (Sum or Freq) into `rank` (RankAbun or RankFreq):
// the largest key has rank 1; equal keys get distinct consecutive ranks in the
// heapsort's order.
void rankColumns(std::span<float> table, int columns, Stat key, Stat rank);

}  // namespace fw::structure::rankabun
