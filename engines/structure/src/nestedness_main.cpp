// NESTEDNESS: nestedness of the main matrix read as presences (values above 0)
// of species (columns) in sample units (rows). Orders rows and columns by their
// numbers of presences, counts the discrepancy of the ordered matrix, and
// compares it with the discrepancies of 9999 null matrices drawn with the
// observed column frequencies: the standardized nestedness with a one-tailed p
// from Student's t and a randomization p. Writes RESULT.TXT, the null
// discrepancies (DISCREPANCIES.TXT), the ordered matrix (SortedMatrix.WK1) and
// the sorted positions of the rows and columns (NestRows.GPH, NestCols.GPH).
// Called as an add-in library; the run frame reports the one failure.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "fenwix/engine/frame.h"
#include "fenwix/engine/graphfile.h"
#include "fenwix/engine/options.h"
#include "fenwix/engine/outfile.h"
#include "fenwix/engine/parallel.h"
#include "fenwix/engine/random.h"
#include "fenwix/engine/randomization_tests.h"
#include "fenwix/engine/wkmatrix.h"
#include "fenwix/engine/wkread.h"
#include "fenwix/formats/moments.h"
#include "fenwix/structure/nestedness.h"
#include "fenwix/workfiles.h"

namespace {

using namespace fw::eng;
using namespace fw::structure::nested;

constexpr int kRuns = 9999;
// Discrepancies are whole counts: they tie only when equal.
constexpr const RandomizationTest& kNullTest = randomizationTest("NESTEDNESS");

constexpr const char* kDiscrepancySource = "Brualdi & Sanderson 1999";
constexpr const char* kNullSource = "Jonsson 2001";

void readSettings(RunContext& ctx, std::string& description) {
  Options o;
  if (READOPT(o, ctx.err, readerProfileFor(ctx.engine())) != 0) return;
  ctx.title = o.OPTTITLE;
  description = o.Description;
}

void writeObservedLines(TextOut& out, float dA, float ed, float sd) {
  out.write("(G14.5,A)", {dA, " = Discrepancy observed = d(A)"});
  out.write("(G14.5,A)", {ed, " = Discrepancy expected under null hypothesis, E(d)"});
  out.write("(G14.5,A)", {sd, " = Standard deviation of discrepancy under null hypothesis, s(d)"});
  out.line();
}

void writeReferences(TextOut& out) {
  out.line();
  out.line();
  out.write("(30X,A)", {" REFERENCES "});
  out.line("Brualdi, R.A. & J.G. Sanderson. 1999. Nested species subsets, gaps, and");
  out.line("    discrepancy. Oecologia 119:256-264.");
  out.line("Jonsson, B.G. 2001. A null model for randomization tests of nestedness in");
  out.line("    species assemblages. Oecologia 127:309-313.");
}

// Reads the main matrix of the open worksheet, sized and checked.
bool readData(RunContext& ctx, WkInput& in, Matrix& x) {
  if (!ctx.update("Reading main matrix...")) return false;
  EngineError e;
  if (READ1(in, x, e) != 0) return ctx.fail(e, CTX_RDMAIN), false;
  if (!ctx.chksize(x.nrows, x.ncols, SIZE_DATA)) return false;
  x.keepValues = true;  // the sorted matrix holds them as the worksheet does
  if (!x.allocate(x.nrows, x.ncols)) return ctx.fail(kErrMemory), false;
  if (READ24(in, x, Orientation::Straight, &ctx.progress(), e) != 0)
    return ctx.fail(e, CTX_RDMAIN), false;
  if (!in.close()) return ctx.fail(kErrClose, CTX_RDMAIN), false;
  // A value read as 0 would be an absence.
  return refuseBelowSingle(ctx, x, Orientation::Straight);
}

// The sorted matrix (SortedMatrix.WK1) and the sorted positions of the rows and
// columns in input order, 1 for the most presences (NestRows.GPH, NestCols.GPH).
bool writeSorted(RunContext& ctx, const std::string& description, const Matrix& x,
                 const Sorted& obs) {
  const int n = x.nrows, p = x.ncols;
  Matrix sorted;
  sorted.arows = x.arows;
  sorted.acols = x.acols;
  if (!sorted.allocate(n, p)) return ctx.fail(kErrMemory), false;
  // Each value moves to its sorted place as the worksheet holds it.
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < p; ++c)
      copyCell(sorted, static_cast<std::size_t>(i) * p + c, x,
               static_cast<std::size_t>(obs.rowOrder[i]) * p + obs.colOrder[c]);
  for (int i = 0; i < n; ++i) sorted.rowname[i] = x.rowname[obs.rowOrder[i]];
  for (int c = 0; c < p; ++c) {
    sorted.colname[c] = x.colname[obs.colOrder[c]];
    sorted.vartype[c] = x.vartype[obs.colOrder[c]];
  }
  if (!ctx.update("Writing sorted matrix...")) return false;
  int sheetPos = 0;
  if (!writeMatrix(ctx, fw::files::kSortedMatrix, sorted, Orientation::Straight, true, sheetPos,
                   CTX_WRMAIN))
    return false;

