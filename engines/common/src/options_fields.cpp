// Fixed-field value readers of the options reader (see options_fields.h).
#include "options_fields.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace fw::eng::fields {
namespace {

// The field's characters without blanks (blank-null editing).
std::string squeezed(std::string_view line, int width) {
  // Blanks inside the number go too, so "1 2" reads as 12. A line shorter than the field is taken
  // as it is; tabs stay and make the number fail.
  std::string out;
  const std::string_view field = line.substr(0, static_cast<std::size_t>(width));
  for (char c : field)
    if (c != ' ') out.push_back(c);
  return out;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// On failure out keeps its earlier value.
bool readInteger(std::string_view line, int width, std::int32_t& out) {
  const std::string s = squeezed(line, width);
  if (s.empty()) {
    out = 0;
    return true;
  }
  std::size_t start = (s[0] == '+') ? 1 : 0;  // from_chars takes "-" but not "+"
  // Refuses a lone "+", and also "+-5", which would pass as -5 once the plus is skipped.
  if (start == 1 && (s.size() < 2 || s[1] == '-')) return false;
  std::int32_t v = 0;
  const char* first = s.data() + start;
  const char* last = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(first, last, v);
  // Stopping before the end means a stray character, as in "12x"; the error code covers missing
  // digits and values beyond 32 bits.
  if (ec != std::errc() || ptr != last) return false;
  out = v;
  return true;
}

// Rebuilds the field as plain digits with an exponent and converts that text once, so implied
// decimals only shift the exponent and no division adds a second rounding.
bool readReal(std::string_view line, int width, int implied, float& out) {
  const std::string s = squeezed(line, width);
  if (s.empty()) {
    out = 0.0f;
    return true;
  }
  // Split into sign, digits with an optional point, and an optional exponent.
  std::size_t i = 0;
  std::string mantissa;
  // A minus is carried over, but a plus is dropped because from_chars does not accept it.
  if (s[i] == '+' || s[i] == '-') {
    if (s[i] == '-') mantissa.push_back('-');
    ++i;
  }
  bool point = false;
  int digits = 0;
  for (; i < s.size(); ++i) {
    if (isDigit(s[i])) {
      mantissa.push_back(s[i]);
      ++digits;
    } else if (s[i] == '.' && !point) {
      mantissa.push_back('.');
      point = true;
    } else {
      break;
    }
  }
  // Signs and points are not counted, so a field of just "-" or "." fails here.
  if (digits == 0) return false;
  long exponent = 0;
  if (i < s.size()) {
    const char c = s[i];
    // The letter may be left out when the exponent has a sign: "1.5-3" reads as 0.0015.
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') ++i;
    else if (c != '+' && c != '-') return false;
    const char* first = s.data() + i;
    const char* last = s.data() + s.size();
    if (first < last && *first == '+') ++first;
    // An exponent with no digits, such as "1E" or "1+", is refused.
    if (first == last) return false;
    auto [ptr, ec] = std::from_chars(first, last, exponent);
    if (ec != std::errc() || ptr != last) return false;
    // The limit also keeps the subtraction of the implied decimals far from overflow.
    if (exponent > 100000 || exponent < -100000) return false;
  }
  // A written exponent does not cancel the implied decimals: "5E2" with three of them becomes
  // 5e-1, or 0.5, while "5.E2" stays 500.
  if (!point) exponent -= implied;
  char ebuf[24];
  auto [eend, eec] = std::to_chars(ebuf, ebuf + sizeof ebuf, exponent);
  (void)eec;
  std::string text = mantissa + "e" + std::string(ebuf, eend);
  float v = 0.0f;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec == std::errc::result_out_of_range) {
    // Too small for single precision reads as zero; too large does not fit.
    double d = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), d);
    if (std::fabs(d) >= 1.0 || std::isinf(d)) return false;
    out = 0.0f;
    return true;
  }
  if (ec != std::errc() || ptr != text.data() + text.size()) return false;
  out = v;
  return true;
}

std::string readText(std::string_view line, std::size_t width) {
  std::string out(line.substr(0, width));
  out.resize(width, ' ');
  return out;
}

// The buffer holds any 64-bit number, so the width decides. The minus takes a column: -12 fills
// three, gains one blank in four, and gives "**" in two.
std::string rightAligned(std::int64_t value, int width) {
  char buf[24];
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
  const auto len = static_cast<int>(ptr - buf);
  if (ec != std::errc() || len > width) return std::string(static_cast<std::size_t>(width), '*');
  return std::string(static_cast<std::size_t>(width - len), ' ') + std::string(buf, ptr);
}

}  // namespace fw::eng::fields
