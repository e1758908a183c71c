// The result-file sections of the canonical correspondence engine (see
// dirgrad_report.h). Texts are the engine's own wording; numbers go through the
// common fixed-column formatter.
#include "dirgrad_report.h"

#include <algorithm>

#include "fenwix/results/gphfile.h"

namespace fw::ord::dirgrad {

namespace {

using fw::eng::putA;
using fw::eng::putApartI;
using fw::eng::putF;
using fw::eng::putFOrE;
using fw::eng::putI;
using fw::eng::putX;

std::string dashes(std::size_t n) { return std::string(n, '-'); }

constexpr std::size_t kPerLine = 10;  // correlations and names per line

// The source of the term "intraset correlations" and of the canonical method.
constexpr const char* kIntrasetNote =
    "* Correlations are \"intraset correlations\" (Ecology 67: 1167-1179, 1986)";
// The published source of Hill's rescaling of ordination axes.
constexpr const char* kHillLine =
    "Axis scores standardized by Hill's method (Cornell University, Ithaca, New York, 1979)";

// Values lie axis by axis: every item of axis 0, then every item of axis 1, and so on. With items
// = 5, item 2 on axis 1 is at 1 * 5 + 2 = 7. Nothing is range checked, and the callers here read k
// = 0 to 2, so a span passed in must hold three full axes even when fewer are canonical.
float at(std::span<const float> byAxes, std::size_t items, std::size_t i, std::size_t k) {
  return byAxes[k * items + i];
}

}  // namespace

// Shortens each run of blanks to one blank, so "a   b" becomes "a b". A run at either end also
// keeps one blank; this is not a trim.
std::string squeeze(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // The test looks at the last character kept, not the last one read, so a run of any length
    // shrinks to a single blank.
    if (i >= 1 && s[i] == ' ' && !out.empty() && out.back() == ' ') continue;
    out += s[i];
  }
  return out;
}

// The values are taken by the format strictly in list order: rule, row count, row label, column
// count, column label. Adding or moving a field means changing the format and the list together.
void writeMainBlock(TextOut& out, int n, int p, const Labels& l) {
  out.write(
      "(/,/,'DATA MATRICES',/,A,/,5X,'Main matrix: ',/,10X,I5,1X,A8,' (rows)',/,"
      "10X,I5,1X,A8,' (columns)')",
      {dashes(39), n, l.arows, p, l.acols});
}

// The row count is the same n as for the main matrix, because both matrices describe the same
// rows, but the labels come from the second matrix's own pair.
void writeSecondBlock(TextOut& out, int n, int q, const Labels& l) {
  out.write("(/,5X,'Second matrix: ',/,10X,I5,1X,A8,' (rows)',/,10X,I5,1X,A8,' (columns)')",
            {n, l.arows2, q, l.acols2});
}

// The closing rule has the same 39 dashes as the one under the heading in writeMainBlock; change
// both widths together.
void writeFinishedReading(TextOut& out) {
  out.write("(/,5X,'Finished reading data.')", {});
  out.line(dashes(39));
}

