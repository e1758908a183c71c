// Merging a matrix window's edits into a new worksheet, written as a replacement of
// the target (platform/files.h) and put in place once complete.
#include "fenwix/model/wksave.h"

#include <cstdio>
#include <map>
#include <memory>

#include "fenwix/formats/text.h"
#include "fenwix/model/celltext.h"
#include "fenwix/model/paths.h"
#include "fenwix/model/wklayout.h"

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

  if (!source) {
    if (!out.WriteWkBof()) return fail(SaveStatus::WriteFailed);
  } else if (!copyHead(*source, out)) {
    return fail(temp.failure() ? SaveStatus::WriteFailed : SaveStatus::SourceFailed);
  }

  std::unique_ptr<WkRowCursor> cursor;
  if (source) {
    cursor = std::make_unique<WkRowCursor>(*source);
    if (!cursor->opened()) return fail(SaveStatus::SourceFailed);
  }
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
        if (WriteGridCell(out, col, row, text, &notNumber)) continue;
        if (!notNumber) return fail(SaveStatus::WriteFailed);
        res.col = col;
        res.row = row;
        res.message = BadEntryMessage(BadCell{row, col, BadKind::ExpectingNumber});
        return fail(SaveStatus::NotANumber);
      }
      const auto it = fileCells.find(col);
      if (it != fileCells.end() && !out.WriteWkRecord(*it->second))
        return fail(SaveStatus::WriteFailed);
    }
  }
  if (!out.WriteWkEof() || !out.FlushAll() || temp.commit()) return fail(SaveStatus::WriteFailed);
  return res;
}

}  // namespace fw::model
