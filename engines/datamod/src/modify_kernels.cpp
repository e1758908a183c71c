// MODIFY's kernels. Sums and quotients are single precision, accumulated in the
// order of the values; the power, logarithm and arcsine are taken by the float
// library functions. A relativization whose single-precision sum leaves the range
// of single precision (values from about 1e19 up, or below about 1e-19 where
// squares underflow) is taken again in double precision, so that a result that
// fits is not lost to an intermediate sum.
#include "modify_kernels.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "fenwix/engine/exact_data.h"
#include "fenwix/formats/modify_checks.h"
#include "fenwix/formats/moments.h"

namespace fw::datamod::modify {

float powerOf(float x, float p) { return fw::fmt::PowerOf(x, p); }
float log10Of(float x) { return std::log10(x); }
float arcsineOf(float x) { return kTwoOverPi * std::asin(x); }
float arcsineSqrtOf(float x) { return kTwoOverPi * std::asin(std::sqrt(x)); }

namespace {

template <typename T>
void ranksOf(std::span<const T> x, std::span<float> ranks) {
  const std::size_t n = x.size();
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Ascending, equal values in their original order.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return x[a] < x[b]; });
  std::size_t q = 0;
  while (q < n) {
    std::size_t end = q + 1;
    while (end < n && x[order[end]] == x[order[q]]) ++end;
    // Positions q+1 .. end (1-based) share their mean, q + 1 + t/2.
    const float rank = static_cast<float>(q + 1) + static_cast<float>(end - q - 1) / 2.0f;
    for (std::size_t r = q; r < end; ++r) ranks[order[r]] = rank;
    q = end;
  }
}

}  // namespace

void rankLine(std::span<const float> x, std::span<float> ranks) { ranksOf(x, ranks); }
void rankLine(std::span<const double> x, std::span<float> ranks) { ranksOf(x, ranks); }

namespace {

// A single-precision sum below this has lost digits of its terms to underflow (its
// smallest terms fall below the normal range), or is zero by underflow alone.
constexpr float kLeastExactSum =
    std::numeric_limits<float>::min() / std::numeric_limits<float>::epsilon();

// Whether a single-precision sum of non-negative terms holds its terms' value: finite,
// and zero only when every term is zero.
bool sumHolds(float s, bool anyNonZero) {
  return std::isfinite(s) && (!anyNonZero || s >= kLeastExactSum);
}

// The values of a line as typed: `given`, else each single's decimal, in double.
std::vector<double> typedValues(std::span<const float> x, std::span<const double> given) {
  if (!given.empty()) return std::vector<double>(given.begin(), given.end());
  std::vector<double> typed(x.size());
  fw::eng::decimalValues(x, typed);
  return typed;
}

// Code 7 in double precision: d = (sum of |x|^p)^(1/p) with every value first divided
// by the line's largest magnitude m, so that no power overflows or underflows, and d =
// m * (sum)^(1/p). Zero when the line holds no value but zeros.
double generalDivisorWide(std::span<const float> x, float p) {
  double m = 0.0;
  for (float v : x) m = std::max(m, std::fabs(static_cast<double>(v)));
  if (m == 0.0) return 0.0;
  double s = 0.0;
  for (float v : x)
    if (v != 0.0f) s += std::pow(std::fabs(static_cast<double>(v)) / m, static_cast<double>(p));
  return m * std::pow(s, 1.0 / static_cast<double>(p));
}

float positiveShare(std::span<const float> x, std::int64_t positives) {
  std::int64_t count = 0;
  for (float v : x)
    if (v > 0.0f) ++count;
  return static_cast<float>(count) / static_cast<float>(positives);
}

}  // namespace

