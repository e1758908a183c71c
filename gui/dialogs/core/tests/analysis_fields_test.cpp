// The window-free rules of the ordination, cluster and group-test dialogs: the groups of a
// grouping column, the exclusion file and its marks, the cut-level walk, the design
// sentences and the distance mappings.
#include "fenwix/dialogs/analysis_fields.h"

#include <gtest/gtest.h>

#include "fenwix/model/settings.h"

namespace fw::dialogs {
namespace {

// Calls the rule functions directly with literal inputs and compares complete results, so message
// wording and file bytes are part of what is pinned down. Group values pass from DistinctGroups to
// GroupText, and the output of GroupsFileText is fed back into GroupsFileMarks, so the two halves
// of each pair must change together. WalkCutLevels reports where a list of edits fails as well as
// what it kept until then. The last test ties the dialog tables to model::AnalysisOptions through
// BoundVariable.
TEST(GroupValues, IntegerPartsDistinctAndAscending) {
  // The empty cell gives no group, and fractions are dropped toward zero, not rounded down: 2.5
  // and 2.9 both become 2, 0.4 and -0.4 become 0, and -1.5 becomes -1.
  const GroupValues g = DistinctGroups({1.0, 2.5, std::nullopt, 2.9, 0.4, -1.5, -0.4});
  EXPECT_EQ(g.values, (std::vector<double>{-1, 0, 1, 2}));
  EXPECT_FALSE(g.truncated);
  // Comparing the texts is needed as well, because -0.0 equals 0 as a double and the check on the
  // values would not notice a negative zero.
  std::vector<std::string> texts;
  for (double v : g.values) texts.push_back(GroupText(v));
  EXPECT_EQ(texts, (std::vector<std::string>{"-1", "0", "1", "2"}));  // -0.4 is group "0", not "-0"
  EXPECT_EQ(GroupText(120), "120");
}

TEST(GroupValues, AtMostOneHundredOfThoseFoundFirst) {
  std::vector<std::optional<double>> cells;
  // Descending input makes the order of finding differ from the ascending order of the result: 101
  // is found last but comes first in the list.
  for (int i = 200; i > 100; --i) cells.push_back(i);  // 100 distinct values
  EXPECT_FALSE(DistinctGroups(cells).truncated);
  // This is the 101st distinct value, so it sets the truncated flag. Keeping the hundred smallest
  // instead would put 5 at the front.
  cells.push_back(5);
  cells.push_back(150);  // already held
  const GroupValues g = DistinctGroups(cells);
  EXPECT_TRUE(g.truncated);
  ASSERT_EQ(g.values.size(), 100u);
  EXPECT_EQ(g.values.front(), 101);  // 5, the 101st found, is left out
}

TEST(GroupsFile, WrittenAndReadBackForTheSameMatrixAndVariableOnly) {
  const std::string text = GroupsFileText("/d/m.wk1", "Zone", {"3", "7"});
  // Lines end in CR LF, and a single 0x1A byte follows the last one.
  EXPECT_EQ(text, "/d/m.wk1\r\nZone\r\n3\r\n7\r\n\x1a");
  EXPECT_EQ(GroupsFileMarks(text, "/d/m.wk1", "Zone"), (std::vector<std::string>{"3", "7"}));
  // The matrix path is compared with regard to case, so marks saved for m.wk1 do not apply to
  // M.wk1.
  EXPECT_TRUE(GroupsFileMarks(text, "/d/M.wk1", "Zone").empty());
  EXPECT_TRUE(GroupsFileMarks(text, "/d/m.wk1", "Elev").empty());
  // A file that stops after the matrix line names no variable and yields no marks.
  EXPECT_TRUE(GroupsFileMarks("/d/m.wk1\n", "/d/m.wk1", "Zone").empty());
  // Bare LF line ends and a missing 0x1A byte are accepted when reading.
  EXPECT_EQ(GroupsFileMarks("/d/m.wk1\nZone\n4\n", "/d/m.wk1", "Zone"),
            std::vector<std::string>{"4"});
}

TEST(CutLevels, WalkStoresTheNonBlankLevelsInAscendingOrder) {
  struct Case {
    std::vector<std::string> edits;
    std::vector<std::string> stored;
    // Zero-based position in edits of the one that ended the walk, blanks included; nullopt when
    // the walk succeeds.
    std::optional<std::size_t> failed;
  };
  // Levels must rise strictly, so 5 then 3 and 2 then 2 both fail at index 1 with the first level
  // kept. A blank between levels is skipped, but blanks alone fail at index 0. The top level
  // 1000000 is accepted, and stored texts stay as typed, as with .001.
  const Case cases[] = {
      {{"0", "2", "", "5"}, {"0", "2", "5"}, std::nullopt},
      {{"5", "3"}, {"5"}, 1},
      {{"2", "2"}, {"2"}, 1},
      {{"", "", ""}, {}, 0},
      {{"1", "2000000"}, {"1"}, 1},
      {{"-1"}, {}, 0},
      // Levels are compared with the values in whole thousandths, at every magnitude.
      {{"0", ".001", "0.02", "0.1", "0.3", "2.5", "9999.999", "1000000"},
       {"0", ".001", "0.02", "0.1", "0.3", "2.5", "9999.999", "1000000"},
       std::nullopt},
      {{"0", "0.001", "0.0025"}, {"0", "0.001"}, 2},
      {{"0.000002"}, {}, 0},
      {{"1E-30"}, {}, 0},
      {{"999.9995"}, {}, 0},
  };
  for (const Case& c : cases) {
    // The last edit labels the case; the guard is there because back() on an empty vector is
    // undefined.
    SCOPED_TRACE(c.edits.empty() ? "" : c.edits.back());
    const CutLevelWalk w = WalkCutLevels(c.edits);
    EXPECT_EQ(w.stored, c.stored);
    EXPECT_EQ(w.failed, c.failed);
  }
  EXPECT_FALSE(WalkCutLevels({"1", "2000000"}).refuseOrCancel);  // the range message, OK only
  // 0.0025 is 2.5 thousandths, so it lies between two steps and is refused although it is larger
  // than 0.
  const CutLevelWalk between = WalkCutLevels({"0", "0.0025"});
  EXPECT_FALSE(between.refuseOrCancel);
  EXPECT_EQ(between.message,
            "The cutoff level 0.0025 is not a whole number of thousandths, the step in which "
            "levels and values are compared. Choose levels in whole thousandths, or multiply the "
            "data by a constant first (by 1000, with Modify, Multiply Or Add A Constant) and the "
            "levels with it.");
}

TEST(DialogRules, DesignSentencesAndMappings) {
  // Code 0 uses only the first name; the second one passed here must not appear in the sentence.
  EXPECT_EQ(PerMANOVADesignSentence(0, "[Zone]", "[Factor Two]"),
            "Replicates within [Zone] as grouping variable.");
  EXPECT_EQ(PerMANOVADesignSentence(3, "[A]", "[B]"),
            "Replicates nested within [A], nested within [B].");
  EXPECT_EQ(PerMANOVADesignSentence(4, "[A]", "[B]"),
            "Blocks are [A], fixed factor [B] is grouping variable.");
  // Codes 3 and 7 sit at items 0 and 1, so an item index must be mapped before it is stored as a
  // code.
  EXPECT_EQ(BmrppItemOfCode(3), 0);
  EXPECT_EQ(BmrppItemOfCode(7), 1);
  EXPECT_EQ(BmrppCodeOfItem(1), 7);
  // The two score mappings are not inverses at this value: code 6 shows as item 6, but item 6
  // gives code 7.
  EXPECT_EQ(ScoresItemOfCode(6), 6);
  EXPECT_EQ(ScoresCodeOfItem(6), 7);
  EXPECT_TRUE(ClusterIncompatible(2, 7));
  EXPECT_FALSE(ClusterIncompatible(3, 5));
  EXPECT_FALSE(ClusterIncompatible(0, 3));
  EXPECT_EQ(ClusterWarningText(5),
            "Ward's linkage method is incompatible\nwith Sorensen and Jaccard distances.");
}

TEST(DialogRules, EveryTableBindsAVariableOfTheSettingsRecord) {
  model::AnalysisOptions o;
  for (auto table :
       {PcaSetupFields(), CcaSetupFields(), RaSetupFields(), DcaSetupFields(),
        TwinSpanLimitFields(), BcordSetupFields(), BcordDeviationFields(),
        BcordEndpointMethodFields(), ClustrSetupFields(), ClustrTwoWayFields(), ClustrBetaFields(),
        GroupingMatrixFields(), MrppSetupFields(), BmrppSetupFields(), IndicatorSetupFields(),
        MantelSetupFields(), PerMANOVASetupFields()})
    for (const FieldSpec& f : table) EXPECT_TRUE(BoundVariable(f, o).has_value()) << f.control;
  // The index is a position in the table, so inserting a field before "Axes" requires changing it
  // here too.
  EXPECT_EQ(LoadField(BcordSetupFields()[4], o), "3");  // the Bray-Curtis "Axes", not the NMS one
}

}  // namespace
}  // namespace fw::dialogs
