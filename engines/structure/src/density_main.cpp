// DENSITY: the distribution of one variable of the main or the second matrix.
// Writes its descriptive statistics, then either (continuous type) four kernel
// density curves, a normal and a lognormal density at evenly spaced points, or
// (discrete type) the counts in bins of width 1 beside the expected counts of a
// Poisson, a binomial and a negative binomial model; the same table goes into
// the distributions file Distrib.gr for the distributions plot. A variable that
// cannot be described (fewer than two values, all zero, all equal), a discrete one
// that rounding to whole numbers does not keep (values that are not counts), and
// curves below single precision's range end the run with a line in the result file;
// a model that cannot be fitted to the variable (a lognormal of negative values, a
// binomial or a negative binomial whose moment estimate is not positive) is left out
// under the name MISSING and the others are fitted. The run frame reports the one
// failure.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "density_report.h"
#include "fenwix/engine/errmsg.h"
#include "fenwix/engine/frame.h"
#include "fenwix/engine/options.h"
#include "fenwix/engine/outfile.h"
#include "fenwix/engine/random.h"
#include "fenwix/engine/typed_values.h"
#include "fenwix/engine/wkmatrix.h"
#include "fenwix/engine/wkread.h"
#include "fenwix/results/grfile.h"
#include "fenwix/structure/density.h"
#include "fenwix/workfiles.h"

