// Input checks of dialog fields (see inputchecks.h).
#include "fenwix/model/inputchecks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "fenwix/platform/memory.h"

namespace fw::model {
namespace {

constexpr int kBoundDecimals = 6;  // "#,##0.######"

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string rangeMessage(const std::string& lo, const std::string& hi) {
  return "Value not in the range\n\n" + lo + " to " + hi;
}

std::string integerText(std::int64_t v) {
  char buf[24];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

// The real-number syntax of a typed field, with "." as the point: leading blanks,
// an optional sign, digits with an optional point (digits may be missing on either
// side), an optional exponent with at least one digit; nothing may follow.
bool convertReal(std::string_view s, float& out) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i >= s.size()) return false;  // empty, or a sign with nothing after it
  std::string number;
  int digits = 0;
  for (; i < s.size() && isDigit(s[i]); ++i, ++digits) number.push_back(s[i]);
  if (i < s.size() && s[i] == '.') {
    number.push_back('.');
    for (++i; i < s.size() && isDigit(s[i]); ++i, ++digits) number.push_back(s[i]);
  }
  std::string exponent;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) exponent.push_back(s[i++]);
    int expDigits = 0;
    for (; i < s.size() && isDigit(s[i]); ++i, ++expDigits) exponent.push_back(s[i]);
    if (expDigits == 0) return false;
  }
  if (i != s.size()) return false;
  if (digits == 0) {  // "e5", ".": no digit in the mantissa reads as 0
    out = negative ? -0.0f : 0.0f;
    return true;
  }
  std::string text = (negative ? "-" : "") + number;
  if (!exponent.empty()) text += "e" + exponent;
  float v = 0.0f;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec == std::errc::result_out_of_range) {
    // Beyond single precision: the magnitude decides between infinity and zero.
    double d = 0.0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), d);
    const bool huge =
        (r.ec == std::errc()) ? std::fabs(d) > 1.0 : (exponent.empty() || exponent[0] != '-');
    v = huge ? std::numeric_limits<float>::infinity() : 0.0f;
    if (negative) v = -v;
  } else if (ec != std::errc() || ptr != text.data() + text.size()) {
    return false;
  }
  out = v;
  return true;
}

// Whole numbers: leading blanks, an optional sign, then decimal digits or a
// hexadecimal number after "$", "x", "X", "0x" or "0X"; 32-bit signed range.
bool convertInteger(std::string_view s, std::int32_t& out) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int base = 10;
  if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  const std::string_view digits = s.substr(std::min(i, s.size()));
  if (digits.empty() || digits[0] == '-' || digits[0] == '+') return false;
  std::int64_t v = 0;
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, base);
  if (ec != std::errc() || ptr != digits.data() + digits.size()) return false;
  if (negative) v = -v;
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
    return false;
  out = static_cast<std::int32_t>(v);
  return true;
}

// A single-precision bound as the number it was written as: a fraction, or a whole number
// of 16 digits or more (written in scientific notation), by its shortest decimals (54.774,
// not the 54.773998 of its binary value; 3.4e38, not 339999995...), any other whole number
// exactly.
double BoundValue(float v) {
  constexpr float kExactWholeLimit = 1e15f;  // as FormatBound's scientific notation starts
  if (!std::isfinite(v) || (std::trunc(v) == v && std::fabs(v) < kExactWholeLimit)) return v;
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  double d = v;
  if (ec == std::errc()) std::from_chars(buf, end, d);
  return d;
}

}  // namespace

bool IsRealKey(char key, char decimal) {
  return key == kBackspaceKey || key == '+' || key == '-' || isDigit(key) || key == 'E' ||
         key == 'e' || key == decimal;
}

bool IsIntegerKey(char key) { return key == kBackspaceKey || isDigit(key); }

namespace {

// A value of more than 15 whole digits, or of digits beyond the pattern's six decimals:
// scientific notation in the locale, by the shortest digits that read back as `value`.
constexpr double kScientificFrom = 1e15;

std::string ScientificBound(double value, char decimal) {
  char buf[64];
  const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string sci(buf, ec == std::errc() ? ptr : buf);
  const std::size_t e = sci.find('e');
  if (e == std::string::npos) return "0";
  std::string mantissa = sci.substr(0, e);
  std::replace(mantissa.begin(), mantissa.end(), '.', decimal);
  std::string exponent = sci.substr(e + 1);  // "+38", "-07"
  if (exponent[0] != '-' && exponent[0] != '+') exponent.insert(0, "+");
  if (exponent.size() < 3) exponent.insert(1, "0");
  return mantissa + "E" + exponent;
}

// Whether the pattern's at most six decimals show `value` as its shortest digits do.
bool FitsSixDecimals(double value) {
  char buf[64];
  const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  if (ec != std::errc()) return false;
  const std::string fixed(buf, ptr);
  const std::size_t point = fixed.find('.');
  return point == std::string::npos || fixed.size() - point - 1 <= kBoundDecimals;
}

}  // namespace

