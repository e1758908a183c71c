// The break-down grouping of the summary engines: the rows of the main matrix
// grouped by the values of a named variable of the second matrix.
#pragma once

#include <string>
#include <vector>

#include "fenwix/engine/groups.h"
#include "fenwix/engine/wkmatrix.h"
#include "fenwix/workfiles.h"
#include "sheet_size.h"

namespace fw::summary {

// A name as the worksheets hold it: 8 characters, padded with blanks.
inline std::string name8(std::string s) {
  s.resize(8, ' ');
  return s;
}

// Reads the second matrix, takes its column `name` (8 characters) and groups its
// values (at most `maxGroups`). False with the code set: 64 when no column has the
// name, 110 when two have it, 52 when the second matrix's rows are not the main matrix's, the
// grouping's own code when it fails, and the readers' codes.
inline bool breakDownGroups(eng::RunContext& ctx, const std::string& name, int maxGroups,
                            eng::GroupAllocation& groups) {
  eng::Matrix g;
  if (!eng::readMatrix(ctx, files::kWork2, eng::CTX_RDSECOND, "Reading second matrix...",
                       eng::Orientation::Straight, {eng::SIZE_DATA}, g))
    return false;
  int column = -1;
  for (int j = 0; j < g.ncols; ++j) {
    if (name8(g.colname[static_cast<std::size_t>(j)]) != name) continue;
    // Two columns of the name: taking either would choose for the user.
    if (column >= 0) {
      ctx.fail(kErrNameTwice);
      return false;
    }
    column = j;
  }
  if (column < 0) {
    ctx.fail(kErrGroupNotFound);
    return false;
  }
  std::vector<float> values(static_cast<std::size_t>(g.nrows));
  for (int i = 0; i < g.nrows; ++i) values[static_cast<std::size_t>(i)] = g.x(i, column);
  const eng::Matrix::WholeBeyondSingle beyond = g.wholeBeyondSingle(column);
  const std::vector<std::string> rowNames = std::move(g.rowname);
  g = eng::Matrix{};
  // A grouping must name every row of the main matrix, and only those.
  eng::Matrix mainSize;
  if (!readSheetSize(ctx, files::kWork, eng::CTX_RDMAIN, mainSize)) return false;
  if (mainSize.nrows != static_cast<int>(values.size())) {
    ctx.fail(kErrNotCompatible);
    return false;
  }
  if (!ctx.update("Allocating data to groups...")) return false;
  const eng::EngineError e =
      eng::assignGroups(values, maxGroups, groups, {name, rowNames, "grouping variable", beyond});
  if (e) {
    ctx.fail(e);
    return false;
  }
  return true;
}

}  // namespace fw::summary
