// Input checks of dialog fields as plain functions: key filters for real and whole
// numbers, range checks that word their own message, the name check, padding for
// fixed columns, and the available memory. A check returns ok or the message the
// dialog shows (then it refocuses the field and stays open); no window is involved.
// Numbers typed with the locale's decimal separator are read as if typed with ".".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "fenwix/model/paths.h"

namespace fw::model {

struct CheckResult {
  bool ok = true;
  std::string message;  // the error message when !ok
  explicit operator bool() const { return ok; }
};

inline constexpr char kBackspaceKey = 8;

// Backspace, "+", "-", digits, "E", "e" and the locale's decimal separator.
bool IsRealKey(char key, char decimal = LocaleDecimalSeparator());
// Backspace and digits only (not even "-").
bool IsIntegerKey(char key);

// The text reads as a real that, reduced to single precision, lies in lo..hi (blank
// passes when allowBlank). A text that is no number is refused as such (NotARealMsg);
// a number outside the bounds, or a blank where none is allowed, with "Value not in the
// range", an empty line, then the bounds formatted like "#,##0.######" in the given locale
// (a bound that pattern would not show readably in scientific notation, 3.4E+38).
CheckResult CheckRealEdit(std::string_view text, bool allowBlank, float lo, float hi,
                          NumberLocale locale = SystemNumberLocale());
// The same for whole numbers (decimal, or hexadecimal after "$", "x", "0x"); note the
// order of the parameters, the blank flag last. A text that is no whole number, or one
// beyond 32 bits, is refused as no whole number (NotAnIntegerMsg).
CheckResult CheckIntegerEdit(std::string_view text, std::int32_t lo, std::int32_t hi,
                             bool allowBlank, NumberLocale locale = SystemNumberLocale());
// The messages of a text typed where a number belongs that is none, naming the text.
std::string NotARealMsg(std::string_view text);
std::string NotAnIntegerMsg(std::string_view text);
// The range message of the checks with their bounds.
std::string RealRangeMsg(float lo, float hi, NumberLocale locale = SystemNumberLocale());
std::string IntegerRangeMsg(std::int32_t lo, std::int32_t hi);
// Trims blanks and control characters from both ends of `text` in place; refuses
// with "Entry is blank" when nothing is left.
CheckResult CheckNameEdit(std::string& text);

// The real a checked text stands for (after CheckRealEdit passed); 0 for a blank.
float RealOfEdit(std::string_view text, char decimal = LocaleDecimalSeparator());

// "#,##0.######": thousands grouping, at most six decimals, no trailing zeros; a value
// that pattern cannot show in its own digits (from 1e15 up, or with decimals beyond the
// sixth) in scientific notation by its shortest digits, the locale's decimal separator and
// a signed exponent of at least two digits (3.4E+38, -3.34E+38, 1.5E-07).
std::string FormatBound(double value, NumberLocale locale);

std::string PadRight(std::string_view text, std::size_t width);  // blanks appended
std::string PadLeft(std::string_view text, std::size_t width);   // blanks in front

// Physical memory available now, in bytes, as a 64-bit count.
std::uint64_t AvailableMemory();

}  // namespace fw::model
