// MODIFY's operations on the working matrix of a pass: the monotonic
// transformations, the relativizations, Beals smoothing, transposition, the
// deletion of rows or columns and the constants. Each shows its caption, makes its
// checks, changes the matrix and writes its lines to the result file.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <utility>

#include "fenwix/formats/format.h"
#include "fenwix/formats/transform_checks.h"
#include "modify_kernels.h"
#include "modify_run.h"

namespace fw::datamod::modify {

using fw::eng::Matrix;

namespace {

std::string trimmedName(std::string name) {
  name.erase(name.find_last_not_of(' ') + 1);
  return name;
}

const char* matrixWord(const Pass& ps) { return ps.secondMatrix ? "second" : "main"; }

// What the lines of each dimension of w are in the sheet: the items (second dimension) are
// columns in the normal layout and rows in the transposed one.
const char* itemWord(const Pass& ps) { return ps.transposed ? "row" : "column"; }
const char* lineWord(const Pass& ps) { return ps.transposed ? "column" : "row"; }

// "Row 3 (Plot3)": line i of the first dimension (`first`) or item j, as the sheet has it;
// `capital` for the start of a sentence.
std::string lineNamed(const Pass& ps, bool first, int index, bool capital = true) {
  std::string word = first ? lineWord(ps) : itemWord(ps);
  if (capital) word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
  const auto& names = first ? ps.w.rowname : ps.w.colname;
  return word + " " + std::to_string(index + 1) + " (" +
         trimmedName(names[static_cast<std::size_t>(index)]) + ")";
}

// A value refused where it stands: the cell, its value and the range the operation takes.
bool refuseValue(Pass& ps, const fw::fmt::RefusedValue& r) {
  ps.fail(r.code);
  if (r.row >= 0)
    ps.ctx.err.detail = fw::fmt::RefusedValueDetail(
        r, lineWord(ps), ps.w.rowname[static_cast<std::size_t>(r.row)], itemWord(ps),
        ps.w.colname[static_cast<std::size_t>(r.col)], matrixWord(ps));
  return false;
}

// What is wrong with a line of `values` values that a relativization refused (code 27, 63 or
// 26).
std::string lineRefusal(int op, int code, int values) {
  if (code == kErrZeroSum) return "holds only zeros: the total it is divided by is 0.";
  if (op == kMaximumRel)
    return "holds no value above 0: its maximum, which it is divided by, is 0.";
  if (code == kErrEmptyVariable)
    return "holds only zeros: its standard deviation, which it is divided by, is 0.";
  return std::string(values < 2 ? "holds one value only" : "holds the same value throughout") +
         ": its standard deviation, which it is divided by, is 0.";
}

// The count checks of a selection: fewer matches than listed names is a name that is not
// among the items' `names` (58), named with the matrix it was looked for in; more is a matrix
// name used twice (110).
bool countCheck(Pass& ps, std::int64_t found, const std::vector<std::string>& listed,
                const std::vector<std::string>& names) {
  if (found < static_cast<std::int64_t>(listed.size())) {
    std::string missing;
    std::size_t count = 0;
    for (const std::string& name : listed)
      if (std::find(names.begin(), names.end(), name) == names.end()) {
        missing += (missing.empty() ? "\"" : ", \"") + trimmedName(name) + "\"";
        ++count;
      }
    ps.fail(kErrChoicesName);
    if (count > 0)
      ps.ctx.err.detail = "The list of chosen names (CHOICES.TMP) holds " + missing + ", which " +
                          (count == 1 ? "is not the name of a " : "are not names of any ") +
                          itemWord(ps) + (count == 1 ? "" : "s") + " of the " + matrixWord(ps) +
                          " matrix (names are compared letter for letter, capitals and "
                          "blanks included).";
    return false;
  }
  if (found > static_cast<std::int64_t>(listed.size())) return ps.fail(kErrNameTwice);
  return true;
}

// Targets among the items (columns of w) by the selection list: every item when the
// list is as long as the items (`compared` false), else the items whose name equals
// a listed name; `pairs` counts every item-name match.
std::vector<char> targetsOf(const Pass& ps, bool& compared, std::int64_t& pairs) {
  const int n = ps.w.ncols;
  compared = ps.choices.size() != static_cast<std::size_t>(n);
  std::vector<char> target(static_cast<std::size_t>(n), compared ? 0 : 1);
  pairs = 0;
  if (!compared) return target;
  for (int j = 0; j < n; ++j)
    for (const std::string& name : ps.choices)
      if (name == ps.w.colname[static_cast<std::size_t>(j)]) {
        target[static_cast<std::size_t>(j)] = 1;
        ++pairs;
      }
  return target;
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

static_assert(kPower == fw::fmt::kTransformPower && kLog == fw::fmt::kTransformLog &&
              kArcsine == fw::fmt::kTransformArcsine &&
              kArcsineSqrt == fw::fmt::kTransformArcsineSqrt);

bool transform(Pass& ps) {
  Matrix& w = ps.w;
  const int op = ps.s.op;
  const float p = ps.s.powerP;
  if (!ps.ctx.update("Calculating monotonic transformation...")) return false;
  bool compared = false;
  std::int64_t pairs = 0;
  const std::vector<char> target = targetsOf(ps, compared, pairs);
  // The values the transformation refuses: the arcsines' after the names of the selection.
  const auto value = [&w](int i, int j) { return w.x(i, j); };
  const auto refused = [&] {
    return fw::fmt::TransformRefusal(op, p, w.nrows, w.ncols, value, target);
  };
  const bool arcsine = op != kPower && op != kLog;
  if (!arcsine)
    if (const auto r = refused()) return refuseValue(ps, *r);
  if (compared && !countCheck(ps, pairs, ps.choices, w.colname)) return false;
  if (arcsine)
    if (const auto r = refused()) return refuseValue(ps, *r);

  for (int j = 0; j < w.ncols; ++j) {
    if (!target[static_cast<std::size_t>(j)]) continue;
    for (int i = 0; i < w.nrows; ++i) {
      float& v = w.x(i, j);
      switch (op) {
        case kPower: {
          // A power of a value other than zero below single precision's normal numbers,
          // where 0 or a few digits would be written, is refused (one beyond its top is
          // refused by the worksheet writer, naming its row and column).
          const float was = v;
          v = powerOf(v, p);
          if (was != 0.0f && std::fabs(v) < std::numeric_limits<float>::min())
            return ps.fail(kErrDataUnderflow, 0, j + 1, w.colname[static_cast<std::size_t>(j)]);
          break;
        }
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
  // A parameter of 0 has no root 1/p: refused like a negative one.
  if (op == kGeneralRel && ps.s.relP <= 0.0f) return ps.fail(kErrParameterNotPositive);
  std::int64_t positives = 0;
  if (op == kBinaryMedianRel || op == kUbiquityRel || op == kInformationRel) {
    for (float v : w.xmat)
      if (v > 0.0f) ++positives;
    if (positives == 0) return ps.fail(kErrNoPositive);
    ps.s.relP = static_cast<float>(positives);
  }
  if (op == kUbiquityRel || op == kInformationRel || (op == kGeneralRel && ps.s.relP != 2.0f))
    for (float v : w.xmat)
      if (v < 0.0f) return ps.fail(kErrNegativeData);

  auto& out = ps.out();
  const int lines = w.nrows, n = w.ncols;
  int lastPos = 0;
  for (int i = 0; i < lines; ++i) {
    if (!ps.ctx.gauge(1, lines, i + 1, lastPos)) return false;
    std::span<float> line(w.xmat.data() + static_cast<std::size_t>(i) * n,
                          static_cast<std::size_t>(n));
    const LineResult r = relativizeLine(op, line, ps.s.relP, positives);
    if (r.code != 0) {
      ps.fail(r.code, 0, i + 1, w.rowname[static_cast<std::size_t>(i)]);
      ps.ctx.err.detail = lineNamed(ps, true, i) + " of the " + matrixWord(ps) + " matrix " +
                          lineRefusal(op, r.code, n);
      return false;
    }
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
  const int units = sm.units(), species = sm.species();
  // Every unit is smoothed from the unchanged data; the values wait here until the
  // last unit is done.
  std::vector<float> b(static_cast<std::size_t>(units) * species);
  int lastPos = 0;
  for (int u = 0; u < units; ++u) {
    if (!ps.ctx.gauge(1, units, u + 1, lastPos)) return false;
    std::span<float> bu(b.data() + static_cast<std::size_t>(u) * species,
                        static_cast<std::size_t>(species));
    if (!sm.smoothUnit(u, bu)) {
      const auto& names = unitsAreRows ? w.rowname : w.colname;
      ps.fail(kErrEmptyVariable, 0, u + 1, names[static_cast<std::size_t>(u)]);
      ps.ctx.err.detail = lineNamed(ps, unitsAreRows, u) + " of the " + matrixWord(ps) +
                          " matrix, a sample unit, holds no species (no value above 0): its "
                          "smoothed values are divided by its number of species.";
      return false;
    }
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
    if (ps.firstPass) {
      ps.marks.assign(static_cast<std::size_t>(n), 0);
      for (int j = 0; j < n; ++j) {
        int count = 0;
        for (int i = 0; i < w.nrows && count < ps.s.nValue; ++i)
          if (w.x(i, j) != 0.0f) ++count;
        if (count < ps.s.nValue) ps.marks[static_cast<std::size_t>(j)] = 1;
      }
    }
    // The second matrix's items at the marked positions (the frame has made sure
    // that both matrices have as many rows).
    for (int j = 0; j < n && j < static_cast<int>(ps.marks.size()); ++j)
      if (ps.marks[static_cast<std::size_t>(j)])
        list.push_back(w.colname[static_cast<std::size_t>(j)]);
  } else {
    if (ps.choices.empty()) return ps.fail(kErrUnknownOption);
    list = ps.choices;
  }

  std::vector<char> keep(static_cast<std::size_t>(n), 1);
  std::int64_t deleted = 0;
  for (int j = 0; j < n; ++j)
    for (const std::string& name : list)
      if (name == w.colname[static_cast<std::size_t>(j)]) {
        keep[static_cast<std::size_t>(j)] = 0;
        ++deleted;
        break;
      }
  // A matrix without rows or columns is no matrix: nothing is written and none is offered.
  if (deleted >= n) return ps.fail(kErrTooSmall);
  const std::vector<std::string> names = w.colname;  // before the deletion, for the checks
  keepItems(w, keep, !rows && !ps.transposed);

  auto& out = ps.out();
  out.line();
  out.write(rows ? "('Deletion of',I6,' rows:')" : "('Deletion of',I6,' columns:')", {deleted});
  if (!countCheck(ps, deleted, list, names)) return false;
  writeNames(out, list);
  return true;
}

// ---- constants (code 22) ----------------------------------------------------------

bool addConstant(Pass& ps) {
  Matrix& w = ps.w;
  if (!ps.ctx.update("Multiplying by or adding a constant...")) return false;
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
  std::int64_t pairs = 0;
  for (int j = 0; j < n; ++j) {
    bool target = false;
    for (const std::string& name : ps.choices)
      if (name == w.colname[static_cast<std::size_t>(j)]) {
        target = true;
        ++pairs;
      }
    if (!target) continue;
    for (int i = 0; i < w.nrows; ++i) {
      float& v = w.x(i, j);
      if (ps.s.oper == 1)
        v = c * v;
      else if (ps.s.oper == 2)
        v = c + v;
    }
  }
  return countCheck(ps, pairs, ps.choices, w.colname);
}

}  // namespace fw::datamod::modify
