// The reader chosen by the file's first bytes, and the .xls reader on libfreexl.
#include "fenwix/sheets/workbook.h"

#include <freexl.h>

#include <cstdio>
#include <cstring>

namespace fw::sheets {
namespace {

constexpr unsigned char kZipHead[] = {'P', 'K', 3, 4};
constexpr unsigned char kCompoundHead[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

bool ReadXls(const std::filesystem::path& file, Sheet& sheet, std::string& error,
             const Limits& limits) {
  const void* handle = nullptr;
  if (freexl_open(file.c_str(), &handle) != FREEXL_OK) {
    if (handle) freexl_close(handle);
    error = "The file is not a readable Excel workbook";
    return false;
  }
  struct Closer {
    const void* h;
    ~Closer() { freexl_close(h); }
  } closer{handle};
  unsigned int sheets = 0;
  if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0 ||
      freexl_select_active_worksheet(handle, 0) != FREEXL_OK) {
    error = "The workbook has no worksheet";
    return false;
  }
  const char* name = nullptr;
  unsigned short active = 0;
  if (freexl_get_active_worksheet(handle, &active) == FREEXL_OK &&
      freexl_get_worksheet_name(handle, active, &name) == FREEXL_OK && name)
    sheet.name = name;
  unsigned int rows = 0;
  unsigned short cols = 0;
  if (freexl_worksheet_dimensions(handle, &rows, &cols) != FREEXL_OK) {
    error = "The file is not a readable Excel workbook";
    return false;
  }
  if (rows > static_cast<unsigned>(limits.maxRows) || cols > limits.maxCols) {
    error = "The worksheet has a cell beyond row " + std::to_string(limits.maxRows) +
            " or column " + std::to_string(limits.maxCols);
    return false;
  }
  for (unsigned int r = 0; r < rows; ++r) {
    for (unsigned short c = 0; c < cols; ++c) {
      FreeXL_CellValue v;
      if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK) {
        error = "The file is not a readable Excel workbook: cell " +
                CellName(static_cast<int>(r), c) + " cannot be read";
        return false;
      }
      SheetCell cell;
      cell.row = static_cast<int>(r);
      cell.col = c;
      switch (v.type) {
        case FREEXL_CELL_INT:
          cell.number = true;
          cell.value = v.value.int_value;
          cell.text = NumberText(cell.value);
          break;
        case FREEXL_CELL_DOUBLE:
          cell.number = true;
          cell.value = v.value.double_value;
          cell.text = NumberText(cell.value);
          break;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
          if (v.value.text_value) cell.text = v.value.text_value;
          break;
        default:
          break;
      }
      if (cell.text.empty()) continue;
      if (sheet.cells.size() >= limits.maxCells) {
        error =
            "The worksheet has more than " + std::to_string(limits.maxCells) + " cells to import";
        return false;
      }
      sheet.cells.push_back(std::move(cell));
    }
  }
  return true;
}

}  // namespace

WorkbookKind SniffWorkbook(const void* data, std::size_t size) {
  if (size >= sizeof kZipHead && std::memcmp(data, kZipHead, sizeof kZipHead) == 0)
    return WorkbookKind::Xlsx;
  if (size >= sizeof kCompoundHead && std::memcmp(data, kCompoundHead, sizeof kCompoundHead) == 0)
    return WorkbookKind::Xls;
  return WorkbookKind::Unknown;
}

WorkbookKind SniffWorkbook(const std::filesystem::path& file) {
  unsigned char head[sizeof kCompoundHead] = {};
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return WorkbookKind::Unknown;
  const std::size_t n = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  return SniffWorkbook(head, n);
}

bool ReadFirstSheet(const std::filesystem::path& file, Sheet& sheet, std::string& error,
                    const Limits& limits) {
  sheet = {};
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) {
    error = "Cannot open " + file.string() + ": " + std::strerror(errno);
    return false;
  }
  std::string bytes;
  char buf[1 << 16];
  std::size_t n = 0;
  bool tooLarge = false;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    if (bytes.size() + n > limits.maxUnpackedBytes) {
      tooLarge = true;
      break;
    }
    bytes.append(buf, n);
  }
  const bool readError = std::ferror(f) != 0;
  std::fclose(f);
  if (readError) {
    error = "Cannot read " + file.string();
    return false;
  }
  switch (SniffWorkbook(bytes.data(), bytes.size())) {
    case WorkbookKind::Xlsx:
      if (tooLarge) {
        error = "The workbook is larger than can be imported";
        return false;
      }
      return ReadXlsx(bytes.data(), bytes.size(), sheet, error, limits);
    case WorkbookKind::Xls:
      bytes.clear();
      if (ReadXls(file, sheet, error, limits)) return true;
      sheet = {};
      return false;
    case WorkbookKind::Unknown:
      break;
  }
  error = "The file is not an Excel workbook (.xlsx or .xls)";
  return false;
}

}  // namespace fw::sheets
