// MATCORR: the Mantel test for association between two distance matrices over
// the same sample units, by randomization (the second matrix's items relabelled
// by uniform random permutations) or by Mantel's asymptotic approximation. Each
// matrix holds data (distances are computed) or is itself a square distance matrix.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "batches.h"
#include "fenwix/engine/distance.h"
#include "fenwix/engine/exact_data.h"
#include "fenwix/engine/frame.h"
#include "fenwix/engine/options.h"
#include "fenwix/engine/parallel.h"
#include "fenwix/engine/random.h"
#include "fenwix/engine/randomization_tests.h"
#include "fenwix/engine/steptick.h"
#include "fenwix/engine/wkmatrix.h"
#include "fenwix/workfiles.h"
#include "mantel.h"
#include "matcorr_report.h"

namespace {

using namespace fw::eng;
using namespace fw::grouptests;
using namespace fw::grouptests::matcorr_report;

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

// A matrix's distances in double, held once: computed from the data's decimals, or the square
// as typed (1000060.0027, held as 1000060, with its digits); from them r, Z, their moments and
// the randomization test are all found, and the distances listed are their singles. With them,
// for the randomization test, the sum of the squares of their centred bounds (each distance's
// rounding), on which the test's ties are decided. Computed from data, the distances are those
// in double: the singles of data whose spread is small beside their size (latitudes of 60.0027
// to 60.0036) keep a few digits of their differences.
struct Distances {
  DistanceTable table;
  double boundSquares = 0;
};
bool distancesOf(RunContext& ctx, Matrix& m, bool data, int measure, const char* caption,
                 bool withBounds, std::string& name, Distances& out) {
  const int n = m.nrows;
  if (!data) {
    // Values flushed to zero or without their digits would pass for zero variance or
    // give a wrong r.
    if (const EngineError e = checkGivenDistances(m.xmat)) return ctx.fail(e), false;
    // As typed: the worksheet's value where it keeps one beside the single it rounds to,
    // else the double nearest the single's decimal; each within a unit roundoff of its value.
    const auto typed = [&m, n](int i, int j) {
      const std::size_t c =
          static_cast<std::size_t>(i) * static_cast<std::size_t>(n) + static_cast<std::size_t>(j);
      const double held = m.held(c);
      return held != static_cast<double>(m.xmat[c]) ? held : decimalValue(m.xmat[c]);
    };
    // A square typed as distances need not be symmetric: its cells above the diagonal are
    // then held too, since Z, r and their moments take every cell of it.
    bool symmetric = true;
    for (int i = 1; i < n && symmetric; ++i)
      for (int j = 0; j < i && symmetric; ++j)
        symmetric =
            std::bit_cast<std::uint64_t>(typed(i, j)) == std::bit_cast<std::uint64_t>(typed(j, i));
    out.table = DistanceTable(n, symmetric);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < (symmetric ? i + 1 : n); ++j) out.table.cell(i, j) = typed(i, j);
    std::vector<float>().swap(m.xmat);
    if (withBounds)
      out.boundSquares = centredBoundSquares(
          out.table, centringOf(out.table),
          [&out](int i, int j) { return kDoubleRoundoff * std::fabs(out.table(i, j)); });
    return true;
  }
  if (!ctx.update(caption)) return false;
  const DataView view = DataView::rowMajor(m.xmat, n, m.ncols);
  {
    // The measure's checks and refusals, and its name.
    PackedDistances packed;
    const EngineError e = computeDistances(static_cast<DistanceMeasure>(measure), view, {}, packed,
                                           name, m.colname, gaugeTick(ctx.progress()));
    if (e) return ctx.fail(e), false;
  }
  WideDistances wide;
  if (const EngineError we = computeWideDistances(static_cast<DistanceMeasure>(measure), view, {},
                                                  wide, gaugeTick(ctx.progress()), &m.values))
    return ctx.fail(we), false;
  out.table = DistanceTable::fromLower(n, std::move(wide.values), wide.diagonal);
  if (withBounds)
    out.boundSquares = centredBoundSquares(out.table, centringOf(out.table),
                                           [&wide](int i, int j) { return wide.bound(i, j); });
  m.xmat.clear();
  return true;
}

// The mean and variance of Z over the randomized runs and p, counting as extreme the
// runs on the side of the observed r.
RandomizedSummary summarize(const RandomizedZ& rz, int runs, float r) {
  RandomizedSummary sum;
  sum.mean = rz.z.sum() / runs;
  sum.variance = rz.z.variance();
  const long long extreme = r < 0 ? rz.less : rz.greater;
  sum.p = (1.0 + extreme + rz.equal) / (1.0 + runs);
  return sum;
}

// Relabellings drawn in run order on this thread, evaluated on all cores; false when
// cancelled. The runs are compared with the observed one by their centred Z, summed in
// double from the distances' decimal values (CentredCross), and reported as Z.
bool randomize(RunContext& ctx, int runs, RandomState& random, const CentredCross& cross, int n,
               double zObserved, RandomizedZ& out) {
  const double centredObserved = cross.z();
  const double shift = zObserved - centredObserved;
  std::vector<std::int32_t> perm(n), work(n);
  for (int i = 0; i < n; ++i) perm[i] = i;
  std::vector<std::int32_t> batch;
  std::vector<double> z;
  int lastPos = 0;
  const int perBatch = runsPerBatch(n, static_cast<std::int64_t>(n) * n, workerCount());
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
    cross.z(batch, count, z);
    for (int k = 0; k < count; ++k) {
      // Every run is placed (ties.h): a bound that is not a number decides nothing, and
      // the values themselves do.
      const Versus v = cross.versus(z[k], centredObserved);
      if (v == Versus::Above)
        ++out.greater;
      else if (v == Versus::Tie)
        ++out.equal;
      else
        ++out.less;
      z[k] += shift;
      out.z.add(z[k]);
      out.zMin = std::min(out.zMin, z[k]);
      out.zMax = std::max(out.zMax, z[k]);
    }
  }
  return true;
}

