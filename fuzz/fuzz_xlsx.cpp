// Fuzz target: one input is one workbook file. The first sheet is read with small
// limits (a larger sheet only costs time here) and written as a worksheet.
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
  fw::sheets::Limits limits;
  limits.maxUnpackedBytes = 4u << 20;
  limits.maxCells = 1u << 14;
  fw::sheets::Sheet sheet;
  std::string error;
  if (!fw::sheets::ReadXlsx(data, size, sheet, error, limits)) return 0;
  fw::sheets::SheetToWorksheet(sheet, fwfuzz::scratchDir() / "TEMP.WK1", error);
  return 0;
}
