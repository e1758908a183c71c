// The dominance worksheet reader on the worksheet record stream.
#include "fenwix/resultcore/dominance_sheet.h"

#include <cstdio>
#include <memory>
#include <string_view>

#include "fenwix/formats/text.h"
#include "fenwix/wk1/codec.h"

namespace fw::resultcore {

namespace {

constexpr int kNamesRow = 3;  // sheet row of the column names
constexpr int kFirstDataRow = 4;
constexpr int kTypesRow = 2;
constexpr std::size_t kMaxLabel = 255;

struct FileCloser {
  // Called by unique_ptr only for a file that was opened, so fclose does not receive null.
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// A label's text: up to its NUL, blanks trimmed, at most 255 characters.
std::string labelText(std::string_view t) {
  const std::size_t nul = t.find('\0');
  if (nul != std::string_view::npos) t = t.substr(0, nul);
  return std::string(fw::text::trim(t).substr(0, kMaxLabel));
}

}  // namespace

// Fills the sheet in one pass over the records, so it depends on their order: column names are
// taken only once the column count is known, and row names and values only once both counts have
// sized the table. Cells that come earlier are passed over.
DominanceRead ReadDominanceSheet(const std::string& path, DominanceSheet& sheet,
                                 unsigned long long available) {
  sheet = {};
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return DominanceRead::Unreadable;
  wk1::RecordStream stream(file.get(), 0);
  wk1::Record rec;
  bool any = false;
  bool haveRows = false, haveCols = false, allocated = false;
  while (stream.next(rec) == wk1::RecordStream::Status::Ok) {
    any = true;
    if (rec.opcode == static_cast<std::uint16_t>(wk1::Opcode::Eof)) break;
    wk1::Cell cell;
    if (!wk1::decodeCell(rec, cell)) continue;
    const int row = cell.row, col = cell.col;
    if (cell.kind == wk1::CellKind::Label) {
      const std::string text = labelText(cell.text);
      if (row == 0 && col == 1) sheet.RowLabel = text;
      if (row == 1 && col == 1) sheet.ColLabel = text;
      if (row == kNamesRow && col >= 1 && col <= sheet.Cols) {
        // Grows as names arrive, in whatever order; sheet column 1 goes to index 0.
        if (sheet.ColNames.size() < std::size_t(col)) sheet.ColNames.resize(std::size_t(col));
        sheet.ColNames[std::size_t(col - 1)] = text;
      }
      if (row >= kFirstDataRow && row < kFirstDataRow + int(sheet.RowNames.size()) && col == 0)
        sheet.RowNames[std::size_t(row - kFirstDataRow)] = text;
      continue;
    }
    if (row < kFirstDataRow && col == 0 && cell.kind == wk1::CellKind::Integer) {
      // The counts, once each; the table is taken when both are known, if the memory is
      // there. Counts after that are passed over.
      if (allocated || row > 1) continue;
      (row == 0 ? sheet.Rows : sheet.Cols) = cell.value > 0 ? static_cast<int>(cell.value) : 0;
      (row == 0 ? haveRows : haveCols) = true;
      if (!haveRows || !haveCols) continue;
      // The counts are widened before multiplying, since 50000 rows by 50000 columns would already
      // exceed an int. The test comes before the allocation, and a refusal hands back an empty
      // sheet.
      const unsigned long long bytes = static_cast<unsigned long long>(sheet.Rows) *
                                       static_cast<unsigned long long>(sheet.Cols) * sizeof(float);
      if (bytes > available) {
        sheet = {};
        return DominanceRead::NotEnoughMemory;
      }
      sheet.RowNames.assign(std::size_t(sheet.Rows), std::string());
      sheet.Values.assign(std::size_t(sheet.Rows),
                          std::vector<float>(std::size_t(sheet.Cols), 0.0f));
      allocated = true;
      continue;
    }
    // Before the table is taken Values is empty, so this test rejects every row. Afterwards row 4,
    // column 1 is the first cell and row 6, column 3 lands in Values[2][2]; cells the file leaves
    // out keep the 0 from the allocation.
    if (row < kFirstDataRow || row >= kFirstDataRow + int(sheet.Values.size()) || col < 1 ||
        col > sheet.Cols || row == kTypesRow)
      continue;
    sheet.Values[std::size_t(row - kFirstDataRow)][std::size_t(col - 1)] =
        static_cast<float>(cell.value);
  }
  // A file that opens but yields no record counts as unreadable. A lone end record is enough for
  // Ok, with an empty table.
  if (!any) {
    sheet = {};
    return DominanceRead::Unreadable;
  }
  if (!allocated) {
    // Without both counts there is no table.
    sheet.Rows = sheet.Cols = 0;
    sheet.ColNames.clear();
  }
  // Columns without a name get an empty one, so ColNames has exactly one entry per column.
  sheet.ColNames.resize(std::size_t(sheet.Cols));
  return DominanceRead::Ok;
}

}  // namespace fw::resultcore
