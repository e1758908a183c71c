// Reader and writer of the list (database) format (see listformat.h).
#include "fenwix/datamod/listformat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "fenwix/engine/chksize.h"
#include "fenwix/engine/errmsg.h"
#include "fenwix/engine/gaugepos.h"
#include "fenwix/engine/importable.h"
#include "fenwix/formats/fixedheld.h"
#include "fenwix/formats/shortnames.h"
#include "fenwix/formats/single_edges.h"
#include "fenwix/formats/text.h"

namespace fw::datamod {

namespace {

using fw::eng::EngineError;
using fw::eng::Matrix;

constexpr int kMaxFaults = 50;
constexpr std::size_t kNameLength = 8;
constexpr int kExponentDigits = 6;  // the exponent form's digits, Ew.6
constexpr int kListValueWidth = 12;

int fail(EngineError& err, int code) {
  err.set(code, fw::eng::CTX_NONE, 0);
  return code;
}

std::string padded(std::string_view s) {
  std::string out(s.substr(0, kNameLength));
  out.resize(kNameLength, ' ');
  return out;
}

std::string fullName(std::string_view field) {
  return std::string(fw::text::trim(field, fw::text::kSpaceTab));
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

// A count after a word of a refusal: right-aligned in `w` columns, and a blank before it
// however many digits it has ("It holds    4 fields", "It holds 40003 fields").
std::string spacedCount(long long v, int w) {
  const std::string digits = std::to_string(v);
  const std::size_t width = static_cast<std::size_t>(w);
  return std::string(digits.size() < width ? width - digits.size() : 1, ' ') + digits;
}

// The fields of one line. A tab, comma or semicolon (when chosen) ends a field, so
// two of them in a row enclose an empty field, which keeps its place; blanks and
// quotes (when chosen) only pad and part: a run of them between two values is one
// separator, and next to a tab, comma or semicolon they belong to it. A line that
// ends with a tab, comma or semicolon has an empty last field. A field that begins
// with a chosen quote runs to the same quote again, blanks, commas and every other
// delimiter inside it included ("Acer rubrum", "Carex, sect. Ovales"); inside it that quote
// doubled stands for one, as CSV writers and R's write.csv write it
// ("Bromus ""hordeaceus""" is Bromus "hordeaceus").
class Fields {
 public:
  Fields(std::string_view line, const std::string& delimiters) {
    const auto chosen = [&](char c) { return delimiters.find(c) != std::string::npos; };
    const auto ends = [&](char c) { return (c == '\t' || c == ',' || c == ';') && chosen(c); };
    const auto pads = [&](char c) { return chosen(c) && !ends(c); };
    const auto quote = [&](char c) { return (c == '"' || c == '\'') && chosen(c); };
    const std::size_t n = line.size();
    std::size_t i = 0;
    // Blanks around a field pad it even when they are no delimiter ("a, b"); inside a
    // field they belong to it then ("Acer rubrum").
    const auto skipPads = [&] {
      while (i < n && ((pads(line[i]) && !quote(line[i])) || line[i] == ' ')) ++i;
    };
    skipPads();
    if (i == n) return;
    for (;;) {
      const std::size_t begin = i;
      if (quote(line[i])) {
        const char q = line[i];
        std::string& field = fields_.emplace_back();
        for (std::size_t from = i + 1;;) {
          const std::size_t close = line.find(q, from);
          if (close == std::string_view::npos) {
            openQuote_ = fields_.size();
            field.append(line.substr(from));
            spans_.push_back({begin, n});
            return;
          }
          field.append(line.substr(from, close - from));
          i = close + 1;
          if (i == n || line[i] != q) break;
          field += q;  // doubled: one quote of the name
          from = i + 1;
        }
        quoted_.resize(fields_.size(), false);
        quoted_.back() = true;
      } else {
        while (i < n && !ends(line[i]) && !pads(line[i])) ++i;
        fields_.emplace_back(line.substr(begin, i - begin));
      }
      spans_.push_back({begin, i});
      skipPads();
      if (i == n) break;
      if (ends(line[i])) {
        ++i;
        skipPads();
        if (i == n) {
          fields_.emplace_back();
          spans_.push_back({n, n});
          break;
        }
      }
    }
  }

  // The field (from 1) whose quote the line leaves open; 0 when none.
  std::size_t openQuote() const { return openQuote_; }
  bool quoted(std::size_t k) const { return k < quoted_.size() && quoted_[k]; }

  std::size_t size() const { return fields_.size(); }
  std::string_view operator[](std::size_t k) const {
    return k < size() ? std::string_view(fields_[k]) : std::string_view();
  }
  // Where field `k` stands in the line: from its first character (its opening quote) to
  // just after its last (its closing quote).
  std::size_t begin(std::size_t k) const { return spans_[k].first; }
  std::size_t end(std::size_t k) const { return spans_[k].second; }
  static bool empty(std::string_view f) { return fw::text::trim(f, " \t").empty(); }
  // The fields up to the last that holds something.
  std::size_t used() const {
    std::size_t k = size();
    while (k > 0 && empty(fields_[k - 1])) --k;
    return k;
  }

  enum class Num { Empty, Bad, Ok };
  // Field `k` read as a number (sign, digits, point, exponent), blanks around it passed over,
  // in double precision: `text` is the number as the field gives it.
  Num number(std::size_t k, double& value, std::string_view& text) const {
    const std::string_view token = fw::text::trim((*this)[k], " \t");
    if (token.empty()) return Num::Empty;
    const bool digits =
        std::any_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; });
    double v = 0.0;
    if (!digits || !fw::eng::parseListReal(token, v) || !std::isfinite(v)) return Num::Bad;
    value = v;
    text = token;
    return Num::Ok;
  }

