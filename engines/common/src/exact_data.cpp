// The decimal values of singles: std::to_chars gives the shortest decimal that reads back
// as the single, std::from_chars the double (or long double) nearest that decimal,
// neither following the locale.
#include "fenwix/engine/exact_data.h"

#include <charconv>
#include <system_error>

namespace fw::eng {

long double wideDecimalValue(float v) {
  if (!std::isfinite(v)) return static_cast<long double>(v);
  const long double wide = static_cast<long double>(v);
  if (std::fabs(wide) <= 0x1p24L && wide == std::trunc(wide)) return wide;
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  if (ec != std::errc()) return wide;
  long double d = wide;
  const auto r = std::from_chars(buf, end, d);
  if (r.ec != std::errc()) return wide;
  return d;
}

void decimalValues(std::span<const float> in, std::span<long double> out) {
  for (std::size_t i = 0; i < in.size() && i < out.size(); ++i) out[i] = wideDecimalValue(in[i]);
}

long double wideDecimalValue(double v) {
  const long double wide = static_cast<long double>(v);
  if (!std::isfinite(v) || (std::fabs(v) <= 0x1p53 && v == std::trunc(v))) return wide;
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  if (ec != std::errc()) return wide;
  long double d = wide;
  const auto r = std::from_chars(buf, end, d);
  if (r.ec != std::errc()) return wide;
  return d;
}

}  // namespace fw::eng