std::string FormatBound(double value, NumberLocale locale) {
  if (std::isfinite(value) && value != 0.0 &&
      (std::fabs(value) >= kScientificFrom || !FitsSixDecimals(value)))
    return ScientificBound(value, locale.decimal);
  char buf[400];
  auto [ptr, ec] =
      std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, kBoundDecimals);
  std::string s = ec == std::errc() ? std::string(buf, ptr) : std::string("0");
  std::size_t point = s.find('.');
  if (point != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";
  const bool negative = !s.empty() && s[0] == '-';
  std::string digits = s.substr(negative ? 1 : 0);
  point = digits.find('.');
  std::string whole = digits.substr(0, point);
  std::string fraction = point == std::string::npos ? std::string() : digits.substr(point + 1);
  std::string grouped;
  for (std::size_t k = 0; k < whole.size(); ++k) {
    if (locale.thousands && k > 0 && (whole.size() - k) % 3 == 0)
      grouped.push_back(locale.thousands);
    grouped.push_back(whole[k]);
  }
  std::string out = (negative ? "-" : "") + grouped;
  if (!fraction.empty()) out += locale.decimal + fraction;
  return out;
}

std::string NotARealMsg(std::string_view text) {
  return "'" + std::string(text) + "' is not a valid floating point value";
}

std::string NotAnIntegerMsg(std::string_view text) {
  return "'" + std::string(text) + "' is not a valid integer value";
}

std::string RealRangeMsg(float lo, float hi, NumberLocale locale) {
  return rangeMessage(FormatBound(BoundValue(lo), locale), FormatBound(BoundValue(hi), locale));
}

std::string IntegerRangeMsg(std::int32_t lo, std::int32_t hi) {
  return rangeMessage(integerText(lo), integerText(hi));
}

CheckResult CheckRealEdit(std::string_view text, bool allowBlank, float lo, float hi,
                          NumberLocale locale) {
  if (allowBlank && text.empty()) return {};
  std::string copy(text);
  const std::size_t first = copy.find(locale.decimal);
  if (first != std::string::npos && first + 1 == copy.size()) copy.push_back('0');
  float value = 0.0f;
  const bool converted = convertReal(DecimalSeparatorToPoint(copy, locale.decimal), value);
  const bool loneSeparator = text.size() == 1 && text[0] == locale.decimal;
  if (!text.empty() && (!converted || loneSeparator)) return {false, NotARealMsg(text)};
  if (!converted || value < lo || value > hi) return {false, RealRangeMsg(lo, hi, locale)};
  return {};
}

CheckResult CheckIntegerEdit(std::string_view text, std::int32_t lo, std::int32_t hi,
                             bool allowBlank, NumberLocale locale) {
  std::int32_t value = 0;
  const bool converted = convertInteger(DecimalSeparatorToPoint(text, locale.decimal), value);
  if (allowBlank && text.empty()) return {};
  if (!text.empty() && !converted) return {false, NotAnIntegerMsg(text)};
  if (!converted || value < lo || value > hi) return {false, IntegerRangeMsg(lo, hi)};
  return {};
}

CheckResult CheckNameEdit(std::string& text) {
  std::size_t b = 0;
  std::size_t e = text.size();
  auto trimmed = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (b < e && trimmed(text[b])) ++b;
  while (e > b && trimmed(text[e - 1])) --e;
  text = text.substr(b, e - b);
  if (text.empty()) return {false, "Entry is blank"};
  return {};
}

float RealOfEdit(std::string_view text, char decimal) {
  std::string copy(text);
  const std::size_t first = copy.find(decimal);
  if (first != std::string::npos && first + 1 == copy.size()) copy.push_back('0');
  float v = 0.0f;
  return convertReal(DecimalSeparatorToPoint(copy, decimal), v) ? v : 0.0f;
}

std::string PadRight(std::string_view text, std::size_t width) {
  std::string s(text);
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

std::string PadLeft(std::string_view text, std::size_t width) {
  std::string s(text);
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

std::uint64_t AvailableMemory() { return platform::AvailableMemory(); }

}  // namespace fw::model
