// Pattern and fixed-point formatting on the exact decimal expansion of a double,
// which std::to_chars gives in fixed form, so rounding never depends on the
// locale or on printf.
#include "fenwix/graph/number_format.h"

#include <array>
#include <charconv>
#include <cmath>

namespace fw::graph {

namespace {

// value = 0.digits * 10^point, digits without leading zeros (empty for zero).
struct Decimal {
  bool negative = false;
  std::string digits;
  // Can be negative or exceed the digit count: 0.03125 is "3125" with point -1, and 1200 is "12"
  // with point 4.
  int point = 0;
};

// Exact digits of |v|: a double's expansion has at most 1074 fraction digits.
constexpr int kExactFractionDigits = 1074;

// Needs a finite value; both formatters turn others away first. The sign is kept even for zero, so
// callers also check that digits remain before writing a minus.
Decimal exactDecimal(double v) {
  Decimal d;
  d.negative = std::signbit(v);
  // The largest double has 309 integer digits; with the point and 1074 decimals that makes 1384
  // characters.
  std::array<char, 1500> buf{};
  auto res = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(v),
                           std::chars_format::fixed, kExactFractionDigits);
  const std::string_view s(buf.data(), static_cast<std::size_t>(res.ptr - buf.data()));
  const std::size_t dot = s.find('.');
  const std::string_view ip = s.substr(0, dot),
                         fp = dot == std::string_view::npos ? "" : s.substr(dot + 1);
  std::string all = std::string(ip) + std::string(fp);
  int point = static_cast<int>(ip.size());
  std::size_t first = all.find_first_not_of('0');
  if (first == std::string::npos) return d;  // zero
  all.erase(0, first);
  // Each leading zero dropped moves the point: 0.03125 starts with point 1 and loses two zeros,
  // giving -1.
  point -= static_cast<int>(first);
  all.erase(all.find_last_not_of('0') + 1);
  d.digits = std::move(all);
  d.point = point;
  return d;
}

// Keeps `keep` leading significant digits, rounding half away from zero.
void roundDigits(Decimal& d, int keep) {
  if (static_cast<int>(d.digits.size()) <= keep) return;
  // The cut lies left of the first digit's place, so the value is under a tenth of the last kept
  // unit and becomes zero.
  if (keep < 0) {
    d.digits.clear();
    return;
  }
  // keep may be 0, and then the first digit decides: 0.5 to no decimals becomes 1.
  const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
  d.digits.resize(static_cast<std::size_t>(keep));
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9')
      d.digits[static_cast<std::size_t>(i--)] = '0';
    if (i >= 0) {
      ++d.digits[static_cast<std::size_t>(i)];
    } else {
      // Every kept digit was a 9, or none was kept, so the number grows by one place: 9.75 to no
      // decimals becomes "1" with point 2, which is 10.
      d.digits.insert(d.digits.begin(), '1');
      ++d.point;
    }
  }
  d.digits.erase(d.digits.find_last_not_of('0') + 1);
  if (d.digits.empty()) d.point = 0;
}

// Rounds to `decimals` places after the point.
void roundDecimals(Decimal& d, int decimals) { roundDigits(d, d.point + decimals); }

// Digit k of the number counted from the point: k = 0 the units, k < 0 the fraction.
char digitAt(const Decimal& d, int pos) {
  const int i = d.point - 1 - pos;
  return (i >= 0 && i < static_cast<int>(d.digits.size())) ? d.digits[static_cast<std::size_t>(i)]
                                                           : '0';
}

// Empty for values below 1; callers add the zeros they want.
std::string integerDigits(const Decimal& d) {
  std::string out;
  for (int pos = d.point - 1; pos >= 0; --pos) out += digitAt(d, pos);
  return out;
}

std::string fractionDigits(const Decimal& d, int count) {
  std::string out;
  for (int k = 1; k <= count; ++k) out += digitAt(d, -k);
  return out;
}

std::string special(double v) {
  if (std::isnan(v)) return "NAN";
  return v < 0 ? "-INF" : "INF";
}

struct Pattern {
  int intRequired = 0;  // digits before the point that are always written
  int intPlaces = 0;    // placeholders before the point
  int decMin = 0;       // decimals always written
  int decMax = 0;       // decimals at most
  bool grouping = false;
  bool exponent = false;
  bool expSignAlways = false;
  int expDigits = 0;
};

