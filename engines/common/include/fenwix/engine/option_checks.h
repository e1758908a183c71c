// Range checks that an engine applies when it decodes the options it uses (and only
// those, so one analysis's odd value never stops another's run). The first value out
// of range is recorded once: as error 15 ("Error reading Fenwix options file." with
// the item, and a line naming the option by its key, the value and the range allowed)
// when the decoder knows the options record the value lies in, and as error 199 ("Error
// reading Fenwix options file", context 0) for a value from elsewhere. The decoder still hands back
// an in-range value, so nothing can index past an array before the engine sees the error and stops.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "fenwix/engine/error.h"
#include "fenwix/engine/options.h"
#include "fenwix/options/choices.h"
#include "fenwix/options/ranges.h"

namespace fw::eng {

class OptionDecoder {
 public:
  explicit OptionDecoder(EngineError& err) : err_(err) {}
  // Values read from `opt` itself are reported with their item number.
  OptionDecoder(EngineError& err, const Options& opt) : err_(err), opt_(&opt) {}

  // A choice as the program writes it (one-based, 1..count) lowered to the engine's
  // zero-based code 0..count-1.
  int choice(const std::int32_t& oneBased, int count);
  // A flag written as 1 (off) or 2 (on).
  bool flag(const std::int32_t& oneBased);
  // A size, index or count that must lie in lo..hi. A value of `opt` whose option has a fixed
  // range (fenwix/options/ranges.h) must lie in that range too, and a refusal names the range
  // it must lie in: the table's, where the engine's own bounds are no narrower.
  int inRange(const std::int32_t& value, std::int32_t lo, std::int32_t hi);
  // A count that the engine takes beyond its option's fixed range (the randomized runs that an
  // options file written elsewhere asks for): held to lo..hi alone, and named with that range.
  int beyondTable(const std::int32_t& value, std::int32_t lo, std::int32_t hi);
  // A real that must be finite and lie in lo..hi (and in its option's range).
  float inRange(const float& value, float lo, float hi);
  // A real that must be finite and above 0 (a step or a scale), and in its option's range;
  // `fallback` otherwise.
  float positive(const float& value, float fallback);
  // A value of `opt` in the range its setup dialog allows (fenwix/options/ranges.h), the one
  // fact the dialogs, fenwix-run and the engines share; a value without a fixed range passes.
  int ranged(const std::int32_t& value);
  float ranged(const float& value);
  // A value of `opt` that must be one the choice offers (fenwix/options/choices.h); the first
  // value offered otherwise.
  int chosen(const std::int32_t& value, const opt::Choice& choice);

  bool ok() const { return !failed_; }

 private:
  void refuse(const void* field, double value, opt::Range range);
  // Records the refusal with `detail` as its line, once.
  void refuseWith(const void* field, const std::string& detail);
  // The range a value at `field` is held to: `own`, within its option's fixed range.
  opt::Range bounds(const void* field, opt::Range own) const;
  float within(const float& value, const opt::Range& bounds, float fallback);
  EngineError& err_;
  const Options* opt_ = nullptr;
  bool failed_ = false;
};

// The choices of the options that `engine` reads (fenwix/options/choices.h) among the records
// up to `lastItem`: the first value outside what its dialog offers is refused as error 15 with
// its item and a line naming the option, the value and the choices. False on a refusal.
bool checkChoices(const Options& opt, std::string_view engine, int lastItem, EngineError& err);

// The item number of the options variable at `field` inside `opt`, 0 when `field` is
// not one of the variables read from the options file.
int optionItemAt(const Options& opt, const void* field);

}  // namespace fw::eng
