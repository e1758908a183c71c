// The first pass over a worksheet inside the run frame, for the summary engines
// that need a matrix's counts and labels before they read it (or another matrix)
// whole: code 1 when the file cannot be opened, the reader's code with its row,
// -7 when it cannot be closed, each with the matrix's context.
#pragma once

#include <filesystem>

#include "fenwix/engine/frame.h"
#include "fenwix/engine/matrix.h"
#include "fenwix/engine/wkread.h"

namespace fw::summary {

inline bool readSheetSize(eng::RunContext& ctx, const std::filesystem::path& file, int context,
                          eng::Matrix& m) {
  eng::WkInput in;
  if (!in.open(file)) {
    ctx.fail(eng::kErrOpenInput, context);
    return false;
  }
  eng::EngineError e;
  if (eng::READ1(in, m, e) != 0) {
    ctx.fail(e.code, context, e.row);
    return false;
  }
  if (!in.close()) {
    ctx.fail(eng::kErrClose, context);
    return false;
  }
  return true;
}

}  // namespace fw::summary
