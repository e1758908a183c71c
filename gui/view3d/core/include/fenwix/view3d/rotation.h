// How the 3-D view turns, without a display: one-degree steps of the tilt and turn
// (0 and 360 both occur), the camera's zoom, the rotary knob's mouse angle and drag,
// the hit test that names a clicked point, and the angles of an animated recording.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "fenwix/view3d/labels.h"

namespace fw::view3d {

// One step of an angle: with step -1 an angle of 0 becomes 360 before it decreases,
// with step +1 an angle of 360 becomes 0 before it increases.
int StepAngle(int angle, int step);

// The camera distance after a zoom click (+1 in, -1 out): a tenth per click, never
// beyond 0 (the camera at the scene's centre).
float ZoomedDistance(float distance, int tag);

// The rotation delay after a faster (-1) or slower (+1) click, kept in 1..25; the timer
// interval is the delay times 20 milliseconds.
inline constexpr int kMinRotationDelay = 1, kMaxRotationDelay = 25;
int StepRotationDelay(int delay, int tag);
inline int TimerInterval(int delay) { return delay * 20; }

// ---- The rotary knob ----------------------------------------------------------------------

// The angle in whole degrees, clockwise from the top, of the point (x, y) of a knob of
// width x height pixels around its centre (0 at the centre itself), 0..359 or 360 when
// the angle rounds up to it.
int KnobMouseAngle(int x, int y, int width, int height);

// A knob's position: limited to min..max when set; a drag turns it by the change of the
// mouse's angle, wrapping from 359 to 0 and back.
struct KnobState {
  int min = 0, max = 360;
  int position = 0;
  bool dragging = false;
  int lastAngle = 0;

  // The position limited to min..max; true when it changed.
  bool SetPosition(int value);
  void Press(int mouseAngle);
  // True when the drag changed the position (the knob then reports it).
  bool Move(int mouseAngle);
  void Release() { dragging = false; }
};

// The end of the knob's mark at `position` degrees on a face of w x h: the inner point
// at two thirds of the radius (fraction 6) or the outer at fifteen sixteenths (32).
struct KnobPoint {
  int x = 0, y = 0;
};
KnobPoint KnobMarkPoint(int position, int w, int h, int fraction);

// The height of a knob's face inside a control `height` pixels high: 4 pixels less, or
// 3 less at an odd position when the rotation effect (a face that bobs by a pixel as it
// turns) is on.
int KnobFaceHeight(int height, int position, bool rotationEffect);

// ---- Naming a clicked item ----------------------------------------------------------------

enum class HitKind { Tip, Row, Column };
struct Hit {
  HitKind kind = HitKind::Row;
  int item = -1;  // index in its list (for tips: the position in the vector order)
};

// The first item within 8 pixels of the mouse (x, y from the top of a surface of
// `surfaceHeight`): the vector tips first, then the rows, then the columns.
std::optional<Hit> HitTest(const std::vector<ScreenItem>& tips, const std::vector<ScreenItem>& rows,
                           const std::vector<ScreenItem>& cols, int x, int y, int surfaceHeight);

// The hint of a point: its name, then each axis title with its working coordinate in
// the general format of 5 significant digits, a line each; worksheet text like the name
// (the titles are the program's own, ASCII).
text::SheetText PointHint(const text::SheetText& name, const Vec3& coordinates,
                          const std::array<text::SheetText, 3>& axisTitles);

// ---- The animated recording ---------------------------------------------------------------

// The recorder's choices ("Animated GIF"): direction 0 horizontal, 1 vertical, 2 both;
// horizontal 0 left, 1 right; vertical 0 up, 1 down; steps index 0..4 of 18, 24, 36, 72, 360.
struct RecordingChoice {
  int direction = 0, horizontal = 0, vertical = 0, steps = 2;
  int startX = 340, startY = 45;  // as entered, -360..360
};

struct FrameAngles {
  int x = 0, y = 0;
  friend bool operator==(const FrameAngles&, const FrameAngles&) = default;
};

int FrameCount(int stepsIndex);
// The tilt and turn of every frame: the start (a negative angle gains 360), then each
// frame one step on, a sum above 360 losing 360 and a negative one gaining 360.
std::vector<FrameAngles> RecordingAngles(const RecordingChoice& c);

}  // namespace fw::view3d
