// The setup dialogs of the summary commands as field tables: the compact-data summary,
// the row and column summary, the outlier analysis, the species lists and their aggregate
// statistics, the distance measure of the species-area curves and the writing of a
// distance matrix. Also the rules that enable their controls and the captions built from
// the matrix's entity names.
#pragma once

#include <span>
#include <string>

#include "fenwix/dialogs/field_tables.h"
#include "fenwix/formats/sheet_text.h"

namespace fw::dialogs {

inline constexpr int kCompactSummaryHelpContext = 3504;
inline constexpr int kRowColsHelpContext = 3507;
inline constexpr int kOutliersHelpContext = 3509;
inline constexpr int kSpeciesListSetupHelpContext = 3516;
inline constexpr int kAggregateStatisticsHelpContext = 3517;
inline constexpr int kSpeciesAreaDistanceHelpContext = 8501;
inline constexpr int kWriteDistanceMatrixHelpContext = 3521;

inline constexpr int kCompactSpeciesListRecord = 41;  // the "SpeciesList" after "CompactAggregate"

// Field tables: declared by their list (field_tables.def).

// The distance list of the setup dialogs; the item index is the distance code.
inline constexpr const char* kDistanceItems[] = {
    "Sorensen (Bray-Curtis)", "Relative Sorensen", "Jaccard",     "Euclidean (Pythagorean)",
    "Relative Euclidean",     "Correlation",       "Chi-squared", "Squared Euclidean"};

// The items of the row/column choice and of the outlier choice, from the main matrix's
// row and column entity names.
text::SheetText RowColItem(int index, const text::SheetText& rowEntity,
                           const text::SheetText& colEntity);
text::SheetText OutlierItem(int index, const text::SheetText& rowEntity,
                            const text::SheetText& colEntity);

// Write Distance Matrix: the spreadsheet box is enabled unless the result file alone is
// chosen; the distance list only for a distance (not a correlation) matrix.
inline bool SpreadsheetEnabled(int writeTo) { return writeTo != 0; }
inline bool DistanceListEnabled(int distanceCorrelation) { return distanceCorrelation == 0; }

}  // namespace fw::dialogs
