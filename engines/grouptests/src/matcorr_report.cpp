// MATCORR's result file: the data matrices and the method, the distance measures and
// listings, the list of pairs, and the results of the randomization test or of the
// asymptotic approximation.
#include "matcorr_report.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace fw::grouptests::matcorr_report {

using namespace fw::eng;

namespace {

// Up to this many units the randomization report warns of few arrangements: 7 units have 7! = 5040
// relabellings, 4 have only 24. matcorr refuses 3 units or fewer before any test, so in its
// reports the warning appears for 4 to 7.
constexpr int kSmallSample = 7;
constexpr std::size_t kCitationWidth = 59;  // the citation and its year
constexpr std::size_t kSourceWidth = 37;    // "Original source:", author and year

// LISTDIST: the title line and the matrix, 10 values a line from 30 items on.
void listDistances(TextOut& out, const DistanceTable& d, const std::vector<std::string>& names) {
  const int n = d.size();
  out.line();
  out.line(std::string(23, ' ') + " D I S T A N C E    M A T R I X");
  // 29 items stay on one line of 29, while 35 break into lines of 10, 10, 10 and 5. With n of 0
  // perLine is 0 too, but neither loop below then runs, so the remainder by perLine is never
  // taken.
  const int perLine = n < 30 ? n : 10;
  for (int first = 0; first < n; first += perLine) {
    std::string line(8, ' ');
    for (int j = first; j < std::min(n, first + perLine); ++j) {
      // Four blanks and a name field of 8 make 12 columns, the same as the blank and the field of
      // 11 given to each value below, so names stand over their columns. Change both together.
      line += "    ";
      putA(line, names[j], 8);
    }
    out.line(line);
  }
  for (int i = 0; i < n; ++i) {
    std::string line;
    putA(line, names[i], 8);
    for (int j = 0; j < n; ++j) {
      // The break comes before a value is added, not after, so a row of exactly 30 values breaks
      // at 10 and 20 and its last ten go out after the loop, with no empty line following.
      if (j > 0 && j % perLine == 0) {
        out.line(line);
        line.assign(8, ' ');
      }
      line += ' ';
      putG(line, static_cast<float>(d(i, j)), 11, 4);
    }
    out.line(line);
  }
}

void writeMatrixLines(TextOut& out, const Matrix& m) {
  out.write("(10X,I5,1X,A8,' (rows)')", {m.nrows, m.arows});
  out.write("(10X,I5,1X,A8,' (columns)')", {m.ncols, m.acols});
}

// Only the first letter of fmt is looked at: 'F' gives fixed form, anything else the exponent
// form. Three blanks and a field of 12 make 15 columns, in line with the I15 counts and the p
// field of 15.
void writeValue(TextOut& out, const char* fmt, double v, const char* text) {
  std::string line(3, ' ');
  if (fmt[0] == 'F')
    putF(line, v, 12, 6);
  else
    putE(line, v, 12, 6);
  out.line(line + text);
}

// F18.8 while it shows the distance to four digits, else the exponent form after a blank.
void putPairDistance(std::string& line, float d) { fw::eng::putReportValue(line, d, 18, 8); }

}  // namespace

// Needs only the sizes and labels of the second matrix, since matcorr calls it before that
// matrix's values are read. It leaves the block of matrices open: writeMethod adds the second
// matrix's last line and the closing rule, so it has to come next.
void writeHead(RunContext& ctx, const std::string& description, bool mainFromData,
               const Matrix& first, const Matrix& second) {
  TextOut& out = ctx.result;
  ctx.banner(2, 9, " Mantel test for association between two distance matrices ");
  ctx.header();
  out.write("(A80)", {description});
  out.line();
  out.line();
  out.line("DATA MATRICES");
  out.line(std::string(59, '-'));
  out.line("     Main matrix: ");
  writeMatrixLines(out, first);
  out.line(std::string(15, ' ') + (mainFromData ? " Distance matrix calculated from main matrix."
                                                : " Main matrix contains distances."));
  out.line();
  out.line("     Second matrix: ");
  writeMatrixLines(out, second);
}

void writeMethod(TextOut& out, bool secondFromData, bool randomization, int runs,
                 std::int32_t seed) {
  out.line(std::string(15, ' ') + (secondFromData
                                       ? " Distance matrix calculated from second matrix."
                                       : " Second matrix contains distances."));
  out.line(std::string(59, '-'));
  out.line();
  if (randomization) {
    out.line("Method chosen is a randomization (Monte Carlo) test.");
    out.line("     Monte Carlo test: null hypothesis is no relationship between matrices");
    out.write("(5X,'No. of randomized runs:',I11)", {runs});
    // The seed as used, after matcorr has replaced it from the clock where that was chosen, so
    // that the same relabellings can be drawn again. The generator itself is started from its
    // negative.
    out.write("(5X,'Random number seeds:',I14)", {seed});
  } else {
    out.line("Method chosen is Mantel`s asymptotic approximation.");
    std::string based = "Algorithm based on: Douglas, M.E. and J.A. Endler. 1982.";
    based.resize(kCitationWidth, ' ');
    out.line(based);
    out.line(std::string(20, ' ') + "Journal of Theoretical Ecology 99:777-795.");
    std::string source = "Original source:  Mantel, N. 1967.";
    source.resize(kSourceWidth, ' ');
    out.line(source + "Cancer Research 27:209-220.");
  }
  out.line();
}

