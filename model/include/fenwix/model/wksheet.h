// The display-free core of the matrix window: a worksheet paged from its file.
// SetupIndex scans the file once, keeping a bounded index of row offsets (at most
// 10240 entries; the stride doubles as needed) and, in a full scan, the counts,
// labels, names, types and the first bad cell. Cells are then read on demand
// from the nearest index entry; the values can be loaded for the graphs, and
// whole rows copied into a worksheet being written.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fenwix/model/wkwriter.h"
#include "fenwix/wk1/codec.h"

namespace fw::model {

// Kinds of bad cell, with the texts of BadCellText.
enum class BadKind : int {
  ExpectingLabel = 0,
  ExpectingNumber = 1,
  ExpectingType = 2,
  MissingValue = 4,
  GivenTwice = 5,  // a second record at a place
};
const char* BadCellText(BadKind kind);

struct BadCell {
  int row = -1;  // -1: none
  int col = 0;
  BadKind kind = BadKind::ExpectingLabel;
  bool present() const { return row >= 0; }
};

// What a full scan collects from the definition cells and header rows.
struct SheetParams {
  int NumRows = 0;
  int NumCols = 0;
  std::string RowEntity;
  std::string ColEntity;
  std::vector<std::string> RowNames;
  std::vector<std::string> ColNames;
  std::string ColTypes;  // one upper-case letter per accepted type cell
  BadCell Bad;           // the first bad cell by its place (row, then column)
  BadCell Twice;         // the first place given twice
};

// Values loaded for the graphs: row i is sheet row i + 4; element j of a row holds
// sheet column j (element 0 unused). A row with no number stays empty.
struct MatrixData {
  int MatrixDataRows = 0;
  int MatrixDataCols = 0;
  std::vector<std::vector<float>> rows;
  // A whole number that single precision cannot hold (20240115, loaded as 20240116), by
  // sheet column as `rows` (element 0 unused): the first data row holding one (-1: none)
  // and its value as the sheet holds it. Empty when no column has one. A group code read
  // from such a column would name another group.
  struct BeyondSingle {
    int row = -1;
    double value = 0;
  };
  std::vector<BeyondSingle> beyondSingle;
  // The values as typed, by rows as `rows`, where the sheet holds a value its single does not
  // give back (10000001.98, held as 10000002; 0.1): each cell's double, else the shortest
  // decimal of its single. Empty when every value is its single (counts, cover classes), so
  // that such a matrix costs no more than its singles.
  std::vector<std::vector<double>> typed;
};

enum class ReadMatrixStatus : int { Ok, NoFile, NotEnoughMemory, OutsideTable };

// What the first 6 bytes of a file say: a worksheet starts with a BOF record of
// version 0x0404 (WKS) or 0x0406 (WK1).
enum class WkHead : int { Worksheet = 0, CannotOpen = 1, NotWorksheet = 2 };
WkHead CheckWorksheetHead(const std::filesystem::path& file);

class WkSheet {
 public:
  static constexpr int kIndexCapacity = 10240;
  static constexpr int kMaxRecordBody = 2064;    // a longer body makes the file unreadable
  static constexpr int kQuickScanRows = 100;     // the quick scan stops below this row
  static constexpr std::size_t kMaxLabel = 255;  // labels are trimmed and cut to this
  static constexpr std::size_t kShownLabel = 17;

  explicit WkSheet(std::filesystem::path file = {}) : WkFileName(std::move(file)) {}

  std::filesystem::path WkFileName;
  // Entry k: where the records of rows k * IndexStride .. (k + 1) * IndexStride - 1 lie, from
  // the first byte of the first (RowIndex; none: the largest value) to the end of the last
  // (RowEnd), in whatever order the file holds them.
  std::vector<std::uint64_t> RowIndex;
  std::vector<std::uint64_t> RowEnd;
  int IndexStride = 1;
  int GridRows = 0;  // largest row number + 1
  int GridCols = 0;  // largest column number + 1
  bool Unreadable = false;
  std::uint64_t HeadBytes = 0;  // bytes before the first cell record (BOF, RANGE, ...)
  SheetParams Params;
  // Which reading of a file this sheet shows: every scan takes a number no scan of this
  // program took before (0: never scanned), so that what was loaded from one sheet can tell
  // whether the sheet is still the one it was loaded from.
  std::uint64_t Scan = 0;

  // Scans the file: `fullScan` validates and collects, otherwise it stops after
  // row 100. A file that cannot be opened leaves everything empty. Records may come in
  // any order; names and types are collected in the order of their places, and a place
  // given twice is a bad cell (every reading takes its first record).
  void SetupIndex(bool fullScan);

  // The text of cell (col, row) as shown: INTEGER in decimal, NUMBER in general
  // format with 7 significant digits (15 for editing), a label without its prefix
  // cut to 17 characters. A sheet without a file yet (no name, or "UNTITLED.WK1")
  // has only empty cells. False only when the file cannot be opened.
  bool GetCell(int col, int row, std::string& text, bool editMode = false) const;

  // The shown texts (as GetCell gives them) of `count` rows from `firstRow` on, in one
  // pass from the nearest index entry: rows[i][c] is cell (c, firstRow + i), each row
  // sized to GridCols. False only when the file cannot be opened.
  bool GetRowsText(int firstRow, int count, std::vector<std::vector<std::string>>& rows) const;

  // Loads every value as a single. A cell outside the table sized by the scan is
  // refused (its place in `bad`), and no value stays loaded then.
  ReadMatrixStatus ReadMatrix(MatrixData& data, BadCell* bad = nullptr) const;

  // Copies every cell record of sheet row `row` unchanged into `out`; false when
  // the row has no cell or the file cannot be read.
  bool WriteWkRow(int row, WkOut& out) const;

  // Cell (0, row) and cells firstCol..lastCol of the row, each in 20 characters.
  std::string GetLine(int row, int firstCol, int lastCol) const;

  // The cell records of one row, in file order, each with its column.
  struct RowRecord {
    int col;
    std::string bytes;
  };
  bool ReadRowRecords(int row, std::vector<RowRecord>& records) const;

 private:
  friend class WkRowCursor;
  // Visits the cells of rows first..last in file order, until `visit` returns false.
  template <class Visit>
  bool WalkRows(int first, int last, Visit&& visit) const;
  void AddIndexEntries(int row, std::uint64_t offset, std::uint64_t end);
};

// Reads the cell records of a sheet row after row, for rewriting a whole sheet: the rows
// are read in stretches, each in one pass over the part of the file that holds it, so that
// a sheet in any order of records gives every cell to its row.
class WkRowCursor {
 public:
  static constexpr std::size_t kChunkCells = 1u << 18;

  explicit WkRowCursor(const WkSheet& sheet);
  WkRowCursor(const WkRowCursor&) = delete;
  WkRowCursor& operator=(const WkRowCursor&) = delete;

  bool opened() const { return opened_; }
  // The records of `row`, in file order; rows are best asked in increasing order.
  const std::vector<WkSheet::RowRecord>& Row(int row);

 private:
  const WkSheet& sheet_;
  bool opened_ = false;
  int first_ = 0;  // the sheet row of chunk_[0]
  std::vector<std::vector<WkSheet::RowRecord>> chunk_;
  std::vector<WkSheet::RowRecord> empty_;
};

}  // namespace fw::model
