// The size check made before an engine allocates its arrays: refuses a matrix of
// n rows and p columns whose largest array would exceed 536848900 (23170 squared)
// elements. Products are formed in 64 bits, so no count can overflow them.
#pragma once

#include <cstdint>
#include <string>

#include "fenwix/engine/errmsg.h"

namespace fw::eng {

inline constexpr std::int64_t kMaxArrayElements = 536848900;  // 23170 * 23170
inline constexpr std::int64_t kMaxSquareSide = 23170;

// The largest array an engine allocates from n rows and p columns.
enum SizeMode : int {
  SIZE_DATA = 1,       // n by p: refused when n*p is too large
  SIZE_ROWSQUARE = 2,  // n by n, also refused when n*p is too large
  SIZE_COLSQUARE = 3,  // p by p, also refused when n*p is too large
  SIZE_ROWHALF = 4,    // n(n-1)/2 distances among the rows
  SIZE_VECTOR = 5,     // n values
};

// True when the arrays of `mode` fit the limit.
bool sizeFits(std::int64_t n, std::int64_t p, int mode);

// The line that names the counts and the limit of a matrix that sizeFits refuses.
std::string sizeRefusal(std::int64_t n, std::int64_t p, int mode);

// CHKSIZE: 0 when the matrix fits; otherwise 9, after reporting code 9 with
// context 0 and the sizeRefusal line through the error reporter and marking `err` as reported (the
// frame then ends the run without a second report).
int CHKSIZE(std::int64_t n, std::int64_t p, int mode, EngineError& err,
            ErrorTable table = ErrorTable::Full);

}  // namespace fw::eng
