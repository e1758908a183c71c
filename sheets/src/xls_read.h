// The .xls reader of workbook.cpp: the first worksheet of a compound-document workbook,
// read by libfreexl in a child process (xls_read.cpp).
#pragma once

#include <filesystem>
#include <string>

#include "fenwix/sheets/workbook.h"

namespace fw::sheets {

bool ReadXls(const std::filesystem::path& file, Sheet& sheet, std::string& error,
             const Limits& limits);

}  // namespace fw::sheets
