// MODIFY's random sampling of rows (simple or stratified, kept or deleted by
// position in both matrices) and the appending of another matrix below the rows.
#include <algorithm>
#include <cstdint>

#include "fenwix/engine/group_codes.h"
#include "fenwix/engine/groups.h"
#include "fenwix/engine/random.h"
#include "fenwix/engine/wkmatrix.h"
#include "fenwix/engine/wkread.h"
#include "fenwix/formats/format.h"
#include "fenwix/formats/modify_checks.h"
#include "fenwix/formats/shortnames.h"
#include "fenwix/workfiles.h"
#include "modify_run.h"

namespace fw::datamod::modify {

using fw::eng::EngineError;
using fw::eng::Matrix;

namespace {

constexpr int kMaxStrata = 500;
constexpr int kMaxPasses = 100;

struct Stratum {
  int id = 0;
  int size = 0;
  float p = 0.0f;  // selection probability; negative: removal probability
  int count = 0;   // rows drawn
  bool done = false;
};

// GRPREPORT: the group table; `counts` replaces the sizes after the drawing.
void groupReport(fw::eng::TextOut& out, const std::string& name, const std::vector<Stratum>& g,
                 bool counts) {
  // The identifiers in I10, or wider for the whole table where one needs more.
  std::vector<int> ids;
  for (const Stratum& st : g) ids.push_back(st.id);
  const int idColumns = fw::eng::codeColumnsApart(ids, 10);
  const std::string format = "(I5,I" + std::to_string(idColumns) + ",I14,4X,G14.6)";
  out.line();
  out.line("Groups defined by " + name);
  out.line("Group" + std::string(static_cast<std::size_t>(idColumns - 10), ' ') +
           "   Identifier    N of items  Sampling p");
  std::int64_t total = 0;
  for (std::size_t k = 0; k < g.size(); ++k) {
    const int n = counts ? g[k].count : g[k].size;
    total += n;
    out.write(format, {static_cast<int>(k + 1), g[k].id, n, g[k].p});
  }
  out.write("('Total'," + std::to_string(idColumns) + "X,I14)", {total});
}

// The number of rows to keep that the check refuses, reported with the check's refusal.
bool outOfBounds(Pass& ps, int number, const fw::fmt::ModifyRefusal& r) {
  ps.out().list({"Error: Number to keep is out of bounds:", number});
  return ps.fail(r.code, 0, r.number);
}

// The grouping value of each of the n rows being sampled, from the second matrix
// (main matrix sampled) or from the sampled matrix itself, and the first whole number of
// the variable's worksheet column that single precision could not hold.
bool strataValues(Pass& ps, int n, std::vector<float>& values, Matrix::WholeBeyondSingle& beyond) {
  Matrix src;
  const Matrix* from = &ps.w;
  bool srcTransposed = ps.transposed;
  if (!ps.secondMatrix) {
    if (!readSheet(ps.ctx, fw::files::kWork2, fw::eng::CTX_RDSECOND, false, src)) return false;
    if (const auto r = fw::fmt::RowsRefusal(n, src.nrows)) {
      auto& out = ps.out();
      out.line();
      out.line("The two matrices must match.");
      out.write("(I10,' = rows in main')", {n});
      out.write("(I10,' = rows in second')", {src.nrows});
      return ps.fail(r->code);
    }
    from = &src;
    srcTransposed = false;
  }
  const std::vector<std::string>& names = srcTransposed ? from->rowname : from->colname;
  int index = 0;
  const EngineError e =
      fw::eng::findName(ps.s.strataVar, names, false, kErrGroupNotFound, ps.out(), index);
  if (e) {
    ps.ctx.err = e;
    ps.ctx.fail(e.code, e.context, e.row, e.name);
    ps.ctx.err.reported = e.reported;
    return false;
  }
  values.resize(static_cast<std::size_t>(n));
  for (int r = 0; r < n; ++r)
    values[static_cast<std::size_t>(r)] = srcTransposed ? from->x(index, r) : from->x(r, index);
  beyond = from->wholeBeyondSingle(index);  // the worksheet's column, either way
  return true;
}

// Simple drawing: D distinct rows, each by repeated draws until one is free.
bool drawSimple(Pass& ps, int n, int keep, fw::eng::RandomState& rs) {
  ps.retention = keep <= n - keep;
  const int d = std::min(keep, n - keep);
  int lastPos = 0;
  for (int k = 1; k <= d; ++k) {
    if (!ps.ctx.gauge(0, d, k, lastPos)) return false;
    int r = 0;
    for (;;) {
      r = fw::eng::drawBelow(n, rs) + 1;  // every row equally likely
      if (!ps.ctx.update("Selecting rows...")) return false;
      if (!ps.marks[static_cast<std::size_t>(r - 1)]) break;
    }
    ps.marks[static_cast<std::size_t>(r - 1)] = 1;
  }
  ps.out().line();
  ps.out().write(
      ps.retention ? "(I10,' rows chosen for retention.')" : "(I10,' rows chosen for deletion')",
      {d});
  return true;
}

// Stratified drawing: passes over the rows, adjusting each stratum's probability
// until it holds its target.
bool drawStrata(Pass& ps, int n, int target, std::vector<Stratum>& g,
                const std::vector<int>& groupOf, std::int32_t& seed, fw::eng::RandomState& rs) {
  ps.retention = true;
  auto& out = ps.out();
  for (int pass = 1; pass <= kMaxPasses; ++pass) {
    int lastPos = 0;
    for (int r = 0; r < n; ++r) {
      if (!ps.ctx.gauge(0, n, r + 1, lastPos)) return false;
      Stratum& s = g[static_cast<std::size_t>(groupOf[static_cast<std::size_t>(r)] - 1)];
      if (s.done) continue;
      const float u = fw::eng::urand(seed, rs);
      char& mark = ps.marks[static_cast<std::size_t>(r)];
      if (s.p > 0.0f) {
        if (!mark && u <= s.p) {
          mark = 1;
          ++s.count;
        }
      } else if (mark && u <= -s.p) {
        mark = 0;
        --s.count;
      }
    }
    bool all = true;
    for (Stratum& s : g) {
      if (s.done) continue;
      if (s.p >= 1.0f || s.count == target) {
        s.done = true;
        continue;
      }
      all = false;
      if (s.count > target)
        s.p = static_cast<float>(target - s.count) / static_cast<float>(s.count);
      else
        s.p = static_cast<float>(target - s.count) / static_cast<float>(s.size - s.count);
    }
    if (all) {
      out.line();
      out.line();
      out.line("Final Group Sizes");
      for (Stratum& s : g) s.p = static_cast<float>(s.count) / static_cast<float>(s.size);
      groupReport(out, ps.s.strataVar, g, true);
      return true;
    }
  }
  std::vector<int> numbers, ids, done;
  for (std::size_t k = 0; k < g.size(); ++k) {
    numbers.push_back(static_cast<int>(k + 1));
    ids.push_back(g[k].id);
    done.push_back(g[k].done ? 1 : 0);
  }
  out.list({"Stratified sampling quit at 100 iterations."});
  out.list({"Group:   ", numbers});
  out.list({"Group ID:", ids});
  out.list({"Finished:", done});
  return true;
}

// The first pass's choice of rows: marks and mode; false when the run ends
// (a failure, or the request to keep every row).
bool chooseRows(Pass& ps, int n) {
  Settings& s = ps.s;
  auto& out = ps.out();
  const fw::eng::RunTime now = ps.ctx.clock();
  std::int32_t seed = -(now.second * 100 + now.hundredths);
  fw::eng::RandomState rs;
  fw::eng::urand(seed, rs);  // restarts the generator; the value is not used

  int keep = 0;
  std::vector<Stratum> strata;
  fw::eng::GroupAllocation groups;
  fw::fmt::ModifySettings f;
  f.stratified = s.stratified;
  f.rowsSimple = s.rowsSimple;
  f.rowsStrata = s.rowsStrata;
  f.rowsSimpleItem = s.rowsSimpleItem;
  f.rowsStrataItem = s.rowsStrataItem;
  const auto refused = fw::fmt::SampleRefusal(f, n);
  if (s.stratified == 0) {
    keep = fw::fmt::SimpleSampleSize(s.rowsSimple, n);
    if (refused) return outOfBounds(ps, keep, *refused);
    if (keep == n) {
      out.line();
      out.line();
      out.write("('The number of rows requested to keep',I10)", {keep});
      out.write("('is greater than or equal to the total number of rows:',I10)", {n});
      out.line("so matrix NOT sampled.");
      return false;  // the run ends without a new matrix and without an error
    }
    out.line();
    out.line();
    out.line("Sampling rows.");
    out.write("(I10,' = sample size from')", {keep});
    // The matrix is held transposed: its row entity is the label of the held columns.
    out.write("(I10,' rows of ',A8)", {n, ps.transposed ? ps.w.acols : ps.w.arows});
  } else {
    if (!ps.ctx.update("Setting up strata...")) return false;
    // A negative target cannot be met by any number of passes.
    if (refused) return outOfBounds(ps, s.rowsStrata, *refused);
    out.line();
    out.line();
    out.line("Stratified sampling of rows.");
    out.write("(I10,' = sample size from each group defined by ',A)", {s.rowsStrata, s.strataVar});
    out.write("(I10,' = number of rows in original matrix.')", {n});
    std::vector<float> values;
    Matrix::WholeBeyondSingle beyond;
    if (!strataValues(ps, n, values, beyond)) return false;
    fw::eng::GroupRequest req;
    req.capacity = kMaxStrata;
    const std::vector<std::string>& rowNames = ps.transposed ? ps.w.colname : ps.w.rowname;
    std::vector<int> excluded;
    const EngineError e =
        fw::eng::allocateGroups(values, {s.strataVar, rowNames, "grouping variable", beyond}, req,
                                &ps.ctx.progress(), out, groups, excluded);
    if (e) {
      ps.ctx.fail(e);
      ps.ctx.err.reported = e.reported;
      return false;
    }
    const int ng = groups.count();
    keep = s.rowsStrata != 0 ? s.rowsStrata
                             : static_cast<int>(std::max(
                                   1.0f, 0.25f * static_cast<float>(n) / static_cast<float>(ng)));
    strata.resize(static_cast<std::size_t>(ng));
    for (int k = 0; k < ng; ++k) {
      Stratum& st = strata[static_cast<std::size_t>(k)];
      st.id = groups.id[static_cast<std::size_t>(k)];
      st.size = groups.size[static_cast<std::size_t>(k)];
      st.p = std::min(1.0f, static_cast<float>(keep) / static_cast<float>(st.size));
    }
    groupReport(out, s.strataVar, strata, false);
  }

  if (!ps.ctx.update("Selecting rows...")) return false;
  ps.marks.assign(static_cast<std::size_t>(n), 0);
  const bool drawn = s.stratified == 0 ? drawSimple(ps, n, keep, rs)
                                       : drawStrata(ps, n, keep, strata, groups.groupOf, seed, rs);
  if (!drawn) return false;

  std::vector<std::string> names;
  for (int r = 0; r < n; ++r)
    if (ps.marks[static_cast<std::size_t>(r)])
      names.push_back(ps.w.colname[static_cast<std::size_t>(r)]);
  out.line();
  out.line(ps.retention ? "List of retained items:" : "List of deleted items:");
  writeNames(out, names, 10);
  return true;
}

}  // namespace

bool readSheet(fw::eng::RunContext& ctx, const std::string& file, int context, bool transposed,
               Matrix& m) {
  fw::eng::WkInput in;
  if (!fw::eng::openSheet(ctx, in, file, context, m)) return false;
  EngineError e;
  const int n = transposed ? m.ncols : m.nrows;
  const int p = transposed ? m.nrows : m.ncols;
  if (!ctx.chksize(n, p, 1)) return false;
  // A value the run moves or leaves as it is goes back as the worksheet holds it.
  m.keepValues = true;
  if (!m.allocate(n, p)) {
    ctx.fail(fw::eng::kErrMemory);
    return false;
  }
  if (fw::eng::READ24(
          in, m, transposed ? fw::eng::Orientation::Transposed : fw::eng::Orientation::Straight,
          &ctx.progress(), e) != 0) {
    // A cell that is no single-precision number is named with its row and column.
    const bool cell = e.code == fw::eng::kWkTooLarge || e.code == fw::eng::kWkNotANumber;
    ctx.fail(e, cell ? context : 0);
    return false;
  }
  if (transposed) std::swap(m.arows, m.acols);
  if (!in.close()) {
    ctx.fail(fw::eng::kErrClose, context);
    return false;
  }
  // What single precision kept of such a value (a few digits or 0) would be written back
  // as the data.
  return fw::eng::refuseBelowSingle(
      ctx, m, transposed ? fw::eng::Orientation::Transposed : fw::eng::Orientation::Straight,
      context == fw::eng::CTX_RDSECOND ? fw::eng::WhichMatrix::Second : fw::eng::WhichMatrix::Main);
}

bool sampleRows(Pass& ps) {
  // The rows are the items (the matrix is held transposed).
  const int n = ps.w.ncols;
  if (ps.firstPass) {
    if (!ps.ctx.update("Sampling rows...")) return false;
    if (!chooseRows(ps, n)) return false;
  }
  std::vector<char> keep(static_cast<std::size_t>(n), 0);
  for (int r = 0; r < n; ++r) {
    const bool drawn =
        r < static_cast<int>(ps.marks.size()) && ps.marks[static_cast<std::size_t>(r)];
    keep[static_cast<std::size_t>(r)] = ps.retention ? drawn : !drawn;
  }
  keepItems(ps.w, keep, false);
  auto& out = ps.out();
  out.line();
  out.write(ps.secondMatrix ? "('Saving:',I6,' items in second matrix.')"
                            : "('Saving:',I6,' items in main matrix.')",
            {ps.w.ncols});
  return true;
}

// ---- appending a matrix (code 24) -----------------------------------------------

bool appendMatrix(Pass& ps) {
  Matrix& w = ps.w;
  auto& out = ps.out();
  const std::string& path = ps.s.appendPath;
  {
    fw::eng::WkInput probe;
    if (path.empty() || !probe.open(path)) {
      out.line();
      out.write("('Could not find or open matrix to append: ',A240)", {path});
      return ps.fail(fw::eng::kErrOpenInput, fw::eng::CTX_RDAPPEND);
    }
  }
  if (!ps.ctx.update("Reading matrix to append...")) return false;
  Matrix a;
  if (!readSheet(ps.ctx, path, fw::eng::CTX_RDAPPEND, false, a)) return false;

  const int rowsA = w.nrows, colsB = w.ncols, r2 = a.nrows, c2 = a.ncols;
  // A name that two columns carry where a column is matched by it: the name and both
  // columns, then the check's refusal.
  const fw::fmt::AppendedColumns match = fw::fmt::AppendColumns(w.colname, a.colname);
  if (const auto& r = match.refusal) {
    ps.out().list({"Variable name used more than once: ", r->name});
    ps.out().list({"at positions", match.first + 1, match.second + 1,
                   match.ofMain ? "of the main matrix" : "of the matrix to append"});
    return ps.fail(r->code, 0, r->number, r->name);
  }
  const std::vector<int>& into = match.into;
  const int cNew = match.added;
  const int rows = rowsA + r2, cols = colsB + cNew;
  if (!ps.ctx.chksize(rows, cols, 1)) return false;
  Matrix c;
  c.arows = w.arows;
  c.acols = w.acols;
  if (!c.allocate(rows, cols)) return ps.fail(fw::eng::kErrMemory);

  out.line();
  out.write("('Appending matrix with ',I5,1X,A8,' and ',I5,1X,A8)", {r2, a.arows, c2, a.acols});
  out.write("('  to main matrix with ',I5,1X,A8,' and ',I5,1X,A8)",
            {rowsA, w.arows, colsB, w.acols});
  out.write("('  forming matrix with ',I5,1X,A8,' and ',I5,1X,A8)", {rows, w.arows, cols, w.acols});
  out.line();
  out.write("('Appended matrix had   ',I5,1X,A8,' that were not in the main matrix.')",
            {cNew, a.acols});

  // Cells that neither matrix supplies stay 0.
  for (int i = 0; i < rowsA; ++i) {
    c.rowname[static_cast<std::size_t>(i)] = w.rowname[static_cast<std::size_t>(i)];
    for (int j = 0; j < colsB; ++j)
      fw::eng::copyCell(c, static_cast<std::size_t>(i) * cols + j, w,
                        static_cast<std::size_t>(i) * colsB + j);
  }
  for (int j = 0; j < colsB; ++j) {
    c.colname[static_cast<std::size_t>(j)] = w.colname[static_cast<std::size_t>(j)];
    c.vartype[static_cast<std::size_t>(j)] = w.vartype[static_cast<std::size_t>(j)];
  }
  for (int k = 0; k < c2; ++k) {
    const int j = into[static_cast<std::size_t>(k)];
    if (j >= colsB) {
      c.colname[static_cast<std::size_t>(j)] = a.colname[static_cast<std::size_t>(k)];
      c.vartype[static_cast<std::size_t>(j)] = a.vartype[static_cast<std::size_t>(k)];
    }
    for (int i = 0; i < r2; ++i)
      fw::eng::copyCell(c, static_cast<std::size_t>(rowsA + i) * cols + j, a,
                        static_cast<std::size_t>(i) * c2 + k);
  }
  for (int i = 0; i < r2; ++i)
    c.rowname[static_cast<std::size_t>(rowsA + i)] = a.rowname[static_cast<std::size_t>(i)];
  // An appended row whose name a row before it has (a plot sampled again, or the matrix
  // appended to itself) is another row all the same: it gets a name of its own by the
  // short-name rule, listed, so that no later analysis takes the two for one.
  std::vector<fw::text::ShortenedName> again;
  const std::vector<std::string> given = fw::text::uniqueShortNames(c.rowname, &again);
  std::erase_if(again, [](const fw::text::ShortenedName& s) { return !s.repeat(); });
  if (!again.empty()) {
    for (const fw::text::ShortenedName& s : again) {
      std::string& name = c.rowname[s.at - 1];
      name = given[s.at - 1];
      name.resize(std::max(name.size(), std::size_t{8}), ' ');
    }
    out.line();
    for (const std::string& l : fw::text::shortenedReport("Row names", again)) out.line(l);
  }
  w = std::move(c);
  return true;
}

}  // namespace fw::datamod::modify
