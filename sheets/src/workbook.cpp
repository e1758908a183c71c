// The reader chosen by the file's first bytes.
#include "fenwix/sheets/workbook.h"

#include <cstdio>
#include <cstring>

#include "xls_read.h"

namespace fw::sheets {
namespace {

constexpr unsigned char kZipHead[] = {'P', 'K', 3, 4};
constexpr unsigned char kCompoundHead[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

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
