// Matrix multiplication and weighted averaging (see product.h).
#include "product.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <vector>

#include "fenwix/engine/typed_values.h"
#include "fenwix/formats/moments.h"

namespace fw::summary::product {

namespace {

template <typename T>
bool normalizeColumnOf(std::span<const T> x, double& mean, double& sd) {
  mean = 0.0;
  sd = 0.0;
  if (x.empty()) return false;
  // In double: the total, the squares and the length of a column near the top of single
  // precision lie beyond it (and those near the bottom below its normal range), while
  // its centred and scaled values lie within -1..1 at any unit.
  const fw::stats::Deviations d = fw::stats::deviations(x);
  const double m = d.mean, ss = d.m2;
  if (!(ss > 0.0)) return false;
  mean = m;
  sd = std::sqrt(ss);
  return true;
}

}  // namespace

bool normalizeColumn(std::span<const float> x, double& mean, double& sd) {
  return normalizeColumnOf(x, mean, sd);
}
bool normalizeColumn(std::span<const double> x, double& mean, double& sd) {
  return normalizeColumnOf(x, mean, sd);
}

int normalizeColumns(eng::Matrix& m) {
  // Each column as typed: centring the singles would magnify their rounding by the values'
  // size over their spread (a 470th of the spread of latitudes of 60.0027 to 60.0036, all
  // of that of 10000000.27 to 10000000.45, whose singles are one number).
  std::vector<double> column(static_cast<std::size_t>(m.nrows));
  for (int j = 0; j < m.ncols; ++j) {
    eng::typedValues(m, static_cast<std::size_t>(j), static_cast<std::size_t>(m.ncols), column);
    double mean = 0.0, sd = 0.0;
    if (!normalizeColumn(std::span<const double>(column), mean, sd)) return j;
    // Each normalized value as its single, the value the cell keeps beside it let go.
    for (int i = 0; i < m.nrows; ++i)
      m.put(static_cast<std::size_t>(i) * m.ncols + j, static_cast<float>((column[i] - mean) / sd));
  }
  return -1;
}

namespace {

// A matrix's values as the product takes them: its singles where they are its values as
// typed (counts) or are its values (normalized columns), else the values as typed in
// double, row by row.
struct Operand {
  Operand(const eng::Matrix& matrix, bool singles) : m(matrix) {
    if (singles || eng::singlesAreTyped(m)) return;
    typed.resize(m.xmat.size());
    eng::typedValues(m, 0, 1, typed);
  }
  const eng::Matrix& m;
  std::vector<double> typed;  // empty: the singles
};

}  // namespace

char combinedType(std::string_view types) {
  if (types.empty()) return ' ';
  const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(types[0])));
  for (std::size_t k = 1; k < types.size(); ++k)
    if (std::toupper(static_cast<unsigned char>(types[k])) != first) return 'M';
  return first;
}

std::vector<int> zeroTotals(const eng::Matrix& a, Product type, bool normalized) {
  std::vector<int> found;
  const bool columns = isColumnProduct(type);
  const int rows = columns ? a.ncols : a.nrows;
  const int terms = columns ? a.nrows : a.ncols;
  const Operand values(a, normalized);
  const auto at = [&](int i, int k) {
    return columns ? static_cast<std::size_t>(k) * a.ncols + i
                   : static_cast<std::size_t>(i) * a.ncols + k;
  };
  // The total of singles in single precision, of values as typed in double, each within the
  // rounding of its sum.
  const double epsilon = values.typed.empty() ? std::numeric_limits<float>::epsilon()
                                              : std::numeric_limits<double>::epsilon();
  const double rounding = terms * epsilon;
  for (int i = 0; i < rows; ++i) {
    double total = 0.0, magnitude = 0.0;
    if (values.typed.empty()) {
      float single = 0.0f;
      for (int k = 0; k < terms; ++k) {
        single += a.xmat[at(i, k)];
        magnitude += std::fabs(a.xmat[at(i, k)]);
      }
      total = single;
    } else {
      for (int k = 0; k < terms; ++k) {
        total += values.typed[at(i, k)];
        magnitude += std::fabs(values.typed[at(i, k)]);
      }
    }
    if (std::fabs(total) <= rounding * magnitude) found.push_back(i);
  }
  return found;
}

