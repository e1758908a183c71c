// The reader of workbook.cpp: the file opened, sniffed and read in a child process
// (xls_read.cpp), an .xls workbook by libfreexl there, an .xlsx workbook sent back whole.
#pragma once

#include <filesystem>
#include <string>

#include "fenwix/sheets/workbook.h"

namespace fw::sheets {

// How the child opens the file, open(2)'s arguments; a test puts in one that never
// returns, as an open on a hung network mount does.
using OpenFile = int (*)(const char* path, int flags);
int OpenWithSystem(const char* path, int flags);

bool ReadInChild(const std::filesystem::path& file, Sheet& sheet, std::string& error,
                 const Limits& limits, OpenFile openFile = OpenWithSystem);

}  // namespace fw::sheets