// "#,##0.0##" gives grouping, 4 integer places with 1 required, and 1 to 3 decimals.
Pattern parse(std::string_view p) {
  Pattern r;
  std::size_t e = p.find_first_of("Ee");
  std::string_view body = p.substr(0, e);
  if (e != std::string_view::npos && e + 1 < p.size()) {
    r.exponent = true;
    r.expSignAlways = p[e + 1] == '+';
    for (char c : p.substr(e + 2)) r.expDigits += c == '0';
  }
  const std::size_t dot = body.find('.');
  const std::string_view ip = body.substr(0, dot);
  bool seenZero = false;
  for (char c : ip) {
    if (c == ',') r.grouping = true;
    if (c == '0') seenZero = true;
    if (c == '0' || c == '#') {
      ++r.intPlaces;
      // Once a 0 has been seen, later # marks count as required too, so "0#" always writes two
      // digits.
      if (seenZero) ++r.intRequired;
    }
  }
  if (dot != std::string_view::npos) {
    int k = 0;
    for (char c : body.substr(dot + 1)) {
      if (c == '0' || c == '#') {
        ++k;
        // The last 0 sets the minimum, so "#0" after the point means two decimals.
        if (c == '0') r.decMin = k;
      }
    }
    r.decMax = k;
  }
  return r;
}

std::string groupThousands(const std::string& digits) {
  std::string out;
  const int n = static_cast<int>(digits.size());
  for (int i = 0; i < n; ++i) {
    // A comma goes where the digits left are a multiple of three: 1234567 gets one before the 2
    // and one before the 5.
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += digits[static_cast<std::size_t>(i)];
  }
  return out;
}

std::string trimFraction(std::string frac, int keepAtLeast) {
  while (static_cast<int>(frac.size()) > keepAtLeast && frac.back() == '0') frac.pop_back();
  return frac;
}

}  // namespace

// Rounds the exact digits before building any text, so a carry reaches the integer part and the
// exponent. Optional places vanish: 0.25 under "#.##" gives ".25".
std::string FormatFloat(std::string_view pattern, double value) {
  if (!std::isfinite(value)) return special(value);
  const Pattern pat = parse(pattern);
  Decimal d = exactDecimal(value);
  std::string out;

  if (pat.exponent) {
    const int places = std::max(pat.intPlaces, 1);
    roundDigits(d, places + pat.decMax);
    // Taken after rounding, so a carry counts. Under "0.00E+00", 12345 gives "1.23E+04" and 99960
    // gives "1.00E+05".
    const int exp = d.digits.empty() ? 0 : d.point - places;
    Decimal m = d;
    m.point = d.digits.empty() ? 0 : places;
    std::string ip = integerDigits(m);
    while (static_cast<int>(ip.size()) < pat.intRequired) ip.insert(ip.begin(), '0');
    if (ip.empty() && m.digits.empty()) ip = "0";
    const std::string frac = trimFraction(fractionDigits(m, pat.decMax), pat.decMin);
    std::string es = std::to_string(exp < 0 ? -exp : exp);
    while (static_cast<int>(es.size()) < pat.expDigits) es.insert(es.begin(), '0');
    if (d.negative && !d.digits.empty()) out += '-';
    out += ip;
    if (!frac.empty()) out += '.' + frac;
    out += 'E';
    if (exp < 0)
      out += '-';
    else if (pat.expSignAlways)
      out += '+';
    out += es;
    return out;
  }

  roundDecimals(d, pat.decMax);
  std::string ip = integerDigits(d);
  while (static_cast<int>(ip.size()) < pat.intRequired) ip.insert(ip.begin(), '0');
  // Grouping follows the zero padding, so 5 under "0,000" becomes "0,005".
  if (pat.grouping) ip = groupThousands(ip);
  const std::string frac = trimFraction(fractionDigits(d, pat.decMax), pat.decMin);
  // A value rounded to nothing loses its sign: -0.001 under "0.00" gives "0.00".
  if (d.negative && !d.digits.empty()) out += '-';
  out += ip;
  if (!frac.empty()) out += '.' + frac;
  return out;
}

// precision limits the significant digits in total. A number with more integer digits than that
// switches to exponent form: 123456 with precision 4 gives "1.235E+05".
std::string FormatFixed(double value, int precision, int decimals) {
  if (!std::isfinite(value)) return special(value);
  Decimal d = exactDecimal(value);
  if (d.point > precision) {
    roundDigits(d, precision);
    std::string out = d.negative ? "-" : "";
    out += d.digits.substr(0, 1);
    if (d.digits.size() > 1) out += '.' + d.digits.substr(1);
    // Read after rounding, which may have moved the point up by one.
    const int exp = d.point - 1;
    std::string es = std::to_string(exp);
    if (es.size() < 2) es.insert(es.begin(), '0');
    return out + "E+" + es;
  }
  // The tighter limit wins, and the missing decimals are filled with zeros: 1234.5625 with
  // precision 6 and 4 decimals gives "1234.5600".
  roundDigits(d, std::min(precision, d.point + decimals));
  std::string ip = integerDigits(d);
  if (ip.empty()) ip = "0";
  std::string out = (d.negative && !d.digits.empty()) ? "-" : "";
  out += ip;
  if (decimals > 0) out += '.' + fractionDigits(d, decimals);
  return out;
}

// Text already at or over the width comes back whole, never cut.
std::string PadLeft(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

std::string PadRight(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

}  // namespace fw::graph