// Writes as it checks: an unknown option code returns false at that point, and the lines before it
// are already in the output. The result must therefore be tested by the caller, and false means a
// partial section, not an empty one.
bool writeOptions(TextOut& out, int scaledBy, int scalingScores, int scoreGraph, bool test,
                  int hypothesis, int seed, const Labels& l) {
  out.write("(/,/,'OPTIONS SELECTED')", {});
  if (scaledBy == 1)
    out.write("(5X,A)", {"Axis scores centered and standardized to unit variance"});
  else if (scaledBy == 2)
    out.write("(5X,A)", {kHillLine});
  else
    return false;
  // The label lists repeat a name because the format has one A8 for each mention. Codes 1 and 2
  // are mirror images with rows and columns exchanged; code 3 names each side once.
  switch (scalingScores) {
    case 1:
      out.write(
          "(5X,'Axes scaled to optimize representation of columns: ',A8,/,"
          "10X,'(Scores for ',A8,' are weighted mean scores for ',A8,')')",
          {l.acols, l.acols, l.arows});
      break;
    case 2:
      out.write(
          "(5X,'Axes scaled to optimize representation of rows: ',A8,/,"
          "10X,'(Scores for ',A8,' are weighted mean scores for ',A8,')')",
          {l.arows, l.arows, l.acols});
      break;
    case 3:
      out.write("(5X,'Axes scaled to compromise representation of ',A8,' and ',A8)",
                {l.acols, l.arows});
      break;
    default:
      return false;
  }
  if (scoreGraph == 1)
    out.write("(5X,'Scores for graphing ',A8,' are linear combinations of ',A8)",
              {l.arows, l.acols2});
  else if (scoreGraph == 2)
    out.write("(5X,'Scores for graphing ',A8,' are derived from ',A8)", {l.arows, l.acols});
  else
    return false;
  // Without a test, neither hypothesis nor seed is looked at, so a value outside 1 and 2 is
  // accepted there. With a test, such a value makes the function return false.
  if (!test) {
    out.write("(5X,'No Monte Carlo tests')", {});
  } else if (hypothesis == 1) {
    out.write(
        "(5X,'Monte Carlo test: null hypothesis is no relationship',' between matrices',/,"
        "5X,'Random number seed:',I12,/)",
        {seed});
  } else if (hypothesis == 2) {
    out.write(
        "(5X,'Monte Carlo test: null hypothesis is no structure in',/,"
        "5X,'     main matrix and therefore no relationship between',/,"
        "5X,'     matrices',/,5X,'Random number seed:',I12,/)",
        {seed});
  } else {
    return false;
  }
  return true;
}

// Notes come out in the order they were collected, with repeats kept. Only the sample-size note
// carries a number. There is no default case, so a new kind would print nothing until it gets its
// own case here.
void writeNotes(TextOut& out, const cca::Notes& notes) {
  for (const cca::Note& note : notes) switch (note.kind) {
      case cca::NoteKind::SmallSample:
        out.write(
            "(' Sample size = ',I3,' in correlation subroutine',/,"
            "'    coefficient set to zero')",
            {note.values});
        break;
      case cca::NoteKind::KendallZeroDivisor:
        out.write(
            "(' Attempt to divide by zero in Kendall correlation.','      Coefficient set to "
            "zero.')",
            {});
        break;
      case cca::NoteKind::KendallNegativeRoot:
        out.write(
            "(' Attempt to take square root of negative number.',/,"
            "'      Kendall correlation coefficient set to zero.')",
            {});
        break;
    }
}

// The dummy example in the text works like this: in a full set of three 0/1 dummies each row sums
// to 1, so the third is 1 minus the other two and adds no information.
void writeAliased(TextOut& out, const std::string& name) {
  out.write(
      "(/,'Environmental variable ',A8,' is a linear combination of the',"
      "' variables before it',/,'(for example the last of a full set of dummy variables).',/,"
      "'Remove it, then rerun.')",
      {name});
}

// Heading, rules and advice are written even for an empty list, so the caller decides whether
// there is anything to report.
void writeExcluded(TextOut& out, std::span<const std::string> names) {
  out.write(
      "(/,'The following CATEGORICAL VARIABLES ARE EXCLUDED',' from the analysis:',/,"
      "'----------')",
      {});
  for (const std::string& name : names) out.write("(2X,A8)", {name});
  out.line("----------");
  out.write(
      "('Consider recoding the variables into binary variables',/,"
      "'(0/1 dummy variables), then treating them as Q=Quantitative.',/,"
      "'Note that a categorical variable with n categories should be',/,"
      "'represented by n-1 dummy variables.')",
      {});
}

