// The isotropic mapping (see isotropic.h).
#include "fenwix/graph/isotropic.h"

#include <cstdlib>

namespace fw::graph {

namespace {

// a * b / c rounded to nearest, halves away from zero; c > 0.
int MulDiv(long long a, long long b, long long c) {
  const long long p = a * b;
  return static_cast<int>(p >= 0 ? (2 * p + c) / (2 * c) : -((-2 * p + c) / (2 * c)));
}

int Sign(int v) { return v < 0 ? -1 : 1; }

}  // namespace

Size IsotropicViewportExtent(Size w, Size v) {
  if (w.cx == 0 || w.cy == 0) return v;
  const long long wx = std::llabs(w.cx), wy = std::llabs(w.cy);
  const long long vx = std::llabs(v.cx), vy = std::llabs(v.cy);
  // Compare the scales vx / wx and vy / wy without division.
  if (vx * wy < vy * wx) return {v.cx, Sign(v.cy) * MulDiv(vx, wy, wx)};
  if (vx * wy > vy * wx) return {Sign(v.cx) * MulDiv(vy, wx, wy), v.cy};
  return v;
}

Mapping IsotropicMapping(Point windowOrg, Size windowExt, Point viewportOrg, Size viewportExt) {
  return {windowOrg, windowExt, viewportOrg, IsotropicViewportExtent(windowExt, viewportExt)};
}

Mapping IsotropicPageMapping(Size picture, int pageWidth, int pageHeight, int sizePercent,
                             int leftPercent, int topPercent) {
  const Size asked{pageWidth * sizePercent / 100, pageHeight * sizePercent / 100};
  const Size actual = IsotropicViewportExtent(picture, asked);
  const Point origin{(pageWidth - actual.cx) * leftPercent / 100,
                     (pageHeight - actual.cy) * topPercent / 100};
  return {{0, 0}, picture, origin, actual};
}

}  // namespace fw::graph
