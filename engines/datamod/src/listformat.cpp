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
#include "fenwix/formats/fixedheld.h"
#include "fenwix/formats/text.h"

namespace fw::datamod {

namespace {

using fw::eng::EngineError;
using fw::eng::Matrix;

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

// The fields of one line. A tab, comma or semicolon (when chosen) ends a field, so
// two of them in a row enclose an empty field, which keeps its place; blanks and
// quotes (when chosen) only pad and part: a run of them between two values is one
// separator, and next to a tab, comma or semicolon they belong to it. A line that
// ends with a tab, comma or semicolon has an empty last field.
class Fields {
 public:
  Fields(std::string_view line, const std::string& delimiters) {
    const auto chosen = [&](char c) { return delimiters.find(c) != std::string::npos; };
    const auto ends = [&](char c) { return (c == '\t' || c == ',' || c == ';') && chosen(c); };
    const auto pads = [&](char c) { return chosen(c) && !ends(c); };
    const std::size_t n = line.size();
    std::size_t i = 0;
    // Blanks around a field pad it even when they are no delimiter ("a, b"); inside a
    // field they belong to it then ("Acer rubrum").
    const auto skipPads = [&] {
      while (i < n && (pads(line[i]) || line[i] == ' ')) ++i;
    };
    skipPads();
    if (i == n) return;
    for (;;) {
      const std::size_t start = i;
      while (i < n && !ends(line[i]) && !pads(line[i])) ++i;
      fields_.push_back(line.substr(start, i - start));
      skipPads();
      if (i == n) break;
      if (ends(line[i])) {
        ++i;
        skipPads();
        if (i == n) {
          fields_.emplace_back();
          break;
        }
      }
    }
  }

  std::size_t size() const { return fields_.size(); }
  std::string_view operator[](std::size_t k) const { return k < size() ? fields_[k] : ""; }
  static bool empty(std::string_view f) { return fw::text::trim(f, " \t").empty(); }
  // The fields up to the last that holds something.
  std::size_t used() const {
    std::size_t k = size();
    while (k > 0 && empty(fields_[k - 1])) --k;
    return k;
  }

  enum class Num { Empty, Bad, Ok };
  // Field `k` read as a number (sign, digits, point, exponent), blanks around it passed over.
  Num number(std::size_t k, float& value) const {
    const std::string_view token = fw::text::trim((*this)[k], " \t");
    if (token.empty()) return Num::Empty;
    const bool digits =
        std::any_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; });
    float v = 0.0f;
    if (!digits || !fw::eng::parseListReal(token, v) || !std::isfinite(v)) return Num::Bad;
    value = v;
    return Num::Ok;
  }

 private:
  std::vector<std::string_view> fields_;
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
  NameList rows{}, cols{};
  std::vector<ListValue> values{};
  int faults = 0;

  void accept(int row, int col, float v) {
    values.push_back({row, col, v});
    if (scratch) scratch->list({row, col, v});
  }

  // Counts a fault; true when that was the last one allowed.
  bool fault() { return ++faults >= kMaxFaults; }

  // Empty fields read as 0, and records that end before the last column.
  long empties = 0, emptyLine = 0;
  std::string emptyRow{}, emptyCol{};
  long shorts = 0, shortFirst = 0;
  void emptyField(long k, const std::string& row, const std::string& col) {
    if (empties++ == 0) emptyLine = k, emptyRow = row, emptyCol = col;
  }
  void shortLine(long k) {
    if (shorts++ == 0) shortFirst = k;
  }

  void fieldsFault(long k, const std::string& line, std::size_t got, std::size_t read) {
    report.line();
    report.line("Error reading record, database format." + rightI(k, 10) + "=line: " + line);
    report.line("          It holds" + rightI(static_cast<long long>(got), 5) + " fields; " +
                std::to_string(read) +
                (opt.method == 1 ? " are read (row name, column name, value)."
                                 : " are read (the fields of the first line)."));
    if (opt.delimiters.find(',') != std::string::npos)
      report.line("          Numbers are read with a decimal point; a decimal comma parts them.");
  }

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
  if (opt.method != 1 && opt.method != 2) return fail(err, kErrUnknownOption);
  const bool labels = opt.method == 2 || opt.firstLineNames;

  std::vector<std::string> lines;
  for (std::string line; in.next(line);) lines.push_back(line);
  // A line that cannot be read (or holds a name the worksheet cannot) refuses the file.
  if (in.failed()) return fail(err, kErrDataRead);
  report.line();
  report.line(rightI(static_cast<long long>(lines.size()), 15) + " records found in input file.");

