// Reader and writer of the list (database) format (see listformat.h).
#include "fenwix/datamod/listformat.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "fenwix/engine/chksize.h"
#include "fenwix/engine/errmsg.h"
#include "fenwix/engine/gaugepos.h"

namespace fw::datamod {

namespace {

using fw::eng::EngineError;
using fw::eng::Matrix;

constexpr int kErrCancelled = 50;
constexpr int kErrNotRecognized = 60;
constexpr int kErrNoDelimiters = 183;
constexpr int kErrRecords = 184;
constexpr int kErrMemory = 9;
constexpr int kMaxFaults = 50;
constexpr std::size_t kNameLength = 8;

int fail(EngineError& err, int code) {
  err.set(code, fw::eng::CTX_NONE, 0);
  return code;
}

std::string padded(std::string_view s) {
  std::string out(s.substr(0, kNameLength));
  out.resize(kNameLength, ' ');
  return out;
}

// Every engine refuses a worksheet whose row or column label is blank, so a label
// left blank in the options (and not taken from a first line of field names) gets
// the label the program gives a new matrix, and the report says so.
constexpr const char* kNewMatrixRows = "Stands";
constexpr const char* kNewMatrixCols = "Species";

void defaultLabel(std::string& label, const char* field, const char* fallback,
                  fw::eng::TextOut& report) {
  if (label.find_first_not_of(' ') != std::string::npos) return;
  label = padded(fallback);
  report.line();
  report.line(std::string("\"") + field + "\" was left blank: labelled " + fallback + ".");
}

std::string rightI(long long v, int w) {
  std::string s;
  fw::eng::putI(s, v, w);
  return s;
}

// The token rules of the format over one line (positions from 0; the positions
// past the end of the line are empty).
class Tokens {
 public:
  Tokens(std::string_view line, const std::string& delimiters) : line_(line), delims_(delimiters) {}

  bool isDelimiter(char c) const { return delims_.find(c) != std::string::npos; }

  // The next name from `from`: its first 8 characters, and the position of the
  // character that ends it (a delimiter, or the end of the line). None when no
  // character but delimiters is left.
  std::optional<std::size_t> name(std::size_t from, std::string& out) const {
    std::size_t start = from;
    while (start < line_.size() && isDelimiter(line_[start])) ++start;
    if (start >= line_.size()) return std::nullopt;
    std::size_t end = start;
    while (end < line_.size() && !isDelimiter(line_[end])) ++end;
    out = padded(line_.substr(start, end - start));
    return end;
  }

  enum class Num { None, Bad, Ok };
  // The next number from `from`, past blanks and delimiters: the whole token up to
  // the next delimiter or blank, read as a number (sign, digits, point, exponent).
  Num number(std::size_t from, float& value, std::size_t& end) const {
    std::size_t start = from;
    while (start < line_.size() && (line_[start] == ' ' || isDelimiter(line_[start]))) ++start;
    if (start >= line_.size()) {
      end = line_.size();
      return Num::None;
    }
    end = start;
    while (end < line_.size() && line_[end] != ' ' && !isDelimiter(line_[end])) ++end;
    const std::string_view token = line_.substr(start, end - start);
    const bool digits =
        std::any_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; });
    float v = 0.0f;
    if (!digits || !fw::eng::parseListReal(token, v) || !std::isfinite(v)) return Num::Bad;
    value = v;
    return Num::Ok;
  }

 private:
  std::string_view line_;
  const std::string& delims_;
};

// The names of one side, each with its index from 1.
class NameList {
 public:
  int lookAdd(const std::string& name) {
    auto [it, added] = index_.try_emplace(name, static_cast<int>(names_.size()) + 1);
    if (added) names_.push_back(name);
    return it->second;
  }
  int add(const std::string& name) {
    names_.push_back(name);
    index_.try_emplace(name, static_cast<int>(names_.size()));
    return static_cast<int>(names_.size());
  }
  const std::vector<std::string>& names() const { return names_; }

 private:
  std::vector<std::string> names_;
  std::unordered_map<std::string, int> index_;
};

struct Reader {
  const ListImport& opt;
  fw::eng::TextOut& report;
  fw::eng::TextOut* scratch;
  NameList rows, cols;
  std::vector<ListValue> values;
  int faults = 0;

