// Principal components kernel: column statistics, the four cross-products
// matrices among the columns, the variance table with broken-stick values,
// pseudo-F ratios, row scores, eigenvectors as loadings and the biplot
// inflation factor. Pure computation on spans: data are n rows by p columns of
// floats stored by columns; sums of products are accumulated in double.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "fenwix/engine/cell_values.h"

namespace fw::ord {

// The cross-products matrix, as coded in the options file.
enum class CrossProducts : int {
  Correlation = 1,
  VarianceCovariance = 2,  // sums of squares and products of centered data, not divided by n
  Noncentered = 3,
  Sorensen = 4,
};
bool isCrossProductsCode(int code);

// Axes with eigenvectors, scores and graph files; axes in the variance table
// and the randomization test.
inline constexpr std::size_t kScoreAxes = 6;
inline constexpr std::size_t kTableAxes = 10;

struct ColumnStats {
  std::vector<double> mean;            // options 1, 2 and 4: of the values as typed
  std::vector<double> sumSquares;      // option 1: sum of squared deviations from the mean
  std::vector<float> sd;               // option 1: sqrt(SS / n), divisor n
  std::size_t zeroVarianceColumn = 0;  // option 1: first column (1-based) with SS <= 0, else 0
  // Options 3 and 4: what each column's stored values are less than its values as typed
  // (its mean, where its singles do not hold them as typed; else 0, the singles left as
  // they are); empty when every column is left as it is.
  std::vector<double> offset;
};

// Means (and sums of squares and standard deviations under the correlation
// option) of every column, of the values as typed: x's single beside the value `typed`
// keeps for it (by x's index; null: none), else the single's decimal. For options 1 and 2
// the data are then centered in place; for options 3 and 4 a column whose singles do not
// hold its values as typed (10000002.7, held as 10000003) is stored less its mean (offset).
// Under option 1 a zero-variance column stops the work at that column (zeroVarianceColumn
// set, data left uncentered from there on).
ColumnStats prepareColumns(CrossProducts option, std::span<float> x, std::size_t n, std::size_t p,
                           const fw::eng::CellValues* typed = nullptr);

// The cross-products matrix of the data as prepared above (the stored values plus
// their column's offset), into the lower triangle (row >= column) of c, p*p doubles by
// columns. beforeColumn(j),
// j = 1..p, is asked before each column under options 1 to 3 and may cancel
// (returns true); it may be empty. Under the Sorensen option an entry whose
// divisor is 0 is set to 0 and emptyPairs reported.
struct CrossProductsOutcome {
  bool cancelled = false;
  bool emptyPairs = false;
};
CrossProductsOutcome crossProducts(CrossProducts option, std::span<const float> x, std::size_t n,
                                   std::size_t p, const ColumnStats& stats, std::span<double> c,
                                   const std::function<bool(std::size_t)>& beforeColumn = {});

// The trace of the p by p cross-products matrix (its lower triangle by columns, as
// crossProducts leaves it): the total variance, which every eigenvalue shares.
double totalVariance(std::span<const double> c, std::size_t p);

// Per axis k = 1..q of the variance table, from all p eigenvalues (largest first).
struct VarianceTable {
  float total = 0.0f;              // sum of all p eigenvalues, single precision
  std::vector<float> eigenvalue;   // q values
  std::vector<float> percent;      // 100 * lambda_k / total
  std::vector<float> cumulative;   // running sum of percent
  std::vector<float> brokenStick;  // (total / p) * sum_{j=k..p} 1/j
};
VarianceTable varianceTable(std::span<const float> eigenvalues, std::size_t q);

// Broken-stick eigenvalues of axes 1..q for p eigenvalues that sum to total; the
// harmonic sum is accumulated in single precision from j = p down.
std::vector<float> brokenStick(float total, std::size_t p, std::size_t q);

// Pseudo-F ratio of axes 1..q: lambda_k over the sum of the eigenvalues of all
// later axes (the total less lambda_1..lambda_k, in single precision).
std::vector<float> pseudoF(std::span<const float> eigenvalues, std::size_t q);

// Row scores S (n by q floats, by columns): S(i,k) = sum_j y_ij v_jk with v_k the
// eigenvector of axis k (column p-k of the ascending eigenvector matrix) and y
// the standardized (option 1), centered (2) or raw (3, 4) data, the stored values plus
// their column's `offset` (ColumnStats; empty: none).
void rowScores(CrossProducts option, std::span<const float> x, std::size_t n, std::size_t p,
               std::span<const float> sd, std::span<const double> eigenvectors, std::size_t q,
               std::span<float> scores, std::span<const double> offset = {});

// Eigenvectors of axes 1..q (p by q floats, by columns), unit length, and
// scaled to standard deviation (times sqrt(lambda_k)); an eigenvalue below zero by
// no more than kZeroEigenvalueTolerance of the largest scales as 0.
// Why: below a millionth of the largest, single precision cannot tell an eigenvalue from 0.
inline constexpr float kZeroEigenvalueTolerance = 1e-6f;
struct Loadings {
  std::vector<float> unit;
  std::vector<float> scaled;
};
Loadings loadings(std::span<const double> eigenvectors, std::size_t p,
                  std::span<const float> eigenvalues, std::size_t q);

// The factor that inflates unit eigenvectors to the spread of the row scores
// for a biplot: the smallest ratio of score range to eigenvector range over
// the first min(q, 3) axes, each range being max - min of the values; axes whose
// eigenvector has no range are passed over. When none has a range (one variable),
// the vectors' extents are their largest absolute loadings instead.
struct BiplotInflation {
  float factor = 0.0f;
  std::size_t emptyAxis = 0;  // 1 when every eigenvector of those axes is 0, else 0
};
BiplotInflation biplotInflation(std::span<const float> scores, std::size_t n,
                                std::span<const float> unitVectors, std::size_t p, std::size_t q);

}  // namespace fw::ord