void matcorr(RunContext& ctx) {
  Settings s;
  if (!ctx.readOptions([&s](RunContext& c) { readSettings(c, s); })) return;
  const bool randomization = s.testOption == 2;
  if (s.testOption != 1 && s.testOption != 2) return ctx.fail(kErrUnknownOption);
  if (s.mainKind != 1 && s.mainKind != 2) return ctx.fail(kErrUnknownOption);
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
  // Both kept as typed beside their singles: 1000060.0027 is held as 1000060.
  first.keepValues = second.keepValues = true;
  if (!readMatrix(ctx, fw::files::kWork, CTX_RDMAIN, "Reading first matrix...",
                  Orientation::Straight, {s.mainKind == 1 ? SIZE_ROWSQUARE : SIZE_DATA}, first))
    return;
  if (!refuseBelowSingle(ctx, first, Orientation::Straight)) return;
  const int n = first.nrows;
  if (s.mainKind == 2 && first.ncols != n) return ctx.fail(kErrDistanceShape);
  {
    WkInput in;
    if (!in.open(fw::files::kWork2)) return ctx.fail(kErrOpenInput, CTX_RDSECOND);
    EngineError e;
    if (READ1(in, second, e) != 0) return ctx.fail(e, CTX_RDSECOND);
    if (second.nrows != n) return ctx.fail(kErrRowsDiffer);
  }

  if (!ctx.openResult()) return;
  TextOut& out = ctx.result;
  writeHead(ctx, s.description, s.mainKind == 1, first, second);
  if (s.secondKind != 1 && s.secondKind != 2) return ctx.fail(kErrUnknownOption);
  writeMethod(out, s.secondKind == 1, randomization, s.runs, s.seed);

  const int runs = randomization ? s.runs : 0;
  Distances x1, x2;
  std::string name;
  if (!distancesOf(ctx, first, s.mainKind == 1, s.mainMeasure,
                   "Calculating first distance matrix...", runs > 0, name, x1))
    return;
  writeDistances(out, "first", s.mainKind == 1, name, s.listFirst, x1.table, first.rowname);
  if (!readMatrix(ctx, fw::files::kWork2, CTX_RDSECOND, "Reading second matrix...",
                  Orientation::Straight, {s.secondKind == 1 ? SIZE_ROWSQUARE : SIZE_DATA}, second))
    return;
  if (!refuseBelowSingle(ctx, second, Orientation::Straight, WhichMatrix::Second)) return;
  if (s.secondKind == 2 && second.ncols != n) return ctx.fail(kErrDistanceShape);
  if (!distancesOf(ctx, second, s.secondKind == 1, s.secondMeasure,
                   "Calculating second distance matrix...", runs > 0, name, x2))
    return;
  writeDistances(out, "second", s.secondKind == 1, name, s.listSecond, x2.table, second.rowname);
  if (!out.ok()) return ctx.fail(kErrWriteOutput, CTX_WRRESULT);
  if (n <= 3) return ctx.fail(kErrTooSmall);
  if (s.pairList) writePairs(out, x1.table, x2.table);

  // Z is summed in double, and printed from that sum, as its mean and range are: the sum
  // of cross products of distances from about 1e19 up passes the single-precision
  // maximum. Z, r, their moments and the randomization test all take the distances'
  // decimals (typed, or computed from typed data), so that relabellings tie where those
  // tie and the report's r is the test's.
  // Each pass over the n by n tables below is long for many units: the caption in force is
  // shown again after each, so that a cancel is seen.
  const char* const inForce =
      s.secondKind == 1 ? "Calculating second distance matrix..." : "Reading second matrix...";
  if (!ctx.update(inForce)) return;
  const double zObserved = crossProduct(x1.table, x2.table);
  if (!ctx.update(inForce)) return;
  float r = 0;
  if (const EngineError e = mantelR(x1.table, x2.table, r)) return ctx.fail(e.code);
  if (!ctx.update(inForce)) return;
  // From here each table is centred in place: the test takes no copy of them.
  if (runs > 0) {
    RandomizedZ rz;
    const CentredCross cross(std::move(x1.table), std::move(x2.table), x1.boundSquares,
                             x2.boundSquares);
    if (!ctx.update(inForce)) return;
    if (!randomize(ctx, runs, random, cross, n, zObserved, rz)) return;
    writeRandomization(out, runs, n, r, zObserved, rz, summarize(rz, runs, r));
  } else {
    writeAsymptotic(out, r, zObserved,
                    mantelMoments(std::move(x1.table), std::move(x2.table), zObserved));
  }
  out.line();
  out.line(std::string(29, '*') + " Mantel test completed " + std::string(29, '*'));
}

}  // namespace

FW_ENGINE_ENTRY(MATCORR, matcorr)
