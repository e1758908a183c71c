// Range checks of decoded options (see option_checks.h).
#include "fenwix/engine/option_checks.h"

#include <cmath>
#include <limits>
#include <string>

#include "fenwix/options/layout.h"
#include "fenwix/options/ranges.h"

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

namespace {

// What the program's settings hold of a choice written one or four higher (the user's
// numbers, as fenwix-run takes them): the offset of the record's form.
int choiceOffset(const opt::Record& rec) {
  switch (rec.form) {
    case opt::Form::ValuePlus1:
      return 1;
    case opt::Form::ValuePlus4:
      return 4;
    default:
      return 0;
  }
}

}  // namespace

void OptionDecoder::refuse(const void* field, double value, opt::Range range) {
  if (!failed_ && !err_) {
    const int item = opt_ ? optionItemAt(*opt_, field) : 0;
    if (item > 0) {
      err_.set(kErrReadOptions, 0, item);
      // The option by its key, the value and the range, in the numbers the settings hold.
      if (const opt::Record* rec = opt::recordByItem(item)) {
        const int offset = choiceOffset(*rec);
        range.lo -= offset;
        range.hi -= offset;
        err_.detail =
            "The option " +
            opt::outOfRange(rec->key, opt::numberText(value - offset, range.number), range) + ".";
      }
    } else {
      err_.set(kErrOptionRange, 0);
    }
  }
  failed_ = true;
}

int OptionDecoder::choice(const std::int32_t& oneBased, int count) {
  return inRange(oneBased, 1, count) - 1;
}

bool OptionDecoder::flag(const std::int32_t& oneBased) { return choice(oneBased, 2) == 1; }

int OptionDecoder::inRange(const std::int32_t& value, std::int32_t lo, std::int32_t hi) {
  if (value >= lo && value <= hi) return value;
  refuse(&value, value, {0, opt::Number::Whole, double(lo), double(hi)});
  return lo;
}

float OptionDecoder::inRange(const float& value, float lo, float hi) {
  if (std::isfinite(value) && value >= lo && value <= hi) return value;
  refuse(&value, value, {0, opt::Number::Real, lo, hi});
  return lo;
}

float OptionDecoder::positive(const float& value, float fallback) {
  if (std::isfinite(value) && value > 0.0f) return value;
  refuse(&value, value, {0, opt::Number::Real, 0.0, std::numeric_limits<double>::infinity(), true});
  return fallback;
}

const opt::Range* OptionDecoder::rangeAt(const void* field) const {
  const int item = opt_ ? optionItemAt(*opt_, field) : 0;
  const opt::Record* rec = item > 0 ? opt::recordByItem(item) : nullptr;
  return rec ? opt::rangeOfRecord(rec->record) : nullptr;
}

int OptionDecoder::ranged(const std::int32_t& value) {
  const opt::Range* r = rangeAt(&value);
  if (!r) return value;
  return inRange(value, static_cast<std::int32_t>(r->lo), static_cast<std::int32_t>(r->hi));
}

float OptionDecoder::ranged(const float& value) {
  const opt::Range* r = rangeAt(&value);
  if (!r) return value;
  const auto lo = static_cast<float>(r->lo), hi = static_cast<float>(r->hi);
  if (std::isfinite(value) && (r->aboveLo ? value > lo : value >= lo) && value <= hi) return value;
  refuse(&value, value, *r);
  return r->aboveLo ? hi : lo;
}

}  // namespace fw::eng
