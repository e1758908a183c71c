// Canonical correspondence analysis kernels: total inertia, weighted
// standardization, weighted least squares through an LU inverse, weighted and
// rank correlations, the reciprocal-averaging iteration with canonical
// regression for three axes, the scaling factors of the scores, and the two
// shuffles of the Monte Carlo test. Plain computation on spans: no files, no
// gauge (the iteration reports through hooks). Matrices are single precision;
// sums are accumulated in double and stored in single precision.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "fenwix/engine/error.h"
#include "fenwix/engine/random.h"

namespace fw::ord::cca {

inline constexpr int kAxes = 3;
inline constexpr int kIterationLimit = 999;
// Squared weighted change of the unit-variance site scores between two
// iterations below which an axis has converged.
inline constexpr float kTolerance = 1.0e-13f;
// Eigenvalues at or below this leave the transition formulas undefined.
inline constexpr float kMinEigenvalue = 1.0e-8f;
// A starting vector of which less than this share of its weighted standard deviation
// is left once the earlier axes are taken out holds only rounding noise: the axis
// starts from a fresh vector instead (an earlier axis that converged within two
// iterations leaves only itself as the next axis's start).
inline constexpr double kVanishedStart = 1.0e-3;
// Replacement for a zero pivot of the LU decomposition.
inline constexpr double kTinyPivot = 1.0e-20;
// Share of a variable's weighted sum of squares left after regressing it on the
// variables before it, below which it counts as their linear combination: an exact
// combination of single-precision values leaves about 1e-14, a real variable far more.
inline constexpr double kAliasTolerance = 1.0e-10;

// ---- statistics ------------------------------------------------------------------

// What a statistic notes on its way for the result file; the report words it.
enum class NoteKind {
  SmallSample,          // fewer than 2 values: a correlation set to 0
  KendallZeroDivisor,   // Kendall's divisor is 0: tau set to 0
  KendallNegativeRoot,  // Kendall's divisor is negative: tau set to 0
};
struct Note {
  NoteKind kind;
  int values = 0;  // SmallSample: the number of values
};
using Notes = std::vector<Note>;

// Row and column totals of x (n rows by p columns, row by row), the grand total and
// the relative row weights R_i / G.
struct Totals {
  std::vector<float> row, col, w;
  float grand = 0;
};
Totals totals(std::span<const float> x, std::size_t n, std::size_t p);

// T = (1/G) sum_ij (X_ij - E_ij)^2 / E_ij with E_ij = R_i C_j / G (no empty row or column).
float totalInertia(std::span<const float> x, std::size_t n, std::size_t p, const Totals& t);

// Standardizes x in place to weighted mean 0 and weighted standard deviation 1
// (weights summing to 1) and returns the standard deviation in `sd`. 26 when it is 0
// (x unchanged), else 0.
int wstand(std::span<float> x, std::span<const float> w, float& sd);
// The same for values in long double (variables as typed, whose spread may be far below
// what their singles hold), standardized in long double into `out` (as many values).
int wstand(std::span<const long double> x, std::span<const float> w, std::span<float> out,
           float& sd);

// LU decomposition with implicit partial pivoting of the k by k matrix a (row by row),
// in place; `index` receives the pivot rows. 102 when a row is all zeros.
int ludecomp(std::span<double> a, std::size_t k, std::span<std::size_t> index, int& parity);
// Solves a z = v in place with the decomposition of ludecomp.
void lusolve(std::span<const double> a, std::size_t k, std::span<const std::size_t> index,
             std::span<double> v);
// Replaces a (k by k, row by row) by its inverse; 102 when singular.
int matinv(std::span<double> a, std::size_t k);

// The first of the k variables whose weighted cross products are c (k by k, row by
// row: c_ab = sum_i wt_i z_ia z_ib) that is a linear combination of the variables
// before it, by a Cholesky decomposition of c; -1 when none is.
int aliasedVariable(std::span<const double> c, std::size_t k);
// The same for the k columns of z (n values each) under the weights wt.
int aliasedColumn(std::span<const float> z, std::size_t n, std::size_t k,
                  std::span<const float> wt);
// The column of z most nearly a linear combination of the others under the weights wt,
// and its R-squared on them; variable -1 for fewer than two columns or when Z'WZ
// cannot be inverted.
struct Collinear {
  int variable = -1;
  double rSquared = 0;
};
Collinear mostCollinear(std::span<const float> z, std::size_t n, std::size_t k,
                        std::span<const float> wt);

// b = (Z'WZ)^-1 Z'Wy with W = diag(wt); z holds k columns of n values one after the
// other. 102 when a column of Z is a linear combination of the others (Z'WZ singular
// or so nearly singular that b would be noise).
int wlsreg(std::span<const float> y, std::span<const float> z, std::size_t n, std::size_t k,
           std::span<const float> wt, std::span<float> b);

// The weighted regression on one fixed Z taken apart: (Z'WZ)^-1 is found once, then
// applied to every y, with the additions wlsreg makes.
class WlsFit {
 public:
  // 0, or 102 as wlsreg gives it.
  int prepare(std::span<const float> z, std::size_t n, std::size_t k, std::span<const float> wt);
  void apply(std::span<const float> y, std::span<float> b) const;

