// Spreadsheet workbooks read and written without a spreadsheet program. A reader takes
// the first worksheet of an .xlsx workbook (a zip archive of XML parts) or of an .xls
// workbook; the file's first bytes choose the reader, whatever its name says. The cells
// come back as texts: numbers in their shortest exact decimal form, booleans as "TRUE"
// or "FALSE", error values as written ("#DIV/0!"), strings as they are. A workbook is
// untrusted input: its unpacked size and its number of cells are capped, a document
// with a DTD is refused (so no entity is ever expanded or fetched), and every failure
// comes back as a message, never as a partial sheet. The file is opened and read in a
// short-lived child process that sends its bytes (.xlsx) or its cells read by libfreexl
// (.xls) back through a pipe, so that a file that never opens (a hung network mount)
// cannot hold up the program and what the library does with a hostile file cannot touch
// the program's memory; only a regular file is read (a pipe or a device is refused).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fw::sheets {

struct SheetCell {
  int row = 0;  // zero-based
  int col = 0;
  std::string text;     // the cell as text (numbers included)
  bool number = false;  // the cell holds a number, `value`
  double value = 0.0;
};

struct Sheet {
  std::string name;
  std::vector<SheetCell> cells;  // non-empty cells, in row order then column order
};

struct Limits {
  std::uint64_t maxUnpackedBytes = 512ull << 20;  // all parts read, unpacked
  std::size_t maxCells = 8u << 20;                // non-empty cells of the sheet
  // The program's worksheets address rows and columns in 16 bits.
  int maxRows = 65536;
  int maxCols = 65536;
  // Asked now and then while the file is read (on the reading thread): true stops the
  // read, which then fails with "Reading <file> was cancelled".
  std::function<bool()> cancelled;
  // Milliseconds the reader waits for the child's next bytes before it gives up (a file
  // that never opens, a child stuck without using the CPU, a lock it inherited held); its
  // CPU time is capped at 60 seconds as well.
  int xlsSilenceMs = 60'000;
  // Told, with a description, when the reading child ended on its own other than by its
  // normal exit (a signal, or the exit status of a checker that reported a fault): a
  // fault in the library, which the read reports only as an unreadable file. The fuzz
  // targets fail on it.
  std::function<void(const std::string&)> childFault;
  // The child writes its standard error where the program does (a checker's report
  // then shows), instead of nowhere.
  bool childStderr = false;
};

enum class WorkbookKind { Xlsx, Xls, Unknown };

// The kind by the first bytes: a zip archive is .xlsx, a compound document .xls; Unknown
// for a file that is not a regular file.
WorkbookKind SniffWorkbook(const std::filesystem::path& file);
WorkbookKind SniffWorkbook(const void* data, std::size_t size);

// The first worksheet of the workbook; false with `error` set when the file cannot be
// read, is not a regular file, is no workbook, has no worksheet, exceeds the limits, took
// too long or was cancelled.
bool ReadFirstSheet(const std::filesystem::path& file, Sheet& sheet, std::string& error,
                    const Limits& limits = {});
// The .xlsx reader on bytes in memory.
bool ReadXlsx(const void* data, std::size_t size, Sheet& sheet, std::string& error,
              const Limits& limits = {});

// Writes the cells into a new workbook with one worksheet named `sheetName` (cut and
// cleaned to what a sheet name may hold). The workbook is made beside `file` and renamed
// over it only when complete: on failure `file` is as it was.
bool WriteXlsx(const std::filesystem::path& file, const std::string& sheetName, const Sheet& sheet,
               std::string& error);

// The column letters and the row number of a zero-based cell ("A1", "AA10").
std::string CellName(int row, int col);
// A cell reference ("B3", "$B$3") to zero-based row and column; false when malformed.
bool ParseCellName(std::string_view ref, int& row, int& col);

// A number's shortest text that reads back to the same value ("3", "0.1", "1e+20").
std::string NumberText(double value);

}  // namespace fw::sheets
