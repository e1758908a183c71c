// The old matrix format: a fixed-column text file that carries the format text of
// its own rows. Block 1: count (I3) and row label (A8); count and column label;
// the row format (68 columns); a spare format line; the rows, each read through
// the row format as its name and its values; one column name per line (A8).
// An optional block 2 follows with three head lines (no spare line), the type
// letters 80 to a line, rows of values only, and its column names.
// Row formats are read by the shared edit-descriptor reader, never by the C library.
#pragma once

#include <string>

#include "fenwix/datamod/unwritable.h"
#include "fenwix/engine/error.h"
#include "fenwix/engine/matrix.h"
#include "fenwix/engine/progress.h"
#include "fenwix/formats/fields.h"
#include "fenwix/formats/format.h"

namespace fw::datamod {

inline constexpr int kOldMaxCount = 999;  // counts sit in three columns
inline constexpr std::size_t kOldFormatColumns = 68;

// Block 1 into `m` (every column of type "Q"). Returns 0 or the code with its
// context (1) and row in `err`: 6 a head line missing or its count not a number,
// or a row format that cannot be read; 5 too few rows or columns; 3 with the row
// number a row that cannot be read (its end of file included); 7 the column names;
// 50 cancelled through the gauge.
int readOldFirst(fw::eng::LineReader& in, fw::eng::Matrix& m, fw::eng::ProgressSink& progress,
                 int& lastPos, fw::eng::EngineError& err);

enum class SecondBlock {
  None,      // the file ends after block 1 (blank lines only)
  Read,      // `second` holds block 2, its row names chosen from block 1
  Unusable,  // block 2 matches neither count of block 1, or holds no cells: `why` says so
};

// Block 2 after block 1 (`first`). Errors as block 1 with context 2: 6 its head
// or type lines, 2 an end of file within its rows or names, 3 a row that cannot be
// read (with its number), 7 the names.
SecondBlock readOldSecond(fw::eng::LineReader& in, const fw::eng::Matrix& first,
                          fw::eng::Matrix& second, fw::eng::ProgressSink& progress, int& lastPos,
                          std::string& why, fw::eng::EngineError& err);

// True when another non-blank line follows (a second block that will not be read).
bool moreOldData(fw::eng::LineReader& in);

// The field the writer gives each value as the worksheet holds it (Matrix::held): the
// narrowest Fw.3 of 8 columns or more that writes every value of the matrix with a blank
// before it and gives it back (fw::eng::givesBack: a single as that single, any other value
// as its double), or, where no field of at most 17 columns does (a value with more
// decimals, or beyond the fixed form's reach), E17.9 where its nine significant digits give
// back every value (every single's do), else E26.17, whose seventeen give back every double
// (2147483647, 0.1 + 0.2), a blank before the widest.
struct OldValueField {
  char kind = 'F';  // 'F' or 'E'
  int width = 8;
  int decimals = 3;
  std::string text() const;  // "F8.3", "E17.9"
};
OldValueField oldValueField(const fw::eng::Matrix& m);

// The row format the writer puts on line 3 for `lines` value lines per row:
// "(A8,  (/10F8.3))" with the count in columns 5-6 (wider only when it needs
// three digits) and the value field `field`, padded with blanks to 68 columns.
std::string oldRowFormat(int lines, const OldValueField& field = {});

// Writes block 1 (counts at most 999, checked by the caller), every value through the
// field oldValueField chooses. Returns false when the user cancelled or a value is not
// finite (`bad` names the first).
bool writeOld(const fw::eng::Matrix& m, fw::eng::TextOut& out, fw::eng::ProgressSink& progress,
              int& lastPos, Unwritable& bad);

}  // namespace fw::datamod
