// The reader chosen by the file's first bytes.
#include "fenwix/sheets/workbook.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A pipe or a device is no workbook, and is never waited on.
WorkbookKind SniffWorkbook(const std::filesystem::path& file) {
  unsigned char head[sizeof kCompoundHead] = {};
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return WorkbookKind::Unknown;
  struct stat st {};
  ssize_t n = -1;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) n = ::pread(fd, head, sizeof head, 0);
  ::close(fd);
  return n > 0 ? SniffWorkbook(head, static_cast<std::size_t>(n)) : WorkbookKind::Unknown;
}

// The file is opened and read only in the child: a file that never opens or never ends
// (a pipe, a hung network mount) holds up the child, never the program.
bool ReadFirstSheet(const std::filesystem::path& file, Sheet& sheet, std::string& error,
                    const Limits& limits) {
  return ReadInChild(file, sheet, error, limits);
}

}  // namespace fw::sheets