// The measure's line (for distances computed from data) and, when asked, the
// listing of the "first" or "second" distance matrix.
void writeDistances(TextOut& out, const char* which, bool data, const std::string& measure,
                    bool list, const DistanceTable& d, const std::vector<std::string>& names) {
  // measure is read only for computed distances. matcorr passes one string for both matrices, and
  // a square typed as distances leaves it unchanged, so it may still hold the first matrix's
  // measure.
  if (data) {
    out.line();
    out.line();
    out.write("('Distance measure for " + std::string(which) + " matrix = ',A30)", {measure});
  }
  if (list) {
    std::string title = std::string("LISTING OF ") + which + " DISTANCE MATRIX";
    // toupper is defined only for unsigned char values and EOF, hence the inner cast.
    for (char& c : title) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    out.line();
    out.line(title);
    out.line();
    listDistances(out, d, names);
  }
}

// Lists the cells below the diagonal, numbered from 1: 4 units give 6 lines, starting 2 1, 3 1, 3
// 2. Both tables must have d1's size, and matcorr calls this before it moves them into the test.
void writePairs(TextOut& out, const DistanceTable& d1, const DistanceTable& d2) {
  const int n = d1.size();
  out.line();
  out.line();
  out.line("    Row Column           Matrix1           Matrix2");
  for (int i = 1; i < n; ++i)
    for (int j = 0; j < i; ++j) {
      std::string line;
      putI(line, i + 1, 7);
      putI(line, j + 1, 7);
      putPairDistance(line, static_cast<float>(d1(i, j)));
      putPairDistance(line, static_cast<float>(d2(i, j)));
      out.line(line);
    }
}

// Expects at least one run: zMin and zMax start at 1e307 and -1e307 and take real values only from
// runs. Each run falls in one of greater, equal and less, so the three add up to runs.
void writeRandomization(TextOut& out, int runs, int n, float r, double zObs, const RandomizedZ& rz,
                        const RandomizedSummary& sum) {
  out.line();
  out.line();
  out.line("MANTEL TEST RESULTS: 'Randomization (Monte Carlo test) method");
  out.line(std::string(60, '-'));
  writeValue(out, "F", r, " = r = Standardized Mantel statistic");
  writeValue(out, "E", zObs, " = Observed Z (sum of cross products)");
  writeValue(out, "E", sum.mean, " = Average Z from randomized runs");
  // One run has no spread, and its variance would be held as 0, which would read as a result. Six
  // blanks and the word fill the same 15 columns as a number.
  if (runs > 1) {
    writeValue(out, "E", sum.variance, " = Variance of Z from randomized runs");
  } else {
    out.line(std::string(6, ' ') + "undefined = Variance of Z from randomized runs");
  }
  writeValue(out, "E", rz.zMin, " = Minimum Z from randomized runs");
  writeValue(out, "E", rz.zMax, " = Maximum Z from randomized runs");
  out.write("(I15,' = Number of randomized runs')", {runs});
  out.write("(I15,' = Number of runs with Z > observed Z')", {rz.greater});
  out.write("(I15,' = Number of runs with Z = observed Z')", {rz.equal});
  out.write("(I15,' = Number of runs with Z < observed Z')", {rz.less});
  std::string pLine;
  putFOrE(pLine, sum.p, 15, 6, true);  // beyond 1,999,999 runs 1/(R + 1) is below 5E-7
  out.line(pLine + " = p (type I error)");
  out.line(std::string(60, '-'));
  if (n <= kSmallSample) {
    out.line();
    out.line("Warning: Your sample size is very small, resulting in a small");
    out.line("         number of possible permutations of the data.");
    out.line();
  }
  // The printed formula is the one for positive association. When r is negative, summarize counts
  // the runs below the observed Z instead: 9 below and none equal in 999 runs give (1 + 9)/1000 =
  // 0.01.
  out.line("p = proportion of randomized runs with Z more extreme");
  out.line("    or equal to the observed Z; for positive association,");
  out.line("    p = (1 + number of runs >= observed)/(1 + number of randomized runs)");
  out.line();
  out.line("Positive association between matrices is indicated by observed");
  out.line("     Z greater than average Z from randomized runs.");
}

void writeAsymptotic(TextOut& out, float r, double zObs, const MantelMoments& m) {
  out.line();
  out.line();
  out.line();
  out.line("TEST STATISTIC: t-distribution with infinite degrees of freedom");
  out.line("           using asymptotic approximation of Mantel (1967).");
  out.line("           If t < 0, then negative association is indicated.");
  out.line("           If t > 0, then positive association is indicated.");
  out.line();
  out.write("('STANDARDIZED MANTEL STATISTIC:',F12.6,' = r')", {r});
  out.write("(10X,'OBSERVED Z =',E12.4)", {zObs});
  out.write("(10X,'EXPECTED Z =',E12.4)", {m.mean});
  out.write("(7X,'VARIANCE OF Z =',E12.4)", {m.variance});
  std::string se = " STANDARD ERROR OF Z =";
  std::string t = std::string(19, ' ') + "t =";
  std::string p = std::string(19, ' ') + "p =";
  // The mean and variance are printed either way; only the standard error, t and p depend on this
  // flag. Three blanks and the word fill the 12 columns a number would take.
  if (m.defined) {
    putE(se, m.se, 12, 4);
    putF(t, m.t, 12, 4);
    putFOrE(p, m.p, 12, 8, true);  // a tiny p is not 0.00000000
  } else {
    se += "   undefined";
    t += "   undefined";
    p += "   undefined";
  }
  out.line(se);
  out.line(t);
  out.line(p);
}

}  // namespace fw::grouptests::matcorr_report
