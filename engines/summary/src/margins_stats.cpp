// Row and column summary statistics (see margins_stats.h).
#include "margins_stats.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "fenwix/engine/errmsg.h"
#include "fenwix/engine/typed_values.h"
#include "fenwix/formats/fixedheld.h"
#include "fenwix/formats/moments.h"

namespace fw::summary::margins {

namespace {

using eng::putA;
using eng::putE;
using eng::putF;
using eng::putG;
using eng::putI;
using eng::putX;

// The starting values of the running minimum and maximum: beyond every value, so that
// values all above 1e10 (or all below -1e10) have their own extremes.
constexpr double kMinStart = std::numeric_limits<double>::infinity();
constexpr double kMaxStart = -std::numeric_limits<double>::infinity();
// A coefficient of variation outside [kCvLow, kCvHigh) is out of bounds and is
// printed clamped to the values below.
constexpr double kCvLow = -1.0E6;
constexpr double kCvHigh = 1.0E7;
constexpr double kCvHighShown = 9999999.0;
constexpr double kCvLowShown = -999999.0;
// Means in this range try the fixed layout first.
constexpr double kFixedLow = 0.01;
constexpr double kFixedHigh = 9999.0;

constexpr int kNameWidth = 8;

const std::string kRule99(99, '-');
const std::string kRule34(34, '-');
const std::string kRule45(45, '-');

// A record built field by field that remembers whether a number overflowed its
// field (the formatter fills such a field with asterisks).
struct Record {
  std::string text;
  bool overflow = false;

