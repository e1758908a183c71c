// Reader and writer of the comma-delimited matrix format (see csvformat.h).
#include "fenwix/datamod/csvformat.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "fenwix/engine/chksize.h"
#include "fenwix/engine/errmsg.h"
#include "fenwix/engine/gaugepos.h"
#include "fenwix/engine/importable.h"
#include "fenwix/formats/csv.h"
#include "fenwix/formats/fixedheld.h"
#include "fenwix/formats/text.h"

namespace fw::datamod {

namespace {

using fw::eng::EngineError;
using namespace fw::eng;  // error codes

constexpr std::size_t kNameLength = 8;
constexpr int kValueWidth = 16;
constexpr int kValueDecimals = 8;
constexpr int kExponentDecimals =
    8;  // with one digit before the point: 9 digits, enough for any float
constexpr int kDoubleDecimals = 16;  // 17 digits, enough for any double

std::size_t digitsAt(std::string_view s, std::size_t& i) {
  const std::size_t start = i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  return i - start;
}

// Whether `s` is a number in plain form: an optional sign, then digits (for an
// integer) or digits with at most one decimal point, at least one digit in all,
// and an optional exponent of E or D, an optional sign and digits. A lone sign or
// "1-5" is no number.
bool plainNumber(std::string_view s, bool integer) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = digitsAt(s, i);
  if (integer) return digits > 0 && i == s.size();
  if (i < s.size() && s[i] == '.') {
    ++i;
    digits += digitsAt(s, i);
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (digitsAt(s, i) == 0) return false;
  }
  return i == s.size();
}

std::string_view trim(std::string_view f) { return fw::text::trim(f, fw::text::kSpaceTab); }

// A name or label: the field's first 8 characters, padded with blanks.
std::string name8(std::string_view f) {
  std::string s(f.substr(0, kNameLength));
  s.resize(kNameLength, ' ');
  return s;
}

// Whether a line after the last row carries nothing: only blanks and commas, as
// spreadsheets leave below a table.
bool emptyLine(std::string_view line) {
  return line.find_first_not_of(" \t,") == std::string_view::npos;
}

class Reader {
 public:
  Reader(fw::eng::LineReader& in, EngineError& err) : in_(in), err_(err) {}

  // The next line; false (code 2 or 3, context 0) at its end. (The line reader passes
  // over a UTF-8 byte-order mark before the first line.)
  bool text() {
    if (in_.next(text_)) {
      ++lineNo_;
      return true;
    }
    err_.set(in_.failed() ? kErrDataRead : kErrEndOfFile, fw::eng::CTX_NONE);
    if (!in_.failed() && !expected_.empty())
      err_.detail =
          "line " + std::to_string(lineNo_ + 1) + ": the file ends; expected " + expected_;
    return false;
  }
  // What the next line holds in the layout, as a message names it.
  void expecting(std::string what) { expected_ = std::move(what); }
  int lineNumber() const { return lineNo_; }
  // The next line split into fields; false with `code` (context 1, `row`) when
  // its quotes are broken.
  bool line(int code, int row = 0) {
    if (!text()) return false;
    if (!fw::csv::split(text_, fields_, &quoted_)) return fail(code, fw::eng::CTX_RDMAIN, row);
    return true;
  }
  // The next line of a column count `cols`: a first field and one per column,
  // and at most one empty field more (the writer ends data lines with a comma).
  bool columnLine(std::size_t cols, int code, int row = 0) {
    if (!line(code, row)) return false;
    const bool fits =
        fields_.size() == cols + 1 || (fields_.size() == cols + 2 && trim(fields_.back()).empty());
    return fits || fail(code, fw::eng::CTX_RDMAIN, row);
  }
  const std::string& raw() const { return text_; }
  const std::vector<std::string>& fields() const { return fields_; }
  // Field k as a name or label: a quoted one whole, blanks at its ends included; any other
  // without the blanks and tabs around it.
  std::string name(std::size_t k) const {
    return quoted_[k] ? fields_[k] : std::string(trim(fields_[k]));
  }

  // A definition line: its count and its label; further fields are passed over.
  bool definition(int& count, std::string& label) {
    if (!line(kErrDefinition)) return false;
    if (fields_.size() < 2) return fail(kErrDefinition, fw::eng::CTX_RDMAIN);
    const std::string_view c = trim(fields_[0]);
    if (!plainNumber(c, true) || !fw::eng::parseListInt(c, count))
      return fail(kErrDefinition, fw::eng::CTX_RDMAIN);
    label = name8(name(1));
    return true;
  }

