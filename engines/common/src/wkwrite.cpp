// The engines' worksheet writer: records built by the shared codec into the
// output's buffer, written out in large blocks, so that a matrix costs one pass.
#include "fenwix/engine/wkwrite.h"

#include <cerrno>
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "fenwix/engine/errmsg.h"
#include "fenwix/engine/gaugepos.h"
#include "fenwix/formats/shortnames.h"
#include "fenwix/workfiles.h"

namespace fw::eng {
namespace {

constexpr std::size_t kFlushAt = 1u << 16;                       // bytes buffered before a write
constexpr int kMaxDataRowsWithHeader = wk1::kMaxCoordinate - 3;  // rows 0..3 are the header

int writeFailed(int& ierr) {
  ierr = kWkWriteFailed;
  return ierr;
}

}  // namespace

WkOutput::~WkOutput() {
  if (file_) std::fclose(file_);
}

bool WkOutput::open(const std::filesystem::path& path) {
  discard();
  failed_ = false;
  file_ = platform::OpenWorkingFile(path);
  return file_ != nullptr;
}

bool WkOutput::openReplacing(const std::filesystem::path& path) {
  discard();
  failed_ = false;
  return replace_.open(path, files::IsWorkingFileName(path.filename().string())
                                 ? platform::Links::Replace
                                 : platform::Links::WriteThrough);
}

bool WkOutput::flush() {
  if (!isOpen()) return false;
  if (!buf_.empty() && !failed_) {
    if (replace_.isOpen()) {
      if (!replace_.write(buf_) || !replace_.flush()) failed_ = true;
    } else if (std::fwrite(buf_.data(), 1, buf_.size(), file_) != buf_.size()) {
      platform::NoteWriteError(errno);
      failed_ = true;
    }
  }
  buf_.clear();
  return !failed_;
}

bool WkOutput::flushIfFull() { return buf_.size() < kFlushAt ? !failed_ : flush(); }

bool WkOutput::close() {
  if (!isOpen()) return false;
  bool ok = flush();
  if (replace_.isOpen()) {
    if (!ok) replace_.discard();
    return ok && !replace_.commit();
  }
  int error = std::fflush(file_) != 0 ? errno : 0;
  if (std::fclose(std::exchange(file_, nullptr)) != 0 && error == 0) error = errno;
  if (error != 0) {
    platform::NoteWriteError(error);
    ok = false;
  }
  file_ = nullptr;
  return ok;
}

void WkOutput::discard() {
  if (replace_.isOpen()) {
    replace_.discard();
    buf_.clear();
    return;
  }
  if (file_) {
    flush();
    std::fclose(file_);
    file_ = nullptr;
  }
  buf_.clear();
}

int WK1LABEL(WkOutput& out, char type, int col, int row, int& ierr) {
  wk1::appendLabel(out.buffer(), col, row, std::string_view(&type, 1));
  return out.flushIfFull() ? 0 : writeFailed(ierr);
}

int WK1NAME(WkOutput& out, std::string& name, int col, int row, int& ierr) {
  name = wk1::padName(name);
  wk1::appendLabel(out.buffer(), col, row, name);
  return out.flushIfFull() ? 0 : writeFailed(ierr);
}

int WK1NUM(WkOutput& out, float value, int col, int row, int& ierr) {
  wk1::appendNumber(out.buffer(), col, row, static_cast<double>(value));
  return out.flushIfFull() ? 0 : writeFailed(ierr);
}

namespace {

// Steps 2 to 8 of the writer; returns 0, -9 or 50.
int writeSheet(WkOutput& out, Matrix& m, bool straight, bool headerRows, ProgressSink& progress,
               int& lastPos) {
  const int r = straight ? m.nrows : m.ncols;  // sheet data rows
  const int c = straight ? m.ncols : m.nrows;  // sheet columns
  std::string& firstLabel = straight ? m.arows : m.acols;
  std::string& secondLabel = straight ? m.acols : m.arows;
  std::vector<std::string>& colNames = straight ? m.colname : m.rowname;
  std::vector<std::string>& rowNames = straight ? m.rowname : m.colname;
  int ierr = 0;
  std::string& buf = out.buffer();

  wk1::appendBof(buf, wk1::kVersionWk1);
  wk1::appendRange(buf, 0, 0, c, headerRows ? r + 3 : r);
  int namesRow = 0;
  if (headerRows) {
    wk1::appendInteger(buf, 0, 0, static_cast<std::int16_t>(r));
    if (WK1NAME(out, firstLabel, 1, 0, ierr)) return ierr;
    wk1::appendInteger(buf, 0, 1, static_cast<std::int16_t>(c));
    if (WK1NAME(out, secondLabel, 1, 1, ierr)) return ierr;
    for (int j = 1; j <= c; ++j) {
      const char t = static_cast<std::size_t>(j - 1) < m.vartype.size() ? m.vartype[j - 1] : ' ';
      if (WK1LABEL(out, t, j, 2, ierr)) return ierr;
    }
    namesRow = 3;
  } else {
    if (WK1NAME(out, firstLabel, 0, 0, ierr)) return ierr;
  }
  for (int j = 1; j <= c; ++j)
    if (WK1NAME(out, colNames[j - 1], j, namesRow, ierr)) return ierr;

  for (int i = 1; i <= r; ++i) {
    if (GAUGEPOS(1, r, i, lastPos, progress)) return kWkWriteCancelled;
    const int row = namesRow + i;
    if (WK1NAME(out, rowNames[i - 1], 0, row, ierr)) return ierr;
    for (int j = 1; j <= c; ++j) {
      const std::size_t k = straight ? static_cast<std::size_t>(i - 1) * m.ncols + (j - 1)
                                     : static_cast<std::size_t>(j - 1) * m.ncols + (i - 1);
      wk1::appendNumber(buf, j, row, m.held(k));
    }
    if (!out.flushIfFull()) return kWkWriteFailed;
  }
  wk1::appendEof(buf);
  return out.flush() ? 0 : kWkWriteFailed;
}

// The first cell, in the sheet's rows and columns (1-based), that is not a finite number;
// {0, 0} when every cell is finite.
std::pair<int, int> firstNonFinite(const Matrix& m, bool straight) {
  for (int i = 0; i < m.nrows; ++i)
    for (int j = 0; j < m.ncols; ++j)
      if (!std::isfinite(m.x(i, j)))
        return straight ? std::pair{i + 1, j + 1} : std::pair{j + 1, i + 1};
  return {0, 0};
}

// The first two names of `names` that are one name to the analyses (fw::text::sameShortName),
// as their places from 1; {0, 0} when every name that is not blank is its own.
std::pair<std::size_t, std::size_t> firstNamedTwice(const std::vector<std::string>& names) {
  std::unordered_map<std::string_view, std::size_t> seen;
  seen.reserve(names.size());
  for (std::size_t k = 0; k < names.size(); ++k) {
    // A blank name is a fault of its own, which the reader names.
    const std::string_view key = fw::text::shortNameKey(names[k]);
    if (key.empty()) continue;
    if (const auto [at, added] = seen.try_emplace(key, k + 1); !added) return {at->second, k + 1};
  }
  return {0, 0};
}

// The sheet's first rows, or else columns, of one name, said as the error's detail; empty
// when none.
std::string namedTwice(const Matrix& m, bool straight) {
  for (const bool rows : {true, false}) {
    const std::vector<std::string>& names = rows == straight ? m.rowname : m.colname;
    const auto [first, second] = firstNamedTwice(names);
    if (first == 0) continue;
    return std::string(rows ? "Rows " : "Columns ") + std::to_string(first) + " and " +
           std::to_string(second) + " are both named \"" +
           std::string(fw::text::shortNameKey(names[first - 1])) + "\".";
  }
  return {};
}

}  // namespace

int WRITEWK1(WkOutput& out, Matrix& m, Orientation orientation, bool headerRows,
             ProgressSink& progress, int& lastPos, EngineError& err, SameNames sameNames) {
  const bool straight = orientation == Orientation::Straight;
  const int r = straight ? m.nrows : m.ncols;
  const int c = straight ? m.ncols : m.nrows;
  const bool arraysFit = m.xmat.size() == static_cast<std::size_t>(m.nrows) * m.ncols &&
                         m.rowname.size() == static_cast<std::size_t>(m.nrows) &&
                         m.colname.size() == static_cast<std::size_t>(m.ncols);
  int code = 0;
  const int maxRows = headerRows ? kMaxDataRowsWithHeader : wk1::kMaxCoordinate;
  // A sheet beyond the 16-bit coordinates cannot be written: refused before any byte, naming
  // the count and the limit.
  if (r < 0 || c < 0 || c > wk1::kMaxCoordinate || r > maxRows || !arraysFit) {
    out.discard();
    err.set(kWkWriteFailed);
    if (r > maxRows)
      err.detail = "The worksheet would have " + countText(r) +
                   " rows; a worksheet holds at most " + countText(maxRows) + ".";
    else if (c > wk1::kMaxCoordinate)
      err.detail = "The worksheet would have " + countText(c) +
                   " columns; a worksheet holds at most " + countText(wk1::kMaxCoordinate) + ".";
    ERRMSG(err);
    err.reported = true;
    return kWkWriteFailed;
  }
  if (const auto [row, col] = firstNonFinite(m, straight); row != 0) {
    // An infinite or undefined result would be offered as a matrix that no engine can use:
    // the run stops here, naming the data row and the column, before any byte is written.
    out.discard();
    const std::vector<std::string>& colNames = straight ? m.colname : m.rowname;
    err.set(kErrNotFinite, CTX_WRNEWMATRIX, row, colNames[static_cast<std::size_t>(col - 1)]);
    ERRMSG(err);
    err.reported = true;
    return kErrNotFinite;
  } else if (const std::string twice =
                 sameNames == SameNames::Refused ? namedTwice(m, straight) : std::string();
             !twice.empty()) {
    // Two rows or columns of one name would be one to every later analysis, its results
    // and its look-ups by name: no engine writes such a sheet, whatever its input held.
    out.discard();
    err.set(kErrNameTwice, CTX_WRNEWMATRIX);
    err.detail = twice;
    ERRMSG(err);
    err.reported = true;
    return kErrNameTwice;
  } else if (progress.update("Writing spreadsheet.")) {
    code = kWkWriteCancelled;
  } else {
    code = writeSheet(out, m, straight, headerRows, progress, lastPos);
  }
  if (code != 0) {
    out.discard();
  } else if (!out.close()) {
    code = kWkCloseFailed;
  }
  if (code != 0) {
    // The writer's own report, without context: the error file holds the message
    // alone (-9, -7 and 50 read the same in every engine's table), then which file
    // and why when the system said so (a full disk).
    err.set(code, 0, 0);
    if (out.failure()) err.detail = out.failure().message();
    ERRMSG(err);
    err.reported = true;
  }
  return code;
}

}  // namespace fw::eng
