// The program's buffered worksheet writer over the shared record codec.
#include "fenwix/model/wkwriter.h"

#include <cerrno>

#include "fenwix/wk1/codec.h"

namespace fw::model {

WkOut::WkOut(std::FILE* file, int size) : WkOutFile(file), WkOutSize(size) {
  WkOutBuffer.reserve(static_cast<std::size_t>(size));
}

// Delegates with a null FILE; setting target_ afterwards is what makes FlushAll take the
// ReplaceFile branch.
WkOut::WkOut(platform::ReplaceFile& target, int size) : WkOut(nullptr, size) { target_ = &target; }

// A failure sticks: later calls skip the write, still empty the buffer and return false, so
// nothing is written after a gap.
bool WkOut::FlushAll() {
  if (!WkOutBuffer.empty() && !failed_) {
    if (target_) {
      failed_ = !target_->write(WkOutBuffer) || !target_->flush();
    } else if (!WkOutFile || std::fwrite(WkOutBuffer.data(), 1, WkOutBuffer.size(), WkOutFile) !=
                                 WkOutBuffer.size()) {
      // errno is noted only after a short fwrite; with no file at all the flush just fails.
      if (WkOutFile) platform::NoteWriteError(errno);
      failed_ = true;
    }
  }
  WkOutBuffer.clear();
  return !failed_;
}

// Runs after each append, so kReserve is the headroom for the record just added. Below the
// threshold it still reports an earlier failure.
bool WkOut::FlushWk() {
  if (WkOutFill() < WkOutSize - kReserve) return !failed_;
  return FlushAll();
}

bool WkOut::WriteWkInteger(int row, int col, std::int16_t value) {
  wk1::appendInteger(WkOutBuffer, col, row, value);
  return FlushWk();
}

bool WkOut::WriteWkNumber(int row, int col, double value) {
  wk1::appendNumber(WkOutBuffer, col, row, value);
  return FlushWk();
}

bool WkOut::WriteWkLabel(int row, int col, std::string_view text) {
  wk1::appendLabel(WkOutBuffer, col, row, text.substr(0, 255));
  return FlushWk();
}

bool WkOut::WriteWkBof() {
  wk1::appendBof(WkOutBuffer, wk1::kVersionWks);
  return FlushWk();
}

// The EOF record may stay in the buffer, since FlushWk writes only past the threshold; FlushAll
// writes whatever is held.
bool WkOut::WriteWkEof() {
  wk1::appendEof(WkOutBuffer);
  return FlushWk();
}

bool WkOut::WriteWkRecord(std::string_view bytes) {
  // Ready-made bytes can be of any length, so room is made before the append as well as checked
  // after it.
  if (WkOutFill() + static_cast<int>(bytes.size()) > WkOutSize - kReserve && !FlushAll())
    return false;
  WkOutBuffer.append(bytes);
  return FlushWk();
}

}  // namespace fw::model
