// Sheet <-> matrix worksheet conversions (see matrix_sheet.h).
#include "fenwix/sheets/matrix_sheet.h"

#include <cstdio>

#include "fenwix/model/celltext.h"
#include "fenwix/model/wkwriter.h"
#include "fenwix/platform/files.h"
#include "fenwix/wk1/codec.h"

namespace fw::sheets {

bool SheetToWorksheet(const Sheet& sheet, const std::filesystem::path& target, std::string& error) {
  platform::ReplaceFile file(target);
  const auto failed = [&] {
    error = file.failure() ? file.failure().message() : "Could not write " + target.string();
    return false;
  };
  if (!file.isOpen()) return failed();
  model::WkOut out(file);
  if (!out.WriteWkBof()) return failed();
  for (const SheetCell& c : sheet.cells) {
    const std::string_view text = model::TrimText(c.text);
    if (text.empty()) continue;
    const model::TypedCell typed = model::TypeNumberText(text);
    bool ok = true;
    switch (typed.type) {
      case model::CellType::Integer:
        ok = out.WriteWkInteger(c.row, c.col, typed.integer);
        break;
      case model::CellType::Number:
        ok = out.WriteWkNumber(c.row, c.col, typed.number);
        break;
      default:
        ok = out.WriteWkLabel(c.row, c.col, text);
        break;
    }
    if (!ok) return failed();
  }
  if (!out.WriteWkEof() || !out.FlushAll()) return failed();
  if (const platform::WriteFailure why = file.commit()) {
    error = why.message();
    return false;
  }
  return true;
}

bool WorksheetToSheet(const std::filesystem::path& source, Sheet& sheet, std::string& error) {
  sheet = {};
  std::FILE* f = std::fopen(source.c_str(), "rb");
  if (!f) {
    error = "Cannot open " + source.string();
    return false;
  }
  wk1::RecordStream stream(f, 0);
  wk1::Record rec;
  wk1::RecordStream::Status status;
  while ((status = stream.next(rec)) == wk1::RecordStream::Status::Ok) {
    if (rec.opcode == static_cast<std::uint16_t>(wk1::Opcode::Eof)) break;
    wk1::Cell cell;
    if (!rec.isCell() || !wk1::decodeCell(rec, cell)) continue;
    SheetCell out;
    out.row = cell.row;
    out.col = cell.col;
    if (cell.kind == wk1::CellKind::Label) {
      // The label's text ends at its NUL.
      const std::string_view text = cell.text.substr(0, cell.text.find('\0'));
      out.text = std::string(text);
      if (out.text.empty()) continue;
    } else {
      out.number = true;
      out.value = cell.value;
      out.text = NumberText(cell.value);
    }
    sheet.cells.push_back(std::move(out));
  }
  std::fclose(f);
  if (status == wk1::RecordStream::Status::IoError ||
      status == wk1::RecordStream::Status::Truncated) {
    error = "Cannot read " + source.string();
    sheet = {};
    return false;
  }
  return true;
}

bool ImportWorkbook(const std::filesystem::path& workbook, const std::filesystem::path& target,
                    std::string& error, const Limits& limits) {
  Sheet sheet;
  return ReadFirstSheet(workbook, sheet, error, limits) && SheetToWorksheet(sheet, target, error);
}

bool ExportWorkbook(const std::filesystem::path& source, const std::filesystem::path& workbook,
                    std::string& error) {
  Sheet sheet;
  return WorksheetToSheet(source, sheet, error) &&
         WriteXlsx(workbook, workbook.filename().string(), sheet, error);
}

}  // namespace fw::sheets
