// PERMANOVA's result-file sections (see permanova_report.h).
#include "permanova_report.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "fenwix/formats/moments.h"

namespace fw::grp::permanova {

namespace {

using fw::eng::putA;
using fw::eng::putF;
using fw::eng::putFOrE;
using fw::eng::putG;
using fw::eng::putI;
using fw::eng::putX;

// p values below this are written in general form, so that they do not print as 0.
constexpr double kSmallP = 0.000001;

// The count is converted to an unsigned size, so it must not be negative. Callers pass the fixed
// width of the table they rule off.
std::string dashes(int n) { return std::string(static_cast<std::size_t>(n), '-'); }

// p in a field of w columns: F(w).6, or G(w).5 when it is small.
void putP(std::string& line, double p, int w) {
  // The observed grouping counts itself, so a tested term has p of at least 1 / (R + 1). With 999
  // runs the smallest is 0.001000, and the general form is reached only from 1,000,000 runs up,
  // where 1 / 1000001 falls below the limit.
  if (p < kSmallP)
    putG(line, p, w, 5);
  else
    putF(line, p, w, 6);
}

// ANOVAROW: the first k of SS (as single precision), MS, F and p.
void anovaRow(TextOut& out, std::string_view name, int df, double ss, float ms, double f, double p,
              int k) {
  // The value of k selects a prefix of the columns, so a row can stop early without placeholders.
  // Arguments beyond the prefix are never printed, which lets callers pass 0 for them.
  std::string line;
  putA(line, name, 8);
  putI(line, df, 6);
  putX(line, 2);
  if (k >= 1) putG(line, static_cast<float>(ss), 13, 5);
  if (k >= 2) putG(line, ms, 13, 5);
  if (k >= 3) putG(line, f, 13, 5);
  if (k >= 4) {
    // Same choice of form as putP, at this table's column width of 13.
    if (p < kSmallP)
      putG(line, p, 13, 5);
    else
      putF(line, p, 13, 6);
  }
  out.line(line);
}

// Writes one component and its share of the total. A negative component is not clamped: it prints
// with its sign and gives a negative percentage when the total is positive.
void componentRow(TextOut& out, std::string_view name, float v, float total) {
  std::string line;
  putA(line, name, 8);
  putG(line, v, 15, 5);
  // A total of exactly zero shows 0 percent instead of dividing by it.
  float percent = total == 0.0f ? 0.0f : v * 100.0f / total;
  // A component near the single-precision maximum overflows when multiplied by 100 first.
  if (!std::isfinite(percent) && std::isfinite(v) && std::isfinite(total) && total != 0.0f)
    percent = static_cast<float>(static_cast<double>(v) * 100.0 / total);
  putF(line, percent, 15, 3);
  out.line(line);
}

void notEstimatedRow(TextOut& out, std::string_view name) {
  std::string line;
  putA(line, name, 8);
  // Blanks replace the 15-column variance field, so the sentence starts where the percentage field
  // would.
  putX(line, 15);
  putA(line, "Variance component not estimated for fixed factor");
  out.line(line);
}

}  // namespace

std::string designName(Design d) {
  // The empty string remains for a value outside the enumeration, and the result is then blank
  // padding.
  const char* name = "";
  switch (d) {
    case Design::OneWay:
      name = "One-way";
      break;
    case Design::Factorial:
      name = "Two-way factorial";
      break;
    case Design::MixedNested:
      name = "One fixed factor and one level nested (Mixed Model)";
      break;
    case Design::RandomNested:
      name = "Two-level nested (Model II)";
      break;
    case Design::Blocks:
      name = "Randomized complete blocks";
      break;
  }
  // 51 is the length of the longest name, the mixed nested one, so none of the names here exceeds
  // the field.
  return padded(name, 51);
}

void writeCitation(TextOut& out, std::string_view description) {
  out.line();
  out.line("Permutation-based nonparametric MANOVA calculated with method of:");
  out.line("Anderson, M. J. 2001. A new method for non-parametric multivariate analysis");
  out.line("   of variance. Austral Ecology 26: 32-46.");
  out.line();
  out.line(padded(description, 80));
}

void writeGroupsAndMatrix(TextOut& out, std::string_view nameA, std::string_view nameB, int rows,
                          std::string_view rowLabel, int cols, std::string_view colLabel) {
  out.line();
  out.line("        Groups were defined by values of: " + padded(nameA, 8));
  // The 37 blanks plus the five characters of "and: " make 42, the width of the text before the
  // first name, so both names start in the same column. An empty second name, as for a design with
  // one factor, drops the line.
  if (!nameB.empty()) out.line(std::string(8 + 29, ' ') + "and: " + padded(nameB, 8));
  out.line();
  std::string line = "        Main matrix has:";
  putI(line, rows, 6);
  putX(line, 1);
  putA(line, rowLabel, 8);
  putA(line, " by");
  putI(line, cols, 6);
  putX(line, 1);
  putA(line, colLabel, 8);
  out.line(line);
}

void writeMeasure(TextOut& out, std::string_view measureName) {
  out.line();
  out.line("        Distance measure = " + std::string(measureName));
}

void writeDesign(TextOut& out, Design d, std::string_view colLabel, std::string_view nameA,
                 std::string_view nameB) {
  out.line();
  out.line();
  out.line("Evaluation of differences in " + padded(colLabel, 8) + " between groups.");
  out.line("Design: " + designName(d));
  // The second factor is the nested one, hence its name comes first.
  if (isNested(d))
    out.line("Replicates within " + padded(nameB, 8) + " within " + padded(nameA, 8));
}

void writeRandomization(TextOut& out, int runs, std::int32_t seed, bool seedFromClock) {
  // Without runs the seed is left out too. The same test on runs drops the p column of the
  // variance table and suppresses the run statistics, the ratio list and the distinct counts.
  if (runs <= 0) {
    out.line("No randomizations were requested, therefore no p values will be calculated.");
    return;
  }
  out.line("Randomization test of significance of pseudo F values");
  std::string line = "     Number of randomizations:";
  putI(line, runs, 12);
  out.line(line);
  // Padded to the same 30 characters as the line above, so the two numbers align.
  line = "     Random number seed:      ";
  putI(line, seed, 12);
  putA(line, " selected by ");
  putA(line, seedFromClock ? "time" : "user");
  putA(line, ".");
  out.line(line);
}

// Takes the observed values from the outcome. The names must follow the term order of the layout
// and number at least l.terms, since they are indexed by term.
void writeAnovaTable(TextOut& out, std::span<const std::string> names, const PermOutcome& o,
                     int runs) {
  const Layout& l = o.layout;
  out.line();
  out.line(dashes(68));
  out.line(padded("Source     d.f.        SS           MS           F           p *", 68));
  out.line(dashes(68));
  // With zero runs only the observed row has been counted, so p would be 1 / 1 for each term and
  // say nothing. The column is left out instead.
  const int k = runs > 0 ? 4 : 3;
  for (int t = 0; t < l.terms; ++t)
    anovaRow(out, names[static_cast<std::size_t>(t)], l.df[t], o.observed.ss[t], o.ms[t],
             o.observed.f[t], o.p(t, runs), k);
  // The residual has no ratio of its own and stops after its mean square; the total stops after
  // its sum of squares.
  anovaRow(out, "Residual", l.dfResidual, o.observed.ssr, o.msr, 0, 0, 2);
  anovaRow(out, "Total   ", l.rows - 1, o.sst, 0, 0, 0, 1);
  out.line(dashes(68));
}

// Summarizes runs 1 to R for each term, leaving out the observed run 0. The runs argument must not
// exceed the number the outcome was computed with, because the ratios are read by run index
// without a bounds check.
void writeRunStatistics(TextOut& out, std::span<const std::string> names, const PermOutcome& o,
                        int runs) {
  if (runs <= 0) return;
  out.line();
  out.line();
  out.line("Statistics from randomizations");
  out.line(dashes(93));
  out.line("                                      F from randomized groups              Number   ");
  out.line("                  F         --------------------------------------------    > or =   ");
  out.line(
      " Source        Observed         Mean         Maximum          S.Dev       observed F      p "
      "* ");
  out.line(dashes(94));
  for (int k = 0; k < o.layout.terms; ++k) {
    // Starting the maximum from run 1 relies on the early return above, which guarantees at least
    // one run.
    double sum = 0.0, maximum = o.f(1, k);
    for (int r = 1; r <= runs; ++r) {
      sum += o.f(r, k);
      if (o.f(r, k) > maximum) maximum = o.f(r, k);
    }
    const double mean = sum / runs;
    std::string line;
    putA(line, names[static_cast<std::size_t>(k)], 8);
    // An F too wide for F15.5 with a blank before it (from 1e8 up), or that it would show
    // as zeros, takes the exponent form of the same width: never glued to the source's
    // name, never asterisks.
    putFOrE(line, o.observed.f[k], 15, 5, true);
    putFOrE(line, mean, 15, 5, true);
    putFOrE(line, maximum, 15, 5, true);
    // The deviation about the mean of one run is undefined (divisor R - 1).
    if (runs > 1) {
      // The callback receives indexes from 0, so adding 1 skips the observed ratio stored at run
      // 0.
      const double variance =
          fw::stats::deviationsOf(static_cast<std::size_t>(runs), [&](std::size_t r) {
            return static_cast<double>(o.f(static_cast<int>(r) + 1, k));
          }).variance();
      putFOrE(line, std::sqrt(variance), 15, 5, true);
    } else {
      // Fifteen characters, the width of the number it replaces, so the columns after it stay in
      // place.
      line += "      undefined";
    }
    // The stored count includes the observed grouping. This column takes it out while p keeps it:
    // with 999 runs and a stored count of 50, it prints 49 and p is 50 / 1000 = 0.050000.
    putI(line, o.nge[static_cast<std::size_t>(k)] - 1, 11);
    putP(line, o.p(k, runs), 15);
    out.line(line);
  }
  out.line(dashes(94));
  out.line("* proportion of randomized trials with indicator value ");
  out.line("  equal to or exceeding the observed indicator value.");
  out.line("  p = (1 + number of runs >= observed)/(1 + number of randomized runs)");
  out.line();
}

// Derives each component by subtracting the mean square that serves as the term's error and
// dividing by a replicate count, all in single precision. In the one-way case, mean squares 10 and
// 4 with n = 3 give (10 - 4) / 3 = 2, a total of 6, and shares of 33.333 and 66.667 percent.
void writeComponents(TextOut& out, std::span<const std::string> names, const PermOutcome& o) {
  const Layout& l = o.layout;
  const float n = static_cast<float>(l.n);
  const float msr = o.msr;
  const auto& ms = o.ms;
  out.line();
  out.line();
  switch (l.design) {
    case Design::OneWay:
      out.line("Variance components estimated for random effects model (Model II)");
      break;
    case Design::Factorial:
      out.line("Variance components estimated for Mixed Model II, first factor assumed fixed)");
      break;
    case Design::MixedNested:
      out.line("MIXED MODEL (fixed effect of higher level, random effect of lower level.)");
      break;
    case Design::RandomNested:
      out.line("Variance components estimated for two-way nested random model (MODEL II)");
      break;
    case Design::Blocks:
      out.line(
          "Variance component estimated for blocks, but not fixed effect of grouping variable");
      break;
  }
  if (l.design == Design::OneWay || l.design == Design::Factorial)
    out.line("Ignore variance components if you consider the factor to have fixed effects.");
  out.line("COMPONENTS OF VARIANCE");
  out.line(dashes(40));
  out.line("Source     Variance       % of variation");
  // Each design adds its components to the residual before writing a row, because every percentage
  // needs the finished total.
  float total = msr;
  switch (l.design) {
    case Design::OneWay:
    case Design::Blocks: {
      const float va = (ms[0] - msr) / n;
      total = va + msr;
      componentRow(out, names[0], va, total);
      if (l.design == Design::Blocks) notEstimatedRow(out, names[1]);
      break;
    }
    case Design::Factorial: {
      // The interaction mean square, not the residual, is the error term for the second factor.
      // The first factor is treated as fixed, so it adds nothing to the total and the percentages
      // cover only the estimated components.
      const float vb = (ms[1] - ms[2]) / (static_cast<float>(l.a) * n);
      const float vab = (ms[2] - msr) / n;
      total = vab + vb + msr;
      notEstimatedRow(out, names[0]);
      componentRow(out, names[1], vb, total);
      componentRow(out, names[2], vab, total);
      break;
    }
    case Design::MixedNested: {
      const float vb = (ms[1] - msr) / n;
      total = vb + msr;
      notEstimatedRow(out, names[0]);
      componentRow(out, names[1], vb, total);
      break;
    }
    case Design::RandomNested: {
      const float vb = (ms[1] - msr) / n;
      // The upper level is measured against the nested factor, and its divisor covers all b * n
      // replicates. Mean squares 20, 8 and 2 with b = 2 and n = 3 give vb = 6 / 3 = 2, va = 12 / 6
      // = 2 and a total of 6.
      const float va = (ms[0] - ms[1]) / (static_cast<float>(l.b) * n);
      total = va + vb + msr;
      componentRow(out, names[0], va, total);
      componentRow(out, names[1], vb, total);
      break;
    }
  }
  componentRow(out, "Residual", msr, total);
  std::string line;
  putA(line, "Total   ", 8);
  putG(line, total, 15, 5);
  // The 100 is written as a constant, not summed from the rows, so rounding in them does not show
  // here.
  putF(line, 100.0, 15, 3);
  out.line(line);
  out.line(dashes(40));
}

void writeRatioList(TextOut& out, std::span<const std::string> names, const PermOutcome& o,
                    int runs) {
  if (runs <= 0) return;
  const int terms = o.layout.terms;
  out.line();
  out.line();
  out.line(dashes(52));
  out.line("F ratios from randomizations");
  out.line(dashes(52));
  // Six characters for the run number, then 4 + 8 + 3 = 15 per term, matching the field widths of
  // the rows below.
  std::string header = "   Run";
  for (int k = 0; k < terms; ++k)
    header += "    " + padded(names[static_cast<std::size_t>(k)], 8) + "   ";
  out.line(header);
  std::string line;
  for (int r = 1; r <= runs; ++r) {
    line.clear();
    putI(line, r, 6);
    // In the nested and blocks designs the first term's ratio comes from the second loop and the
    // others from the first, so the values on one line do not belong to the same randomized
    // grouping.
    for (int k = 0; k < terms; ++k) putG(line, o.f(r, k), 15, 5);
    out.line(line);
  }
  out.line(dashes(52));
}

// Counts distinct ratios by sorting them and subtracting the repeats, with ties decided by the
// rounding bounds instead of exact equality. Runs giving 1, 1, 2 and 3, clearly apart except for
// the equal pair, have one repeat and return 3.
int distinctRatios(const PermOutcome& o, int k, int runs) {
  if (runs <= 0) return 0;
  struct Ratio {
    double f, bound;
  };
  std::vector<Ratio> v(static_cast<std::size_t>(runs));
  for (int r = 1; r <= runs; ++r) v[static_cast<std::size_t>(r - 1)] = {o.f(r, k), o.bound(r, k)};
  // Ascending, a ratio that is not a number (0 / 0) last.
  std::sort(v.begin(), v.end(), [](const Ratio& x, const Ratio& y) {
    // A plain less-than would break the strict ordering std::sort requires once a NaN is present.
    // Here two NaNs are equivalent and any number precedes them.
    return !std::isnan(x.f) && (std::isnan(y.f) || x.f < y.f);
  });
  // Each value that ties the last value that was not a repeat is a repeat.
  int repeats = 0;
  // Comparing with the value that opened the current group, not with the immediate neighbour,
  // keeps a chain of slightly rising ratios from merging into one value.
  Ratio last = v[0];
  for (std::size_t i = 1; i < v.size(); ++i) {
    if (compareRatios(v[i].f, v[i].bound, last.f, last.bound) == fw::eng::Versus::Tie)
      ++repeats;
    else
      last = v[i];
  }
  return runs - repeats;
}

void writeDistinctCounts(TextOut& out, std::span<const std::string> names, const PermOutcome& o,
                         int runs) {
  if (runs <= 0) return;
  out.line();
  out.line();
  out.line("Number of unique values of the test statistic obtained in the permutations");
  out.line(dashes(46));
  out.line("            Number of     Unique      Percent ");
  out.line(" Factor   permutations  values of F    unique ");
  out.line(dashes(46));
  for (int k = 0; k < o.layout.terms; ++k) {
    const int distinct = distinctRatios(o, k, runs);
    std::string line;
    putA(line, names[static_cast<std::size_t>(k)], 8);
    putI(line, runs, 12);
    putI(line, distinct, 12);
    // The factor 100.0 forces floating-point division: 900 distinct values in 999 runs print as
    // 90.0901.
    putF(line, distinct * 100.0 / runs, 13, 4);
    out.line(line);
  }
  out.line(dashes(46));
  out.line();
}

}  // namespace fw::grp::permanova
