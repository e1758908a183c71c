// Reading DECO.FIL (see deco_input.h).
#include "deco_input.h"

#include "fenwix/datamod/condensed.h"
#include "fenwix/formats/fields.h"
#include "fenwix/workfiles.h"

namespace fw::sst {

namespace {
constexpr int kErrOpenDeco = 70;     // "Error opening DECO.FIL or file not found"
constexpr int kErrNegative = 74;     // "Negative number found in data file"
constexpr int kErrEmptyColumn = 76;  // "Delete empty columns from matrix, then rerun"
constexpr int kErrEmptyRow = 77;     // "Delete empty rows from matrix, then rerun"
}  // namespace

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
  const TableCheck check = buildCommunity(m, table);
  switch (check.fault) {
    case TableFault::None:
      return true;
    case TableFault::Negative:
      ctx.fail(kErrNegative, fw::eng::CTX_NONE, check.row);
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