  void accept(int row, int col, float v) {
    values.push_back({row, col, v});
    if (scratch) scratch->list({row, col, v});
  }

  // Counts a fault; true when that was the last one allowed.
  bool fault() { return ++faults >= kMaxFaults; }

  void numberFault(long k, const std::string& line) {
    report.line();
    report.line("Error reading number, database format.");
    report.line(rightI(k, 10) + "=line: " + line);
    report.line("          Number missing or not recognized.");
  }
};

}  // namespace

std::string delimiterNames(const std::string& delimiters) {
  static constexpr std::pair<char, const char*> kNames[] = {
      {'\t', " TAB"},  {',', " COMMA"},       {';', " SEMICOLON"},
      {' ', " SPACE"}, {'"', " DOUBLEQUOTE"}, {'\'', " SINGLEQUOTE"}};
  std::string out;
  for (const auto& [c, name] : kNames)
    if (delimiters.find(c) != std::string::npos) out += name;
  return out;
}

int readList(fw::eng::LineReader& in, const ListImport& opt, fw::eng::TextOut& report,
             fw::eng::TextOut* scratch, Matrix& m, fw::eng::ProgressSink& progress, int& lastPos,
             EngineError& err) {
  err.clear();
  if (opt.delimiters.empty()) return fail(err, kErrNoDelimiters);
  report.line();
  report.line("Delimiters:" + delimiterNames(opt.delimiters));
  if (opt.method != 1 && opt.method != 2) return fail(err, kErrNotRecognized);
  const bool labels = opt.method == 2 || opt.firstLineNames;

  std::vector<std::string> lines;
  for (std::string line; in.next(line);) lines.push_back(line);
  report.line();
  report.line(rightI(static_cast<long long>(lines.size()), 15) + " records found in input file.");

  Reader r{opt, report, scratch, {}, {}, {}, 0};
  std::string rowsLabel = padded(opt.rowsLabel), colsLabel = padded(opt.colsLabel);
  const auto total = static_cast<std::int64_t>(lines.size());
  bool stopped = false;
  for (std::size_t index = 0; index < lines.size() && !stopped; ++index) {
    const long k = static_cast<long>(index) + 1;
    const std::string& line = lines[index];
    if (fw::eng::GAUGEPOS(1, total, k, lastPos, progress)) return fail(err, kErrCancelled);
    const Tokens tokens(line, opt.delimiters);
    std::string first;
    const auto firstEnd = tokens.name(0, first);
    if (!firstEnd) {
      report.line();
      report.line("Error reading first name, database format." + rightI(k, 10) + "=line");
      report.line("Your data: " + line);
      if (k == 1) return fail(err, kErrRecords);
      stopped = r.fault();
      continue;
    }

    if (opt.method == 1) {
      int row = 0;
      if (k == 1 && labels)
        rowsLabel = first;
      else
        row = r.rows.lookAdd(first);
      std::string second;
      const auto secondEnd = tokens.name(*firstEnd + 1, second);
      if (!secondEnd) {
        report.line();
        report.line("Error reading second name, database format." + rightI(k, 10) + "=line:");
        report.line(line);
        stopped = r.fault();
        continue;
      }
      if (k == 1 && labels) {
        colsLabel = second;
        continue;
      }
      const int col = r.cols.lookAdd(second);
      float v = 0.0f;
      std::size_t end = 0;
      if (tokens.number(*secondEnd + 1, v, end) != Tokens::Num::Ok) {
        r.numberFault(k, line);
        stopped = r.fault();
        continue;
      }
      r.accept(row, col, v);
      continue;
    }

    // Method 2: the first line names the columns, each further line is a row.
    if (k == 1) {
      std::size_t pos = *firstEnd + 1;
      std::string name;
      while (auto end = tokens.name(pos, name)) {
        r.cols.add(name);
        pos = *end + 1;
      }
      if (r.cols.names().empty()) {
        report.line("Error reading labels in first line, database format:");
        report.line("Your data: " + line);
        return fail(err, kErrRecords);
      }
      const auto p = static_cast<long long>(r.cols.names().size());
      report.line();
      report.line(rightI(p + 1, 15) + " labels were read from the first line.  This number of");
      report.line(std::string(16, ' ') +
                  "fields will be read from each remaining record of the file");
      report.line(std::string(16, ' ') + "(one label field plus" + rightI(p, 5) + " variables).");
      continue;
    }
    const int row = r.rows.add(first);
    std::size_t pos = *firstEnd + 1;
    bool faulty = false;
    for (int j = 1; j <= static_cast<int>(r.cols.names().size()); ++j) {
      float v = 0.0f;
      std::size_t end = 0;
      const auto got = tokens.number(pos, v, end);
      if (got == Tokens::Num::None) break;
      pos = end;
      if (got == Tokens::Num::Bad) {
        if (faulty) break;  // a second faulty value ends the line
        faulty = true;
        r.numberFault(k, line);
        if ((stopped = r.fault())) break;
        continue;  // the cell stays 0
      }
      r.accept(row, j, v);
    }
  }

  if (stopped) {
    report.line();
    report.line(rightI(kMaxFaults, 4) + " errors.  Processing stopped.");
  }
  if (r.faults > 0) return fail(err, kErrRecords);

  if (progress.update("Filling matrix...")) return fail(err, kErrCancelled);
  const int n = static_cast<int>(r.rows.names().size());
  const int p = static_cast<int>(r.cols.names().size());
  if (!fw::eng::sizeFits(n, p, fw::eng::SIZE_DATA) || !m.allocate(n, p))
    return fail(err, kErrMemory);
  m.rowname = r.rows.names();
  m.colname = r.cols.names();
  for (const ListValue& v : r.values) m.x(v.row - 1, v.col - 1) = v.value;
  m.vartype.assign(m.vartype.size(), 'Q');
  defaultLabel(rowsLabel, "Rows are", kNewMatrixRows, report);
  defaultLabel(colsLabel, "Columns are", kNewMatrixCols, report);
  m.arows = rowsLabel;
  m.acols = colsLabel;
  report.line();
  report.line(rightI(static_cast<long long>(r.values.size()), 15) +
              " data points inserted into main matrix.");
  return 0;
}