  // A failure of the line just read: the message says which line and what the layout
  // expects there (and what was found, when given).
  bool fail(int code, int context, int row = 0, const std::string& found = {}) {
    err_.set(code, context, row);
    err_.detail = "line " + std::to_string(lineNo_) + ": expected " + expected_;
    if (!found.empty()) err_.detail += ", found \"" + fw::text::quotedExcerpt(found) + "\"";
    return false;
  }
  // A failure that belongs to no line (cancelled, out of memory).
  bool failPlain(int code, int context) {
    err_.set(code, context);
    return false;
  }

 private:
  fw::eng::LineReader& in_;
  EngineError& err_;
  std::string text_;
  std::vector<std::string> fields_;
  std::vector<bool> quoted_;
  int lineNo_ = 0;
  std::string expected_;
};

}  // namespace

int readCsv(fw::eng::LineReader& in, fw::eng::Matrix& m, fw::eng::ProgressSink& progress,
            int& lastPos, EngineError& err, std::uint64_t fileBytes,
            fw::text::ShortenedNames* shortened) {
  using fw::eng::CTX_RDMAIN;
  err.clear();
  Reader r(in, err);
  int n = 0, p = 0;
  std::string arows, acols;
  r.expecting(std::string(fw::csv::kRowCountExpected));
  if (!r.definition(n, arows)) return err.code;
  r.expecting("the number of columns and the columns' label, as in \"12,Species\"");
  if (!r.definition(p, acols)) return err.code;
  r.expecting("at least 2 rows (line 1) and 1 column (line 2)");
  if (n < 2 || p < 1) return r.fail(kErrTooSmall, CTX_RDMAIN), err.code;
  // A count the file is too short for (32767 rows in a file of a few lines) is named as
  // such, before the size check could take it for a lack of memory.
  r.expecting("counts of rows and columns that the file can hold");
  if (static_cast<double>(n) * (static_cast<double>(p) + 1.0) > static_cast<double>(fileBytes))
    return r.fail(kErrCountsBeyondFile, fw::eng::CTX_RDCSV), err.code;
  if (!fw::eng::sizeFits(n, p, fw::eng::SIZE_DATA)) {
    r.failPlain(kErrMemory, fw::eng::CTX_NONE);
    err.detail = fw::eng::sizeRefusal(n, p, fw::eng::SIZE_DATA);
    return err.code;
  }
  const std::size_t cols = static_cast<std::size_t>(p);

  // Types and names: the line must hold every column before its arrays are made.
  const std::string each = std::to_string(cols) + (cols == 1 ? " column" : " columns");
  r.expecting("an empty field and a type (Q, C or M) for each of the " + each);
  if (!r.columnLine(cols, kErrVariableTypes)) return err.code;
  std::string types;
  types.reserve(cols);
  for (std::size_t j = 1; j <= cols; ++j) {
    const std::string_view t = trim(r.fields()[j]);
    // Only the letters the worksheet's readers take: any other would import into a
    // worksheet that no engine can read.
    if (t.empty() || std::string_view("qQcCmM").find(t.front()) == std::string_view::npos)
      return r.fail(kErrVariableTypes, CTX_RDMAIN, 0, std::string(t)), err.code;
    types += t.front();
  }
  r.expecting("an empty field and a name for each of the " + each);
  if (!r.columnLine(cols, kErrColumnNames)) return err.code;
  std::vector<std::string> colnames;
  colnames.reserve(cols);
  // Names are kept whole until every name is read: two that agree in their first 8
  // characters get short names of their own (fw::text::uniqueShortNames).
  for (std::size_t j = 1; j <= cols; ++j) colnames.push_back(r.name(j));

  // Rows: the values grow with the lines actually present.
  m.xmat.clear();
  m.values.clear();
  std::vector<std::string> rownames;
  for (int i = 1; i <= n; ++i) {
    if (fw::eng::GAUGEPOS(1, n, i, lastPos, progress))
      return r.failPlain(kErrCancelled, fw::eng::CTX_NONE), err.code;
    r.expecting("the name of row " + std::to_string(i) + " of " + std::to_string(n) + " and " +
                std::to_string(cols) + (cols == 1 ? " number" : " numbers"));
    if (!r.columnLine(cols, kErrDataRead, i)) return err.code;
    const auto& f = r.fields();
    rownames.push_back(r.name(0));
    for (std::size_t j = 1; j <= cols; ++j) {
      const std::string_view t = trim(f[j]);
      double v = 0;
      if (!plainNumber(t, false) || !fw::eng::parseListReal(t, v)) {
        r.expecting("a number in column " + std::to_string(j) + " of row " + std::to_string(i));
        return r.fail(kErrDataRead, CTX_RDMAIN, i, std::string(t)), err.code;
      }
      // A value the matrix's single precision would lose refuses the file.
      if (const auto hold = fw::eng::singleHold(v, t); hold != fw::eng::SingleHold::Whole) {
        err = fw::eng::unheldValue(hold, v, t,
                                   "Line " + std::to_string(r.lineNumber()) + ", row " +
                                       std::to_string(i) + " (" + rownames.back() + ")",
                                   static_cast<int>(j), colnames[j - 1]);
        return err.code;
      }
      m.xmat.push_back(0.0f);
      fw::eng::putImported(m, m.xmat.size() - 1, v);
    }
  }
  // A row beyond the count is refused with its row number rather than dropped;
  // empty lines and an end-of-file character after the rows are passed over.
  r.expecting("no row after the " + std::to_string(n) + " rows that line 1 counts");
  for (int i = n + 1;; ++i) {
    if (!r.text()) {
      if (err.code == kErrEndOfFile) break;
      return err.code;
    }
    if (r.raw().starts_with('\x1a')) break;
    if (!emptyLine(r.raw())) return r.fail(kErrDataRead, CTX_RDMAIN, i), err.code;
  }
  err.clear();

  m.nrows = n;
  m.ncols = p;
  m.arows = std::move(arows);
  m.acols = std::move(acols);
  m.rowname = fw::text::uniqueShortNames(rownames, shortened ? &shortened->rows : nullptr);
  m.colname = fw::text::uniqueShortNames(colnames, shortened ? &shortened->cols : nullptr);
  for (std::string& name : m.rowname) name = name8(name);
  for (std::string& name : m.colname) name = name8(name);
  types.resize(static_cast<std::size_t>(std::max(n, p)), ' ');
  m.vartype = std::move(types);
  return 0;
}

