// The engines' worksheet writer. WRITEWK1 writes a whole matrix (as stored or
// transposed, with the four header rows or without) to an output the caller has
// opened, closes it and reports its own failure to the error file (context 0):
// -9 a write failed or the sheet would not fit the worksheet's coordinates,
// -7 the close failed, 50 the user cancelled. The cell writers WK1LABEL, WK1NAME
// and WK1NUM append one record each.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "fenwix/engine/error.h"
#include "fenwix/engine/matrix.h"
#include "fenwix/engine/progress.h"
#include "fenwix/engine/wkread.h"
#include "fenwix/platform/files.h"

namespace fw::eng {

enum WkWriteCode : int {
  kWkWriteFailed = -9,  // "Error writing spreadsheet file."
  kWkCloseFailed = -7,  // "Error closing file."
  kWkWriteCancelled = 50,
};

// An output worksheet opened for binary writing (an existing file is rewritten),
// written through a buffer. A failed write is remembered and seen at close.
// A worksheet opened with openReplacing() is written as a replacement: close() puts
// it in place only when every write succeeded, and discard() or a failure leaves the
// old file as it was. A symbolic link at a working-file name (workfiles.h) is replaced,
// never written through; open() always does so, since it serves working files only.
class WkOutput {
 public:
  WkOutput() = default;
  ~WkOutput();
  WkOutput(const WkOutput&) = delete;
  WkOutput& operator=(const WkOutput&) = delete;

  bool open(const std::filesystem::path& path);  // false: cannot be created
  bool openReplacing(const std::filesystem::path& path);
  bool isOpen() const { return file_ != nullptr || replace_.isOpen(); }
  std::string& buffer() { return buf_; }  // records are appended here
  bool flushIfFull();                     // writes the buffer out when it is large
  bool flush();                           // false when a write failed
  bool close();                           // flushes; false when the write or close failed
  // After a failure or a cancel: a replacement is dropped, a plain file keeps what
  // was written before.
  void discard();
  bool failed() const { return failed_; }
  // Why a replacement could not be opened, written or put in place (empty otherwise).
  const platform::WriteFailure& failure() const { return replace_.failure(); }

 private:
  std::FILE* file_ = nullptr;
  platform::ReplaceFile replace_;
  std::string buf_;
  bool failed_ = false;
};

// Cell writers; each returns 0 or -9 (also set in `ierr`).
int WK1LABEL(WkOutput& out, char type, int col, int row, int& ierr);
// Stores the left-adjusted 8-character form back into `name`.
int WK1NAME(WkOutput& out, std::string& name, int col, int row, int& ierr);
int WK1NUM(WkOutput& out, float value, int col, int row, int& ierr);

// Whether the writer refuses rows, or columns, that are one name to the analyses
// (fw::text::sameShortName): every run does; a sheet as another program may have made it
// (a test's fixture of a user's file) is written as given.
enum class SameNames { Refused, AsGiven };

// Writes the matrix, closes `out` (discards it after a failure) and reports a failure itself
// through ERRMSG into the error file of the current folder (err.reported set). `lastPos` is the
// run's last gauge position. Names in `m` come back left-adjusted. Two rows or two columns of
// one name are refused (110, naming both places) before any byte is written.
int WRITEWK1(WkOutput& out, Matrix& m, Orientation orientation, bool headerRows,
             ProgressSink& progress, int& lastPos, EngineError& err,
             SameNames sameNames = SameNames::Refused);

}  // namespace fw::eng
