// Merging a matrix window's edits into a new worksheet, written as a replacement of
// the target (platform/files.h) and put in place once complete, and only when it opens
// again as the matrix it declares.
#include "fenwix/model/wksave.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "fenwix/formats/text.h"
#include "fenwix/model/celltext.h"
#include "fenwix/model/paths.h"
#include "fenwix/model/shell_messages.h"
#include "fenwix/model/wklayout.h"
#include "fenwix/platform/files.h"
#include "fenwix/platform/scratch.h"

namespace fw::model {
namespace fs = std::filesystem;

bool WriteGridCell(WkOut& out, int col, int row, std::string_view text, bool* notNumber) {
  if (notNumber) *notNumber = false;
  text = fw::text::trimControls(text);
  if (IsLabelCell(col, row)) return out.WriteWkLabel(row, col, text);
  const TypedCell t = TypeNumberText(text);
  if (t.type == CellType::Integer) return out.WriteWkInteger(row, col, t.integer);
  if (t.type == CellType::Number) return out.WriteWkNumber(row, col, t.number);
  if (notNumber) *notNumber = true;
  return false;
}

namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

bool copyHead(const WkSheet& source, WkOut& out) {
  File in(std::fopen(source.WkFileName.c_str(), "rb"), &std::fclose);
  if (!in) return false;
  std::string chunk(static_cast<std::size_t>(out.WkOutSize), '\0');
  std::uint64_t left = source.HeadBytes;
  while (left > 0) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, chunk.size()));
    if (std::fread(chunk.data(), 1, want, in.get()) != want) return false;
    if (!out.WriteWkRecord(std::string_view(chunk.data(), want))) return false;
    left -= want;
  }
  return true;
}

enum class Pass { Ok, HeadFailed, SourceFailed, NotANumber, WriteFailed };

// Writes the grid's cells merged with the source's records, row by row, and the EOF record;
// `written`, when given, tells which grid cells got a record. NotANumber names the cell in
// `res`.
Pass writeMerged(WkOut& out, const WkSheet* source, const GridText& grid, SaveResult& res,
                 std::vector<std::vector<bool>>* written) {
  if (!source) {
    if (!out.WriteWkBof()) return Pass::WriteFailed;
  } else if (!copyHead(*source, out)) {
    return Pass::HeadFailed;
  }
  std::unique_ptr<WkRowCursor> cursor;
  if (source) {
    cursor = std::make_unique<WkRowCursor>(*source);
    if (!cursor->opened()) return Pass::SourceFailed;
  }
  if (written) written->assign(static_cast<std::size_t>(std::max(0, grid.RowCount())), {});
  const auto mark = [&](int row, int col) {
    if (!written) return;
    std::vector<bool>& r = (*written)[static_cast<std::size_t>(row)];
    if (r.empty()) r.assign(static_cast<std::size_t>(grid.ColCount()), false);
    r[static_cast<std::size_t>(col)] = true;
  };
  std::map<int, const std::string*> fileCells;
  for (int row = 0; row < grid.RowCount(); ++row) {
    fileCells.clear();
    if (cursor)
      for (const auto& r : cursor->Row(row))
        fileCells.emplace(r.col, &r.bytes);  // the first one counts
    for (int col = 0; col < grid.ColCount(); ++col) {
      const std::string text = grid.Text(col, row);
      if (!fw::text::trimControls(text).empty()) {
        bool notNumber = false;
        if (WriteGridCell(out, col, row, text, &notNumber)) {
          mark(row, col);
          continue;
        }
        if (!notNumber) return Pass::WriteFailed;
        res.col = col;
        res.row = row;
        res.message = BadEntryMessage(BadCell{row, col, BadKind::ExpectingNumber});
        return Pass::NotANumber;
      }
      const auto it = fileCells.find(col);
      if (it == fileCells.end()) continue;
      if (!out.WriteWkRecord(*it->second)) return Pass::WriteFailed;
      mark(row, col);
    }
  }
  return out.WriteWkEof() ? Pass::Ok : Pass::WriteFailed;
}

