// The Range dialogs' grid without a window.
#include "fenwix/graph/plot_range.h"

#include <charconv>

#include "fenwix/formats/text.h"
#include "fenwix/model/celltext.h"
#include "fenwix/model/inputchecks.h"

namespace fw::graph {

namespace {
// A single-precision value carries 7 significant digits.
constexpr int kRangeDigits = 7;
}  // namespace

// The general format of the program's other numbers: "7.229454E-6", never "7.229454e-06".
std::string RangeCellText(float value) { return model::FormatGeneral(value, kRangeDigits); }

// Returns nullopt for a blank cell or anything but one complete number. With decimal ',' the cell
// "1,5" reads as 1.5, and "1.5" is still accepted.
std::optional<float> ParseRangeCell(std::string_view text, char decimal) {
  std::string t(fw::text::trim(text, fw::text::kSpaceTab));
  if (decimal != '.')
    for (char& ch : t)
      if (ch == decimal) ch = '.';
  std::string_view v = t;
  // std::from_chars does not accept a leading plus sign.
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  if (v.empty()) return std::nullopt;
  float out = 0;
  const auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
  if (ec != std::errc() || ptr != v.data() + v.size()) return std::nullopt;
  return out;
}

std::string RangeCellErrorMsg(std::string_view text) { return model::NotARealMsg(text); }

// Without a sub-range the data limits are first copied into range, so range and grid agree; with
// one, the stored limits are shown unchanged.
void FillRangeGrid(RangeGrid& grid, PlotRange& range, bool subRange) {
  for (int r = 0; r < 2; ++r) {
    RangeGridRow& row = grid.Rows[std::size_t(r)];
    // Slots maps a grid row to its axis entry in range.
    const std::size_t slot = std::size_t(grid.Slots[std::size_t(r)]);
    if (!subRange) {
      range.Min[slot] = row.DataMin;
      range.Max[slot] = row.DataMax;
    }
    row.PlotMin = RangeCellText(range.Min[slot]);
    row.PlotMax = RangeCellText(range.Max[slot]);
  }
}

// Writes to range only after both rows pass, so an error leaves it untouched. The error names the
// row and the column: 0 for minimum, 1 for maximum.
std::optional<RangeGridError> ReadRangeGrid(const RangeGrid& grid, PlotRange& range, char decimal) {
  std::array<float, 2> mins{}, maxs{};
  for (int r = 0; r < 2; ++r) {
    const RangeGridRow& row = grid.Rows[std::size_t(r)];
    const std::optional<float> lo = ParseRangeCell(row.PlotMin, decimal);
    if (!lo) return RangeGridError{RangeCellErrorMsg(row.PlotMin), r, 0};
    const std::optional<float> hi = ParseRangeCell(row.PlotMax, decimal);
    if (!hi) return RangeGridError{RangeCellErrorMsg(row.PlotMax), r, 1};
    mins[std::size_t(r)] = *lo;
    maxs[std::size_t(r)] = *hi;
  }
  for (int r = 0; r < 2; ++r)
    if (!(maxs[std::size_t(r)] > mins[std::size_t(r)])) return RangeGridError{kRangeOrderMsg, r, 1};
  for (int r = 0; r < 2; ++r) {
    const std::size_t slot = std::size_t(grid.Slots[std::size_t(r)]);
    range.Min[slot] = mins[std::size_t(r)];
    range.Max[slot] = maxs[std::size_t(r)];
  }
  return std::nullopt;
}

// Changes only the cell texts; the limits reach a PlotRange through ReadRangeGrid.
void AutoRangeGrid(RangeGrid& grid) {
  for (RangeGridRow& row : grid.Rows) {
    row.PlotMin = RangeCellText(row.DataMin);
    row.PlotMax = RangeCellText(row.DataMax);
  }
}

}  // namespace fw::graph
