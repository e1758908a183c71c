// The camera and the projection of the 3-D view, the same matrices the renderer loads
// into OpenGL: a 90-degree perspective of aspect 1 from depth 1 to 5, a translation by
// the camera's height and distance, a tilt about x and a turn about y, and the viewport
// rule. Window positions count y from the bottom as OpenGL does.
#pragma once

#include <array>
#include <optional>

namespace fw::view3d {

struct Vec3 {
  float x = 0, y = 0, z = 0;
  friend bool operator==(const Vec3&, const Vec3&) = default;
};

// Column-major, as glLoadMatrixf takes it.
struct Mat4 {
  std::array<float, 16> m{};
  static Mat4 identity();
  Mat4 operator*(const Mat4& o) const;
};

// The view state: tilt and turn in whole degrees 0..360, camera height and distance.
struct Camera {
  int xAngle = 340;
  int yAngle = 45;
  float height = -0.45f;
  float distance = -2.95f;
  int viewportShift = 0;
};

struct Viewport {
  int x = 0, y = 0, width = 0, height = 0;
};

// The viewport of a surface `width` x `height` under a toolbar of `toolbarHeight`: the
// scene stretches over the width and the height below the toolbar, raised by a seventh
// of the whole height plus the shift.
Viewport ViewportFor(int width, int height, int toolbarHeight, int shift);

Mat4 Perspective();
Mat4 ModelView(const Camera& camera);

struct WindowPoint {
  float x = 0, y = 0, depth = 0;  // y from the bottom of the surface
};

// The window position of a scene point, or nothing when it lies outside the view
// volume (OpenGL clips it away).
std::optional<WindowPoint> Project(const Vec3& p, const Mat4& modelView, const Mat4& projection,
                                   const Viewport& viewport);

// The quadrants of a view: the turn quadrant from the turn angle, the view quadrant
// from the turn angle less 180 when the view is tilted over (70 < tilt < 250). An angle
// of exactly 0 keeps the previous quadrant.
struct Quadrants {
  int turn = 0;
  int view = 0;
};
Quadrants GetQuadrants(const Camera& camera, Quadrants previous);

// The label offset factors of an angle in degrees: f1 in -0.5..0.5, f2 in -1..0.
struct AngleFactors {
  float f1 = 0, f2 = 0;
};
AngleFactors FactorsOf(int angle);

// Which of the four bottom sides carry tick labels: 0 front and 1 back of axis 1,
// 2 left and 3 right of axis 2. All four unless only the sides facing the viewer.
std::array<bool, 4> SidesLabelled(bool oneSideOnly, int viewQuadrant);

}  // namespace fw::view3d
