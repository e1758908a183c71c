// Range checks of decoded options (see option_checks.h).
#include "fenwix/engine/option_checks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "fenwix/options/choices.h"
#include "fenwix/options/layout.h"
#include "fenwix/options/ranges.h"

namespace fw::eng {

// Finds the item by the address of the field, not by its value, so the pointer must lead into this
// same options record; a pointer to a copy gives 0. Either number of a seed pair, or one of the
// cut levels, leads to the item of the whole group.
int optionItemAt(const Options& opt, const void* field) {
  for (const opt::Record& rec : opt::kLayout) {
    const OptionRef ref = OptionOfRecord(opt, rec.record);
    const bool here = field == ref.integer || field == ref.real || field == ref.text ||
                      (ref.seeds && (field == &(*ref.seeds)[0] || field == &(*ref.seeds)[1])) ||
                      (ref.cutLevels && field >= ref.cutLevels->data() &&
                       field < ref.cutLevels->data() + ref.cutLevels->size());
    // A record sets only the pointer of its own type, so a null field would equal one of the unset
    // ones; the null test prevents that false match.
    if (field != nullptr && here) return rec.item;
  }
  return 0;
}

namespace {

// What the program's settings hold of a choice written one or four higher (the user's
// numbers, as fenwix-run takes them): the offset of the record's form.
int choiceOffset(const opt::Record& rec) {
  // Subtracting the offset from the engine's value gives the user's number: with ValuePlus4 an
  // engine value of 6 is shown as 2.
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

// Only the first refusal is described: an error already set stays as it is, while failed_ is set
// in either case. A field that cannot be traced to an item gets the general range error without
// detail.
void OptionDecoder::refuse(const void* field, double value, opt::Range range) {
  if (!failed_ && !err_) {
    const int item = opt_ ? optionItemAt(*opt_, field) : 0;
    if (item > 0) {
      err_.set(kErrReadOptions, 0, item);
      // The option by its key, the value and the range, in the numbers the settings hold.
      if (const opt::Record* rec = opt::recordByItem(item)) {
        const int offset = choiceOffset(*rec);
        // Value and range move by the same offset: 5 against 1 to 3 with offset 1 is reported as 4
        // against 0 to 2.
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

// Runs through the table of choices and stops at the first refusal, which is then in err. The
// substitutes that the decoder returns are dropped here; only its ok state counts. Choices of
// items after lastItem are passed over, as are those this engine does not read.
bool checkChoices(const Options& opt, std::string_view engine, int lastItem, EngineError& err) {
  OptionDecoder d(err, opt);
  for (const opt::Choice& c : opt::kChoices) {
    const opt::Record* rec = opt::recordByNumber(c.record);
    if (!rec || rec->item > lastItem || !opt::readBy(c, engine)) continue;
    const std::int32_t* value = OptionOfRecord(opt, c.record).integer;
    if (!value) continue;
    if (c.engineCount > 0) {
      // The values the engine takes beyond the dialog's, named with its own range.
      const int offset = choiceOffset(*rec);
      // Four engine values with offset 1 accept 1 to 4. The check must go round bounds, which
      // would narrow the range to the table's again.
      d.beyondTable(*value, offset, offset + c.engineCount - 1);
    } else if (opt::contiguous(c)) {
      d.ranged(*value);
    } else {
      // Choices with gaps need a test of membership, since a range would let the missing numbers
      // through.
      d.chosen(*value, c);
    }
    if (!d.ok()) return false;
  }
  return true;
}

// Keeps the same first-refusal rule as refuse, for a detail that is not worded as a range.
void OptionDecoder::refuseWith(const void* field, const std::string& detail) {
  if (!failed_ && !err_) {
    err_.set(kErrReadOptions, 0, opt_ ? optionItemAt(*opt_, field) : 0);
    err_.detail = detail;
  }
  failed_ = true;
}

int OptionDecoder::chosen(const std::int32_t& value, const opt::Choice& choice) {
  const opt::Record* rec = opt::recordByNumber(choice.record);
  const int offset = rec ? choiceOffset(*rec) : 0;
  // Widened before the subtraction, so that the lowest 32-bit value minus an offset cannot
  // overflow.
  if (opt::offers(choice, static_cast<long long>(value) - offset)) return value;
  refuseWith(&value, "The option " +
                         opt::notOffered(rec ? rec->key : "?",
                                         static_cast<long long>(value) - offset, choice) +
                         ".");
  // The first choice, put back into the engine's numbering, lets decoding go on; the refusal shows
  // only in the decoder's state.
  return choice.first + offset;
}

// Turns a number counted from 1 into one counted from 0: with a count of 3, the values 1 to 3
// become 0 to 2.
int OptionDecoder::choice(const std::int32_t& oneBased, int count) {
  return inRange(oneBased, 1, count) - 1;
}

// 1 reads as false and 2 as true.
bool OptionDecoder::flag(const std::int32_t& oneBased) { return choice(oneBased, 2) == 1; }

// Intersects the caller's range with the table's. The caller's stands alone when no options record
// was given, the field has no item or the table sets no limits for it.
opt::Range OptionDecoder::bounds(const void* field, opt::Range own) const {
  const int item = opt_ ? optionItemAt(*opt_, field) : 0;
  const opt::Record* rec = item > 0 ? opt::recordByItem(item) : nullptr;
  const std::optional<opt::Range> table =
      rec ? opt::limitsOfRecord(rec->record) : std::optional<opt::Range>();
  if (!table) return own;
  // The table's range (or choices) is in the numbers the settings hold; the value as the
  // engine has it.
  opt::Range b = *table;
  b.lo += choiceOffset(*rec);
  b.hi += choiceOffset(*rec);
  // The higher lower bound wins; at equal bounds the one that excludes its end is stricter. A
  // table from 0 and a caller asking for above 0 together refuse 0.
  if (own.lo > b.lo || (own.lo == b.lo && own.aboveLo)) {
    b.lo = own.lo;
    b.aboveLo = own.aboveLo;
  }
  b.hi = std::min(b.hi, own.hi);
  return b;
}

// The value is taken by reference because its address identifies the option; pass the member
// itself, as a local copy would lose the option's name in the error.
int OptionDecoder::inRange(const std::int32_t& value, std::int32_t lo, std::int32_t hi) {
  const opt::Range b = bounds(&value, {0, opt::Number::Whole, double(lo), double(hi)});
  if ((b.aboveLo ? value > b.lo : value >= b.lo) && value <= b.hi) return value;
  refuse(&value, value, b);
  // The substitute must lie in the range, so an excluded lower end gives way to the upper one.
  return static_cast<std::int32_t>(b.aboveLo ? b.hi : b.lo);
}

int OptionDecoder::beyondTable(const std::int32_t& value, std::int32_t lo, std::int32_t hi) {
  if (value >= lo && value <= hi) return value;
  refuse(&value, value, {0, opt::Number::Whole, double(lo), double(hi)});
  return lo;
}

float OptionDecoder::inRange(const float& value, float lo, float hi) {
  return within(value, bounds(&value, {0, opt::Number::Real, lo, hi}), lo);
}

float OptionDecoder::positive(const float& value, float fallback) {
  // An infinite upper end leaves any upper limit to the table.
  const double unbounded = std::numeric_limits<double>::infinity();
  return within(value, bounds(&value, {0, opt::Number::Real, 0.0, unbounded, true}), fallback);
}

float OptionDecoder::within(const float& value, const opt::Range& b, float fallback) {
  // Compared as the engine holds the value, a single.
  const auto lo = static_cast<float>(b.lo), hi = static_cast<float>(b.hi);
  // Infinity would pass the upper test when that end is itself infinite, as it can be from
  // positive, so finiteness is tested first.
  if (std::isfinite(value) && (b.aboveLo ? value > lo : value >= lo) && value <= hi) return value;
  refuse(&value, value, b);
  // A safe value in its stead: the engine's own, where it lies in the range.
  const bool fits = (b.aboveLo ? fallback > lo : fallback >= lo) && fallback <= hi;
  return fits ? fallback : b.aboveLo ? hi : lo;
}

// The limits of the type never narrow the table's range, so the table alone decides; without one,
// every value passes.
int OptionDecoder::ranged(const std::int32_t& value) {
  return inRange(value, std::numeric_limits<std::int32_t>::min(),
                 std::numeric_limits<std::int32_t>::max());
}

// As for whole numbers, but infinities and NaN are still refused by within.
float OptionDecoder::ranged(const float& value) {
  return inRange(value, -std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
}

}  // namespace fw::eng
