// The view's steps, zoom and delay; the knob's mouse angle and drag; the hit test and
// hint of a clicked point; the angles of a recording.
#include "fenwix/view3d/rotation.h"

#include <gtest/gtest.h>

namespace fw::view3d {
namespace {

TEST(View3DRotation, StepsPassThroughBothZeroAnd360) {
  EXPECT_EQ(StepAngle(1, -1), 0);
  EXPECT_EQ(StepAngle(StepAngle(1, -1), -1), 359);
  EXPECT_EQ(StepAngle(359, 1), 360);
  EXPECT_EQ(StepAngle(StepAngle(359, 1), 1), 1);
  EXPECT_EQ(StepAngle(45, 1), 46);
}

TEST(View3DRotation, ZoomStopsAtTheCentreAndTheDelayStaysInRange) {
  float d = -2.95f;
  for (int i = 0; i < 40; ++i) d = ZoomedDistance(d, 1);
  EXPECT_EQ(d, 0.0f);
  EXPECT_NEAR(ZoomedDistance(-2.95f, -1), -3.05f, 1e-6);
  EXPECT_EQ(StepRotationDelay(1, -1), 1);
  EXPECT_EQ(StepRotationDelay(25, 1), 25);
  EXPECT_EQ(StepRotationDelay(2, 1), 3);
  EXPECT_EQ(TimerInterval(2), 40);
}

TEST(View3DKnob, MouseAngleClockwiseFromTheTop) {
  struct Case {
    int x, y, degrees;
  } cases[] = {
      {30, 30, 0},   {30, 0, 0},   {60, 30, 90}, {30, 60, 180}, {0, 30, 270}, {60, 0, 45},
      {60, 60, 135}, {0, 60, 225}, {0, 0, 315},  {31, 0, 2}};  // atan(1/30) = 1.909 degrees
  for (const auto& c : cases)
    EXPECT_EQ(KnobMouseAngle(c.x, c.y, 60, 60), c.degrees) << c.x << "," << c.y;
}

// The knob's position after pressing at angle `from` and moving through `through`.
int Drag(int start, std::initializer_list<int> angles) {
  KnobState k;
  k.SetPosition(start);
  auto it = angles.begin();
  k.Press(*it);
  for (++it; it != angles.end(); ++it) k.Move(*it);
  return k.position;
}

TEST(View3DKnob, DragTurnsByTheChangeOfAngleAndWraps) {
  EXPECT_EQ(Drag(350, {340, 350, 360}), 10);  // 350 + 20 across the top
  EXPECT_EQ(Drag(350, {0, 20}), 10);
  EXPECT_EQ(Drag(5, {100, 90}), 355);    // 5 - 10
  EXPECT_EQ(Drag(90, {200, 260}), 150);  // relative, not absolute
  KnobState k;
  k.SetPosition(40);
  k.Press(10);
  EXPECT_FALSE(k.Move(10));  // no movement: no change reported
  EXPECT_TRUE(k.Move(12));
  EXPECT_EQ(k.position, 42);
  k.Release();
  EXPECT_FALSE(k.Move(50));
  EXPECT_EQ(k.position, 42);
  EXPECT_TRUE(k.SetPosition(400));
  EXPECT_EQ(k.position, 360);
  EXPECT_FALSE(k.SetPosition(360));
}

TEST(View3DKnob, TheMarkPointsWhereThePositionSays) {
  // A 56 x 56 face: centre 28, inner radius 28 - 9 = 19.
  EXPECT_EQ(KnobMarkPoint(0, 56, 56, 6).x, 28);
  EXPECT_EQ(KnobMarkPoint(0, 56, 56, 6).y, 9);
  EXPECT_EQ(KnobMarkPoint(90, 56, 56, 6).x, 47);
  EXPECT_EQ(KnobMarkPoint(180, 56, 56, 6).y, 47);
  EXPECT_EQ(KnobMarkPoint(270, 56, 56, 6).x, 9);
}

TEST(View3DKnob, TheRotationEffectRaisesTheFaceAtOddPositionsOnly) {
  EXPECT_EQ(KnobFaceHeight(60, 11, false), 56);
  EXPECT_EQ(KnobFaceHeight(60, 10, true), 56);
  EXPECT_EQ(KnobFaceHeight(60, 11, true), 57);
  EXPECT_EQ(KnobFaceHeight(60, 359, true), 57);
}

TEST(View3DHit, TipsBeforeRowsBeforeColumnsWithinEightPixels) {
  const std::vector<ScreenItem> tips{{0, {100, 100, 0}}};
  const std::vector<ScreenItem> rows{{3, {104, 96, 0}}, {5, {200, 50, 0}}};
  const std::vector<ScreenItem> cols{{1, {200, 52, 0}}};
  // Surface height 300: window y 100 is 200 from the top.
  auto h = HitTest(tips, rows, cols, 100, 200, 300);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->kind, HitKind::Tip);
  h = HitTest({}, rows, cols, 108, 204, 300);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->kind, HitKind::Row);
  EXPECT_EQ(h->item, 3);
  h = HitTest({}, {}, cols, 200, 248, 300);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->kind, HitKind::Column);
  EXPECT_FALSE(HitTest(tips, rows, cols, 91, 200, 300));   // 9 pixels left of the tip
  EXPECT_FALSE(HitTest(tips, rows, cols, 100, 100, 300));  // y is from the top
}

TEST(View3DHit, PointHintGivesFiveSignificantDigits) {
  EXPECT_EQ(PointHint("S1", {1.234567f, -0.5f, 100}, {"Axis 1", "Axis 2", "Axis 3"}),
            "S1\rAxis 1: 1.2346\rAxis 2: -0.5\rAxis 3: 100");
}

TEST(View3DRecording, EighteenLeftStepsFrom45) {
  RecordingChoice c;
  c.steps = 0;
  c.startY = 45;
  c.startX = 340;
  const auto frames = RecordingAngles(c);
  ASSERT_EQ(frames.size(), 18u);
  for (std::size_t f = 0; f < 16; ++f) EXPECT_EQ(frames[f], (FrameAngles{340, 45 + 20 * int(f)}));
  EXPECT_EQ(frames[16], (FrameAngles{340, 5}));
  EXPECT_EQ(frames[17], (FrameAngles{340, 25}));
}

TEST(View3DRecording, DirectionsSensesAndNegativeStarts) {
  RecordingChoice c;
  c.direction = 2;
  c.horizontal = 1;  // right: the turn decreases
  c.vertical = 0;    // up: the tilt increases
  c.steps = 2;       // 36 frames of 10 degrees
  c.startX = -90;
  c.startY = 5;
  const auto frames = RecordingAngles(c);
  ASSERT_EQ(frames.size(), 36u);
  EXPECT_EQ(frames[0], (FrameAngles{270, 5}));
  EXPECT_EQ(frames[1], (FrameAngles{280, 355}));
  EXPECT_EQ(frames[35], (FrameAngles{270 + 350 - 360, (5 - 350 + 720) % 360}));
  EXPECT_EQ(FrameCount(4), 360);
  c.direction = 1;
  c.vertical = 1;
  EXPECT_EQ(RecordingAngles(c)[1], (FrameAngles{260, 5}));
}

}  // namespace
}  // namespace fw::view3d
