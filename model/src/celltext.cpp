// Typing and showing cell texts, on std::from_chars / std::to_chars so that the
// locale never changes a number.
#include "fenwix/model/celltext.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "fenwix/model/shell_messages.h"

namespace fw::model {

// Turns typed cell text into numbers, turns numbers back into text that fits a cell, and checks
// what is typed into the matrix grid. TypeNumberText tries a whole number before a real and leaves
// its default result for text that is neither. On the way out, FitNumberText takes whole values
// from ShownNumber and others from FormatGeneral at falling precision, ending in a row of '#'.
// CheckMatrixCell picks its rule from the cell's column and row.
TypedCell TypeNumberText(std::string_view text) {
  TypedCell out;
  std::string_view t = text;
  if (t.empty()) return out;
  std::string_view unsignedPart = (t[0] == '+' || t[0] == '-') ? t.substr(1) : t;
  // Without this test "+-5" would pass as -5, because the leading plus is dropped before parsing.
  if (unsignedPart.empty() || unsignedPart[0] == '+' || unsignedPart[0] == '-') return out;
  // from_chars takes no leading '+'.
  const std::string_view parseText = t[0] == '+' ? unsignedPart : t;
  const char* first = parseText.data();
  const char* last = first + parseText.size();

  // Whole numbers too long for long long, and texts such as "1e3", fail this parse and go on to
  // the real one, so "1e3" becomes a Number, not an Integer.
  long long whole = 0;
  auto ri = std::from_chars(first, last, whole);
  if (ri.ec == std::errc() && ri.ptr == last) {
    out.number = static_cast<double>(whole);
    if (whole >= -32768 && whole <= 32767) {
      out.type = CellType::Integer;
      out.integer = static_cast<std::int16_t>(whole);
    } else {
      out.type = CellType::Number;
    }
    return out;
  }
  double v = 0.0;
  auto rd = std::from_chars(first, last, v);
  // from_chars also reads "inf" and "nan"; isfinite turns them away.
  if (rd.ec == std::errc() && rd.ptr == last && std::isfinite(v)) {
    out.type = CellType::Number;
    out.number = v;
  }
  return out;
}

std::string FormatGeneral(double value, int precision) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  if (value == 0.0) return "0";
  char buf[64];
  const auto r =
      std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, precision - 1);
  std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));  // [-]d.ddde[+-]xx
  const bool negative = s.front() == '-';
  if (negative) s.remove_prefix(1);
  const auto epos = s.find('e');
  std::string_view e = s.substr(epos + 1);
  const bool negExp = e.front() == '-';
  if (e.front() == '+' || e.front() == '-') e.remove_prefix(1);
  // The exponent comes from the rounded text: 9.99 at precision 2 is 1.0e+01 and shows as "10".
  int exponent = 0;
  std::from_chars(e.data(), e.data() + e.size(), exponent);
  if (negExp) exponent = -exponent;
  std::string digits;
  for (char c : s.substr(0, epos))
    if (c != '.') digits += c;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out = negative ? "-" : "";
  // At precision 3, 1234567 shows as 1.23E6, 0.0000123 stays as it is, and 0.00000123 shows as
  // 1.23E-6.
  if (exponent >= precision || exponent < -5) {
    out += digits[0];
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += "E" + std::to_string(exponent);
  } else if (exponent < 0) {
    out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  } else {
    const auto intDigits = static_cast<std::size_t>(exponent) + 1;
    // Trailing zeros were dropped above, so 1200 arrives as "12" with exponent 3 and gets two
    // zeros back.
    if (digits.size() <= intDigits) {
      out += digits + std::string(intDigits - digits.size(), '0');
    } else {
      out += digits.substr(0, intDigits) + "." + digits.substr(intDigits);
    }
  }
  return out;
}

namespace {

// Whole numbers below this are shown in all their digits: a double holds every whole number
// up to 2^53 (about 9.007e15) exactly, and the fixed notation stays within a cell's width.
constexpr double kWholeShownBelow = 1e15;

// Infinity equals its own trunc, so the size limit is what sends it to FormatGeneral.
bool shownWhole(double value) {
  return value == std::trunc(value) && std::fabs(value) < kWholeShownBelow;
}

}  // namespace

std::string ShownNumber(double value) {
  if (!shownWhole(value)) return FormatGeneral(value, 7);
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(value));
  return std::string(buf, r.ptr);
}

std::string FitNumberText(double value, int precision,
                          const std::function<bool(std::string_view)>& fits) {
  if (shownWhole(value)) {
    // A whole number is not rounded to fit: 123456 in four characters gives "####".
    if (std::string text = ShownNumber(value); fits(text)) return text;
    // fits must fail at some length, or the loop would not end. One '#' is returned even where it
    // does not fit.
    std::string mark = "#";
    while (fits(mark + '#')) mark += '#';
    return mark;
  }
  // Each step gives up one significant digit: in four characters 3.14159 ends as "3.14".
  for (int p = precision; p >= 1; --p) {
    std::string text = FormatGeneral(value, p);
    if (fits(text)) return text;
  }
  std::string mark = "#";
  while (fits(mark + '#')) mark += '#';
  return mark;
}

}  // namespace fw::model

namespace fw::model {

CheckResult CheckMatrixCell(int col, int row, std::string_view text, NumberLocale locale) {
  if (col >= 1 && row >= 4)
    return CheckRealEdit(text, true, kLowestCellValue, kHighestCellValue, locale);
  if (row == 2 && col >= 1) {
    static constexpr std::string_view kTypes[] = {"Q", "q", "C", "c", "M", "m"};
    if (text.empty() || std::find(std::begin(kTypes), std::end(kTypes), text) != std::end(kTypes))
      return {};
    return {false, msg::kVariableTypeRequired};
  }
  // Column 0 gets here in every row, since both tests above need col >= 1.
  if ((row == 3 || col == 0) && text.size() > kNameWidth) return {false, msg::kNameTooLong};
  return {};
}

}  // namespace fw::model