// c is the full q by q matrix, row after row, where q is the number of names; it must hold q * q
// values. The whole matrix is printed, not just one triangle. With no names only the heading
// appears.
void writeCorrelations(TextOut& out, bool weighted, std::span<const std::string> names,
                       std::span<const float> c) {
  if (weighted)
    out.write(
        "(/,/,'WEIGHTED CORRELATIONS AMONG VARIABLES IN SECOND MATRIX',/,"
        "'(weighted by row totals in main matrix)',/)",
        {});
  else
    out.write("(/,/,'RAW CORRELATIONS AMONG VARIABLES IN SECOND MATRIX',/)", {});
  const std::size_t q = names.size();
  // Ten fields per line; a line is ended after every tenth, so a count that is a
  // multiple of ten leaves one empty line behind.
  auto flush = [&](std::string& line, std::size_t written, std::size_t total) {
    out.line(line);
    line.clear();
    // Comparing written with total keeps the empty line for the very end of a row. With 20 names
    // it follows the 20th field but not the 10th; with 12 names the lines hold ten and two fields
    // and no empty line follows.
    if (written == total && total % kPerLine == 0) out.line();
  };
  std::string line;
  for (std::size_t j = 0; j < q; ++j) {
    if (j % kPerLine == 0) putX(line, weighted ? 7 : 10);
    putX(line, 1);
    // One blank plus eight characters makes nine columns per name, the same step as the
    // nine-column numbers below, so names and numbers advance together across the line.
    putA(line, names[j], 8);
    if ((j + 1) % kPerLine == 0 || j + 1 == q) flush(line, j + 1, q);
  }
  for (std::size_t i = 0; i < q; ++i) {
    putA(line, names[i], 8);
    for (std::size_t j = 0; j < q; ++j) {
      // A continuation line starts with eight blanks in place of the row label, which keeps its
      // numbers under those of the first line. The first line (j = 0) already has the label there.
      if (j > 0 && j % kPerLine == 0) putX(line, 8);
      putF(line, c[i * q + j], 9, 3);
      if ((j + 1) % kPerLine == 0 || j + 1 == q) flush(line, j + 1, q);
    }
  }
}

void writeIterationHeading(TextOut& out) { out.write("(/,/,'ITERATION REPORT')", {}); }

// The fixed text is 17 characters, so a one-digit axis gives 18, exactly the A18 field used by
// writeAxisCaption. A longer caption needs that format widened too.
std::string axisCaption(int axis) {
  std::string s = "Calculating axis ";
  putI(s, axis, 1);
  return s;
}

// Only builds the text and writes nothing. The run numbers go into four-column fields so that the
// caption keeps its length as the run count grows.
std::string runCaption(int axis, int run, int runs) {
  std::string s = axisCaption(axis) + ".    Run ";
  putI(s, run, 4);
  s += " of ";
  putI(s, runs, 4);
  return s;
}

void writeAxisCaption(TextOut& out, int axis) {
  out.line(dashes(65));
  out.write("(A18)", {axisCaption(axis)});
}

// The caller decides through line what is reported; this function does not compare diff with the
// tolerance itself.
void writeIterationLine(TextOut& out, float diff, int t, cca::IterLine line) {
  switch (line) {
    case cca::IterLine::None:
      break;
    case cca::IterLine::Residual:
      out.write("('Residual = ',E10.2,' at iteration',I4)", {diff, t});
      break;
    // The last residual is printed first, in the same form as an ordinary iteration, so the list
    // of residuals is complete before the closing message.
    case cca::IterLine::Reached:
      out.write("('Residual = ',E10.2,' at iteration',I4)", {diff, t});
      out.write("('Solution reached tolerance of ',E12.6,' after',I4,' iterations.')",
                {cca::kTolerance, t});
      break;
    // The count shown here is the fixed iteration limit, not t, and the difference is given in the
    // message itself instead of on a residual line.
    case cca::IterLine::NotReached:
      out.write(
          "('Solution did not reach tolerance after',I4,' iterations.',/,"
          "E14.6,' = tolerance',/,E14.6,' = difference from previous iteration')",
          {cca::kIterationLimit, cca::kTolerance, diff});
      break;
  }
}

void writeIterationEnd(TextOut& out) { out.line(dashes(77)); }

