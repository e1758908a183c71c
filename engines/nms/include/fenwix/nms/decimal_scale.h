// Data as the decimals the user typed, put on one decimal scale: every datum is its
// digits times 10 to the power of the finest decimal place among the data, so that
// dune's cover classes, dune in hundredths and dune times 1e-30 are the same whole
// numbers here. The dissimilarities' orders do not depend on the unit (each measure's
// key is the same or a positive multiple at any unit), and whole numbers below 2^53
// are held exactly, as are their sums and products while they stay below it: the tie
// keys computed from them are the same numbers at every power of ten, and exact where
// the arithmetic is.
#pragma once

#include <cstdint>
#include <span>

namespace fw::nms {

// The shortest decimal that reads back as a single: digits times 10^exponent, the digits
// without trailing zeros (0 and exponent 0 for a zero). Not finite: `finite` is false.
struct Decimal {
  std::int64_t digits = 0;
  int exponent = 0;
  bool finite = true;
};
Decimal decimalOf(float v);
// The same for a value as typed, held in double: the shortest decimal that reads back as it
// (10000002.7, 20240105), which a single may not hold.
Decimal decimalOf(double v);

// The finest decimal place among `data` (the least exponent of a datum that is not zero);
// kNoPlace when every datum is zero.
inline constexpr int kNoPlace = 1 << 20;
int finestPlace(std::span<const float> data);
int finestPlace(std::span<const double> data);

// A datum on the scale of the place `place`: its digits times 10^(exponent - place), and
// whether that double is the decimal exactly (a whole number below 2^53). Otherwise it is
// the double nearest the decimal, within half a unit in its last place.
struct Scaled {
  double value;
  bool exact;
};
Scaled onScale(const Decimal& d, int place);

}  // namespace fw::nms
