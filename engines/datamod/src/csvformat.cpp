// Reader and writer of the comma-delimited matrix format (see csvformat.h).
#include "fenwix/datamod/csvformat.h"

#include <string_view>
#include <vector>

#include "fenwix/engine/chksize.h"
#include "fenwix/engine/errmsg.h"
#include "fenwix/engine/gaugepos.h"

namespace fw::datamod {

namespace {

using fw::eng::EngineError;
using namespace fw::eng;  // error codes

constexpr std::size_t kNameLength = 8;
constexpr int kValueWidth = 16;
constexpr int kValueDecimals = 8;
constexpr int kExponentDecimals = 8;  // with one digit before the point: 9 digits, enough for any float

// The fields of one line, split at every comma.
void split(std::string_view line, std::vector<std::string_view>& fields) {
  fields.clear();
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = line.find(',', start);
    if (comma == std::string_view::npos) {
      fields.push_back(line.substr(start));
      return;
    }
    fields.push_back(line.substr(start, comma - start));
    start = comma + 1;
  }
}

std::string_view trim(std::string_view f) {
  const std::size_t b = f.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  const std::size_t e = f.find_last_not_of(" \t");
  return f.substr(b, e - b + 1);
}

// A name or label: the field's first 8 characters, padded with blanks.
std::string name8(std::string_view f) {
  std::string s(f.substr(0, kNameLength));
  s.resize(kNameLength, ' ');
  return s;
}

class Reader {
 public:
  Reader(fw::eng::LineReader& in, EngineError& err) : in_(in), err_(err) {}

  // The next line split into fields; false (code 2 or 3, context 0) at its end.
  bool line() {
    if (in_.next(text_)) {
      split(text_, fields_);
      return true;
    }
    err_.set(in_.failed() ? ERR_DATA_READ : ERR_END_OF_FILE, fw::eng::CTX_NONE);
    return false;
  }
  const std::vector<std::string_view>& fields() const { return fields_; }

  // A definition line: its count and its label.
  bool definition(int& count, std::string& label) {
    if (!line()) return false;
    if (fields_.size() < 2 || !fw::eng::parseListInt(trim(fields_[0]), count))
      return fail(ERR_DEFINITION, fw::eng::CTX_RDMAIN);
    label = name8(fields_[1]);
    return true;
  }

  bool fail(int code, int context, int row = 0) {
    err_.set(code, context, row);
    return false;
  }

 private:
  fw::eng::LineReader& in_;
  EngineError& err_;
  std::string text_;
  std::vector<std::string_view> fields_;
};

}  // namespace

int readCsv(fw::eng::LineReader& in, fw::eng::Matrix& m, fw::eng::ProgressSink& progress, int& lastPos,
            EngineError& err) {
  using fw::eng::CTX_RDMAIN;
  err.clear();
  Reader r(in, err);
  int n = 0, p = 0;
  std::string arows, acols;
  if (!r.definition(n, arows) || !r.definition(p, acols)) return err.code;
  if (n < 2 || p < 1) return r.fail(ERR_TOO_SMALL, CTX_RDMAIN), err.code;
  if (!fw::eng::sizeFits(n, p, fw::eng::SIZE_DATA)) return r.fail(ERR_MEMORY, fw::eng::CTX_NONE), err.code;
  const std::size_t cols = static_cast<std::size_t>(p);

  // Types and names: the line must hold every column before its arrays are made.
  if (!r.line()) return err.code;
  if (r.fields().size() < cols + 1) return r.fail(ERR_VARIABLE_TYPES, CTX_RDMAIN), err.code;
  std::string types;
  types.reserve(cols);
  for (std::size_t j = 1; j <= cols; ++j) {
    const std::string_view t = trim(r.fields()[j]);
    if (t.empty()) return r.fail(ERR_VARIABLE_TYPES, CTX_RDMAIN), err.code;
    types += t.front();  // taken as it is: the worksheet's readers judge the letter
  }
  if (!r.line()) return err.code;
  if (r.fields().size() < cols + 1) return r.fail(ERR_COLUMN_NAMES, CTX_RDMAIN), err.code;
  std::vector<std::string> colnames;
  colnames.reserve(cols);
  for (std::size_t j = 1; j <= cols; ++j) colnames.push_back(name8(r.fields()[j]));

  // Rows: the values grow with the lines actually present.
  std::vector<float> values;
  std::vector<std::string> rownames;
  for (int i = 1; i <= n; ++i) {
    if (fw::eng::GAUGEPOS(1, n, i, lastPos, progress)) return r.fail(ERR_CANCELLED, fw::eng::CTX_NONE), err.code;
    if (!r.line()) return err.code;
    const auto& f = r.fields();
    if (f.size() < cols + 1) return r.fail(ERR_DATA_READ, CTX_RDMAIN, i), err.code;
    rownames.push_back(name8(f[0]));
    for (std::size_t j = 1; j <= cols; ++j) {
      float v = 0;
      if (!fw::eng::parseListReal(trim(f[j]), v)) return r.fail(ERR_DATA_READ, CTX_RDMAIN, i), err.code;
      values.push_back(v);
    }
  }

  m.nrows = n;
  m.ncols = p;
  m.arows = std::move(arows);
  m.acols = std::move(acols);
  m.xmat = std::move(values);
  m.rowname = std::move(rownames);
  m.colname = std::move(colnames);
  types.resize(static_cast<std::size_t>(std::max(n, p)), ' ');
  m.vartype = std::move(types);
  return 0;
}

std::string csvValue(float v) {
  std::string s;
  fw::eng::putF(s, v, kValueWidth, kValueDecimals);
  if (s.find('*') != std::string::npos) {
    s.clear();
    fw::eng::putE(s, v, kValueWidth, kExponentDecimals, 1);
    return std::string(trim(s));
  }
  if (s.find('.') != std::string::npos)
    while (s.back() == '0') s.pop_back();
  return std::string(trim(s));
}

bool writeCsv(const fw::eng::Matrix& m, fw::eng::TextOut& out, fw::eng::ProgressSink& progress, int& lastPos) {
  auto trimmed = [](const std::string& s) {
    const std::size_t e = s.find_last_not_of(' ');
    return e == std::string::npos ? std::string() : s.substr(0, e + 1);
  };
  const std::size_t cols = static_cast<std::size_t>(m.ncols);
  const std::string commas(cols > 0 ? cols - 1 : 0, ',');
  std::string line;
  out.line(std::to_string(m.nrows) + "," + trimmed(m.arows) + commas);
  out.line(std::to_string(m.ncols) + "," + trimmed(m.acols) + commas);
  line.clear();
  for (std::size_t j = 0; j < cols; ++j) {
    line += ',';
    line += j < m.vartype.size() ? m.vartype[j] : ' ';
  }
  out.line(line);
  line.clear();
  for (std::size_t j = 0; j < cols; ++j) {
    line += ',';
    line += trimmed(m.colname[j]);
  }
  out.line(line);
  for (int i = 0; i < m.nrows; ++i) {
    if (fw::eng::GAUGEPOS(1, m.nrows, i + 1, lastPos, progress)) return false;
    line = trimmed(m.rowname[static_cast<std::size_t>(i)]);
    line += ',';
    for (std::size_t j = 0; j < cols; ++j) {
      line += csvValue(m.x(i, static_cast<int>(j)));
      line += ',';
    }
    out.line(line);
  }
  return true;
}

}  // namespace fw::datamod
