// The program's buffered worksheet writer, shared by matrix saving, imports and
// the graph windows' score exports. Records come from the shared codec; the
// buffer is written out whenever fewer than 270 bytes stay free after a record,
// so one cell's record is never split across two writes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "fenwix/platform/files.h"

namespace fw::model {

class WkOut {
 public:
  static constexpr int kDefaultSize = 32764;  // every caller's buffer size
  static constexpr int kReserve = 269;        // room kept for the next record

  explicit WkOut(std::FILE* file = nullptr, int size = kDefaultSize);
  // Writes into a replacement of a file that the caller commits.
  explicit WkOut(platform::ReplaceFile& target, int size = kDefaultSize);

  std::FILE* WkOutFile;     // opened for writing by the caller
  std::string WkOutBuffer;  // bytes waiting to be written
  int WkOutSize;

  int WkOutFill() const { return static_cast<int>(WkOutBuffer.size()); }

  // Writes the buffer out once it is nearly full; false after an I/O error.
  bool FlushWk();
  // Writes whatever is buffered; false after an I/O error.
  bool FlushAll();

  bool WriteWkInteger(int row, int col, std::int16_t value);
  bool WriteWkNumber(int row, int col, double value);
  bool WriteWkLabel(int row, int col, std::string_view text);  // at most 255 characters
  bool WriteWkBof();  // version 0x0404, for a matrix created in the program
  bool WriteWkEof();
  // A record copied unchanged from another worksheet.
  bool WriteWkRecord(std::string_view bytes);

 private:
  bool failed_ = false;
  platform::ReplaceFile* target_ = nullptr;
};

}  // namespace fw::model
