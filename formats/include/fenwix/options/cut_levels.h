// The rule that the program's setup dialog and the classification engine share for a
// user's TWINSPAN cut level: values and levels are compared in whole thousandths, so a
// level has to be a whole number of them, or it would be taken as the nearer one.
#pragma once

#include <cmath>

namespace fw::opt {

// A level typed in whole thousandths (0.1, 2.5, 9999.999) arrives as the nearest
// single-precision real, off by at most half its last place, a relative 2^-24: that and a
// hair for the product in double is the margin. Relative, so that a level of a mere
// fraction of a thousandth (2e-6, 1e-30) is no whole one, nor one half a thousandth off
// that single precision still tells apart (999.9995).
inline constexpr double kThousandthsMargin = 1.01 * 0x1p-24;

inline bool wholeThousandths(double level) {
  const double t = 1000.0 * level;
  if (!std::isfinite(t)) return false;
  return std::abs(t - std::nearbyint(t)) <= kThousandthsMargin * std::abs(t);
}

}  // namespace fw::opt
