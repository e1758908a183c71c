// Spreadsheet files of the distance matrix engine (see pairwise_sheets.h).
#include "pairwise_sheets.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "fenwix/engine/errmsg.h"
#include "fenwix/engine/gaugepos.h"
#include "fenwix/engine/wkwrite.h"
#include "fenwix/formats/csv.h"
#include "fenwix/formats/format.h"
#include "fenwix/formats/text.h"
#include "fenwix/wk1/codec.h"

namespace fw::summary::pairwise {

namespace {

using eng::EngineError;

constexpr int kNumberWidth = 16;
constexpr int kNumberDecimals = 8;
constexpr const char* kCaptionCsv = "Writing data in *.csv format...";
constexpr const char* kCaptionSheet = "Writing spreadsheet.";
constexpr const char* kValueHeading = "VALUE";

EngineError failure(int code, int context = 0) {
  EngineError e;
  e.set(code, context);
  return e;
}

// The same with the file that could not be written and why (read-only, a full disk).
EngineError failure(int code, int context, const platform::WriteFailure& why) {
  EngineError e = failure(code, context);
  if (why) e.detail = why.message();
  return e;
}

// The comma-delimited lines of the distance matrix or of its pairs, field by field through the
// program's one comma-delimited writer, so that a name holding a comma or a quote is quoted
// and reads back whole.
class CsvWriter {
 public:
  CsvWriter(const Items& items, fw::csv::Out& out) : items_(items), out_(out), line_(out.line()) {}

  CsvWriter& name(int i) {
    line_.text(nameText(items_.names[i]));
    return *this;
  }
  CsvWriter& label() {
    line_.text(nameText(items_.label));
    return *this;
  }
  CsvWriter& text(std::string_view s) {
    line_.text(s);
    return *this;
  }
  CsvWriter& integer(long long v) {
    line_.number(integerText(v));
    return *this;
  }
  CsvWriter& empty(int count = 1) {
    line_.empty(count);
    return *this;
  }
  // False when the value has no text (no finite number).
  bool number(float v) {
    if (!numberText(v, num_)) return false;
    line_.number(num_);
    return true;
  }
  // Writes the line assembled so far; false when the file refused it.
  bool end() {
    out_.row(line_);
    line_.clear();
    return out_.ok();
  }

 private:
  const Items& items_;
  fw::csv::Out& out_;
  fw::csv::Line line_;
  std::string num_;
};

EngineError fullForm(CsvWriter& w, const Items& items, bool headerRows, eng::ProgressSink& progress,
                     int& lastPos) {
  const int n = items.d.items();
  if (headerRows) {
    for (int copy = 0; copy < 2; ++copy) {
      w.integer(n).label().empty(std::max(n - 1, 0));
      if (!w.end()) return failure(kErrWriteTemp);
    }
    w.empty();
    for (int j = 0; j < n; ++j) w.text("Q");
    if (!w.end()) return failure(kErrWriteTemp);
    w.empty();
  } else {
    w.label();
  }
  for (int j = 0; j < n; ++j) w.name(j);
  if (!w.end()) return failure(kErrWriteTemp);
  for (int i = 0; i < n; ++i) {
    if (eng::GAUGEPOS(1, n, i + 1, lastPos, progress)) return failure(kErrCancelled);
    w.name(i);
    for (int j = 0; j < n; ++j)
      if (!w.number(items.d(i, j))) return failure(kErrWriteTemp);
    w.empty();
    if (!w.end()) return failure(kErrWriteTemp);
  }
  return {};
}

EngineError listForm(CsvWriter& w, const Items& items, PairFormat format,
                     eng::ProgressSink& progress, int& lastPos) {
  const int n = items.d.items();
  const std::int64_t m = pairCount(n);
  w.label().label().text(kValueHeading);
  if (!w.end()) return failure(kErrWriteTemp);
  std::int64_t k = 0;
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      if (eng::GAUGEPOS(1, m, ++k, lastPos, progress)) return failure(kErrCancelled);
      if (format == PairFormat::ListByNumbers)
        w.integer(i + 1).integer(j + 1);
      else
        w.name(i).name(j);
      if (!w.number(items.d(i, j))) return failure(kErrWriteTemp);
      w.empty();
      if (!w.end()) return failure(kErrWriteTemp);
    }
  }
  return {};
}

