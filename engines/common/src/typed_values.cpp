// The values of a matrix as typed (see typed_values.h).
#include "fenwix/engine/typed_values.h"

#include <algorithm>
#include <cmath>

#include "fenwix/engine/exact_data.h"

namespace fw::eng {

// Supplies a matrix's values as typed and recomputes packed squared distances from them. When the
// stored singles already equal the typed values the squares stay as they are; otherwise the
// distances are computed again in double precision, squared over the old ones, and the rounding
// bounds raised to match.
void typedValues(const Matrix& m, std::size_t first, std::size_t stride, std::span<double> out) {
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = typedValue(m, first + i * stride);
}

// One differing value is enough for false; an empty xmat without kept doubles gives true.
bool singlesAreTyped(const Matrix& m) {
  if (!m.values.empty()) return false;
  for (const float v : m.xmat)
    if (decimalValue(v) != static_cast<double>(v)) return false;
  return true;
}

EngineError retypeSquares(DistanceMeasure measure, const Matrix& m, const DataView& data,
                          PackedSquares& d, const StepTick& tick) {
  if (singlesAreTyped(m)) return {};
  WideDistances wide;
  if (const EngineError e = computeWideDistances(measure, data, {}, wide, tick, &m.values))
    return e;
  const std::span<double> out = d.values();
  // The loop below pairs the arrays by index, so unequal lengths are refused before d is changed.
  if (wide.values.size() != out.size()) {
    EngineError e;
    e.set(kErrUnexpected);
    return e;
  }
  double relative = 0.0, absolute = 0.0;
  for (std::size_t k = 0; k < out.size(); ++k) {
    const double v = wide.values[k], b = wide.bounds[k];
    out[k] = v * v;
    // |v'^2 - v^2| <= (2 |v| + b) b, and the product's own rounding.
    if (!std::isfinite(b)) continue;  // no bound: the computed squares' own stands
    // With v = 2 and b = 0.001 the relative term is 4.001 * 0.001 / 4, about 0.001. A zero v would
    // divide by zero, so its b * b goes to the absolute bound.
    if (v != 0.0)
      relative = std::max(relative, (2.0 * std::fabs(v) + b) * b / (v * v));
    else
      absolute = std::max(absolute, b * b);
  }
  d.setRounding(std::max(d.relativeRounding(), relative + kDoubleRoundoff),
                std::max(d.absoluteRounding(), absolute));
  return {};
}

}  // namespace fw::eng
