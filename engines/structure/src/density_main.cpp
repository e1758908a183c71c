// DENSITY: the distribution of one variable of the main or the second matrix.
// Writes its descriptive statistics, then either (continuous type) four kernel
// density curves, a normal and a lognormal density at evenly spaced points, or
// (discrete type) the counts in bins of width 1 beside the expected counts of a
// Poisson, a binomial and a negative binomial model; the same table goes into
// the distributions file Distrib.gr for the distributions plot. A variable that
// cannot be described (fewer than two values, all zero, all equal) or a
// discrete one whose variance equals its mean ends the run with a line in the
// result file. The run frame reports the one failure.
#include <cmath>
#include <string>
#include <vector>

#include "fenwix/engine/frame.h"
#include "fenwix/engine/options.h"
#include "fenwix/engine/random.h"
#include "fenwix/engine/wkmatrix.h"
#include "fenwix/engine/wkread.h"
#include "fenwix/results/grfile.h"
#include "fenwix/structure/density.h"
#include "fenwix/workfiles.h"

namespace {

using namespace fw::eng;
using namespace fw::structure::density;
namespace gr = fw::gr;

constexpr int kErrOpenFile = -8;      // "Error opening file."
constexpr int kErrWriteTemp = -6;     // "Error writing temporary file."
constexpr int kErrBadSelector = 996;  // no message
constexpr int kErrZeroVariance =
    26;  // "Zero variance in one or more variables; ..." + number, name
constexpr int kErrEmptyVariable =
    63;                            // "Empty variables; attempt to divide by zero." + number, name
constexpr int kErrSeeResult = 91;  // "See list of errors in result file"
constexpr int kErrNotFound =
    193;  // "Selected response variable <name> not found in response matrix."
constexpr int kErrTooManyBins = 241;
constexpr int kMaxBins = 1000;
constexpr int kMinSteps = 2, kMaxSteps = 1000000;
constexpr int kSampleFrom = 1000;  // N from which the bandwidth search uses a sample
constexpr int kSampleMax = 1000;
// Beyond this magnitude whole-number bins make no sense (and the Poisson terms of
// the first bin would take as many products as the value).
constexpr double kMaxDiscreteValue = 1.0e7;

struct Settings {
  std::string description;
  std::string variable = "        ";
  int selector = 1;
  bool discrete = false;
  bool automatic = false;
  float constant = 1.0f;
  int steps = 100;
  float fixedPercent = 15.0f;
};

void readSettings(RunContext& ctx, Settings& s) {
  Options o;
  o.DistributionVariable = s.variable;
  o.DistributionType = 0;
  o.LognormalMethod = 0;
  o.LognormalConstant = s.constant;
  o.CurveSteps = s.steps;
  o.FixedPercent = s.fixedPercent;
  o.ModifyOption = 1;
  o.DistributionsModifyOption = 1;
  if (READOPT(o, ctx.err, readerProfileFor(ctx.engine())) != 0) return;
  ctx.title = o.OPTTITLE;
  s.description = o.Description;
  s.variable = o.DistributionVariable;
  s.variable.resize(8, ' ');
  s.selector = o.DistributionsModifyOption;
  s.discrete = o.DistributionType - 1 == 1;
  s.automatic = o.LognormalMethod - 1 == 0;
  s.constant = o.LognormalConstant;
  s.steps = o.CurveSteps;
  s.fixedPercent = o.FixedPercent;
}

void statLine(TextOut& out, double v, const char* label) { out.write("(G12.4,A)", {v, label}); }

// The table of points: x and the K curve values of each.
struct Table {
  std::vector<std::string> names;  // K curve names
  std::vector<float> x;
  std::vector<float> values;  // R x K
  void add(float xv, std::span<const float> curves) {
    x.push_back(xv);
    values.insert(values.end(), curves.begin(), curves.end());
  }
};

void writeTableHead(TextOut& out, const Settings& s, const Table& t) {
  out.line();
  out.line();
  out.write("(A,A8)", {"DISTRIBUTIONS for variable: ", s.variable});
  if (s.discrete) {
    out.line("Values are observed or expected counts from various models.");
    out.write("(G11.4,A)", {kMissing, " = not enough data or incompatible data."});
  } else {
    out.line("Values are density estimates from various models.");
    out.write("(F12.4,A)", {kMissing, " = not enough data or incompatible data."});
  }
  out.line();
  out.line("                     Distribution type");
  std::string head = "Step   " + s.variable;
  for (const auto& n : t.names) head += "    " + n;
  out.line(head);
}

// Whether the statistics and the densities of the data stay finite in single precision:
// values from about 1e19 up have an infinite variance, and a range below about 3e-33
// (values near 1e-40) infinite densities, which would be printed as results.
bool withinSinglePrecision(const Describe& d) {
  constexpr float kDensityMargin = 1e-6f;  // the narrowest bandwidth as a share of the range
  for (float v : {d.mean, static_cast<float>(d.variance()), d.sd, d.skewness, d.range()})
    if (!std::isfinite(v)) return false;
  return !(d.range() > 0) || std::isfinite(1.0f / (d.range() * kDensityMargin));
}

void writeRow(TextOut& out, int step, float x, std::span<const float> curves) {
  std::string line;
  putI(line, step, 3);
  putG(line, x, 12, 4);
  for (float v : curves) {
    line += ' ';
    putG(line, v, 12, 4);
  }
  out.line(line);
}

// Lognormal parameters of x + c (continuous type). False when the model cannot be used.
bool lognormal(TextOut& out, const Settings& s, std::span<const float> x, const Describe& d,
               float& c, Describe& logd) {
  if (d.minimum < 0) {
    out.line();
    out.line(
        "Could not calculate parameters for lognormal distribution because of negative values.");
    c = 0;
    return false;
  }
  if (d.minimum == 0 && s.automatic) c = d.minPositive == 1.0f ? 1.0f : d.minPositive / 2;
  if (d.minimum > 0) c = 0;
  if (d.minimum == 0 && !(d.minimum + c > 0)) {
    out.line();
    out.line("Could not calculate parameters for lognormal distribution because ");
    out.line("addition of constant did not make all values positive.");
    c = 0;
    return false;
  }
  std::vector<float> y(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) y[i] = std::log(x[i] + c);
  describe(y, logd);
  out.line();
  out.write("(A,G12.4,A)", {"Parameters for lognormal distribution, ln(X +", c, ")"});
  statLine(out, logd.mean, " = mean");
  statLine(out, logd.sd, " = standard deviation");
  statLine(out, logd.skewness, " = skewness");
  statLine(out, logd.median, " = median");
  statLine(out, logd.minimum, " = minimum");
  statLine(out, logd.maximum, " = maximum");
  return true;
}

// Continuous type: bandwidths, then the six curves at CurveSteps + 1 points.
void continuous(RunContext& ctx, const Settings& s, std::span<const float> x, const Describe& d,
                float& c, Table& t) {
  TextOut& out = ctx.result;
  Describe logd;
  const bool logUsable = lognormal(out, s, x, d, c, logd);
  const int n = static_cast<int>(x.size());
  const float range = d.range();

  const float h2 = normalBandwidth(d.sd, n);
  const float h3 = madBandwidth(x, d.median);
  std::vector<float> sample;
  if (n < kSampleFrom) {
    sample.assign(x.begin(), x.end());
  } else {
    out.line();
    out.line("Estimating smoothing parameter based on random sample.");
    const float p = 500.0f / static_cast<float>(n);
    RandomState rs;
    const RunTime now = ctx.clock();
    std::int32_t seed = -(now.second * 100 + now.hundredths);
    urand(seed, rs);  // restarts the generator; the value is not used
    for (int i = 0; i < n && static_cast<int>(sample.size()) < kSampleMax; ++i)
      if (urand(seed, rs) <= p) sample.push_back(x[static_cast<std::size_t>(i)]);
    if (static_cast<int>(sample.size()) < kSampleMax)
      out.list({static_cast<int>(sample.size()), " = size of random sample"});
  }
  float h1 = 0;
  int lastPos = 0;
  const bool done = searchBandwidth(sample, range, h1, [&](int j) {
    return ctx.update("Optimizing smoothing parameter... ") && ctx.gauge(1, 100, j, lastPos);
  });
  if (!done) return;
  const float h4 = range * s.fixedPercent / 100.0f;
  out.line();
  out.line("Smoothing parameter, H, selected by various methods");
  statLine(out, h1, " = H, from cross validation method (kernel method 1)");
  statLine(out, h2, " = H, normal optimal smoothing parameter (kernel method 2)");
  statLine(out, h3, " = H, median absolute deviation method (kernel method 3)");
  out.write("(G12.4,A,F6.1,A)", {h4, " = H, fixed width,", s.fixedPercent, ",% of range"});
  if (!(h3 > 0))
    out.write("(15X,A)", {"Because median difference is zero, median estimator cannot be used."});

  writeTableHead(out, s, t);
  if (!ctx.update("Calculating distribution curves...")) return;
  if (!logUsable) t.names[5] = std::string(gr::kMissingName);
  if (!(h3 > 0)) t.names[2] = std::string(gr::kMissingName);

  const int points = s.steps + 1;
  const float step = range / static_cast<float>(s.steps);
  const std::array<float, 4> h = {h1, h2, h3, h4};
  std::array<float, 6> curve{};
  float xp = d.minimum;
  lastPos = 0;
  for (int r = 1; r <= points; ++r) {
    if (!ctx.gauge(1, points, r, lastPos)) return;
    for (int k = 0; k < 4; ++k) curve[k] = kernDens(x, xp, h[k]);
    const float zn = (xp - d.mean) / d.sd;
    curve[4] = kRootTwoPi * d.sd == 0 ? 0 : std::exp(-0.5f * zn * zn) / (kRootTwoPi * d.sd);
    if (!logUsable) {
      curve[5] = kMissing;
    } else if (kRootTwoPi * logd.sd == 0) {
      curve[5] = 0;
    } else {
      // The density of x: that of ln(x + c) divided by x + c.
      const float zl = (std::log(xp + c) - logd.mean) / logd.sd;
      curve[5] = std::exp(-0.5f * zl * zl) / (kRootTwoPi * logd.sd * (xp + c));
    }
    writeRow(out, r - 1, xp, curve);
    t.add(xp, curve);
    xp += step;
  }
}

// Discrete type: counts in bins of width 1 and the three fitted models.
void discrete(RunContext& ctx, const Settings& s, std::span<const float> x, const Describe& d,
              Table& t) {
  TextOut& out = ctx.result;
  const int n = static_cast<int>(x.size());
  if (!(static_cast<double>(d.range()) < kMaxBins - 1.5)) {
    out.list({"Too many bins for a discrete distribution."});
    out.list({"Please select a continuous distribution."});
    return ctx.fail(kErrTooManyBins);
  }
  if (std::fabs(d.minimum) > kMaxDiscreteValue || std::fabs(d.maximum) > kMaxDiscreteValue) {
    out.list({"Values too large to be counted in whole-number bins."});
    return ctx.fail(kErrFactorialLarge);
  }
  const Bins b = makeBins(x);
  const bool negative = d.minimum < 0;
  const float m = d.mean, v = static_cast<float>(d.variance());
  bool binomUsable = false, nbUsable = false;
  double kb = 0, kint = 0;
  float pb = 0, qb = 0;
  double k = 0;
  float p = 0, q = 0;
  if (negative) {
    out.line();
    out.line("Data contain negative numbers, so cannot calculate expected values.");
  } else {
    if (v == m) {
      out.line();
      out.line("Variance equals the mean, so neither the binomial nor the negative binomial");
      out.line("parameters can be estimated (division by zero).");
      return ctx.fail(kErrSeeResult);
    }
    // Binomial: k from the moments, at least the largest value.
    kb = static_cast<double>(m) * m / (static_cast<double>(m) - v);
    kint = nint(std::min(std::fabs(kb), 9.0e15)) * (kb < 0 ? -1 : 1);
    const double top = nint(x.back());
    if (kb > 0 && kb < top) kb = kint = top;
    if (kb > 0 && kb <= 9.0e15) {
      binomUsable = true;
      const auto kbf = static_cast<float>(kb);
      const float varb = m - m * m / kbf;
      pb = m / kbf;
      qb = 1 - pb;
      out.line();
      out.line("Binomial parameters:");
      statLine(out, kbf,
               " = k = estimate of maximum possible number in sample = sample mean^2/(sample mean "
               "- sample variance)");
      statLine(out, varb, " = variance of binomial distribution = kpq = mean - (mean^2/k)");
      statLine(out, pb, " = p = probability of the event");
      statLine(out, qb, " = q = 1 - p");
    }
    // Negative binomial: moment estimate, then maximum likelihood.
    const double k0 = static_cast<double>(m) * m / (static_cast<double>(v) - m);
    if (k0 > 0) {
      nbUsable = true;
      const NbSearch ml = nbMaxLikelihood(b, n, m, k0);
      if (ml.succeeded) {
        out.line();
        out.line("Maximum likelihood estimate of k succeeded.");
        out.list({static_cast<float>(k0), " = k, starting moment estimate"});
        out.list({static_cast<float>(ml.k), " = k, maximum likelihood estimate"});
        k = static_cast<float>(ml.k);
      } else {
        out.list({"Max likelihood estimate of k failed, so using moment estimate."});
        k = static_cast<float>(k0);
      }
      if (k < 1) {
        k = 1;
        out.list({"Fractional k rounded up to 1."});
      }
      p = static_cast<float>(m / k);
      q = 1 + p;
      out.line();
      out.line("Negative binomial parameters:");
      statLine(out, static_cast<float>(k), " = k = shape parameter (= dispersion parameter)");
      statLine(out, p, " = p = mean/k");
      statLine(out, q, " = q = 1 + p");
    }
  }
  if (!binomUsable) t.names[2] = std::string(gr::kMissingName);
  if (!nbUsable) t.names[3] = std::string(gr::kMissingName);
  if (negative) t.names[1] = std::string(gr::kMissingName);
  writeTableHead(out, s, t);

  LnFact lnFact;
  double poisson = 0;
  std::array<float, 4> curve{};
  const auto kf = static_cast<float>(k);
  for (int j = 0; j < b.size(); ++j) {
    const double xv = b.value[j];
    curve[0] = static_cast<float>(b.count[j]);
    if (negative) {
      curve[1] = curve[2] = curve[3] = kMissing;
    } else {
      if (j == 0) {
        poisson = std::exp(-static_cast<double>(m));
        for (int i = 1; i <= static_cast<int>(xv); ++i) poisson *= static_cast<double>(m) / i;
      } else {
        poisson = poisson * m / xv;
      }
      curve[1] = static_cast<float>(n) * static_cast<float>(poisson);
      const auto xi = static_cast<std::int64_t>(xv);
      if (binomUsable && xi >= 0 && xv <= kint) {
        const auto ki = static_cast<std::int64_t>(kint);
        const float lc = lnFact(ki) - lnFact(xi) - lnFact(ki - xi);
        const double coef = nint(std::exp(static_cast<double>(lc)));
        curve[2] = static_cast<float>(n * coef * std::pow(static_cast<double>(pb), xv) *
                                      std::pow(static_cast<double>(qb), kint - xv));
      } else {
        curve[2] = kMissing;
      }
      if (nbUsable && xv >= 0 && k >= 1) {
        // Gamma(x + k) / (x! Gamma(k)) from ln((x + k - 1)!), ln(x!) and ln((k - 1)!).
        double a = 0, bb = 0, cc = 0;
        int e = lnFactorial(xv + kf - 1, a);
        if (e == 0) e = lnFactorial(xv, bb);
        if (e == 0) e = lnFactorial(static_cast<double>(kf) - 1, cc);
        if (e != 0) return ctx.fail(e);
        const double coef = std::exp(a - bb - cc);
        const double px = std::pow(static_cast<double>(p), xv);
        const float qx = std::pow(q, static_cast<float>(xv) + kf);
        curve[3] = static_cast<float>(n * coef * px / qx);
      } else {
        curve[3] = kMissing;
      }
    }
    writeRow(out, j, static_cast<float>(xv), curve);
    t.add(static_cast<float>(xv), curve);
  }
}

void writeOptions(TextOut& out, const Settings& s) {
  out.line();
  out.line("Options selected");
  out.write("(I10,A)", {s.selector, " = matrix"});
  out.write("(I10,A)", {s.steps, " = number of curve steps"});
  out.write("(2X,A8,A)", {s.variable, " = variable selected"});
  out.line();
  if (s.discrete) {
    out.list({"  Discrete = distribution type"});
  } else {
    out.list({"Continuous = distribution type"});
    if (s.automatic) {
      out.list({"      Auto = constant for lognormal distribution"});
    } else {
      out.list({"    Manual = constant for lognormal distribution"});
      out.write("(G11.4,A)", {s.constant, " = constant selected by user for lognormal"});
    }
  }
}

// The chosen variable of the chosen matrix into x, its column into col.
bool readVariable(RunContext& ctx, const Settings& s, std::vector<float>& x, int& col) {
  TextOut& out = ctx.result;
  if (s.selector != 1 && s.selector != 2) return ctx.fail(kErrBadSelector), false;
  const int context = s.selector == 1 ? CTX_RDMAIN : CTX_RDSECOND;
  const std::string file = s.selector == 1 ? fw::files::kWork : fw::files::kWork2;
  Matrix mx;
  {
    WkInput in;
    if (!openSheet(ctx, in, file, context, mx)) return false;
    if (!in.close()) return ctx.fail(ERR_CLOSE, context), false;
  }
  if (!ctx.chksize(mx.nrows, mx.ncols, SIZE_DATA)) return false;
  if (!mx.allocate(mx.nrows, mx.ncols)) return ctx.fail(ERR_MEMORY), false;
  if (!ctx.update("Reading matrix...")) return false;
  WkInput in;
  if (!openSheet(ctx, in, file, context, mx)) return false;
  out.line();
  out.line("DATA SET");
  out.write("(10X,I5,1X,A8,A)", {mx.nrows, mx.arows, " (rows)"});
  out.write("(10X,I5,1X,A8,A)", {mx.ncols, mx.acols, " (columns)"});
  EngineError e;
  if (READ24(in, mx, Orientation::Straight, &ctx.progress(), e) != 0)
    return ctx.fail(e, context), false;
  if (!in.close()) return ctx.fail(ERR_CLOSE, context), false;

  col = -1;
  for (int j = 0; j < mx.ncols && col < 0; ++j)
    if (mx.colname[j] == s.variable) col = j;
  if (col < 0) {
    out.list(
        {"Error: selected response variable " + s.variable + " not found in response matrix."});
    return ctx.fail(kErrNotFound, 0, 0, s.variable), false;
  }
  x.resize(static_cast<std::size_t>(mx.nrows));
  for (int i = 0; i < mx.nrows; ++i) x[i] = mx.x(i, col);
  return true;
}

// Describes x (sorting it) and lists the statistics; false (reported) when no
// distribution can be fitted.
bool describeVariable(RunContext& ctx, const Settings& s, int col, std::vector<float>& x,
                      Describe& d) {
  TextOut& out = ctx.result;
  switch (describe(x, d)) {
    case DescStatus::TooFew:
      out.line();
      out.line("Fewer than two values: the distribution cannot be described.");
      return ctx.fail(ERR_TOO_SMALL), false;
    case DescStatus::Empty:
      out.line("Variable is empty");
      return ctx.fail(kErrEmptyVariable, 0, col + 1, s.variable), false;
    case DescStatus::Ok:
      break;
  }
  if (!withinSinglePrecision(d)) {
    out.line();
    out.line("Values too large or too small: the statistics are beyond single precision.");
    return ctx.fail(ERR_STATISTIC_RANGE), false;
  }
  out.line();
  out.line("Basic descriptive statistics");
  statLine(out, d.mean, " = mean");
  statLine(out, d.variance(), " = variance");
  statLine(out, d.sd, " = standard deviation");
  statLine(out, d.skewness, " = skewness");
  statLine(out, d.median, " = median");
  statLine(out, d.minimum, " = minimum");
  statLine(out, d.minPositive, " = smallest positive value");
  statLine(out, d.maximum, " = maximum");
  statLine(out, d.range(), " = range");
  if (!(d.range() > 0)) {
    out.line();
    out.line("All values are equal: with a range of zero no distribution can be fitted.");
    return ctx.fail(kErrZeroVariance, 0, col + 1, s.variable), false;
  }
  return true;
}

// The rest of Distrib.gr after its head's start: the head, the names, the records.
void writeCurves(TextOut& grf, const Settings& s, const Table& t) {
  const int k = static_cast<int>(t.names.size());
  const int r = static_cast<int>(t.x.size());
  std::vector<std::string> names = {s.variable};
  names.insert(names.end(), t.names.begin(), t.names.end());
  grf.raw(gr::headRest(s.description, r, k + 1, kMissing, s.discrete ? "Freq.   " : "Density "));
  grf.raw(gr::nameBlock(names));
  std::vector<float> rec(static_cast<std::size_t>(k) + 1);
  for (int i = 0; i < r; ++i) {
    rec[0] = t.x[i];
    std::copy_n(t.values.begin() + static_cast<std::ptrdiff_t>(i) * k, k, rec.begin() + 1);
    grf.raw(gr::record(i + 1, rec));
  }
}

void distwork(RunContext& ctx, Settings& s) {
  writeOptions(ctx.result, s);
  std::vector<float> x;
  int col = -1;
  if (!readVariable(ctx, s, x, col)) return;
  Describe d;
  if (!describeVariable(ctx, s, col, x, d)) return;

  TextOut grf;
  if (!grf.openReplacing(fw::files::kDistrib)) return ctx.fail(kErrOpenFile, CTX_WRGRAPH);
  grf.raw(gr::headStart());
  Table t;
  if (s.discrete) {
    t.names = {"Observed", "Poisson ", "Binomial", "NegBinom"};
    discrete(ctx, s, x, d, t);
  } else {
    t.names = {"Kernel 1", "Kernel 2", "Kernel 3", "Kernel 4", "Normal  ", "Lognorm "};
    continuous(ctx, s, x, d, s.constant, t);
  }
  if (ctx.failed()) return;
  writeCurves(grf, s, t);
  if (!grf.close()) {
    ctx.fail(kErrWriteTemp, CTX_WRGRAPH);
    ctx.err.detail = grf.failure().message();
    return;
  }
}

void density(RunContext& ctx) {
  if (!ctx.result.openReplacing(fw::files::kResult)) return ctx.fail(kErrOpenFile, CTX_WRRESULT);
  ctx.banner(1, 31, " Distributions ");
  Settings s;
  if (!ctx.readOptions([&s](RunContext& c) { readSettings(c, s); })) return;
  ctx.header();
  if (s.steps < kMinSteps || s.steps > kMaxSteps) return ctx.fail(ERR_DATA_READ, CTX_RDTEMP);
  ctx.result.line();
  ctx.result.line();
  ctx.result.write("(A80)", {s.description});
  distwork(ctx, s);
  if (!ctx.failed()) ctx.banner(1, 29, " Operation completed ");
}

}  // namespace

FW_ENGINE_ENTRY(DENSITY, density)
