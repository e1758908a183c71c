// The foot of the normal range in a field of few digits (see single_edges.h). The digits
// come from std::to_chars, rounded as the edit descriptors round them.
#include "fenwix/formats/single_edges.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

#include "fenwix/formats/text.h"

namespace fw::eng {

std::string wholeBeyondSingleMessage(std::string_view row, double value, std::string_view role,
                                     std::string_view variable) {
  constexpr double kWrittenInFull = 1e15;  // below it, a whole number in all its digits
  char buf[64];
  const auto r = std::fabs(value) < kWrittenInFull
                     ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 0)
                     : std::to_chars(buf, buf + sizeof buf, value);
  return std::string(row) + " holds " + std::string(buf, r.ptr) + " in the " + std::string(role) +
         " \"" + fw::text::quotedExcerpt(variable) +
         "\": the data are held in single precision, which keeps whole numbers exactly only "
         "up to 16777216, so this code would be read as another; give the groups shorter "
         "codes.";
}

double normalInDigits(double v, int digits) {
  if (v == 0.0 || roundsBelowNormalSingle(v) || !roundsToFiniteSingle(v) || digits < 1 ||
      digits > 17)
    return v;
  char buf[40];
  const char* end =
      std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, digits - 1)
          .ptr;
  double shown = 0;
  std::from_chars(buf, end, shown);
  if (!roundsBelowNormalSingle(shown)) return v;
  // One unit up in the last digit: the digits as a whole number plus 1, at their power.
  const char* e = std::find(static_cast<const char*>(buf), end, 'e');
  long long units = 0;
  for (const char* c = buf; c != e; ++c)
    if (*c != '.') units = 10 * units + (*c - '0');
  int exponent = 0;
  std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);
  const std::string up = std::to_string(units + 1) + "e" + std::to_string(exponent - digits + 1);
  double next = 0;
  std::from_chars(up.data(), up.data() + up.size(), next);
  return std::copysign(next, v);
}

double decimalValueOfFraction(float v) {
  if (!std::isfinite(v)) return static_cast<double>(v);
  const double wide = static_cast<double>(v);
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  if (ec != std::errc()) return wide;
  double d = wide;
  const auto r = std::from_chars(buf, end, d);
  if (r.ec != std::errc()) return wide;
  return d;
}

void decimalValues(std::span<const float> in, std::span<double> out) {
  for (std::size_t i = 0; i < in.size() && i < out.size(); ++i) out[i] = decimalValue(in[i]);
}

}  // namespace fw::eng
