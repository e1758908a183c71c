// Sheet <-> matrix worksheet conversions (see matrix_sheet.h).
#include "fenwix/sheets/matrix_sheet.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "fenwix/formats/charset.h"
#include "fenwix/formats/text.h"
#include "fenwix/model/celltext.h"
#include "fenwix/model/wksheet.h"
#include "fenwix/model/wkwriter.h"
#include "fenwix/platform/files.h"
#include "fenwix/wk1/codec.h"

namespace fw::sheets {

namespace {

const SheetCell* CellAt(const Sheet& sheet, int row, int col) {
  for (const SheetCell& c : sheet.cells) {
    if (c.row > row) break;
    if (c.row == row && c.col == col) return &c;
  }
  return nullptr;
}

// The count in A1 or A2 as a whole number (a real is truncated, as every reader does).
std::optional<long long> CountAt(const Sheet& sheet, int row) {
  const SheetCell* c = CellAt(sheet, row, 0);
  if (!c) return std::nullopt;
  const model::TypedCell typed = model::TypeNumberText(fw::text::trimControls(c->text));
  if (typed.type == model::CellType::Invalid || !std::isfinite(typed.number) ||
      std::fabs(typed.number) > 1e9)
    return std::nullopt;
  return static_cast<long long>(typed.number);
}

// Whether the cell lies where the matrix holds a label: the two entity labels, the types
// and names of the declared columns, the names of the declared rows.
bool LabelPlace(int row, int col, long long rows, long long cols) {
  if (row <= 1) return col == 1;
  if (row <= 3) return col >= 1 && col <= cols;
  return col == 0 && row <= rows + 3;
}

}  // namespace

std::string MatrixLayoutError(const Sheet& sheet) {
  const auto expect = [&](int row, const char* what, long long least) -> std::string {
    const SheetCell* c = CellAt(sheet, row, 0);
    const std::string cell = CellName(row, 0);
    if (!c) return "cell " + cell + " is empty: expected " + what;
    const auto n = CountAt(sheet, row);
    if (!n)
      return "cell " + cell + ": expected " + what + ", found \"" +
             fw::text::quotedExcerpt(c->text) + "\"";
    if (*n < least)
      return "cell " + cell + ": expected " + what + " (" + std::to_string(least) +
             " or more), found " + std::to_string(*n);
    return {};
  };
  std::string why = expect(0, "the number of rows", 2);
  if (why.empty()) why = expect(1, "the number of columns", 1);
  return why;
}

namespace {

// A sheet cell as the worksheet gets it: a number, or a label in the worksheet's set.
struct WkCell {
  int row = 0, col = 0;
  model::TypedCell typed;
  std::string label;  // for a label
  bool isLabel() const {
    return typed.type != model::CellType::Integer && typed.type != model::CellType::Number;
  }
};

// The names of the declared rows (column A) and columns (row 4), already in the worksheet's
// set, with their short names: a name longer than 8 characters gets one of its own, and so
// does a name given again (fw::text::uniqueShortNames), so that two names that agree in
// their first 8 characters never become one. The names are cut by their letters, one byte each in
// the worksheet's set, never inside a character; `shortened` lists them in UTF-8, as the workbook
// holds them.
void ShortNames(std::vector<WkCell>& cells, long long rows, long long cols,
                fw::text::ShortenedNames* shortened) {
  std::vector<std::string> rowNames, colNames;
  std::vector<WkCell*> rowAt, colAt;
  for (WkCell& c : cells) {
    if (!LabelPlace(c.row, c.col, rows, cols) || c.row < 3) continue;
    (c.row == 3 ? colNames : rowNames).push_back(c.label);
    (c.row == 3 ? colAt : rowAt).push_back(&c);
  }
  // A name given again (equal once trimmed) gets a name of its own too; the list names its
  // place as the matrix's row or column, whatever cells of names are empty.
  const auto give = [&](const std::vector<std::string>& names, const std::vector<WkCell*>& at,
                        std::vector<fw::text::ShortenedName>* list, bool ofRows) {
    std::vector<fw::text::ShortenedName> changed;
    const std::vector<std::string> given = fw::text::uniqueShortNames(names, &changed);
    for (std::size_t k = 0; k < given.size(); ++k) at[k]->label = given[k];
    const auto place = [&](std::size_t k) -> std::size_t {
      if (k == 0) return 0;
      const WkCell& c = *at[k - 1];
      return static_cast<std::size_t>(ofRows ? c.row - 3 : c.col);
    };
    if (list)
      for (const fw::text::ShortenedName& n : changed)
        list->push_back({fw::text::toUtf8(n.full), fw::text::toUtf8(n.shortName), place(n.at),
                         place(n.firstAt)});
  };
  give(rowNames, rowAt, shortened ? &shortened->rows : nullptr, true);
  give(colNames, colAt, shortened ? &shortened->cols : nullptr, false);
}

}  // namespace

bool SheetToWorksheet(const Sheet& sheet, const std::filesystem::path& target, std::string& error,
                      fw::text::ShortenedNames* shortened) {
  const long long rows = CountAt(sheet, 0).value_or(0);
  const long long cols = CountAt(sheet, 1).value_or(0);
  // Every text goes into the worksheet's set before a name is shortened: the rule counts
  // letters, which the workbook's UTF-8 holds in one to four bytes.
  std::vector<WkCell> cells;
  for (const SheetCell& c : sheet.cells) {
    const std::string_view text = fw::text::trimControls(c.text);
    if (text.empty()) continue;
    WkCell& cell = cells.emplace_back();
    cell.row = c.row;
    cell.col = c.col;
    // A name is a name even when it reads as a number (plots named 1..20): where the
    // layout holds a label, the cell's text is the label.
    if (!LabelPlace(c.row, c.col, rows, cols)) cell.typed = model::TypeNumberText(text);
    if (!cell.isLabel()) continue;
    // The workbook's text is UTF-8, the worksheet's labels are in its own set.
    fw::text::Converted label = fw::text::fromUtf8(text);
    if (!label.ok) {
      error = "The workbook's cell " + CellName(c.row, c.col) + ": " +
              fw::text::unencodableName(text, label.badChar);
      return false;
    }
    cell.label = std::move(label.text);
  }
  ShortNames(cells, rows, cols, shortened);

  platform::ReplaceFile file(target);
  const auto failed = [&] {
    error = file.failure() ? file.failure().message() : "Could not write " + target.string();
    return false;
  };
  if (!file.isOpen()) return failed();
  model::WkOut out(file);
  if (!out.WriteWkBof()) return failed();
  for (const WkCell& c : cells) {
    bool ok = true;
    switch (c.typed.type) {
      case model::CellType::Integer:
        ok = out.WriteWkInteger(c.row, c.col, c.typed.integer);
        break;
      case model::CellType::Number:
        ok = out.WriteWkNumber(c.row, c.col, c.typed.number);
        break;
      default:
        ok = out.WriteWkLabel(c.row, c.col, c.label);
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
      // The label's text ends at its NUL; the blanks that pad names to eight characters in
      // the worksheet are not part of the name.
      std::string_view text = cell.text.substr(0, cell.text.find('\0'));
      while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
      out.text = fw::text::toUtf8(text);  // a workbook's texts are UTF-8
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
                    std::string& error, const Limits& limits, fw::text::ShortenedNames* shortened,
                    bool* outOfLayout) {
  Sheet sheet;
  if (!ReadFirstSheet(workbook, sheet, error, limits)) return false;
  if (const std::string why = MatrixLayoutError(sheet); !why.empty()) {
    error = workbook.filename().string() + ": " + why;
    if (outOfLayout) *outOfLayout = true;
    return false;
  }
  return SheetToWorksheet(sheet, target, error, shortened);
}

std::string OutOfLayoutMessage(const std::string& error) {
  return error +
         ".\r\rThe workbook was read, but its first sheet is not in the matrix layout that an "
         "import from a workbook needs: the number of rows in A1 and of columns in A2 (their "
         "labels in B1 and B2), the column types (Q or C) in row 3 and the column names in row "
         "4, then one row per sample unit, its name in column A.\r\rA plain table (column names "
         "in its first row, row names in its first column) goes in through the list import: "
         "save the sheet as tab- or comma-delimited text, then choose File > Import Matrix, the "
         "format \"List (Database)\" and the method \"Create list format spreadsheet\", type "
         "the labels of the rows and the columns in \"Rows are\" and \"Columns are\", and tick "
         "the delimiter the text was saved with (\"Tab\" or \"Comma\") and \"Double quotes\".";
}

bool ExportWorkbook(const std::filesystem::path& source, const std::filesystem::path& workbook,
                    std::string& error) {
  Sheet sheet;
  return WorksheetToSheet(source, sheet, error) &&
         WriteXlsx(workbook, workbook.filename().string(), sheet, error);
}

MatrixFile ReadsAsMatrix(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return MatrixFile::None;  // never waited on
  if (model::CheckWorksheetHead(file) == model::WkHead::Worksheet) return MatrixFile::Worksheet;
  return SniffWorkbook(file) == WorkbookKind::Unknown ? MatrixFile::None : MatrixFile::Workbook;
}

}  // namespace fw::sheets
