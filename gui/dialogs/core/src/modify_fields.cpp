// The Modify Data dialogs without windows (see modify_fields.h).
#include "fenwix/dialogs/modify_fields.h"

#include "field_makers.h"

namespace fw::dialogs {
namespace {

using K = FieldKind;
using F = KeyFilter;
using makers::choice;
using makers::flag;

// Supplies the Modify Data dialogs with what they need apart from windows: field tables, the
// transformations and relativizations found by tag, the row filter, and the texts and enabled
// choices of matrix multiplication. Fields limited by the size of the matrix are built on each
// call, the others are static. LayoutMultiply and DivideTotalsItem both split the multiply kinds
// at 3, so a change in their numbering must reach both.
constexpr auto kTransPower = std::to_array<FieldSpec>({
    RangedField("PowerPValueEdit", "PowerPValue", F::Real, 8),
});
constexpr auto kRelGeneral = std::to_array<FieldSpec>({
    RangedField("RelPValueEdit", "RelPValue", F::Real, 8),
    choice("RowColRadioGroup", "RowCol"),
});
const auto kRelOptions = std::to_array<FieldSpec>({choice("RowColRadioGroup", "RowCol")});
constexpr auto kMulAddConstant = std::to_array<FieldSpec>({
    RangedField("ConstantEdit", "Constant", F::Real, 8, true),
    choice("MulAddValueRadioGroup", "Operator"),
    choice("RowColRadioGroup", "RowCol"),
});
const auto kMultiply = std::to_array<FieldSpec>({
    flag("NormalizeCheckBox", "Normalize"),
    choice("DivideRadioGroup", "Divide"),
});

const auto kTransformations = std::to_array<TransformationInfo>({
    {1, "Power", 3014},
    {2, "Logarithmic", 3015},
    {3, "Arcsine", 3016},
    {4, "Arcsine Squareroot", 3017},
    {5, "Presence-absence", 3040},
});

// The first text carries & marks for the access keys and the second is the plain title. The tags
// have gaps (no 7 or 9), so a row is found by searching and not by its position.
const auto kRelativizations = std::to_array<RelativizationInfo>({
    {6, "&Beals Smoothing", "Beals Smoothing", 3027, "bij = 1/Si(sum(Mjk/Nk)"},
    {8, "&Relativization By Maximum", "Relativization By Maximum", 3019, "b = Xij/Xmaxj"},
    {10, "&Adjust To Mean", "Adjustment To Mean", 3020, "Xij - Xi_"},
    {11, "A&djust To Standard Deviate", "Adjustment To Standard Deviate", 3021,
     "b = (Xij - Xi)/Si"},
    {12, "&Binary W/Respect To Mean", "Binary With Respect To Mean", 3022,
     "b = 1 if X > X_   b = 0 if X <= X_"},
    {13, "Ra&nk Adjustment", "Rank Adjustment", 3023, "Matrix elements are assigned ranks"},
    {14, "B&inary W/Respect To Median", "Binary With Respect To Median", 3024,
     "b=1 if X> median, b=0 if X <= median"},
    {15, "&Variates By Ubiquity Row/Col", "Variates Weighted By Ubiquity", 3025, "b = Uj * Xij"},
    {16, "In&fo Function Of Ubiquity", "Information Function Of Ubiquity", 3026, "b = Ij * Xij"},
});

text::SheetText shapeText(const MatrixShape& m) {
  // Reads like "40 rows (plots) by 12 columns (species)". The numbers are turned into SheetText
  // first so that they can be joined with the entity names.
  return text::joined(text::SheetText::fromBytes(std::to_string(m.rows)), " rows (", m.rowEntity,
                      ") by ", text::SheetText::fromBytes(std::to_string(m.cols)), " columns (",
                      m.colEntity, ")");
}

}  // namespace

std::span<const FieldSpec> TransPowerFields() { return kTransPower; }
std::span<const FieldSpec> RelGeneralFields() { return kRelGeneral; }
std::span<const FieldSpec> RelOptionsFields() { return kRelOptions; }
std::span<const FieldSpec> MulAddConstantFields() { return kMulAddConstant; }
std::span<const FieldSpec> MultiplyFields() { return kMultiply; }

FieldSpec DeleteNField(int maxN) {
  // The range is 1 to maxN, so the field must be built anew when the matrix changes. The cast is
  // needed because braces refuse to narrow a variable int to double.
  return {K::IntegerText, "NValueEdit", "NValue", 0, F::Integer, 8, 1, static_cast<double>(maxN)};
}

std::array<FieldSpec, 2> RandomSampleFields(int rows) {
  // A sample leaves at least one row out: 40 rows give a range of 1 to 39. Both edits share this
  // limit.
  const double hi = rows - 1;
  return {{
      {K::IntegerText, "RowsSimpleEdit", "RowsSimple", 0, F::Integer, 0, 1, hi, false, false, true},
      {K::IntegerText, "RowsStratifiedEdit", "RowsStatified", 0, F::Integer, 0, 1, hi, false, false,
       true},
  }};
}

const TransformationInfo* TransformationOf(int tag) {
  // Gives null for a tag not in this list. The tags here run from 1 to 5 and those of the
  // relativizations start at 6, so a tag belongs to at most one of the two lists.
  for (const TransformationInfo& t : kTransformations)
    if (t.tag == tag) return &t;
  return nullptr;
}

std::span<const RelativizationInfo> Relativizations() { return kRelativizations; }

const RelativizationInfo* RelativizationOf(int tag) {
  for (const RelativizationInfo& r : kRelativizations)
    if (r.tag == tag) return &r;
  return nullptr;
}

text::SheetTexts EntityItems(const text::SheetText& rowEntity, const text::SheetText& colEntity) {
  return {text::joined("Rows:      ", rowEntity), text::joined("Columns: ", colEntity)};
}

bool FilterHolds(float value, float against, int logic) {
  // The comparisons are exact, with no tolerance for rounding. A NaN value passes only case 5, and
  // an unknown code passes no value, so FilterRows then marks nothing.
  switch (logic) {
    case 0:
      return value == against;
    case 1:
      return value < against;
    case 2:
      return value > against;
    case 3:
      return value <= against;
    case 4:
      return value >= against;
    case 5:
      return value != against;
    default:
      return false;
  }
}

RowFilterResult FilterRows(const std::vector<std::vector<float>>& rows, int column, int logic,
                           float against) {
  RowFilterResult r;
  // One mark for each row, set or not, keeps marks[i] in step with rows[i].
  r.marks.assign(rows.size(), false);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& row = rows[i];
    // A cell that does not exist counts as 0, so a short row can still be marked: against 0 with
    // logic 3 (<=) it passes.
    const float v = column >= 0 && static_cast<std::size_t>(column) < row.size()
                        ? row[static_cast<std::size_t>(column)]
                        : 0.0f;
    if (FilterHolds(v, against, logic)) {
      r.marks[i] = true;
      ++r.count;
    }
  }
  return r;
}

