/*
 * Holds the arithmetic behind turning, zooming, the knob, hit testing and recordings, with no
 * drawing or timers. A knob drag runs from Press through Move to Release, with KnobMouseAngle
 * supplying the angles; lastAngle links one move to the next. HitTest works on items already
 * projected to the window, and RecordingAngles computes all frames in advance.
 */
#include "fenwix/view3d/rotation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "fenwix/model/celltext.h"

namespace fw::view3d {

// Only the sign of step counts, and 0 steps up. Going down, 1 gives 0 and then 359; going up, 359
// gives 360 and then 1.
int StepAngle(int angle, int step) {
  if (step < 0) {
    if (angle == 0) angle = 360;
    return angle - 1;
  }
  if (angle == 360) angle = 0;
  return angle + 1;
}

float ZoomedDistance(float distance, int tag) {
  return std::min(0.0f, distance + static_cast<float>(tag) / 10.0f);
}

int StepRotationDelay(int delay, int tag) {
  return std::clamp(delay + tag, kMinRotationDelay, kMaxRotationDelay);
}

namespace {

// Degrees per radian as the knob converts them.
constexpr double kDegreesPerRadian = 57.2957795131;

double KnobRadians(int x, int y, int width, int height) {
  const int a = height / 2 - y;  // upwards positive
  const int b = x - width / 2;   // rightwards positive
  const auto length = static_cast<float>(std::sqrt(static_cast<float>(a * a + b * b)));
  constexpr double pi = std::numbers::pi;
  if (length == 0.0f) return 0;
  // Level with the centre the quotient below would divide by zero.
  if (a == 0) return b > 0 ? pi / 2 : 3 * pi / 2;
  // Straight below the centre the quotient is zero, the same as straight above, so this case must
  // be told apart first.
  if (b == 0 && a < 0) return pi;
  // The arctangent covers only half a turn, so the signs pick the rest. In a 100 x 100 knob (75,
  // 25) gives 45 degrees, while (25, 25) gives -45 and becomes 315.
  const double t = std::atan(static_cast<double>(b) / a);
  if (t >= 0) return b >= 0 ? t : t + pi;
  return b > 0 ? t + pi : t + 2 * pi;
}

}  // namespace

int KnobMouseAngle(int x, int y, int width, int height) {
  // Rounded to the nearest degree, ties to even.
  return static_cast<int>(std::nearbyint(KnobRadians(x, y, width, height) * kDegreesPerRadian));
}

bool KnobState::SetPosition(int value) {
  if (value == position) return false;
  position = value > max ? max : (value < min ? min : value);
  return true;
}

void KnobState::Press(int mouseAngle) {
  lastAngle = mouseAngle;
  dragging = true;
}

bool KnobState::Move(int mouseAngle) {
  if (!dragging) return false;
  // Passing the top from 359 to 1 at position 100 gives 100 + 1 - 359 = -258, and adding 360 makes
  // 102, a turn of 2 degrees.
  int d = position + mouseAngle - lastAngle;
  if (d > 359) d -= 360;
  if (d < 0) d += 360;
  // Updated even when the position is held at a limit, so the knob turns back as soon as the mouse
  // reverses.
  lastAngle = mouseAngle;
  const int before = position;
  SetPosition(d);
  return position != before;
}

int KnobFaceHeight(int height, int position, bool rotationEffect) {
  return height - (rotationEffect && position % 2 != 0 ? 3 : 4);
}

KnobPoint KnobMarkPoint(int position, int w, int h, int fraction) {
  const int cx = w / 2, cy = h / 2;
  const double angle = position / kDegreesPerRadian;
  const double s = std::sin(angle), c = std::cos(angle);
  // On a 60 x 60 face with fraction 6 the radius is 30 - 10 = 20, so position 90 gives the point
  // (50, 30).
  return {static_cast<int>(std::lround((cx - w / fraction) * s + cx)),
          static_cast<int>(std::lround(cy - (cy - h / fraction) * c))};
}

std::optional<Hit> HitTest(const std::vector<ScreenItem>& tips, const std::vector<ScreenItem>& rows,
                           const std::vector<ScreenItem>& cols, int x, int y, int surfaceHeight) {
  // How near, in pixels, the mouse must be to an item's window position.
  constexpr int kReach = 8;
  // The reach is a square, not a circle. Item positions count y from the bottom and the mouse from
  // the top, hence the subtraction.
  auto near = [&](const ScreenItem& it) {
    return std::abs(x - static_cast<int>(std::lround(it.at.x))) <= kReach &&
           std::abs(y - (surfaceHeight - static_cast<int>(std::lround(it.at.y)))) <= kReach;
  };
  const std::array<std::pair<HitKind, const std::vector<ScreenItem>*>, 3> lists{
      {{HitKind::Tip, &tips}, {HitKind::Row, &rows}, {HitKind::Column, &cols}}};
  // The first match in list order wins, even if a later item is nearer.
  for (const auto& [kind, list] : lists)
    for (const ScreenItem& it : *list)
      if (near(it)) return Hit{kind, it.item};
  return std::nullopt;
}

text::SheetText PointHint(const text::SheetText& name, const Vec3& c,
                          const std::array<text::SheetText, 3>& titles) {
  const float v[3] = {c.x, c.y, c.z};
  text::SheetText hint = name;
  // Lines are separated by a carriage return alone, without a line feed.
  for (int k = 0; k < 3; ++k)
    hint = text::joined(hint, "\r", titles[static_cast<std::size_t>(k)], ": ",
                        text::SheetText::fromBytes(model::FormatGeneral(v[k], 5)));
  return hint;
}

int FrameCount(int stepsIndex) {
  constexpr auto kFrames = std::to_array<int>({18, 24, 36, 72, 360});
  return kFrames[static_cast<std::size_t>(std::clamp(stepsIndex, 0, 4))];
}

std::vector<FrameAngles> RecordingAngles(const RecordingChoice& c) {
  const int n = FrameCount(c.steps);
  // Divides evenly for each frame count, so the frames make one full turn and the step after the
  // last would return to the start.
  const int step = 360 / n;
  int h = 0, v = 0;
  // Horizontal movement changes the turn (y) and vertical movement the tilt (x); the direction not
  // chosen keeps a step of 0.
  if (c.direction == 0 || c.direction == 2) h = c.horizontal == 0 ? step : -step;
  if (c.direction == 1 || c.direction == 2) v = c.vertical == 0 ? step : -step;
  auto wrap = [](int a) { return a > 360 ? a - 360 : (a < 0 ? a + 360 : a); };
  FrameAngles at{c.startX < 0 ? c.startX + 360 : c.startX,
                 c.startY < 0 ? c.startY + 360 : c.startY};
  std::vector<FrameAngles> frames;
  frames.reserve(static_cast<std::size_t>(n));
  for (int f = 0; f < n; ++f) {
    // Stored before stepping, so the first frame is the start itself. A tilt of 340 going up in 36
    // frames runs 340, 350, 360, 10.
    frames.push_back(at);
    at = {wrap(at.x + v), wrap(at.y + h)};
  }
  return frames;
}

}  // namespace fw::view3d
