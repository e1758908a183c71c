// The Modify Data dialogs without windows: the ranges of their edits, the variables their
// tables bind, the row filter's comparison and the shapes a multiplication allows.
#include "fenwix/dialogs/modify_fields.h"

#include <gtest/gtest.h>

namespace fw::dialogs {
namespace {

// Whether one field accepts a text on its own.
bool Accepts(const FieldSpec& field, const std::string& text) {
  const FieldSpec fields[] = {field};
  const std::string values[] = {text};
  return !ValidateFields(fields, values, {true}, model::NumberLocale{'.', ','}).has_value();
}

const FieldSpec& Field(std::span<const FieldSpec> table, std::string_view control) {
  for (const FieldSpec& f : table)
    if (f.control == control) return f;
  ADD_FAILURE() << control;
  return table.front();
}

TEST(ModifyFields, EditRangesAcceptTheirLimitsAndRefuseBeyond) {
  const auto samples = RandomSampleFields(20);
  struct Case {
    const char* what;
    FieldSpec field;
    const char* accepted;
    const char* refused;
  };
  const Case cases[] = {
      {"power: 9", Field(TransPowerFields(), "PowerPValueEdit"), "9", "9.5"},
      {"power: 0", Field(TransPowerFields(), "PowerPValueEdit"), "0", "-0.1"},
      {"relativization exponent", Field(RelGeneralFields(), "RelPValueEdit"), "0.0001", "0"},
      {"relativization exponent: 9", Field(RelGeneralFields(), "RelPValueEdit"), "9", "9.01"},
      {"constant", Field(MulAddConstantFields(), "ConstantEdit"), "-100000", "-100001"},
      {"constant: top", Field(MulAddConstantFields(), "ConstantEdit"), "100000", "100001"},
      {"N of a 20-column matrix", DeleteNField(19), "19", "20"},
      {"N at least 1", DeleteNField(19), "1", "0"},
      {"simple sample of 20 rows", samples[0], "19", "20"},
      {"stratified sample of 20 rows", samples[1], "19", "20"},
      {"blank sample", samples[0], "1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(Accepts(c.field, c.accepted));
    EXPECT_FALSE(Accepts(c.field, c.refused));
  }
  // The edits of values take 8 characters; the sample counts any length.
  EXPECT_EQ(Field(MulAddConstantFields(), "ConstantEdit").maxLength, 8);
  EXPECT_EQ(DeleteNField(5).maxLength, 8);
  EXPECT_EQ(samples[0].maxLength, 0);
}

TEST(ModifyFields, EveryTableBindsAVariableOfTheSettingsRecord) {
  model::AnalysisOptions o;
  std::vector<FieldSpec> all;
  for (auto table : {TransPowerFields(), RelGeneralFields(), RelOptionsFields(),
                     MulAddConstantFields(), MultiplyFields()})
    all.insert(all.end(), table.begin(), table.end());
  all.push_back(DeleteNField(3));
  for (const FieldSpec& f : RandomSampleFields(3)) all.push_back(f);
  for (const FieldSpec& f : all) EXPECT_TRUE(BoundVariable(f, o).has_value()) << f.control;
  // The defaults the dialogs open with.
  EXPECT_EQ(LoadField(Field(TransPowerFields(), "PowerPValueEdit"), o), "0");
  EXPECT_EQ(LoadField(Field(RelGeneralFields(), "RelPValueEdit"), o), "1");
  EXPECT_EQ(LoadField(DeleteNField(3), o), "1");
  EXPECT_EQ(LoadField(Field(MulAddConstantFields(), "MulAddValueRadioGroup"), o), "1");
  EXPECT_EQ(LoadField(Field(MultiplyFields(), "DivideRadioGroup"), o), "1");
}

TEST(ModifyFields, FilterComparesEachRowsCellByTheChosenLogic) {
  // Column 1 holds 0, 3, 0, 7.5, 2; the last row is short (its cell counts as 0).
  const std::vector<std::vector<float>> rows{{1, 0}, {1, 3}, {1, 0}, {1, 7.5f}, {1}};
  struct Case {
    int logic;
    float against;
    std::vector<bool> marks;
  };
  const Case cases[] = {
      {0, 0, {true, false, true, false, true}},       // =
      {1, 3, {true, false, true, false, true}},       // <
      {2, 0, {false, true, false, true, false}},      // >
      {3, 3, {true, true, true, false, true}},        // <=
      {4, 7.5f, {false, false, false, true, false}},  // >=
      {5, 0, {false, true, false, true, false}},      // <>: every non-zero value
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kFilterLogicItems[static_cast<std::size_t>(c.logic)]);
    const RowFilterResult r = FilterRows(rows, 1, c.logic, c.against);
    EXPECT_EQ(r.marks, c.marks);
    EXPECT_EQ(r.count, static_cast<std::size_t>(std::count(c.marks.begin(), c.marks.end(), true)));
  }
  // Compared as single-precision values: 0.1 typed equals 0.1 stored.
  EXPECT_TRUE(FilterHolds(0.1f, static_cast<float>(0.1), 0));
}

TEST(ModifyFields, MultiplicationOffersTheKindsTheShapesAllow) {
  const MatrixShape a{30, 40, "Stands", "Species"};
  // E with A's rows: kinds 0 to 2; a stored kind 3 opens on kind 0.
  {
    const MultiplyLayout l = LayoutMultiply(a, {30, 5, "Stands", "Traits"}, 3);
    EXPECT_EQ(l.kindEnabled, (std::array<bool, 5>{true, true, true, false, false}));
    EXPECT_EQ(l.checkedKind, 0);
    EXPECT_EQ(DivideTotalsItem(a, l.checkedKind), "By Stands totals for weighted average");
    EXPECT_EQ(l.mainLabel, "Main:     A = 30 rows (Stands) by 40 columns (Species)");
    EXPECT_EQ(l.secondLabel, "Second: E = 30 rows (Stands) by 5 columns (Traits)");
    EXPECT_EQ(l.colsLabels[0], " A`E   = Species x Traits");
    EXPECT_EQ(l.colsLabels[1], "(A`E)` = Traits x Species");
    EXPECT_EQ(l.divideByN, "By N = 30 Stands");
  }
  // E with A's columns as rows: kinds 3 and 4.
  {
    const MultiplyLayout l = LayoutMultiply(a, {40, 3, "Species", "Traits"}, 4);
    EXPECT_EQ(l.kindEnabled, (std::array<bool, 5>{false, false, false, true, true}));
    EXPECT_EQ(l.checkedKind, 4);
    EXPECT_EQ(DivideTotalsItem(a, l.checkedKind), "By Species totals for weighted average");
    EXPECT_EQ(l.colsLabels[2], " AE    = Stands x Traits");
  }
  // A square A and E with its rows: all five; matching neither: none, and refused.
  EXPECT_EQ(LayoutMultiply({6, 6, "a", "b"}, {6, 2, "a", "c"}, 2).kindEnabled,
            (std::array<bool, 5>{true, true, true, true, true}));
  const MatrixShape odd{12, 2, "x", "y"};
  EXPECT_EQ(LayoutMultiply(a, odd, 0).checkedKind, -1);
  EXPECT_FALSE(MultiplyPossible(a, odd));
  EXPECT_EQ(DivideTotalsItem(a, -1), "By  totals for weighted average");
  EXPECT_EQ(MainSizeLine(a), "Main matrix has 30 rows and 40 columns.");
}

}  // namespace
}  // namespace fw::dialogs
