// Range checks of decoded options (see option_checks.h).
#include "fenwix/engine/option_checks.h"

#include <cmath>

namespace fw::eng {

void OptionDecoder::refuse() {
  if (!failed_ && !err_) err_.set(kErrOptionRange, 0);
  failed_ = true;
}

int OptionDecoder::choice(std::int32_t oneBased, int count) {
  return inRange(oneBased, 1, count) - 1;
}

bool OptionDecoder::flag(std::int32_t oneBased) { return choice(oneBased, 2) == 1; }

int OptionDecoder::inRange(std::int32_t value, std::int32_t lo, std::int32_t hi) {
  if (value >= lo && value <= hi) return value;
  refuse();
  return lo;
}

float OptionDecoder::inRange(float value, float lo, float hi) {
  if (std::isfinite(value) && value >= lo && value <= hi) return value;
  refuse();
  return lo;
}

}  // namespace fw::eng