 private:
  std::vector<std::string> fields_;
  std::vector<bool> quoted_;
  std::vector<std::pair<std::size_t, std::size_t>> spans_;
  std::size_t openQuote_ = 0;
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

// Whether a field is digits alone (the two halves of "7,5").
bool digitsOnly(std::string_view f) {
  f = fw::text::trim(f, " \t");
  return !f.empty() && std::all_of(f.begin(), f.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The line of a refused record as its search looks at it: every character looked at, one by
// one or by a search through it, is counted into `looked` (ListImport::lookedAt), so that a
// test holds the search to the length of the line by the work it does.
class SearchedLine {
 public:
  SearchedLine(std::string_view line, std::size_t& looked) : line_(line), looked_(looked) {}
  char operator[](std::size_t i) const {
    ++looked_;
    return line_[i];
  }
  std::size_t find(std::string_view s, std::size_t from = 0) const {
    const std::size_t at = line_.find(s, from);
    const std::size_t start = std::min(from, line_.size());
    looked_ += (at == std::string_view::npos ? line_.size() : at + s.size()) - start;
    return at;
  }
  std::size_t size() const { return line_.size(); }

 private:
  std::string_view line_;
  std::size_t& looked_;
};

// Whether two fields of digits alone stand next to each other with a comma between
// them, as a decimal comma parts "7,5". Each pair is looked at where it stands in the line,
// so that a line of many fields is read once.
// Returns the first of the two (from 1), or 0.
std::size_t decimalComma(const SearchedLine& line, const Fields& fields) {
  for (std::size_t k = 0; k + 1 < fields.size(); ++k)
    if (digitsOnly(fields[k]) && digitsOnly(fields[k + 1]) &&
        fields.begin(k + 1) == fields.end(k) + 1 && line[fields.end(k)] == ',')
      return k + 1;
  return 0;
}

struct Reader {
  const ListImport& opt;
  fw::eng::TextOut& report;
  fw::eng::TextOut* scratch;
  NameList rows{}, cols{};
  std::vector<ListValue> values{};
  int faults = 0;

  // A record for a cell that an earlier record gave keeps the later value (the file's
  // own correction); the report counts such records and names the first.
  std::unordered_map<long long, std::size_t> cellAt{};
  long repeats = 0, repeatLine = 0;
  int repeatRow = 0, repeatCol = 0;
  double repeatWas = 0.0, repeatNow = 0.0;

  // `v` as the file gives it: the scratch file and the report write the single the matrix
  // holds, or the value itself where the worksheet keeps it whole (fw::eng::putImported).
  void accept(long k, int row, int col, double v) {
    if (scratch) {
      if (fw::eng::wholeBeyondSingle(v))
        scratch->list({row, col, v});
      else
        scratch->list({row, col, static_cast<float>(v)});
    }
    const long long key = (static_cast<long long>(row) << 32) | static_cast<unsigned>(col);
    const auto [at, added] = cellAt.try_emplace(key, values.size());
    if (added) {
      values.push_back({row, col, v});
      return;
    }
    if (repeats++ == 0)
      repeatLine = k, repeatRow = row, repeatCol = col, repeatWas = values[at->second].value,
      repeatNow = v;
    values[at->second].value = v;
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

  // The line as a refusal's search looks at it, counted where the caller asks.
  std::size_t uncounted = 0;
  SearchedLine searched(std::string_view line) {
    return SearchedLine(line, opt.lookedAt ? *opt.lookedAt : uncounted);
  }

  // A record with more fields than are read: says which field is one too many and why
  // it may be there (a decimal comma, a name holding a delimiter, a quote not chosen).
  void fieldsFault(long k, const std::string& line, const Fields& fields, std::size_t read) {
    const std::size_t got = fields.used();
    report.line();
    report.line("Error reading record, database format." + rightI(k, 10) +
                "=line: " + fw::text::quotedExcerpt(line));
    report.line("          It holds" + spacedCount(static_cast<long long>(got), 5) + " fields; " +
                std::to_string(read) +
                (opt.method == 1 ? " are read (row name, column name, value)."
                                 : " are read (the fields of the first line)."));
    const auto chosen = [&](char c) { return opt.delimiters.find(c) != std::string::npos; };
    const std::string extra = fw::text::quotedExcerpt(fields[read]);
    const std::string where = "          Field" + spacedCount(static_cast<long long>(read) + 1, 4) +
                              " (\"" + extra + "\") is one too many";
    const bool dq = line.find('"') != std::string::npos && !chosen('"');
    const bool sq = line.find('\'') != std::string::npos && !chosen('\'');
    if (dq || sq) {
      report.line(where + "; the line holds " + (dq ? "double" : "single") +
                  " quotes, which are no delimiter here:");
      report.line("          choose them as delimiters to read a quoted name as one field.");
    } else if (const std::size_t f = chosen(',') ? decimalComma(searched(line), fields) : 0;
               f != 0) {
      report.line(
          "          Fields" + spacedCount(static_cast<long long>(f), 4) + " and" +
          spacedCount(static_cast<long long>(f) + 1, 4) + " (\"" +
          fw::text::quotedExcerpt(std::string(fields[f - 1]) + "," + std::string(fields[f])) +
          "\") look like one number:");
      report.line("          numbers are read with a decimal point; a decimal comma parts them.");
    } else {
      report.line(where + ": a name that holds a delimiter (a blank, a comma, ...)");
      report.line("          must be enclosed in quotes, and the quote chosen as a delimiter.");
    }
  }

  void quoteFault(long k, const std::string& line, std::size_t field) {
    report.line();
    report.line("Error reading record, database format." + rightI(k, 10) +
                "=line: " + fw::text::quotedExcerpt(line));
    report.line("          Field" + spacedCount(static_cast<long long>(field), 4) +
                " opens a quote that the line does not close.");
  }

  void numberFault(long k, const std::string& line, std::size_t field) {
    report.line();
    report.line("Error reading number, database format.");
    report.line(rightI(k, 10) + "=line: " + fw::text::quotedExcerpt(line));
    report.line("          Number missing or not recognized.");
    report.line("          It is field " + std::to_string(field) + " of the line.");
  }
};

// A value single precision cannot hold (the matrix's own would lose it) refuses the file:
// true with `err` set, naming line `k`, the row and the column.
bool unheld(long k, int row, const std::string& rowName, int col, const std::string& colName,
            double v, std::string_view text, EngineError& err) {
  const fw::eng::SingleHold hold = fw::eng::singleHold(v, text);
  if (hold == fw::eng::SingleHold::Whole) return false;
  err = fw::eng::unheldValue(
      hold, v, text,
      "Line " + std::to_string(k) + ", row " + std::to_string(row) + " (" + rowName + ")", col,
      colName);
  return true;
}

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
    if (fields.openQuote() != 0) {
      r.quoteFault(k, line, fields.openQuote());
      if (k == 1 && labels) return fail(err, kErrRecords);
      stopped = r.fault();
      continue;
    }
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
    // Names are kept whole while the file is read, so that two names that agree in
    // their first 8 characters stay two; their short names are given at the end.
    const std::string first = fullName(fields[0]);

    if (opt.method == 1) {
      int row = 0;
      if (k == 1 && labels)
        rowsLabel = padded(first);
      else
        row = r.rows.lookAdd(first);
      if (fields.size() < 2 || Fields::empty(fields[1])) {
        report.line();
        report.line("Error reading second name, database format." + rightI(k, 10) + "=line:");
        report.line(line);
        stopped = r.fault();
        continue;
      }
      const std::string second = fullName(fields[1]);
      if (k == 1 && labels) {
        colsLabel = padded(second);
        continue;
      }
      // A record is a row name, a column name and a value; a further field would be
      // dropped (a decimal comma splits "7,5" in two), so the record is refused.
      if (fields.used() > 3) {
        r.fieldsFault(k, line, fields, 3);
        stopped = r.fault();
        continue;
      }
      const int col = r.cols.lookAdd(second);
      double v = 0.0;
      std::string_view text;
      if (fields.number(2, v, text) != Fields::Num::Ok) {
        r.numberFault(k, line, 3);
        stopped = r.fault();
        continue;
      }
      if (unheld(k, row, first, col, second, v, text, err)) return err.code;
      r.accept(k, row, col, v);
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
          report.line("          Field" + spacedCount(static_cast<long long>(f) + 1, 4) +
                      " is empty: every column needs a name.");
          return fail(err, kErrRecords);
        }
        r.cols.add(fullName(fields[f]));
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
      report.line(std::string(16, ' ') + "(one label field plus" + spacedCount(p, 5) +
                  " variables).");
      continue;
    }
    const std::size_t p = r.cols.names().size();
    // A value beyond the last column would be dropped: the record is refused.
    if (fields.used() > p + 1) {
      r.fieldsFault(k, line, fields, p + 1);
      stopped = r.fault();
      continue;
    }
    const int row = r.rows.add(first);
    if (fields.size() < p + 1) r.shortLine(k);
    bool faulty = false;
    for (std::size_t j = 1; j <= p && j < fields.size(); ++j) {
      double v = 0.0;
      std::string_view text;
      const auto got = fields.number(j, v, text);
      if (got == Fields::Num::Empty) {
        r.emptyField(k, first, r.cols.names()[j - 1]);  // the cell stays 0
        continue;
      }
      if (got == Fields::Num::Bad) {
        if (faulty) break;  // a second faulty value ends the line
        faulty = true;
        r.numberFault(k, line, j + 1);
        if ((stopped = r.fault())) break;
        continue;  // the cell stays 0
      }
      if (unheld(k, row, first, static_cast<int>(j), r.cols.names()[j - 1], v, text, err))
        return err.code;
      r.accept(k, row, static_cast<int>(j), v);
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
  if (!fw::eng::sizeFits(n, p, fw::eng::SIZE_DATA)) {
    fail(err, kErrMemory);
    err.detail = fw::eng::sizeRefusal(n, p, fw::eng::SIZE_DATA);
    return err.code;
  }
  if (!m.allocate(n, p)) return fail(err, kErrMemory);
  std::vector<fw::text::ShortenedName> shortRows, shortCols;
  m.rowname = fw::text::uniqueShortNames(r.rows.names(), &shortRows);
  m.colname = fw::text::uniqueShortNames(r.cols.names(), &shortCols);
  for (std::string& name : m.rowname) name = padded(name);
  for (std::string& name : m.colname) name = padded(name);
  for (const ListValue& v : r.values) fw::eng::putImported(m, v.row - 1, v.col - 1, v.value);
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
  if (r.repeats > 0) {
    const auto name = [](const std::vector<std::string>& names, int k) {
      return std::string(fw::text::trimRight(names[static_cast<std::size_t>(k - 1)]));
    };
    const auto shortest = [](double v) {
      char buf[32];
      const auto res = fw::eng::wholeBeyondSingle(v)
                           ? std::to_chars(buf, buf + sizeof buf, v)
                           : std::to_chars(buf, buf + sizeof buf, static_cast<float>(v));
      return std::string(buf, res.ptr);
    };
    const std::string was = shortest(r.repeatWas), now = shortest(r.repeatNow);
    report.line();
    report.line(rightI(r.repeats, 15) + " records give a cell that an earlier record gave; the");
    report.line(std::string(16, ' ') + "later value is kept (the first on line " +
                std::to_string(r.repeatLine) + ": row " + name(r.rows.names(), r.repeatRow) +
                ", column " + name(r.cols.names(), r.repeatCol) + ",");
    report.line(std::string(16, ' ') + was + " replaced by " + now + ").");
  }
  for (const auto& [side, list] :
       {std::pair{"Row names", &shortRows}, {"Column names", &shortCols}}) {
    if (list->empty()) continue;
    report.line();
    for (const std::string& l : fw::text::shortenedReport(side, *list)) report.line(l);
  }
  return 0;
}

NumberForm numberForm(int option) {
  return option == 1 ? NumberForm::Integer : option == 2 ? NumberForm::Real : NumberForm::Exponent;
}

void CutWhole::check(int r, int c, double v, std::string_view field) {
  // From here on a whole number is a magnitude (dune times 1e30), no code or count whose
  // digits are its meaning: the exponent form's digits are all the field asks of it.
  constexpr double kCodeLimit = 1e15;
  if (!std::isfinite(v) || std::fabs(v) >= kCodeLimit || fw::eng::readsBackWholePart(field, v))
    return;
  if (count++ == 0) {
    row = r, col = c, value = v;
    written = std::string(fw::text::trim(field));
  }
}

bool putNumber(std::string& out, double v, NumberForm form, int width) {
  const std::size_t start = out.size();
  if (!std::isfinite(v)) {
    out.append(static_cast<std::size_t>(width), '*');
    return false;
  }
  switch (form) {
    case NumberForm::Integer: {
      const double t = std::trunc(v);
      if (std::fabs(t) >= 1e18) {
        out.append(static_cast<std::size_t>(width), '*');
        return false;
      }
      fw::eng::putI(out, static_cast<long long>(t), width);
      break;
    }
    case NumberForm::Real:
      // A value too wide for 4 decimals, or too small for them to hold (0.00234
      // would be 0.0023), in the exponent form of the same width, Ew.(w-6).
      fw::eng::putFHeldOrE(out, fw::eng::normalInDigits(v, width - 6), width, 4);
      break;
    case NumberForm::Exponent:
      fw::eng::putE(out, fw::eng::normalInDigits(v, kExponentDigits), width, kExponentDigits);
      break;
  }
  return out[start] != '*';
}

namespace {

// The names of one side as the export writes them. The import takes a record's names
// without the blanks and tabs around them and makes one cell of two records that give the
// same row and column name: names it would read as one ("Poa" twice, "Poa" and " Poa") would
// put two cells into one, so each one after the first is written under a name of its own
// (fw::text::uniqueShortNames), listed in `renamed`; every other name is written as it is.
std::vector<std::string> namesAsRead(const std::vector<std::string>& names,
                                     std::vector<fw::text::ShortenedName>* renamed) {
  std::vector<std::string> read;
  read.reserve(names.size());
  for (const std::string& n : names)
    read.push_back(fullName(std::string_view(n).substr(0, std::min(n.size(), kNameLength))));
  std::vector<fw::text::ShortenedName> changed;
  const std::vector<std::string> given = fw::text::uniqueShortNames(read, &changed);
  std::vector<std::string> out = names;
  for (std::size_t k = 0; k < given.size(); ++k)
    if (given[k] != read[k]) out[k] = given[k];
  if (renamed) renamed->insert(renamed->end(), changed.begin(), changed.end());
  return out;
}

}  // namespace

bool writeList(const Matrix& m, const ListExport& opt, fw::eng::TextOut& out,
               fw::eng::ProgressSink& progress, int& lastPos, Unwritable& bad, Truncated& truncated,
               CutWhole& cut, fw::text::ShortenedNames* renamed) {
  if (progress.update("Writing data in database format...")) return false;
  const char q = opt.quoted ? '"' : ' ';
  const char d = opt.delimiter;
  // Without quoted strings a name is padded with blanks; one that holds a blank, a quote or
  // the delimiter inside it is quoted all the same, so that the list import reads it back as
  // one name rather than as two fields (a quote is one of its delimiters too). A quote
  // inside a quoted name is doubled, as the import reads it.
  const auto name = [&](std::string& line, const std::string& s) {
    const std::string_view inner =
        fw::text::trimRight(std::string_view(s).substr(0, std::min(s.size(), kNameLength)));
    const char mark = inner.find_first_of(std::string{' ', '\t', ',', ';', '"', '\'', d}) !=
                              std::string_view::npos
                          ? '"'
                          : q;
    std::string text;
    fw::eng::putA(text, s, static_cast<int>(kNameLength));
    line += mark;
    for (const char c : text) {
      if (c == '"' && mark == '"') line += '"';
      line += c;
    }
    line += mark;
    line += d;
  };
  const std::vector<std::string> rows = namesAsRead(m.rowname, renamed ? &renamed->rows : nullptr);
  const std::vector<std::string> cols = namesAsRead(m.colname, renamed ? &renamed->cols : nullptr);
  std::string line;
  name(line, m.arows);
  name(line, m.acols);
  line += opt.quoted ? "\"Value   \"" : " Value    ";
  out.line(line);
  for (int i = 0; i < m.nrows; ++i) {
    if (fw::eng::GAUGEPOS(1, m.nrows, i + 1, lastPos, progress)) return false;
    for (int j = 0; j < m.ncols; ++j) {
      const double v = m.held(i, j);
      if (opt.omitZeros && v == 0.0) continue;
      line.clear();
      name(line, rows[static_cast<std::size_t>(i)]);
      name(line, cols[static_cast<std::size_t>(j)]);
      const std::size_t at = line.size();
      if (!putNumber(line, v, opt.numbers, kListValueWidth)) {
        bad = {i + 1, j + 1, static_cast<float>(v)};
        return false;
      }
      cut.check(i + 1, j + 1, v, std::string_view(line).substr(at));
      if (opt.numbers == NumberForm::Integer && v != 0.0 && std::trunc(v) == 0.0)
        truncated.add(i + 1, j + 1, m.x(i, j));
      out.line(line);
    }
  }
  return true;
}

}  // namespace fw::datamod
