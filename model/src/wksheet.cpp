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

// Keeps the first bad cell by its place (row, then column), whatever the order of the
// records; at one place a cell given twice is said before what is wrong with either cell.
void markBad(SheetParams& p, int row, int col, BadKind kind) {
  if (p.Bad.present()) {
    const bool before = row < p.Bad.row || (row == p.Bad.row && col < p.Bad.col);
    const bool samePlace = row == p.Bad.row && col == p.Bad.col;
    if (!before && !(samePlace && kind == BadKind::GivenTwice)) return;
  }
  p.Bad = BadCell{row, col, kind};
}

constexpr std::uint64_t kNoRecord = UINT64_MAX;

// What a full scan gathers of each cell, set in place order once the file is read: the
// records may come in any order, and a place may be given twice.
class Collector {
 public:
  // Room for the places of a file of `bytes`, whose cell records take 11 bytes or more. The
  // room is had once, and only the pages the places fill are touched. A file larger than any
  // worksheet (one that is no worksheet at all) has the room of the largest, and more as it
  // comes.
  explicit Collector(std::uintmax_t bytes) {
    places_.reserve(static_cast<std::size_t>(std::min<std::uintmax_t>(bytes / 11, kRoomAtMost)));
  }

  void add(SheetParams& p, const Record& rec, const Cell& c) {
    const bool isLabel = c.kind == CellKind::Label;
    const int row = c.row, col = c.col;
    places_.push_back(static_cast<std::uint32_t>(c.row) << 16 | c.col);
    if (row <= 1) {
      if (col == 0 && !isLabel) counts_.push_back({{row, col}, truncatedCount(c.value)});
      if (col == 1 && isLabel) entities_.push_back({{row, col}, trimmedLabel(rec, c)});
      return;
    }
    if (row == 2) {
      if (col == 0) return;
      if (!isLabel) return markBad(p, row, col, BadKind::ExpectingType);
      std::string t = trimmedLabel(rec, c);
      if (!t.empty() && t[0] >= 'a' && t[0] <= 'z') t[0] = static_cast<char>(t[0] - 32);
      if (!t.empty() && (t[0] == 'Q' || t[0] == 'C' || t == "M"))
        types_.push_back({{row, col}, t[0]});
      else
        markBad(p, row, col, BadKind::ExpectingType);
      return;
    }
    if (row == 3) {
      if (col == 0) return;
      if (!isLabel) return markBad(p, row, col, BadKind::ExpectingLabel);
      colNames_.push_back({{row, col}, trimmedLabel(rec, c)});
      return;
    }
    if (isLabel) {
      if (col > 0)
        markBad(p, row, col, BadKind::ExpectingNumber);
      else
        rowNames_.push_back({{row, col}, trimmedLabel(rec, c)});
      return;
    }
    if (col == 0) markBad(p, row, col, BadKind::ExpectingLabel);
  }

  void finish(SheetParams& p) {
    // A sheet written in place order (as most writers do) is in order already.
    if (!std::is_sorted(places_.begin(), places_.end())) std::sort(places_.begin(), places_.end());
    // A data row's cells stand side by side from column B: the first gap before a cell is
    // a missing value (a label there is refused at its own place). A cell given twice is
    // refused at its place.
    std::uint32_t last = UINT32_MAX;
    int lastDataCol = 0;
    for (const std::uint32_t at : places_) {
      const int row = static_cast<int>(at >> 16), col = static_cast<int>(at & 0xFFFF);
      if (last == UINT32_MAX || row != static_cast<int>(last >> 16)) lastDataCol = 0;
      if (at == last) {
        markBad(p, row, col, BadKind::GivenTwice);
        if (!p.Twice.present()) p.Twice = BadCell{row, col, BadKind::GivenTwice};
      } else if (row >= 4 && col > 0) {
        if (col > lastDataCol + 1) markBad(p, row, lastDataCol + 1, BadKind::MissingValue);
        lastDataCol = col;
      }
      last = at;
    }
    for (const auto& [at, n] : firstAtEach(counts_)) (at.first == 0 ? p.NumRows : p.NumCols) = n;
    for (const auto& [at, t] : firstAtEach(entities_))
      (at.first == 0 ? p.RowEntity : p.ColEntity) = t;
    for (const auto& [at, t] : firstAtEach(types_)) p.ColTypes += t;
    for (auto& [at, t] : firstAtEach(colNames_)) p.ColNames.push_back(std::move(t));
    for (auto& [at, t] : firstAtEach(rowNames_)) p.RowNames.push_back(std::move(t));
  }

