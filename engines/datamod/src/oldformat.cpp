// Reader and writer of the old matrix format (see oldformat.h).
#include "fenwix/datamod/oldformat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>

#include "fenwix/engine/errmsg.h"
#include "fenwix/engine/gaugepos.h"
#include "fenwix/engine/importable.h"
#include "fenwix/formats/fixedheld.h"
#include "fenwix/formats/fmtread.h"
#include "fenwix/formats/text.h"

namespace fw::datamod {

namespace {

using fw::eng::EngineError;
using namespace fw::eng;  // error codes
using fw::eng::Matrix;

// Names and labels take 8 columns in every block, read and written alike, so the writer and the
// reader share these widths; changing one changes the file layout.
constexpr std::size_t kNameLength = 8;
constexpr std::size_t kTypesPerLine = 80;
constexpr int kCountWidth = 3;
constexpr int kValuesPerLine = 10;
constexpr int kValueWidth = 8;
constexpr int kValueDecimals = 3;

// An empty line counts as blank too, since the search then finds nothing.
bool blank(const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; }

// A head line: the count in columns 1-3, the label in 4-11.
bool headLine(const std::string& line, int& count, std::string& label) {
  // The cursor moves along the line, so the count must be taken before the label. When the count
  // does not read, the label is left as it was.
  fw::eng::FieldCursor f(line);
  if (!f.integer(kCountWidth, count)) return false;
  f.text(kNameLength, label);
  return true;
}

// Turns the format parser's exception into an empty result, so that a bad format line is reported
// like the other head errors. Text beyond kOldFormatColumns is not looked at.
std::optional<fw::eng::FormatReader> rowFormat(const std::string& line) {
  try {
    return fw::eng::FormatReader(fw::eng::fieldAt(line, 0, kOldFormatColumns));
  } catch (const std::invalid_argument&) {
    return std::nullopt;
  }
}

// Hands the code back so that a function returning codes can end with `return fail(...)`;
// readOldSecond ignores the result and returns its own status.
int fail(EngineError& err, int code, int context, int row = 0) {
  err.set(code, context, row);
  return code;
}

// The same, naming the line of the file last read: the file ended (`ended`) or
// cannot be read there within `what`, or the line does not read (`why`).
int failAt(EngineError& err, const fw::eng::LineReader& in, int code, int context, int row,
           bool ended, const std::string& what, const std::string& why = {}) {
  fail(err, code, context, row);
  const std::string line = std::to_string(in.lineNumber());
  // A read failure is tested before `ended`, so callers may pass true for `ended` whenever next()
  // gives no line and still get the right wording.
  err.detail = in.failed() ? "The file cannot be read after line " + line + ", in " + what + "."
               : ended     ? "The file ends after line " + line + ", in " + what + "."
                           : "Line " + line + ", in " + what + ": " + why;
  return code;
}

// A head line at fault, by its number.
int failLine(EngineError& err, int code, int context, long line, const std::string& why) {
  // The number comes from the caller because all head lines are read before they are checked:
  // in.lineNumber() would already name the last of them.
  fail(err, code, context);
  err.detail = "Line " + std::to_string(line) + ": " + why;
  return code;
}

// Column names, one per line (columns 1-8).
int readNames(fw::eng::LineReader& in, std::vector<std::string>& names, int context, int endCode,
              EngineError& err) {
  std::string line;
  // The number of names is the size of `names`, so the matrix must be allocated first. `endCode`
  // applies when the file simply ends; a read failure gives kErrColumnNames.
  for (std::string& name : names) {
    if (!in.next(line))
      return failAt(err, in, in.failed() ? kErrColumnNames : endCode, context, 0, true,
                    "the column names");
    fw::eng::FieldCursor(line).text(kNameLength, name);
  }
  return 0;
}

// The first value of a block that single precision cannot hold, with its place.
struct Unheld {
  // Whole doubles as the mark that nothing has been found yet; the bool conversion rests on it.
  fw::eng::SingleHold hold = fw::eng::SingleHold::Whole;
  double value = 0;
  int column = 0;
  std::string where;
  explicit operator bool() const { return hold != fw::eng::SingleHold::Whole; }
  // The refusal, once the column's name is known.
  int refuse(const std::vector<std::string>& colnames, EngineError& err) const {
    // `column` counts from 1 and is 0 until a value is recorded, so this may be called only when
    // the object tests true; otherwise the index would fall outside `colnames`.
    err = fw::eng::unheldValue(hold, value, {}, where, column,
                               colnames[static_cast<std::size_t>(column - 1)]);
    return err.code;
  }
};

// A row read in double precision, put into row `i` of `m`; a value single precision cannot
// hold is kept in `first` (placed by `where`) unless one came before it.
void narrow(const std::vector<double>& row, Matrix& m, int i, Unheld& first,
            const std::string& where) {
  for (std::size_t j = 0; j < row.size(); ++j) {
    const auto hold = fw::eng::singleHold(row[j]);
    // Reading goes on after such a value, because the column names needed to report it stand
    // behind the last row.
    if (hold != fw::eng::SingleHold::Whole && !first)
      first = {hold, row[j], static_cast<int>(j) + 1, where};
    fw::eng::putImported(m, i, static_cast<int>(j), row[j]);
  }
}

// The lines a row took, and the row, as a refusal names them.
std::string rowPlace(long from, long to, int row, const std::string& name, const char* of = "") {
  const std::string lines = from >= to
                                ? "Line " + std::to_string(to)
                                : "Lines " + std::to_string(from) + " to " + std::to_string(to);
  return lines + ", row " + std::to_string(row) + " (" + std::string(fw::text::trimRight(name)) +
         ")" + of;
}

}  // namespace

// Reads four head lines, then the rows, then the column names, and returns 0 or the code set in
// `err`. On success the reader stands just behind the last column name, where the second block may
// begin. The fourth head line must be present but is not used.
int readOldFirst(fw::eng::LineReader& in, Matrix& m, fw::eng::ProgressSink& progress, int& lastPos,
                 EngineError& err) {
  using fw::eng::CTX_RDMAIN;
  err.clear();
  std::string l1, l2, l3, l4;
  int n = 0, p = 0;
  if (!in.next(l1) || !in.next(l2) || !in.next(l3) || !in.next(l4))
    return failAt(err, in, kErrDefinition, CTX_RDMAIN, 0, true, "the four head lines");
  if (!headLine(l1, n, m.arows))
    return failLine(err, kErrDefinition, CTX_RDMAIN, 1, "no row count in columns 1-3.");
  if (!headLine(l2, p, m.acols))
    return failLine(err, kErrDefinition, CTX_RDMAIN, 2, "no column count in columns 1-3.");
  // Counts are checked before anything is allocated: at least two rows and one column.
  if (n < 2 || p < 1) return fail(err, kErrTooSmall, CTX_RDMAIN);
  const auto format = rowFormat(l3);
  if (!format)
    return failLine(err, kErrDefinition, CTX_RDMAIN, 3, "the row format cannot be read.");
  if (!m.allocate(n, p)) return fail(err, 9, fw::eng::CTX_RDMAIN);
  if (progress.update("Importing from old Fenwix format..."))
    return fail(err, kErrCancelled, fw::eng::CTX_NONE);

  // The format reader fetches lines itself through this callback, since one row can run over
  // several lines.
  const auto next = [&in](std::string& line) { return in.next(line); };
  std::vector<double> row(static_cast<std::size_t>(p));
  Unheld unheld;
  for (int i = 0; i < n; ++i) {
    if (fw::eng::GAUGEPOS(1, n, i + 1, lastPos, progress))
      return fail(err, kErrCancelled, fw::eng::CTX_NONE);
    // The targets are filled in the order they are added, so the name must come before the values,
    // as in the row format.
    fw::eng::FormatReader::Items items;
    std::string& name = m.rowname[static_cast<std::size_t>(i)];
    items.text(name, kNameLength);
    // The buffer serves every row; clearing it keeps the values of the row above from passing into
    // this one where a read sets nothing.
    std::fill(row.begin(), row.end(), 0.0);
    items.reals(std::span<double>(row));
    // Taken before the read, this is the first line of the row; afterwards in.lineNumber() is its
    // last.
    const long from = in.lineNumber() + 1;
    const auto status = format->read(next, items);
    if (status != fw::eng::ReadStatus::Ok)
      return failAt(err, in, kErrDataRead, CTX_RDMAIN, i + 1,
                    status == fw::eng::ReadStatus::EndOfFile, "row " + std::to_string(i + 1),
                    "a field does not read by the row format.");
    narrow(row, m, i, unheld,
           unheld ? std::string() : rowPlace(from, in.lineNumber(), i + 1, name));
  }
  if (readNames(in, m.colname, CTX_RDMAIN, kErrColumnNames, err)) return err.code;
  // Refused only now, when the column can be named. A fault in the names themselves is therefore
  // reported first.
  if (unheld) return unheld.refuse(m.colname, err);
  // The first block carries no type letters, so every column is set to 'Q'.
  m.vartype.assign(m.vartype.size(), 'Q');
  return 0;
}

// The non-blank line that settles the answer is consumed. Calling readOldSecond on the same reader
// afterwards would start one line too late.
bool moreOldData(fw::eng::LineReader& in) {
  std::string line;
  while (in.next(line))
    if (!blank(line)) return true;
  return false;
}

// The outcome is told by the status and `err` together: None with `err` clear means there is no
// second matrix, None with `err` set means a failure, and Unusable leaves `err` clear and puts the
// reason in `why`. This block has three head lines, then type letters, rows without names, and
// column names.
SecondBlock readOldSecond(fw::eng::LineReader& in, const Matrix& first, Matrix& second,
                          fw::eng::ProgressSink& progress, int& lastPos, std::string& why,
                          EngineError& err) {
  using fw::eng::CTX_RDSECOND;
  err.clear();
  std::string l1, l2, l3;
  do {
    if (!in.next(l1)) return SecondBlock::None;
  } while (blank(l1));
  if (!in.next(l2) || !in.next(l3)) return SecondBlock::None;
  int n = 0, p = 0;
  if (!headLine(l1, n, second.arows) || !headLine(l2, p, second.acols)) {
    failAt(err, in, kErrDefinition, CTX_RDSECOND, 0, false, "the second matrix's head",
           "no count in columns 1-3.");
    return SecondBlock::None;
  }
  const auto format = rowFormat(l3);
  if (!format) {
    failAt(err, in, kErrDefinition, CTX_RDSECOND, 0, false, "the second matrix's head",
           "its row format cannot be read.");
    return SecondBlock::None;
  }
  if (n < 1 || p < 1) {
    why = "it has no rows or no columns.";
    return SecondBlock::Unusable;
  }
  // The rows may match either side of the first matrix. When that one is square, say 20 by 20, its
  // row names win.
  const std::vector<std::string>* rowNames = n == first.nrows   ? &first.rowname
                                             : n == first.ncols ? &first.colname
                                                                : nullptr;
  if (!rowNames) {
    why = "its " + std::to_string(n) +
          " rows match neither the rows nor the columns of the first matrix.";
    return SecondBlock::Unusable;
  }
  if (!second.allocate(n, p)) {
    fail(err, 9, CTX_RDSECOND);
    return SecondBlock::None;
  }
  if (progress.update("Reading second matrix")) {
    fail(err, kErrCancelled, fw::eng::CTX_NONE);
    return SecondBlock::None;
  }
  std::string line;
  for (std::size_t j = 0; j < static_cast<std::size_t>(p); ++j) {
    // A new line of letters is fetched at every 80th column: 200 columns take three lines, at j =
    // 0, 80 and 160. Columns beyond the end of a short line get a blank letter.
    if (j % kTypesPerLine == 0 && !in.next(line)) {
      failAt(err, in, kErrDefinition, CTX_RDSECOND, 0, true,
             "the variable types of the second matrix");
      return SecondBlock::None;
    }
    const std::size_t col = j % kTypesPerLine;
    second.vartype[j] = col < line.size() ? line[col] : ' ';
  }
  const auto next = [&in](std::string& l) { return in.next(l); };
  std::vector<double> row(static_cast<std::size_t>(p));
  Unheld unheld;
  for (int i = 0; i < n; ++i) {
    if (fw::eng::GAUGEPOS(1, n, i + 1, lastPos, progress)) {
      fail(err, kErrCancelled, fw::eng::CTX_NONE);
      return SecondBlock::None;
    }
    fw::eng::FormatReader::Items items;
    std::fill(row.begin(), row.end(), 0.0);
    // No name is read here, unlike in the first block; the row names come from the first matrix.
    items.reals(std::span<double>(row));
    const long from = in.lineNumber() + 1;
    const auto status = format->read(next, items);
    if (status != fw::eng::ReadStatus::Ok) {
      const bool ended = status == fw::eng::ReadStatus::EndOfFile;
      failAt(err, in, ended ? kErrEndOfFile : kErrDataRead, CTX_RDSECOND, i + 1, ended,
             "row " + std::to_string(i + 1) + " of the second matrix",
             "a field does not read by its row format.");
      return SecondBlock::None;
    }
    narrow(row, second, i, unheld,
           unheld ? std::string()
                  : rowPlace(from, in.lineNumber(), i + 1, (*rowNames)[static_cast<std::size_t>(i)],
                             " of the second matrix"));
  }
  if (readNames(in, second.colname, CTX_RDSECOND, kErrEndOfFile, err)) return SecondBlock::None;
  if (unheld) {
    unheld.refuse(second.colname, err);
    return SecondBlock::None;
  }
  second.rowname = *rowNames;
  return SecondBlock::Read;
}

std::string OldValueField::text() const {
  return kind + std::to_string(width) + "." + std::to_string(decimals);
}

// Picks one field for the whole matrix, the first of three that gives back every finite value: F
// with 3 decimals, E17.9, then E26.17. A single 0.1234 rules out F, since it would be written as
// 0.123.
OldValueField oldValueField(const Matrix& m) {
  constexpr int kWidest = 17;
  const OldValueField nine{'E', kWidest, 9};
  // Seventeen digits give back every double, with a blank before the widest.
  const OldValueField seventeen{'E', 26, 17};
  const auto every = [&m](auto&& givesBack) {
    for (int i = 0; i < m.nrows; ++i)
      for (int j = 0; j < m.ncols; ++j) {
        const double v = m.held(i, j);
        // A value that is not finite is refused by the writer.
        if (std::isfinite(v) && !givesBack(v)) return false;
      }
    return true;
  };
  int width = kValueWidth;
  const bool fixed = every([&width](double v) {
    // Keeps the text within `buf`: below 1e15 it takes at most 20 characters, being a sign, 15
    // digits, the point and 3 decimals.
    if (std::fabs(v) >= 1e15) return false;
    // The value as Fw.3 writes it where the field leaves it a blank before.
    char buf[32];
    const auto r =
        std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, kValueDecimals);
    // The width only grows, from 8. 12345.678 has 9 characters and makes it 10 with the blank
    // before; 0.500 leaves it at 8. Past 17 the fixed form is given up.
    width = std::max(width, static_cast<int>(r.ptr - buf) + 1);
    return r.ec == std::errc() && width <= kWidest &&
           fw::eng::givesBack(std::string_view(buf, r.ptr - buf), v);
  });
  if (fixed) return {'F', width, kValueDecimals};
  const bool nineDo = every([&nine](double v) {
    std::string field;
    fw::eng::putE(field, v, nine.width, nine.decimals);
    return fw::eng::givesBack(field, v);
  });
  return nineDo ? nine : seventeen;
}