// Percentages are shares of the total inertia, not of the three eigenvalues' sum, so the
// cumulative figure need not reach 100. With inertia 2.0 and eigenvalues 0.5, 0.3 and 0.1 the
// shares are 25, 15 and 5 and the cumulative values 25, 40 and 45. As the divisor, inertia must
// not be zero.
void writeSummary(TextOut& out, int m, float inertia, const cca::Solution& s) {
  std::array<float, 3> pct{}, cum{};
  double sum = 0;
  for (int k = 0; k < 3; ++k) {
    pct[k] = static_cast<float>(100.0 * s.eigen[k] / inertia);
    // The running sum stays in double and is narrowed only when stored, so each cumulative value
    // is rounded once instead of building on an already rounded one.
    sum += s.eigen[k];
    cum[k] = static_cast<float>(100.0 * sum / inertia);
  }
  const std::span<const float> eig(s.eigen), r(s.pearson), tau(s.kendall);
  out.write(
      "(/,/,'AXIS SUMMARY STATISTICS',/,'Number of canonical axes:',I2,/,"
      "'Total variance (\"inertia\") in the species data:',F9.4,/,A,/,"
      "32X,'   Axis 1   Axis 2   Axis 3',/,A)",
      {m, inertia, dashes(59), dashes(59)});
  out.write("('Eigenvalue                      ',3F9.3)", {eig});
  out.line("Variance in species data        ");
  out.write("('     % of variance explained    ',3F9.1)", {std::span<const float>(pct)});
  out.write("('     Cumulative % explained     ',3F9.1)", {std::span<const float>(cum)});
  out.write("('Pearson Correlation, Spp-Envt*  ',3F9.3)", {r});
  out.write("('Kendall (Rank) Corr., Spp-Envt  ',3F9.3)", {tau});
  out.line(dashes(59));
  out.write(
      "('* Correlation between sample scores for an axis derived from',' the species',/,"
      "'     data and the sample scores that are',' linear combinations of the',/,"
      "'     environmental variables.',' Set to 0.000 if axis is not canonical.')",
      {});
}

void writeCoefficientHeading(TextOut& out, const Labels& l) {
  // The title is laid out at fixed columns in a blank field and squeezed afterwards. Even with
  // three full labels it shrinks to 53 characters at most, including one trailing blank, which
  // fits the A58 field.
  std::string title(70, ' ');
  title.replace(0, 13, "Regression of");
  // Each label is padded and cut to exactly eight characters, so the replacement leaves the string
  // length unchanged. A shorter or longer piece would shift the text placed after it.
  title.replace(14, 8, std::string(l.arows).append(8, ' ').substr(0, 8));
  title.replace(23, 2, "in");
  title.replace(26, 8, std::string(l.acols).append(8, ' ').substr(0, 8));
  title.replace(35, 8, "space on");
  title.replace(46, 8, std::string(l.acols2).append(8, ' ').substr(0, 8));
  out.write(
      "(/,/,'MULTIPLE REGRESSION RESULTS:',/,A58,/,A,/,30X,'Canonical Coefficients',/,"
      "15X,A,/,21X,'Standardized',16X,'Original Units',/,15X,A,2X,A,/,"
      "'    Variable    Axis 1  Axis 2  Axis 3','     Axis 1     Axis 2     Axis 3    S.Dev',/,A)",
      {squeeze(title), dashes(82), dashes(56), dashes(24), dashes(30), dashes(82)});
}

