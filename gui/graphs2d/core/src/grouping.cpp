// Groups of a categorical variable and the row-label texts.
#include "fenwix/graph/grouping.h"

#include <charconv>
#include <utility>

namespace fw::graph {

// Sorts a matrix column into groups and builds the texts for row labels and the label limit. Cells
// outside the data read as 0, which lets the grouping and caption code walk rows without testing
// bounds. Grouping collects the values first, sorts them, and only then numbers the rows, because
// a group's number is its place in the sorted list.
float CellValue(std::span<const MatrixRow> rows, int row, int column) {
  if (row < 0 || static_cast<std::size_t>(row) >= rows.size() || column < 0) return 0.0f;
  const MatrixRow& r = rows[static_cast<std::size_t>(row)];
  return static_cast<std::size_t>(column) < r.size() ? r[static_cast<std::size_t>(column)] : 0.0f;
}

// Column values 3, 1, 3, 2 give categories 1, 2, 3 with first rows 1, 3, 0, and ColorList 2, 0, 2,
// 1.
std::optional<CategoryList> MakeCategoryList(std::span<const MatrixRow> rows, int column,
                                             int rowCount) {
  CategoryList list;
  for (int r = 0; r < rowCount; ++r) {
    const float v = CellValue(rows, r, column);
    bool found = false;
    for (const Category& c : list.Categories) found = found || c.Value == v;
    if (found) continue;
    // Tested only when a new value turns up, so exactly kMaxGroups values still pass and one more
    // gives no list at all.
    if (static_cast<int>(list.Categories.size()) == kMaxGroups) return std::nullopt;
    list.Categories.push_back({v, r});
  }
  // Exchange sort of neighbours: the row index moves with its value.
  std::vector<Category>& c = list.Categories;
  for (std::size_t pass = 1; pass < c.size(); ++pass)
    for (std::size_t i = 0; i + 1 < c.size(); ++i)
      if (c[i].Value > c[i + 1].Value) std::swap(c[i], c[i + 1]);
  list.ColorList.reserve(static_cast<std::size_t>(rowCount));
  for (int r = 0; r < rowCount; ++r) {
    const float v = CellValue(rows, r, column);
    int k = 0;
    while (c[static_cast<std::size_t>(k)].Value != v) ++k;
    list.ColorList.push_back(k);
  }
  return list;
}

std::string CategoryCaption(float value) {
  char buf[32];
  // Without a precision, to_chars writes the shortest text that reads back as the same float: 3
  // gives "3" and 0.1f gives "0.1".
  const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
  return std::string(buf, end);
}

std::optional<text::SheetTexts> RowLabelTexts(int labelsFrom, const text::SheetTexts& pointNames,
                                              const text::SheetTexts* secondRowNames,
                                              std::span<const MatrixRow> secondMatrix,
                                              int groupColumn) {
  switch (labelsFrom) {
    case 0:
      return pointNames;
    case 1:
      // Label i belongs to point i, so a source of another length is refused rather than cut or
      // padded.
      if (!secondRowNames || secondRowNames->size() != pointNames.size()) return std::nullopt;
      return *secondRowNames;
    case 2: {
      if (groupColumn < 0 || secondMatrix.size() != pointNames.size()) return std::nullopt;
      text::SheetTexts texts;
      for (std::size_t i = 0; i < pointNames.size(); ++i)
        texts.push_back(text::SheetText::fromBytes(
            CategoryCaption(CellValue(secondMatrix, static_cast<int>(i), groupColumn))));
      return texts;
    }
    default:
      return std::nullopt;
  }
}

std::string LabelLimitText(const std::string& entity, int count) {
  return std::to_string(count) + " points (" + entity + ") exceeds the maximum number (" +
         std::to_string(kMaxLabels) + ") that can be labeled.";
}

std::string LabelLimitQuestion(const std::string& entity, int count) {
  return LabelLimitText(entity, count) + "\r\r" + "Do you want to turn off (" + entity +
         ") point labeling to enable " + "\r" +
         "labeling individual points by right clicking the point?";
}

}  // namespace fw::graph
