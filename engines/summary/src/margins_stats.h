// Descriptive statistics of the items (rows, or columns of a transposed matrix) of a
// data matrix, and ROWCOLSTATS, which writes them to the result file: one line per
// item, the averages, skewness and kurtosis, the coefficient of variation of the
// item totals and the whole-matrix figures. Items are stored row by row: the p
// values of item i are contiguous.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "fenwix/engine/cell_values.h"
#include "fenwix/engine/error.h"
#include "fenwix/engine/steptick.h"
#include "fenwix/formats/format.h"

namespace fw::summary::margins {

// The statistics of one item, of its values as typed in double precision, kept in single
// precision as the report prints them.
struct ItemStats {
  bool empty = false;     // total 0 and minimum 0
  double sum = 0.0;       // T in double, for the spread of the totals
  float total = 0.0f;     // T
  float minimum = 0.0f;   // m (starts from 1.0E10)
  float maximum = 0.0f;   // (starts from -1.0E10)
  float mean = 0.0f;      // T / p
  float sd = 0.0f;        // square root of m2 / (p - 1)
  int richness = 0;       // S: elements not equal to 0
  float evenness = 0.0f;  // E = H / ln S when S > 1
  float shannon = 0.0f;   // H = -sum p_j ln p_j over p_j != 0
  float simpson = 0.0f;   // D = 1 - sum p_j^2
  float skewness = 0.0f;  // g1 = m3 p / ((p-1)(p-2)) / SD^3 when p > 2 and v > 0
  float kurtosis = 0.0f;  // g2 = m4 p (p+1) / ((p-1)(p-2)(p-3)) / SD^4 - 3 when p > 3 and v > 0
};

// Minimum, total and emptiness always; the other statistics only for an item that
// is not empty and has at least two values. The proportions p_j are taken of the
// values shifted by -m when the minimum m is negative; an item whose shifted values
// are all 0 (every value the same negative number) has H = D = E = 0.
ItemStats itemStats(std::span<const double> values);

// The texts the report prints beside the numbers.
struct Labels {
  std::string description;  // 80 characters
  std::string item;         // what the items are (8 characters)
  std::string element;      // what the elements are (8 characters)
};

// ROWCOLSTATS: writes the statistics of n items of p values each (`x`, n * p values,
// item by item) to `out`, of the values as typed: x's single beside the value `typed`
// keeps for it (by x's index; null: none), else the single's decimal (typed_values.h).
// `tick` moves the gauge once per item (1, n, i); true back
// ends the run with code 50. A line whose fields overflow is written again in the
// next layout (fixed, general, all-general); an overflow in the last is code -4 with
// context 16, as is a failed write. A matrix of one value per item stops quietly
// at its first item that is not empty. Returns the failure (code 0: none).
eng::EngineError ROWCOLSTATS(eng::TextOut& out, std::span<const float> x, int n, int p,
                             std::span<const std::string> names, const Labels& labels,
                             const eng::StepTick& tick, const eng::CellValues* typed = nullptr);

}  // namespace fw::summary::margins