 private:
  using At = std::pair<int, int>;
  template <class T>
  using Found = std::vector<std::pair<At, T>>;

  // In place order, the first record read at each place.
  template <class T>
  static Found<T> firstAtEach(Found<T>& found) {
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    found.erase(std::unique(found.begin(), found.end(),
                            [](const auto& a, const auto& b) { return a.first == b.first; }),
                found.end());
    return std::move(found);
  }

  // The places of a sheet of 65,536 rows by 256 columns.
  static constexpr std::uintmax_t kRoomAtMost = std::uintmax_t{1} << 24;
  std::vector<std::uint32_t> places_;  // row << 16 | column of every cell read
  Found<int> counts_;
  Found<std::string> entities_, colNames_, rowNames_;
  Found<char> types_;
};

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
    case BadKind::GivenTwice:
      return "Given twice.";
  }
  return "";
}

void WkSheet::AddIndexEntries(int row, std::uint64_t offset, std::uint64_t end) {
  while (static_cast<long long>(RowIndex.size()) * IndexStride <= row) {
    if (RowIndex.size() == static_cast<std::size_t>(kIndexCapacity)) {
      // Entries 2i and 2i + 1 for stride s are entry i for stride 2s.
      for (std::size_t i = 0; i < RowIndex.size() / 2; ++i) {
        RowIndex[i] = std::min(RowIndex[2 * i], RowIndex[2 * i + 1]);
        RowEnd[i] = std::max(RowEnd[2 * i], RowEnd[2 * i + 1]);
      }
      RowIndex.resize(RowIndex.size() / 2);
      RowEnd.resize(RowIndex.size());
      IndexStride *= 2;
      continue;
    }
    RowIndex.push_back(kNoRecord);
    RowEnd.push_back(0);
  }
  const std::size_t k = static_cast<std::size_t>(row / IndexStride);
  RowIndex[k] = std::min(RowIndex[k], offset);
  RowEnd[k] = std::max(RowEnd[k], end);
}

void WkSheet::SetupIndex(bool fullScan) {
  static std::atomic<std::uint64_t> scans{0};
  Scan = ++scans;
  GridRows = 0;
  GridCols = 0;
  Params = SheetParams{};
  RowIndex.clear();
  RowEnd.clear();
  IndexStride = 1;
  HeadBytes = 0;
  File f = openRead(WkFileName);
  if (!f) return;
  std::error_code ec;
  const std::uintmax_t bytes = std::filesystem::file_size(WkFileName, ec);
  if (ec || bytes < 6) return;  // no worksheet head
  RecordStream s(f.get(), 0, kBlock);
  Record rec;
  Cell c;
  Collector found(fullScan ? bytes : 0);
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
      HeadBytes = rec.offset;
      started = true;
    }
    if (step == Step::Eof || step == Step::Stop) break;  // no EOF record: read to the end
    if (step != Step::Cell) continue;
    GridCols = std::max(GridCols, static_cast<int>(c.col));
    const bool ctrlZLabel = c.kind == CellKind::Label && !c.text.empty() &&
                            static_cast<std::uint8_t>(c.text[0]) == kCtrlZByte;
    if (!ctrlZLabel) GridRows = std::max(GridRows, static_cast<int>(c.row));
    // Each stretch of rows knows where in the file its first and last records lie, so that
    // a sheet in any order of records is read whole from any row.
    AddIndexEntries(c.row, rec.offset, rec.offset + rec.size());
    if (!fullScan) {
      if (c.row > kQuickScanRows) break;
      continue;
    }
    found.add(Params, rec, c);
  }
  if (fullScan) found.finish(Params);
  GridRows += 1;
  GridCols += 1;
}

