// The user plot range of the x-y plots and what their Range dialogs show and read: one
// row per screen axis (row 0 horizontal, row 1 vertical) with the variable's name, its
// data range and the plot range typed by the user. The scatterplot and the
// distributions plot share the one range (PlotRange(), indexed by value slot, not by
// screen axis), so a range set for a variable stays with it when the axes are swapped.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace fw::graph {

// RangeMin and RangeMax by value slot (0 the first value of a point, 1 the second).
struct PlotRange {
  std::array<float, 2> Min{};
  std::array<float, 2> Max{};
};

struct RangeGridRow {
  std::string Name;
  float DataMin = 0, DataMax = 0;
  std::string PlotMin, PlotMax;  // the cells as typed
};

// The grid of a Range dialog: rows 0 (horizontal) and 1 (vertical), and the value slot
// each row edits.
struct RangeGrid {
  std::array<RangeGridRow, 2> Rows;
  std::array<int, 2> Slots{0, 1};
};

inline constexpr const char* kRangeOrderMsg = "Minimum has to be less than the maximum.";

// A number of the grid in the general format with 7 significant digits.
std::string RangeCellText(float value);

// A range cell read as a real: "." always serves as the decimal point, and the locale's
// decimal separator `decimal` as well. None for a text that is not a number.
std::optional<float> ParseRangeCell(std::string_view text, char decimal);

// The message for a cell that is not a number.
std::string RangeCellErrorMsg(std::string_view text);

// Fills the grid for the current state: each row's data range; its plot range from
// `range` when the user range is in force, else the data range, which `range` then
// takes as well (so that a dialog opened with the range off starts from the data).
void FillRangeGrid(RangeGrid& grid, PlotRange& range, bool subRange);

// The checks on OK: every plot cell a number, and maximum above minimum in both rows.
// On success `range` takes the rows' values at their slots and no message is returned;
// otherwise the message, the cell at fault (row, 0 minimum or 1 maximum), and `range`
// unchanged.
struct RangeGridError {
  std::string Message;
  int Row = 0;
  int Column = 0;
};
std::optional<RangeGridError> ReadRangeGrid(const RangeGrid& grid, PlotRange& range, char decimal);

// "Autoranges": the plot cells take the data range again.
void AutoRangeGrid(RangeGrid& grid);

}  // namespace fw::graph
