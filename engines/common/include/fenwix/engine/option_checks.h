// Range checks that an engine applies when it decodes the options it uses (and only
// those, so one analysis's odd value never stops another's run). A value out of range
// records error 199 ("Error reading Fenwix options file", context 0) once, and the
// decoder still hands back an in-range value, so nothing can index past an array
// before the engine sees the error and stops.
#pragma once

#include <cstdint>

#include "fenwix/engine/error.h"

namespace fw::eng {

inline constexpr int kErrOptionRange = 199;

class OptionDecoder {
 public:
  explicit OptionDecoder(EngineError& err) : err_(err) {}

  // A choice as the program writes it (one-based, 1..count) lowered to the engine's
  // zero-based code 0..count-1.
  int choice(std::int32_t oneBased, int count);
  // A flag written as 1 (off) or 2 (on).
  bool flag(std::int32_t oneBased);
  // A size, index or count that must lie in lo..hi.
  int inRange(std::int32_t value, std::int32_t lo, std::int32_t hi);
  // A real that must be finite and lie in lo..hi.
  float inRange(float value, float lo, float hi);

  bool ok() const { return !failed_; }

 private:
  void refuse();
  EngineError& err_;
  bool failed_ = false;
};

}  // namespace fw::eng