template <class Visit>
bool WkSheet::WalkRows(int first, int last, Visit&& visit) const {
  File f = openRead(WkFileName);
  if (!f) return false;
  // From the first record of these rows to the end of their last one, wherever they lie.
  std::uint64_t from = kNoRecord, to = 0;
  const std::size_t k0 = static_cast<std::size_t>(std::max(first, 0) / IndexStride);
  const std::size_t k1 = last < 0 ? 0 : static_cast<std::size_t>(last / IndexStride);
  for (std::size_t k = k0; k <= k1 && k < RowIndex.size(); ++k) {
    from = std::min(from, RowIndex[k]);
    to = std::max(to, RowEnd[k]);
  }
  if (from == kNoRecord || from >= to) return true;  // no cell in these rows
  // Rows to the end of the sheet are read to the end of the file, which may have grown
  // since the scan.
  if (k1 + 1 >= RowIndex.size()) to = kNoRecord;
  RecordStream s(f.get(), 0, kCellBlock);
  if (!s.seek(from)) return true;
  Record rec;
  Cell c;
  for (;;) {
    const Step step = nextRecord(s, rec, c);
    if (step == Step::Eof || step == Step::Stop || rec.offset >= to) return true;
    if (step == Step::Cell && c.row >= first && c.row <= last && !visit(rec, c)) return true;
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
  // A place given twice shows the first of its records, as every other reading takes it.
  return WalkRows(row, row, [&](const Record& rec, const Cell& c) {
    if (c.col != col) return true;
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
  if (count <= 0) return true;
  std::vector<std::vector<bool>> shown(static_cast<std::size_t>(count));
  const long long last = static_cast<long long>(firstRow) + count - 1;
  return WalkRows(firstRow, static_cast<int>(std::min<long long>(last, INT_MAX)),
                  [&](const Record& rec, const Cell& c) {
                    if (c.col >= GridCols) return true;
                    const auto i = static_cast<std::size_t>(c.row - firstRow);
                    std::vector<bool>& seen = shown[i];
                    if (seen.empty()) seen.assign(static_cast<std::size_t>(GridCols), false);
                    if (seen[c.col]) return true;  // the first record of a place given twice
                    seen[c.col] = true;
                    std::string& text = rows[i][c.col];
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
    std::vector<std::vector<bool>> loaded(static_cast<std::size_t>(rows));
    const bool opened = WalkRows(4, INT_MAX, [&](const Record&, const Cell& c) {
      if (c.kind == CellKind::Label) return true;
      const int i = c.row - 4;
      if (i >= rows || c.col > cols) {
        if (bad) *bad = BadCell{c.row, c.col, BadKind::MissingValue};
        status = ReadMatrixStatus::OutsideTable;
        return false;
      }
      auto& r = data.rows[static_cast<std::size_t>(i)];
      if (r.empty()) r.assign(static_cast<std::size_t>(cols) + 1, 0.0f);
      std::vector<bool>& seen = loaded[static_cast<std::size_t>(i)];
      if (seen.empty()) seen.assign(static_cast<std::size_t>(cols) + 1, false);
      if (seen[c.col]) return true;  // the first record of a place given twice
      seen[c.col] = true;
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
  return WalkRows(row, row, [&](const Record& rec, const Cell& c) {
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

WkRowCursor::WkRowCursor(const WkSheet& sheet) : sheet_(sheet) {
  File f = openRead(sheet.WkFileName);
  opened_ = f != nullptr;
}

const std::vector<WkSheet::RowRecord>& WkRowCursor::Row(int row) {
  // Past the last row the scan indexed there is nothing to read.
  if (!opened_ || row < 0 ||
      static_cast<long long>(row) >=
          static_cast<long long>(sheet_.RowIndex.size()) * sheet_.IndexStride)
    return empty_;
  if (row < first_ || row >= first_ + static_cast<int>(chunk_.size())) {
    // The next rows, as many as hold about kChunkCells cells, in one pass over the part of
    // the file that holds them.
    const int cols = std::max(sheet_.GridCols, 1);
    const long long indexed = static_cast<long long>(sheet_.RowIndex.size()) * sheet_.IndexStride;
    const int left = static_cast<int>(std::max<long long>(indexed - row, 1));
    const int n = std::clamp(static_cast<int>(kChunkCells / cols), 1, left);
    first_ = row;
    chunk_.assign(static_cast<std::size_t>(n), {});
    sheet_.WalkRows(row, row + n - 1, [&](const Record& rec, const Cell& c) {
      chunk_[static_cast<std::size_t>(c.row - row)].push_back(
          {c.col, std::string(reinterpret_cast<const char*>(rec.bytes), rec.size())});
      return true;
    });
  }
  return chunk_[static_cast<std::size_t>(row - first_)];
}

}  // namespace fw::model
