// The Graph menu's dialogs without windows: the outline search, the quantitative
// variables offered for distributions, and the distributions setup's checks and enabling.
#include "fenwix/dialogs/graph_setup_fields.h"

#include <gtest/gtest.h>

namespace fw::dialogs {
namespace {

// Covers three small rule sets with literal inputs: a name search, a filter on column types, and
// the distributions setup. For the setup, ValidateFields takes one text and one checked flag per
// entry of DistributionsFields, matched by position, while DistributionsEnabled derives from type
// and method which inputs are live. The two meet in type 1, where the continuous inputs are off
// and their texts go unchecked. The constant fixes the number separators for those checks.
const model::NumberLocale kDecimalPoint{'.', ','};

TEST(OutlineSearch, FindsTheWholeNameWithoutRegardToCase) {
  // PINUPONX shows that a longer name is no match, and the closing pinupon differs from entry 1
  // only in case, so the result reveals which of two equal names wins.
  const text::SheetTexts names{"ABIEGRA", "Pinupon", "PINUPONX", "pinupon"};
  struct Case {
    const char* typed;
    std::optional<std::size_t> found;
  };
  const Case cases[] = {
      {"abiegra", 0},          // lower case finds the upper-case entry
      {"  PINUPON ", 1},       // trimmed; the first equal entry
      {"ABIE", std::nullopt},  // a beginning is not enough
      {"", std::nullopt},     {"   ", std::nullopt}, {"tsuhet", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindListEntry(names, c.typed), c.found) << '"' << c.typed << '"';
  EXPECT_EQ(msg::NotFound("abie"), "abie not found");
}

TEST(Distributions, OffersTheQuantitativeColumnsInOrder) {
  // Names and type codes are paired by position. Lower-case q counts like Q, so elev and slope
  // stay while C and M drop out.
  EXPECT_EQ(QuantitativeColumns({"elev", "soil", "slope", "aspect"}, {"Q", "C", "q", "M"}),
            (text::SheetTexts{"elev", "slope"}));
  EXPECT_TRUE(QuantitativeColumns({"a", "b"}, {"C", "C"}).empty());
}

TEST(Distributions, ChecksItsEditsInOrderAndOnlyWhenEnabled) {
  const auto table = DistributionsFields();
  // curve steps, constant, fixed percent, type, method
  struct Case {
    const char* name;
    FieldValues values;
    std::vector<bool> checked;
    std::optional<std::size_t> failing;
  };
  const std::vector<bool> all(5, true);
  // Only type and method are checked here; the three edits before them are passed over.
  const std::vector<bool> discrete{false, false, false, true, true};
  // A blank percent is accepted while blank steps or a blank constant are refused. The last case
  // passes with blank steps and a percent of 500 only because its flags leave those edits
  // unchecked.
  const Case cases[] = {
      {"defaults", {"100", "1", "15", "0", "1"}, all, std::nullopt},
      {"steps_below_10", {"9", "1", "15", "0", "1"}, all, 0},
      {"steps_blank", {"", "1", "15", "0", "1"}, all, 0},
      {"steps_999", {"999", "0", "100", "0", "1"}, all, std::nullopt},
      {"constant_too_large", {"100", "2147483904", "15", "0", "1"}, all, 1},
      {"constant_blank", {"100", "", "15", "0", "1"}, all, 1},
      {"percent_blank", {"100", "1", "", "0", "1"}, all, std::nullopt},
      {"percent_above_100", {"100", "1", "101", "0", "1"}, all, 2},
      {"discrete_unchecked", {"", "", "500", "1", "0"}, discrete, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto err = ValidateFields(table, c.values, c.checked, kDecimalPoint);
    // Reduces the error to its table position, so that acceptance and the failing edit are
    // compared in one expression.
    EXPECT_EQ(err ? std::optional<std::size_t>(err->field) : std::nullopt, c.failing) << c.name;
  }
}

TEST(Distributions, EnablingFollowsTypeAndMethod) {
  struct Case {
    int type, method;
    bool continuous, constant;
  };
  // The constant needs both type 0 and method 1; with type 1 the method makes no difference.
  for (const Case c : {Case{0, 0, true, false}, Case{0, 1, true, true}, Case{1, 1, false, false},
                       Case{1, 0, false, false}}) {
    const DistributionsEnabling e = DistributionsEnabled(c.type, c.method);
    EXPECT_EQ(e.continuous, c.continuous) << c.type << c.method;
    EXPECT_EQ(e.constant, c.constant) << c.type << c.method;
  }
}

}  // namespace
}  // namespace fw::dialogs