 private:
  std::size_t n_ = 0, k_ = 0;
  std::vector<double> inverse_;
  std::vector<double> v_;  // k columns of n weights
};

// Pearson correlation, weighted by w (summing to 1) or not. Fewer than 2 values: r = 0
// and the sample-size note is appended to `notes`. 26 when a vector is constant (r
// left as it was), else 0.
int wpearson(std::span<const float> x, std::span<const float> y, std::span<const float> w,
             bool weighted, float& r, Notes& notes);

// Kendall rank correlation with tie corrections, on copies of x and y. A zero or
// negative divisor gives 0 with its note appended to `notes`.
float kendtau(std::span<const float> x, std::span<const float> y, Notes& notes);

// The notes kendtau would append for x and y, without counting the pairs.
void kendallNotes(std::span<const float> x, std::span<const float> y, Notes& notes);

// ---- the axes of one run ---------------------------------------------------------

// What a report line of the convergence check says.
enum class IterLine { None, Residual, Reached, NotReached };

// The convergence check of iteration t: whether to go on, and which report line the
// real-data run writes (`counter` spaces the residual lines: 1..10, then every tenth).
struct IterCheck {
  bool more = false;
  IterLine line = IterLine::None;
};
IterCheck iterchk(float diff, int t, int& counter);

// The weighted sums of reciprocal averaging over x (n by p, row by row), in double:
// each sum adds its products in the order of its index, skipping nothing but zero
// cells (whose products, exact zeros, leave a sum unchanged). Dense data go four sums
// at a time over every cell, sparse data over the non-zero cells alone.
class Averages {
 public:
  Averages(std::span<const float> x, std::size_t n, std::size_t p);
  // acc[j] = sum over the rows i of x_ij s_i.
  void species(std::span<const float> s, std::span<double> acc) const;
  // out[i] = sum over the columns j of x_ij u_j.
  void sites(std::span<const float> u, std::span<double> out) const;
  bool dense() const { return dense_; }

