// PRODUCT: the matrix multiplication and weighted averaging engine. Multiplies the
// main matrix A with the second matrix E as A'E or AE, optionally normalizing the
// columns first and dividing the product afterwards, and leaves the product as new
// matrices (TEMP.WK1, TEMP2.WK1) or, for weighted averaging, as the two graph
// score files. The run frame reports the one failure.
#include <cmath>
#include <string>
#include <vector>

#include "fenwix/engine/frame.h"
#include "fenwix/engine/graphfile.h"
#include "fenwix/engine/options.h"
#include "fenwix/engine/outfile.h"
#include "fenwix/engine/steptick.h"
#include "fenwix/engine/wkmatrix.h"
#include "fenwix/workfiles.h"
#include "product.h"
#include "sheet_size.h"

namespace {

using namespace fw::eng;
using namespace fw::summary::product;

constexpr int kNormalizeOn = 2;
constexpr int kNameWidth = 8;

struct Settings {
  Product type = Product::ReplaceSecond;
  bool normalize = false;
  Divisor divisor = Divisor::None;
  bool weightedAveraging = false;  // MultiplyType 5, Normalize 1, Divide 3
  std::string description;         // 80 characters
};

bool readSettings(RunContext& ctx, Settings& s) {
  Options o;
  if (READOPT(o, ctx.err, readerProfileFor(ctx.engine())) != 0) return false;
  ctx.title = o.OPTTITLE;
  if (o.MultiplyType < 1 || o.MultiplyType > 5) {
    ctx.fail(kErrUnknownOption);
    return false;
  }
  s.type = static_cast<Product>(o.MultiplyType);
  s.normalize = o.Normalize == kNormalizeOn;
  // Any other value than 2 or 3 divides by nothing.
  s.divisor = o.Divide == 2 ? Divisor::Terms : o.Divide == 3 ? Divisor::Totals : Divisor::None;
  s.weightedAveraging = o.MultiplyType == 5 && o.Normalize == 1 && o.Divide == 3;
  // Normalized columns total 0: A'E would divide every cell by 0 (or by what rounding
  // leaves of it). AE divides by the row totals, which normalizing leaves defined.
  if (s.normalize && s.divisor == Divisor::Totals && isColumnProduct(s.type)) {
    ctx.fail(kErrNormalizeWithTotals);
    return false;
  }
  s.description = o.Description;
  return true;
}

std::string countLine(int indent, int count, int width, const std::string& label,
                      const char* what) {
  std::string l;
  putX(l, indent);
  putI(l, count, width);
  putX(l, 1);
  putA(l, label, kNameWidth);
  return l + what;
}

void matrixBlock(TextOut& out, const char* title, int rows, int cols, const std::string& rowLabel,
                 const std::string& colLabel) {
  out.line();
  out.line(std::string(5, ' ') + title);
  out.line(countLine(10, rows, 5, rowLabel, " (rows)"));
  out.line(countLine(10, cols, 5, colLabel, " (columns)"));
}

// The whole worksheet, `onRead` writing its block between the two passes.
template <typename Block>
bool readWhole(RunContext& ctx, const char* file, int context, int openCode, const char* caption,
               Matrix& m, Block onRead) {
  if (!ctx.update(caption)) return false;
  WkInput in;
  if (!openSheet(ctx, in, file, context, m, openCode)) return false;
  onRead(m);
  m.keepValues = true;  // the values as typed beside their singles (a matrix of counts keeps none)
  return readSheetValues(ctx, in, context, Orientation::Straight, {SIZE_DATA}, m, context) &&
         refuseBelowSingle(ctx, m, Orientation::Straight,
                           context == CTX_RDSECOND ? WhichMatrix::Second : WhichMatrix::Main);
}

// The product in the layout of its worksheet: A'E with A's column names as row
// names, AE with A's row names, (A'E)' with E's column names; types from E, or
// from A for the transposed product.
Matrix resultMatrix(const Matrix& a, const Matrix& e, Product type, const std::vector<float>& p) {
  const bool columns = isColumnProduct(type);
  const int rows = columns ? a.ncols : a.nrows;
  Matrix r;
  if (type == Product::Transposed) {
    r.allocate(e.ncols, a.ncols);
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < e.ncols; ++j) r.x(j, i) = p[static_cast<std::size_t>(i) * e.ncols + j];
    r.rowname = e.colname;
    r.colname = a.colname;
    r.arows = e.acols;
    r.acols = a.acols;
    r.vartype.replace(0, static_cast<std::size_t>(a.ncols), a.vartype, 0,
                      static_cast<std::size_t>(a.ncols));
    return r;
  }
  r.allocate(rows, e.ncols);
  r.xmat = p;
  r.rowname = columns ? a.colname : a.rowname;
  r.arows = columns ? a.acols : a.arows;
  r.colname = e.colname;
  r.acols = e.acols;
  r.vartype.replace(0, static_cast<std::size_t>(e.ncols), e.vartype, 0,
                    static_cast<std::size_t>(e.ncols));
  return r;
}

