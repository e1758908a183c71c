// JUMBLE: the data shuffler. The values of each column of the main or the second
// matrix are put in a random order, every order equally likely, so that each column
// keeps its values but loses their pairing with the sample units; names, types and
// labels stay. Null data made by swapping each row with some other row would be
// biased (one parity of permutation only, a two-row matrix never changed). The generator is seeded
// from the clock (the run frame's clock, which tests fix).
#include <utility>
#include <vector>

#include "fenwix/engine/frame.h"
#include "fenwix/engine/options.h"
#include "fenwix/engine/random.h"
#include "fenwix/engine/wkmatrix.h"
#include "fenwix/workfiles.h"

namespace {

using namespace fw::eng;

void jumble(RunContext& ctx) {
  constexpr const char* kBothRefused =
      "A shuffle takes one matrix (ModifyOption 3 asks for both): shuffle the main\n"
      "matrix and the second matrix one after the other.";
  int which = 0;
  if (!ctx.readOptions([&which](RunContext& c) {
        Options o;
        if (READOPT(o, c.err, readerProfileFor(c.engine())) != 0) return;
        c.title = o.OPTTITLE;
        which = o.ModifyOption;
        if (which < 1 || which > 3) c.fail(kErrOptionRange);
      }))
    return;
  const bool second = which == 2;

  if (!ctx.openResult()) return;
  ctx.banner(2, 32, " Data Shuffler ");
  ctx.header();
  if (which == 3) {
    ctx.result.line();
    ctx.result.line("Cannot shuffle both main and second matrices.");
    // No temporary file was read: the error box says what was refused and what to do.
    ctx.fail(kErrUnknownOption);
    ctx.err.detail = kBothRefused;
    return;
  }

  // Held transposed, each column of the sheet lies in one run of memory, as the
  // shuffle takes it.
  Matrix m;
  m.keepValues = true;  // each value leaves as the worksheet holds it, in its new row
  if (!readMatrix(ctx, second ? fw::files::kWork2 : fw::files::kWork,
                  second ? CTX_RDSECOND : CTX_RDMAIN,
                  second ? "Reading second matrix..." : "Reading main matrix...",
                  Orientation::Transposed, {1}, m))
    return;
  // The shuffled matrix would be written with what single precision kept of such a value.
  if (!refuseBelowSingle(ctx, m, Orientation::Transposed,
                         second ? WhichMatrix::Second : WhichMatrix::Main))
    return;
  std::swap(m.arows, m.acols);  // the labels as the layout holds them
  const int rows = m.ncols, cols = m.nrows;
  // One row has no order to change.
  if (rows < 2) return ctx.fail(kErrTooSmall, second ? CTX_RDSECOND : CTX_RDMAIN);

  const RunTime now = ctx.clock();
  std::int32_t seed = -(now.second * 100 + now.hundredths);
  RandomState rs;
  urand(seed, rs);  // restarts the generator; the value is not used
  ctx.result.line();
  ctx.result.line("Randomly reassigning data within columns.");
  // A matrix whose values are its singles (counts, cover classes) is shuffled in place.
  // Where values are kept beside the singles, the rows' places are shuffled instead and the
  // values moved by them, so that each value moves with its single; the draws are those of a
  // shuffle of the values themselves. A worksheet's rows are fewer than 2^16, each place
  // exact in a single.
  if (m.values.empty()) {
    const EngineError e = permuteColumns(m.xmat, rows, cols, rs, &ctx.progress());
    if (e) return ctx.fail(e.code, e.context, e.row, e.name);
  } else {
    const auto n = static_cast<std::size_t>(rows);
    std::vector<float> from(m.xmat.size());
    for (std::size_t k = 0; k < from.size(); ++k) from[k] = static_cast<float>(k % n);
    const EngineError e = permuteColumns(from, rows, cols, rs, &ctx.progress());
    if (e) return ctx.fail(e.code, e.context, e.row, e.name);
    std::vector<float> x(m.xmat.size());
    CellValues values;
    for (std::size_t k = 0; k < x.size(); ++k) {
      const std::size_t at = k - k % n + static_cast<std::size_t>(from[k]);
      x[k] = m.xmat[at];
      values.keep(k, x[k], m.held(at), x.size());
    }
    m.xmat.swap(x);
    m.values = std::move(values);
  }

  if (!ctx.update("Writing new temporary work file.")) return;
  int lastPos = 0;
  if (!writeMatrix(ctx, second ? fw::files::kTemp2 : fw::files::kTemp, m, Orientation::Transposed,
                   true, lastPos, CTX_WRSECOND))
    return;
  ctx.banner(1, 29, " Operation completed ");
}

}  // namespace

FW_ENGINE_ENTRY(JUMBLE, jumble)
