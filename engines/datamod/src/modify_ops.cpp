// MODIFY's operations on the working matrix of a pass: the monotonic
// transformations, the relativizations, Beals smoothing, transposition, the
// deletion of rows or columns and the constants. Each shows its caption, makes its
// checks, changes the matrix and writes its lines to the result file. The checks of what an
// operation is given are the program's as well (fenwix/formats/modify_checks.h): each
// operation makes them whole before it changes anything.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <utility>

#include "fenwix/engine/typed_values.h"
#include "fenwix/formats/format.h"
#include "fenwix/formats/modify_checks.h"
#include "modify_kernels.h"
#include "modify_run.h"

namespace fw::datamod::modify {

using fw::eng::Matrix;

namespace {

// The working matrix of the pass as the checks see it.
fw::fmt::ModifyView viewOf(const Pass& ps) {
  fw::fmt::ModifyView v;
  v.x = ps.w.xmat;
  v.lines = ps.w.nrows;
  v.items = ps.w.ncols;
  v.lineNames = ps.w.rowname;
  v.itemNames = ps.w.colname;
  v.transposed = ps.transposed;
  v.second = ps.secondMatrix;
  const Matrix& w = ps.w;
  v.typed = [&w](std::size_t k) { return fw::eng::typedValue(w, k); };
  return v;
}

// A refusal of what the operation was given, as the check words it.
bool refuse(Pass& ps, const fw::fmt::ModifyRefusal& r) {
  ps.fail(r.code, 0, r.number, r.name);
  if (!r.detail.empty()) ps.ctx.err.detail = r.detail;
  return false;
}

}  // namespace

void writeNames(fw::eng::TextOut& out, const std::vector<std::string>& names, int perLine) {
  if (names.empty()) return out.line();
  const std::string spec = "(" + std::to_string(perLine) + "(A8,1X))";
  out.write(spec, {std::span<const std::string>(names)});
}

void keepItems(Matrix& w, const std::vector<char>& keep, bool withTypes) {
  const int m = w.nrows, n = w.ncols;
  int kept = 0;
  for (int j = 0; j < n; ++j)
    if (keep[static_cast<std::size_t>(j)]) ++kept;
  std::vector<float> x(static_cast<std::size_t>(m) * kept);
  // The values move with their singles, as they leave (Matrix::held).
  fw::eng::CellValues values;
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(kept));
  std::string types = w.vartype;
  int to = 0;
  for (int j = 0; j < n; ++j) {
    if (!keep[static_cast<std::size_t>(j)]) continue;
    for (int i = 0; i < m; ++i) {
      const std::size_t k = static_cast<std::size_t>(i) * kept + to;
      x[k] = w.x(i, j);
      if (!w.values.empty()) values.keep(k, x[k], w.held(i, j), x.size());
    }
    names.push_back(w.colname[static_cast<std::size_t>(j)]);
    if (withTypes) types[static_cast<std::size_t>(to)] = w.vartype[static_cast<std::size_t>(j)];
    ++to;
  }
  w.xmat.swap(x);
  w.values = std::move(values);
  w.colname.swap(names);
  w.ncols = kept;
  if (withTypes) {
    types.resize(static_cast<std::size_t>(std::max(m, kept)), ' ');
    w.vartype = types;
  }
}

// ---- monotonic transformations (codes 1-4) -------------------------------------

namespace mop = fw::fmt::modop;
static_assert(kPower == mop::kPower && kLog == mop::kLog && kArcsine == mop::kArcsine &&
              kArcsineSqrt == mop::kArcsineSqrt && kBeals == mop::kBeals &&
              kGeneralRel == mop::kGeneralRel && kMaximumRel == mop::kMaximumRel &&
              kMeanRel == mop::kMeanRel && kDeviateRel == mop::kDeviateRel &&
              kBinaryMeanRel == mop::kBinaryMeanRel && kRankRel == mop::kRankRel &&
              kBinaryMedianRel == mop::kBinaryMedianRel && kUbiquityRel == mop::kUbiquityRel &&
              kInformationRel == mop::kInformationRel && kTranspose == mop::kTranspose &&
              kSample == mop::kSample && kDeleteSparse == mop::kDeleteSparse &&
              kDeleteNamed == mop::kDeleteNamed && kConstant == mop::kConstant &&
              kAppend == mop::kAppend);

