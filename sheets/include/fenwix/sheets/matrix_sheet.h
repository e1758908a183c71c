// Conversions between a workbook's first sheet and the program's matrix worksheet
// files. The sheet has the worksheet's layout cell for cell (A1 the number of rows, B1
// the row label, row 3 the column types, ...), so a conversion copies cells: on import
// each non-empty cell, trimmed, becomes a LABEL where the layout holds one (entity labels,
// the declared columns' types and names, the declared rows' names) whatever its text,
// elsewhere an INTEGER when it is a whole number in 16 bits, a NUMBER when it is any other
// number, else a LABEL; labels hold at most 255 characters. An import refuses a sheet
// without the counts in A1 and A2. On
// export every cell is written whole, numbers as numbers and labels as strings. A sheet's
// texts are UTF-8 and a worksheet's labels are in the worksheets' own set
// (fenwix/formats/charset.h): an import converts each text and refuses, naming the cell, one
// with a character the worksheet cannot hold; an export converts each label.
#pragma once

#include <filesystem>
#include <string>

#include "fenwix/formats/shortnames.h"
#include "fenwix/sheets/workbook.h"

namespace fw::sheets {

// Why the sheet is not in the matrix layout ("cell A1: expected the number of rows, found
// \"Plot\""); empty when its counts in A1 and A2 are there.
std::string MatrixLayoutError(const Sheet& sheet);

// Writes `sheet` as the worksheet `target` (replaced only when complete); false with
// `error` set when it cannot be written.
// Names of rows and columns longer than 8 characters get their short names, and a name
// given again (equal once trimmed) a name of its own (fw::text::uniqueShortNames), cut by their
// letters once converted into the worksheet's set, and listed in `shortened` (in UTF-8, as the
// workbook holds them) when given. A text the worksheet cannot hold is refused before anything is
// written.
bool SheetToWorksheet(const Sheet& sheet, const std::filesystem::path& target, std::string& error,
                      fw::text::ShortenedNames* shortened = nullptr);

// Reads every cell of the worksheet `source`; false with `error` set when it cannot be read.
bool WorksheetToSheet(const std::filesystem::path& source, Sheet& sheet, std::string& error);

// Reads the workbook's first sheet into the worksheet `target`. A sheet that was read but
// is not in the matrix layout (MatrixLayoutError) sets `outOfLayout` when given.
bool ImportWorkbook(const std::filesystem::path& workbook, const std::filesystem::path& target,
                    std::string& error, const Limits& limits = {},
                    fw::text::ShortenedNames* shortened = nullptr, bool* outOfLayout = nullptr);

// What the import says of a workbook that it read but whose sheet is out of the layout
// (`error` as ImportWorkbook gave it): why, the layout it needs, and where a plain table
// (names in its first row and column) goes in instead. Lines end in "\r".
std::string OutOfLayoutMessage(const std::string& error);
// Writes the worksheet `source` as the workbook `workbook`, its sheet named after the
// workbook's file name.
bool ExportWorkbook(const std::filesystem::path& source, const std::filesystem::path& workbook,
                    std::string& error);

// What the program reads `file` as, by its content whatever its name: a matrix worksheet
// (the head a matrix window opens, fw::model::CheckWorksheetHead) or a workbook (the first
// bytes the workbook readers take, SniffWorkbook); None for any other file, or none.
enum class MatrixFile { None, Worksheet, Workbook };
MatrixFile ReadsAsMatrix(const std::filesystem::path& file);

}  // namespace fw::sheets
