// The error quadruple through which every engine routine returns a failure: an
// error code (0 for none), a context code chosen by the engine's main routine, a
// row, column or item number (0 for none) and an 8-character name. The error
// reporter turns it into the error file; `reported` marks routines that already
// wrote the error file themselves, so the frame never reports twice.
#pragma once

#include <string>

// The error codes, one constant each (kErrCancelled, ...), from the list errors.def,
// which holds their messages too. They are fw::eng's, and seen unqualified from every
// namespace of fw, where the engines' code stands.
#define FW_ERROR_OLDER(code, tables, message)
namespace fw::eng {
#define FW_ERROR(code, name, lacking, message) inline constexpr int kErr##name = code;
#include "fenwix/formats/errors.def"
#undef FW_ERROR
}  // namespace fw::eng
namespace fw {
#define FW_ERROR(code, name, lacking, message) using eng::kErr##name;
#include "fenwix/formats/errors.def"
#undef FW_ERROR
}  // namespace fw
#undef FW_ERROR_OLDER

namespace fw::eng {

struct EngineError {
  int code = 0;
  int context = 0;
  int row = 0;
  std::string name;  // blank unless a name is to be printed; padded to 8 when written
  // Lines after the message, as they are: what the quadruple cannot say, such as the
  // path of a file that could not be written and why ("the disk is full").
  std::string detail;
  bool reported = false;  // the error file has already been written for this failure
  // The error file holds the context line and the detail lines, not the code's message
  // (the code only marks the failure, as a graph file that could not be written).
  bool contextOnly = false;
  // The routine failed writing a file of its own (the reader's trace log on a full disk), not
  // reading its input: the caller's context ("Error reading main matrix.") is not printed.
  bool ownWrite = false;

  explicit operator bool() const { return code != 0; }
  void set(int c, int ctx = 0, int r = 0, std::string n = {}) {
    code = c;
    context = ctx;
    row = r;
    name = std::move(n);
    detail.clear();
    contextOnly = false;
    ownWrite = false;
  }
  void clear() { *this = EngineError{}; }
};

}  // namespace fw::eng
