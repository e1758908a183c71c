// PERMANOVA: permutation-based multivariate analysis of variance on a distance
// matrix. The factors come from the second matrix (read first), the response is the
// main matrix, from which the squared distances among the rows are computed once.
// The driver checks the design (balance, replication, cells), runs PERMTEST and
// writes the tables, then the pairwise contrasts on request. The run frame reports
// the one failure.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "fenwix/engine/distance.h"
#include "fenwix/engine/frame.h"
#include "fenwix/engine/group_codes.h"
#include "fenwix/engine/groups.h"
#include "fenwix/engine/option_checks.h"
#include "fenwix/engine/options.h"
#include "fenwix/engine/steptick.h"
#include "fenwix/engine/typed_values.h"
#include "fenwix/engine/wkmatrix.h"
#include "fenwix/workfiles.h"
#include "permanova_contrasts.h"
#include "permanova_kernel.h"
#include "permanova_permtest.h"
#include "permanova_report.h"

namespace {

using namespace fw::eng;
using namespace fw::grp::permanova;

constexpr const char* kCaptionSecond = "Reading second matrix...";
constexpr const char* kCaptionGroups = "Allocating data to groups...";
constexpr const char* kCaptionMain = "Reading main matrix...";
constexpr const char* kCaptionDistances = "Calculating distance matrix...";

constexpr int kMaxGroups = 500;
constexpr int kClockSeed = 1;  // PerMANOVARandomOption

const std::string kBlank8(8, ' ');

struct Settings {
  std::string description;
  int design = 1;
  int measure = 1;
  bool pairwise = false;
  std::string factor1 = kBlank8, factor2 = kBlank8;
  int randomOption = kClockSeed;
  std::int32_t seed = 0;
  bool randomTest = false;
  int runs = 4999;
  bool writeRatios = false;
  bool countDistinct = false;
};

void readSettings(RunContext& ctx, Settings& s) {
  Options o;
  o.PerMANOVADesign = 1;
  o.PerMANOVADistance = 1;
  o.PerMANOVAPairwise = 1;
  o.PerMANOVAFactor1 = kBlank8;
  o.PerMANOVAFactor2 = kBlank8;
  o.PerMANOVARandomOption = kClockSeed;
  o.PerMANOVARandomizationRuns = 4999;
  o.PerMANOVAWriteFStatistics = 1;
  o.PerMANOVACountUniqueValues = 1;
  if (READOPT(o, ctx.err, readerProfileFor(ctx.engine())) != 0) return;
  ctx.title = o.OPTTITLE;
  s.description = o.Description;
  s.design = o.PerMANOVADesign;
  s.measure = o.PerMANOVADistance;
  s.factor1 = o.PerMANOVAFactor1;
  s.factor2 = o.PerMANOVAFactor2;
  s.randomOption = o.PerMANOVARandomOption;
  s.seed = o.PerMANOVARandomSeeds;
  OptionDecoder dec(ctx.err, o);
  s.pairwise = dec.flag(o.PerMANOVAPairwise);
  s.randomTest = dec.flag(o.PerMANOVARandomizationTest);
  s.writeRatios = dec.flag(o.PerMANOVAWriteFStatistics);
  s.countDistinct = dec.flag(o.PerMANOVACountUniqueValues);
  // R + 1 rows of ratios must stay countable; an options file written elsewhere may ask for
  // more runs than the dialog takes.
  s.runs = s.randomTest ? dec.beyondTable(o.PerMANOVARandomizationRuns, 0,
                                          std::numeric_limits<std::int32_t>::max() - 1)
                        : 0;
  // The seed where the user gives it, as its dialog allows it.
  if (s.randomTest && s.randomOption == 2) s.seed = dec.ranged(o.PerMANOVARandomSeeds);
}

bool isBlank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// One factor of the second matrix: its name, its column and its groups.
struct Factor {
  std::string name = kBlank8;
  int column = -1;
  GroupAllocation groups;
  int count() const { return groups.count(); }
};

// BALCHECK: every group of the factor as large as the first.
bool balanced(RunContext& ctx, const Factor& f) {
  if (f.count() < 2) {
    ctx.fail(kErrOneGroup);
    return false;
  }
  const int first = f.groups.size[0];
  if (std::all_of(f.groups.size.begin(), f.groups.size.end(), [&](int s) { return s == first; }))
    return true;
  // The report ends with this failure's message, which names the factor: said once.
  ctx.fail(kErrUnbalanced, 0, 0, f.name);
  return false;
}

// The cells of A x B: each must hold `expected` rows. Lists the cells that do not,
// by the codes of their groups, and reports `code`.
bool equalCells(RunContext& ctx, Design design, const Factor& A, const Factor& B, int expected,
                int code) {
  const int a = A.count(), b = B.count();
  std::vector<int> cells(static_cast<std::size_t>(a) * static_cast<std::size_t>(b), 0);
  for (std::size_t r = 0; r < A.groups.groupOf.size(); ++r)
    ++cells[static_cast<std::size_t>(A.groups.groupOf[r] - 1) * b + (B.groups.groupOf[r] - 1)];
  bool differ = false;
  for (int i = 1; i <= a; ++i) {
    for (int j = 1; j <= b; ++j) {
      const int count = cells[static_cast<std::size_t>(i - 1) * b + (j - 1)];
      if (count == expected) continue;
      differ = true;
      // The groups by their codes, in I5 where they fit.
      std::string line = "Factor combination:";
      fw::eng::putCode(line, A.groups.id[static_cast<std::size_t>(i - 1)], 5);
      fw::eng::putCode(line, B.groups.id[static_cast<std::size_t>(j - 1)], 5);
      fw::eng::putI(line, count, 10);
      line += " = cell size";
      fw::eng::putI(line, expected, 10);
      line += " = expected";
      ctx.result.line(line);
    }
  }
  if (!differ) return true;
  if (design == Design::Blocks) {
    ctx.fail(code);
    return false;
  }
  ctx.result.line();
  ctx.result.line("Unequal cell sizes not permitted.");
  if (isNested(design)) {
    ctx.result.line();
    ctx.result.line("Group identifiers should repeat for nested factors.  For example,");
    ctx.result.line("   If 3 levels of factor A are nested within 2 levels of B,");
    ctx.result.line("   factor A should be coded 1, 2, 3 for each level of B, not");
    ctx.result.line("   1, 2, 3, 4, 5, 6");
    ctx.result.line();
  }
  ctx.fail(code);
  return false;
}

// Replication of the groups or cells (N2 rows of the second matrix).
bool replicated(RunContext& ctx, Design design, const Factor& A, const Factor& B, int rows) {
  const double perGroup = static_cast<double>(rows) / A.count();
  if (design == Design::OneWay) {
    if (perGroup >= 2.0) return true;
    ctx.fail(kErrNoReplication);
    return false;
  }
  const double perCell = perGroup / B.count();
  if (design == Design::Blocks) {
    // One row in every block-and-group cell: the count alone does not show a block
    // holding one group twice and another not at all.
    if (perCell == 1.0 && equalCells(ctx, design, A, B, 1, kErrNotOnePerBlock)) return true;
    if (!ctx.failed()) ctx.fail(kErrNotOnePerBlock);
    return false;
  }
  if (perCell < 2.0) {
    ctx.fail(kErrNoReplication);
    return false;
  }
  return equalCells(ctx, design, A, B, rows / (A.count() * B.count()), kErrUnequalCells);
}

// The factor's column in the second matrix (FINDNAME, error 64).
bool locate(RunContext& ctx, const Matrix& second, Factor& f) {
  EngineError e = findName(f.name, second.colname, false, kErrGroupNotFound, ctx.result, f.column);
  if (!e) return refuseColumnBelowSingle(ctx, second, f.column, WhichMatrix::Second);
  ctx.err = e;
  return false;
}

// ALLOCGRP on the factor's column: at most 500 groups, no group of one row.
bool allocate(RunContext& ctx, const Matrix& second, Factor& f) {
  std::vector<float> values(static_cast<std::size_t>(second.nrows));
  for (int i = 0; i < second.nrows; ++i)
    values[static_cast<std::size_t>(i)] = second.x(i, f.column);
  GroupRequest request;
  request.capacity = kMaxGroups;
  request.oneItemCheck = true;
  std::vector<int> excluded;
  EngineError e = allocateGroups(
      values, {f.name, second.rowname, "grouping variable", second.wholeBeyondSingle(f.column)},
      request, &ctx.progress(), ctx.result, f.groups, excluded);
  if (!e) return true;
  ctx.err = e;
  return false;
}

// The main matrix, whose rows must match the second matrix's.
bool readMain(RunContext& ctx, int secondRows, Matrix& m) {
  if (!ctx.update(kCaptionMain)) return false;
  WkInput in;
  if (!in.open(fw::files::kWork)) {
    ctx.fail(kErrOpenInput, CTX_RDMAIN);
    return false;
  }
  EngineError e;
  m.keepValues = true;  // the distances take the values as typed
  if (READ1(in, m, e) != 0) {
    ctx.fail(e, CTX_RDMAIN);
    return false;
  }
  if (m.nrows != secondRows) {
    ctx.fail(kErrNotCompatible);
    return false;
  }
  if (!ctx.chksize(m.nrows, m.ncols, SIZE_ROWSQUARE)) return false;
  if (!m.allocate(m.nrows, m.ncols)) {
    ctx.fail(kErrMemory);
    return false;
  }
  if (READ24(in, m, Orientation::Straight, &ctx.progress(), e) != 0) {
    ctx.fail(e, CTX_RDMAIN);
    return false;
  }
  if (!in.close()) {
    ctx.fail(kErrClose, CTX_RDMAIN);
    return false;
  }
  return refuseBelowSingle(ctx, m, Orientation::Straight);
}

// The observed sums of squares, mean squares and F ratios as the report prints them
// (single precision for SS and MS): false when any is infinite or undefined.
bool finiteStatistics(const PermOutcome& o) {
  const auto finite = [](double v) { return std::isfinite(static_cast<float>(v)); };
  if (!finite(o.sst) || !finite(o.observed.ssr) || !finite(o.msr)) return false;
  for (int t = 0; t < o.layout.terms; ++t) {
    const auto k = static_cast<std::size_t>(t);
    if (!finite(o.observed.ss[k]) || !finite(o.ms[k]) || !std::isfinite(o.observed.f[k]))
      return false;
  }
  return true;
}

void permanova(RunContext& ctx) {
  if (!ctx.openResult()) return;
  Settings s;
  if (!ctx.readOptions([&s](RunContext& c) { readSettings(c, s); })) return;

  ctx.banner(1, 20, " Permutation based MANOVA (PerMANOVA) ");
  ctx.header();
  writeCitation(ctx.result, s.description);

  // Factor roles: the nested designs take the higher level ("PerMANOVAFactor2") as A.
  if (!isDesign(s.design)) return ctx.fail(kErrUnknownOption);
  const Design design = static_cast<Design>(s.design);
  Factor A, B;
  A.name = isNested(design) ? s.factor2 : s.factor1;
  if (hasSecondFactor(design)) {
    B.name = isNested(design) ? s.factor1 : s.factor2;
    // The design needs a second factor; a blank name would match no column.
    if (isBlank(B.name)) {
      constexpr const char* kNoSecond = "This design needs a second factor, but none was named.";
      ctx.result.line();
      ctx.result.line(kNoSecond);
      ctx.fail(kErrGroupNotFound);
      ctx.err.detail = kNoSecond;  // the error box says it as well
      return;
    }
  }
  std::vector<std::string> sources = {A.name};
  if (hasSecondFactor(design)) sources.push_back(B.name);
  if (design == Design::Factorial) sources.push_back("Interac.");

  std::int32_t seed = s.seed;
  const bool clockSeed = s.randomOption == kClockSeed;
  if (clockSeed) {
    const RunTime t = ctx.clock();
    seed = t.second * 100 + t.hundredths;
  }
  RandomState random;
  {
    std::int32_t restart = -seed;
    urand(restart, random);
  }

  // The factors.
  Matrix second;
  if (!readMatrix(ctx, fw::files::kWork2, CTX_RDSECOND, kCaptionSecond, Orientation::Straight,
                  {SIZE_DATA}, second))
    return;
  if (!locate(ctx, second, A)) return;
  const bool twoFactors = hasSecondFactor(design);
  if (twoFactors) {
    if (B.name == A.name) return ctx.fail(kErrRepeatedFactor, 0, 0, B.name);
    if (!locate(ctx, second, B)) return;
  }
  if (!ctx.update(kCaptionGroups)) return;
  if (!allocate(ctx, second, A)) return;
  if (twoFactors && !allocate(ctx, second, B)) return;
  const int rows = second.nrows;
  second = Matrix{};
  if (!balanced(ctx, A)) return;
  if (twoFactors && !balanced(ctx, B)) return;
  if (!replicated(ctx, design, A, B, rows)) return;

  // The response and its squared distances.
  Matrix x;
  if (!readMain(ctx, rows, x)) return;
  writeGroupsAndMatrix(ctx.result, A.name, twoFactors ? B.name : std::string(), x.nrows, x.arows,
                       x.ncols, x.acols);
  if (!ctx.update(kCaptionDistances)) return;
  // The squares in double precision as the sums give them: sums of squares that tie in
  // exact arithmetic stay within the data's rounding of each other.
  PackedSquares d;
  std::string measureName;
  if (EngineError e = computeSquares(static_cast<DistanceMeasure>(s.measure),
                                     DataView::rowMajor(x.xmat, x.nrows, x.ncols), {}, d,
                                     measureName, x.colname, gaugeTick(ctx.progress())))
    return ctx.fail(e);
  // As typed, where the singles do not hold the values (10000002.7, held as 10000003).
  if (EngineError e =
          retypeSquares(static_cast<DistanceMeasure>(s.measure), x,
                        DataView::rowMajor(x.xmat, x.nrows, x.ncols), d, gaugeTick(ctx.progress())))
    return ctx.fail(e);
  writeMeasure(ctx.result, measureName);
  const std::string colLabel = x.acols;
  x = Matrix{};

  // The analysis of variance and its randomizations.
  std::vector<std::int32_t> labelsA(A.groups.groupOf.begin(), A.groups.groupOf.end());
  std::vector<std::int32_t> labelsB;
  if (twoFactors) labelsB.assign(B.groups.groupOf.begin(), B.groups.groupOf.end());
  PermInput in;
  in.design = design;
  in.d = &d;
  in.labelsA = labelsA;
  in.labelsB = labelsB;
  in.a = A.count();
  in.b = twoFactors ? B.count() : 1;
  in.runs = s.runs;
  PermServices services;
  services.random = &random;
  services.progress = &ctx.progress();
  services.result = &ctx.result;
  PermOutcome o;
  if (EngineError e = permtest(in, services, o)) return ctx.fail(e);
  // Sums of squares beyond single precision (distances from about 1e19 up) leave no
  // statistic to print: refused as a distance overflow rather than printed as infinite.
  if (!finiteStatistics(o)) return ctx.fail(distanceBeyondSingle(BeyondSingle::SumsOfSquares));

  writeDesign(ctx.result, design, colLabel, A.name, B.name);
  writeRandomization(ctx.result, s.runs, seed, clockSeed);
  writeAnovaTable(ctx.result, sources, o, s.runs);
  writeRunStatistics(ctx.result, sources, o, s.runs);
  writeComponents(ctx.result, sources, o);
  if (s.writeRatios) writeRatioList(ctx.result, sources, o, s.runs);
  if (s.countDistinct) writeDistinctCounts(ctx.result, sources, o, s.runs);

  if (s.pairwise) {
    ContrastInput c;
    c.design = design;
    c.d = &d;
    c.groupsA = A.groups.groupOf;
    c.codesA = A.groups.id;
    if (twoFactors) {
      c.groupsB = B.groups.groupOf;
      c.codesB = B.groups.id;
    }
    c.nameA = A.name;
    c.nameB = B.name;
    c.layout = o.layout;
    c.runs = s.runs;
    if (design == Design::Factorial) c.interactionP = o.p(2, s.runs);
    if (EngineError e = writeContrasts(c, services, ctx.result)) return ctx.fail(e);
  }
  ctx.banner(0, 28, " PerMANOVA finished ");
}

}  // namespace

FW_ENGINE_ENTRY(PERMANOVA, permanova)
