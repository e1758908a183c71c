// Range checks of decoded options: in-range values pass through, the first value out
// of range sets error 15 with its item (199 for a value from outside the options
// record), and the decoder never hands back an index outside the range.
#include "fenwix/engine/option_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using fw::eng::EngineError;
using fw::eng::OptionDecoder;

// Choices and flags arrive as one-based numbers. choice() gives back a zero-based index, so 1
// becomes 0 and 8 of 8 becomes 7, while flag() reads 1 as false and 2 as true.
TEST(OptionDecoder, ChoicesAndFlags) {
  EngineError err;
  OptionDecoder d(err);
  EXPECT_EQ(d.choice(1, 8), 0);
  EXPECT_EQ(d.choice(8, 8), 7);
  EXPECT_FALSE(d.flag(1));
  EXPECT_TRUE(d.flag(2));
  // The bounds belong to the range: 6 passes in 1 to 6.
  EXPECT_EQ(d.inRange(6, 1, 6), 6);
  EXPECT_FLOAT_EQ(d.inRange(0.2f, 0.0f, 1.0f), 0.2f);
  EXPECT_TRUE(d.ok());
  EXPECT_EQ(err.code, 0);
}

TEST(OptionDecoder, OutOfRangeGives199AndASafeValue) {
  struct Case {
    const char* name;
    // Lambdas without captures convert to plain function pointers, so a case can carry its own
    // call. Flags and reals are cast to int to share this one return type.
    int (*decode)(OptionDecoder&);
    // What the decoder must return for the refused value: index 0 for a choice, false for a flag,
    // the lower bound for inRange, so 0 axes in 1 to 6 give 1.
    int safe;
  };
  const Case cases[] = {
      {"choice 0", [](OptionDecoder& d) { return d.choice(0, 8); }, 0},
      {"choice beyond", [](OptionDecoder& d) { return d.choice(9, 8); }, 0},
      {"flag 3", [](OptionDecoder& d) { return static_cast<int>(d.flag(3)); }, 0},
      {"axes 0", [](OptionDecoder& d) { return d.inRange(0, 1, 6); }, 1},
      {"huge count",
       [](OptionDecoder& d) {
         return d.inRange(std::numeric_limits<std::int32_t>::max(), 1, 9999);
       },
       1},
      {"nan real",
       [](OptionDecoder& d) {
         // NaN compares false with both bounds, so a check written as below-low or above-high
         // would let it through. It must be refused like a number out of range and come back as 0.
         return static_cast<int>(d.inRange(std::numeric_limits<float>::quiet_NaN(), 0.0f, 1.0f));
       },
       0},
  };
  for (const Case& c : cases) {
    // A fresh error for each case, because a decoder keeps an error that is already recorded and a
    // shared one would hide later results.
    EngineError err;
    OptionDecoder d(err);
    EXPECT_EQ(c.decode(d), c.safe) << c.name;
    EXPECT_FALSE(d.ok()) << c.name;
    EXPECT_EQ(err.code, 199) << c.name;
    EXPECT_EQ(err.context, 0) << c.name;
  }
}

TEST(OptionDecoder, KeepsTheFirstErrorAndAnEarlierOne) {
  EngineError err;
  OptionDecoder d(err);
  d.choice(0, 3);
  d.inRange(-4, 1, 2);
  EXPECT_EQ(err.code, 199);

  EngineError earlier;
  // The same three numbers the options reader leaves for an unreadable item 61. This decoder has
  // no options record and would set 199 itself, so a code still at 15 shows the earlier error was
  // kept.
  earlier.set(15, 6, 61);
  OptionDecoder d2(earlier);
  d2.choice(0, 3);
  EXPECT_EQ(earlier.code, 15) << "an error already recorded is not replaced";
}

}  // namespace

