// Reading DECO.FIL (see deco_input.h).
#include "deco_input.h"

#include "fenwix/datamod/condensed.h"
#include "fenwix/formats/fields.h"
#include "fenwix/workfiles.h"

namespace fw::sst {

namespace {}  // namespace

// Opens the file, has the condensed reader fill the matrix and builds the sparse table from it;
// the first step that fails puts its error in the context and ends the read.
bool readDecoFile(fw::eng::RunContext& ctx, fw::eng::Matrix& m, Community& table) {
  fw::eng::LineReader in;
  if (!in.open(fw::files::kDecoFil)) {
    ctx.fail(kErrOpenDeco);
    return false;
  }
  int lastPos = 0;
  fw::eng::EngineError err;
  if (fw::datamod::readCondensed(in, m, ctx.progress(), lastPos, err, true) != 0) {
    ctx.err = err;
    return false;
  }
  // On a fault the caller's table keeps its former content, since buildCommunity assigns it last.
  const TableCheck check = buildCommunity(m, table);
  switch (check.fault) {
    case TableFault::None:
      return true;
    case TableFault::Negative:
      ctx.fail(kErrNegativeInFile, fw::eng::CTX_NONE, check.row);
      return false;
    case TableFault::EmptyColumn:
      ctx.fail(kErrEmptyColumn, fw::eng::CTX_NONE, check.col);
      return false;
    case TableFault::EmptyRow:
      ctx.fail(kErrEmptyRow, fw::eng::CTX_NONE, check.row);
      return false;
  }
  return false;
}

}  // namespace fw::sst