namespace {

using namespace fw::eng;
using namespace fw::structure::density;
namespace gr = fw::gr;
using namespace fw::structure::density_report;

constexpr int kMaxBins = 1000;
constexpr int kMinSteps = 2, kMaxSteps = 1000000;
constexpr int kSampleFrom = 1000;  // N from which the bandwidth search uses a sample
constexpr int kSampleMax = 1000;
// Beyond this magnitude whole-number bins make no sense: single precision holds the
// whole numbers only up to 2^24, about 1.7e7.
constexpr double kMaxDiscreteValue = 1.0e7;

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

// Whether the statistics and the densities of the data stay finite in single precision:
// values from about 1e19 up have an infinite variance, and a range below about 3e-33
// (values near 1e-40) infinite densities, which would be printed as results.
// The error that says which: values too large for the statistics, or too small (too close
// together) for the densities; 0 when they stay finite.
int beyondSinglePrecision(const Describe& d) {
  constexpr float kDensityMargin = 1e-6f;  // the narrowest bandwidth as a share of the range
  for (double v : {d.mean, d.variance(), d.sd, d.skewness, d.range()})
    if (!std::isfinite(static_cast<float>(v))) return kErrStatisticRange;
  const auto range = static_cast<float>(d.range());
  if (range > 0 && !std::isfinite(1.0f / (range * kDensityMargin))) return kErrValuesTooSmall;
  return 0;
}

// Lognormal parameters of x + c (continuous type); c is 0 when the model cannot be used.
LognormalFit lognormal(const Settings& s, std::span<const double> x, const Describe& d, float& c,
                       Describe& logd) {
  if (d.minimum < 0) {
    c = 0;
    return LognormalFit::NegativeValues;
  }
  if (d.minimum == 0 && s.automatic)
    c = d.minPositive == 1.0 ? 1.0f : static_cast<float>(d.minPositive / 2);
  if (d.minimum > 0) c = 0;
  if (d.minimum == 0 && !(d.minimum + c > 0)) {
    c = 0;
    return LognormalFit::NotPositive;
  }
  std::vector<double> y(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) y[i] = std::log(x[i] + c);
  // A constant far above the data's unit (1 for values of 1e-30), or values whose spread is
  // small beside their size (1e12 + pH / 10), leave the logarithms equal, or nearly.
  if (!logsHoldValues(y) || describe(y, logd) != DescStatus::Ok) {
    logd = Describe{};
    c = 0;
    return LognormalFit::Swamped;
  }
  return LognormalFit::Ok;
}

// A curve value as single precision holds it: false (reported) when it is below the
// normal range and not negligible; a negligible one becomes 0, and `zeroed` says so.
bool settleDensity(RunContext& ctx, float& value, double exact, double floor, bool& zeroed) {
  if (value == kMissing) return true;
  switch (fitSingle(value, exact, floor)) {
    case SingleFit::Holds:
      return true;
    case SingleFit::Negligible:
      value = 0;
      zeroed = true;
      return true;
    case SingleFit::BelowRange:
      break;
  }
  writeNote(ctx.result, Note::DensitiesBelowSingle);
  ctx.fail(kErrDensityUnderflow);
  return false;
}

// An expected count in single precision: one below the normal range (a tail far below
// one sample unit, which single precision would keep with fewer digits or as 0) is
// written as 0, and `zeroed` says so.
float countValue(double count, bool& zeroed) {
  const auto f = static_cast<float>(count);
  if (count != 0 && std::fabs(f) < std::numeric_limits<float>::min()) {
    zeroed = true;
    return 0;
  }
  return f;
}

// Continuous type: bandwidths, then the six curves at CurveSteps + 1 points.
void continuous(RunContext& ctx, const Settings& s, std::span<const double> x, const Describe& d,
                float& c, Table& t) {
  TextOut& out = ctx.result;
  Describe logd;
  const LognormalFit fit = lognormal(s, x, d, c, logd);
  writeLognormal(out, fit, c, logd);
  const bool logUsable = fit == LognormalFit::Ok;
  const int n = static_cast<int>(x.size());
  const auto range = static_cast<float>(d.range());

  const float h2 = normalBandwidth(static_cast<float>(d.sd), n);
  const float h3 = madBandwidth(x, d.median);
  std::vector<double> sample;
  if (n < kSampleFrom) {
    sample.assign(x.begin(), x.end());
  } else {
    writeNote(out, Note::RandomSample);
    const float p = 500.0f / static_cast<float>(n);
    RandomState rs;
    const RunTime now = ctx.clock();
    std::int32_t seed = -(now.second * 100 + now.hundredths);
    urand(seed, rs);  // restarts the generator; the value is not used
    for (int i = 0; i < n && static_cast<int>(sample.size()) < kSampleMax; ++i)
      if (urand(seed, rs) <= p) sample.push_back(x[static_cast<std::size_t>(i)]);
    if (static_cast<int>(sample.size()) < kSampleMax) writeSampleSize(out, sample.size());
  }
  float h1 = 0;
  int lastPos = 0;
  const bool done = searchBandwidth(sample, range, h1, [&](int j) {
    return ctx.update("Optimizing smoothing parameter... ") && ctx.gauge(1, 100, j, lastPos);
  });
  if (!done) return;
  const float h4 = range * s.fixedPercent / 100.0f;
  writeBandwidths(out, {h1, h2, h3, h4}, s.fixedPercent);

  writeTableHead(out, s, t);
  if (!ctx.update("Calculating distribution curves...")) return;
  if (!logUsable) t.names[5] = std::string(gr::kMissingName);
  if (!(h3 > 0)) t.names[2] = std::string(gr::kMissingName);

  const int points = s.steps + 1;
  // The points in double from the minimum as typed: in single precision those of 60.0027 to
  // 60.0036 would be some 2e-6 apart from where they stand, a fifth of a step of a hundred.
  const double step = d.range() / s.steps;
  const std::array<float, 4> h = {h1, h2, h3, h4};
  std::array<float, 6> curve{};
  std::array<double, 6> exact{};  // the same values in double precision
  double xp = d.minimum;
  const auto sd = static_cast<float>(d.sd), logSd = static_cast<float>(logd.sd);
  lastPos = 0;
  const double floor = kWeightFloor / static_cast<double>(range);
  bool zeroed = false;
  for (int r = 1; r <= points; ++r) {
    if (!ctx.gauge(1, points, r, lastPos)) return;
    for (int k = 0; k < 4; ++k) curve[k] = kernDens(x, xp, h[k], kMissing, floor, &exact[k]);
    // The standardized point from the deviation in double, kept in single precision.
    const double znd = (xp - d.mean) / d.sd;
    const auto zn = static_cast<float>(znd);
    if (kRootTwoPi * sd == 0) {
      curve[4] = 0;
      exact[4] = 0;
    } else {
      curve[4] = std::exp(-0.5f * zn * zn) / (kRootTwoPi * sd);
      exact[4] = std::exp(-0.5 * znd * znd) / (kRootTwoPiDouble * d.sd);
    }
    if (!logUsable) {
      curve[5] = kMissing;
    } else if (kRootTwoPi * logSd == 0) {
      curve[5] = 0;
      exact[5] = 0;
    } else {
      // The density of x: that of ln(x + c) divided by x + c.
      const double xc = xp + c;
      const double zld = (std::log(xc) - logd.mean) / logd.sd;
      const auto zl = static_cast<float>(zld);
      curve[5] = std::exp(-0.5f * zl * zl) / (kRootTwoPi * logSd * static_cast<float>(xc));
      exact[5] = std::exp(-0.5 * zld * zld) / (kRootTwoPiDouble * logd.sd * xc);
    }
    for (int k = 0; k < 6; ++k)
      if (!settleDensity(ctx, curve[k], exact[k], floor, zeroed)) return;
    writeRow(out, r - 1, static_cast<float>(xp), curve);
    t.add(static_cast<float>(xp), curve);
    xp += step;
  }
  if (zeroed) writeNote(out, Note::DensitiesWrittenAsZero);
}

// The refusal's line: the values' span, the bins of width 1 it needs (nint(range) + 1, as
// makeBins counts them) and the most a discrete distribution is plotted with.
std::string tooManyBins(const Describe& d) {
  const auto shown = [](double v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
  };
  const double range = d.range();
  constexpr double kCountable = 1e15;  // beyond it, no count of bins is worth the digits
  const std::string bins = range < kCountable
                               ? countText(std::llround(range) + 1)
                               : "more than " + countText(static_cast<std::int64_t>(kCountable));
  return "The values run from " + shown(d.minimum) + " to " + shown(d.maximum) + ": " + bins +
         " bins of width 1; a discrete distribution is plotted with at most " +
         countText(kMaxBins - 1) + ".";
}

// Discrete type: counts in bins of width 1 and the three fitted models.
void discrete(RunContext& ctx, const Settings& s, std::span<const double> x, const Describe& d,
              Table& t) {
  TextOut& out = ctx.result;
  const int n = static_cast<int>(x.size());
  if (!(d.range() < kMaxBins - 1.5)) {
    writeNote(out, Note::TooManyBins);
    ctx.fail(kErrTooManyBins);
    ctx.err.detail = tooManyBins(d);
    return;
  }
  if (std::fabs(d.minimum) > kMaxDiscreteValue || std::fabs(d.maximum) > kMaxDiscreteValue) {
    writeNote(out, Note::ValuesTooLarge);
    return ctx.fail(kErrFactorialLarge);
  }
  const Bins b = makeBins(x);
  // Values that are not counts (cover, proportions, values of a tiny unit) are counted
  // at the nearest whole numbers: refused where those lose the values' spread.
  const double counted = countedVariance(b);
  if (!countsKeepSpread(d.variance(), counted)) {
    writeNotCounts(out, d.variance(), counted);
    return ctx.fail(kErrNotCounts);
  }
  const bool negative = d.minimum < 0;
  // The models take the mean and the variance in double precision: near the Poisson both
  // moment estimates divide by m - v, which single-precision statistics would hold only to
  // about 1e-7 of m, moving k, and with it every expected count, by k times that share.
  const Moments mv = moments(x);
  const double m = mv.mean, v = mv.variance;
  bool binomUsable = false, nbUsable = false;
  double kb = 0, kint = 0, pb = 0;  // binomial
  double k = 0, p = 0;              // negative binomial
  DiscreteFit fit;                  // what the report shows of the models
  // A variance equal to the mean is the Poisson model's own case: both moment estimates
  // divide by zero, so the binomial and the negative binomial are left out by name and
  // the Poisson is fitted.
  const bool poissonOnly = !negative && v == m;
  if (poissonOnly) writeNote(out, Note::VarianceIsMean);
  if (!negative && !poissonOnly) {
    // Binomial: k from the moments, at least the largest value.
    kb = m * m / (m - v);
    kint = nint(std::min(std::fabs(kb), 9.0e15)) * (kb < 0 ? -1 : 1);
    const double top = nint(x.back());
    if (kb > 0 && kb < top) kb = kint = top;
    if (kb > 0 && kb <= 9.0e15) {
      binomUsable = true;
      pb = m / kb;
      fit.kb = static_cast<float>(kb);
      fit.varb = static_cast<float>(m - m * m / kb);
      fit.pb = static_cast<float>(pb);
      fit.qb = static_cast<float>(1 - pb);
    }
    // Negative binomial: moment estimate, then maximum likelihood.
    const double k0 = m * m / (v - m);
    if (k0 > 0) {
      nbUsable = true;
      const NbSearch ml = nbMaxLikelihood(b, n, m, k0);
      fit.maxLikelihood = ml.succeeded;
      fit.k0 = static_cast<float>(k0);
      if (ml.succeeded) fit.kMaxLikelihood = static_cast<float>(ml.k);
      k = ml.succeeded ? ml.k : k0;
      if (k < 1) {
        k = 1;
        fit.roundedUp = true;
      }
      p = m / k;
      fit.p = static_cast<float>(p);
      fit.q = static_cast<float>(1 + p);
    }
  }
  fit.negative = negative;
  fit.binomial = binomUsable;
  fit.negativeBinomial = nbUsable;
  fit.k = k;
  writeDiscreteFit(out, fit);
  if (!binomUsable) t.names[2] = std::string(gr::kMissingName);
  if (!nbUsable) t.names[3] = std::string(gr::kMissingName);
  if (negative) t.names[1] = std::string(gr::kMissingName);
  writeTableHead(out, s, t);

  std::array<float, 4> curve{};
  bool zeroed = false;
  for (int j = 0; j < b.size(); ++j) {
    const double xv = b.value[j];
    curve[0] = static_cast<float>(b.count[j]);
    if (negative) {
      curve[1] = curve[2] = curve[3] = kMissing;
    } else {
      curve[1] = countValue(poissonCount(n, m, xv), zeroed);
      curve[2] = binomUsable && xv >= 0 && xv <= kint
                     ? countValue(binomialCount(n, kint, pb, xv), zeroed)
                     : kMissing;
      // Taken in logarithms: a large k (a variance just above the mean, where the model
      // nears the Poisson) or a large value x needs no factorial beyond any range.
      curve[3] = nbUsable && xv >= 0 && k >= 1 ? countValue(negBinomialCount(n, k, p, xv), zeroed)
                                               : kMissing;
    }
    writeRow(out, j, static_cast<float>(xv), curve);
    t.add(static_cast<float>(xv), curve);
  }
  if (zeroed) writeNote(out, Note::CountsWrittenAsZero);
}

// The chosen variable of the chosen matrix into x, as typed, its column into col.
bool readVariable(RunContext& ctx, const Settings& s, std::vector<double>& x, int& col) {
  TextOut& out = ctx.result;
  if (s.selector != 1 && s.selector != 2) return ctx.fail(kErrBadSelector), false;
  const int context = s.selector == 1 ? CTX_RDMAIN : CTX_RDSECOND;
  const std::string file = s.selector == 1 ? fw::files::kWork : fw::files::kWork2;
  Matrix mx;
  {
    WkInput in;
    if (!openSheet(ctx, in, file, context, mx)) return false;
    if (!in.close()) return ctx.fail(kErrClose, context), false;
  }
  if (!ctx.chksize(mx.nrows, mx.ncols, SIZE_DATA)) return false;
  mx.keepValues = true;  // the values as typed beside their singles (typed_values.h)
  if (!mx.allocate(mx.nrows, mx.ncols)) return ctx.fail(kErrMemory), false;
  if (!ctx.update("Reading matrix...")) return false;
  WkInput in;
  if (!openSheet(ctx, in, file, context, mx)) return false;
  writeDataSet(out, mx);
  EngineError e;
  if (READ24(in, mx, Orientation::Straight, &ctx.progress(), e) != 0)
    return ctx.fail(e, context), false;
  if (!in.close()) return ctx.fail(kErrClose, context), false;

  col = -1;
  for (int j = 0; j < mx.ncols; ++j) {
    if (mx.colname[j] != s.variable) continue;
    // Two columns of the name: taking either would choose for the user.
    if (col >= 0) return ctx.fail(kErrNameTwice, 0, 0, s.variable), false;
    col = j;
  }
  if (col < 0) {
    writeVariableNotFound(out, s.variable);
    return ctx.fail(kErrResponseNotFound, 0, 0, s.variable), false;
  }
  // Only the chosen variable is described: a value of it below single precision's normal
  // range, kept in a few digits or read as 0, is refused by name.
  if (mx.columnBelowSingle(col + 1)) {
    ctx.fail(kErrDataUnderflow, 0, col + 1, mx.colname[static_cast<std::size_t>(col)]);
    return false;
  }
  x.resize(static_cast<std::size_t>(mx.nrows));
  typedValues(mx, static_cast<std::size_t>(col), static_cast<std::size_t>(mx.ncols), x);
  return true;
}

// Describes x (sorting it) and lists the statistics; false (reported) when no
// distribution can be fitted.
bool describeVariable(RunContext& ctx, const Settings& s, int col, std::vector<double>& x,
                      Describe& d) {
  TextOut& out = ctx.result;
  switch (describe(x, d)) {
    case DescStatus::TooFew:
      writeNote(out, Note::TooFew);
      return ctx.fail(kErrTooSmall), false;
    case DescStatus::Empty:
      writeNote(out, Note::Empty);
      return ctx.fail(kErrEmptyVariable, 0, col + 1, s.variable), false;
    case DescStatus::Ok:
      break;
  }
  if (const int beyond = beyondSinglePrecision(d)) {
    writeNote(out, Note::BeyondSinglePrecision);
    return ctx.fail(beyond), false;
  }
  writeStatistics(out, d);
  if (!(d.range() > 0)) {
    writeNote(out, Note::AllEqual);
    return ctx.fail(kErrZeroVariance, 0, col + 1, s.variable), false;
  }
  return true;
}

void distwork(RunContext& ctx, Settings& s) {
  writeOptions(ctx.result, s);
  std::vector<double> x;
  int col = -1;
  if (!readVariable(ctx, s, x, col)) return;
  Describe d;
  if (!describeVariable(ctx, s, col, x, d)) return;

  TextOut grf;
  if (!grf.openReplacing(fw::files::kDistrib))
    return failOpening(ctx, grf, fw::files::kDistrib, kErrOpenFile, CTX_WRGRAPH);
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
    ctx.err.detail = openingFailure(grf.failure(), fw::files::kDistrib);
    return;
  }
}

void density(RunContext& ctx) {
  if (!ctx.result.openReplacing(fw::files::kResult))
    return failOpening(ctx, ctx.result, fw::files::kResult, kErrOpenFile, CTX_WRRESULT);
  ctx.banner(1, 31, " Distributions ");
  Settings s;
  if (!ctx.readOptions([&s](RunContext& c) { readSettings(c, s); })) return;
  ctx.header();
  if (s.steps < kMinSteps || s.steps > kMaxSteps) return ctx.fail(kErrDataRead, CTX_RDTEMP);
  writeDescription(ctx.result, s.description);
  distwork(ctx, s);
  if (!ctx.failed()) ctx.banner(1, 29, " Operation completed ");
}

}  // namespace

FW_ENGINE_ENTRY(DENSITY, density)
