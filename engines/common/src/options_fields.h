// Fixed-field value readers of the options reader: Iw and Fw.d input with blanks
// ignored and implied decimals, Aw text padded with blanks, and an Iw writer for the
// error note. Numbers never pass through the locale (std::from_chars / to_chars).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fw::eng::fields {

// Iw: columns 1..width; blanks ignored, all blank reads 0; anything but an optional
// sign and digits, or a value beyond 32 bits, fails.
bool readInteger(std::string_view line, int width, std::int32_t& out);
// Fw.d: columns 1..width; blanks ignored, all blank reads 0; without a point the
// digits carry d implied decimals ("5" is 0.005 with d = 3). Exponents E, e, D, d.
bool readReal(std::string_view line, int width, int implied, float& out);
// Aw: the first width characters, padded with blanks to width.
std::string readText(std::string_view line, std::size_t width);
// Iw output: right-aligned in width columns, asterisks when it does not fit.
std::string rightAligned(std::int64_t value, int width);

}  // namespace fw::eng::fields