// The transpose of m with every column of type `type`, each value as the matrix holds it.
Matrix transposed(const Matrix& m, char type) {
  Matrix t;
  t.allocate(m.ncols, m.nrows);
  for (int i = 0; i < m.nrows; ++i)
    for (int j = 0; j < m.ncols; ++j)
      copyCell(t, static_cast<std::size_t>(j) * m.nrows + i, m,
               static_cast<std::size_t>(i) * m.ncols + j);
  t.rowname = m.colname;
  t.colname = m.rowname;
  t.arows = m.acols;
  t.acols = m.arows;
  t.vartype.assign(t.vartype.size(), ' ');
  t.vartype.replace(0, static_cast<std::size_t>(t.ncols), static_cast<std::size_t>(t.ncols), type);
  return t;
}

std::vector<float> byColumns(const std::vector<float>& rowMajor, int rows, int cols) {
  std::vector<float> v(rowMajor.size());
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j)
      v[static_cast<std::size_t>(j) * rows + i] = rowMajor[static_cast<std::size_t>(i) * cols + j];
  return v;
}

// The rows of P as the points of GRAPHROW.GPH, one for each row of A; E's rows as the
// points of GRAPHCOL.GPH.
// Normalizes the columns of `m`; a column without spread is refused by name.
bool normalized(RunContext& ctx, Matrix& m, const char* which) {
  const int j = normalizeColumns(m);
  if (j < 0) return true;
  std::string name = m.colname[static_cast<std::size_t>(j)];
  name.erase(name.find_last_not_of(' ') + 1);
  ctx.fail(kErrNormalize, 0, j + 1, name);
  ctx.err.detail = "Column " + std::to_string(j + 1) + " (" + name + ") of the " + which +
                   " matrix has the same value in every row: it has no spread to divide by.";
  return false;
}

bool graphFiles(RunContext& ctx, const Settings& s, const Matrix& a, const Matrix& e,
                const std::vector<float>& p) {
  const int axes = e.ncols;
  EngineError err = writeGraphFile(fw::files::kGraphRow, s.description, axes, a.nrows,
                                   byColumns(p, a.nrows, axes), a.rowname, GraphKind::Points);
  if (!err)
    err = writeGraphFile(fw::files::kGraphCol, s.description, axes, e.nrows,
                         byColumns(e.xmat, e.nrows, axes), e.rowname, GraphKind::Points);
  if (!err) return true;
  ctx.err = err;
  return false;
}