  Reader r{opt, report, scratch};
  std::string rowsLabel = padded(opt.rowsLabel), colsLabel = padded(opt.colsLabel);
  const auto total = static_cast<std::int64_t>(lines.size());
  bool stopped = false;
  for (std::size_t index = 0; index < lines.size() && !stopped; ++index) {
    const long k = static_cast<long>(index) + 1;
    const std::string& line = lines[index];
    if (fw::eng::GAUGEPOS(1, total, k, lastPos, progress)) return fail(err, kErrCancelled);
    const Fields fields(line, opt.delimiters);
    // The first field of method 2's line of labels may be empty (a spreadsheet's corner).
    const bool corner = opt.method == 2 && k == 1 && fields.used() > 1;
    if (fields.used() == 0 || (Fields::empty(fields[0]) && !corner)) {
      report.line();
      report.line("Error reading first name, database format." + rightI(k, 10) + "=line");
      report.line("Your data: " + line);
      if (k == 1) return fail(err, kErrRecords);
      stopped = r.fault();
      continue;
    }
    const std::string first = padded(fields[0]);

    if (opt.method == 1) {
      int row = 0;
      if (k == 1 && labels)
        rowsLabel = first;
      else
        row = r.rows.lookAdd(first);
      if (fields.size() < 2 || Fields::empty(fields[1])) {
        report.line();
        report.line("Error reading second name, database format." + rightI(k, 10) + "=line:");
        report.line(line);
        stopped = r.fault();
        continue;
      }
      const std::string second = padded(fields[1]);
      if (k == 1 && labels) {
        colsLabel = second;
        continue;
      }
      // A record is a row name, a column name and a value; a further field would be
      // dropped (a decimal comma splits "7,5" in two), so the record is refused.
      if (fields.used() > 3) {
        r.fieldsFault(k, line, fields.used(), 3);
        stopped = r.fault();
        continue;
      }
      const int col = r.cols.lookAdd(second);
      float v = 0.0f;
      if (fields.number(2, v) != Fields::Num::Ok) {
        r.numberFault(k, line);
        stopped = r.fault();
        continue;
      }
      r.accept(row, col, v);
      continue;
    }

    // Method 2: the first line names the columns, each further line is a row.
    if (k == 1) {
      // The first field labels the row names and may be empty (the corner cell of a
      // spreadsheet); every column needs its name. Empty fields at the end are no columns.
      const std::size_t used = fields.used();
      for (std::size_t f = 1; f < used; ++f) {
        if (Fields::empty(fields[f])) {
          report.line("Error reading labels in first line, database format:");
          report.line("Your data: " + line);
          report.line("          Field" + rightI(static_cast<long long>(f) + 1, 4) +
                      " is empty: every column needs a name.");
          return fail(err, kErrRecords);
        }
        r.cols.add(padded(fields[f]));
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
    const std::size_t p = r.cols.names().size();
    // A value beyond the last column would be dropped: the record is refused.
    if (fields.used() > p + 1) {
      r.fieldsFault(k, line, fields.used(), p + 1);
      stopped = r.fault();
      continue;
    }
    const int row = r.rows.add(first);
    if (fields.size() < p + 1) r.shortLine(k);
    bool faulty = false;
    for (std::size_t j = 1; j <= p && j < fields.size(); ++j) {
      float v = 0.0f;
      const auto got = fields.number(j, v);
      if (got == Fields::Num::Empty) {
        r.emptyField(k, first, r.cols.names()[j - 1]);  // the cell stays 0
        continue;
      }
      if (got == Fields::Num::Bad) {
        if (faulty) break;  // a second faulty value ends the line
        faulty = true;
        r.numberFault(k, line);
        if ((stopped = r.fault())) break;
        continue;  // the cell stays 0
      }
      r.accept(row, static_cast<int>(j), v);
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
  const auto trimmed = [](const std::string& name) {
    return std::string(fw::text::trimRight(name));
  };
  if (r.empties > 0) {
    report.line();
    report.line(rightI(r.empties, 15) + " empty fields were read as 0; the first on line " +
                std::to_string(r.emptyLine) + " (row " + trimmed(r.emptyRow) + ", column " +
                trimmed(r.emptyCol) + ").");
  }
  if (r.shorts > 0) {
    report.line();
    report.line(rightI(r.shorts, 15) + " records end before the last column; their remaining");
    report.line(std::string(16, ' ') + "cells were set to 0 (the first on line " +
                std::to_string(r.shortFirst) + ").");
  }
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
      // A value too wide for 4 decimals, or too small for them to hold (0.00234
      // would be 0.0023), in the exponent form of the same width.
      fw::eng::putFHeldOrE(out, v, width, 4);
      break;
    case NumberForm::Exponent:
      fw::eng::putE(out, v, width, 6);
      break;
  }
  return out[start] != '*';
}

bool writeList(const Matrix& m, const ListExport& opt, fw::eng::TextOut& out,
               fw::eng::ProgressSink& progress, int& lastPos, Unwritable& bad,
               Truncated& truncated) {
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
        bad = {i + 1, j + 1, v, {}};
        return false;
      }
      if (opt.numbers == NumberForm::Integer && v != 0.0f && std::trunc(v) == 0.0f)
        truncated.add(i + 1, j + 1, v);
      out.line(line);
    }
  }
  return true;
}

}  // namespace fw::datamod