LineResult relativizeLine(int op, std::span<float> x, float p, std::int64_t positives,
                          std::span<const double> given) {
  LineResult r;
  const std::size_t n = x.size();
  // The lines that cannot be divided: the check the program makes as well. A line of one
  // single throughout has a spread where its values as typed differ.
  const bool typedSpread =
      op == kDeviateRel && given.size() > 1 &&
      std::any_of(given.begin(), given.end(), [&](double v) { return v != given[0]; });
  if (const int code = fw::fmt::RelativizedLineRefusal(op, x); code != 0 && !typedSpread)
    return LineResult{code};
  switch (op) {
    case kGeneralRel: {
      float s = 0.0f;
      bool anyNonZero = false;
      for (float v : x)
        if (v != 0.0f) {
          s += std::pow(v, p);
          anyNonZero = true;
        }
      const float d = std::pow(s, 1.0f / p);
      if (sumHolds(s, anyNonZero) && std::isfinite(d) && d > 0.0f) {
        for (float& v : x) v /= d;
        break;
      }
      const double wide = generalDivisorWide(x, p);  // above 0: the line holds a value
      for (float& v : x) v = static_cast<float>(static_cast<double>(v) / wide);
      break;
    }
    case kMaximumRel: {
      float m = 0.0f;
      for (float v : x) m = std::max(m, v);  // above 0: the line holds a value above 0
      for (float& v : x) v /= m;
      break;
    }
    case kMeanRel:
    case kBinaryMeanRel: {
      // The values as typed less their mean, in double: the singles' own rounding, which
      // every deviation would carry, is a 470th of the spread of latitudes of 60.0027 to
      // 60.0036, and all of that of 10000000.27 to 10000000.45, whose singles are one number.
      const std::vector<double> typed = typedValues(x, given);
      const double mean = fw::stats::mean(typed);
      for (std::size_t j = 0; j < n; ++j) {
        const auto d = static_cast<float>(typed[j] - mean);
        x[j] = op == kBinaryMeanRel ? (d > 0.0f ? 1.0f : 0.0f) : d;
      }
      break;
    }
    case kDeviateRel: {
      // The values as typed, as above, with their mean and standard deviation in double
      // (deviations whose squares would leave single precision among them).
      const std::vector<double> typed = typedValues(x, given);
      const fw::stats::Deviations wide = fw::stats::deviations(typed);
      const double sd = std::sqrt(wide.variance());  // above 0: the line holds two values
      for (std::size_t j = 0; j < n; ++j) x[j] = static_cast<float>((typed[j] - wide.mean) / sd);
      break;
    }
    case kRankRel:
    case kBinaryMedianRel: {
      // The ranks of the values as typed: 20240104 and 20240105 share a single.
      const std::vector<double> typed = typedValues(x, given);
      std::vector<float> ranks(n);
      rankLine(std::span<const double>(typed), ranks);
      const float half = static_cast<float>(n) * 0.5f;
      // Every value of a constant line (an empty plot, a species found nowhere) is its
      // median, and none lies above it: the line becomes 0s, though its shared rank
      // (n + 1) / 2 is above n / 2.
      const bool constant =
          std::all_of(typed.begin(), typed.end(), [&](double v) { return v == typed[0]; });
      for (std::size_t j = 0; j < n; ++j)
        x[j] = op == kRankRel ? ranks[j] : (!constant && ranks[j] > half ? 1.0f : 0.0f);
      break;
    }
    case kUbiquityRel: {
      const float u = positiveShare(x, positives);
      for (float& v : x) v *= u;
      break;
    }
    case kInformationRel: {
      const float u = positiveShare(x, positives);
      float info = 0.0f;
      if (u == 0.0f)
        r.emptyWarning = true;
      else if (u < 1.0f)  // at U = 1 the function takes its limit 0
        info = -u * std::log(u) - (1.0f - u) * std::log(1.0f - u);
      for (float& v : x) v = info * v;
      break;
    }
    default:
      break;
  }
  return r;
}

BealsSmoother::BealsSmoother(std::span<const float> x, int rows, int cols, bool unitsAreRows)
    : x_(x),
      cols_(cols),
      unitsAreRows_(unitsAreRows),
      units_(unitsAreRows ? rows : cols),
      species_(unitsAreRows ? cols : rows) {
  const auto s = static_cast<std::size_t>(species_);
  n_.assign(s, 0.0f);
  m_.assign(s * s, 0.0f);
  std::vector<int> present;
  present.reserve(s);
  for (int h = 0; h < units_; ++h) {
    present.clear();
    for (int k = 0; k < species_; ++k) {
      const float v = value(h, k);
      if (v > 0.0f) n_[static_cast<std::size_t>(k)] += 1.0f;
      if (v != 0.0f) present.push_back(k);
    }
    // M_jk counts the units where the product of the two values is above zero; the
    // upper triangle here, mirrored below. The product of two singles is exact in
    // double, so two tiny values never multiply to zero.
    for (std::size_t a = 0; a < present.size(); ++a) {
      const double va = value(h, present[a]);
      float* row = &m_[static_cast<std::size_t>(present[a]) * s];
      for (std::size_t b = a; b < present.size(); ++b)
        if (va * value(h, present[b]) > 0.0) row[present[b]] += 1.0f;
    }
  }
  for (std::size_t j = 0; j < s; ++j)
    for (std::size_t k = 0; k < j; ++k) m_[j * s + k] = m_[k * s + j];
}

float BealsSmoother::value(int unit, int sp) const {
  const std::size_t i = unitsAreRows_ ? static_cast<std::size_t>(unit) * cols_ + sp
                                      : static_cast<std::size_t>(sp) * cols_ + unit;
  return x_[i];
}

int BealsSmoother::richness(int u) const {
  int count = 0;
  for (int k = 0; k < species_; ++k)
    if (value(u, k) > 0.0f) ++count;
  return count;
}

bool BealsSmoother::smoothUnit(int u, std::span<float> b) const {
  std::vector<int> present;
  for (int k = 0; k < species_; ++k)
    if (value(u, k) > 0.0f) present.push_back(k);
  if (present.empty()) return false;
  const float su = static_cast<float>(present.size());
  const auto s = static_cast<std::size_t>(species_);
  for (std::size_t j = 0; j < s; ++j) {
    const float* row = &m_[j * s];
    float sum = 0.0f;
    for (int k : present)
      if (n_[static_cast<std::size_t>(k)] > 0.0f) sum += row[k] / n_[static_cast<std::size_t>(k)];
    b[j] = sum / su;
  }
  return true;
}

}  // namespace fw::datamod::modify
