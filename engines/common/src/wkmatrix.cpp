// The run frame's handling of input and output worksheets.
#include "fenwix/engine/wkmatrix.h"

namespace fw::eng {

// Opens, reads, checks and writes worksheets for a run, turning each failure into an error on the
// run context and a false return. Reading goes in two steps on one open input: the definition
// lines give the counts, then the matrix is sized and filled. The caller need only stop on false,
// as the error is already recorded.
bool openSheet(RunContext& ctx, WkInput& in, const std::filesystem::path& file, int context,
               Matrix& m, int openCode) {
  if (!in.open(file)) {
    ctx.fail(openCode, context);
    return false;
  }
  EngineError e;
  if (READ1(in, m, e) != 0) {
    ctx.fail(e, context);
    return false;
  }
  return true;
}

bool readSheetValues(RunContext& ctx, WkInput& in, int context, Orientation orientation,
                     std::initializer_list<int> sizeModes, Matrix& m, int memoryContext) {
  // m still holds the sheet's own counts here. A sheet of 5 rows and 3 columns read transposed
  // gives n = 3 and p = 5, and allocate then stores these as the matrix's counts.
  const bool straight = orientation == Orientation::Straight;
  const int n = straight ? m.nrows : m.ncols;
  const int p = straight ? m.ncols : m.nrows;
  // Sizes are checked before allocation, so a refused matrix takes no memory.
  for (int mode : sizeModes)
    if (!ctx.chksize(n, p, mode)) return false;
  if (!m.allocate(n, p)) {
    ctx.fail(kErrMemory, memoryContext);
    return false;
  }
  EngineError e;
  if (READ24(in, m, orientation, &ctx.progress(), e) != 0) {
    ctx.fail(e, context);
    return false;
  }
  // Closed explicitly because the destructor would discard a failed close.
  if (!in.close()) {
    ctx.fail(kErrClose, context);
    return false;
  }
  return true;
}

bool readMatrix(RunContext& ctx, const std::filesystem::path& file, int context,
                std::string_view caption, Orientation orientation,
                std::initializer_list<int> sizeModes, Matrix& m) {
  if (!caption.empty() && !ctx.update(caption)) return false;
  WkInput in;
  // The second step runs only if the first succeeded, since it relies on the counts found there.
  return openSheet(ctx, in, file, context, m) &&
         readSheetValues(ctx, in, context, orientation, sizeModes, m);
}

namespace {

bool refuseAt(RunContext& ctx, int j, const std::string& name, WhichMatrix which) {
  ctx.fail(kErrDataUnderflow, 0, j, name);
  if (which == WhichMatrix::Second) ctx.err.detail = "The column is one of the second matrix.";
  return false;
}

}  // namespace

bool refuseBelowSingle(RunContext& ctx, const Matrix& m, Orientation orientation,
                       WhichMatrix which) {
  const bool straight = orientation == Orientation::Straight;
  // The finders count from 1 and return 0 for none, so a result of 3 takes its name from index 2.
  const int j = straight ? m.firstColumnBelowSingle() : m.firstRowBelowSingle();
  if (j == 0) return true;
  const std::vector<std::string>& names = straight ? m.colname : m.rowname;
  return refuseAt(ctx, j, names[static_cast<std::size_t>(j - 1)], which);
}

// Here j counts from 0, while the test and the reported number count from 1. A j outside the
// matrix refuses nothing.
bool refuseColumnBelowSingle(RunContext& ctx, const Matrix& m, int j, WhichMatrix which) {
  if (j < 0 || j >= m.ncols || !m.columnBelowSingle(j + 1)) return true;
  return refuseAt(ctx, j + 1, m.colname[static_cast<std::size_t>(j)], which);
}

bool writeMatrix(RunContext& ctx, const std::filesystem::path& file, Matrix& m,
                 Orientation orientation, bool headerRows, int& lastPos, int openContext) {
  WkOutput out;
  if (!out.openReplacing(file)) {
    ctx.fail(kErrOpenOutput, openContext);
    // Keeps the reason the output could not be opened, which the error code alone does not tell.
    ctx.err.detail = out.failure().message();
    return false;
  }
  EngineError e;
  if (WRITEWK1(out, m, orientation, headerRows, ctx.progress(), lastPos, e) == 0) return true;
  ctx.err = e;  // already in the error file: the frame does not report it again
  ctx.err.reported = true;
  return false;
}

}  // namespace fw::eng
