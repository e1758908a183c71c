// Means, spreads and higher moments without cancellation, for the engines and the program
// alike. A variance taken as the sum of squares less the squared sum over n keeps only the
// digits the values do not share: distances in metres with 4,000,000 added lose their spread
// of a hundred altogether, and the difference can come out negative. Here the deviations
// from the mean are formed first and their powers summed (two passes over values that are
// kept), or each value moves the mean and the sum of squared deviations as it comes
// (Welford's update) where the values are not kept.
#pragma once

#include <cstddef>
#include <iterator>

namespace fw::stats {

// The sums of the powers 2 to 4 of the deviations of n values from their mean.
struct Deviations {
  double n = 0, mean = 0, m2 = 0, m3 = 0, m4 = 0;
  // The sample variance (divisor n - 1); 0 below two values.
  double variance() const { return n > 1 ? m2 / (n - 1) : 0.0; }
};

// The mean of the deviations of the values from `mean`: added to a mean whose own rounding
// (a sum in single precision, or a mean stored in it) left it off, it gives the mean to the
// digits of the deviations.
template <class Values>
double meanCorrection(const Values& x, double mean) {
  if (std::size(x) == 0) return 0.0;
  double r = 0.0;
  for (const auto v : x) r += static_cast<double>(v) - mean;
  return r / static_cast<double>(std::size(x));
}

// The mean of the values: their double sum over n, corrected by the mean of the deviations
// from it.
template <class Values>
double mean(const Values& x) {
  if (std::size(x) == 0) return 0.0;
  double sum = 0.0;
  for (const auto v : x) sum += static_cast<double>(v);
  const double m = sum / static_cast<double>(std::size(x));
  return m + meanCorrection(x, m);
}

// Over the n values value(0) .. value(n - 1), the deviations' powers up to `order` (2, 3 or
// 4): the mean is the double sum over n, corrected by the mean of the deviations from it, and
// the powers are summed from the deviations from that.
template <class Value>
Deviations deviationsOf(std::size_t n, Value value, int order = 2) {
  Deviations d;
  d.n = static_cast<double>(n);
  if (n == 0) return d;
  double sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) sum += value(i);
  double mean = sum / d.n, residual = 0.0;
  for (std::size_t i = 0; i < n; ++i) residual += value(i) - mean;
  d.mean = mean + residual / d.n;
  for (std::size_t i = 0; i < n; ++i) {
    const double e = value(i) - d.mean, e2 = e * e;
    d.m2 += e2;
    if (order >= 3) d.m3 += e2 * e;
    if (order >= 4) d.m4 += e2 * e2;
  }
  return d;
}

template <class Values>
Deviations deviations(const Values& x, int order = 2) {
  return deviationsOf(
      std::size(x), [&x](std::size_t i) { return static_cast<double>(x[i]); }, order);
}

// The weighted mean and sum of squared deviations, sum w (x - mean)^2, with the mean taken as
// sum w x over sum w: weights meant to sum to 1 (relative row totals in single precision)
// sum to 1 only within their rounding, and a mean taken without that division is off by the
// difference times the values' common part.
struct WeightedDeviations {
  double weight = 0, mean = 0, m2 = 0;
};
template <class Values, class Weights>
WeightedDeviations weightedDeviations(const Values& x, const Weights& w) {
  WeightedDeviations d;
  double sum = 0.0;
  for (std::size_t i = 0; i < std::size(x); ++i) {
    d.weight += static_cast<double>(w[i]);
    sum += static_cast<double>(w[i]) * x[i];
  }
  if (!(d.weight > 0.0)) return d;
  double mean = sum / d.weight, residual = 0.0;
  for (std::size_t i = 0; i < std::size(x); ++i)
    residual += static_cast<double>(w[i]) * (static_cast<double>(x[i]) - mean);
  d.mean = mean + residual / d.weight;
  for (std::size_t i = 0; i < std::size(x); ++i) {
    const double e = static_cast<double>(x[i]) - d.mean;
    d.m2 += static_cast<double>(w[i]) * e * e;
  }
  return d;
}

