// The engines' worksheet reader: READ1 (definition lines) and READ24 (types,
// names, values). Records come whole from the shared codec's stream, so a long
// label or one crossing a block boundary reads like any other; a record whose
// length is impossible, or that the file cuts short, is a data read error.
#include "fenwix/engine/wkread.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <filesystem>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_set>

#include "fenwix/engine/distance.h"
#include "fenwix/engine/gaugepos.h"
#include "fenwix/formats/single_edges.h"
#include "wk_trace.h"

namespace fw::eng {

using wk1::Cell;
using wk1::CellKind;
using wk1::Opcode;
using wk1::Record;
using wk1::RecordStream;

WkInput::~WkInput() { close(); }

bool WkInput::open(const std::filesystem::path& path) {
  close();
  file_ = std::fopen(path.c_str(), "rb");
  if (!file_) return false;
  struct stat st {};
  size_ =
      fstat(fileno(file_), &st) == 0 && st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  stream_ = std::make_unique<RecordStream>(file_, 0);
  return true;
}

bool WkInput::close() {
  stream_.reset();
  if (!file_) return true;
  const bool ok = std::fclose(file_) == 0;
  file_ = nullptr;
  return ok;
}

bool Matrix::allocate(int n, int p) {
  if (n < 0 || p < 0) return false;
  try {
    std::vector<float> x(static_cast<std::size_t>(n) * static_cast<std::size_t>(p), 0.0f);
    std::vector<std::string> rn(static_cast<std::size_t>(n), kBlankName);
    std::vector<std::string> cn(static_cast<std::size_t>(p), kBlankName);
    std::string vt(static_cast<std::size_t>(n > p ? n : p), ' ');
    xmat.swap(x);
    sheetBelowSingle.clear();
    sheetWholeBeyondSingle.clear();
    values.clear();
    rowname.swap(rn);
    colname.swap(cn);
    vartype.swap(vt);
  } catch (const std::bad_alloc&) {
    return false;
  }
  nrows = n;
  ncols = p;
  return true;
}

namespace {

bool readBelowSingle(const std::vector<bool>& sheet, int k) {
  return k >= 1 && static_cast<std::size_t>(k) <= sheet.size() &&
         sheet[static_cast<std::size_t>(k - 1)];
}

}  // namespace

bool Matrix::columnBelowSingle(int j) const {
  if (readBelowSingle(sheetBelowSingle, j)) return true;
  if (j < 1 || j > ncols) return false;
  for (int i = 0; i < nrows; ++i)
    if (belowSingle(x(i, j - 1))) return true;
  return false;
}

bool Matrix::rowBelowSingle(int i) const {
  if (readBelowSingle(sheetBelowSingle, i)) return true;
  if (i < 1 || i > nrows) return false;
  for (int j = 0; j < ncols; ++j)
    if (belowSingle(x(i - 1, j))) return true;
  return false;
}

Matrix::WholeBeyondSingle Matrix::wholeBeyondSingle(int j) const {
  if (j < 0 || static_cast<std::size_t>(j) >= sheetWholeBeyondSingle.size()) return {};
  return sheetWholeBeyondSingle[static_cast<std::size_t>(j)];
}

int Matrix::firstColumnBelowSingle() const {
  const int n = std::max(ncols, static_cast<int>(sheetBelowSingle.size()));
  for (int j = 1; j <= n; ++j)
    if (columnBelowSingle(j)) return j;
  return 0;
}

int Matrix::firstRowBelowSingle() const {
  const int n = std::max(nrows, static_cast<int>(sheetBelowSingle.size()));
  for (int i = 1; i <= n; ++i)
    if (rowBelowSingle(i)) return i;
  return 0;
}

namespace {

using detail::num;

int fail(EngineError& err, int code) {
  err.code = code;
  return code;
}
int fail(EngineError& err, int code, int row) {
  err.row = row;
  return fail(err, code);
}

// The trace log could not be made: the report says which file and why (a full disk by name).
int logNotOpened(EngineError& err, int error) {
  platform::NoteWriteError(error);
  std::error_code ec;
  // A folder that refuses new files is said to need writing; anything else, the file and why.
  const bool refused = error == EACCES || error == EPERM || error == EROFS;
  const platform::WriteFailure why{
      refused ? platform::WriteFailure::Step::Create : platform::WriteFailure::Step::Write,
      {error, std::generic_category()},
      std::filesystem::absolute(files::kReadLog, ec)};
  err.detail = why.message();
  err.ownWrite = true;  // the worksheet was not read: nothing is said against it
  return fail(err, kWkLogNotOpened);
}

// A count from A1 or A2: NUMBER rounded to single precision, then truncated.
int countOf(const Cell& c) {
  const float f = static_cast<float>(c.value);
  if (std::isnan(f)) return 0;
  if (f >= 2147483647.0f) return INT_MAX;
  if (f <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(f);  // truncation toward zero
}

// READ1 takes at most 8 of the label's bytes after the prefix, NULs as blanks.
std::string firstPassText(std::string_view t) {
  std::string s(t.substr(0, 8));
  for (char& ch : s)
    if (ch == '\0') ch = ' ';
  return s;
}

bool isBlank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// The smallest record that can carry a type, a column name or a row name: a label
// with its fixed part only. Every announced column needs two of them (type and
// name) and every announced row one (its name), so a file shorter than that
// cannot hold the matrix its definition lines announce.
constexpr std::uint64_t kMinNameRecord = wk1::kHeaderSize + wk1::kLabelFixedBody;
// The smallest record that can carry a value: an INTEGER cell. A file with fewer bytes
// than the announced cells need in such records leaves cells out (they read as 0), so
// it must show its types and names before the caller takes room for every cell.
constexpr std::uint64_t kMinValueRecord = wk1::kHeaderSize + wk1::kCellFixed + 2;

// Refuses counts that the rest of the file cannot hold, before the caller sizes its
// arrays by them: too many columns is error 7 (their names are missing), too many
// rows error -3 with the first data row that cannot be in the file.
int checkCountsFit(const Matrix& m, std::uint64_t bytesLeft, EngineError& err) {
  const std::uint64_t columnBytes = 2 * kMinNameRecord * static_cast<std::uint64_t>(m.ncols);
  if (columnBytes > bytesLeft) return fail(err, kWkColumnNames, 0);
  const std::uint64_t rowsHeld = (bytesLeft - columnBytes) / kMinNameRecord;
  if (static_cast<std::uint64_t>(m.nrows) > rowsHeld)
    return fail(err, kWkBlankRowName, static_cast<int>(rowsHeld + 1));
  return kWkOk;
}

// What the rest of a worksheet holds, counted when its definition lines announce more
// than it can: row names (column A from the fifth row on) and column names (fourth row).
struct HeldCounts {
  long long rows = 0, cols = 0;
};

HeldCounts countHeld(RecordStream& s) {
  HeldCounts held;
  Record rec;
  while (s.next(rec) == RecordStream::Status::Ok) {
    Cell c;
    if (!rec.isCell() || !wk1::decodeCell(rec, c) || c.kind != CellKind::Label) continue;
    if (c.col == 0 && c.row >= 4) ++held.rows;
    if (c.row == 3 && c.col >= 1) ++held.cols;
  }
  return held;
}

// "5000 rows announced in cell A1, the file holds 20."
std::string announcedText(const std::string& announced, const char* what, const char* cell,
                          long long held) {
  return announced + " " + what + " announced in cell " + cell + ", the file holds " +
         std::to_string(held) + ".";
}

// A count as its cell holds it: 1e12 in A1 is quoted so, not as the count it gives.
std::string announcedCount(double value) {
  constexpr double kWrittenInFull = 1e15;  // below it, a whole number in all its digits
  char buf[64];
  const bool whole = std::isfinite(value) && value == std::trunc(value);
  const auto r = whole && std::fabs(value) < kWrittenInFull
                     ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 0)
                     : std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

// Reads the rest of a worksheet as the second pass does, without room for its values,
// and gives the second pass's refusal, or 0 when it has none (see READ1).
int checkWithoutValues(WkInput& in, const Matrix& m, detail::TraceLog& log, EngineError& err);

// A value the engines can compute with: finite and within single precision, judged by
// the single it rounds to (a workbook's 3.402823466385289E+38 is the largest single).
bool isSingleValue(double v) { return roundsToFiniteSingle(v); }

}  // namespace

int READ1(WkInput& in, Matrix& m, EngineError& err) {
  m.arows = m.acols = kBlankName;
  err.name.clear();
  err.detail.clear();
  err.row = 0;
  err.code = 0;
  in.resumeSet = false;
  in.definitionsEnd = 0;
  detail::TraceLog log;
  if (!log.open()) return logNotOpened(err, errno);
  log.line("OPENED LOG FILE.");

  RecordStream& s = in.stream();
  // A1, B1, A2 and B2, each taken from its own place: the first cell met there.
  bool seen[2][2] = {{false, false}, {false, false}};
  bool count[2] = {false, false};  // A1, A2 hold numbers
  double countCell[2] = {0, 0};    // A1 and A2 as they hold them
  bool wrongKind = false;
  int lastRow = 0;  // row of the last cell read
  Record rec;
  // The definitions as far as they were read: counts first, then what is missing.
  const auto judge = [&](bool complete) -> int {
    if (count[0] && m.nrows < 2) return fail(err, kWkTooSmall, 1);
    if (count[1] && m.ncols < 1) return fail(err, kWkTooSmall, 2);
    // Cells below the definitions and no complete definitions: they are not where they
    // belong. Without such cells the file ended before them.
    if (!complete)
      return in.resumeSet ? fail(err, kWkDefinitionLines) : fail(err, kWkEndOfFile, lastRow + 1);
    if (wrongKind || isBlank(m.arows) || isBlank(m.acols)) return fail(err, kWkDefinitionLines);
    return kWkOk;
  };
  for (;;) {
    const auto st = s.next(rec);
    if (st == RecordStream::Status::IoError) return fail(err, kWkDataReadError);
    if (st != RecordStream::Status::Ok) {
      log.line("Reached end of file");
      return judge(false);
    }
    log.line(num(static_cast<long long>(rec.opcode)) + " =OPCODE");
    const auto op = static_cast<Opcode>(rec.opcode);
    if (op == Opcode::Bof) {
      log.line(num(static_cast<long long>(rec.length)) + " =RECLGTH, BEGINNING OF FILE");
      if (rec.length >= 2)
        log.line(num(static_cast<long long>(wk1::getU16(rec.body()))) + " =FILEFORM");
      continue;
    }
    if (op == Opcode::Eof) {
      log.line("Reached end of file");
      return judge(false);
    }
    if (!rec.isCell()) {
      log.line(num(static_cast<long long>(rec.opcode)) + " =opcode skipped " +
               num(static_cast<long long>(rec.length)) + " =reclgth");
      continue;
    }
    Cell c;
    if (!wk1::decodeCell(rec, c)) return fail(err, kWkDataReadError);
    lastRow = c.row;
    std::string text;
    if (c.kind == CellKind::Label) {
      text = firstPassText(c.text);
      log.line("Reading string. " + num(static_cast<long long>(c.text.size())) + " =length " +
               num(static_cast<long long>(rec.length)) + " =reclgth");
      log.line(text + " =AOP ");
    } else {
      log.line(num(c.value) + (c.kind == CellKind::Integer ? " =INUM" : " =DBLENUM"));
    }
    if (c.row <= 1 && c.col >= 2) {
      log.line(num(static_cast<long long>(rec.opcode)) + " =opcode skipped; col>2 in row 1 or 2");
      continue;
    }
    if (c.row > 1) {
      // A cell of the types, names or data rows before the definitions are complete: the
      // second pass starts from the first of them.
      if (!in.resumeSet) in.resume = rec.offset, in.resumeSet = true;
      continue;
    }
    if (seen[c.row][c.col]) {
      err.detail = wk1::givenTwiceText(c.col, c.row);
      return fail(err, kWkDefinitionLines);
    }
    seen[c.row][c.col] = true;
    const bool isLabel = c.kind == CellKind::Label;
    const std::string where = " " + num(static_cast<long long>(c.row)) + " =ROW " +
                              num(static_cast<long long>(c.col)) + " =COL";
    if (isLabel != (c.col == 1)) {
      wrongKind = true;  // a count that is a label, or a label that is a number
    } else if (c.col == 0) {
      (c.row == 0 ? m.nrows : m.ncols) = countOf(c);
      countCell[c.row] = c.value;
      count[c.row] = true;
    } else {
      (c.row == 0 ? m.arows : m.acols) = wk1::engineName(text);
      log.line((c.row == 0 ? m.arows + " =AROWS" : m.acols + " =ACOLS") + where);
    }
    if (!(seen[0][0] && seen[0][1] && seen[1][0] && seen[1][1])) continue;
    if (const int code = judge(true)) return code;
    // Where the definitions end: an A1, B1, A2 or B2 after this is a second.
    in.definitionsEnd = s.position();
    {
      const std::uint64_t at = in.resumeSet ? in.resume : s.position();
      const std::uint64_t left = in.size() > at ? in.size() - at : 0;
      if (const int code = checkCountsFit(m, left, err)) {
        log.line(num(static_cast<long long>(m.nrows)) + " =NROWS " +
                 num(static_cast<long long>(m.ncols)) +
                 " =NCOLS announced; more than the file can hold");
        // The message says what the counts promise and what the file has.
        if (in.resumeSet) s.seek(in.resume);
        const HeldCounts held = countHeld(s);
        if (code == kWkColumnNames) {
          err.detail = announcedText(announcedCount(countCell[1]), "columns", "A2", held.cols);
        } else {
          err.detail = announcedText(announcedCount(countCell[0]), "rows", "A1", held.rows);
          err.row = static_cast<int>(std::min<long long>(held.rows + 1, m.nrows));
        }
        return code;
      }
      // Too few bytes for a value in every announced cell: the sheet must show that it holds
      // the types and names its counts announce before anything is sized by them. It is read
      // through once without its values, and refused here as the second pass would refuse it.
      const std::uint64_t cells =
          static_cast<std::uint64_t>(m.nrows) * static_cast<std::uint64_t>(m.ncols);
      if (cells > left / kMinValueRecord) {
        if (!in.resumeSet) in.resume = s.position(), in.resumeSet = true;
        if (!s.seek(in.resume)) return fail(err, kWkDataReadError);
        if (const int code = checkWithoutValues(in, m, log, err)) return code;
        if (!s.seek(in.resume)) return fail(err, kWkDataReadError);
      }
    }
    log.line("FINISHED READ1");
    log.finish(true);
    return kWkOk;
  }
}

namespace {

// Where the second pass finds things: the types row, the names row and the data rows
// from the fifth sheet row on, each cell by its own row and column, so that a sheet reads
// the same whatever the order of its cell records.
constexpr int kTypesRow = 2;
constexpr int kNamesRow = 3;
constexpr int kFirstDataRow = 4;

// The state of one second pass; the arrays it fills are the caller's.
class SecondPass {
 public:
  // Without values (`withValues` false) the pass stores none, and its record of the places
  // met takes no more than `markBytes`: a bit a place where that is room enough, else the
  // places of the cells the file holds.
  SecondPass(Matrix& m, bool straight, std::uint64_t definitionsEnd, ProgressSink* progress,
             EngineError& err, bool withValues = true, std::uint64_t markBytes = UINT64_MAX)
      : m_(m),
        definitionsEnd_(definitionsEnd),
        withValues_(withValues),
        markBytes_(markBytes),
        straight_(straight),
        sheetCols_(straight ? m.ncols : m.nrows),
        sheetRows_(straight ? m.nrows : m.ncols),
        colNames_(straight ? m.colname : m.rowname),
        rowNames_(straight ? m.rowname : m.colname),
        progress_(progress),
        err_(err) {}