namespace {

using fw::eng::Options;

TEST(OptionDecoder, ValuesOfTheOptionsRecordNameTheirItem) {
  // Item numbers as the options file numbers its records, skipping 135.
  struct Case {
    const char* name;
    // The options come by reference and members are passed on directly, because the decoder knows
    // an option by the variable it is handed, not by its value. A copy would lose the item number.
    void (*decode)(OptionDecoder&, const Options&);
    int item;
  };
  const Case cases[] = {
      {"axes 7", [](OptionDecoder& d, const Options& o) { d.inRange(o.NmsAxes, 1, 6); }, 60},
      {"step length 0", [](OptionDecoder& d, const Options& o) { d.positive(o.StepLength, 0.2f); },
       63},
      {"second seed",
       [](OptionDecoder& d, const Options& o) { d.inRange(o.NMSRandomSeeds[1], 1, 9); }, 71},
      {"correlation switch 5",
       [](OptionDecoder& d, const Options& o) { d.flag(o.DistanceCorrelation); }, 185},
  };
  for (const Case& c : cases) {
    Options o;
    // Every case starts with all of these bad values but decodes one of them, so the row must come
    // from the option decoded and not from the first bad one in the record.
    o.NmsAxes = 7;
    o.StepLength = 0.0f;
    // The first seed lies within 1 to 9 and the second does not. Both belong to one record, so the
    // refusal names item 71 for either.
    o.NMSRandomSeeds = {5, 0};
    o.DistanceCorrelation = 5;
    EngineError err;
    OptionDecoder d(err, o);
    c.decode(d, o);
    EXPECT_FALSE(d.ok()) << c.name;
    EXPECT_EQ(err.code, 15) << c.name;
    // The context stays 0 here, whereas the reader sets 6 when a field cannot be read at all; both
    // use code 15.
    EXPECT_EQ(err.context, 0) << c.name;
    EXPECT_EQ(err.row, c.item) << c.name;
  }
  // A value computed from the options is no item of the file.
  Options o;
  EngineError err;
  OptionDecoder d(err, o);
  // A local variable lies outside o, so its refusal gives 199 and no item, although it was
  // computed from an option.
  const std::int32_t copy = o.NmsAxes + 10;
  d.inRange(copy, 1, 6);
  EXPECT_EQ(err.code, 199);
}

TEST(OptionDecoder, PositiveRealsRefuseZeroNegativeAndNonFinite) {
  // Negative zero equals zero and NaN fails any comparison, so a test for above zero refuses both.
  // Infinity passes that test and needs a check for finiteness.
  for (float v : {0.0f, -0.0f, -0.2f, std::numeric_limits<float>::quiet_NaN(),
                  std::numeric_limits<float>::infinity()}) {
    EngineError err;
    OptionDecoder d(err);
    // The second argument is the fallback returned for a refused value.
    EXPECT_EQ(d.positive(v, 0.2f), 0.2f) << v;
    EXPECT_FALSE(d.ok()) << v;
  }
  EngineError err;
  OptionDecoder d(err);
  EXPECT_EQ(d.positive(1e-7f, 0.2f), 1e-7f);
  EXPECT_TRUE(d.ok());
}

// A value outside its option's fixed range names the option, the value and the range it must
// lie in: the table's where the engine's own bounds are wider, the engine's where they are
// narrower (the iterations NMS keeps).
TEST(OptionDecoder, ARangedOptionIsRefusedWithItsRange) {
  struct Case {
    const char* name;
    void (*decode)(OptionDecoder&, Options&);
    const char* detail;
  };
  const Case cases[] = {
      {"step length 6",
       [](OptionDecoder& d, Options& o) {
         // positive() by itself would accept 6; the refusal comes from the table's upper bound of
         // 5.
         o.StepLength = 6.0f;
         d.positive(o.StepLength, 0.2f);
       },
       "The option \"StepLength\" is 6, outside its range: a number above 0 up to 5."},
      {"no NMS randomized runs",
       [](OptionDecoder& d, Options& o) {
         o.NmsRandomizationRuns = 0;
         // The call allows 0 but the table starts at 1, and the narrower bound wins.
         d.inRange(o.NmsRandomizationRuns, 0, 15999);
       },
       "The option \"NmsRandomizationRuns\" is 0, outside its range: a whole number from 1 to "
       "15999."},
      {"PERMANOVA runs below the engine's own range",
       [](OptionDecoder& d, Options& o) {
         o.PerMANOVARandomizationRuns = -1;
         // Here the message gives the bounds passed in the call.
         d.beyondTable(o.PerMANOVARandomizationRuns, 0, 2147483646);
       },
       "The option \"PerMANOVARandomizationRuns\" is -1, outside its range: a whole number "
       "from 0 to 2147483646."},
      {"last iterations 600",
       [](OptionDecoder& d, Options& o) {
         o.NMSLastN = 600;
         // The range reported is the overlap of both: the lower bound 2 comes from the table, the
         // upper bound 500 from this call.
         d.inRange(o.NMSLastN, 1, 500);
       },
       "The option \"NMSLastN\" is 600, outside its range: a whole number from 2 to 500."},
      {"segments 10",
       [](OptionDecoder& d, Options& o) {
         o.DcaSegments = 10;
         d.ranged(o.DcaSegments);
       },
       "The option \"DcaSegments\" is 10, outside its range: a whole number from 14 to 50."},
  };
  for (const Case& c : cases) {
    Options o;
    EngineError err;
    OptionDecoder d(err, o);
    // The case changes the option after the decoder was built, so the decoder has to work on o
    // itself and not on values taken earlier.
    c.decode(d, o);
    EXPECT_FALSE(d.ok()) << c.name;
    EXPECT_EQ(err.code, 15) << c.name;
    EXPECT_EQ(err.detail, c.detail) << c.name;
  }
}

// Every option of the table of ranges, given a value beyond its range, is refused by any
// engine that decodes it, naming its key and the table's range.
TEST(OptionDecoder, EveryOptionOfTheTableIsRefusedBeyondItsRange) {
  for (const fw::opt::Range& range : fw::opt::kRanges) {
    const fw::opt::Record* rec = nullptr;
    for (const fw::opt::Record& r : fw::opt::kLayout)
      if (r.record == range.record) rec = &r;
    ASSERT_NE(rec, nullptr) << range.record;
    SCOPED_TRACE(rec->key);
    Options o;
    const fw::eng::OptionRef ref = fw::eng::OptionOfRecord(o, range.record);
    // Adding the bound's own size keeps the value beyond the range even after rounding to float,
    // where adding 1 to a large bound could be lost. A bound of 5 gives 11, and a bound of 0 gives
    // 1.
    const double beyond = range.hi + 1.0 + std::fabs(range.hi);
    EngineError err;
    OptionDecoder d(err, o);
    // The reference has a pointer for each kind of variable, and the one that is set tells how to
    // write the value. Casting away const is allowed because o itself is not const.
    if (ref.integer) {
      *const_cast<std::int32_t*>(ref.integer) = static_cast<std::int32_t>(beyond);
      d.ranged(*ref.integer);
    } else if (ref.real) {
      *const_cast<float*>(ref.real) = static_cast<float>(beyond);
      d.ranged(*ref.real);
    } else if (ref.seeds) {
      auto& seeds = *const_cast<std::array<std::int32_t, 2>*>(ref.seeds);
      seeds[0] = static_cast<std::int32_t>(beyond);
      d.ranged(seeds[0]);
    } else {
      ASSERT_NE(ref.cutLevels, nullptr);
      auto& levels = *const_cast<std::array<float, fw::opt::kCutLevelCount>*>(ref.cutLevels);
      levels[0] = static_cast<float>(beyond);
      d.ranged(levels[0]);
    }
    EXPECT_EQ(err.code, 15);
    // The start and the end of the message are compared separately, which leaves out the value
    // between them and how it is printed.
    EXPECT_TRUE(err.detail.starts_with("The option \"" + std::string(rec->key) + "\" is "))
        << err.detail;
    EXPECT_TRUE(err.detail.ends_with(", outside its range: " + fw::opt::rangeText(range) + "."))
        << err.detail;
  }
}

}  // namespace
