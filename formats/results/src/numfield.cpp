// Number fields of the result files (see numfield.h).
#include "fenwix/results/numfield.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "fenwix/formats/fields.h"
#include "fenwix/formats/format.h"
#include "fenwix/formats/text.h"

namespace fw::results {

namespace {

// "E+dd": a single-precision value's decimal exponent lies within -45 .. 38.
constexpr int kExponentWidth = 4;
// A read-back value that lies exactly half a unit off still keeps the digit.
constexpr double kTieSlack = 1 + 1e-12;

// The significant digits and the decimal exponent of a scientific text such as
// "-1.2345e-05": digits "12345", exponent -5.
void splitScientific(std::string_view s, std::string& digits, int& exponent) {
  const std::size_t e = s.find('e');
  digits.clear();
  for (char c : s.substr(0, e))
    if (c >= '0' && c <= '9') digits += c;
  const std::string_view x = s.substr(e + 1);
  const char* first = x.data() + (x.front() == '+' ? 1 : 0);
  std::from_chars(first, x.data() + x.size(), exponent);
}

// Decimal exponent of |v|, so that |v| lies in [10**e, 10**(e+1)).
int decimalExponent(float v) {
  char buf[48];
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(static_cast<double>(v)),
                               std::chars_format::scientific, 17);
  std::string digits;
  int e = 0;
  splitScientific(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)), digits, e);
  return e;
}

}  // namespace

int exponentDigits(float v, int w) {
  const int mantissa = w - 1 - (v < 0 ? 1 : 0) - kExponentWidth;  // "d.ddd" or "d"
  if (mantissa < 1) return 0;
  if (mantissa < 3) return 1;
  return std::min(mantissa - 1, kFloatDigits);
}

void putExponentField(std::string& out, float v, int w) {
  const int sig = exponentDigits(v, w);
  if (sig == 0 || !std::isfinite(v)) {
    out.append(static_cast<std::size_t>(std::max(w, 0)), '*');
    return;
  }
  char buf[48];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string digits;
  int exponent = 0;
  splitScientific(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)), digits, exponent);
  if (static_cast<int>(digits.size()) > sig) {
    // Rounded once, from the exact binary value.
    r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(v), std::chars_format::scientific,
                      sig - 1);
    splitScientific(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)), digits, exponent);
  }
  digits.resize(static_cast<std::size_t>(sig), '0');
  std::string s;
  if (v < 0) s += '-';
  s += digits[0];
  if (sig > 1) {
    s += '.';
    s.append(digits, 1);
  }
  s += exponent < 0 ? "E-" : "E+";
  const int a = std::abs(exponent);
  if (a < 10) s += '0';
  s += std::to_string(a);
  out.append(static_cast<std::size_t>(w) - s.size(), ' ');
  out += s;
}

bool fixedKeeps(float v, std::string_view fixedText) {
  if (v == 0) return true;
  if (!std::isfinite(v) || fixedText.empty() || fixedText.front() != ' ') return false;
  double back = 0;
  if (!eng::parseListReal(text::trim(fixedText), back)) return false;
  const int need = std::min(kKeptDigits, exponentDigits(v, static_cast<int>(fixedText.size())));
  const double halfUnit = 0.5 * std::pow(10.0, decimalExponent(v) - std::max(need, 1) + 1);
  return std::fabs(back - static_cast<double>(v)) <= halfUnit * kTieSlack;
}

void putNumberField(std::string& out, float v, int w, int d) {
  std::string fixed;
  eng::putF(fixed, v, w, d);
  if (!std::isfinite(v) || fixedKeeps(v, fixed))
    out += fixed;
  else
    putExponentField(out, v, w);
}

}  // namespace fw::results