  TextOut& out = ctx.result;
  std::vector<float> rowScore(static_cast<std::size_t>(n)), colScore(static_cast<std::size_t>(p));
  for (int i = 0; i < n; ++i) rowScore[obs.rowOrder[i]] = static_cast<float>(i + 1);
  for (int c = 0; c < p; ++c) colScore[obs.colOrder[c]] = static_cast<float>(c + 1);
  if (EngineError ge = writeGraphFile(fw::files::kNestRows, description, 1, n, rowScore, x.rowname,
                                      GraphKind::Points)) {
    out.line();
    out.line("Error writing graph row file indexed to reordered matrix.  ");
    ctx.err = ge;
    return false;
  }
  if (EngineError ge = writeGraphFile(fw::files::kNestCols, description, 1, p, colScore, x.colname,
                                      GraphKind::Points)) {
    out.line();
    out.line("Error writing graph column file indexed to reordered matrix.  ");
    ctx.err = ge;
    return false;
  }
  return true;
}

// The discrepancies of the null matrices: their mean and standard deviation, and
// how many reach no higher than the observed one.
struct NullDistribution {
  float expected = 0, sd = 0;
  std::int32_t atMost = 0;
};

// Draws kRuns null matrices with the observed column totals, writing each
// discrepancy to `disc`; false when cancelled or the file fails. The generator's
// stream is read as consecutive blocks of n x p numbers, one matrix each, and the
// null matrices are the blocks the sort accepts, in order (a refused matrix is drawn
// again from the numbers that follow it). Blocks are drawn and sorted on all cores
// a batch at a time, each share of a batch from the state that the blocks before it
// leave (found without drawing them); the discrepancies of the accepted blocks are
// taken in order, so the files are the same whatever the thread count.
bool nullDistribution(RunContext& ctx, RandomState& rs, TextOut& disc, const Matrix& x,
                      const Sorted& obs, float dA, NullDistribution& out) {
  const int n = x.nrows, p = x.ncols;
  const std::vector<std::int32_t> nullTotals = obs.colSorted;
  const std::size_t cells = static_cast<std::size_t>(n) * static_cast<std::size_t>(p);
  const int threads = workerCount();
  // Blocks per batch: a few per thread, so that the gauge moves often.
  const int batch = threads == 1 ? 1 : 16 * threads;
  struct Share {
    std::vector<float> m;
    std::vector<char> rowSeen;
    Sorted sorted;
    RandomState end;  // the state after the share's blocks
  };
  std::vector<Share> shares(static_cast<std::size_t>(threads));
  struct Block {
    bool accepted = false;
    float d = 0;
  };
  std::vector<Block> blocks(static_cast<std::size_t>(batch));
  int lastPos = 0;
  int next = 1;  // the run taken next
  const auto drawAndSort = [&](int count) {
    const int used = std::min(count, threads);
    parallelFor(0, used, [&](int k) {
      Share& share = shares[static_cast<std::size_t>(k)];
      if (share.m.size() != cells) {
        share.m.resize(cells);
        share.sorted.resize(n, p);
      }
      const int first = count * k / used, last = count * (k + 1) / used;
      RandomState state = advanced(rs, static_cast<std::uint64_t>(first) * cells);
      for (int j = first; j < last; ++j) {
        Block& b = blocks[static_cast<std::size_t>(j)];
        b.accepted = nullMatrix(share.m, n, p, nullTotals, state, share.rowSeen);
        if (!b.accepted) continue;
        if (nestSort(share.m, n, p, share.sorted) != 0)
          throw std::logic_error("null matrix refused");
        b.d = share.sorted.discrepancy;
      }
      share.end = state;
    });
    rs = shares[static_cast<std::size_t>(used - 1)].end;
  };

  std::vector<float> d(kRuns);
  double sum = 0;
  const Format discLine("(I10,F14.0)");
  while (next <= kRuns) {
    const int count = std::min(batch, kRuns + 1 - next);
    drawAndSort(count);
    for (int j = 0; j < count; ++j) {
      const Block& b = blocks[static_cast<std::size_t>(j)];
      if (!b.accepted) continue;
      if (!ctx.gauge(1, kRuns, next, lastPos)) return false;
      const float dk = b.d;
      if (atMostObserved(kNullTest, dk, dA)) ++out.atMost;
      sum += dk;
      d[next - 1] = dk;
      disc.write(discLine, {next, dk});
      ++next;
    }
  }
  // The file goes in place here; a full disk is reported with the file and why.
  if (!disc.close()) {
    ctx.fail(0, CTX_WRTEMP);
    ctx.err.detail = disc.failure().message();
    return false;
  }
  out.expected = static_cast<float>(sum / kRuns);
  out.sd = static_cast<float>(std::sqrt(fw::stats::deviations(d).variance()));
  return true;
}

