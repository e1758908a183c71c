// Matrix multiplication and weighted averaging (see product.h).
#include "product.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <vector>

#include "fenwix/engine/exact_data.h"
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
  // Each column as typed (its values' decimals): centring the singles would magnify their
  // rounding by the values' size over their spread (a 470th of the spread of latitudes of
  // 60.0027 to 60.0036).
  std::vector<double> column(static_cast<std::size_t>(m.nrows));
  for (int j = 0; j < m.ncols; ++j) {
    for (int i = 0; i < m.nrows; ++i) column[i] = eng::decimalValue(m.x(i, j));
    double mean = 0.0, sd = 0.0;
    if (!normalizeColumn(std::span<const double>(column), mean, sd)) return j;
    for (int i = 0; i < m.nrows; ++i) m.x(i, j) = static_cast<float>((column[i] - mean) / sd);
  }
  return -1;
}

char combinedType(std::string_view types) {
  if (types.empty()) return ' ';
  const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(types[0])));
  for (std::size_t k = 1; k < types.size(); ++k)
    if (std::toupper(static_cast<unsigned char>(types[k])) != first) return 'M';
  return first;
}

std::vector<int> zeroTotals(const eng::Matrix& a, Product type) {
  std::vector<int> found;
  const bool columns = isColumnProduct(type);
  const int rows = columns ? a.ncols : a.nrows;
  const int terms = columns ? a.nrows : a.ncols;
  auto av = [&](int i, int k) { return columns ? a.x(k, i) : a.x(i, k); };
  const double rounding = terms * static_cast<double>(std::numeric_limits<float>::epsilon());
  for (int i = 0; i < rows; ++i) {
    float total = 0.0f;
    double magnitude = 0.0;
    for (int k = 0; k < terms; ++k) {
      total += av(i, k);
      magnitude += std::fabs(av(i, k));
    }
    if (std::fabs(total) <= rounding * magnitude) found.push_back(i);
  }
  return found;
}

bool multiply(const eng::Matrix& a, const eng::Matrix& e, Product type, Divisor divisor,
              const eng::StepTick& tick, std::vector<float>& p, int* belowSingle) {
  const bool columns = isColumnProduct(type);
  const int rows = columns ? a.ncols : a.nrows;  // product rows
  const int terms = columns ? a.nrows : a.ncols;
  const int cols = e.ncols;
  // A's value of product row i and term k.
  auto av = [&](int i, int k) { return columns ? a.x(k, i) : a.x(i, k); };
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
      for (int k = 0; k < terms; ++k) s += static_cast<double>(av(i, k)) * e.x(k, j);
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

}  // namespace fw::summary::product