  int run(RecordStream& s, detail::TraceLog& log);

 private:
  // A fault of one cell. Faults are kept, not returned, until the file has been read: the
  // one reported is the first by its place in the sheet (row, then column; at one place a
  // second cell before anything else), so that the order of the records does not change it.
  struct Fault {
    int row = INT_MAX, col = INT_MAX, rank = INT_MAX;
    int code = 0, errRow = 0;
    bool present() const { return code != 0; }
    bool twice() const { return rank == 0; }
  };
  void note(int row, int col, int code, int errRow, int rank = 1) {
    if (std::tie(row, col, rank) < std::tie(fault_.row, fault_.col, fault_.rank))
      fault_ = {row, col, rank, code, errRow};
  }
  // A second record at a place: said before anything else wrong there.
  void noteTwice(int row, int col, int code, int errRow) { note(row, col, code, errRow, 0); }
  int failAt(const Fault& f) {
    if (f.twice()) err_.detail = wk1::givenTwiceText(f.col, f.row);
    return fail(err_, f.code, f.errRow);
  }
  int cell(const Cell& c, std::uint64_t offset, detail::TraceLog& log);
  bool placedTwice(int row, int col);
  int complete();
  void store(int index, int col, double v) {
    if (!withValues_) return;
    const std::size_t k =
        straight_
            ? static_cast<std::size_t>(index - 1) * m_.ncols + static_cast<std::size_t>(col - 1)
            : static_cast<std::size_t>(col - 1) * m_.ncols + static_cast<std::size_t>(index - 1);
    if (m_.keepValues)
      m_.put(k, v);
    else
      m_.xmat[k] = static_cast<float>(v);
  }