bool transform(Pass& ps) {
  Matrix& w = ps.w;
  const int op = ps.s.op;
  const float p = ps.s.powerP;
  if (!ps.ctx.update("Calculating monotonic transformation...")) return false;
  if (const auto r = fw::fmt::TransformPassRefusal(op, p, viewOf(ps), ps.choices))
    return refuse(ps, *r);
  bool compared = false;
  std::int64_t pairs = 0;
  const std::vector<char> target = fw::fmt::ChoiceTargets(w.colname, ps.choices, compared, pairs);

  for (int j = 0; j < w.ncols; ++j) {
    if (!target[static_cast<std::size_t>(j)]) continue;
    for (int i = 0; i < w.nrows; ++i) {
      float& v = w.x(i, j);
      switch (op) {
        case kPower:  // a power below single precision was refused above
          v = powerOf(v, p);
          break;
        case kLog:
          v = log10Of(v);
          break;
        default:  // the arcsines, whose values were checked above
          v = op == kArcsine ? arcsineOf(v) : arcsineSqrtOf(v);
          break;
      }
    }
  }

  auto& out = ps.out();
  out.line();
  switch (op) {
    case kPower:
      out.write("('Columns transformed by power of ',F7.2,':')", {p});
      break;
    case kLog:
      out.line("Columns log transformed:");
      break;
    case kArcsine:
      out.line("Columns arcsine transformed:");
      break;
    default:
      out.line("Columns arcsine-squareroot transformed:");
      break;
  }
  if (!compared)
    out.line("     Transformation applied to all columns.");
  else
    writeNames(out, ps.choices);
  return true;
}

// ---- relativizations (codes 7, 8, 10-16) ---------------------------------------

bool relativize(Pass& ps) {
  Matrix& w = ps.w;
  const int op = ps.s.op;
  const bool columns = ps.s.rowCol == 2;
  if (!ps.ctx.update(columns ? "Relativizing by columns..." : "Relativizing by rows..."))
    return false;
  if (const auto r = fw::fmt::RelativizeRefusal(op, ps.s.relP, viewOf(ps))) return refuse(ps, *r);
  std::int64_t positives = 0;
  if (op == kBinaryMedianRel || op == kUbiquityRel || op == kInformationRel) {
    for (float v : w.xmat)
      if (v > 0.0f) ++positives;
    ps.s.relP = static_cast<float>(positives);
  }

  auto& out = ps.out();
  const int lines = w.nrows, n = w.ncols;
  int lastPos = 0;
  // Each line's values as typed, for the relativizations that centre or rank them.
  const bool asTyped = op == kMeanRel || op == kDeviateRel || op == kBinaryMeanRel ||
                       op == kRankRel || op == kBinaryMedianRel;
  std::vector<double> typed(asTyped ? static_cast<std::size_t>(n) : 0);
  for (int i = 0; i < lines; ++i) {
    if (!ps.ctx.gauge(1, lines, i + 1, lastPos)) return false;
    std::span<float> line(w.xmat.data() + static_cast<std::size_t>(i) * n,
                          static_cast<std::size_t>(n));
    if (asTyped) fw::eng::typedValues(w, static_cast<std::size_t>(i) * n, 1, typed);
    // A line the relativization cannot divide was refused above.
    const LineResult r = relativizeLine(op, line, ps.s.relP, positives, typed);
    if (r.emptyWarning) {
      out.line();
      out.line("     WARNING. Attempt to take log of neg.no.");
      out.line("    (At least one row or column is empty)");
      out.line("    Values set to zero.");
    }
  }

  const std::string word = columns ? "COLUMN" : "  ROW ";
  const std::string word8 = "  " + word;
  out.line();
  switch (op) {
    case kGeneralRel:
      out.write("(' General relativization by ',A,': Parameter= ',F7.2)", {word, ps.s.relP});
      break;
    case kMaximumRel:
      out.line("      RELATIVIZATION BY MAXIMUM FOR EACH " + word8);
      break;
    case kMeanRel:
      out.line("      Variates centered to " + word8 + " mean.");
      break;
    case kDeviateRel:
      out.line("      Variates normalized by " + word8);
      break;
    case kBinaryMeanRel:
      out.line("     Transformed to binary variates with respect to " + word8 + " mean");
      break;
    case kRankRel:
      out.line("     Variates ranked by " + word8);
      break;
    case kBinaryMedianRel:
      out.line("     Binary transformation with respect to " + word8 + " median");
      break;
    case kUbiquityRel:
      out.line("     Variates weighted by ubiquity per " + word8);
      break;
    default:
      out.line("     Information function of ubiquity per " + word8);
      break;
  }
  return true;
}

// ---- Beals smoothing (code 6) ----------------------------------------------------

bool smooth(Pass& ps) {
  Matrix& w = ps.w;
  const bool unitsAreRows = ps.s.rowCol != 1;
  if (!ps.ctx.update("Calculating Beals smoothing function...")) return false;
  const BealsSmoother sm(w.xmat, w.nrows, w.ncols, unitsAreRows);
  if (const auto r = fw::fmt::BealsRefusal(ps.s.rowCol, viewOf(ps))) return refuse(ps, *r);
  const int units = sm.units(), species = sm.species();
  // Every unit is smoothed from the unchanged data; the values wait here until the
  // last unit is done.
  std::vector<float> b(static_cast<std::size_t>(units) * species);
  int lastPos = 0;
  for (int u = 0; u < units; ++u) {
    if (!ps.ctx.gauge(1, units, u + 1, lastPos)) return false;
    std::span<float> bu(b.data() + static_cast<std::size_t>(u) * species,
                        static_cast<std::size_t>(species));
    sm.smoothUnit(u, bu);  // a unit without species was refused above
  }
  if (!ps.ctx.update("Beals smoothing, final pass...")) return false;
  lastPos = 0;
  for (int u = 0; u < units; ++u) {
    if (!ps.ctx.gauge(1, units, u + 1, lastPos)) return false;
    for (int k = 0; k < species; ++k) {
      const float v = b[static_cast<std::size_t>(u) * species + k];
      if (unitsAreRows)
        w.x(u, k) = v;
      else
        w.x(k, u) = v;
    }
  }
  ps.out().line();
  ps.out().line("     Beals smoothing");
  return true;
}

