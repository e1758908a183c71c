/*
 * Builds the camera matrices of the 3-D view and carries scene points through them to window
 * positions. ModelView places the scene before the camera, Perspective makes clip coordinates, and
 * Project multiplies the two, clips and maps the result into the viewport. The angle functions
 * derive from the same camera the quadrants, label offsets and labelled sides. Matrices are
 * column-major and act on column vectors, so in a product the rightmost factor applies first.
 */
#include "fenwix/view3d/projection.h"

#include <cmath>
#include <numbers>

namespace fw::view3d {
namespace {

float& At(Mat4& a, int row, int col) { return a.m[static_cast<std::size_t>(col * 4 + row)]; }
float At(const Mat4& a, int row, int col) { return a.m[static_cast<std::size_t>(col * 4 + row)]; }

Mat4 Translation(float x, float y, float z) {
  Mat4 t = Mat4::identity();
  At(t, 0, 3) = x;
  At(t, 1, 3) = y;
  At(t, 2, 3) = z;
  return t;
}

// A rotation by `degrees` about the x axis (axis 0) or the y axis (axis 1), as
// glRotatef makes it.
Mat4 Rotation(float degrees, int axis) {
  const double a = degrees * std::numbers::pi / 180.0;
  const auto c = static_cast<float>(std::cos(a));
  const auto s = static_cast<float>(std::sin(a));
  Mat4 r = Mat4::identity();
  if (axis == 0) {
    At(r, 1, 1) = c;
    At(r, 1, 2) = -s;
    At(r, 2, 1) = s;
    At(r, 2, 2) = c;
  } else {
    At(r, 0, 0) = c;
    At(r, 0, 2) = s;
    At(r, 2, 0) = -s;
    At(r, 2, 2) = c;
  }
  return r;
}

int QuadrantOf(int a, int previous) {
  // Both 0 and 360 occur as the same view; 0 keeps the previous quadrant, while 360 falls through
  // to 3.
  if (a == 0) return previous;
  if (a <= 90) return 0;
  if (a <= 180) return 1;
  if (a <= 270) return 2;
  return 3;
}

}  // namespace

Mat4 Mat4::identity() {
  Mat4 r;
  // Sets only the diagonal; the other entries are already zero from the member's initializer.
  for (int i = 0; i < 4; ++i) At(r, i, i) = 1;
  return r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += At(*this, row, k) * At(o, k, col);
      At(r, row, col) = sum;
    }
  return r;
}

Viewport ViewportFor(int width, int height, int toolbarHeight, int shift) {
  return {0, height / 7 + shift, width, height - toolbarHeight};
}

Mat4 Perspective() {
  // A field of view of 90 degrees: cot(45) = 1; aspect 1, near 1, far 5.
  constexpr float near = 1, far = 5;
  Mat4 p;
  At(p, 0, 0) = 1;
  At(p, 1, 1) = 1;
  // These two entries are -1.5 and -2.5. At z = -1 depth is (1.5 - 2.5) / 1 = -1, and at z = -5 it
  // is (7.5 - 2.5) / 5 = 1.
  At(p, 2, 2) = (far + near) / (near - far);
  At(p, 2, 3) = 2 * far * near / (near - far);
  At(p, 3, 2) = -1;
  return p;
}

// A point is turned about y first, then tilted about x, then moved away; another order would tilt
// about an axis that turns with the scene. The default tilt of 340 becomes a rotation by 20
// degrees.
Mat4 ModelView(const Camera& camera) {
  return Translation(0, camera.height, camera.distance) *
         Rotation(static_cast<float>(360 - camera.xAngle), 0) *
         Rotation(static_cast<float>(360 - camera.yAngle), 1);
}

std::optional<WindowPoint> Project(const Vec3& p, const Mat4& modelView, const Mat4& projection,
                                   const Viewport& viewport) {
  const Mat4 mvp = projection * modelView;
  float clip[4];
  for (int row = 0; row < 4; ++row)
    clip[row] =
        At(mvp, row, 0) * p.x + At(mvp, row, 1) * p.y + At(mvp, row, 2) * p.z + At(mvp, row, 3);
  const float w = clip[3];
  // Rejects points at or behind the camera before the division by w; the negated test also catches
  // a NaN.
  if (!(w > 0)) return std::nullopt;
  for (int i = 0; i < 3; ++i)
    if (clip[i] < -w || clip[i] > w) return std::nullopt;
  const float nx = clip[0] / w, ny = clip[1] / w, nz = clip[2] / w;
  return WindowPoint{viewport.x + (nx + 1) * 0.5f * static_cast<float>(viewport.width),
                     viewport.y + (ny + 1) * 0.5f * static_cast<float>(viewport.height),
                     (nz + 1) * 0.5f};
}

Quadrants GetQuadrants(const Camera& camera, Quadrants previous) {
  int a = camera.yAngle;
  // Tilted over, the viewer faces the opposite sides: tilt 100 and turn 45 give -135, then 225, so
  // the view quadrant is 2 while the turn quadrant is 0.
  if (camera.xAngle > 70 && camera.xAngle < 250) a -= 180;
  if (a < 0) a += 360;
  return {QuadrantOf(camera.yAngle, previous.turn), QuadrantOf(a, previous.view)};
}

AngleFactors FactorsOf(int angle) {
  // Adds 360 once, so the angle must be at least -360. For 45 both factors are -0.25; at 90 and
  // 270 the branches of f1 meet at -0.5 and 0.5.
  int a = angle < 0 ? angle + 360 : angle;
  const auto f = static_cast<float>(a);
  AngleFactors r;
  if (a < 90)
    r.f1 = -f / 180;
  else if (a < 270)
    r.f1 = (f - 180) / 180;
  else
    r.f1 = (360 - f) / 180;
  r.f2 = std::fabs(180 - f) / 180 - 1;
  return r;
}

std::array<bool, 4> SidesLabelled(bool oneSideOnly, int v) {
  if (!oneSideOnly) return {true, true, true, true};
  return {v == 0 || v == 3, v == 1 || v == 2, v == 2 || v == 3, v == 0 || v == 1};
}

}  // namespace fw::view3d