namespace {

// The fixed form without the zeros at the end of its fraction where it gives back `v` as
// `readsBack` asks, else the exponent form with the fewest digits from `leastDigits` on
// that do (putE's 1P form, d digits after the point).
template <typename Value, typename ReadsBack>
std::string valueText(Value v, int leastDigits, ReadsBack readsBack) {
  std::string s;
  fw::eng::putF(s, v, kValueWidth, kValueDecimals);
  if (!readsBack(s, v)) {
    for (int d = leastDigits;; ++d) {
      s.clear();
      fw::eng::putE(s, v, 0, d, 1);
      if (d >= kDoubleDecimals || readsBack(s, v)) return std::string(trim(s));
    }
  }
  if (s.find('.') != std::string::npos)
    while (s.back() == '0') s.pop_back();
  return std::string(trim(s));
}

}  // namespace

std::string csvValue(float v) {
  // Too large for the field, or a value its 8 decimals do not give back as the same single
  // (1e-10 would be written as 0., 1/12 as 0.08333334, the next single up): the exponent
  // form, whose nine digits give back every single.
  return valueText(v, kExponentDecimals,
                   [](std::string_view s, float x) { return fw::eng::readsBackAs(s, x); });
}

std::string csvValue(double v) {
  if (fw::eng::isSingle(v)) return csvValue(static_cast<float>(v));
  return valueText(v, kExponentDecimals,
                   [](std::string_view s, double x) { return fw::eng::readsBackExactly(s, x); });
}

bool writeCsv(const fw::eng::Matrix& m, fw::csv::Out& out, fw::eng::ProgressSink& progress,
              int& lastPos) {
  auto trimmed = [](std::string_view s) { return fw::text::trimRight(s); };
  const int cols = m.ncols;
  fw::csv::Line line = out.line();
  line.number(std::to_string(m.nrows)).text(trimmed(m.arows)).empty(std::max(cols - 1, 0));
  out.row(line);
  line.clear();
  line.number(std::to_string(m.ncols)).text(trimmed(m.acols)).empty(std::max(cols - 1, 0));
  out.row(line);
  line.clear();
  line.empty();
  for (int j = 0; j < cols; ++j) {
    const char t = static_cast<std::size_t>(j) < m.vartype.size() ? m.vartype[j] : ' ';
    line.text(std::string_view(&t, 1));
  }
  out.row(line);
  line.clear();
  line.empty();
  for (int j = 0; j < cols; ++j) line.text(trimmed(m.colname[j]));
  out.row(line);
  for (int i = 0; i < m.nrows; ++i) {
    if (fw::eng::GAUGEPOS(1, m.nrows, i + 1, lastPos, progress)) return false;
    line.clear();
    line.text(trimmed(m.rowname[static_cast<std::size_t>(i)]));
    for (int j = 0; j < cols; ++j) line.number(csvValue(m.held(i, j)));
    line.empty();
    out.row(line);
  }
  return true;
}

}  // namespace fw::datamod
