// The ranges of the options typed as numbers: one line per option whose range is fixed (a
// range that hangs on the data, as a group level below the number of rows, stays with its
// dialog). The setup dialogs' checks take their bounds from here, fenwix-run refuses a value
// given outside them before anything runs, and an engine that meets one in the options file
// names the option and this range.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "fenwix/options/layout.h"

namespace fw::opt {

enum class Number : std::uint8_t {
  Whole = 0,  // decimal digits with an optional sign
  Real = 1,   // a decimal number, "." the point
};

struct Range {
  int record = 0;  // the options record (every value line of it is checked)
  Number number = Number::Whole;
  double lo = 0.0;
  double hi = 0.0;
  bool aboveLo = false;     // lo itself is refused: the value must exceed it
  bool allowBlank = false;  // an empty value line passes
};

namespace detail {

// The record of a key that one record alone has (a shared key fails to compile where it is
// looked up in a constant expression).
constexpr int recordOfKey(std::string_view key) {
  int found = 0;
  for (const Record& r : kLayout)
    if (r.key == key) {
      if (found != 0) throw "the key names two records: give the record number";
      found = r.record;
    }
  if (found == 0) throw "no options record has this key";
  return found;
}

constexpr Range whole(std::string_view key, double lo, double hi) {
  return {recordOfKey(key), Number::Whole, lo, hi};
}
constexpr Range real(std::string_view key, double lo, double hi, bool aboveLo = false,
                     bool allowBlank = false) {
  return {recordOfKey(key), Number::Real, lo, hi, aboveLo, allowBlank};
}

}  // namespace detail

inline constexpr int kNmsAxesRecord = 60;    // the first of the two "Axes" records
inline constexpr int kBcordAxesRecord = 91;  // the second
inline constexpr int kSeedLo = 1, kSeedHi = 9999;
inline constexpr int kRunsLo = 1, kRunsHi = 15999;
inline constexpr double kLargestLognormalConstant = 2147483648.0;

inline constexpr Range kRanges[] = {
    // DCA
    detail::real("DcaThreshold", 0, 1),
    detail::whole("DcaSegments", 14, 50),
    // TWINSPAN
    detail::whole("Indicators", 1, 15),
    detail::whole("Divisions", 1, 14),
    detail::whole("GroupSize", 2, 100),
    detail::whole("Species", 1, 9999),
    {detail::recordOfKey("NineUserCutLevels"), Number::Real, 0, 1000000, false, true},
    // Bray-Curtis ordination
    {kBcordAxesRecord, Number::Whole, 1, 9},
    detail::whole("ListResidual", 0, 9),
    // Cluster analysis
    detail::real("ClustrBetaValue", -1, 0.999999),
    // NMS and NMS scores
    {kNmsAxesRecord, Number::Whole, 1, 6},
    detail::whole("MaxIterations", 1, 500),
    detail::real("StepLength", 0, 5, true),
    detail::whole("NMSRealRuns", 1, 9999),
    detail::real("NMSStable", 0, 99),
    detail::whole("NMSLastN", 2, 999),
    detail::real("Limit", 0, 50),
    detail::real("UserFlag", 1, 100),
    // Randomization tests: runs and the user's seed
    detail::whole("NmsRandomizationRuns", kRunsLo, kRunsHi),
    detail::whole("PcaRandomizationRuns", kRunsLo, kRunsHi),
    detail::whole("CcaRandomizationRuns", kRunsLo, kRunsHi),
    detail::whole("IndicatorRandomizationRuns", kRunsLo, kRunsHi),
    detail::whole("MantelRandomizationRuns", kRunsLo, kRunsHi),
    detail::whole("PerMANOVARandomizationRuns", kRunsLo, kRunsHi),
    detail::whole("NMSRandomSeeds", kSeedLo, kSeedHi),
    detail::whole("PcaRandomSeeds", kSeedLo, kSeedHi),
    detail::whole("CcaRandomSeeds", kSeedLo, kSeedHi),
    detail::whole("IndicatorRandomSeeds", kSeedLo, kSeedHi),
    detail::whole("MantelRandomSeeds", kSeedLo, kSeedHi),
    detail::whole("PerMANOVARandomSeeds", kSeedLo, kSeedHi),
    // Transformations
    detail::real("PowerPValue", 0, 9),
    detail::real("RelPValue", 0.0001, 9),
    detail::real("Constant", -100000, 100000),
    // Outliers
    detail::real("Cutoff", 0.001, 100),
    // Compact data and tree data
    detail::real("QuadratSize", 0.000001, 10'000'000),
    detail::real("TreeCutOff", 0, 10'000),
    // Distributions
    detail::whole("CurveSteps", 10, 999),
    detail::real("LognormalConstant", 0, kLargestLognormalConstant),
    detail::real("FixedPercent", 0, 100, false, true),
};

// The range of a record, nullptr when its range is not fixed (or it is no number).
constexpr const Range* rangeOfRecord(int record) {
  for (const Range& r : kRanges)
    if (r.record == record) return &r;
  return nullptr;
}

// The range of a key that one record alone has; a constant expression fails to compile on a
// key without a range, so that a dialog's field cannot lose its bounds.
constexpr const Range& rangeOf(std::string_view key) {
  const Range* r = rangeOfRecord(detail::recordOfKey(key));
  if (!r) throw "this option has no fixed range";
  return *r;
}

// What the range allows, as a message says it: "a whole number from 14 to 50", "a number
// from 0 to 1", "a number above 0 up to 5", "a number above 0" (no upper bound), with
// ", or blank" where blank passes.
std::string rangeText(const Range& range);

// Whether a value line is one the range allows (as the setup dialog reads it: blanks around
// it passed over, "." the point).
bool inRange(const Range& range, std::string_view value);

// A whole number as the setup dialogs read one: blanks around it passed over, an optional sign
// ("+2", " 1" and "1 " are 2, 1 and 1); nullopt for anything else. Every option typed as a
// whole number, offered as a choice or sent by the commands is read so.
std::optional<long long> wholeValue(std::string_view value);

// The refusal of a value outside its option's range: `"DcaSegments" is 10, outside its
// range: a whole number from 14 to 50`.
std::string outOfRange(std::string_view key, std::string_view value, const Range& range);

// The value of a number as a message shows it: the shortest text that reads back the same
// (for a real as the engines hold it, a single).
std::string numberText(double value);
std::string numberText(double value, Number number);

}  // namespace fw::opt