MultiplyLayout LayoutMultiply(const MatrixShape& a, const MatrixShape& e, int storedKind) {
  MultiplyLayout l;
  // Products with A transposed need equal row counts, while AE needs A's columns to equal E's
  // rows. With A 40 x 12 and E 40 x 3, only the first holds, and A`E is 12 x 3.
  l.sameRows = a.rows == e.rows;
  l.colsRows = a.cols == e.rows;
  l.mainLabel = text::joined("Main:     A = ", shapeText(a));
  l.secondLabel = text::joined("Second: E = ", shapeText(e));
  l.colsLabels = {text::joined(" A`E   = ", a.colEntity, " x ", e.colEntity),
                  text::joined("(A`E)` = ", e.colEntity, " x ", a.colEntity),
                  text::joined(" AE    = ", a.rowEntity, " x ", e.colEntity)};
  // Kinds 0 to 2 follow the equal row counts and the later ones follow A's columns against E's
  // rows.
  for (int k = 0; k < kMultiplyKinds; ++k)
    l.kindEnabled[static_cast<std::size_t>(k)] = k < 3 ? l.sameRows : l.colsRows;
  // The stored kind is kept only if these matrices allow it; the range test comes first because it
  // guards the index.
  if (storedKind >= 0 && storedKind < kMultiplyKinds &&
      l.kindEnabled[static_cast<std::size_t>(storedKind)]) {
    l.checkedKind = storedKind;
  } else {
    // Otherwise the first enabled kind is taken. If none is enabled, checkedKind keeps its initial
    // value, and a negative one means no choice to DivideTotalsItem.
    for (int k = 0; k < kMultiplyKinds && l.checkedKind < 0; ++k)
      if (l.kindEnabled[static_cast<std::size_t>(k)]) l.checkedKind = k;
  }
  // N is the number of A's rows, whichever kind is checked.
  l.divideByN =
      text::joined("By N = ", text::SheetText::fromBytes(std::to_string(a.rows)), " ", a.rowEntity);
  return l;
}

text::SheetText DivideTotalsItem(const MatrixShape& a, int checkedKind) {
  // The kinds below 3 sum over A's rows and the others over its columns, so the entity named here
  // follows the checked kind. With nothing checked the entity is left empty.
  const text::SheetText entity = checkedKind < 0   ? text::SheetText()
                                 : checkedKind < 3 ? a.rowEntity
                                                   : a.colEntity;
  return text::joined("By ", entity, " totals for weighted average");
}

std::string MainSizeLine(const MatrixShape& a) {
  return "Main matrix has " + std::to_string(a.rows) + " rows and " + std::to_string(a.cols) +
         " columns.";
}

std::string SecondSizeLine(const MatrixShape& e) {
  return "Second matrix has " + std::to_string(e.rows) + " rows and " + std::to_string(e.cols) +
         " columns.";
}

}  // namespace fw::dialogs
