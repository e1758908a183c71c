// The values of a matrix as typed (see typed_values.h).
#include "fenwix/engine/typed_values.h"

namespace fw::eng {

void typedValues(const Matrix& m, std::size_t first, std::size_t stride, std::span<double> out) {
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = typedValue(m, first + i * stride);
}

bool singlesAreTyped(const Matrix& m) {
  if (!m.values.empty()) return false;
  for (const float v : m.xmat)
    if (decimalValue(v) != static_cast<double>(v)) return false;
  return true;
}

}  // namespace fw::eng