// The first fault of the written worksheet that opening it would report: a type, column
// name or row name of the declared size left empty, or what the window's scan and layout
// checks find; with the cell to show and the message. `written` tells which grid cells got
// a record.
std::optional<std::pair<BadCell, std::string>> shapeFault(
    const std::string& file, const std::vector<std::vector<bool>>& written) {
  WkSheet sheet{fs::path(file)};
  sheet.SetupIndex(true);
  SheetParams p = sheet.Params;
  const int rows = p.NumRows, cols = p.NumCols;
  const std::vector<std::string> layout = CheckLayout(p);
  auto has = [&](int row, int col) {
    return row < static_cast<int>(written.size()) &&
           col < static_cast<int>(written[static_cast<std::size_t>(row)].size()) &&
           written[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
  };
  if (rows > 0 && cols > 0 && !p.RowEntity.empty() && !p.ColEntity.empty())
    // The search ends at the first cell without a record, so a declared size as large
    // as an int can hold never carries the row past what was written.
    for (int row = 2; static_cast<long long>(row) < static_cast<long long>(rows) + 4; ++row)
      for (int col = row < 4 ? 1 : 0; col <= (row < 4 ? cols : 0); ++col) {
        if (has(row, col)) continue;
        const BadCell cell{row, col, row == 2 ? BadKind::ExpectingType : BadKind::ExpectingLabel};
        return std::pair(cell, BadEntryMessage(cell));
      }
  if (layout.empty() && !sheet.Unreadable) return std::nullopt;
  std::string text;
  for (const std::string& m : layout) text += (text.empty() ? "" : "\r\r") + m;
  const BadCell cell = p.Bad.present() ? p.Bad : BadCell{0, 0, BadKind::ExpectingNumber};
  return std::pair(cell, text.empty() ? BadEntryMessage(cell) : text);
}

}  // namespace

SaveResult SaveEdit(const fs::path& target, const WkSheet* source, const GridText& grid) {
  SaveResult res;
  // Written as a replacement of the target: a link is written through to the user's file,
  // a link at a working file is replaced.
  platform::ReplaceFile temp(target, LinksFor(target.string()));
  WkOut out(temp);
  auto fail = [&](SaveStatus s) {
    res.status = s;
    if (temp.failure()) res.message = temp.failure().message();
    return res;
  };
  if (!temp.isOpen()) return fail(SaveStatus::CannotCreate);
  // The new worksheet is written once to a scratch file and read back as the matrix window
  // opens a file: one that would not open (a size its names and types do not fill) never
  // replaces the target.
  {
    // A private file under a name no one can foresee: the shared temporary folder is open to
    // every user, and a name planted there must never carry the worksheet elsewhere.
    fs::path scratch;
    File file(platform::OpenPrivateTemporary("fenwix-save-check-", ".wk1", scratch), &std::fclose);
    if (file) {
      WkOut check(file.get());
      std::vector<std::vector<bool>> written;
      const Pass pass = writeMerged(check, source, grid, res, &written);
      const bool complete = pass == Pass::Ok && check.FlushAll() && std::fflush(file.get()) == 0;
      file.reset();
      std::optional<std::pair<BadCell, std::string>> bad;
      if (complete) bad = shapeFault(scratch.string(), written);
      platform::RemoveFile(scratch);
      if (pass == Pass::NotANumber) {
        res.status = SaveStatus::NotANumber;
        return res;
      }
      if (bad) {
        res.row = bad->first.row;
        res.col = bad->first.col;
        res.message = bad->second + msg::kMatrixNotSavedShape;
        res.status = SaveStatus::ShapeNotFilled;
        return res;
      }
      res = SaveResult{};
    }
  }

  switch (writeMerged(out, source, grid, res, nullptr)) {
    case Pass::Ok:
      break;
    case Pass::HeadFailed:
      return fail(temp.failure() ? SaveStatus::WriteFailed : SaveStatus::SourceFailed);
    case Pass::SourceFailed:
      return fail(SaveStatus::SourceFailed);
    case Pass::NotANumber:
      return fail(SaveStatus::NotANumber);
    case Pass::WriteFailed:
      return fail(SaveStatus::WriteFailed);
  }
  if (!out.FlushAll() || temp.commit()) return fail(SaveStatus::WriteFailed);
  return res;
}

}  // namespace fw::model
