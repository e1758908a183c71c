// The paged worksheet behind a matrix window: the scan that builds the row index
// and collects the layout, and the reads that start from an index entry. Every
// store is bounds-checked, and a sheet without an EOF record is read to its end.
#include "fenwix/model/wksheet.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>

#include "fenwix/formats/single_edges.h"
#include "fenwix/formats/text.h"
#include "fenwix/model/celltext.h"
#include "fenwix/wk1/codec.h"
#include "fenwix/workfiles.h"

namespace fw::model {
namespace {

using wk1::Cell;
using wk1::CellKind;
using wk1::Record;
using wk1::RecordStream;

constexpr std::size_t kBlock = 16384;      // the scan's read block
constexpr std::size_t kCellBlock = 4096;   // reading one cell needs little
constexpr std::size_t kLineSlot = 20;      // characters per cell in a text line
constexpr std::uint8_t kCtrlZByte = 0x1A;  // a label beginning with it starts no row

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;
File openRead(const std::filesystem::path& p) {
  return File(std::fopen(p.c_str(), "rb"), &std::fclose);
}

// The program reads the body length as a signed 16-bit value.
bool lengthValid(const Record& r) {
  const auto len = static_cast<std::int16_t>(r.length);
  return len >= 0 && len <= WkSheet::kMaxRecordBody;
}

enum class Step { Cell, Eof, Other, Stop };

// Reads the next record; Stop for the end of the data (end of file, a record
// cut short, an unreadable length or a cell too short for its fields).
Step nextRecord(RecordStream& s, Record& rec, Cell& cell, bool* unreadable = nullptr) {
  if (s.next(rec) != RecordStream::Status::Ok) return Step::Stop;
  if (!lengthValid(rec)) {
    if (unreadable) *unreadable = true;
    return Step::Stop;
  }
  if (rec.opcode == static_cast<std::uint16_t>(wk1::Opcode::Eof)) return Step::Eof;
  if (!rec.isCell()) return Step::Other;
  if (!wk1::decodeCell(rec, cell)) {
    if (unreadable) *unreadable = true;
    return Step::Stop;
  }
  return Step::Cell;
}

// The label's text as the program sees it: body length - 7 bytes after the prefix.
std::string_view labelText(const Record& rec, const Cell& c) {
  const int n = static_cast<int>(rec.length) - static_cast<int>(wk1::kLabelFixedBody);
  return n <= 0 ? std::string_view{} : c.text.substr(0, static_cast<std::size_t>(n));
}

std::string trimmedLabel(const Record& rec, const Cell& c) {
  return std::string(fw::text::trimControls(labelText(rec, c)).substr(0, WkSheet::kMaxLabel));
}

int truncatedCount(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT_MAX;
  if (v <= -2147483648.0) return INT_MIN;
  return static_cast<int>(v);
}

void markBad(SheetParams& p, int row, int col, BadKind kind) {
  if (p.Bad.present()) return;  // only the first bad cell is remembered
  p.Bad = BadCell{row, col, kind};
}

// Full-scan checks of one cell by its row; `lastDataCol` tracks the data row.
void checkCell(SheetParams& p, const Record& rec, const Cell& c, int& lastDataCol) {
  const bool isLabel = c.kind == CellKind::Label;
  const int row = c.row, col = c.col;
  if (row <= 1) {
    if (!isLabel && col == 0) (row == 0 ? p.NumRows : p.NumCols) = truncatedCount(c.value);
    if (isLabel && col == 1) (row == 0 ? p.RowEntity : p.ColEntity) = trimmedLabel(rec, c);
    return;
  }
  if (row == 2) {
    if (col == 0) return;
    if (!isLabel) return markBad(p, row, col, BadKind::ExpectingType);
    std::string t = trimmedLabel(rec, c);
    if (!t.empty() && t[0] >= 'a' && t[0] <= 'z') t[0] = static_cast<char>(t[0] - 32);
    if (!t.empty() && (t[0] == 'Q' || t[0] == 'C' || t == "M"))
      p.ColTypes += t[0];
    else
      markBad(p, row, col, BadKind::ExpectingType);
    return;
  }
  if (row == 3) {
    if (col == 0) return;
    if (!isLabel) return markBad(p, row, col, BadKind::ExpectingLabel);
    p.ColNames.push_back(trimmedLabel(rec, c));
    return;
  }
  if (isLabel) {
    if (col > 0)
      markBad(p, row, col, BadKind::ExpectingNumber);
    else
      p.RowNames.push_back(trimmedLabel(rec, c));
    return;
  }
  if (col == 0)
    markBad(p, row, col, BadKind::ExpectingLabel);
  else if (col > lastDataCol + 1)
    markBad(p, row, lastDataCol + 1, BadKind::MissingValue);
  lastDataCol = col;
}

}  // namespace

const char* BadCellText(BadKind kind) {
  switch (kind) {
    case BadKind::ExpectingLabel:
      return "Expecting label.";
    case BadKind::ExpectingNumber:
      return "Expecting number.";
    case BadKind::ExpectingType:
      return "Expecting categorical variable 'Q', 'C', or 'M'.";
    case BadKind::MissingValue:
      return "Missing value.";
  }
  return "";
}

void WkSheet::AddIndexEntries(int row, std::uint64_t offset) {
  while (static_cast<long long>(RowIndex.size()) * IndexStride <= row) {
    if (RowIndex.size() == static_cast<std::size_t>(kIndexCapacity)) {
      // Keep every second entry: entry 2i for stride s is entry i for stride 2s.
      for (std::size_t i = 0; i < RowIndex.size() / 2; ++i) RowIndex[i] = RowIndex[2 * i];
      RowIndex.resize(RowIndex.size() / 2);
      IndexStride *= 2;
      continue;
    }
    RowIndex.push_back(offset);
  }
}

void WkSheet::SetupIndex(bool fullScan) {
  static std::atomic<std::uint64_t> scans{0};
  Scan = ++scans;
  GridRows = 0;
  GridCols = 0;
  Params = SheetParams{};
  RowIndex.clear();
  IndexStride = 1;
  HeadBytes = 0;
  File f = openRead(WkFileName);
  if (!f) return;
  std::error_code ec;
  if (std::filesystem::file_size(WkFileName, ec) < 6 || ec) return;  // no worksheet head
  RecordStream s(f.get(), 0, kBlock);
  Record rec;
  Cell c;
  int lastDataCol = 0;
  bool started = false;
  for (;;) {
    bool unreadable = false;
    const Step step = nextRecord(s, rec, c, &unreadable);
    if (unreadable) {
      Unreadable = true;
      return;
    }
    if (!started) {
      // Up to the first cell: a sheet without cells has no rows and no columns.
      if (step == Step::Other) continue;
      if (step != Step::Cell) {
        HeadBytes = step == Step::Eof ? rec.offset : s.position();
        return;
      }
      RowIndex.push_back(rec.offset);
      HeadBytes = rec.offset;
      started = true;
    }
    if (step == Step::Eof || step == Step::Stop) break;  // no EOF record: read to the end
    if (step != Step::Cell) continue;
    GridCols = std::max(GridCols, static_cast<int>(c.col));
    const bool ctrlZLabel = c.kind == CellKind::Label && !c.text.empty() &&
                            static_cast<std::uint8_t>(c.text[0]) == kCtrlZByte;
    if (c.row > GridRows && !ctrlZLabel) {
      GridRows = c.row;
      lastDataCol = 0;
      AddIndexEntries(c.row, rec.offset);
    }
    if (!fullScan) {
      if (c.row > kQuickScanRows) break;
      continue;
    }
    checkCell(Params, rec, c, lastDataCol);
  }
  GridRows += 1;
  GridCols += 1;
}

template <class Visit>
bool WkSheet::WalkFrom(int row, Visit&& visit) const {
  File f = openRead(WkFileName);
  if (!f) return false;
  const std::size_t k = static_cast<std::size_t>(std::max(row, 0) / IndexStride);
  if (k >= RowIndex.size()) return true;  // beyond the sheet
  RecordStream s(f.get(), 0, kCellBlock);
  if (!s.seek(RowIndex[k])) return true;
  Record rec;
  Cell c;
  for (;;) {
    const Step step = nextRecord(s, rec, c);
    if (step == Step::Eof || step == Step::Stop) return true;
    if (step == Step::Cell && !visit(rec, c)) return true;
  }
}

WkHead CheckWorksheetHead(const std::filesystem::path& file) {
  File f = openRead(file);
  if (!f) return WkHead::CannotOpen;
  std::uint8_t head[6];
  if (std::fread(head, 1, sizeof head, f.get()) != sizeof head) return WkHead::NotWorksheet;
  const std::uint16_t version = wk1::getU16(head + 4);
  if (wk1::getU16(head) != static_cast<std::uint16_t>(wk1::Opcode::Bof) ||
      (version != wk1::kVersionWks && version != wk1::kVersionWk1))
    return WkHead::NotWorksheet;
  return WkHead::Worksheet;
}

bool WkSheet::GetCell(int col, int row, std::string& text, bool editMode) const {
  text.clear();
  if (WkFileName.empty() || WkFileName.filename() == files::kUntitled) return true;
  return WalkFrom(row, [&](const Record& rec, const Cell& c) {
    if (c.row > row) return false;
    if (c.row != row || c.col != col) return true;
    if (c.kind == CellKind::Integer)
      text = std::to_string(static_cast<int>(c.value));
    else if (c.kind == CellKind::Number)
      text = editMode ? FormatGeneral(c.value, 15) : ShownNumber(c.value);
    else
      text = std::string(labelText(rec, c).substr(0, kShownLabel));
    return false;
  });
}

bool WkSheet::GetRowsText(int firstRow, int count,
                          std::vector<std::vector<std::string>>& rows) const {
  rows.assign(static_cast<std::size_t>(std::max(count, 0)),
              std::vector<std::string>(static_cast<std::size_t>(std::max(GridCols, 0))));
  if (WkFileName.empty() || WkFileName.filename() == files::kUntitled) return true;  // no file yet
  const int end = firstRow + count;
  int maxRow = -1;  // a cell after a later row is not seen by GetCell either
  return WalkFrom(firstRow, [&](const Record& rec, const Cell& c) {
    if (c.row >= end) return false;
    if (c.row < maxRow) return true;
    maxRow = c.row;
    if (c.row < firstRow || c.col >= GridCols) return true;
    std::string& text = rows[static_cast<std::size_t>(c.row - firstRow)][c.col];
    if (c.kind == CellKind::Integer)
      text = std::to_string(static_cast<int>(c.value));
    else if (c.kind == CellKind::Number)
      text = ShownNumber(c.value);
    else
      text = std::string(labelText(rec, c).substr(0, kShownLabel));
    return true;
  });
}

ReadMatrixStatus WkSheet::ReadMatrix(MatrixData& data, BadCell* bad) const {
  data = MatrixData{};
  const int rows = std::max(GridRows - 4, 0);
  const int cols = std::max(GridCols - 1, 0);
  ReadMatrixStatus status = ReadMatrixStatus::Ok;
  try {
    data.rows.resize(static_cast<std::size_t>(rows));
    data.MatrixDataRows = rows;
    data.MatrixDataCols = cols;
    // The values as typed, from the first cell whose single is not its value on: the rows
    // read before it as their singles' decimals, each cell after it as the sheet holds it.
    const auto typedRow = [&](std::size_t i) -> std::vector<double>& {
      std::vector<double>& t = data.typed[i];
      if (t.empty()) {
        t.resize(data.rows[i].size());
        for (std::size_t j = 0; j < t.size(); ++j) t[j] = eng::decimalValue(data.rows[i][j]);
      }
      return t;
    };
    const bool opened = WalkFrom(4, [&](const Record&, const Cell& c) {
      if (c.kind == CellKind::Label || c.row < 4) return true;
      const int i = c.row - 4;
      if (i >= rows || c.col > cols) {
        if (bad) *bad = BadCell{c.row, c.col, BadKind::MissingValue};
        status = ReadMatrixStatus::OutsideTable;
        return false;
      }
      auto& r = data.rows[static_cast<std::size_t>(i)];
      if (r.empty()) r.assign(static_cast<std::size_t>(cols) + 1, 0.0f);
      r[c.col] = static_cast<float>(c.value);
      if (data.typed.empty() && static_cast<double>(r[c.col]) != c.value)
        data.typed.resize(data.rows.size());
      if (!data.typed.empty())
        typedRow(static_cast<std::size_t>(i))[c.col] =
            static_cast<double>(r[c.col]) != c.value ? c.value : eng::decimalValue(r[c.col]);
      if (eng::wholeBeyondSingle(c.value)) {
        if (data.beyondSingle.empty()) data.beyondSingle.resize(static_cast<std::size_t>(cols) + 1);
        MatrixData::BeyondSingle& first = data.beyondSingle[static_cast<std::size_t>(c.col)];
        if (first.row < 0 || i < first.row) first = {i, c.value};
      }
      return true;
    });
    if (!opened) status = ReadMatrixStatus::NoFile;
    // The rows read whole before the first such cell.
    if (!data.typed.empty())
      for (std::size_t i = 0; i < data.rows.size(); ++i)
        if (!data.rows[i].empty()) typedRow(i);
  } catch (const std::bad_alloc&) {
    status = ReadMatrixStatus::NotEnoughMemory;
  }
  if (status != ReadMatrixStatus::Ok) data = MatrixData{};
  return status;
}

bool WkSheet::ReadRowRecords(int row, std::vector<RowRecord>& records) const {
  records.clear();
  return WalkFrom(row, [&](const Record& rec, const Cell& c) {
    if (c.row > row) return false;
    if (c.row == row)
      records.push_back({c.col, std::string(reinterpret_cast<const char*>(rec.bytes), rec.size())});
    return true;
  });
}

bool WkSheet::WriteWkRow(int row, WkOut& out) const {
  std::vector<RowRecord> records;
  if (!ReadRowRecords(row, records) || records.empty()) return false;
  for (const RowRecord& r : records)
    if (!out.WriteWkRecord(r.bytes)) return false;
  return true;
}

std::string WkSheet::GetLine(int row, int firstCol, int lastCol) const {
  std::string line;
  auto slot = [&](int col) {
    std::string t;
    GetCell(col, row, t);
    t.resize(kLineSlot, ' ');
    line += t;
  };
  slot(0);
  for (int c = firstCol; c <= lastCol; ++c) slot(c);
  return line;
}

WkRowCursor::WkRowCursor(const WkSheet& sheet) {
  file_ = std::fopen(sheet.WkFileName.c_str(), "rb");
  if (!file_) return;
  stream_ = std::make_unique<RecordStream>(file_, 0, kBlock);
  if (sheet.RowIndex.empty() || !stream_->seek(sheet.HeadBytes))
    ended_ = true;
  else
    advance();
}

WkRowCursor::~WkRowCursor() {
  stream_.reset();
  if (file_) std::fclose(file_);
}

bool WkRowCursor::advance() {
  Record rec;
  Cell c;
  for (;;) {
    const Step step = nextRecord(*stream_, rec, c);
    if (step == Step::Eof || step == Step::Stop) {
      ended_ = true;
      return false;
    }
    if (step != Step::Cell) continue;
    pendingRow_ = c.row;
    pending_.col = c.col;
    pending_.bytes.assign(reinterpret_cast<const char*>(rec.bytes), rec.size());
    return true;
  }
}

const std::vector<WkSheet::RowRecord>& WkRowCursor::Row(int row) {
  row_.clear();
  while (!ended_ && pendingRow_ < row) advance();
  while (!ended_ && pendingRow_ == row) {
    row_.push_back(pending_);
    advance();
  }
  return row_;
}

}  // namespace fw::model