// std holds standardized coefficients axis by axis and sd one standard deviation per name. The
// parameter called std does not hide the namespace: a name in front of :: is looked up only among
// namespaces and types, so std::string still works in the body.
void writeCoefficients(TextOut& out, std::span<const std::string> names, std::span<const float> std,
                       std::span<const float> sd, int m) {
  const std::size_t q = names.size();
  for (std::size_t j = 0; j < q; ++j) {
    // A variable with zero deviation gets no row, which also keeps the division below away from
    // zero. The number printed is still j + 1, so if variable 2 is skipped the rows read 1, 3, 4
    // and match the input order.
    if (sd[j] == 0.0f) continue;
    std::array<float, 3> s{};
    for (std::size_t k = 0; k < 3; ++k) s[k] = at(std, q, j, k);
    // Nearly collinear variables get standardized coefficients too wide for F8.3; those,
    // and coefficients in original units of variables of any size, keep four digits where
    // the field holds them, and the field's width always.
    std::string line;
    fw::eng::putI(line, static_cast<long long>(j + 1), 4);
    fw::eng::putX(line, 1);
    fw::eng::putA(line, names[j], 8);
    for (float v : s) fw::eng::putReportValue(line, v, 8, 3);
    fw::eng::putX(line, 1);
    // In original units, a coefficient is divided by its variable's standard deviation
    // in double precision (variables near 1e-40 give coefficients beyond single precision).
    for (std::size_t k = 0; k < 3; ++k) {
      fw::eng::putX(line, 1);
      // The cast makes the whole division double. A coefficient of 0.5 with a deviation of 0.25
      // gives 2.0; with a deviation of 1e-40 it gives 5e39, above the float limit of about 3.4e38.
      fw::eng::putReportValue(line, static_cast<double>(s[k]) / sd[j], 10, 3);
    }
    fw::eng::putE(line, sd[j], 11, 4);
    out.line(line);
  }
  out.line(dashes(80));
  // The rows always have three axis columns; m changes only this note.
  if (m < 3) out.write("('NOTE:  Only the first',I2,' axes have canonical coefficients.')", {m});
}

void writeScoreTitle(TextOut& out, bool waScores, const Labels& l) {
  if (waScores)
    out.write("(/,/,'Scores that are derived from the scores of ',A8,1X,'(WA Scores)')", {l.acols});
  else
    out.write("(/,/,'Scores that are linear combinations of ',A8,1X,'(LC Scores)')", {l.acols2});
}

// The number of names sets the layout of scores: three axes of that many values each, with totals
// holding one value per name in the same order.
void writeScores(TextOut& out, std::span<const float> scores, std::span<const float> totals,
                 std::span<const std::string> names, std::string_view label) {
  const std::size_t count = names.size();
  out.write("('FINAL SCORES and raw data totals (weights) for',I4,1X,A8)",
            {static_cast<int>(count), label});
  out.write("(A,/,60X,'Raw Data',/,19X,'Axis 1',7X,'Axis 2',7X,'Axis 3',10X,'Totals',/,A)",
            {dashes(68), dashes(68)});
  for (std::size_t i = 0; i < count; ++i) {
    std::array<float, 3> v{};
    for (std::size_t k = 0; k < 3; ++k) v[k] = at(scores, count, i, k);
    // Totals of abundances of any size keep four digits.
    std::string line = fw::eng::formatted(
        "(I4,1X,A8,3F13.6)", {static_cast<int>(i + 1), names[i], std::span<const float>(v)});
    // Dropping the line end lets the total join the same row; out.line then ends it. This relies
    // on formatted returning a finished record, so the two must change together.
    line.resize(line.size() - 2);  // the record's CR LF
    // The fields before this take 4 + 1 + 8 + 39 = 52 columns, and 16 more bring the row to 68,
    // the width of the rules.
    fw::eng::putReportValue(line, totals[i], 16, 4);
    out.line(line);
  }
  out.line(dashes(68));
  out.line();
  out.line();
}

