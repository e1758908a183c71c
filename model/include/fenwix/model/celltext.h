// Cell texts of the matrix grid: which record a typed text becomes (INTEGER for a
// whole number in 16 bits, NUMBER for any other number, LABEL by position), and
// how a NUMBER is shown (general format, "." whatever the locale).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "fenwix/model/inputchecks.h"

namespace fw::model {

enum class CellType : int { Integer = 13, Number = 14, Label = 15, Invalid = -1 };

struct TypedCell {
  CellType type = CellType::Invalid;
  std::int16_t integer = 0;  // for Integer
  double number = 0.0;       // for Integer and Number
};

// The text's number type: a whole number that fits in 16 bits signed is Integer,
// any other whole or real number Number, anything else Invalid.
TypedCell TypeNumberText(std::string_view text);

// Whether grid cell (col, row) is written as a label: the definition labels,
// types, names and row names; A1, A2 and the data cells are numbers.
inline bool IsLabelCell(int col, int row) {
  return (row <= 3 || col == 0) && !(row <= 1 && col == 0);
}

// The check of a cell's text when the user leaves it in edit mode: a data cell (column 1
// on, row 4 on) holds a real from -3.34e38 to 3.4e38 or nothing (the range message); a
// type cell (row 2, column 1 on) is empty or one of Q, C, M in either case; a name (row 3,
// or column A) has at most kNameWidth characters. Other cells pass.
CheckResult CheckMatrixCell(int col, int row, std::string_view text,
                            NumberLocale locale = SystemNumberLocale());
inline constexpr float kLowestCellValue = -3.34e38f;
inline constexpr float kHighestCellValue = 3.4e38f;
inline constexpr std::size_t kNameWidth = 8;  // characters of a name that the engines keep

// General number format with `precision` significant digits: fixed notation when
// the value has at most `precision` digits before the point and is at least 1e-5
// in size, else scientific ("1.234568E7", "1E-6"); trailing zeros dropped.
std::string FormatGeneral(double value, int precision);

// A cell's number as the matrix window shows it: a whole number (below 1e15 in magnitude)
// in all its digits, so that a group code such as 20240115 reads as the sheet holds it;
// any other in the general format with 7 significant digits.
std::string ShownNumber(double value);

// The number as shown in a cell that holds only what `fits` accepts: a whole number as
// ShownNumber gives it, else the fill mark (a code rounded would read as another code);
// another number in the general format with `precision` significant digits, else with fewer
// (the exponent kept, "-2.4835E-10"), else the fill mark "#" as often as fits (at least
// once). A number is never cut to another.
std::string FitNumberText(double value, int precision,
                          const std::function<bool(std::string_view)>& fits);

}  // namespace fw::model
