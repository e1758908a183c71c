// The engines' worksheet reader in two passes over one open file. READ1 reads the
// definition lines (counts and entity labels) so that the engine can check the
// size and allocate; READ24 continues where READ1 stopped and fills types, names
// and values. Both trace into READTMP.LOG, which is kept only when a pass fails,
// and return their code in `err.code` (row in `err.row`); neither reports it: the
// engine's main routine adds the matrix's context and reports once.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "fenwix/engine/error.h"
#include "fenwix/engine/matrix.h"
#include "fenwix/engine/progress.h"
#include "fenwix/wk1/codec.h"

namespace fw::eng {

// Codes the two passes return (messages in the error reporter's table).
enum WkReadCode : int {
  kWkOk = 0,
  kWkLabelForNumber = -1,  // a label among the values of a data row
  kWkNumberForLabel = -2,  // a number where a row name is expected
  kWkBlankRowName = -3,    // a blank row name, or rows announced but missing (either reading)
  kWkLogNotOpened = -6,    // the trace log cannot be opened
  kWkEndOfFile = 2,        // end of file before the definition lines are complete
  kWkDataReadError = 3,    // a record with an impossible length or one cut short
  kWkTooSmall = 5,         // fewer than 2 rows or 1 column announced
  kWkDefinitionLines = 6,  // a definition cell out of place or of the wrong kind
  kWkColumnNames = 7,      // a number in the names row, a missing column name, or more
                           // columns announced than the file can name
  kWkVariableTypes = 8,    // a type that is not Q, C or M, or a missing one
  kWkFormula = 19,         // a calculated cell
  kWkCancelled = 50,       // the user asked to stop
  // A data cell that cannot be computed with: the data row (not the worksheet row) in
  // `row`, the column's name in `name`.
  kWkTooLarge = 262,    // beyond single precision
  kWkNotANumber = 263,  // infinite or undefined
};

enum class Orientation : int { Transposed = 0, Straight = 1 };

// The open input worksheet (the engines' matrix unit), kept between the passes.
class WkInput {
 public:
  WkInput() = default;
  ~WkInput();
  WkInput(const WkInput&) = delete;
  WkInput& operator=(const WkInput&) = delete;

  bool open(const std::filesystem::path& path);  // false: cannot be opened
  bool close();                                  // false: the close failed
  bool isOpen() const { return file_ != nullptr; }
  wk1::RecordStream& stream() { return *stream_; }
  std::uint64_t size() const { return size_; }  // bytes of the file when it was opened
  // Where the second pass starts: the first cell below the definition lines that the first
  // pass went past (their records may come in any order), else where the first pass stopped.
  std::uint64_t resume = 0;
  bool resumeSet = false;
  // Where the first pass stopped: a definition cell the second pass meets from here on is one
  // the first pass already took, given twice.
  std::uint64_t definitionsEnd = 0;

 private:
  std::FILE* file_ = nullptr;
  std::uint64_t size_ = 0;
  std::unique_ptr<wk1::RecordStream> stream_;
};

// First pass: fills m.nrows, m.ncols (the sheet's counts), m.arows, m.acols from
// A1, A2, B1 and B2 wherever their records lie in the file, and
// refuses counts that the rest of the file is too short to hold (7 for columns,
// -3 with the first data row that cannot be there, the count quoted as its cell holds
// it), so that a damaged count never sizes the caller's arrays. A file too short to hold
// a value in every announced cell is read through once without its values (its memory
// that of the names and of the cells it holds) and refused here as READ24 would refuse it.
// err.row is set to 0 first; err.name to blank. Returns err.code.
int READ1(WkInput& in, Matrix& m, EngineError& err);

// Second pass into a matrix allocated by the caller. Straight: m.nrows data rows
// by m.ncols columns as on the sheet. Transposed: the caller has allocated
// m.nrows = the sheet's column count and m.ncols = its data-row count; the names
// row fills rowname, the names in column A fill colname. With a progress sink the
// gauge moves while data rows are read. A value that is not finite or lies beyond
// single precision is error 3 with its sheet row (its column in the trace log).
// Returns err.code; err.row is left as it was by errors that carry no row.
int READ24(WkInput& in, Matrix& m, Orientation orientation, ProgressSink* progress,
           EngineError& err);

}  // namespace fw::eng