// ---- transposition (code 18) -------------------------------------------------------

bool transpose(Pass& ps) {
  Matrix& w = ps.w;
  if (!ps.ctx.update("Transposing matrix...")) return false;
  // The sheet's columns are the first dimension here; the new columns are the items.
  const int oldCols = w.nrows, newCols = w.ncols;
  auto upper = [](char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  };
  char type = oldCols > 0 ? upper(w.vartype[0]) : 'Q';
  for (int j = 1; j < oldCols; ++j)
    if (upper(w.vartype[static_cast<std::size_t>(j)]) != type) type = 'M';
  w.vartype.assign(static_cast<std::size_t>(std::max(oldCols, newCols)), type);
  ps.out().line();
  ps.out().line("     Matrix transposed.");
  return true;
}

// ---- deletion of rows or columns (codes 20, 21) ----------------------------------

bool deleteItems(Pass& ps) {
  Matrix& w = ps.w;
  const bool rows = ps.s.rowCol == 1;
  if (!ps.ctx.update(rows ? "Deleting rows..." : "Deleting columns...")) return false;
  const int n = w.ncols;
  std::vector<std::string> list;
  if (ps.s.op == kDeleteSparse) {
    if (ps.firstPass) ps.marks = fw::fmt::SparseItems(viewOf(ps), ps.s.nValue);
    // The second matrix's items at the marked positions (the frame has made sure
    // that both matrices have as many rows).
    for (int j = 0; j < n && j < static_cast<int>(ps.marks.size()); ++j)
      if (ps.marks[static_cast<std::size_t>(j)])
        list.push_back(w.colname[static_cast<std::size_t>(j)]);
  } else {
    list = ps.choices;
  }
  const auto refused = fw::fmt::DeletionRefusal(ps.s.op == kDeleteNamed, list, viewOf(ps));
  if (refused && !refused->afterLines) return refuse(ps, *refused);

  std::int64_t deleted = 0;
  std::vector<char> keep = fw::fmt::NamedItems(w.colname, list, deleted);
  for (char& k : keep) k = !k;
  keepItems(w, keep, !rows && !ps.transposed);

  auto& out = ps.out();
  out.line();
  out.write(rows ? "('Deletion of',I6,' rows:')" : "('Deletion of',I6,' columns:')", {deleted});
  if (refused) return refuse(ps, *refused);  // the names of the list, by the count
  writeNames(out, list);
  return true;
}

// ---- constants (code 22) ----------------------------------------------------------

bool addConstant(Pass& ps) {
  Matrix& w = ps.w;
  if (!ps.ctx.update("Multiplying by or adding a constant...")) return false;
  // The names of the list are refused once the constant's lines are written.
  const auto refused = fw::fmt::ConstantRefusal(ps.choices, viewOf(ps));
  if (refused && !refused->afterLines) return refuse(ps, *refused);
  auto& out = ps.out();
  out.line();
  const float c = ps.s.constant;
  if (ps.s.oper == 1)
    out.write("('Multiplying by a constant.    Constant =',F13.4)", {c});
  else if (ps.s.oper == 2)
    out.write("('Adding a constant.    Constant =',F13.4)", {c});
  else
    out.write("('Constant =',F13.4)", {c});
  const int n = w.ncols;
  if (ps.choices.size() == static_cast<std::size_t>(n)) {
    ps.choices = w.colname;
    out.line("Applied to all " + w.arows);
  } else {
    out.line("Applied to: ");
    writeNames(out, ps.choices);
  }
  if (refused) return refuse(ps, *refused);
  // A value its single does not hold (10000002.7, held as 10000003) takes the constant as
  // typed, in double, and leaves as computed: less 10000000 it is 2.7, not 3. Any other
  // takes it in single precision, as the matrix holds it.
  const double typedConstant = fw::eng::decimalValue(c);
  for (int j = 0; j < n; ++j) {
    const std::string& name = w.colname[static_cast<std::size_t>(j)];
    if (std::find(ps.choices.begin(), ps.choices.end(), name) == ps.choices.end()) continue;
    for (int i = 0; i < w.nrows; ++i) {
      const std::size_t k = static_cast<std::size_t>(i) * n + j;
      float& v = w.xmat[k];
      if (ps.s.oper != 1 && ps.s.oper != 2) continue;
      const double typed = w.held(k);
      if (typed != static_cast<double>(v)) {
        w.put(k, ps.s.oper == 1 ? typedConstant * typed : typedConstant + typed);
        continue;
      }
      v = ps.s.oper == 1 ? c * v : c + v;
    }
  }
  return true;
}

}  // namespace fw::datamod::modify
