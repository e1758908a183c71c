// Decimals of singles (std::to_chars gives the shortest that reads back, and
// std::from_chars the double nearest a decimal, neither following the locale), and
// their common scale.
#include "fenwix/nms/decimal_scale.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace fw::nms {

namespace {

constexpr double kExactWhole = 0x1p53;  // whole numbers below this are doubles exactly

// 10^k for k = 0..18, the powers an int64 holds.
constexpr std::int64_t kPow10[] = {1,
                                   10,
                                   100,
                                   1000,
                                   10000,
                                   100000,
                                   1000000,
                                   10000000,
                                   100000000,
                                   1000000000,
                                   10000000000,
                                   100000000000,
                                   1000000000000,
                                   10000000000000,
                                   100000000000000,
                                   1000000000000000,
                                   10000000000000000,
                                   100000000000000000,
                                   1000000000000000000};

Decimal normalized(std::int64_t digits, int exponent) {
  if (digits == 0) return {0, 0, true};
  while (digits % 10 == 0) digits /= 10, ++exponent;
  return {digits, exponent, true};
}

}  // namespace

namespace {

// The shortest digits of `buf` .. `end`, written as d.ddddde+XX, as digits and exponent.
Decimal fromScientific(const char* buf, const char* end) {
  std::int64_t digits = 0;
  int fraction = 0;
  bool negative = false, point = false;
  const char* c = buf;
  if (*c == '-') negative = true, ++c;
  for (; c != end && *c != 'e'; ++c) {
    if (*c == '.') {
      point = true;
      continue;
    }
    digits = digits * 10 + (*c - '0');
    if (point) ++fraction;
  }
  int exponent = 0;
  if (c != end) {
    ++c;
    if (*c == '+') ++c;
    std::from_chars(c, end, exponent);
  }
  return normalized(negative ? -digits : digits, exponent - fraction);
}

}  // namespace

Decimal decimalOf(float v) {
  if (!std::isfinite(v)) return {0, 0, false};
  // A whole number up to 2^24 is its own shortest decimal (counts and cover classes).
  const double wide = static_cast<double>(v);
  if (std::fabs(wide) <= 0x1p24 && wide == std::trunc(wide))
    return normalized(static_cast<std::int64_t>(wide), 0);
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  if (ec != std::errc()) return {0, 0, false};
  // d.ddddde+XX: at most nine digits.
  return fromScientific(buf, end);
}

Decimal decimalOf(double v) {
  if (!std::isfinite(v)) return {0, 0, false};
  if (std::fabs(v) < kExactWhole && v == std::trunc(v))
    return normalized(static_cast<std::int64_t>(v), 0);
  char buf[40];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  if (ec != std::errc()) return {0, 0, false};
  // d.dddde+XX: at most seventeen digits, which an int64 holds.
  return fromScientific(buf, end);
}

namespace {

template <class T>
int finestPlaceOf(std::span<const T> data) {
  int place = kNoPlace;
  for (const T v : data) {
    const Decimal d = decimalOf(v);
    if (d.finite && d.digits != 0) place = std::min(place, d.exponent);
  }
  return place;
}

}  // namespace

int finestPlace(std::span<const float> data) { return finestPlaceOf(data); }
int finestPlace(std::span<const double> data) { return finestPlaceOf(data); }

Scaled onScale(const Decimal& d, int place) {
  if (!d.finite) return {std::nan(""), false};
  if (d.digits == 0) return {0.0, true};
  const int shift = d.exponent - place;
  if (shift >= 0 && shift <= 18) {
    const std::int64_t limit = static_cast<std::int64_t>(kExactWhole) / kPow10[shift];
    if (std::llabs(d.digits) < limit) return {static_cast<double>(d.digits * kPow10[shift]), true};
  }
  // The digits and the moved exponent as a decimal, read as the double nearest it.
  char text[48];
  char* end = std::to_chars(text, text + 24, d.digits).ptr;
  *end++ = 'e';
  end = std::to_chars(end, text + sizeof text, shift).ptr;
  double value = 0.0;
  const auto r = std::from_chars(text, end, value);
  if (r.ec != std::errc()) return {std::nan(""), false};
  return {value, false};
}

}  // namespace fw::nms
