// The setup dialogs of the ordination, cluster and group-test commands as field tables,
// and the rules of those dialogs that need no window: the TWINSPAN cut-level walk, the
// blocked-MRPP distance mapping, the PERMANOVA design sentence, the cluster warnings,
// and the distinct group values listed by the "Exclude Groups" dialog.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fenwix/dialogs/field_tables.h"
#include "fenwix/formats/sheet_text.h"
#include "fenwix/model/runner_core.h"

namespace fw::dialogs {

inline constexpr int kBcordAxesRecord = opt::kBcordAxesRecord;  // the second "Axes" record

// Help contexts of the forms.
inline constexpr int kPcaSetupHelpContext = 4038;
inline constexpr int kCcaSetupHelpContext = 4018;
inline constexpr int kRaSetupHelpContext = 4041;
inline constexpr int kDcaSetupHelpContext = 4026;
inline constexpr int kTwinSpanHelpContext = 5023;
inline constexpr int kBcordSetupHelpContext = 4003;
inline constexpr int kBcordDeviationHelpContext = 4012;
inline constexpr int kBcordSubjectiveHelpContext = 4013;
inline constexpr int kBcordEndpointMethodHelpContext = 4014;
inline constexpr int kBcordPickListHelpContext = 4015;
inline constexpr int kClustrSetupHelpContext = 5003;
inline constexpr int kClustrTwoWayHelpContext = 5048;
inline constexpr int kClustrBetaHelpContext = 5008;
inline constexpr int kClustrGroupHelpContext = 5045;
inline constexpr int kClustrWarningHelpContext = 5010;
inline constexpr int kGroupingMatrixHelpContext = 5013;
inline constexpr int kGroupVariableHelpContext = 5014;
inline constexpr int kBlockingVariableHelpContext = 5044;
inline constexpr int kGroupCWarningHelpContext = 5015;
inline constexpr int kMrppSetupHelpContext = 5016;
inline constexpr int kBmrppSetupHelpContext = 5037;
inline constexpr int kIndicatorSetupHelpContext = 5030;
inline constexpr int kMantelSetupHelpContext = 5035;
inline constexpr int kPerMANOVASetupHelpContext = 1003;
inline constexpr int kExcludeGroupsHelpContext = 5021;

// The field tables are declared by their list (field_tables.def); the single fields here are
// listed there too.
inline constexpr FieldSpec kClustrGroupNameField{
    FieldKind::Name, "GroupNameEdit", "GroupName", 0, KeyFilter::None, 8};
inline constexpr FieldSpec kClustrHigherLevelField{
    FieldKind::Flag, "HigherLevelCheckBox", "LevelCheck", 0, KeyFilter::None, 0, 0, 1};
inline constexpr FieldSpec kCutLevelEdit =
    WithRange({FieldKind::RealText, "Edit", nullptr, 0, KeyFilter::Real, 8},
              opt::rangeOf("NineUserCutLevels"));
// The run description dialog's edit.
inline constexpr FieldSpec kDescribeField{
    FieldKind::Text, "DescribeEdit", "Description", 0, KeyFilter::None, 80};

// A whole number typed into a text option; `fallback` when it does not read as one.
int TextAsInt(std::string_view text, int fallback);

// ---- TWINSPAN user-defined cut levels ------------------------------------------------

struct CutLevelWalk {
  std::vector<std::string> stored;    // slots filled in order (before any failure)
  std::optional<std::size_t> failed;  // edit index that refused
  std::string message;                // its message
  bool refuseOrCancel = false;        // the message asks OK or Cancel (else OK only)
};
// Walks the nine edits: each non-blank text is a real 0..1000000 in whole thousandths (the
// step in which the engine compares levels and values) and above the one before;
// blanks are skipped, so the stored levels are the non-blank texts in order.
CutLevelWalk WalkCutLevels(const std::vector<std::string>& edits);

// ---- Blocked MRPP distance: Euclidean (3) or Squared Euclidean (7) --------------------
inline int BmrppItemOfCode(int code) { return code == 3 ? 0 : code - 6; }
inline int BmrppCodeOfItem(int item) { return item == 1 ? 7 : 3; }

// ---- NMS scores distance: the list has no Chi-squared --------------------------------
inline int ScoresItemOfCode(int code) { return code > 6 ? code - 1 : code; }
inline int ScoresCodeOfItem(int item) { return item == 6 ? 7 : item; }

// ---- PERMANOVA ------------------------------------------------------------------------
// The sentence under the design group; f1 and f2 are the factor names in brackets.
text::SheetText PerMANOVADesignSentence(int design, const text::SheetText& f1,
                                        const text::SheetText& f2);

// ---- Cluster --------------------------------------------------------------------------
// Median, Ward's and McQuitty's linkage do not suit Sorensen, Relative Sorensen or Jaccard.
inline bool ClusterIncompatible(int distance, int method) {
  return distance <= 2 && (method == 2 || method == 5 || method == 7);
}
std::string ClusterWarningText(int method);
// The two-way setup's column relativization items for the column entity name.
text::SheetTexts ColumnRelItems(const text::SheetText& colEntity);

// ---- Group exclusion -------------------------------------------------------------------
// The groups of a grouping variable, as the model reads them for the dialog and fenwix-run.
inline constexpr std::size_t kMaxGroups = model::kGroupsListed;
using GroupValues = model::GroupCodes;
inline GroupValues DistinctGroups(const std::vector<std::optional<double>>& cells) {
  return model::distinctGroups(cells);
}
inline std::string GroupText(double value) { return model::groupCodeText(value); }
// The exclusion file's bytes: matrix path, variable name, one line per excluded group.
std::string GroupsFileText(const std::string& matrixPath, const text::SheetText& variable,
                           const std::vector<std::string>& groups);
// The excluded groups of an exclusion file written for this matrix and variable; empty
// when the file was written for another.
std::vector<std::string> GroupsFileMarks(const std::string& fileText, const std::string& matrixPath,
                                         const text::SheetText& variable);

}  // namespace fw::dialogs
