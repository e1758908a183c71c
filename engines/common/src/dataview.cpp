// Bounds of a data view: the kernels check a view once, then index it freely.
#include "fenwix/engine/dataview.h"

namespace fw::eng {

bool DataView::fits() const {
  if (items < 0 || variables < 0) return false;
  if (items == 0 || variables == 0) return true;
  const std::size_t last = static_cast<std::size_t>(items - 1) * itemStride +
                           static_cast<std::size_t>(variables - 1) * variableStride;
  return last < data.size();
}

}  // namespace fw::eng
