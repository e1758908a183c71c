// The matrix multiplication and weighted averaging kernel: A'E (the columns of A by
// the columns of E, over their common rows) or AE (the rows of A by the columns of
// E), each cell optionally divided by the number of terms or by the total of its
// column (A'E) or row (AE) of A, with the columns of both matrices optionally
// centred and scaled to unit length first. The products of the values as typed
// (typed_values.h) are summed in index order in double precision and rounded once to
// single; the normalization works in double and rounds each centred and scaled value
// once to single.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fenwix/engine/matrix.h"
#include "fenwix/engine/steptick.h"

namespace fw::summary::product {

// MultiplyType as the options file holds it.
enum class Product : int {
  ReplaceSecond = 1,  // A'E as the new second matrix
  WithTranspose = 2,  // A'E as the new main matrix, A' as the new second
  Transposed = 3,     // (A'E)' as the new main matrix, E' as the new second
  RowsReplace = 4,    // AE as the new second matrix
  RowsAsGraph = 5,    // AE and E as the two graph score files
};
// Divide as the options file holds it.
enum class Divisor : int { None = 1, Terms = 2, Totals = 3 };

constexpr bool isColumnProduct(Product t) { return static_cast<int>(t) <= 3; }

// NORMCOL: the mean and the root of the sum of squared deviations of `x`, in double
// precision (either may lie beyond single precision's range where the values do not);
// false (mean and sd 0) when `x` is empty or has no spread.
bool normalizeColumn(std::span<const float> x, double& mean, double& sd);
bool normalizeColumn(std::span<const double> x, double& mean, double& sd);

// Centres every column of `m` (its values as typed, typed_values.h) and divides it by its
// length, each value kept as its single. Returns -1, or the 0-based index of the first
// column without spread (the columns before it are already changed).
int normalizeColumns(eng::Matrix& m);

// COMBTYPE: the upper-cased first type letter, or "M" once a later letter differs.
char combinedType(std::string_view types);

// With `Divisor::Totals`: the product rows (0-based, in order) whose total of A's
// values is zero or within rounding of zero: a row of zeros, which has no weight at
// all, or values that cancel. "Within rounding" is the bound of the sum, n * epsilon *
// the sum of the values' magnitudes: of the singles in single precision where they are the
// values as typed or `normalized` (normalizeColumns), else of the values as typed in double.
std::vector<int> zeroTotals(const eng::Matrix& a, Product type, bool normalized = false);

// The product as an nrows-by-ncols matrix, row-major: A'E (A.ncols by E.ncols) for
// the column products, AE (A.nrows by E.ncols) otherwise. A row whose divisor total is
// 0 has no value: its cells are NaN (callers refuse such totals first, see
// zeroTotals); a cell beyond single precision is infinite. `tick` is called once per
// cell (1, cells, k); true back stops with false (the run is cancelled).
// Preconditions: the matrices fit the type. `belowSingle`, when given, receives the
// first product row (0-based) with a cell that is not zero but below the normal range
// of single precision, where it would lose its digits or become 0, or -1. The values are
// each matrix's singles where they are its values as typed (counts) or `normalized`
// (normalizeColumns), else its values as typed (typed_values.h) in double.
bool multiply(const eng::Matrix& a, const eng::Matrix& e, Product type, Divisor divisor,
              const eng::StepTick& tick, std::vector<float>& p, int* belowSingle = nullptr,
              bool normalized = false);

}  // namespace fw::summary::product