namespace {

// The product of `av` (A's value of product row i and term k) and `ev` (E's of term k and
// column j), as multiply() gives it.
template <class AValue, class EValue>
bool multiplyBy(AValue av, EValue ev, int rows, int terms, int cols, Divisor divisor,
                const eng::StepTick& tick, std::vector<float>& p, int* belowSingle) {
  constexpr double kMaxSingle = std::numeric_limits<float>::max();
  constexpr double kMinSingle = std::numeric_limits<float>::min();
  if (belowSingle != nullptr) *belowSingle = -1;
  p.assign(static_cast<std::size_t>(rows) * cols, 0.0f);
  const long long cells = static_cast<long long>(rows) * cols;
  long long begun = 0;
  for (int i = 0; i < rows; ++i) {
    double total = 1.0;
    if (divisor == Divisor::Totals) {
      total = 0.0;
      for (int k = 0; k < terms; ++k) total += av(i, k);
    }
    for (int j = 0; j < cols; ++j) {
      if (tick && tick(1, static_cast<int>(cells), static_cast<int>(++begun))) return false;
      // Each product of two singles is exact in double.
      double s = 0.0;
      for (int k = 0; k < terms; ++k) s += static_cast<double>(av(i, k)) * ev(k, j);
      if (divisor == Divisor::Terms) s /= terms;
      // Nothing to divide by has no quotient: no made-up 0 that would read as a value.
      if (divisor == Divisor::Totals)
        s = total == 0.0 ? std::numeric_limits<double>::quiet_NaN() : s / total;
      float stored = static_cast<float>(s);
      if (std::fabs(s) > kMaxSingle)
        stored = s > 0 ? std::numeric_limits<float>::infinity()
                       : -std::numeric_limits<float>::infinity();
      else if (s != 0.0 && std::fabs(s) < kMinSingle && belowSingle != nullptr && *belowSingle < 0)
        *belowSingle = i;
      p[static_cast<std::size_t>(i) * cols + j] = stored;
    }
  }
  return true;
}

}  // namespace

bool multiply(const eng::Matrix& a, const eng::Matrix& e, Product type, Divisor divisor,
              const eng::StepTick& tick, std::vector<float>& p, int* belowSingle, bool normalized) {
  const bool columns = isColumnProduct(type);
  const int rows = columns ? a.ncols : a.nrows;  // product rows
  const int terms = columns ? a.nrows : a.ncols;
  const int cols = e.ncols;
  const Operand av(a, normalized), ev(e, normalized);
  const auto at = [&](int i, int k) {
    return columns ? static_cast<std::size_t>(k) * a.ncols + i
                   : static_cast<std::size_t>(i) * a.ncols + k;
  };
  if (av.typed.empty() && ev.typed.empty())
    return multiplyBy([&](int i, int k) { return a.xmat[at(i, k)]; },
                      [&](int k, int j) { return e.x(k, j); }, rows, terms, cols, divisor, tick, p,
                      belowSingle);
  // The values as typed in double; the singles of a matrix of counts are its values.
  const auto value = [](const Operand& o, std::size_t k) {
    return o.typed.empty() ? static_cast<double>(o.m.xmat[k]) : o.typed[k];
  };
  return multiplyBy(
      [&](int i, int k) { return value(av, at(i, k)); },
      [&](int k, int j) { return value(ev, static_cast<std::size_t>(k) * e.ncols + j); }, rows,
      terms, cols, divisor, tick, p, belowSingle);
}

}  // namespace fw::summary::product
