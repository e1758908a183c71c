// The checks of importable.h, in the order the worksheet reader meets the faults.
#include "fenwix/engine/importable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "fenwix/engine/distance.h"
#include "fenwix/engine/errmsg.h"
#include "fenwix/formats/fields.h"
#include "fenwix/formats/single_edges.h"
#include "fenwix/formats/text.h"

namespace fw::eng {
namespace {

// An empty name counts as blank too, since the search then finds nothing.
bool blank(std::string_view s) { return s.find_first_not_of(" \t") == std::string_view::npos; }

}  // namespace

// Stops at the first fault, so the error describes just one: size first, then columns from the
// left, each by its type before its name, then rows from the top. A refused matrix may still have
// been changed, as blank axis names are filled in before the tests.
EngineError checkImportable(Matrix& m) {
  if (blank(m.arows)) m.arows = "Stands";
  if (blank(m.acols)) m.acols = "Species";
  EngineError e;
  if (m.nrows < 2 || m.ncols < 1) {
    e.set(kErrTooSmall);
  } else {
    for (int j = 0; j < m.ncols && !e; ++j) {
      const auto k = static_cast<std::size_t>(j);
      // A type list shorter than the columns yields a blank here, which the next test refuses as a
      // wrong type, so nothing is read past the end.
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

// Rows and columns are made distinct separately, so a row may still share its name with a column.
void giveDistinctNames(Matrix& m, fw::text::ShortenedNames& renamed) {
  const auto give = [](std::vector<std::string>& names,
                       std::vector<fw::text::ShortenedName>& list) {
    names = fw::text::uniqueShortNames(names, &list);
    // Pads to at least eight characters: "pH" gains six blanks, while max keeps resize from
    // cutting a longer name.
    for (std::string& name : names) name.resize(std::max(name.size(), std::size_t{8}), ' ');
  };
  give(m.rowname, renamed.rows);
  give(m.colname, renamed.cols);
}

void putImported(Matrix& m, std::size_t cell, double value) { m.put(cell, value); }

// Judged by the single the value rounds to, which the matrix stores: 3.40282347e38, nine
// digits of the largest single, lies above it as a double and rounds to it; 1.7e38 more
// rounds to infinity.
SingleHold singleHold(double value, std::string_view text) {
  // A number such as 1e-400 can arrive as 0.0, so for zero the text decides whether nonzero digits
  // were lost.
  if (value == 0.0) return fw::eng::nonZeroMantissa(text) ? SingleHold::Below : SingleHold::Whole;
  if (!roundsToFiniteSingle(value)) return SingleHold::Above;
  if (belowSingle(value)) return SingleHold::Below;
  return SingleHold::Whole;
}

// Expects Below or Above: Whole would take the else branch and be reported as too large.
EngineError unheldValue(SingleHold hold, double value, std::string_view text,
                        std::string_view where, int column, std::string_view columnName,
                        std::string_view columnWord) {
  // The text as written is preferred, because the value may already have lost its digits; the
  // number is formatted only when the text is blank.
  std::string shown(fw::text::trim(text, " \t"));
  if (shown.empty()) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    shown.assign(buf, r.ptr);
    // Too small even for a double: only its bound is known.
    if (value != 0.0 && std::fabs(value) < std::numeric_limits<double>::min())
      shown = "of a magnitude below 2.2e-308";
  }
  const std::string name(fw::text::trim(columnName, " \t"));
  const std::string head = std::string(where) + ", " + std::string(columnWord) + " " +
                           std::to_string(column) + (name.empty() ? "" : " (" + name + ")") +
                           ": the value " + shown;
  EngineError e;
  if (hold == SingleHold::Below) {
    e.set(kErrDataUnderflow, CTX_IMPORT, column, name);
    e.detail = head +
               "\nis not 0 but below the range of single precision (from about 1.2e-38), where it"
               "\nkeeps only a few of its digits or becomes 0. Nothing was imported: multiply the"
               "\ndata by a constant (rescale them) and import them again.";
  } else {
    e.set(kErrTooLargeForSingle, CTX_IMPORT, column, name);
    e.detail = head +
               "\nis beyond the largest value single precision holds (about 3.4e38). Nothing was"
               "\nimported: divide the data by a constant (rescale them) and import them again.";
  }
  return e;
}

}  // namespace fw::eng
