/*
 * Computes and words two reports on an ordination: how the quantitative columns of a matrix
 * correlate with each axis, and how well distances in the ordination reproduce distances between
 * the matrix rows. The correlation report is worked out and written in one pass over the columns.
 * The variance report takes two steps: PercentOfVariance fills a result, and VarianceLines turns
 * it into text, so both must be given the same measure number. Both need one matrix row per graph
 * point in the same order. Refusals, aborts and failed statistics come back as report lines or
 * result fields.
 */
#include "fenwix/graph/graph_reports.h"

#include <algorithm>
#include <cmath>

#include "fenwix/formats/moments.h"
#include "fenwix/formats/single_edges.h"
#include "fenwix/graph/graph_files.h"
#include "fenwix/graph/number_format.h"

namespace fw::graph {

namespace {

// The fixed width of 7 lets three figures fill 21 characters under each axis heading.
std::string R3(double v) { return PadLeft(FormatFloat("#.000", v), 7); }

}  // namespace

// The position in the list is the measure number that PercentOfVariance switches on, so the order
// must match its cases: 2 is Jaccard and 7 is squared Euclidean.
const std::array<const char*, 8>& VarianceMeasureNames() {
  static const std::array<const char*, 8> names = {
      "Sorensen (Bray-Curtis)", "Relative Sorensen", "Jaccard",     "Euclidean (Pythagorean)",
      "Relative Euclidean",     "Correlation",       "Chi-squared", "Squared Euclidean"};
  return names;
}

const std::string& FileBytes(const ReportLine& line) {
  if (const auto* sheet = std::get_if<text::SheetText>(&line)) return sheet->bytes();
  // For a plain string the result refers into the line itself, so the line has to outlive it.
  return std::get<std::string>(line);
}

std::vector<std::string> GraphOutputHeader(const std::string& dateTime) {
  return {"", "************************** Output from Graph **************************",
          "Fenwix 5.0", dateTime};
}

// ---- Correlations ------------------------------------------------------------------------

CorrelationReport CorrelationLines(std::span<const GraphPoint> points, const MatrixHeader& header,
                                   std::span<const MatrixRow> matrix, int axisCount,
                                   const text::SheetText& description,
                                   const std::string& matrixName, const AbortPoll& abort,
                                   std::span<const TypedRow> typed) {
  CorrelationReport report;
  auto& out = report.lines;
  // A poll that says stop also writes the closing line and sets the flag, so callers only have to
  // return. Without a poll function the work is never stopped here.
  const auto aborted = [&] {
    if (!abort || !abort()) return false;
    out.emplace_back(std::string("User aborted"));
    report.aborted = true;
    return true;
  };
  const std::size_t n = points.size();
  // The row count is held twice, in the span and in the header, and both must equal the number of
  // points. The message quotes whichever disagrees, the span first.
  if (matrix.size() != n || static_cast<std::size_t>(header.NumRows) != n) {
    const std::size_t rows = matrix.size() != n ? matrix.size() : std::size_t(header.NumRows);
    out.emplace_back(RowsAgainstPointsMsg(matrixName, static_cast<int>(rows), static_cast<int>(n)));
    report.refused = true;
    return report;
  }
  std::vector<double> values(n);
  std::vector<float> coords(n);
  for (int k = 0; k < header.NumCols && static_cast<std::size_t>(k) < header.ColTypes.size(); ++k) {
    if (header.ColTypes[static_cast<std::size_t>(k)] != 'Q') continue;
    // The heading waits for the first Q column, so a matrix without one gets only the closing
    // message.
    if (!report.anyQuantitative) {
      report.anyQuantitative = true;
      out.emplace_back(std::string());
      out.emplace_back(description);
      for (std::string line :
           {std::string(),
            "Pearson and Kendall Correlations with Ordination Axes   N= " +
                std::to_string(header.NumRows),
            std::string(),
            std::string("Axis:               1                    2                    3"),
            std::string("             r      r-sq   tau    r      r-sq   tau    r      r-sq   tau"),
            std::string()})
        out.emplace_back(std::move(line));
    }
    std::string t = " ";
    for (int a = 1; a <= axisCount; ++a) {
      // The copies serve KendallTau, which takes two plain series, while PearsonWithColumn reads
      // the matrix itself. Coord is indexed from 1.
      for (std::size_t i = 0; i < n; ++i) {
        values[i] = TypedCell(matrix, typed, i, static_cast<std::size_t>(k));
        coords[i] = points[i].Coord[a];
      }
      if (aborted()) return report;
      const CorrelationResult r = PearsonWithColumn(points, matrix, k, a, typed);
      if (!r.ok) {
        // A failed statistic replaces the whole row of figures: if axis 2 fails, the figures of
        // axis 1 go too and the line holds the name and the message.
        t = r.StatMessage;
        break;
      }
      t += R3(r.R) + R3(static_cast<double>(r.R) * r.R);
      const KendallResult tau = KendallTau(values, coords, abort);
      if (tau.ok) {
        t += R3(tau.Tau);
      } else if (tau.aborted) {
        // The abort was noticed inside KendallTau. Polling again through the helper could answer
        // differently, so the line and the flag are set directly.
        out.emplace_back(std::string("User aborted"));
        report.aborted = true;
        return report;
      } else {
        t = tau.StatMessage;
        break;
      }
    }
    if (aborted()) return report;
    // The name in its 8 columns (one byte a character) and the figures: worksheet text.
    const std::string& name = k < static_cast<int>(header.ColNames.size())
                                  ? header.ColNames[static_cast<std::size_t>(k)].bytes()
                                  : std::string();
    out.emplace_back(text::SheetText::fromBytes(PadRight(name, 8) + t));
  }
  if (!report.anyQuantitative)
    out.emplace_back(matrixName + " matrix has no \"Q\" quantitative variables");
  return report;
}

// ---- Percent of variance -------------------------------------------------------------------

namespace {

// Measures 0, 1 and 2 divide by sums in which negative cells could cancel: a row of 2 and -2 would
// total 0 without being empty. Measure 7 is held to the same rule and measure 3 is not.
bool NeedsNonNegative(int measure) {
  return measure == 0 || measure == 1 || measure == 2 || measure == 7;
}

// Per axis, the ordination distances against the original ones, pair by pair: Welford's
// update keeps the digits of distances that share a large part, which sums of squares less
// squared sums over the pairs would lose (the pairs are not kept).
struct Sums {
  // Stays false when all original distances are 0, as for identical rows.
  bool anyDistance = false;
  // Entry 0 takes distances on axis 1 alone, entry 1 on axes 1 and 2, entry 2 on all three, so the
  // resulting figures are cumulative.
  std::array<fw::stats::RunningCoSpread, 3> od;
};

}  // namespace

VarianceResult PercentOfVariance(std::span<const GraphPoint> points,
                                 std::span<const MatrixRow> matrix, int measure, int axisCount,
                                 const VarianceProgress& progress,
                                 std::span<const TypedRow> typed) {
  // The checks that need only single rows or columns come before the pair loop, so its cases for
  // relative and chi-squared distances can divide without testing. Pairs are fed to the running
  // sums as they are made, and the correlations are taken at the end.
  VarianceResult res;
  res.axes = std::clamp(axisCount, 1, 3);
  if (points.size() != matrix.size()) {
    res.statMessage =
        RowsAgainstPointsMsg("", static_cast<int>(matrix.size()), static_cast<int>(points.size()));
    return res;
  }
  const std::size_t n = points.size();
  std::size_t p = 0;
  // The widest row sets the number of columns, and shorter rows are filled with zeros.
  for (std::size_t i = 0; i < n; ++i) p = std::max(p, matrix[i].size());

  // The rows as a dense block in double precision (a short row's missing cells are 0), as
  // typed: rows of small spread beside their size, or typed beyond seven digits, keep their
  // digits.
  std::vector<double> x(n * p, 0.0);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t k = 0; k < matrix[i].size(); ++k)
      x[i * p + k] = TypedCell(matrix, typed, i, k);
  const auto row = [&](std::size_t i) { return x.data() + i * p; };