// Steps 1 to 5 of WK1LIST on an open worksheet; returns 0, 50 or -9.
int listRecords(eng::WkOutput& out, const Items& items, PairFormat format,
                eng::ProgressSink& progress, int& lastPos) {
  const int n = items.d.items();
  const std::int64_t m = pairCount(n);
  std::string& buf = out.buffer();
  int ierr = 0;
  wk1::appendBof(buf, wk1::kVersionWk1);
  wk1::appendRange(buf, 0, 0, 2, static_cast<int>(m));
  std::string label(items.label), heading(kValueHeading);
  if (eng::WK1NAME(out, label, 0, 0, ierr) || eng::WK1NAME(out, label, 1, 0, ierr) ||
      eng::WK1NAME(out, heading, 2, 0, ierr))
    return ierr;
  std::vector<std::string> names(items.names.begin(), items.names.end());
  int row = 0;
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      ++row;
      if (eng::GAUGEPOS(1, m, row, lastPos, progress)) return kErrCancelled;
      if (format == PairFormat::ListByNumbers) {
        wk1::appendInteger(buf, 0, row, static_cast<std::int16_t>(i + 1));
        wk1::appendInteger(buf, 1, row, static_cast<std::int16_t>(j + 1));
      } else if (eng::WK1NAME(out, names[i], 0, row, ierr) ||
                 eng::WK1NAME(out, names[j], 1, row, ierr)) {
        return ierr;
      }
      if (eng::WK1NUM(out, items.d(i, j), 2, row, ierr)) return ierr;
    }
  }
  wk1::appendEof(buf);
  return out.flush() ? 0 : kErrWriteSpreadsheet;
}

}  // namespace

std::string_view nameText(std::string_view name) { return fw::text::trimRight(name); }

std::string integerText(long long value) {
  std::string field;
  eng::putI(field, value, 8);
  return std::string(fw::text::trimLeft(field));
}

bool numberText(float value, std::string& out) {
  if (!std::isfinite(value)) return false;
  std::string field;
  eng::putF(field, value, kNumberWidth, kNumberDecimals);
  // Too wide for the fixed form, or too small for its decimals to hold every digit the
  // single-precision value has (the field does not read back as the same value): the
  // exponent form of the same width, with 9 significant digits, which always does.
  float back = 0;
  const auto first = field.find_first_not_of(' ');
  const bool lost =
      first != std::string::npos &&
      (std::from_chars(field.data() + first, field.data() + field.size(), back).ec != std::errc() ||
       back != value);
  if (field.find('*') != std::string::npos || lost) {
    field.clear();
    eng::putE(field, value, kNumberWidth, kNumberDecimals, 1);
    if (field.find('*') != std::string::npos) return false;
    out.assign(fw::text::trimLeft(field));
    return true;
  }
  // Zeros at the end of the field after the decimal point go; the point stays.
  if (field.find('.') != std::string::npos) {
    const auto keep = field.find_last_not_of('0');
    field.resize(keep + 1);
  }
  out.assign(fw::text::trimLeft(field));
  return true;
}

EngineError writeCommaDelimited(const std::filesystem::path& path, const Items& items,
                                PairFormat format, bool headerRows, eng::ProgressSink& progress,
                                int& lastPos) {
  // Written as a replacement: a failed or cancelled write leaves an existing file as it was.
  eng::TextOut out;
  if (!out.openReplacing(path)) return failure(kErrOpenOutput, 0, out.failure());
  if (progress.update(kCaptionCsv)) return failure(kErrCancelled);
  fw::csv::Out csv(
      format == PairFormat::Full ? fw::csv::File::DistanceMatrix : fw::csv::File::DistancePairs,
      out);
  CsvWriter w(items, csv);
  EngineError e = format == PairFormat::Full ? fullForm(w, items, headerRows, progress, lastPos)
                                             : listForm(w, items, format, progress, lastPos);
  if (e) {
    out.discard();
  } else if (!out.close()) {
    e = failure(kErrWriteTemp, 0, out.failure());
  }
  return e;
}

EngineError writeWorksheetList(const std::filesystem::path& path, const Items& items,
                               PairFormat format, eng::ProgressSink& progress, int& lastPos) {
  // One row a pair below the heading row: the sheet's row coordinate is the limit.
  if (const auto pairs = pairCount(items.d.items()); pairs > wk1::kMaxCoordinate) {
    EngineError e = failure(kErrWriteSpreadsheet, eng::CTX_WRDISTSS);
    e.detail = "The list of pairs would have " + eng::countText(pairs) +
               " rows; a worksheet holds at most " + eng::countText(wk1::kMaxCoordinate) + ".";
    return e;
  }
  eng::WkOutput out;
  if (!out.openReplacing(path)) return failure(kErrOpenOutput, eng::CTX_WRDISTSS, out.failure());
  int code = progress.update(kCaptionSheet) ? kErrCancelled
                                            : listRecords(out, items, format, progress, lastPos);
  if (code != 0) {
    const platform::WriteFailure why = out.failure();
    out.discard();
    return failure(code, 0, why);
  }
  if (!out.close()) return failure(kErrClose, 0, out.failure());
  return {};
}

}  // namespace fw::summary::pairwise
