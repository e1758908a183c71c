// Fuzz target: one input is one .xls workbook, read the way the program reads it (the
// library in a child process, the cells back through a pipe) and written as a worksheet.
#include <cstdint>
#include <string>

#include "fenwix/sheets/matrix_sheet.h"
#include "fenwix/sheets/workbook.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fwfuzz::scratchDir(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Only compound documents take the .xls path; the rest is the .xlsx target's.
  if (fw::sheets::SniffWorkbook(data, size) != fw::sheets::WorkbookKind::Xls) return 0;
  fw::sheets::Limits limits;
  limits.maxCells = 1u << 14;
  limits.childStderr = true;
  limits.childFault = fwfuzz::childFault;
  fw::sheets::Sheet sheet;
  std::string error;
  if (!fw::sheets::ReadFirstSheet(fwfuzz::inputFile("input.xls", data, size), sheet, error, limits))
    return 0;
  fw::sheets::SheetToWorksheet(sheet, fwfuzz::scratchDir() / "TEMP.WK1", error);
  return 0;
}