  // T holds row totals and SS row sums of squares. C holds column totals and is filled for measure
  // 6 alone.
  std::vector<double> T(n, 0.0), SS(n, 0.0), C;
  for (std::size_t i = 0; i < n; ++i) {
    const double* xi = row(i);
    for (std::size_t k = 0; k < p; ++k) {
      T[i] += xi[k];
      SS[i] += xi[k] * xi[k];
      if (NeedsNonNegative(measure) && xi[k] < 0.0) {
        res.error = kVarianceNegativeData;
        return res;
      }
    }
  }
  // Items are numbered from 1 for the reader, and 0 means that no particular row or column is to
  // blame.
  const auto fail = [&](int code, std::size_t item) {
    res.error = code;
    res.errorItem = static_cast<int>(item);
    return res;
  };
  // Chi-squared divides by column totals and by row totals, so neither may be zero. Columns are
  // tested first, so an empty column is reported ahead of an empty row.
  if (measure == 6) {
    C.assign(p, 0.0);
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t k = 0; k < p; ++k) C[k] += row(i)[k];
    for (std::size_t k = 0; k < p; ++k)
      if (C[k] == 0.0) return fail(kVarianceEmptyVariable, k + 1);
    for (std::size_t i = 0; i < n; ++i)
      if (T[i] == 0.0) return fail(kVarianceEmptyRow, i + 1);
  }
  // An all-zero row has no relative form under either relative measure.
  if (measure == 1 || measure == 4)
    for (std::size_t i = 0; i < n; ++i)
      if ((measure == 1 ? T[i] : SS[i]) == 0.0) return fail(kVarianceEmptyRow, i + 1);

  // The correlation from the rows less their means, whose cross products keep the digits
  // of rows that share a large part.
  std::vector<double> centred, spread;
  if (measure == 5) {
    centred.assign(n * p, 0.0);
    spread.assign(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
      const fw::stats::Deviations d = fw::stats::deviations(std::span<const double>(row(i), p));
      spread[i] = d.m2;
      for (std::size_t k = 0; k < p; ++k) centred[i * p + k] = row(i)[k] - d.mean;
    }
  }
  Sums s;
  // Takes each pair of rows once: 5 rows give 10 pairs. Writing the test as i + 1 < n keeps the
  // unsigned count from wrapping when there are no rows.
  for (std::size_t i = 0; i + 1 < n; ++i) {
    // Position per mille; with two rows the single row is at the start.
    const std::size_t span = n > 2 ? n - 2 : 1;
    // With 5 rows, i runs from 0 to 3 and the positions are 0, 333, 666 and 1000. A false answer
    // from progress stops the work.
    if (progress && !progress(static_cast<int>(i), static_cast<int>(i * 1000 / span))) {
      res.aborted = true;
      return res;
    }
    const double* xi = row(i);
    for (std::size_t j = i + 1; j < n; ++j) {
      const double* xj = row(j);
      double D = 0.0;
      switch (measure) {
        case 0: {
          // Rows (1, 3) and (2, 0) differ by 1 + 3 = 4 against a joint total of 6, giving 0.667.
          // One empty row is allowed and gives 1, but two leave nothing to divide by.
          double a = 0.0;
          for (std::size_t k = 0; k < p; ++k) a += std::fabs(xi[k] - xj[k]);
          if (T[i] + T[j] == 0.0) return fail(kVarianceEmptyVariable, 0);
          D = a / (T[i] + T[j]);
          break;
        }
        case 1: {
          // Rows are first scaled to a total of 1: (1, 3) and (2, 0) become (0.25, 0.75) and (1,
          // 0), which differ by 1.5, and half of that is 0.75.
          double a = 0.0;
          for (std::size_t k = 0; k < p; ++k) a += std::fabs(xi[k] / T[i] - xj[k] / T[j]);
          D = 0.5 * a;
          break;
        }
        case 2: {
          // w is the shared amount, the smaller value in each column. For (1, 3) and (2, 0) it is
          // 1, the joint total A is 6, and the distance is 1 - 1 / 5 = 0.8.
          double w = 0.0;
          for (std::size_t k = 0; k < p; ++k) w += std::min(xi[k], xj[k]);
          const double A = T[i] + T[j];
          if (A == 0.0 || A - w == 0.0) return fail(kVarianceEmptyVariable, 0);
          D = 1.0 - w / (A - w);
          break;
        }
        case 3:
        case 7: {
          double a = 0.0;
          for (std::size_t k = 0; k < p; ++k) a += (xi[k] - xj[k]) * (xi[k] - xj[k]);
          D = measure == 3 ? std::sqrt(a) : a;
          break;
        }
        case 4: {
          // Rows are scaled to unit length before the Euclidean distance, so only their
          // proportions count: (1, 2) and (2, 4) are at distance 0.
          const double si = std::sqrt(SS[i]), sj = std::sqrt(SS[j]);
          double a = 0.0;
          for (std::size_t k = 0; k < p; ++k) {
            const double d = xi[k] / si - xj[k] / sj;
            a += d * d;
          }
          D = std::sqrt(a);
          break;
        }
        case 5: {
          const double* ci = centred.data() + i * p;
          const double* cj = centred.data() + j * p;
          double S = 0.0;
          for (std::size_t k = 0; k < p; ++k) S += ci[k] * cj[k];
          const double V = spread[j] * spread[i];
          // A constant row has no spread and thus no correlation with another row. The square root
          // below maps r = 1 to 0, r = 0 to about 0.707 and r = -1 to 1.
          if (V < 0.0 || std::sqrt(V) == 0.0) return fail(kVarianceZeroVariance, 0);
          // Rounding can take identical rows a hair below zero.
          D = std::sqrt(std::max(0.0, (1.0 - S / std::sqrt(V)) / 2.0));
          break;
        }
        case 6: {
          double a = 0.0;
          for (std::size_t k = 0; k < p; ++k) {
            const double d = xi[k] / T[i] - xj[k] / T[j];
            // Dividing by the column total gives scarce columns more weight: a difference of 0.5
            // between row proportions adds 0.0625 when the column totals 4, but 0.25 when it
            // totals 1.
            a += d * d / C[k];
          }
          D = std::sqrt(a);
          break;
        }
        default:
          return fail(kVarianceEmptyVariable, 0);
      }
      // Ordination distances in one to three dimensions, each held in single precision
      // but taken in double: the squares of scores near the ends of single precision's
      // range neither overflow nor vanish.
      const AxisValues& ci = points[i].Coord;
      const AxisValues& cj = points[j].Coord;
      std::array<float, 3> d{};
      d[0] = static_cast<float>(std::fabs(double(ci[1]) - double(cj[1])));
      if (res.axes >= 2) {
        const double e = double(ci[2]) - double(cj[2]);
        // Each distance extends the one before by another axis: differences of 3, 4 and 12 give 3,
        // then 5, then 13.
        d[1] = static_cast<float>(std::sqrt(double(d[0]) * d[0] + e * e));
      }
      if (res.axes >= 3) {
        const double e = double(ci[3]) - double(cj[3]);
        d[2] = static_cast<float>(std::sqrt(double(d[1]) * d[1] + e * e));
      }
      s.anyDistance = s.anyDistance || D != 0.0;
      // The ordination distance goes in first and the original one second, each pair adding to all
      // the axis counts in use.
      for (int a = 0; a < res.axes; ++a)
        s.od[static_cast<std::size_t>(a)].add(d[static_cast<std::size_t>(a)], D);
      ++res.pairs;
    }
  }
  // Reached with fewer than two rows, or with rows that are all alike.
  if (!s.anyDistance || res.pairs < 1) {
    res.empty = true;
    return res;
  }
  // Without variance among the original or the ordination distances (a single pair,
  // points that coincide on an axis) there is no correlation to report.
  for (int a = 0; a < res.axes; ++a) {
    const fw::stats::RunningCoSpread& c = s.od[static_cast<std::size_t>(a)];
    const auto k = static_cast<std::size_t>(a);
    const double v = c.sxx() * c.syy();
    // Written as a negated comparison so that a value that is not a number is caught too. One axis
    // without spread withdraws the whole result, even if earlier axes had an r-squared.
    if (!(v > 0.0)) {
      res.empty = true;
      return res;
    }
    const double r = c.sxy() / std::sqrt(v);
    res.r2[k] = r * r;
  }
  // The axis pairs are stored as 1-2, 1-3, 2-3, the order in which VarianceText labels them. The
  // first failure leaves its message and skips the rest.
  if (res.axes >= 2) {
    const CorrelationResult r12 = PearsonAxes(points, 1, 2);
    if (!r12.ok) {
      res.statMessage = r12.StatMessage;
    } else {
      res.pairR[0] = r12.R;
      if (res.axes >= 3) {
        const CorrelationResult r13 = PearsonAxes(points, 1, 3);
        if (!r13.ok) {
          res.statMessage = r13.StatMessage;
        } else {
          res.pairR[1] = r13.R;
          const CorrelationResult r23 = PearsonAxes(points, 2, 3);
          if (!r23.ok)
            res.statMessage = r23.StatMessage;
          else
            res.pairR[2] = r23.R;
        }
      }
    }
  }
  return res;
}