  Matrix& m_;
  std::uint64_t definitionsEnd_;
  bool withValues_;
  std::uint64_t markBytes_;
  bool markBits_ = true;  // the places met are a bit a place (placed_), else placedMet_
  bool straight_;
  int sheetCols_, sheetRows_;
  std::vector<std::string>& colNames_;  // names row of the sheet
  std::vector<std::string>& rowNames_;  // names in column A
  ProgressSink* progress_;
  int lastPos_ = 0;
  EngineError& err_;
  std::vector<std::uint64_t> placed_;            // a bit a place of the sheet: a cell is there
  std::unordered_set<std::uint64_t> placedMet_;  // without values: the places met
  Fault fault_;
  int named_ = 0;           // data rows named so far, for the gauge
  long firstDataRow_ = -1;  // the first sheet row of the data that holds a cell
  long lastSheetRow_ = -1;  // the last sheet row that holds any cell
};

int SecondPass::run(RecordStream& s, detail::TraceLog& log) {
  // Types, names and data rows, columns 0..N: one bit each.
  const std::size_t places =
      (static_cast<std::size_t>(sheetRows_) + 2) * (static_cast<std::size_t>(sheetCols_) + 1);
  markBits_ = withValues_ || places / 8 <= markBytes_;
  if (markBits_) placed_.assign((places + 63) / 64, 0);
  Record rec;
  for (;;) {
    const auto st = s.next(rec);
    if (st == RecordStream::Status::End) return complete();  // a sheet without EOF
    if (st != RecordStream::Status::Ok) return fail(err_, kWkDataReadError);
    switch (static_cast<Opcode>(rec.opcode)) {
      case Opcode::Eof:
        return complete();
      case Opcode::Formula: {
        if (rec.length < wk1::kCellFixed) return fail(err_, kWkDataReadError);
        const int row = wk1::getU16(rec.body() + 3), col = wk1::getU16(rec.body() + 1);
        lastSheetRow_ = std::max(lastSheetRow_, static_cast<long>(row));
        // Past the last data row nothing is read, a formula no more than a value.
        if (row < kFirstDataRow + static_cast<long>(sheetRows_))
          note(row, col, kWkFormula, row + 1);
        break;
      }
      case Opcode::Integer:
      case Opcode::Number:
      case Opcode::Label: {
        Cell c;
        // A label needs its prefix and NUL: a shorter one has an impossible length.
        if (!wk1::decodeCell(rec, c) ||
            (c.kind == CellKind::Label && rec.length < wk1::kLabelFixedBody))
          return fail(err_, kWkDataReadError);
        if (const int code = cell(c, rec.offset, log)) return code;
        break;
      }
      default:
        break;  // BOF, RANGE and unknown records are skipped by their length
    }
  }
}

// Whether a cell was already read at this place of the types, names or data rows; the
// place is marked now.
bool SecondPass::placedTwice(int row, int col) {
  const std::size_t k =
      static_cast<std::size_t>(row - kTypesRow) * static_cast<std::size_t>(sheetCols_ + 1) +
      static_cast<std::size_t>(col);
  if (!markBits_) return !placedMet_.insert(k).second;
  const std::uint64_t bit = std::uint64_t{1} << (k % 64);
  std::uint64_t& word = placed_[k / 64];
  if ((word & bit) != 0) return true;
  word |= bit;
  return false;
}

int SecondPass::cell(const Cell& c, std::uint64_t offset, detail::TraceLog& log) {
  lastSheetRow_ = std::max(lastSheetRow_, static_cast<long>(c.row));
  // The first pass took A1, B1, A2 and B2 before it stopped: one met after that is a second.
  if (c.row <= 1 && c.col <= 1 && offset >= definitionsEnd_) {
    noteTwice(c.row, c.col, kWkDefinitionLines, 0);  // as the first pass says it
    return kWkOk;
  }
  if (c.row <= 1 && c.col >= 2) {
    log.line(num(static_cast<long long>(c.row) + 1) + " =row " +
             num(static_cast<long long>(c.col) + 1) + " =col " +
             num(static_cast<long long>(c.kind == CellKind::Integer  ? 13
                                        : c.kind == CellKind::Number ? 14
                                                                     : 15)) +
             " =opcode skipped");
    return kWkOk;
  }
  const int row = c.row, col = c.col;
  // The definition lines were read by the first pass; past the data nothing is read.
  if (row < kTypesRow || row >= kFirstDataRow + static_cast<long>(sheetRows_) || col > sheetCols_)
    return kWkOk;
  // Column A of the types and names rows holds nothing that is read.
  if (row < kFirstDataRow && col == 0) return kWkOk;
  if (placedTwice(row, col)) {
    noteTwice(row, col, kWkDataReadError, row + 1);
    return kWkOk;
  }
  const bool isLabel = c.kind == CellKind::Label;
  // READ24 takes at most 8 text bytes, leaving out the NUL that ends the body.
  const std::string_view text =
      isLabel ? c.text.substr(0, std::min<std::size_t>(c.text.size() - 1, 8)) : std::string_view{};
  if (row == kTypesRow) {
    if (!isLabel) return kWkOk;
    const char t = text.empty() ? ' ' : text[0];
    m_.vartype[col - 1] = t;
    if (std::string_view("qQcCmM").find(t) == std::string_view::npos || t == '\0')
      note(row, col, kWkVariableTypes, row + 1);
    return kWkOk;
  }
  if (row == kNamesRow) {
    if (!isLabel)
      note(row, col, kWkColumnNames, row + 1);
    else
      colNames_[col - 1] = wk1::engineName(text);
    return kWkOk;
  }
  const int index = row - kFirstDataRow + 1;
  if (firstDataRow_ < 0 || row < firstDataRow_) firstDataRow_ = row;
  if (isLabel) {
    if (col != 0) {
      note(row, col, kWkLabelForNumber, row + 1);
      return kWkOk;
    }
    if (progress_ && GAUGEPOS(1, sheetRows_, ++named_, lastPos_, *progress_))
      return fail(err_, kWkCancelled);
    rowNames_[index - 1] = wk1::engineName(text);
    return kWkOk;
  }
  if (col == 0) {
    note(row, col, kWkNumberForLabel, row + 1);
    return kWkOk;
  }
  if (!isSingleValue(c.value)) {
    // Not a number, an infinity or beyond single precision: nothing can be computed
    // from it. The error file names the row; the trace log also names the column.
    log.line(num(c.value) + " =DBLENUM " + num(static_cast<long long>(c.row) + 1) + " =ROW " +
             num(static_cast<long long>(col) + 1) + " =COL not a finite single-precision value");
    note(row, col, std::isfinite(c.value) ? kWkTooLarge : kWkNotANumber, index);
    return kWkOk;
  }
  // Below single precision's normal range the value keeps a few digits or becomes 0:
  // noted by its column, so that an analysis can refuse it by name even where it is gone.
  if (belowSingle(c.value)) {
    if (m_.sheetBelowSingle.empty())
      m_.sheetBelowSingle.assign(static_cast<std::size_t>(sheetCols_), false);
    m_.sheetBelowSingle[static_cast<std::size_t>(col - 1)] = true;
  }
  // A whole number beyond what a single holds exactly: noted by its column (its first
  // data row), so that a group code read from it is refused rather than taken for its
  // neighbour.
  if (wholeBeyondSingle(c.value)) {
    if (m_.sheetWholeBeyondSingle.empty())
      m_.sheetWholeBeyondSingle.assign(static_cast<std::size_t>(sheetCols_), {});
    Matrix::WholeBeyondSingle& first = m_.sheetWholeBeyondSingle[static_cast<std::size_t>(col - 1)];
    if (first.row < 0 || index - 1 < first.row) first = {index - 1, c.value};
  }
  store(index, col, c.value);
  return kWkOk;
}

// The whole sheet has been read: its first fault by place, as a read row by row meets it.
// The types and names rows come first; then every column must have a type and a name;
// then the data rows; then every announced row must have come with its name.
int SecondPass::complete() {
  if (fault_.present() && (fault_.row < kFirstDataRow || fault_.twice())) return failAt(fault_);
  for (int j = 0; j < sheetCols_; ++j)
    if (m_.vartype[j] == ' ') return fail(err_, kWkVariableTypes);
  for (int j = 0; j < sheetCols_; ++j)
    if (isBlank(colNames_[j]))
      return fail(err_, kWkColumnNames,
                  firstDataRow_ < 0 ? 0 : static_cast<int>(firstDataRow_) + 1);
  if (fault_.present()) {
    if (fault_.code == kWkTooLarge || fault_.code == kWkNotANumber)
      err_.name = colNames_[fault_.col - 1];
    return failAt(fault_);
  }
  for (int i = 0; i < sheetRows_; ++i) {
    if (!isBlank(rowNames_[i])) continue;
    // The data row that is missing or unnamed, whichever way the sheet is read. When the
    // file ends before the count in A1 (nothing from this row on), the message says both
    // numbers.
    if (lastSheetRow_ < kFirstDataRow + static_cast<long>(i))
      err_.detail = announcedText(std::to_string(sheetRows_), "rows", "A1", i);
    return fail(err_, kWkBlankRowName, i + 1);
  }
  return kWkOk;
}

int checkWithoutValues(WkInput& in, const Matrix& m, detail::TraceLog& log, EngineError& err) {
  try {
    // The names and types only, sized as the counts announce; the file has shown it can hold
    // that many.
    Matrix probe;
    probe.nrows = m.nrows;
    probe.ncols = m.ncols;
    probe.rowname.assign(static_cast<std::size_t>(m.nrows), kBlankName);
    probe.colname.assign(static_cast<std::size_t>(m.ncols), kBlankName);
    probe.vartype.assign(static_cast<std::size_t>(std::max(m.nrows, m.ncols)), ' ');
    // A place's mark in a set costs some 40 bytes, one for each cell the file holds (a cell
    // record is 11 bytes or more): a bit a place is had where it takes no more than that.
    constexpr std::uint64_t kSetBytesPerFileByte = 4;
    SecondPass pass(probe, true, in.definitionsEnd, nullptr, err, /*withValues=*/false,
                    kSetBytesPerFileByte * in.size());
    return pass.run(in.stream(), log);
  } catch (const std::bad_alloc&) {
    return fail(err, 9);
  }
}

}  // namespace

int READ24(WkInput& in, Matrix& m, Orientation orientation, ProgressSink* progress,
           EngineError& err) {
  err.code = 0;
  err.detail.clear();
  const std::size_t n = static_cast<std::size_t>(m.nrows), p = static_cast<std::size_t>(m.ncols);
  if (m.xmat.size() != n * p || m.rowname.size() != n || m.colname.size() != p ||
      m.vartype.size() < std::max(n, p)) {
    if (!m.allocate(m.nrows, m.ncols)) return fail(err, 9);
  } else {
    std::fill(m.xmat.begin(), m.xmat.end(), 0.0f);
    m.values.clear();
    std::fill(m.rowname.begin(), m.rowname.end(), kBlankName);
    std::fill(m.colname.begin(), m.colname.end(), kBlankName);
    const bool straight = orientation == Orientation::Straight;
    std::fill_n(m.vartype.begin(), straight ? p : n, ' ');
  }
  detail::TraceLog log;
  if (!log.open()) return logNotOpened(err, errno);
  log.line("Now in read24.for");
  // Cells that came before the definitions were complete are read again, now in their place.
  if (in.resumeSet && !in.stream().seek(in.resume)) {
    log.finish(false);
    return fail(err, kWkDataReadError);
  }
  SecondPass pass(m, orientation == Orientation::Straight, in.definitionsEnd, progress, err);
  int code = kWkOk;
  try {
    code = pass.run(in.stream(), log);
  } catch (const std::bad_alloc&) {
    // The room for the values kept beside the singles is had at the first such value.
    code = fail(err, 9);
  }
  // A cancel is no fault of the data: its log goes, as after a good read.
  log.finish(code == kWkOk || code == kWkCancelled);
  return code;
}

}  // namespace fw::eng
