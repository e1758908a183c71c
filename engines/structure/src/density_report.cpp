// DENSITY's result file and the distributions file Distrib.gr, written from what the
// analysis computed: the options, the data set and its statistics, the lognormal,
// bandwidth and discrete model parameters, the notes that end or qualify a run, and
// the table of curves.
#include "density_report.h"

#include <algorithm>
#include <string>

#include "fenwix/results/grfile.h"

namespace fw::structure::density_report {

using namespace fw::eng;
using fw::structure::density::kMissing;
namespace gr = fw::gr;

namespace {

// Each labelled figure of the statistics, lognormal, bandwidth and model lists goes through here,
// so one change of format moves them together. Float arguments widen to double without a change of
// value.
void statLine(TextOut& out, double v, const char* label) { out.write("(G12.4,A)", {v, label}); }

}  // namespace

void writeDescription(TextOut& out, const std::string& description) {
  out.line();
  out.line();
  out.write("(A80)", {description});
}

// Called before the matrix is read, so the options stand in the result file even when reading
// fails or the variable is not found. The name fits A8 because readSettings pads or cuts it to
// eight characters.
void writeOptions(TextOut& out, const Settings& s) {
  out.line();
  out.line("Options selected");
  out.write("(I10,A)", {s.selector, " = matrix"});
  // Listed for both types, though only the continuous one uses it: the discrete table has one row
  // for each bin.
  out.write("(I10,A)", {s.steps, " = number of curve steps"});
  out.write("(2X,A8,A)", {s.variable, " = variable selected"});
  out.line();
  if (s.discrete) {
    out.list({"  Discrete = distribution type"});
  } else {
    out.list({"Continuous = distribution type"});
    // In the automatic case no value can be shown yet, since lognormal() derives the constant from
    // the data; writeLognormal prints the one used.
    if (s.automatic) {
      out.list({"      Auto = constant for lognormal distribution"});
    } else {
      out.list({"    Manual = constant for lognormal distribution"});
      out.write("(G11.4,A)", {s.constant, " = constant selected by user for lognormal"});
    }
  }
}

// Needs a matrix whose sheet has been opened, but not its values: readVariable calls it between
// openSheet and READ24.
void writeDataSet(TextOut& out, const Matrix& mx) {
  out.line();
  out.line("DATA SET");
  out.write("(10X,I5,1X,A8,A)", {mx.nrows, mx.arows, " (rows)"});
  out.write("(10X,I5,1X,A8,A)", {mx.ncols, mx.acols, " (columns)"});
}

void writeVariableNotFound(TextOut& out, const std::string& variable) {
  out.list({"Error: selected response variable " + variable + " not found in response matrix."});
}

// Only writes the text. Whether the run ends is the caller's decision: after TooFew it calls
// ctx.fail, after RandomSample it carries on.
void writeNote(TextOut& out, Note note) {
  switch (note) {
    case Note::TooFew:
      out.line();
      out.line("Fewer than two values: the distribution cannot be described.");
      break;
    case Note::Empty:
      out.line("Variable is empty");
      break;
    // Covers both errors of beyondSinglePrecision, hence the double wording, and stands in place
    // of the statistics, which are not listed then.
    case Note::BeyondSinglePrecision:
      out.line();
      out.line("Values too large or too small: the statistics are beyond single precision.");
      break;
    case Note::AllEqual:
      out.line();
      out.line("All values are equal: with a range of zero no distribution can be fitted.");
      break;
    case Note::RandomSample:
      out.line();
      out.line("Estimating smoothing parameter based on random sample.");
      break;
    case Note::TooManyBins:
      out.list({"Too many bins for a discrete distribution."});
      out.list({"Please select a continuous distribution."});
      break;
    case Note::ValuesTooLarge:
      out.list({"Values too large to be counted in whole-number bins."});
      break;
    // With mean and variance both 4, the estimates would be 16 / (4 - 4). The caller leaves both
    // model flags false, so writeDiscreteFit adds nothing after this note.
    case Note::VarianceIsMean:
      out.line();
      out.line("Variance equals the mean, so neither the binomial nor the negative binomial");
      out.line("parameters can be estimated (division by zero); both are left out (MISSING)");
      out.line("and the Poisson distribution, whose variance is its mean, is fitted.");
      break;
    case Note::DensitiesBelowSingle:
      out.line();
      out.line("Densities are below single precision (too small to hold): the data's unit");
      out.line("is too large for the curves. Consider dividing the data by a constant.");
      break;
    // Comes after the table, because the flag is complete only once the last row is settled. The
    // limits are typed into the text, so a change to the tests behind settleDensity has to be
    // repeated here.
    case Note::DensitiesWrittenAsZero:
      out.line();
      out.line("Densities below 1.175E-38, too small for single precision and below 1E-18");
      out.line("per unit of range, are written as 0.");
      break;
    // Unlike a density, an expected count below the normal range never ends the run: countValue
    // turns it into 0 and the table goes on.
    case Note::CountsWrittenAsZero:
      out.line();
      out.line("Expected counts below 1.175E-38, too small for single precision, are written");
      out.line("as 0.");
      break;
  }
}

// Showing both variances lets the user see the loss: 0.1, 0.2 and 0.3 are all counted as 0, so the
// second variance is 0 while the first is not.
void writeNotCounts(TextOut& out, double variance, double counted) {
  out.line();
  out.line("The values are not counts: rounded to whole numbers for a discrete distribution,");
  out.line("they lose their spread. Select a continuous distribution.");
  statLine(out, variance, " = variance of the values");
  statLine(out, counted, " = variance of the whole numbers they are counted as");
}

void writeStatistics(TextOut& out, const density::Describe& d) {
  out.line();
  out.line("Basic descriptive statistics");
  statLine(out, d.mean, " = mean");
  statLine(out, d.variance(), " = variance");
  statLine(out, d.sd, " = standard deviation");
  statLine(out, d.skewness, " = skewness");
  statLine(out, d.median, " = median");
  statLine(out, d.minimum, " = minimum");
  // The automatic lognormal constant comes from this figure when the minimum is 0: half of it, so
  // 0.25 for 0.5, or 1 when it is exactly 1.
  statLine(out, d.minPositive, " = smallest positive value");
  statLine(out, d.maximum, " = maximum");
  statLine(out, d.range(), " = range");
}

// Each failed fit returns before the parameter list, since logd then holds no usable statistics.
void writeLognormal(TextOut& out, LognormalFit fit, float c, const density::Describe& logd) {
  switch (fit) {
    case LognormalFit::NegativeValues:
      out.line();
      out.line(
          "Could not calculate parameters for lognormal distribution because of negative values.");
      return;
    // Arises only when the minimum is 0 and the constant does not lift it above 0, as with a
    // manual constant of 0.
    case LognormalFit::NotPositive:
      out.line();
      out.line("Could not calculate parameters for lognormal distribution because ");
      out.line("addition of constant did not make all values positive.");
      return;
    case LognormalFit::Swamped:
      out.line();
      out.line("Could not calculate parameters for lognormal distribution because ");
      out.line("the values plus the constant are too large for their spread: double precision");
      out.line("cannot hold their logarithms apart. Consider a smaller constant, or the values");
      out.line("less a constant.");
      return;
    case LognormalFit::Ok:
      break;
  }
  out.line();
  // This is the constant actually used, which may differ from the user's: lognormal() sets it to 0
  // when all values are positive. The figures below describe the logarithms, so a minimum of 0
  // with c = 0.25 is listed as ln(0.25), about -1.386.
  out.write("(A,G12.4,A)", {"Parameters for lognormal distribution, ln(X +", c, ")"});
  statLine(out, logd.mean, " = mean");
  statLine(out, logd.sd, " = standard deviation");
  statLine(out, logd.skewness, " = skewness");
  statLine(out, logd.median, " = median");
  statLine(out, logd.minimum, " = minimum");
  statLine(out, logd.maximum, " = maximum");
}

void writeSampleSize(TextOut& out, std::size_t size) {
  out.list({static_cast<int>(size), " = size of random sample"});
}

// The order of h is that of the curves Kernel 1 to Kernel 4. The last is a share of the range: 15
// % of a range of 40 gives 6.
void writeBandwidths(TextOut& out, const std::array<float, 4>& h, float fixedPercent) {
  out.line();
  out.line("Smoothing parameter, H, selected by various methods");
  statLine(out, h[0], " = H, from cross validation method (kernel method 1)");
  statLine(out, h[1], " = H, normal optimal smoothing parameter (kernel method 2)");
  statLine(out, h[2], " = H, median absolute deviation method (kernel method 3)");
  out.write("(G12.4,A,F6.1,A)", {h[3], " = H, fixed width,", fixedPercent, ",% of range"});
  // The same test by which continuous() marks the third kernel curve as missing; keep the two
  // alike.
  if (!(h[2] > 0))
    out.write("(15X,A)", {"Because median difference is zero, median estimator cannot be used."});
}

// At most one model is listed, since the moment estimates have opposite signs. Mean 4 and variance
// 3 give a binomial with k = 16 / 1 = 16, p = 0.25, q = 0.75; mean 4 and variance 6 give a
// negative binomial with a starting k of 16 / 2 = 8.
void writeDiscreteFit(TextOut& out, const DiscreteFit& fit) {
  if (fit.negative) {
    out.line();
    out.line("Data contain negative numbers, so cannot calculate expected values.");
    return;
  }
  if (fit.binomial) {
    out.line();
    out.line("Binomial parameters:");
    // The k shown is raised to the largest value when the quotient falls below it: 16 becomes 20
    // if a value of 20 occurs. The variance, p and q then follow from 20.
    statLine(out, fit.kb,
             " = k = estimate of maximum possible number in sample = sample mean^2/(sample mean "
             "- sample variance)");
    statLine(out, fit.varb, " = variance of binomial distribution = kpq = mean - (mean^2/k)");
    statLine(out, fit.pb, " = p = probability of the event");
    statLine(out, fit.qb, " = q = 1 - p");
  }
  if (fit.negativeBinomial) {
    if (fit.maxLikelihood) {
      out.line();
      out.line("Maximum likelihood estimate of k succeeded.");
      out.list({fit.k0, " = k, starting moment estimate"});
      out.list({fit.kMaxLikelihood, " = k, maximum likelihood estimate"});
    } else {
      out.list({"Max likelihood estimate of k failed, so using moment estimate."});
    }
    // The estimates above keep their fractions, while p and q come from the raised k: with mean 2
    // and k = 0.6, k becomes 1, p 2 and q 3.
    if (fit.roundedUp) out.list({"Fractional k rounded up to 1."});
    out.line();
    out.line("Negative binomial parameters:");
    statLine(out, static_cast<float>(fit.k), " = k = shape parameter (= dispersion parameter)");
    statLine(out, fit.p, " = p = mean/k");
    statLine(out, fit.q, " = q = 1 + p");
  }
}

void writeTableHead(TextOut& out, const Settings& s, const Table& t) {
  out.line();
  out.line();
  out.write("(A,A8)", {"DISTRIBUTIONS for variable: ", s.variable});
  if (s.discrete) {
    out.line("Values are observed or expected counts from various models.");
    // Prints the marker itself, so that readers recognise it in the cells of a model that was left
    // out.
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

// Steps count from 0, so 100 curve steps end at row 100. The values arrive already settled for
// single precision, or as kMissing.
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

// The rest of Distrib.gr after its head's start: the head, the names, the records.
void writeCurves(TextOut& grf, const Settings& s, const Table& t) {
  // The caller has written headStart() and calls this only after a successful run, so the names
  // already carry their MISSING marks. The column count is k + 1 because x comes first, under the
  // variable's name.
  const int k = static_cast<int>(t.names.size());
  const int r = static_cast<int>(t.x.size());
  std::vector<std::string> names = {s.variable};
  names.insert(names.end(), t.names.begin(), t.names.end());
  grf.raw(gr::headRest(s.description, r, k + 1, kMissing, s.discrete ? "Freq.   " : "Density "));
  grf.raw(gr::nameBlock(names));
  std::vector<float> rec(static_cast<std::size_t>(k) + 1);
  for (int i = 0; i < r; ++i) {
    rec[0] = t.x[i];
    // Row i starts at i * k: with four curves, row 2 takes values 8 to 11. This holds only if each
    // Table::add passed as many curves as there are names.
    std::copy_n(t.values.begin() + static_cast<std::ptrdiff_t>(i) * k, k, rec.begin() + 1);
    // Records count from 1, unlike the steps in the result file.
    grf.raw(gr::record(i + 1, rec));
  }
}

}  // namespace fw::structure::density_report