namespace {

// The percent of variance's lines, the description's place (line 1 of a report) left empty
// and `described` set when it has one.
std::vector<std::string> VarianceText(const VarianceResult& r, int measure, int entities,
                                      bool minToMax, bool& described) {
  // The outcomes are tested in a fixed order: abort, error code, no correlation, failed axis
  // statistic. Each returns its own short text with described still false, so no description is
  // placed in it.
  described = false;
  // A measure number outside 0 to 7 gets an empty name instead of an index past the list.
  const std::string name =
      measure >= 0 && measure < 8 ? VarianceMeasureNames()[static_cast<std::size_t>(measure)] : "";
  if (r.aborted) return {"User aborted"};
  if (r.error != 0) {
    std::string message;
    switch (r.error) {
      case kVarianceZeroVariance:
        message = "Zero variance in one or more variables; attempt to divide by zero.";
        break;
      case kVarianceEmptyVariable:
        message = "Empty variables; attempt to divide by zero. ";
        if (r.errorItem > 0) message += "Variable number " + std::to_string(r.errorItem);
        break;
      case kVarianceEmptyRow:
        message =
            "Delete empty rows from matrix, then rerun. Row number " + std::to_string(r.errorItem);
        break;
      default:
        message = "Negative number(s) in data not compatible with this distance measure";
        break;
    }
    return {message, "Cannot calculate " + name + " distance."};
  }
  if (r.empty) return {"Empty variables: Cannot calculate correlation"};
  if (!r.statMessage.empty()) return {r.statMessage};

  described = true;
  std::vector<std::string> out = {
      "",
      "",
      "",
      "Coefficients of determination for the correlations between ordination",
      "distances and distances in the original n-dimensional space:",
      "",
      "            R Squared",
      "Axis   Increment   Cumulative"};
  // The figures in r are cumulative, so an axis's own share is the difference from the one before:
  // 0.600 then 0.750 gives increments of 0.600 and 0.150. An increment is negative where adding an
  // axis lowers r-squared.
  double previous = 0.0;
  for (int a = 0; a < r.axes; ++a) {
    const double cumulative = r.r2[static_cast<std::size_t>(a)];
    out.push_back(" " + std::to_string(a + 1) + "    " + R3(cumulative - previous) + "     " +
                  R3(cumulative));
    previous = cumulative;
  }
  if (r.axes >= 2) {
    out.insert(out.end(), {"", "Increment and cumulative R-squared were adjusted for any lack",
                           "of orthogonality of axes.", "",
                           "Axis pair     r     Orthogonality,% = 100(1-r^2)"});
    static const char* pairs[] = {"  1 vs 2", "  1 vs 3", "  2 vs 3"};
    // Two axes make one pair and three make three.
    for (int k = 0; k < (r.axes >= 3 ? 3 : 1); ++k) {
      // An r of 0.3 between two axes gives 100 * (1 - 0.09) = 91.0 percent, and uncorrelated axes
      // give 100.
      const double rv = r.pairR[static_cast<std::size_t>(k)];
      out.push_back(pairs[k] + PadLeft(FormatFloat("#0.000", rv), 10) +
                    PadLeft(FormatFloat("#.0", 100.0 * (1.0 - rv * rv)), 9));
    }
  }
  out.insert(out.end(), {"", "Number of entities = " + std::to_string(entities),
                         "Number of entity pairs used in correlation = " + std::to_string(r.pairs),
                         "Distance measure for ORIGINAL distance: " + name});
  if (minToMax)
    out.insert(out.end(), {"", "Warning: Your ordination distances are scaled \"Min to Max\"",
                           "for each axis.  This often weakens the relationship between",
                           "ordination distance and original distance.  In many cases",
                           "this will result in later axes giving negative increments",
                           "to r-squared.  Consider rescaling your axes proportionate",
                           "to the axis with the maximum range."});
  return out;
}

}  // namespace

ReportLines VarianceLines(const VarianceResult& r, int measure, int entities,
                          const text::SheetText& description, bool minToMax) {
  bool described = false;
  const std::vector<std::string> plain = VarianceText(r, measure, entities, minToMax, described);
  ReportLines out(plain.begin(), plain.end());
  if (described) out[1] = description;
  return out;
}

}  // namespace fw::graph
