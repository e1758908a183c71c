// What the Modify Data dialogs know without windows: their field tables and ranges, the
// transformation and relativization tables, the entity items of the row/column groups,
// the row filter's comparison, and the shapes of a matrix multiplication.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "fenwix/dialogs/field_tables.h"
#include "fenwix/formats/sheet_text.h"
#include "fenwix/model/settings.h"
#include "fenwix/options/choices.h"

namespace fw::dialogs {

// Help contexts of the dialogs.
inline constexpr int kTransPowerHelpContext = 3014;
inline constexpr int kTransListHelpContext = 3014;
inline constexpr int kTransArcHelpContext = 3016;
inline constexpr int kRelGeneralHelpContext = 3018;
inline constexpr int kRelOptionsHelpContext = 3018;
inline constexpr int kMulAddHelpContext = 3010;
inline constexpr int kDeleteNHelpContext = 3008;
inline constexpr int kDeleteSHelpContext = 3009;
inline constexpr int kTransposeHelpContext = 3005;
inline constexpr int kShuffleHelpContext = 3011;
inline constexpr int kRandomSampleHelpContext = 3037;
inline constexpr int kDeleteFHelpContext = 3038;
inline constexpr int kAppendMatrixHelpContext = 3039;
inline constexpr int kMultiplyHelpContext = 3004;

namespace msg {
inline constexpr const char* kNothingSelectedOne = "Nothing selected.  Select one item in list.";
inline constexpr const char* kNothingSelectedMany =
    "Nothing selected.  Select one or more items in list.";
inline constexpr const char* kNoRowsMet = "No rows met criterion.";
inline constexpr const char* kAllRowsMet = "All rows met criterion.";
inline constexpr const char* kEverythingMarked =
    "Every item is marked.  A matrix keeps at least one row and one column: leave one or more "
    "unmarked.";
}  // namespace msg

// Field tables, with DeleteNField and RandomSampleFields: declared by their list
// (field_tables.def).

// The transformations by the menu item's tag (1 to 5); nullptr for another tag.
struct TransformationInfo {
  int tag;
  const char* name;
  int helpContext;
};
const TransformationInfo* TransformationOf(int tag);

// The relativizations with a formula (Beals smoothing and the eight of the submenus).
struct RelativizationInfo {
  int tag;
  const char* menuCaption;
  const char* dialogName;
  int helpContext;
  const char* formula;
};
std::span<const RelativizationInfo> Relativizations();
const RelativizationInfo* RelativizationOf(int tag);
inline constexpr int kBealsTag = 6;

// The two items of the row/column groups, for a matrix's entity names.
text::SheetTexts EntityItems(const text::SheetText& rowEntity, const text::SheetText& colEntity);

// The row filter: logic 0 "=", 1 "<", 2 ">", 3 "<=", 4 ">=", 5 "<>".
inline constexpr auto kFilterLogicItems =
    std::to_array<const char*>({"=", "<", ">", "<=", ">=", "<>"});
bool FilterHolds(float value, float against, int logic);

struct RowFilterResult {
  std::vector<bool> marks;  // one per data row: the row meets the criterion
  std::size_t count = 0;
};
// Row i of `rows` holds the filtering matrix's data column j at element j; a missing
// cell counts as 0.
RowFilterResult FilterRows(const std::vector<std::vector<float>>& rows, int column, int logic,
                           float against);

// A matrix's shape and entity names, for the multiplication dialogs.
struct MatrixShape {
  int rows = 0;
  int cols = 0;
  text::SheetText rowEntity;
  text::SheetText colEntity;
};

inline constexpr int kMultiplyKinds = opt::choiceOf("MultiplyType").count;  // its buttons
inline constexpr int kMultiplyToGraphFile = model::kProductGraphFiles;

// A multiplication is possible when E has as many rows as A has rows or columns.
inline bool MultiplyPossible(const MatrixShape& a, const MatrixShape& e) {
  return e.rows == a.rows || e.rows == a.cols;
}

struct MultiplyLayout {
  bool sameRows = false;
  bool colsRows = false;
  text::SheetText mainLabel, secondLabel;
  std::array<text::SheetText, 3> colsLabels;
  std::array<bool, kMultiplyKinds> kindEnabled{};
  int checkedKind = -1;       // -1: none can be checked
  text::SheetText divideByN;  // division item 1
};
MultiplyLayout LayoutMultiply(const MatrixShape& a, const MatrixShape& e, int storedKind);
// Division item 2 for the checked kind (-1 none).
text::SheetText DivideTotalsItem(const MatrixShape& a, int checkedKind);
// The warning's two size lines.
std::string MainSizeLine(const MatrixShape& a);
std::string SecondSizeLine(const MatrixShape& e);

}  // namespace fw::dialogs
