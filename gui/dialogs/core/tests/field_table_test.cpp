// The field tables without windows: the NMS setup's ranges in check order, the write-back
// of unchecked numeric texts, and the random-number variables of each analysis.
#include "fenwix/dialogs/field_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <utility>

#include "fenwix/dialogs/analysis_fields.h"
#include "fenwix/dialogs/field_tables.h"
#include "fenwix/dialogs/graph_setup_fields.h"
#include "fenwix/dialogs/import_export_fields.h"
#include "fenwix/dialogs/modify_fields.h"
#include "fenwix/dialogs/nms_fields.h"
#include "fenwix/dialogs/summary_fields.h"
#include "fw_test.h"
#include "nms_range_cases.h"

namespace fw::dialogs {
namespace {

using model::AnalysisOptions;
using model::DefaultAnalysisOptions;

const model::NumberLocale kPoint{'.', ','};

FieldValues DefaultsOf(std::span<const NmsFieldSpec> table, AnalysisOptions& o) {
  FieldValues v;
  for (const auto& f : table) v.push_back(LoadField(f.field, o));
  return v;
}

std::vector<FieldSpec> FieldsOf(std::span<const NmsFieldSpec> table) {
  std::vector<FieldSpec> out;
  for (const auto& f : table) out.push_back(f.field);
  return out;
}

std::size_t IndexOf(std::span<const NmsFieldSpec> table, std::string_view control) {
  for (std::size_t i = 0; i < table.size(); ++i)
    if (control == table[i].field.control) return i;
  ADD_FAILURE() << "no field " << control;
  return 0;
}

TEST(NmsFields, EveryFieldAndRandomKeyNamesAVariableOfTheSettingsRecord) {
  AnalysisOptions o;
  for (const NmsFieldSpec& f : NmsSetupFields()) {
    SCOPED_TRACE(f.field.control);
    auto v = BoundVariable(f.field, o);
    ASSERT_TRUE(v);
    const bool number = f.field.kind == FieldKind::Choice || f.field.kind == FieldKind::Flag;
    EXPECT_EQ(v->isChoice(), number);
  }
  for (int a = 0; a <= static_cast<int>(RandomAnalysis::PerMANOVA); ++a) {
    const RandomNumberKeys& k = RandomKeysOf(static_cast<RandomAnalysis>(a));
    SCOPED_TRACE(k.caption);
    EXPECT_TRUE(model::ChoiceByKey(o, k.optionKey));
    EXPECT_TRUE(model::TextByKey(o, k.seedsKey));
    EXPECT_TRUE(model::TextByKey(o, k.runsKey));
  }
}

TEST(NmsFields, LoadShowsTheDefaultsOfTheSettingsRecord) {
  AnalysisOptions o;
  const auto table = NmsSetupFields();
  const FieldValues v = DefaultsOf(table, o);
  EXPECT_EQ(v[IndexOf(table, "AxesEdit")], "2");
  EXPECT_EQ(v[IndexOf(table, "MaxIterationsEdit")], "250");
  EXPECT_EQ(v[IndexOf(table, "StepLengthEdit")], ".20");
  EXPECT_EQ(v[IndexOf(table, "RealRunsEdit")], "50");
  EXPECT_EQ(v[IndexOf(table, "StableEdit")], "0.00001");
  EXPECT_EQ(v[IndexOf(table, "LastNEdit")], "15");
  EXPECT_EQ(v[IndexOf(table, "SpeedRadioGroup")], "1");
  EXPECT_EQ(v[IndexOf(table, "WriteConfigurationCheckBox")], "1");
}

TEST(NmsFields, EachNumericFieldAcceptsItsRangeAndRefusesBeyond) {
  AnalysisOptions o;
  const auto table = NmsSetupFields();
  const std::vector<FieldSpec> fields = FieldsOf(table);
  std::vector<bool> checked(fields.size(), true);
  for (const NmsRangeCase& c : kNmsRangeCases) {
    SCOPED_TRACE(c.control);
    FieldValues v = DefaultsOf(table, o);
    const std::size_t i = IndexOf(table, c.control);
    v[i] = c.accepted;
    EXPECT_FALSE(ValidateFields(fields, v, checked, kPoint));
    v[i] = c.refused;
    const auto err = ValidateFields(fields, v, checked, kPoint);
    ASSERT_TRUE(err);
    EXPECT_EQ(err->field, i);
    EXPECT_EQ(err->message, c.message);
    EXPECT_EQ(table[i].page, kParameterPage);
  }
}

TEST(NmsFields, TheFirstFailureInTableOrderIsReported) {
  AnalysisOptions o;
  const auto table = NmsSetupFields();
  const std::vector<FieldSpec> fields = FieldsOf(table);
  FieldValues v = DefaultsOf(table, o);
  v[IndexOf(table, "LastNEdit")] = "0";
  v[IndexOf(table, "StepLengthEdit")] = "9";
  std::vector<bool> checked(fields.size(), true);
  const auto err = ValidateFields(fields, v, checked, kPoint);
  ASSERT_TRUE(err);
  EXPECT_STREQ(fields[err->field].control, "StepLengthEdit");
  // An unchecked field is passed over.
  checked[IndexOf(table, "StepLengthEdit")] = false;
  const auto next = ValidateFields(fields, v, checked, kPoint);
  ASSERT_TRUE(next);
  EXPECT_STREQ(fields[next->field].control, "LastNEdit");
}

TEST(FieldStore, CheckedTextsAreStoredAsTypedAndCutToTheirCapacity) {
  AnalysisOptions o;
  const auto table = NmsSetupFields();
  StoreField(table[IndexOf(table, "StepLengthEdit")].field, "5.", true, o, kPoint);
  EXPECT_EQ(o.NmsOptions.StepLength, "5.");
  StoreField(table[IndexOf(table, "MaxIterationsEdit")].field, "00012", true, o, kPoint);
  EXPECT_EQ(o.NmsOptions.MaxIterations, "0001");  // the variable holds four characters
  StoreField(table[IndexOf(table, "AxesEdit")].field, "3", true, o, kPoint);
  EXPECT_EQ(o.NmsOptions.Axes, "3");
  EXPECT_EQ(o.BcordOptions.Axes, DefaultAnalysisOptions.BcordOptions.Axes);  // the other "Axes"
  StoreField(table[IndexOf(table, "SpeedRadioGroup")].field, "2", true, o, kPoint);
  EXPECT_EQ(o.NmsOptions.NMSSpeed, 2);
  StoreField(table[IndexOf(table, "SpeedRadioGroup")].field, "-1", true, o, kPoint);
  EXPECT_EQ(o.NmsOptions.NMSSpeed, 2);  // no item chosen: unchanged
}

TEST(FieldStore, UncheckedNumericTextsAreStoredOnlyWhenTheyReadAsNumbers) {
  AnalysisOptions o;
  const auto table = NmsSetupFields();
  const FieldSpec& axes = table[IndexOf(table, "AxesEdit")].field;
  const FieldSpec& stable = table[IndexOf(table, "StableEdit")].field;
  StoreField(axes, "9", false, o, kPoint);  // out of range, but a number
  EXPECT_EQ(o.NmsOptions.Axes, "9");
  StoreField(axes, "", false, o, kPoint);
  StoreField(axes, "x", false, o, kPoint);
  StoreField(axes, "$A", false, o, kPoint);
  EXPECT_EQ(o.NmsOptions.Axes, "9");
  StoreField(stable, "1E-7", false, o, kPoint);
  EXPECT_EQ(o.NmsOptions.NMSStable, "1E-7");
  StoreField(stable, "1E-", false, o, kPoint);
  StoreField(stable, "--1", false, o, kPoint);
  EXPECT_EQ(o.NmsOptions.NMSStable, "1E-7");
}

TEST(RandomNumbers, EachAnalysisHasItsCaptionAndVariables) {
  AnalysisOptions o;
  o.PcaRandomOptions.RandomOption = 1;
  o.PcaRandomOptions.Seed = "77";
  RandomNumberValues v = LoadRandomNumbers(RandomAnalysis::Pca, o);
  EXPECT_STREQ(RandomKeysOf(RandomAnalysis::Pca).caption, "PCA Random Numbers");
  EXPECT_EQ(v.source, 1);
  EXPECT_EQ(v.seed, "77");
  EXPECT_EQ(v.runs, "999");
  EXPECT_TRUE(v.runsEnabled);
  v.seed = "12345";
  v.runs = "123456";
  StoreRandomNumbers(RandomAnalysis::Pca, v, o);
  EXPECT_EQ(o.PcaRandomOptions.Seed, "1234");
  EXPECT_EQ(o.PcaOptions.PcaRandomizationRuns, "12345");
  EXPECT_EQ(o.PerMANOVARandomOptions.Seed, DefaultAnalysisOptions.PerMANOVARandomOptions.Seed);
  EXPECT_STREQ(RandomKeysOf(RandomAnalysis::PerMANOVA).caption, "PerMANOVA Random Numbers");
}

TEST(RandomNumbers, NmsRunsOnlyWithTheTestAndSeedsUnderTheClockOnlyAsNumbers) {
  AnalysisOptions o;
  RandomNumberValues v = LoadRandomNumbers(RandomAnalysis::Nms, o);
  EXPECT_FALSE(v.runsEnabled);
  v.runs = "5";
  v.seed = "abc";  // typed while the source is the time of day
  StoreRandomNumbers(RandomAnalysis::Nms, v, o);
  EXPECT_EQ(o.NmsOptions.NmsRandomizationRuns,
            DefaultAnalysisOptions.NmsOptions.NmsRandomizationRuns);
  EXPECT_EQ(o.NmsRandomOptions.Seed, DefaultAnalysisOptions.NmsRandomOptions.Seed);
  v.seed = "42";
  StoreRandomNumbers(RandomAnalysis::Nms, v, o);
  EXPECT_EQ(o.NmsRandomOptions.Seed, "42");
  o.NmsOptions.NmsRandomizationTest = 1;
  v = LoadRandomNumbers(RandomAnalysis::Nms, o);
  EXPECT_TRUE(v.runsEnabled);
  v.runs = "99";
  v.source = 1;
  StoreRandomNumbers(RandomAnalysis::Nms, v, o);
  EXPECT_EQ(o.NmsOptions.NmsRandomizationRuns, "99");
  EXPECT_EQ(o.NmsRandomOptions.RandomOption, 1);
}

// The longest run of digits in a text: a bound written readably has at most 15.
std::size_t LongestDigitRun(const std::string& text) {
  std::size_t longest = 0, run = 0;
  for (char c : text) {
    run = c >= '0' && c <= '9' ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

// Every numeric field of every setup dialog's table: a text that is no number is named as
// such, and a number beyond the field's range gets the range in digits a reader takes in.
TEST(FieldChecks, EveryNumericFieldNamesATextThatIsNoNumberAndItsRangeReadably) {
  int numeric = 0;
  for (const ListedFieldTable& table : EveryFieldTable()) {
    for (const FieldSpec& f : table.fields) {
      if (f.kind != FieldKind::IntegerText && f.kind != FieldKind::RealText) continue;
      SCOPED_TRACE(std::string(table.name) + " " + f.control);
      ++numeric;
      const bool real = f.kind == FieldKind::RealText;
      const std::vector<FieldSpec> one{f};
      const std::vector<bool> checked{true};
      for (const std::string typed : {"3.57.7", "12a", "1-2"}) {
        const auto err = ValidateFields(one, std::vector<std::string>{typed}, checked, kPoint);
        ASSERT_TRUE(err);
        EXPECT_EQ(err->message, "'" + typed + "' is not a valid " +
                                    (real ? "floating point" : "integer") + " value");
      }
      const std::string beyond =
          real ? "1e39" : std::to_string(static_cast<long long>(std::min(f.hi, 2147483646.0)) + 1);
      if (!real && f.hi >= 2147483647.0) continue;
      const auto err = ValidateFields(one, std::vector<std::string>{beyond}, checked, kPoint);
      ASSERT_TRUE(err) << beyond;
      EXPECT_EQ(err->message.rfind("Value not in the range\n\n", 0), 0u) << err->message;
      EXPECT_LE(LongestDigitRun(err->message), 15u) << err->message;
    }
  }
  EXPECT_GT(numeric, 0);
}

// What the headers and forms of the dialogs declare as a field table or a single field,
// found in their text: a table function at the start of a line (the list declares its own
// through macros, so such a line is one written by hand), or a constant whose value is made
// of fields. The tables of this library's sources stand behind the functions their headers
// declare, so those sources are not read.
std::vector<std::pair<std::string, std::string>> DeclaredFieldTables() {
  namespace fs = std::filesystem;
  const fs::path root = fwtest::sourceDir() / "gui/dialogs";
  const std::regex function(
      R"(^(?:std::span<const \w*FieldSpec>|std::array<FieldSpec,\s*\d+>|FieldSpec)\s+(\w+)\s*\()");
  const std::regex constant(
      R"(^\s*(?:inline\s+)?(?:static\s+)?(?:constexpr|const)\s+(?:FieldSpec|auto|std::array\S*)\s+(k\w+)\s*[{=])");
  std::vector<std::pair<std::string, std::string>> found;  // name, file
  for (const fs::path& dir :
       {root / "core/include/fenwix/dialogs", root / "include/fenwix/dialogs", root / "src"}) {
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string text = fwtest::readFile(entry.path());
      const std::string file = entry.path().lexically_relative(fwtest::sourceDir()).string();
      std::size_t at = 0;
      while (at < text.size()) {
        const std::size_t eol = std::min(text.find('\n', at), text.size());
        const std::string line = text.substr(at, eol - at);
        std::smatch m;
        if (std::regex_search(line, m, function)) {
          found.emplace_back(m[1], file);
        } else if (std::regex_search(line, m, constant)) {
          const std::string value = text.substr(at, text.find(';', at) - at);
          for (const char* maker : {"FieldSpec", "RangedField", "RangedRecordField", "WithRange"})
            if (std::regex_search(value, std::regex(std::string("\\b") + maker + "\\b"))) {
              found.emplace_back(m[1], file);
              break;
            }
        }
        at = eol + 1;
      }
    }
  }
  return found;
}

// Every table and single field of the dialogs is a line of field_tables.def, so that the
// checks of every field reach it; a table declared by hand or kept by a form fails here by
// its name.
TEST(FieldTables, EveryTableOfTheDialogsIsListed) {
  std::set<std::string> listed;
  for (const ListedFieldTable& t : EveryFieldTable()) {
    EXPECT_TRUE(listed.insert(t.name).second) << t.name << " is listed twice";
    EXPECT_FALSE(t.fields.empty()) << t.name;
  }
  const auto declared = DeclaredFieldTables();
  for (const auto& [name, file] : declared)
    EXPECT_TRUE(listed.count(name))
        << name << " (" << file << ") is a field table that field_tables.def leaves out";
  // The reading finds what it is there to find.
  EXPECT_TRUE(std::any_of(declared.begin(), declared.end(),
                          [](const auto& d) { return d.first == "kSeedField"; }));
}

}  // namespace
}  // namespace fw::dialogs