 private:
  std::size_t n_, p_;
  bool dense_ = false;
  std::vector<double> byRows_, byColumns_;  // dense: padded to whole groups of four
  std::vector<std::size_t> rowStart_;       // sparse: the non-zero cells row by row
  std::vector<std::uint32_t> cellColumn_;
  std::vector<double> cellValue_;
};

struct Problem {
  std::span<const float> x;  // n by p, row by row
  std::size_t n = 0, p = 0;
  std::span<const float> z;  // standardized environmental variables: q columns of n values
  std::size_t q = 0;
  const Totals* totals = nullptr;
  const Averages* averages = nullptr;  // over x, made by solve when none is given
};

// Called by the iteration of the real-data run; every hook may be empty.
struct AxisHooks {
  std::function<bool(int axis)> axisStart;       // true: cancel
  std::function<bool(int t)> iteration;          // before iteration t; true: cancel
  std::function<void(float estimate)> estimate;  // after the standardization
  std::function<void(float diff, int t, IterLine)> report;
  std::function<void(int snapshot)> restart;  // the snapshot the next axis starts from
};

// The three axes: eigenvalues, species-environment correlations (0 for an axis that
// is not canonical) and, when kept, the unscaled scores and coefficients (each axis
// one column: n, n, p and q values).
struct Solution {
  std::array<float, kAxes> eigen{}, pearson{}, kendall{};
  std::array<int, kAxes> iterations{};
  std::array<bool, kAxes> converged{};  // reached the tolerance within the limit
  bool keep = false;
  std::vector<float> lc, wa, species, coef;
};

// Solves the three axes. Returns 0, 26 (constant scores), 102 (singular regression)
// or 50 (cancelled through a hook). Kendall's notes are appended to `notes`.
int solve(const Problem& pb, const AxisHooks& hooks, Solution& s, Notes& notes);

// ---- the axes of a randomized run, found directly ------------------------------------

// The contributions to chi-square F (n by p, row by row) of a main matrix and the roots
// of its row and column weights, in the arithmetic of T, with what bounds their rounding.
template <typename T>
struct Contributions {
  std::vector<T> f, rootRow, rootCol;
  double norm = 0;   // ||F||_F as computed
  double error = 0;  // bound of ||F computed - F exact - common sqrt(r) sqrt(c)'||_F
  // The relative rounding of the grand total, a factor common to every weight: it moves F
  // by `common` times at most sqrt(r) sqrt(c)', which a basis centred with the weights
  // all but annihilates.
  double common = 0;
};

// The environmental variables of the Monte Carlo test as read, q columns of n values:
// their decimals (exact_data.h) in long double, taken once, so that a run takes them in
// its own order of the rows without taking them again.
class Variables {
 public:
  Variables() = default;
  Variables(std::span<const float> z, std::size_t n, std::size_t q);
  // From the variables' values as typed, in long double (q columns of n).
  Variables(std::vector<long double>&& values, std::size_t n, std::size_t q);
  std::size_t rows() const { return n_; }
  std::size_t count() const { return q_; }
  std::span<const long double> decimals(std::size_t l) const {
    return std::span<const long double>(wide_).subspan(l * n_, n_);
  }
  // All values of variable l are equal (it has no variance in any order).
  bool constant(std::size_t l) const { return constant_[l]; }

 private:
  std::size_t n_ = 0, q_ = 0;
  std::vector<long double> wide_;  // q columns of n decimals
  std::vector<char> constant_;
};

// The eigenvalues and species-environment correlations that the iteration converges
// to, found without iterating: the canonical eigenvalues are the squared singular
// values of Q'F, where F (n by p) holds the contributions to chi-square,
// (p_ij - r_i c_j) / sqrt(r_i c_j), and Q is an orthonormal basis of the environmental
// variables centred with the row weights r_i and multiplied by sqrt(r_i); an axis that
// is not canonical (fewer than three variables) takes the next eigenvalue of what Q
// leaves of F. The basis in long double, the rest in double, and axis 1 wholly in long
// double where double cannot decide its ties; a randomized run first with its basis in
// double, kept only where that places axis 1 certainly; nothing random is drawn.
class DirectAxes {
 public:
  // F of x (n by p, row by row; no empty row or column), from the values' decimals
  // (exact_data.h) and their totals.
  void prepare(std::span<const float> x, std::size_t n, std::size_t p);
  // The same from the decimals of x in long double (n by p, row by row).
  void prepare(std::vector<long double>&& decimals, std::size_t n, std::size_t p);

  // What the rounding of `solve` can do to each statistic: every eigenvalue and
  // correlation lies within its bound of the value that exact arithmetic of the
  // decimals of x and z gives (infinite where the computation cannot bound it).
  struct Bounds {
    std::array<double, kAxes> eigen{}, pearson{};
  };

  // The observed statistics of axis 1 with their bounds, against which a run is placed.
  struct Reference {
    double eigen = 0, eigenBound = 0, pearson = 0, pearsonBound = 0;
  };

  // The three axes for the variables z in the order of the rows `rows` (value i of
  // every variable is that of row rows[i]; empty: as read), each variable centred and
  // scaled with the row weights first, so that shuffled variables or reweighted rows
  // are treated as the real data's are. 0; 26 for a constant variable; 102 for a
  // variable that is a linear combination of the others. With `bounds`, where the
  // bounds of axis 1's eigenvalue or correlation do not decide where they stand against
  // `against` (decides(), ties.h; without it, where they are not decisive), the
  // canonical axes are computed again wholly in long double, whose values and bounds
  // are then given.
  int solve(const Variables& z, std::span<const std::uint32_t> rows,
            std::array<double, kAxes>& eigen, std::array<double, kAxes>& pearson,
            Bounds* bounds = nullptr, const Reference* against = nullptr) const;
  // The same for z as read (q columns of n values, or any affine rescaling of them).
  int solve(std::span<const float> z, std::size_t q, std::array<double, kAxes>& eigen,
            std::array<double, kAxes>& pearson, Bounds* bounds = nullptr) const;