NumberForm numberForm(int option) {
  return option == 1 ? NumberForm::Integer : option == 2 ? NumberForm::Real : NumberForm::Exponent;
}

bool putNumber(std::string& out, float v, NumberForm form, int width) {
  const std::size_t start = out.size();
  if (!std::isfinite(v)) {
    out.append(static_cast<std::size_t>(width), '*');
    return false;
  }
  switch (form) {
    case NumberForm::Integer: {
      const double t = std::trunc(static_cast<double>(v));
      if (std::fabs(t) >= 1e18) {
        out.append(static_cast<std::size_t>(width), '*');
        return false;
      }
      fw::eng::putI(out, static_cast<long long>(t), width);
      break;
    }
    case NumberForm::Real:
      fw::eng::putF(out, v, width, 4);
      if (out[start] == '*') {
        out.resize(start);
        fw::eng::putE(out, v, width, 6);
      }
      break;
    case NumberForm::Exponent:
      fw::eng::putE(out, v, width, 6);
      break;
  }
  return out[start] != '*';
}

bool writeList(const Matrix& m, const ListExport& opt, fw::eng::TextOut& out,
               fw::eng::ProgressSink& progress, int& lastPos, Unwritable& bad) {
  if (progress.update("Writing data in database format...")) return false;
  const char q = opt.quoted ? '"' : ' ';
  const char d = opt.delimiter;
  const auto name = [&](std::string& line, const std::string& s) {
    line += q;
    fw::eng::putA(line, s, static_cast<int>(kNameLength));
    line += q;
    line += d;
  };
  std::string line;
  name(line, m.arows);
  name(line, m.acols);
  line += opt.quoted ? "\"Value   \"" : " Value    ";
  out.line(line);
  for (int i = 0; i < m.nrows; ++i) {
    if (fw::eng::GAUGEPOS(1, m.nrows, i + 1, lastPos, progress)) return false;
    for (int j = 0; j < m.ncols; ++j) {
      const float v = m.x(i, j);
      if (opt.omitZeros && v == 0.0f) continue;
      line.clear();
      name(line, m.rowname[static_cast<std::size_t>(i)]);
      name(line, m.colname[static_cast<std::size_t>(j)]);
      if (!putNumber(line, v, opt.numbers, 12)) {
        bad = {i + 1, j + 1};
        return false;
      }
      out.line(line);
    }
  }
  return true;
}

}  // namespace fw::datamod