// One pass feeds two outputs: the report gets correlations and biplot scores, the graph file only
// the biplot scores. Both follow the order of names, and corr and biplot are both stored axis by
// axis.
void writeBiplot(TextOut& out, TextOut& graph, std::span<const std::string> names,
                 std::span<const float> corr, std::span<const float> biplot, int m,
                 std::string_view acols2) {
  const std::size_t q = names.size();
  out.write(
      "('CORRELATIONS AND BIPLOT SCORES for',I4,1X,A8,/,A,/,23X,'Correlations*',15X,"
      "'Biplot Scores',/,4X,'Variable ',2(5X,'Axis 1',2X,'Axis 2',2X,'Axis 3'),/,A)",
      {static_cast<int>(q), acols2, dashes(68), dashes(68)});
  for (std::size_t j = 0; j < q; ++j) {
    std::array<float, 3> c{}, d{};
    for (std::size_t k = 0; k < 3; ++k) {
      c[k] = at(corr, q, j, k);
      d[k] = at(biplot, q, j, k);
    }
    out.write("(I4,1X,A8,2(3X,3F8.3))", {static_cast<int>(j + 1), names[j],
                                         std::span<const float>(c), std::span<const float>(d)});
    graph.raw(gph::itemLine(names[j], d));
  }
  out.line(dashes(66));
  out.line(kIntrasetNote);
  if (m < 3) out.line("  Set to 0.000 if axis is not canonical.");
}

// Prints all three axes whatever m is; m only decides whether the remark about axes that are not
// canonical follows the table.
void writeInterset(TextOut& out, std::span<const std::string> names, std::span<const float> corr,
                   int m, std::string_view acols2) {
  const std::size_t q = names.size();
  out.write(
      "(/,/,'INTER-SET CORRELATIONS for',I4,1X,A8,/,A,/,23X,'Correlations',/,"
      "4X,'Variable',6X,'Axis 1',2X,'Axis 2',2X,'Axis 3',/,A)",
      {static_cast<int>(q), acols2, dashes(41), dashes(41)});
  for (std::size_t j = 0; j < q; ++j) {
    std::array<float, 3> c{};
    for (std::size_t k = 0; k < 3; ++k) c[k] = at(corr, q, j, k);
    out.write("(I4,1X,A8,3X,3F8.3)",
              {static_cast<int>(j + 1), names[j], std::span<const float>(c)});
  }
  out.line(dashes(41));
  if (m < 3) out.line("  Set to 0.000 if axis is not canonical.");
  out.write(
      "(/,'Note: Obtain joint plots or biplots by selecting GRAPH, then',/,"
      "'      requesting \"Joint plots\" from the GRAPH menu.')",
      {});
}

namespace {

// Entry 0 of table is the real data and the rest are randomized runs. Each entry holds three
// eigenvalues, then three correlations, and offset (0 or 3) picks the group. At least one
// randomized run is needed, since the mean divides by runs - 1, and compared must have an entry
// for every run in table.
void monteCarloRows(TextOut& out, std::span<const std::array<float, 6>> table,
                    std::span<const MonteCarloStatistics> compared, std::size_t offset,
                    int indent) {
  const std::size_t runs = table.size();
  for (std::size_t k = 0; k < 3; ++k) {
    // The test reads the eigenvalue even when correlations are printed, so both tables list the
    // same axes. Written as a negated comparison, it also skips a NaN.
    if (!(table[0][k] > 0.0f)) continue;  // no row for an axis without eigenvalue
    const float real = table[0][offset + k];
    double sum = 0;
    float lo = 0, hi = 0;
    // Counts randomized runs that reach the observed value. Since runs includes the real data, p
    // is (1 + atLeast) / runs: 49 such runs among 999 randomized ones give 50 / 1000 = 0.05.
    int atLeast = 0;
    for (std::size_t r = 1; r < runs; ++r) {
      const float v = table[r][offset + k];
      sum += v;
      // The first randomized run sets both limits. Starting from the initial zeros instead would
      // report a minimum of 0 whenever all values are positive.
      lo = r == 1 ? v : std::min(lo, v);
      hi = r == 1 ? v : std::max(hi, v);
      // Axis 1 alone is tested (p is not reported for axes 2 and 3).
      const MonteCarloStatistics& run = compared[r];
      // The comparison uses the values and bounds in compared, while the printed figures come from
      // table. As k is 0 here, offset alone is the index.
      const MonteCarloStatistics& observed = compared[0];
      if (k == 0 && cca::reachesObserved(run.value[offset], run.bound[offset],
                                         observed.value[offset], observed.bound[offset]))
        ++atLeast;
    }
    const float mean = static_cast<float>(sum / static_cast<double>(runs - 1));
    std::string line;
    putX(line, indent);
    putI(line, static_cast<long long>(k + 1), 2);
    putF(line, real, 14, 3);
    putF(line, mean, 10, 3);
    putF(line, lo, 10, 3);
    putF(line, hi, 10, 3);
    // p = 1/(R + 1) below 0.00005 (R of 20,000 or more) is not shown as 0.0000.
    if (k == 0)
      putFOrE(line, static_cast<float>((1.0 + atLeast) / static_cast<double>(runs)), 10, 4, true);
    out.line(line);
  }
}

void monteCarloHead(TextOut& out, std::size_t runs) {
  out.write("(A,/,30X,'Randomized data')", {dashes(60)});
  // (12X,'Real data',4X,'Monte Carlo test,',I5,' runs'), the count of randomized runs kept
  // apart from the comma when it fills its five columns.
  std::string line;
  putX(line, 12);
  putA(line, "Real data");
  putX(line, 4);
  putA(line, "Monte Carlo test,");
  // runs includes the real data, so a table of 1000 entries is announced as 999 runs. The cast
  // comes before the subtraction to keep it signed.
  putApartI(line, static_cast<long long>(runs) - 1, 5);
  putA(line, " runs");
  out.line(line);
  out.write("(11X,A,2X,A)", {dashes(12), dashes(27)});
}

}  // namespace

