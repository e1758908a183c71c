// MATCORR: the Mantel test for association between two distance matrices over
// the same sample units, by randomization (the second matrix's items relabelled
// by uniform random permutations) or by Mantel's asymptotic approximation. Each
// matrix holds data (distances are computed) or is itself a square distance matrix.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "batches.h"
#include "fenwix/engine/distance.h"
#include "fenwix/engine/frame.h"
#include "fenwix/engine/options.h"
#include "fenwix/engine/random.h"
#include "fenwix/engine/steptick.h"
#include "fenwix/engine/ties.h"
#include "fenwix/engine/wkmatrix.h"
#include "fenwix/workfiles.h"
#include "mantel.h"

namespace {

using namespace fw::eng;
using namespace fw::grouptests;

constexpr int kErrTooSmall = 5;
constexpr int kErrOption = 60;
constexpr int kErrIncompatible = ERR_ROWS_DIFFER;
constexpr int kErrNotSquare = 120;
constexpr int kErrWriteResult = -4;
constexpr int kSmallSample = 7;
constexpr std::size_t kCitationWidth = 59;  // the citation and its year
constexpr std::size_t kSourceWidth = 37;    // "Original source:", author and year

struct Settings {
  std::string description;
  int mainKind = 1, secondKind = 1;  // 1 data, 2 distances
  int mainMeasure = 1, secondMeasure = 1;
  bool listFirst = false, listSecond = false, pairList = false;
  int testOption = 1;  // 1 asymptotic, 2 randomization
  int runs = 0;
  int randomOption = 1;
  std::int32_t seed = 0;
};

void readSettings(RunContext& ctx, Settings& s) {
  Options o;
  o.MantelMainMatrix = 1;
  o.MantelSecondMatrix = 1;
  o.MainMantelDistance = 1;
  o.SecondMantelDistance = 1;
  o.MantelListFirst = 1;
  o.MantelListSecond = 1;
  o.WriteMantelList = 1;
  o.MantelRandomizationTest = 1;
  o.MantelRandomOption = 1;
  if (READOPT(o, ctx.err, readerProfileFor(ctx.engine())) != 0) return;
  ctx.title = o.OPTTITLE;
  s.description = o.Description;
  s.mainKind = o.MantelMainMatrix;
  s.secondKind = o.MantelSecondMatrix;
  s.mainMeasure = o.MainMantelDistance;
  s.secondMeasure = o.SecondMantelDistance;
  s.listFirst = o.MantelListFirst == 2;
  s.listSecond = o.MantelListSecond == 2;
  s.pairList = o.WriteMantelList == 2;
  s.testOption = o.MantelRandomizationTest;
  s.runs = std::max(0, o.MantelRandomizationRuns);
  s.randomOption = o.MantelRandomOption;
  s.seed = o.MantelRandomSeeds[0];
}

// LISTDIST: the title line and the matrix, 10 values a line from 30 items on.
void listDistances(TextOut& out, const std::vector<float>& d, int n,
                   const std::vector<std::string>& names) {
  out.line();
  out.line(std::string(23, ' ') + " D I S T A N C E    M A T R I X");
  const int perLine = n < 30 ? n : 10;
  for (int first = 0; first < n; first += perLine) {
    std::string line(8, ' ');
    for (int j = first; j < std::min(n, first + perLine); ++j) {
      line += "    ";
      putA(line, names[j], 8);
    }
    out.line(line);
  }
  for (int i = 0; i < n; ++i) {
    std::string line;
    putA(line, names[i], 8);
    for (int j = 0; j < n; ++j) {
      if (j > 0 && j % perLine == 0) {
        out.line(line);
        line.assign(8, ' ');
      }
      line += ' ';
      putG(line, d[static_cast<std::size_t>(i) * n + j], 11, 4);
    }
    out.line(line);
  }
}

// A matrix's distances: computed from data, or the square matrix as it stands.
bool distancesOf(RunContext& ctx, Matrix& m, bool data, int measure, const char* caption,
                 std::vector<float>& d, std::string& name) {
  const int n = m.nrows;
  if (!data) {
    d = std::move(m.xmat);
    return true;
  }
  if (!ctx.update(caption)) return false;
  PackedDistances packed;
  const EngineError e = computeDistances(static_cast<DistanceMeasure>(measure),
                                         DataView::rowMajor(m.xmat, n, m.ncols), {}, packed, name,
                                         m.colname, gaugeTick(ctx.progress()));
  if (e) return ctx.fail(e), false;
  const std::vector<float> square = packed.toSquare();  // symmetric: column order is row order
  d = square;
  m.xmat.clear();
  return true;
}

void writeMatrixLines(TextOut& out, const Matrix& m) {
  out.write("(10X,I5,1X,A8,' (rows)')", {m.nrows, m.arows});
  out.write("(10X,I5,1X,A8,' (columns)')", {m.ncols, m.acols});
}

void writeValue(TextOut& out, const char* fmt, double v, const char* text) {
  std::string line(3, ' ');
  if (fmt[0] == 'F')
    putF(line, v, 12, 6);
  else
    putE(line, v, 12, 6);
  out.line(line + text);
}

void writeHead(RunContext& ctx, const Settings& s, const Matrix& first, const Matrix& second) {
  TextOut& out = ctx.result;
  ctx.banner(2, 9, " Mantel test for association between two distance matrices ");
  ctx.header();
  out.write("(A80)", {s.description});
  out.line();
  out.line();
  out.line("DATA MATRICES");
  out.line(std::string(59, '-'));
  out.line("     Main matrix: ");
  writeMatrixLines(out, first);
  out.line(std::string(15, ' ') + (s.mainKind == 1 ? " Distance matrix calculated from main matrix."
                                                   : " Main matrix contains distances."));
  out.line();
  out.line("     Second matrix: ");
  writeMatrixLines(out, second);
}

void writeMethod(TextOut& out, const Settings& s, bool randomization) {
  out.line(std::string(15, ' ') + (s.secondKind == 1
                                       ? " Distance matrix calculated from second matrix."
                                       : " Second matrix contains distances."));
  out.line(std::string(59, '-'));
  out.line();
  if (randomization) {
    out.line("Method chosen is a randomization (Monte Carlo) test.");
    out.line("     Monte Carlo test: null hypothesis is no relationship between matrices");
    out.write("(5X,'No. of randomized runs:',I11)", {s.runs});
    out.write("(5X,'Random number seeds:',I14)", {s.seed});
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
                    bool list, const std::vector<float>& d, int n,
                    const std::vector<std::string>& names) {
  if (data) {
    out.line();
    out.line();
    out.write("('Distance measure for " + std::string(which) + " matrix = ',A30)", {measure});
  }
  if (list) {
    std::string title = std::string("LISTING OF ") + which + " DISTANCE MATRIX";
    for (char& c : title) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    out.line();
    out.line(title);
    out.line();
    listDistances(out, d, n, names);
  }
}

void writePairs(TextOut& out, const std::vector<float>& d1, const std::vector<float>& d2, int n) {
  out.line();
  out.line();
  out.line("    Row Column           Matrix1           Matrix2");
  const Format pair("(2I7,2F18.8)");
  for (int i = 1; i < n; ++i)
    for (int j = 0; j < i; ++j)
      out.write(pair, {i + 1, j + 1, d1[static_cast<std::size_t>(i) * n + j],
                       d2[static_cast<std::size_t>(i) * n + j]});
}

// The cross products of the randomized runs against the observed one.
struct RandomizedZ {
  long long greater = 0, equal = 0, less = 0;
  double sum = 0, sumSq = 0, zMin = 1e307, zMax = -1e307;
};

// Relabellings drawn in run order on this thread, evaluated on all cores; false
// when cancelled.
bool randomize(RunContext& ctx, int runs, RandomState& random, const std::vector<float>& d1,
               const std::vector<float>& d2, int n, double zObserved, RandomizedZ& out) {
  std::vector<std::int32_t> perm(n), work(n);
  for (int i = 0; i < n; ++i) perm[i] = i;
  std::vector<std::int32_t> batch;
  std::vector<double> z;
  int lastPos = 0;
  const int perBatch = runsPerBatch(n, static_cast<std::int64_t>(n) * n);
  for (int firstRun = 1; firstRun <= runs; firstRun += perBatch) {
    const int count = std::min(perBatch, runs - firstRun + 1);
    batch.resize(static_cast<std::size_t>(count) * n);
    for (int k = 0; k < count; ++k) {
      const int run = firstRun + k;
      std::string caption = "Randomization run ";
      putI(caption, run, 5);
      caption += " of ";
      putI(caption, runs, 5);
      if (!ctx.update(caption)) return false;
      if (!ctx.gauge(1, runs, run, lastPos)) return false;
      permute(perm, work, random);
      std::copy(perm.begin(), perm.end(), batch.begin() + static_cast<std::ptrdiff_t>(k) * n);
    }
    z.assign(count, 0.0);
    crossProducts(d1, d2, n, batch, count, z);
    for (int k = 0; k < count; ++k) {
      const Versus v = versusObserved(z[k], zObserved);
      if (v == Versus::Above)
        ++out.greater;
      else if (v == Versus::Tie)
        ++out.equal;
      else
        ++out.less;
      out.sum += z[k];
      out.sumSq += z[k] * z[k];
      out.zMin = std::min(out.zMin, z[k]);
      out.zMax = std::max(out.zMax, z[k]);
    }
  }
  return true;
}

void writeRandomization(TextOut& out, int runs, int n, float r, double zObs,
                        const RandomizedZ& rz) {
  const double mean = rz.sum / runs;
  const double variance = runs > 1 ? (rz.sumSq - rz.sum * rz.sum / runs) / (runs - 1) : 0.0;
  const long long extreme = r < 0 ? rz.less : rz.greater;
  const double p = (1.0 + extreme + rz.equal) / (1.0 + runs);
  out.line();
  out.line();
  out.line("MANTEL TEST RESULTS: 'Randomization (Monte Carlo test) method");
  out.line(std::string(60, '-'));
  writeValue(out, "F", r, " = r = Standardized Mantel statistic");
  writeValue(out, "E", zObs, " = Observed Z (sum of cross products)");
  writeValue(out, "E", mean, " = Average Z from randomized runs");
  if (runs > 1) {
    writeValue(out, "E", variance, " = Variance of Z from randomized runs");
  } else {
    out.line(std::string(6, ' ') + "undefined = Variance of Z from randomized runs");
  }
  writeValue(out, "E", rz.zMin, " = Minimum Z from randomized runs");
  writeValue(out, "E", rz.zMax, " = Maximum Z from randomized runs");
  out.write("(I15,' = Number of randomized runs')", {runs});
  out.write("(I15,' = Number of runs with Z > observed Z')", {rz.greater});
  out.write("(I15,' = Number of runs with Z = observed Z')", {rz.equal});
  out.write("(I15,' = Number of runs with Z < observed Z')", {rz.less});
  out.write("(F15.6,' = p (type I error)')", {p});
  out.line(std::string(60, '-'));
  if (n <= kSmallSample) {
    out.line();
    out.line("Warning: Your sample size is very small, resulting in a small");
    out.line("         number of possible permutations of the data.");
    out.line();
  }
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
  if (m.defined) {
    putE(se, m.se, 12, 4);
    putF(t, m.t, 12, 4);
    putF(p, m.p, 12, 8);
  } else {
    se += "   undefined";
    t += "   undefined";
    p += "   undefined";
  }
  out.line(se);
  out.line(t);
  out.line(p);
}

void matcorr(RunContext& ctx) {
  Settings s;
  if (!ctx.readOptions([&s](RunContext& c) { readSettings(c, s); })) return;
  const bool randomization = s.testOption == 2;
  if (s.testOption != 1 && s.testOption != 2) return ctx.fail(kErrOption);
  if (s.mainKind != 1 && s.mainKind != 2) return ctx.fail(kErrOption);
  RandomState random;
  if (randomization) {
    if (s.randomOption == 1) {
      const RunTime t = ctx.clock();
      s.seed = t.second * 100 + t.hundredths;
    }
    std::int32_t start = -s.seed;
    urand(start, random);
  }

  // The sizes of both matrices, and the main matrix's values, before the result file.
  Matrix first, second;
  if (!readMatrix(ctx, fw::files::kWork, CTX_RDMAIN, "Reading first matrix...",
                  Orientation::Straight, {s.mainKind == 1 ? SIZE_ROWSQUARE : SIZE_DATA}, first))
    return;
  const int n = first.nrows;
  if (s.mainKind == 2 && first.ncols != n) return ctx.fail(kErrNotSquare);
  {
    WkInput in;
    if (!in.open(fw::files::kWork2)) return ctx.fail(ERR_OPEN_INPUT, CTX_RDSECOND);
    EngineError e;
    if (READ1(in, second, e) != 0) return ctx.fail(e, CTX_RDSECOND);
    if (second.nrows != n) return ctx.fail(kErrIncompatible);
  }

  if (!ctx.openResult()) return;
  TextOut& out = ctx.result;
  writeHead(ctx, s, first, second);
  if (s.secondKind != 1 && s.secondKind != 2) return ctx.fail(kErrOption);
  writeMethod(out, s, randomization);

  std::vector<float> d1, d2;
  std::string name;
  if (!distancesOf(ctx, first, s.mainKind == 1, s.mainMeasure,
                   "Calculating first distance matrix...", d1, name))
    return;
  writeDistances(out, "first", s.mainKind == 1, name, s.listFirst, d1, n, first.rowname);
  if (!readMatrix(ctx, fw::files::kWork2, CTX_RDSECOND, "Reading second matrix...",
                  Orientation::Straight, {s.secondKind == 1 ? SIZE_ROWSQUARE : SIZE_DATA}, second))
    return;
  if (s.secondKind == 2 && second.ncols != n) return ctx.fail(kErrNotSquare);
  if (!distancesOf(ctx, second, s.secondKind == 1, s.secondMeasure,
                   "Calculating second distance matrix...", d2, name))
    return;
  writeDistances(out, "second", s.secondKind == 1, name, s.listSecond, d2, n, second.rowname);
  if (!out.ok()) return ctx.fail(kErrWriteResult, CTX_WRRESULT);
  if (n <= 3) return ctx.fail(kErrTooSmall);
  if (s.pairList) writePairs(out, d1, d2, n);

  const MantelSums a = mantelSums(d1, n), b = mantelSums(d2, n);
  // Z is printed from its double sum, as its mean and range are: the sum of cross
  // products of distances from about 1e19 up passes the single-precision maximum.
  const double zObserved = crossProduct(d1, d2, n);
  float r = 0;
  if (const EngineError e = mantelR(d1, d2, n, r)) return ctx.fail(e.code);
  const int runs = randomization ? s.runs : 0;
  if (runs > 0) {
    RandomizedZ rz;
    if (!randomize(ctx, runs, random, d1, d2, n, zObserved, rz)) return;
    writeRandomization(out, runs, n, r, zObserved, rz);
  } else {
    writeAsymptotic(out, r, zObserved, mantelMoments(a, b, zObserved, n));
  }
  out.line();
  out.line(std::string(29, '*') + " Mantel test completed " + std::string(29, '*'));
}

}  // namespace

FW_ENGINE_ENTRY(MATCORR, matcorr)
