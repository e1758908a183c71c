// Range checks of decoded options (see option_checks.h).
#include "fenwix/engine/option_checks.h"

#include <cmath>

#include "fenwix/options/layout.h"

namespace fw::eng {

int optionItemAt(const Options& opt, const void* field) {
  for (const opt::Record& rec : opt::kLayout) {
    const OptionRef ref = OptionOfRecord(opt, rec.record);
    const bool here = field == ref.integer || field == ref.real || field == ref.text ||
                      (ref.seeds && (field == &(*ref.seeds)[0] || field == &(*ref.seeds)[1])) ||
                      (ref.cutLevels && field >= ref.cutLevels->data() &&
                       field < ref.cutLevels->data() + ref.cutLevels->size());
    if (field != nullptr && here) return rec.item;
  }
  return 0;
}

void OptionDecoder::refuse(const void* field) {
  if (!failed_ && !err_) {
    const int item = opt_ ? optionItemAt(*opt_, field) : 0;
    if (item > 0)
      err_.set(kErrReadOptions, 0, item);
    else
      err_.set(kErrOptionRange, 0);
  }
  failed_ = true;
}

int OptionDecoder::choice(const std::int32_t& oneBased, int count) {
  return inRange(oneBased, 1, count) - 1;
}

bool OptionDecoder::flag(const std::int32_t& oneBased) { return choice(oneBased, 2) == 1; }

int OptionDecoder::inRange(const std::int32_t& value, std::int32_t lo, std::int32_t hi) {
  if (value >= lo && value <= hi) return value;
  refuse(&value);
  return lo;
}

float OptionDecoder::inRange(const float& value, float lo, float hi) {
  if (std::isfinite(value) && value >= lo && value <= hi) return value;
  refuse(&value);
  return lo;
}

float OptionDecoder::positive(const float& value, float fallback) {
  if (std::isfinite(value) && value > 0.0f) return value;
  refuse(&value);
  return fallback;
}

}  // namespace fw::eng