// Over n pairs (x(i), y(i)), the sums of squared deviations of each from its mean and of the
// products of their deviations, the means taken as deviationsOf takes them.
struct CoDeviations {
  double n = 0, meanX = 0, meanY = 0, sxx = 0, syy = 0, sxy = 0;
};
template <class X, class Y>
CoDeviations coDeviationsOf(std::size_t n, X x, Y y) {
  CoDeviations c;
  const Deviations dx = deviationsOf(n, x), dy = deviationsOf(n, y);
  c.n = dx.n;
  c.meanX = dx.mean;
  c.meanY = dy.mean;
  c.sxx = dx.m2;
  c.syy = dy.m2;
  for (std::size_t i = 0; i < n; ++i) c.sxy += (x(i) - c.meanX) * (y(i) - c.meanY);
  return c;
}

// The same with weights w(i): the means are sum w x over sum w, and the sums are weighted.
struct WeightedCoDeviations {
  double weight = 0, meanX = 0, meanY = 0, sxx = 0, syy = 0, sxy = 0;
};
template <class X, class Y, class W>
WeightedCoDeviations weightedCoDeviationsOf(std::size_t n, X x, Y y, W w) {
  WeightedCoDeviations c;
  double sx = 0.0, sy = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    c.weight += w(i);
    sx += w(i) * x(i);
    sy += w(i) * y(i);
  }
  if (!(c.weight > 0.0)) return c;
  double mx = sx / c.weight, my = sy / c.weight, rx = 0.0, ry = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    rx += w(i) * (x(i) - mx);
    ry += w(i) * (y(i) - my);
  }
  c.meanX = mx + rx / c.weight;
  c.meanY = my + ry / c.weight;
  for (std::size_t i = 0; i < n; ++i) {
    const double u = x(i) - c.meanX, v = y(i) - c.meanY;
    c.sxx += w(i) * u * u;
    c.syy += w(i) * v * v;
    c.sxy += w(i) * u * v;
  }
  return c;
}

// Welford's update: the sum, the mean and the sum of squared deviations of values that are
// not kept, one at a time in the order given (so a fixed order gives the same sums). The
// values are taken less the first of them, which they share the common part with: the mean's
// own rounding then stays at the size of their spread, not of that part.
class RunningSpread {
 public:
  void add(double x) {
    if (n_ == 0) shift_ = x;
    ++n_;
    sum_ += x;
    const double y = x - shift_, before = y - mean_;
    mean_ += before / static_cast<double>(n_);
    m2_ += before * (y - mean_);
  }
  long long count() const { return n_; }
  double sum() const { return sum_; }
  double mean() const { return shift_ + mean_; }
  double m2() const { return m2_; }
  // The sample variance (divisor n - 1); 0 below two values.
  double variance() const { return n_ > 1 ? m2_ / static_cast<double>(n_ - 1) : 0.0; }

 private:
  long long n_ = 0;
  double shift_ = 0.0, sum_ = 0.0, mean_ = 0.0, m2_ = 0.0;
};

// The same for pairs (x, y): the sums of squared deviations of each and of their products.
class RunningCoSpread {
 public:
  void add(double x, double y) {
    if (n_ == 0) {
      shiftX_ = x;
      shiftY_ = y;
    }
    ++n_;
    const double u = x - shiftX_, v = y - shiftY_;
    const double du = u - meanX_;
    meanX_ += du / static_cast<double>(n_);
    const double dv = v - meanY_;
    meanY_ += dv / static_cast<double>(n_);
    sxx_ += du * (u - meanX_);
    syy_ += dv * (v - meanY_);
    sxy_ += du * (v - meanY_);
  }
  long long count() const { return n_; }
  double sxx() const { return sxx_; }
  double syy() const { return syy_; }
  double sxy() const { return sxy_; }

 private:
  long long n_ = 0;
  double shiftX_ = 0.0, shiftY_ = 0.0, meanX_ = 0.0, meanY_ = 0.0, sxx_ = 0.0, syy_ = 0.0,
         sxy_ = 0.0;
};

}  // namespace fw::stats