std::string oldRowFormat(int lines, const OldValueField& field) {
  std::string count = std::to_string(lines);
  // With 3 lines and F8.3 the result is "(A8, 3(/10F8.3))". The slash starts a new line before
  // each ten values, so the name stands on a line of its own, as writeOld puts it.
  if (count.size() < 2) count.insert(0, 2 - count.size(), ' ');
  std::string s = "(A8," + count + "(/" + std::to_string(kValuesPerLine) + field.text() + "))";
  // The maximum makes this pad only, never cut the format short.
  s.resize(std::max(s.size(), kOldFormatColumns), ' ');
  return s;
}

bool writeOld(const Matrix& m, fw::eng::TextOut& out, fw::eng::ProgressSink& progress, int& lastPos,
              Unwritable& bad) {
  bad = {};
  // Every value is checked before the first line goes out, so a refusal leaves `out` untouched.
  // The place in `bad` counts from 1.
  for (int i = 0; i < m.nrows; ++i)
    for (int j = 0; j < m.ncols; ++j)
      if (!std::isfinite(m.x(i, j))) {
        bad = {i + 1, j + 1, m.x(i, j)};
        return false;
      }
  const OldValueField field = oldValueField(m);
  std::string line;
  auto head = [&](int count, const std::string& label) {
    line.clear();
    fw::eng::putI(line, count, kCountWidth);
    fw::eng::putA(line, label, kNameLength);
    out.line(line);
  };
  head(m.nrows, m.arows);
  head(m.ncols, m.acols);
  // The first format fits rows of ncols values, the second rows of nrows values. For 40 rows by 23
  // columns they ask for 3 and 4 lines, rounding up.
  out.line(oldRowFormat((m.ncols + kValuesPerLine - 1) / kValuesPerLine, field));
  out.line(oldRowFormat((m.nrows + kValuesPerLine - 1) / kValuesPerLine, field));
  for (int i = 0; i < m.nrows; ++i) {
    // False with `bad` still empty means cancelled, and the lines written so far remain in `out`.
    if (fw::eng::GAUGEPOS(1, m.nrows, i + 1, lastPos, progress)) return false;
    line.clear();
    fw::eng::putA(line, m.rowname[static_cast<std::size_t>(i)], kNameLength);
    out.line(line);
    // With 23 columns the lines start at 0, 10 and 20 and hold 10, 10 and 3 values, which must
    // agree with the line count in the format above.
    for (int j0 = 0; j0 < m.ncols; j0 += kValuesPerLine) {
      line.clear();
      for (int j = j0; j < std::min(m.ncols, j0 + kValuesPerLine); ++j) {
        if (field.kind == 'E')
          fw::eng::putE(line, m.held(i, j), field.width, field.decimals);
        else
          fw::eng::putF(line, m.held(i, j), field.width, field.decimals);
      }
      out.line(line);
    }
  }
  for (const std::string& name : m.colname) {
    line.clear();
    fw::eng::putA(line, name, kNameLength);
    out.line(line);
  }
  return true;
}

}  // namespace fw::datamod