void writeTests(RunContext& ctx, float dA, const NullDistribution& null) {
  TextOut& out = ctx.result;
  writeObservedLines(out, dA, null.expected, null.sd);
  if (null.sd <= 0) {
    out.line("     undefined = Nestedness, N_a = [d(A)-E(d)]/s(d)");
    out.line();
    out.write("(14X,A)", {"   Note: standard deviation is zero, so nestedness cannot be"});
    out.write("(14X,A)", {"         calculated. Your main matrix is probably completely"});
    out.write("(14X,A)", {"         full or completely empty or too small."});
    return;
  }
  const float na = (dA - null.expected) / null.sd;
  out.write("(G14.5,A)", {na, " = Nestedness, N_a = [d(A)-E(d)]/s(d)"});
  out.line();
  out.write("(14X,A)", {"   Note: discrepancy and nestedness calculated with method of"});
  out.write("(9X,A,A)", {kDiscrepancySource, ".  Null matrices formed with"});
  out.write("(9X,A,A,A)", {"method of ", kNullSource, "."});

  out.line();
  out.line("Probabilities of type I error for null hypothesis that observed");
  out.line("nestedness is no greater than expected by chance, based on");
  out.line(std::string("null matrices created by method of ") + kNullSource + ".  The p-values");
  out.line("are calculated by two methods, as indicated below.");
  out.line();
  // A p the eight decimals would show as 0 takes the field's exponent form.
  std::string tp;
  fw::eng::putFOrE(tp, tLowerTail(na), 12, 8, true);
  out.write("(A,A,I6,A)",
            {tp, " = p, from t-distribution with", kTestDegreesOfFreedom, " degrees of freedom,"});
  out.write("(12X,A)", {"   one-tailed test of Ho: no difference between d(A) and E(d)"});
  out.write("(12X,A)", {"                      Ha: d(A) < E(d)"});
  out.line();

  const float pr = static_cast<float>(null.atMost + 1) / 10000.0f;
  out.write("(F9.5,A)", {pr, " = p, as proportion of randomizations with discrepancy equal to "});
  out.write("(9X,A)", {"      or less than the observed discrepancy, 1-tailed test "});
  out.line();
  out.write("(I9,A)", {null.atMost, " = number of runs with discrepancy <= d(A)"});
  out.write("(I9,A)", {kRuns, " = total number of randomization runs"});
  out.line();
  writeReferences(out);
}

void nestedness(RunContext& ctx) {
  if (!ctx.result.openReplacing(fw::files::kResult))
    return failOpening(ctx, ctx.result, fw::files::kResult, kErrOpenOutput);
  // Put in place only when all the discrepancies are written: a refused, cancelled or killed
  // run leaves the previous file whole.
  TextOut disc;
  if (!disc.openReplacing(fw::files::kDiscrepancies))
    return failOpening(ctx, disc, fw::files::kDiscrepancies, kErrOpenOutput);
  WkInput in;
  if (!in.open(fw::files::kWork)) return ctx.fail(kErrOpenInput, CTX_RDMAIN);
  std::string description;
  if (!ctx.readOptions([&](RunContext& c) { readSettings(c, description); })) return;
  Matrix x;
  if (!readData(ctx, in, x)) return;
  const int n = x.nrows, p = x.ncols;

  if (!ctx.update("Calculating nestedness...")) return;
  // The generator restarts from the clock; every later draw continues its stream.
  RandomState rs;
  const RunTime now = ctx.clock();
  std::int32_t seed = -(100 * now.second + now.hundredths);
  urand(seed, rs);

  TextOut& out = ctx.result;
  ctx.banner(3, 29, " Nestedness Analysis ");
  ctx.header();
  out.write("(A80)", {description});
  out.line();
  out.write("(13X,A,I5,1X,A8,A,I5,1X,A8)",
            {"Nestedness statistics for", p, x.acols, " in", n, x.arows});
  out.line();

  for (float v : x.xmat)
    if (v < 0) return ctx.fail(kErrNegativeNotAllowed);
  Sorted obs;
  obs.resize(n, p);
  if (nestSort(x.xmat, n, p, obs) != 0) return ctx.fail(kErrTooSmall);
  const float dA = obs.discrepancy;
  if (!writeSorted(ctx, description, x, obs)) return;

  if (!ctx.update("Performing randomization test...")) return;
  NullDistribution null;
  if (!nullDistribution(ctx, rs, disc, x, obs, dA, null)) return;
  writeTests(ctx, dA, null);
  ctx.banner(1, 23, " Completed nestedness calculations ");
}

}  // namespace

FW_ENGINE_ENTRY(NESTEDNESS, nestedness)
