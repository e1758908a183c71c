// Field tables of the summary dialogs (see summary_fields.h).
#include "fenwix/dialogs/summary_fields.h"

#include <array>

#include "field_makers.h"

namespace fw::dialogs {
namespace {

using K = FieldKind;
using F = KeyFilter;
using makers::choice;
using makers::flag;
using makers::kNameLength;
using makers::name;

// Binds the controls of the summary dialogs to their options in static tables and words the radio
// items that name the matrix's row and column entities. The functions below hand the tables out as
// views, and the shared validation and storage code pairs each row with the value at the same
// index. A dialog must therefore collect its values in row order, and moving a row here means
// moving its value there.
constexpr auto kCompactSummaryFields = std::to_array<FieldSpec>({
    name("RowNameEdit", "CompactRowName"),
    name("ColNameEdit", "CompactColName"),
    choice("DataTypeRadioGroup", "CompactDataType"),
    flag("AggregateCheckBox", "CompactAggregate"),
    makers::flagOfRecord("SpeciesListCheckBox", kCompactSpeciesListRecord),
    flag("StatisticalCheckBox", "Statistical"),
    flag("BreakpointsCheckBox", "Breakpoints"),
    flag("VerificationCheckBox", "Verification"),
    flag("TreeListCheckBox", "TreeList"),
});

// SummaryBreakDown is a separate option from the SpeciesBreakDown of the species lists, so ticking
// one box does not change the other.
constexpr auto kRowColsFields = std::to_array<FieldSpec>({
    choice("RowColOptionRadioGroup", "RowColOption"),
    flag("BreakDownCheckbox", "SummaryBreakDown"),
});

// The cutoff first: nothing is written while it fails.
constexpr auto kOutliersFields = std::to_array<FieldSpec>({
    RangedField("CutoffEdit", "Cutoff", F::None, kNameLength),
    choice("OptionRadioGroup", "OutliersOption"),
    choice("DistanceRadioGroup", "OutlierDistance"),
    choice("OutlierRadioGroup", "Outlier"),
});

constexpr auto kSpeciesListSetupFields = std::to_array<FieldSpec>({
    flag("AggregateUnitsCheckBox", "SpeciesListsAggregate"),
    flag("SpeciesNumbersCheckBox", "SpeciesNumbers"),
    flag("SpeciesNamesCheckBox", "SpeciesNames"),
    flag("FullNamesCheckBox", "SpeciesFullNames"),
    flag("AbundanceValuesCheckBox", "SpeciesAbundanceValues"),
    flag("BreakDownCheckBox", "SpeciesBreakDown"),
});

constexpr auto kAggregateStatisticsFields = std::to_array<FieldSpec>({
    flag("AggregateAveragesCheckBox", "SpeciesAggregateAverages"),
    flag("AggregateCountsCheckBox", "SpeciesAggregateCounts"),
    flag("AggregatePercentagesCheckBox", "SpeciesAggregatePercentages"),
});

// The control name DistanceRadioGroup also occurs in the outlier and distance matrix tables. The
// key tells them apart, so each dialog keeps its own distance measure.
constexpr auto kSpeciesAreaDistanceFields = std::to_array<FieldSpec>({
    choice("DistanceRadioGroup", "SpeciesAreaDistance"),
});

// The range of each group comes from its option's choices at compile time, so a new button needs a
// new choice in the options first.
constexpr auto kWriteDistanceMatrixFields = std::to_array<FieldSpec>({
    choice("WriteToRadioGroup", "WriteTo"),
    flag("IncludeFENWIXHeaderRowsCheckBox", "IncludeFENWIXHeader"),
    choice("SpreadsheetFileTypeRadioGroup", "SpreadsheetFileType"),
    choice("DistanceRadioGroup", "Distance"),
    choice("DistanceMatrixFormatRadioGroup", "DistanceMatrixFormat"),
    choice("DistanceCorrelationRadioGroup", "DistanceCorrelation"),
});

}  // namespace

// The views point at arrays that live as long as the program, so callers may keep them.
std::span<const FieldSpec> CompactSummaryFields() { return kCompactSummaryFields; }
std::span<const FieldSpec> RowColsFields() { return kRowColsFields; }
std::span<const FieldSpec> OutliersFields() { return kOutliersFields; }
std::span<const FieldSpec> SpeciesListSetupFields() { return kSpeciesListSetupFields; }
std::span<const FieldSpec> AggregateStatisticsFields() { return kAggregateStatisticsFields; }
std::span<const FieldSpec> SpeciesAreaDistanceFields() { return kSpeciesAreaDistanceFields; }
std::span<const FieldSpec> WriteDistanceMatrixFields() { return kWriteDistanceMatrixFields; }

text::SheetText RowColItem(int index, const text::SheetText& rowEntity,
                           const text::SheetText& colEntity) {
  // An index other than 0 or 1, even a negative one, gets the text for both: index 2 with "plots"
  // and "species" gives "Both Rows/Cols: plots/species".
  switch (index) {
    case 0:
      return text::joined("Only Rows:         ", rowEntity);
    case 1:
      return text::joined("Only Columns:    ", colEntity);
    default:
      return text::joined("Both Rows/Cols: ", rowEntity, "/", colEntity);
  }
}

text::SheetText OutlierItem(int index, const text::SheetText& rowEntity,
                            const text::SheetText& colEntity) {
  // There is no third case here: an index other than 0 names the columns.
  return index == 0 ? text::joined("Rows:      ", rowEntity) : text::joined("Columns: ", colEntity);
}

}  // namespace fw::dialogs