void product(RunContext& ctx) {
  Settings s;
  if (!ctx.readOptions([&s](RunContext& c) { readSettings(c, s); })) return;

  Matrix a, e;
  if (!fw::summary::readSheetSize(ctx, fw::files::kWork, CTX_RDMAIN, a) ||
      !fw::summary::readSheetSize(ctx, fw::files::kWork2, CTX_RDSECOND, e))
    return;
  const bool columns = isColumnProduct(s.type);
  if (e.nrows != (columns ? a.nrows : a.ncols)) return ctx.fail(kErrIncompatible);
  if (!ctx.chksize(a.nrows, a.ncols, SIZE_DATA) || !ctx.chksize(e.nrows, e.ncols, SIZE_DATA) ||
      !ctx.chksize(columns ? a.ncols : a.nrows, e.ncols, SIZE_DATA))
    return;

  if (!ctx.result.openReplacing(fw::files::kResult))
    return failOpening(ctx, ctx.result, fw::files::kResult, kErrOpenFile, CTX_WRRESULT);
  TextOut& out = ctx.result;
  if (s.weightedAveraging)
    ctx.banner(2, 27, " Weighted Averaging ");
  else
    ctx.banner(2, 28, " Matrix Multiplication ");
  ctx.header();
  if (s.weightedAveraging) {
    out.line();
    out.line();
    out.line(s.description);
  }

  auto block = [&out](const char* title) {
    return [&out, title](const Matrix& m) {
      matrixBlock(out, title, m.nrows, m.ncols, m.arows, m.acols);
    };
  };
  if (!readWhole(ctx, fw::files::kWork, CTX_RDMAIN, kErrOpenInput, "Reading main matrix...", a,
                 block("Main matrix: ")))
    return;
  if (!readWhole(ctx, fw::files::kWork2, CTX_RDSECOND, kErrSecondMissing,
                 "Reading second matrix...", e, block("Second matrix: ")))
    return;
  if (e.nrows != (columns ? a.nrows : a.ncols)) return ctx.fail(kErrIncompatible);

  if (s.normalize) {
    if (!ctx.update("Normalizing main matrix...")) return;
    out.line();
    out.line(std::string("Matrices normalized by columns before") + " multiplication.");
    if (!normalized(ctx, a, "main")) return;
    if (!ctx.update("Normalizing secondary matrix...")) return;
    if (!normalized(ctx, e, "second")) return;
  }
  if (!ctx.update("Multiplying matrices...")) return;

  const auto columnTypes = [](const Matrix& m) {
    return std::string_view(m.vartype).substr(0, static_cast<std::size_t>(m.ncols));
  };
  if (combinedType(columnTypes(a)) != 'Q' || combinedType(columnTypes(e)) != 'Q') {
    out.line();
    out.line("WARNING: categorical or mixed variable types may render");
    out.line("         this operation meaningless.");
    e.vartype.replace(0, static_cast<std::size_t>(e.ncols), static_cast<std::size_t>(e.ncols), 'M');
    // A' keeps A's own types: it is written with their combined type.
    if (s.type != Product::WithTranspose)
      a.vartype.replace(0, static_cast<std::size_t>(a.ncols), static_cast<std::size_t>(a.ncols),
                        'M');
  }
  // The notes name the divisor used: A's rows (A'E) or columns (AE).
  if (s.divisor == Divisor::Terms) {
    out.line();
    std::string l = "Matrix will be divided by N =";
    putI(l, columns ? a.nrows : a.ncols, 5);
    putX(l, 1);
    putA(l, columns ? a.arows : a.acols, kNameWidth);
    out.line(l + " after multiplication.");
  } else if (s.divisor == Divisor::Totals) {
    out.line();
    std::string l = "Matrix will be divided by totals of ";
    putA(l, columns ? a.acols : a.arows, kNameWidth);
    out.line(l + " after multiplication.");
  }

  const auto rowName = [&](int i) {
    return columns ? a.colname[static_cast<std::size_t>(i)]
                   : a.rowname[static_cast<std::size_t>(i)];
  };
  // A row without any weight (a total of zero, or of values that cancel) has nothing to
  // divide by and so no product: no value is made up for it, in a worksheet or in the
  // graph file, where a window would take it for a point. The result file lists every
  // such row and the run is refused naming the first.
  if (s.divisor == Divisor::Totals) {
    if (const std::vector<int> noWeight = zeroTotals(a, s.type, s.normalize); !noWeight.empty()) {
      out.line();
      out.line("Without weight (total zero), nothing to divide by:");
      for (const int i : noWeight) {
        std::string l;
        putI(l, i + 1, 10);
        putX(l, 1);
        out.line(l + rowName(i));
      }
      return ctx.fail(kErrZeroTotal, 0, noWeight.front() + 1, rowName(noWeight.front()));
    }
  }
  std::vector<float> p;
  int tiny = -1;
  if (!multiply(a, e, s.type, s.divisor, gaugeTick(ctx.progress()), p, &tiny, s.normalize))
    return ctx.fail(kErrCancelled);
  if (tiny >= 0) return ctx.fail(kErrProductUnderflow, 0, tiny + 1, rowName(tiny));
  if (!ctx.update("Writing product of matrices...")) return;

  int lastPos = 0;
  if (s.type == Product::RowsAsGraph) {
    // The graph file has no mark for a value it cannot hold: refused by name, as the
    // worksheets refuse it.
    for (std::size_t c = 0; c < p.size(); ++c)
      if (!std::isfinite(p[c]))
        return ctx.fail(kErrNotFinite, 0, static_cast<int>(c) / e.ncols + 1,
                        e.colname[c % static_cast<std::size_t>(e.ncols)]);
    if (!graphFiles(ctx, s, a, e, p)) return;
    out.line();
    out.line(std::string(5, ' ') + "Resulting scores: ");
    out.line(countLine(0, a.nrows, 15, a.arows, " (rows)"));
    out.line(countLine(0, e.ncols, 15, e.acols, " (columns)"));
    out.line(std::string(5, ' ') + "written into graph file.");
    std::string l = std::string(5, ' ') + "Weights for ";
    putA(l, e.arows, kNameWidth);
    out.line(l + " written into graphcol.gph");
    out.line(std::string(5, ' ') + "Select Graph | Ordination to view.");
  } else {
    Matrix r = resultMatrix(a, e, s.type, p);
    p.clear();
    const bool main = s.type == Product::WithTranspose || s.type == Product::Transposed;
    out.line();
    out.line(std::string(5, ' ') + "Result matrix: ");
    out.line(countLine(10, r.nrows, 5, r.arows, " (rows)"));
    out.line(countLine(10, r.ncols, 5, r.acols, " (columns)"));
    if (!writeMatrix(ctx, main ? fw::files::kTemp : fw::files::kTemp2, r, Orientation::Straight,
                     true, lastPos, CTX_WRSECOND))
      return;
    if (s.type == Product::WithTranspose) {
      if (!ctx.update("Writing transpose of main as second matrix...")) return;
      Matrix t = transposed(a, combinedType(columnTypes(a)));
      if (!writeMatrix(ctx, fw::files::kTemp2, t, Orientation::Straight, true, lastPos,
                       CTX_WRSECOND))
        return;
    } else if (s.type == Product::Transposed) {
      if (!ctx.update("Writing transpose of second matrix...")) return;
      Matrix t = transposed(e, combinedType(columnTypes(e)));
      if (!writeMatrix(ctx, fw::files::kTemp2, t, Orientation::Straight, true, lastPos,
                       CTX_WRSECOND))
        return;
    }
  }
  ctx.banner(1, 29, " Operation completed ");
}

}  // namespace

FW_ENGINE_ENTRY(PRODUCT, product)