  void mark(std::size_t from) {
    if (text.find('*', from) != std::string::npos) overflow = true;
  }
  void I(long long v, int w) {
    const std::size_t at = text.size();
    putI(text, v, w);
    mark(at);
  }
  void F(double v, int w, int d) {
    const std::size_t at = text.size();
    putF(text, v, w, d);
    mark(at);
  }
  void G(double v, int w, int d) {
    const std::size_t at = text.size();
    putG(text, v, w, d);
    // A negative value in the exponent form fills the field ("-0.1234E-05" in G11.4): after
    // a field that ends with a digit it gives up its optional zero for a blank, so that the
    // two never run together.
    if (at > 0 && text[at - 1] != ' ' && text.size() > at && text[at] != ' ') {
      text.resize(at);
      text += ' ';
      putG(text, v, w - 1, d);
    }
    mark(at);
  }
  void E(double v, int w, int d) {
    const std::size_t at = text.size();
    putE(text, v, w, d);
    mark(at);
  }
  void A(std::string_view s, int w = -1) { putA(text, s, w); }
  void X(int n) { putX(text, n); }
};

enum class Layout : int { Fixed = 0, General = 1, AllGeneral = 2 };

// Whether the fixed layout keeps the item's statistics of the data's unit to four
// significant digits (or shows them exactly, as 0.500): a mean in the fixed range whose
// values are small (0.123 for 0.1234) takes the general layout, which keeps them at any
// unit.
bool fixedShowsDigits(const ItemStats& s) {
  if (s.mean < kFixedLow || s.mean > kFixedHigh) return false;
  for (float v : {s.mean, s.sd, s.minimum, s.maximum})
    if (!eng::fixedShowsDigits(v, 3)) return false;
  return eng::fixedShowsDigits(s.total, 4);
}

Record itemRecord(int number, const std::string& name, const ItemStats& s, Layout layout) {
  Record r;
  r.I(number, 5);
  r.X(1);
  r.A(name, kNameWidth);
  if (layout == Layout::Fixed) {
    r.F(s.mean, 11, 3);
    r.F(s.sd, 11, 3);
    r.F(s.total, 14, 4);
    r.F(s.minimum, 11, 3);
    r.F(s.maximum, 11, 3);
  } else {
    r.G(s.mean, 11, 4);
    r.G(s.sd, 11, 4);
    r.G(s.total, 14, 4);
    r.G(s.minimum, 11, 4);
    r.G(s.maximum, 11, 4);
  }
  r.I(s.richness, 6);
  if (layout == Layout::AllGeneral) {
    r.G(s.evenness, 10, 3);
    r.G(s.shannon, 10, 3);
    r.G(s.simpson, 10, 3);
  } else {
    r.F(s.evenness, 7, 3);
    r.F(s.shannon, 7, 3);
    r.F(s.simpson, 7, 4);
  }
  return r;
}

std::string emptyLine(int number, const std::string& name) {
  std::string s;
  putI(s, number, 5);
  putX(s, 1);
  putA(s, name, kNameWidth);
  s += " is empty";
  return s;
}

eng::EngineError failure(int code, int context = 0) {
  eng::EngineError e;
  e.set(code, context);
  return e;
}

void writeHeading(eng::TextOut& out, int n, int p, const Labels& labels) {
  out.line();
  out.line();
  out.line(labels.description);
  out.line();
  Record r;
  r.X(13);
  r.A("Summary of:");
  r.I(n, 6);
  r.X(1);
  r.A(labels.item, kNameWidth);
  r.X(5);
  r.A("N =");
  r.I(p, 6);
  r.X(1);
  r.A(labels.element, kNameWidth);
  out.line(r.text);
  out.line(kRule99);
  out.line(std::string(" Num.  Name      ") + " Mean     Stand.Dev.       Sum    Minimum " +
           "   Maximum        S     E     H     D`");
  out.line(kRule99);
}

void writeLegend(eng::TextOut& out) {
  out.line("S = Richness  = number of non-zero elements in row");
  out.line("E = Evenness  = H / ln (Richness)");
  out.line("H = Diversity = - sum (Pi*ln(Pi)) = Shannon`s diversity index");
  out.line(std::string("D = Simpson`s diversity index for infinite population") +
           " = 1 - sum (Pi*Pi)");
  out.line(std::string(7, ' ') + "where Pi = importance probability in element i (element i");
  out.line(std::string(18, ' ') + "relativized by row total)");
}

}  // namespace

ItemStats itemStats(std::span<const double> values) {
  ItemStats s;
  const int p = static_cast<int>(values.size());
  double m = kMinStart;
  double t = 0.0;
  for (const double v : values) {
    if (v < m) m = v;
    t += v;
  }
  s.minimum = static_cast<float>(m);
  s.sum = t;
  s.total = static_cast<float>(t);
  s.empty = t == 0.0 && m == 0.0;
  if (s.empty || p < 2) return s;

  const double mean = t / p;
  s.mean = static_cast<float>(mean);
  const double shift = m < 0.0 ? -m : 0.0;
  const double base = p * shift + t;  // total of the shifted values
  double mx = kMaxStart;
  double h = 0.0, squares = 0.0;
  for (const double v : values) {
    if (v > mx) mx = v;
    if (v != 0.0) ++s.richness;
    if (base > 0.0) {
      const double pj = (shift + v) / base;
      if (pj != 0.0) h -= pj * std::log(pj);
      squares += pj * pj;
    }
  }
  const fw::stats::Deviations moments = fw::stats::deviations(values, 4);
  const double m2 = moments.m2, m3 = moments.m3, m4 = moments.m4;
  s.maximum = static_cast<float>(mx);
  s.shannon = static_cast<float>(h);
  s.simpson = base > 0.0 ? static_cast<float>(1.0 - squares) : 0.0f;
  s.evenness =
      s.richness > 1 ? static_cast<float>(h / std::log(static_cast<double>(s.richness))) : 0.0f;
  const double var = m2 / (p - 1);
  const double sd = std::sqrt(var);
  s.sd = static_cast<float>(sd);
  if (var > 0.0) {
    const double dp = p;
    if (p > 2) s.skewness = static_cast<float>(m3 * dp / ((dp - 1) * (dp - 2)) / (sd * sd * sd));
    if (p > 3)
      s.kurtosis = static_cast<float>(
          m4 * dp * (dp + 1) / ((dp - 1) * (dp - 2) * (dp - 3)) / (var * var) - 3.0);
  }
  return s;
}

namespace {

// Whether every statistic of the item is a finite single-precision number: a total
// beyond about 3.4e38 is not, and no line of the report may show it as infinite.
bool finiteStats(const ItemStats& s) {
  for (float v : {s.total, s.minimum, s.maximum, s.mean, s.sd, s.evenness, s.shannon, s.simpson,
                  s.skewness, s.kurtosis})
    if (!std::isfinite(v)) return false;
  return true;
}

}  // namespace

eng::EngineError ROWCOLSTATS(eng::TextOut& out, std::span<const float> x, int n, int p,
                             std::span<const std::string> names, const Labels& labels,
                             const eng::StepTick& tick, const eng::CellValues* kept) {
  std::vector<ItemStats> stats(static_cast<std::size_t>(n));
  // Each item's values as typed: the singles of 20240104 and 20240105 are one number, and
  // those of 60.0027 to 60.0036 carry a 470th of their spread into every deviation.
  std::vector<double> typed(static_cast<std::size_t>(p));
  writeHeading(out, n, p, labels);

  // Sums over the items that are not empty, for the averages.
  double sumSd = 0, sumMin = 0, sumMax = 0, sumS = 0, sumE = 0, sumH = 0, sumD = 0;
  double sumT = 0, sumG1 = 0, sumG2 = 0;
  for (int i = 0; i < n; ++i) {
    if (tick && tick(1, n, i + 1)) return failure(kErrCancelled);
    for (std::size_t j = 0; j < typed.size(); ++j) {
      const std::size_t k = static_cast<std::size_t>(i) * typed.size() + j;
      typed[j] = eng::typedValue(x[k], kept, k);
    }
    const ItemStats& s = stats[static_cast<std::size_t>(i)] = itemStats(typed);
    if (s.empty) {
      out.line(emptyLine(i + 1, names[i]));
      continue;
    }
    if (p < 2) return {};
    if (!finiteStats(s)) {
      std::string l = "Statistics of item";
      putI(l, i + 1, 6);
      out.line();
      out.line(l + " (" + names[i] + ") are beyond single precision.");
      return failure(eng::kErrStatisticRange);
    }

    Layout layout = fixedShowsDigits(s) ? Layout::Fixed : Layout::General;
    Record r = itemRecord(i + 1, names[i], s, layout);
    while (r.overflow && layout != Layout::AllGeneral) {
      layout = static_cast<Layout>(static_cast<int>(layout) + 1);
      r = itemRecord(i + 1, names[i], s, layout);
    }
    out.line(r.text);
    if (r.overflow || !out.ok()) return failure(kErrWriteOutput, eng::CTX_WRRESULT);

    sumSd += s.sd;
    sumMin += s.minimum;
    sumMax += s.maximum;
    sumE += s.evenness;
    sumH += s.shannon;
    sumD += s.simpson;
    sumT += s.sum;
    sumS += s.richness;
    sumG1 += s.skewness;
    sumG2 += s.kurtosis;
  }

  const double dn = n;
  const double meanTotal = sumT / dn;  // M
  const double matrixMean = meanTotal / p;
  out.line(kRule99);
  Record avg;
  avg.A("   AVERAGES:  ");
  avg.G(matrixMean, 11, 4);
  avg.G(sumSd / dn, 11, 4);
  avg.G(meanTotal, 14, 4);
  avg.G(sumMin / dn, 11, 4);
  avg.G(sumMax / dn, 11, 4);
  avg.F(sumS / dn, 7, 1);
  avg.F(sumE / dn, 6, 3);
  avg.F(sumH / dn, 7, 3);
  avg.F(sumD / dn, 7, 4);
  out.line(avg.text);
  if (avg.overflow || !out.ok()) return failure(kErrWriteOutput, eng::CTX_WRRESULT);

  out.line(kRule99);
  out.line();
  out.line(std::string(16, ' ') + "Skewness  Kurtosis");
  out.line(kRule34);
  for (int i = 0; i < n; ++i) {
    const ItemStats& s = stats[static_cast<std::size_t>(i)];
    if (s.empty) {
      out.line(emptyLine(i + 1, names[i]));
      continue;
    }
    Record r;
    r.I(i + 1, 5);
    r.X(1);
    r.A(names[i], kNameWidth);
    r.F(s.skewness, 10, 3);
    r.F(s.kurtosis, 10, 3);
    out.line(r.text);
    if (r.overflow || !out.ok()) return failure(kErrWriteOutput, eng::CTX_WRRESULT);
  }
  out.line(kRule34);
  Record skewAvg;
  skewAvg.A("   Averages:  ");
  skewAvg.F(sumG1 / dn, 10, 3);
  skewAvg.F(sumG2 / dn, 10, 3);
  out.line(skewAvg.text);

  // Variance and coefficient of variation of the item totals (an empty item's total is 0).
  const double v = fw::stats::deviationsOf(stats.size(), [&stats](std::size_t i) {
                     return stats[i].empty ? 0.0 : stats[i].sum;
                   }).variance();
  double cv = meanTotal == 0.0 || v < 0.0 ? kCvHigh : std::sqrt(v) * 100.0 / meanTotal;
  if (cv < kCvLow || cv >= kCvHigh) {
    out.line();
    if (v < 0.0) {
      out.line("Variance of totals less than zero");
      out.line("Cannot calculate CV.");
    } else if (meanTotal == 0.0) {
      out.line("Mean of totals is zero.");
      out.line("Cannot calculate CV.");
    } else {
      std::string w = "Warning: CV is out of bounds:";
      putE(w, cv, 14, 7);
      out.line(w);
      out.line("Data type is probably not appropriate for CV.");
      out.line();
    }
    if (cv >= kCvHigh) cv = kCvHighShown;
    if (cv <= kCvLow) cv = kCvLowShown;
  }

  const long long cells = static_cast<long long>(n) * p;
  out.line(kRule45);
  std::string l;
  putI(l, cells, 12);
  out.line(l + " cells in main matrix");
  l = "Percent of cells empty = ";
  putF(l, (1.0 - sumS / static_cast<double>(cells)) * 100.0, 8, 3);
  out.line(l);
  l = "Matrix total = ";
  putE(l, sumT, 12, 5);
  out.line(l);
  l = "Matrix mean  = ";
  putE(l, matrixMean, 12, 5);
  out.line(l);
  l = "Variance of totals of ";
  putA(l, labels.item, kNameWidth);
  l += " = ";
  putE(l, v, 12, 5);
  out.line(l);
  l = "CV of totals of ";
  putA(l, labels.item, kNameWidth);
  l += " = ";
  putF(l, cv, 10, 2);
  out.line(l + "%");
  out.line(kRule45);
  writeLegend(out);
  return {};
}

}  // namespace fw::summary::margins
