// The dominance worksheet DOMIN.WK1 that the dominance-curve engine writes: the counts
// in A1 (rows, one per species) and A2 (columns), the row and column labels in B1 and
// B2, the column names in sheet row 3, and from sheet row 4 on one row per species
// with its name in column A and its values in columns B onwards. Read with the
// worksheet record codec. Cells outside rows 4..rows+3 or columns 1..columns are
// passed over, a negative count reads as 0, a row without a name has an empty name and
// a row without numbers reads as zeros. The counts may come in either order; a count
// after both is passed over, and a file without both has an empty table.
#pragma once

#include <string>
#include <vector>

namespace fw::resultcore {

inline constexpr const char* kNotEnoughMemoryMsg = "Not enough memory";

struct DominanceSheet {
  int Rows = 0, Cols = 0;
  std::string RowLabel, ColLabel;
  std::vector<std::string> ColNames;       // in column order, as many as were read
  std::vector<std::string> RowNames;       // Rows entries
  std::vector<std::vector<float>> Values;  // Rows x Cols
};

enum class DominanceRead { Ok, Unreadable, NotEnoughMemory };

// Reads `path`. Unreadable (a missing file, or one shorter than a record header) leaves
// an empty sheet and wants no message; NotEnoughMemory wants kNotEnoughMemoryMsg and
// leaves an empty sheet as well. `available` is the memory that may be taken.
DominanceRead ReadDominanceSheet(const std::string& path, DominanceSheet& sheet,
                                 unsigned long long available);

}  // namespace fw::resultcore
