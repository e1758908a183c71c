// Allocation of items to groups by the integer part of their grouping value; a
// linear search over the groups found so far, as groups are few.
#include "fenwix/engine/groups.h"

#include <cmath>

namespace fw::eng {

namespace {
constexpr int kErrTooManyGroups = 65;
constexpr int kErrGroupDefinition = 68;
// The largest float below 2^31 and the smallest at or above -2^31: truncation of
// anything beyond them has no integer value.
constexpr float kIdentifierLimit = 2147483648.0f;
}  // namespace

bool groupIdentifier(float value, int& id) {
  if (!std::isfinite(value)) return false;
  const float t = std::trunc(value);
  if (t >= kIdentifierLimit || t < -kIdentifierLimit) return false;
  id = static_cast<int>(t);
  return true;
}

EngineError assignGroups(std::span<const float> values, int capacity, GroupAllocation& out) {
  EngineError err;
  out = GroupAllocation{};
  out.groupOf.assign(values.size(), 0);
  for (std::size_t i = 0; i < values.size(); ++i) {
    int ident = 0;
    if (!groupIdentifier(values[i], ident)) {
      err.set(kErrGroupDefinition, 0, static_cast<int>(i) + 1);
      return err;
    }
    int k = 0;
    while (k < out.count() && out.id[k] != ident) ++k;
    if (k == out.count()) {
      if (out.count() >= capacity) {
        err.set(kErrTooManyGroups);
        return err;
      }
      out.id.push_back(ident);
      out.size.push_back(0);
    }
    ++out.size[k];
    out.groupOf[i] = k + 1;
  }
  return err;
}

}  // namespace fw::eng
