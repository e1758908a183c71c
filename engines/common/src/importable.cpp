// The checks of importable.h, in the order the worksheet reader meets the faults.
#include "fenwix/engine/importable.h"

#include <algorithm>
#include <string_view>

#include "fenwix/engine/errmsg.h"

namespace fw::eng {
namespace {

bool blank(std::string_view s) { return s.find_first_not_of(" \t") == std::string_view::npos; }

}  // namespace

EngineError checkImportable(Matrix& m) {
  if (blank(m.arows)) m.arows = "Stands";
  if (blank(m.acols)) m.acols = "Species";
  EngineError e;
  if (m.nrows < 2 || m.ncols < 1) {
    e.set(kErrTooSmall);
  } else {
    for (int j = 0; j < m.ncols && !e; ++j) {
      const auto k = static_cast<std::size_t>(j);
      const char t = k < m.vartype.size() ? m.vartype[k] : ' ';
      if (t == '\0' || std::string_view("qQcCmM").find(t) == std::string_view::npos)
        e.set(kErrVariableTypes);
      else if (k >= m.colname.size() || blank(m.colname[k]))
        e.set(kErrBlankColumnName, 0, j + 1);
    }
    for (int i = 0; i < m.nrows && !e; ++i)
      if (static_cast<std::size_t>(i) >= m.rowname.size() ||
          blank(m.rowname[static_cast<std::size_t>(i)]))
        e.set(kErrBlankRowName, CTX_WRNEWMATRIX, i + 1);
  }
  return e;
}

void giveDistinctNames(Matrix& m, fw::text::ShortenedNames& renamed) {
  const auto give = [](std::vector<std::string>& names,
                       std::vector<fw::text::ShortenedName>& list) {
    names = fw::text::uniqueShortNames(names, &list);
    for (std::string& name : names) name.resize(std::max(name.size(), std::size_t{8}), ' ');
  };
  give(m.rowname, renamed.rows);
  give(m.colname, renamed.cols);
}

}  // namespace fw::eng
