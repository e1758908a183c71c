// The scatterplot matrix's record (see scatter_matrix.h).
#include "fenwix/graph/scatter_matrix.h"

namespace fw::graph {

namespace {

constexpr std::int32_t kBytesPerValue = 8;  // one double per sample unit

}  // namespace

std::optional<std::string> ChooseScatterMatrixVariables(TScatterMatrixRecord& record,
                                                        const ScatterMatrixChoice& main,
                                                        const ScatterMatrixChoice& second) {
  const std::size_t count = main.Selected.size() + second.Selected.size();
  if (count < kScatterMatrixMinVariables || count > kScatterMatrixMaxVariables)
    return kScatterMatrixCountMessage;
  record.Count = 0;
  for (const auto& [matrix, choice] : {std::pair{0, &main}, std::pair{1, &second}}) {
    for (const auto& [index, name] : choice->Selected) {
      ScatterMatrixItem& item = record.Items[static_cast<std::size_t>(record.Count)];
      item = ScatterMatrixItem{};
      item.Matrix = static_cast<std::uint8_t>(matrix);
      item.Rows = choice->Rows;
      item.ValueBytes = choice->Rows * kBytesPerValue;
      item.ColumnName = name;
      item.ColumnIndex = index;
      ++record.Count;
    }
  }
  return std::nullopt;
}

TScatterMatrixRecord& ScatterMatrix() {
  static TScatterMatrixRecord record;
  return record;
}

}  // namespace fw::graph
