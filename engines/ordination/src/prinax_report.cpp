// The result-file sections of the principal components engine (see
// prinax_report.h). Texts are the engine's own wording; numbers go through the
// common fixed-column formatter.
#include "prinax_report.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "fenwix/formats/fixedheld.h"

namespace fw::ord::prinax {

namespace {

// Formats the principal components results as fixed-column text, one function per section, and
// holds no state of its own: what a section shows comes in through its arguments and goes straight
// to the TextOut. The order of the report is therefore the order in which the caller calls the
// functions. Matrices arrive as flat spans stored by columns and are printed by rows. Numbers of
// very small or very large units are the main difficulty, so the tables try a fixed-decimal field
// first and fall back to an exponent or general form of the same width. Only the variance table
// reports back, with false when a row cannot be printed.
std::string dashes(std::size_t n) { return std::string(n, '-'); }
std::string blanks(std::size_t n) { return std::string(n, ' '); }

constexpr std::size_t kTableRule = 63;
// Width of a full line of six values: an 8-column name and six 12-column fields, 8 + 72 = 80.
constexpr std::size_t kVectorRule = 80;
// Width of a score line with six axes: 6 for the sequence number, 1 blank, 8 for the name and six
// fields of 13, 15 + 78 = 93.
constexpr std::size_t kScoreRule = 93;
constexpr std::size_t kRandomRule = 73;
constexpr std::size_t kStopRule = 99;
constexpr std::size_t kPerLine = 6;  // values per line of the cross-products matrix

// The published comparison of these stopping rules.
constexpr const char* kRulesReference = "(Peres-Neto, Jackson & Somers 2005)";
constexpr const char* kRulesCitation =
    "Peres-Neto, P.R., D.A. Jackson & K.M. Somers. 2005. Comput. Stat. Data Anal. 49: 974-997.";

// Row j of a p by q matrix stored by columns.
std::vector<float> rowOf(std::span<const float> m, std::size_t p, std::size_t q, std::size_t j) {
  std::vector<float> r(q);
  // Column k starts at k * p, so neighbours in a row lie p apart: with p = 3, row 1 is made of
  // elements 1, 4, 7 and so on. The span must hold p * q values, as nothing checks it here.
  for (std::size_t k = 0; k < q; ++k) r[k] = m[k * p + j];
  return r;
}

// Rounding residue of a section of single-precision values: a value at or below this
// share of the section's largest magnitude carries none of its digits.
constexpr float kSectionResidue = 1e-6f;

// Gives 0 for an empty or all-zero section. A NaN is passed over, because std::max keeps its first
// argument when the comparison is false.
float largestMagnitude(std::span<const float> v) {
  float m = 0.0f;
  for (float x : v) m = std::max(m, std::fabs(x));
  return m;
}

// A value in Fw.d where the field holds it; in the exponent form of the same width
// where it is too wide, or where it would show as 0 while it stands above the
// section's rounding residue (values of a small unit).
void putSectionValue(std::string& line, float v, int w, int d, float largest) {
  // The comparison includes equality so that an all-zero section, where largest is 0, ends here
  // and its zeros are not sent to the exponent form below.
  if (std::fabs(v) <= kSectionResidue * largest) {
    fw::eng::putFOrE(line, v, w, d, false);
    return;
  }
  // Fw.d where it shows four digits after a blank; else the exponent form after a blank,
  // with as many digits as the rest of the field holds.
  std::string fixed;
  fw::eng::putF(fixed, v, w, d);
  // The leading blank proves two things at once: the number did not overflow its field, and it
  // will not run into the column before it. The power of ten is the smallest magnitude that still
  // shows the wanted digits: with four digits and d = 4 it is 0.1, so 0.1234 stays fixed while
  // 0.0123 goes to the exponent form.
  if (fixed.front() == ' ' && std::fabs(v) >= std::pow(10.0, fw::eng::kReportDigits - 1 - d)) {
    line += fixed;
  } else {
    line += ' ';
    // One column went to the blank, and six more go to the leading zero or sign, the point and the
    // four-character exponent. For w = 12 that leaves E11.5, as in 0.12300E-01, so the total width
    // is still w and the columns stay aligned.
    fw::eng::putE(line, v, w - 1, w - 7);
  }
}

// Whether F14.3 would show a value of the variance table with fewer digits than its
// fallback G14.4 (0.123 of an eigenvalue of 0.1234, 0.000 in the end) while it is not
// residue.
bool fixedLoses(float v, float residue) {
  return std::fabs(v) > residue && !fw::eng::fixedShowsDigits(v, 3);
}

}  // namespace

void writeBanner(TextOut& out, std::string_view arows, std::string_view acols) {
  out.line();
  out.line("********* PRINCIPAL COMPONENTS ANALYSIS -- " + std::string(arows) + " in " +
           std::string(acols) + " space **********");
}

void writeRandomRequest(TextOut& out, int runs) {
  out.line();
  // A count of zero or less is reported as no test at all, so callers need no separate flag.
  if (runs <= 0)
    out.line("Randomization test not requested.");
  else
    out.write("(A,I12,A)", {"Randomization test requested.", runs, " runs."});
}

void writeSeed(TextOut& out, int seed) {
  out.write("(I10,A)", {seed, " = Seed for random number generator."});
}

void writeDescription(TextOut& out, std::string_view description) {
  out.line();
  out.line();
  out.write("(A80)", {description});
}

void writeOptionLine(TextOut& out, CrossProducts option, std::string_view acols) {
  out.line();
  // There is no default branch: a value outside these four would leave just the blank line written
  // above.
  switch (option) {
    case CrossProducts::Correlation:
      out.line("Cross-products matrix contains CORRELATION COEFFICIENTS among " +
               std::string(acols));
      break;
    case CrossProducts::VarianceCovariance:
      out.line("Cross-products matrix is VARIANCE-COVARIANCE centered by " + std::string(acols));
      break;
    case CrossProducts::Noncentered:
      out.line("Cross-products matrix is NONCENTERED");
      break;
    case CrossProducts::Sorensen:
      out.line("Cross-products matrix contains SORENSEN COEFFICIENTS OF ASSOCIATION");
      break;
  }
}

void writeEmptyPairsWarning(TextOut& out) {
  out.line("Warning: two or more empty rows exist in the data.");
  out.line("         Distance between empty items set to zero.");
}

// Prints the lower triangle with its diagonal, reading c by columns as c[k * p + j]. The upper
// half is not shown, so the listing is complete only for a symmetric matrix. colnames needs at
// least p entries.
void writeCrossProducts(TextOut& out, std::span<const double> c, std::size_t p,
                        std::span<const std::string> colnames) {
  out.line();
  out.line("CROSS-PRODUCTS MATRIX");
  out.line(dashes(21));
  const fw::eng::Format first("(A8,6D12.4)");
  const fw::eng::Format more("(8X,6D12.4)");
  std::vector<double> row(p);
  for (std::size_t j = 0; j < p; ++j) {
    // The buffer is reused between rows; elements past j may be left from nowhere but their
    // initial zero, and the chunks below stop at j.
    for (std::size_t k = 0; k <= j; ++k) row[k] = c[k * p + j];
    // Row j has j + 1 values. For j = 6 the first line takes six and a second takes one; for j = 5
    // the loop ends after one full line, with no empty line behind it.
    for (std::size_t k0 = 0; k0 <= j; k0 += kPerLine) {
      const std::span<const double> chunk(row.data() + k0, std::min(kPerLine, j + 1 - k0));
      if (k0 == 0)
        out.write(first, {colnames[j], chunk});
      else
        out.write(more, {chunk});
    }
  }
  out.line(dashes(kVectorRule));
}

// Returns false as soon as a row fits neither format. The rows before it are already in the report
// and the closing rule is not written, so the caller must treat the table as incomplete.
bool writeVarianceTable(TextOut& out, const VarianceTable& t) {
  const std::size_t q = t.eigenvalue.size();
  out.line();
  out.line();
  out.write("(A,I2,A)", {"VARIANCE EXTRACTED, FIRST ", q, " AXES"});
  out.line(dashes(kTableRule));
  out.line(blanks(51) + "Broken-stick");
  out.line("AXIS    Eigenvalue   % of Variance  Cum.% of Var.  Eigenvalue ");
  out.line(dashes(kTableRule));
  const fw::eng::Format fixed("(I3,4F14.3)");
  const fw::eng::Format general("(I3,4G14.4)");
  for (std::size_t k = 0; k < q; ++k) {
    // Kept in a named list because the same values may be formatted twice, first fixed and then
    // general.
    const std::initializer_list<fw::eng::FmtArg> args = {k + 1, t.eigenvalue[k], t.percent[k],
                                                         t.cumulative[k], t.brokenStick[k]};
    std::string text = fixed(args);
    // Eigenvalues of data in a small unit (proportions, say) would keep one to three digits.
    const float residue = 1e-10f * std::fabs(t.total);
    // One value that would lose digits moves the whole row to the general format, so a table can
    // mix both kinds of row. The percentage is tested against 1e-10 of 100, the same share that
    // the residue is of the total.
    const bool loses = fixedLoses(t.eigenvalue[k], residue) ||
                       fixedLoses(t.brokenStick[k], residue) ||
                       (t.percent[k] > 100 * 1e-10f && !fw::eng::fixedHolds(t.percent[k], 3));
    // Asterisks mark a number too wide for its field. Finding them after this second attempt means
    // that the general format failed too.
    if (text.find('*') != std::string::npos || loses) text = general(args);
    if (text.find('*') != std::string::npos) {
      out.line("Error writing eigenvalue table.");
      return false;
    }
    out.raw(text);
  }
  out.line(dashes(kTableRule));
  return true;
}

// Needs at least p * q values in vectors and p names. The scaled flag changes only the heading
// text; the values are printed as they come, so the caller must already have scaled them to match.
void writeEigenvectors(TextOut& out, std::span<const float> vectors, std::size_t p, std::size_t q,
                       bool scaled, std::string_view acols, std::span<const std::string> colnames) {
  out.line();
  out.line();
  if (scaled) {
    out.write("(A,I2,A)", {"FIRST", q, " EIGENVECTORS, each scaled to its standard deviation"});
    out.line("These are sometimes called V vectors, and, when applied to");
    out.line("PCA of a correlation matrix, are the same as the correlation");
    out.line("coefficient between scores for rows in the main matrix and the");
    out.line("column variables.");
  } else {
    out.write("(A,I2,A)", {"FIRST", q, " EIGENVECTORS, scaled to unit length."});
    out.line("These can be used as coordinates in a distance-based biplot,");
    out.line("where the distances among objects approximate their Euclidean");
    out.line("distances.");
  }
  out.line(dashes(kVectorRule));
  out.line(blanks(30) + "Eigenvector");
  std::string head;
  fw::eng::putA(head, acols, 8);
  fw::eng::putX(head, 2);
  // Each number takes 10 + 2 columns to match the 12-column values. After the 10 columns of name
  // and gap, the first ends in column 20, where the first value (8 + 12) ends too.
  for (std::size_t k = 1; k <= q; ++k) {
    fw::eng::putI(head, static_cast<long long>(k), 10);
    fw::eng::putX(head, 2);
  }
  out.line(head);
  out.line(dashes(kVectorRule));
  // The largest magnitude is taken over all q vectors, not per axis, so residue is judged by one
  // scale throughout the table.
  const float largest = largestMagnitude(vectors.first(p * q));
  for (std::size_t j = 0; j < p; ++j) {
    std::string line;
    fw::eng::putA(line, colnames[j], 8);
    for (float v : rowOf(vectors, p, q, j)) putSectionValue(line, v, 12, 4, largest);
    out.line(line);
  }
  out.line(dashes(kVectorRule));
}

void writeGraphFileError(TextOut& out) {
  out.line();
  out.line("Error writing graph file.  ");
  out.line("Possibly numbers are too large.  Consider dividing matrix by");
  out.line("a constant, log transforming matrix, or using correlation");
  out.line("matrix.");
}

// Takes an n by q matrix stored by columns and prints one line per row name. As with the
// eigenvectors, one largest magnitude serves all axes, so an axis with tiny scores may print as
// residue beside a dominant one.
void writeScores(TextOut& out, std::span<const float> scores, std::size_t n, std::size_t q,
                 std::string_view arows, std::span<const std::string> rownames) {
  out.line();
  out.line();
  out.line("COORDINATES (SCORES) OF " + std::string(arows));
  out.line(dashes(kScoreRule));
  out.line(blanks(33) + "Axis (Component)");
  std::string head = blanks(6);
  fw::eng::putA(head, arows, 8);
  fw::eng::putX(head, 8);
  // The first axis number ends in column 28 (6 + 8 + 8 + 6), under which the first score ends (15
  // + 13). Later numbers advance by 7 + 6 = 13, the width of a score.
  for (std::size_t k = 1; k <= q; ++k) {
    if (k > 1) fw::eng::putX(head, 7);
    fw::eng::putI(head, static_cast<long long>(k), 6);
  }
  out.line(head);
  out.line(dashes(kScoreRule));
  const float largest = largestMagnitude(scores.first(n * q));
  for (std::size_t i = 0; i < n; ++i) {
    std::string line;
    fw::eng::putI(line, static_cast<long long>(i + 1), 6);
    fw::eng::putX(line, 1);
    fw::eng::putA(line, rownames[i], 8);
    for (float v : rowOf(scores, n, q, i)) putSectionValue(line, v, 13, 4, largest);
    out.line(line);
  }
  out.line(dashes(kScoreRule));
}

void writeInflation(TextOut& out, float factor) {
  out.line();
  out.line();
  // The factor has the data's unit: F10.2 where it shows four digits, else the report rule.
  std::string line;
  fw::eng::putF(line, factor, 10, 2);
  if (line.front() != ' ' || std::fabs(factor) < 1.0f) {
    // The formatting helpers append, so the first attempt must be dropped before the second. A
    // factor of 12.5 keeps its 12.50, while 0.04 is formatted again.
    line.clear();
    fw::eng::putReportValue(line, factor, 10, 2);
  }
  out.line(line + " = inflation factor for biplot scores");
}

void writeWeightedAverageNote(TextOut& out, std::size_t q, std::size_t p, std::string_view acols) {
  out.write("(A,I2,A,I6,1X,A8)", {"Writing weighted average scores on", q, " axes for", p, acols});
  out.line("   into file for graphing.");
}

void writeBeginRandomizations(TextOut& out) {
  out.line();
  out.line();
  out.line("BEGINNING RANDOMIZATIONS");
}

void writeRandomizationResults(TextOut& out, std::span<const RandomizationTally::Axis> axes,
                               std::size_t runs) {
  out.line();
  out.line("RANDOMIZATION RESULTS");
  out.write("(I15,A)", {runs, " = number of randomizations"});
  out.line(dashes(kRandomRule));
  out.line("      Eigenvalue         Eigenvalues from randomizations");
  out.line("        from      ----------------------------------------");
  out.line("Axis  real data      Minimum       Average       Maximum        p *  ");
  const fw::eng::Format row("(I4,4G14.5)");
  const fw::eng::Format untestedRow("(I4,4G14.5,A10)");
  bool anyUntested = false;
  for (std::size_t k = 0; k < axes.size(); ++k) {
    const auto& a = axes[k];
    if (a.tested) {
      std::string line = row({k + 1, a.observed, a.minimum, a.average, a.maximum});
      // The formatted row ends with its own line break, which must go before the p-value can be
      // added to the same line; out.line then ends it.
      line.resize(line.find_last_not_of("\r\n") + 1);
      // p = 1/(N + 1) below 0.0000005 (N of 2,000,000 or more) is not shown as 0.000000.
      fw::eng::putFOrE(line, a.pValue, 10, 6, true);
      out.line(line);
    } else {
      // The literal is exactly 10 characters, the width of the p-value field, so untested rows
      // stay aligned with the tested ones.
      out.write(untestedRow, {k + 1, a.observed, a.minimum, a.average, a.maximum, "  untested"});
      anyUntested = true;
    }
  }
  out.line(dashes(kRandomRule));
  out.line("* p-value for an axis is (n+1)/(N+1), where n is the number of randomizations");
  out.line("with an eigenvalue for that axis that is equal to or larger than the observed");
  out.line("eigenvalue for that axis.  N is the total number of randomizations.");
  if (anyUntested)
    out.line("Untested axes have an eigenvalue of zero within rounding error: no p-value.");
}

void writeStoppingRules(TextOut& out, const StoppingRules& rules) {
  out.line();
  out.line();
  out.line("APPLICATION OF STOPPING RULES");
  out.line(dashes(kStopRule));
  out.line("Last useful    Rule");
  std::string head = "   axis       acronym     Explanation";
  const std::string ref = kRulesReference;
  // Pushes the reference to the right edge of the rule: 99 - 37 - 35 leaves 27 blanks. The sizes
  // are unsigned, so a longer heading or reference that made this negative would wrap to a huge
  // count.
  head += blanks(kStopRule - head.size() - ref.size()) + ref;
  out.line(head);
  out.line(dashes(kStopRule));
  const fw::eng::Format row("(I7,7X,A)");
  // Picks the wording by whether some axis failed the rule. Where both texts are the same, as for
  // Rnd-Lambda and BS, the flag has no visible effect. The number takes 7 columns and 7 blanks
  // follow, which puts the text under the acronym heading.
  auto rule = [&](const StoppingRule& r, const char* failed, const char* none) {
    out.write(row, {r.lastUseful, r.anyFailed ? failed : none});
  };
  const char* lambda = "Rnd-Lambda  Observed eigenvalue as compared to randomizations";
  rule(rules.rndLambda, lambda, lambda);
  rule(rules.rndF, "Rnd-F       Observed pseudo-F-ratio compared to randomizations",
       "Rnd-F       Observed pseudo-F-ratio as compared to randomizations");
  rule(rules.avgRnd,
       "Avg-Rnd     Observed eigenvalue as compared to average eigenvalue from randomizations",
       "Avg-Rnd     Observed eigenvalue as compared to randomizations");
  const char* bs = "BS          Observed eigenvalue as compared to broken-stick eigenvalue";
  rule(rules.brokenStick, bs, bs);
  out.line(dashes(kStopRule));
  out.line("Notes:  Rnd-Lambda is relatively robust to non-normal data.");
  out.line("        Rnd-F performs well with uncorrelated variables and multivariate normality.");
  out.line(
      "        Avg-Rnd performs well with multivariate normal data without uncorrelated "
      "variables.");
  out.line("        BS performs well when variables are highly correlated.");
  out.line(blanks(8) + "For more information, see " + kRulesCitation);
}

void writeSheetTooLarge(TextOut& out) {
  out.line();
  out.line();
  out.line("Spreadsheet of randomization results not written -- too large.");
}

void writeEnd(TextOut& out) {
  out.line();
  out.line(std::string(34, '*') + " End of PCA " + std::string(34, '*'));
}

}  // namespace fw::ord::prinax
