// Grouping of the row points by a categorical variable: the sorted list of its
// distinct values (at most 32, one per symbol and colour of the legend), each row's
// group, the legend captions, and the texts of the row labels taken from another
// source than the graph file.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fenwix/formats/sheet_text.h"
#include "fenwix/graph/statistics.h"

namespace fw::graph {

inline constexpr int kMaxGroups = 32;

struct Category {
  float Value = 0;
  int FirstRow = 0;  // the first row with this value: its symbol and colour stand for the group
};

struct CategoryList {
  std::vector<Category> Categories;  // by value, ascending
  std::vector<int> ColorList;        // per row, its index in Categories
};

// The groups of column `column` over the first `rowCount` rows of the matrix data
// (a missing cell counts as 0). Values are compared exactly as single-precision
// reals. None when the column has more than kMaxGroups distinct values.
std::optional<CategoryList> MakeCategoryList(std::span<const MatrixRow> rows, int column,
                                             int rowCount);

// A category's legend caption: the shortest text that reads back as the value.
std::string CategoryCaption(float value);

// The cell of row `row`, column `column`; 0 when the row has no such cell.
float CellValue(std::span<const MatrixRow> rows, int row, int column);

// The row labels by the option "Labels From": 0 the names of the graph file, 1 the row
// names of the second matrix (only with one name per point), 2 the value of the
// grouping column (only with one matrix row per point). None when the source does
// not fit: the labels stay as they are. The labels are worksheet text (a value's caption
// is ASCII, the same bytes there), shown through the one conversion.
std::optional<text::SheetTexts> RowLabelTexts(int labelsFrom, const text::SheetTexts& pointNames,
                                              const text::SheetTexts* secondRowNames,
                                              std::span<const MatrixRow> secondMatrix,
                                              int groupColumn);

// The message of the point labels: more than 600 points in a list labelled together.
inline constexpr int kMaxLabels = 600;
std::string LabelLimitText(const std::string& entity, int count);
// The question that follows it when the labels of a whole list were asked for.
std::string LabelLimitQuestion(const std::string& entity, int count);

}  // namespace fw::graph