// Both tables are drawn from the same runs by the same helper; only the offset into each run and
// the row indent differ. The heading text and the indent belong together, as the columns must line
// up.
void writeMonteCarlo(TextOut& out, std::span<const std::array<float, 6>> table,
                     std::span<const MonteCarloStatistics> compared) {
  const std::size_t runs = table.size();
  out.write("(/,/,12X,'MONTE CARLO TEST RESULTS -- EIGENVALUES')", {});
  monteCarloHead(out, runs);
  out.write("('  Axis     Eigenvalue    Mean','    Minimum   Maximum       p',/,A)", {dashes(60)});
  monteCarloRows(out, table, compared, 0, 4);
  out.write(
      "(A,/,'p = proportion of randomized runs with eigenvalue greater',/,"
      "'    than or equal to the observed eigenvalue; i.e.,',/,"
      "'p = (1 + no. permutations >= observed)/(1 + no. permutations)',/,"
      "'p is not reported for axes 2 and 3 because using a simple',/,"
      "'    randomization test for these axes may bias the p values.')",
      {dashes(60)});
  out.write("(/,/,'MONTE CARLO TEST RESULTS -- ','SPECIES-ENVIRONMENT CORRELATIONS')", {});
  monteCarloHead(out, runs);
  out.write("('  Axis   Spp-Envt Corr.  Mean','    Minimum   Maximum      p',/,A)", {dashes(60)});
  // Offset 3 selects the correlations, the second half of each run's six values, and also index 3
  // in compared for the p value of axis 1.
  monteCarloRows(out, table, compared, 3, 3);
  out.write(
      "(A,/,'p = proportion of randomized runs with species-environment ',/,"
      "'    correlation greater than or equal to the observed ',/,"
      "'    species-environment correlation; i.e.,',/,"
      "'p = (1 + no. permutations >= observed)/(1 + no. permutations)',/,"
      "'p is not reported for axes 2 and 3 because using a simple',/,"
      "'    randomization test for these axes may bias the p values.')",
      {dashes(60)});
}

// Writes one line of six values per run, the real data first, with no heading. The loop variable
// is called column but holds one run.
void writeMonteCarloLog(TextOut& log, std::span<const std::array<float, 6>> table) {
  for (const auto& column : table) log.write("(6F8.4)", {std::span<const float>(column)});
}

void writeCompleted(TextOut& out) {
  const std::string stars(29, '*');
  out.write("(/,A,' Operation completed ',A)", {stars, stars});
}

}  // namespace fw::ord::dirgrad