  // For an F that many runs share (the rows of the variables shuffled): finds the
  // eigenvalues and eigenvectors of F'F (or FF', the smaller) once, so that a run with
  // fewer than three variables takes the eigenvalues of its axes beyond them from the
  // rank-one or rank-two update of that spectrum in place of Lanczos steps over F.
  void shareSpectrum();

 private:
  // The eigenvalues of the axes that are not canonical (q < 3) into eigen and their
  // bounds; `cross` is B = Q'F (q by p) of the double basis Q.
  void residualAxes(std::span<const double> basis, std::size_t q, std::span<const double> cross,
                    double basisError, std::array<double, kAxes>& eigen, Bounds& bounds) const;
  // A randomized run with its basis in double; false where that cannot place axis 1
  // certainly above or below `against` (or fails), which leaves the run to the long
  // double basis.
  bool solveInDouble(const Variables& z, std::span<const std::uint32_t> rows,
                     std::array<double, kAxes>& eigen, std::array<double, kAxes>& pearson,
                     Bounds& bounds, const Reference& against) const;
  // The largest eigenvalues of F'(I - QQ')F from the shared spectrum, by bisection.
  void residualFromSpectrum(std::span<const double> basis, std::size_t q,
                            std::span<const double> cross, std::span<double> out) const;
  // The largest `count` eigenvalues of F'(I - QQ')F (Q: k columns of n), by Lanczos
  // steps with full reorthogonalization, largest first.
  void residualEigen(std::span<const double> q, std::size_t k, std::size_t count,
                     std::span<double> out) const;

  std::size_t n_ = 0, p_ = 0;
  std::vector<long double> wide_;         // x's decimals, n by p, row by row
  std::vector<long double> rootRowWide_;  // sqrt(r_i) in long double, for the basis
  Contributions<double> f_;
  struct Spectrum {
    std::vector<double> values, vectors;  // descending; vectors column by column of r values
    bool species = true;                  // of F'F (else of FF')
  };
  std::shared_ptr<const Spectrum> spectrum_;  // from shareSpectrum()
};

// Whether a run's statistic (an eigenvalue or a species-environment correlation of
// axis 1, with the bound of its rounding) is at least the observed one under the
// Monte Carlo test's rule (randomization_tests.h): a tie within the two bounds, never
// beyond kWidestTie.
bool reachesObserved(double value, double bound, double observed, double observedBound);

// ---- scaling ------------------------------------------------------------------------

// Scaling exponent alpha from the scores option (1 columns, 2 rows, 3 compromise).
float scalingExponent(int scalingScores);

struct AxisScaling {
  double coef = 1;     // printed standardized coefficient = coef * b / lambda
  double lc = 1;       // LC scores
  double wa = 1;       // WA scores
  double species = 1;  // species scores
  double biplot = 1;   // biplot scores = intraset correlation * biplot
};
// The factors of one axis; hill selects Hill's scaling (which needs lambda < 1).
AxisScaling axisScaling(float lambda, float alpha, bool hill);

// ---- Monte Carlo shuffles ---------------------------------------------------------

// Puts the rows of z (q columns of n values) in a uniform random order, every order
// equally likely: row i, in order, is exchanged with a row drawn from i..n (itself
// included). `tick`(i) is called before row i; true cancels (returns 50).
int rowShuffle(std::span<float> z, std::size_t n, std::size_t q, fw::eng::RandomState& rs,
               const std::function<bool(std::size_t)>& tick = {});
// Replaces every column j of x (n by p, row by row) by a uniform random permutation of
// its values, drawn without replacement by rejection. `tick`(j) as above.
int columnShuffle(std::span<float> x, std::size_t n, std::size_t p, fw::eng::RandomState& rs,
                  const std::function<bool(std::size_t)>& tick = {});

}  // namespace fw::ord::cca
