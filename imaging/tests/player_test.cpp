// The animation player: the frame clock (delays, loop passes, frames that wait for a
// click) and the composition of frames by their disposal methods.
#include "fenwix/imaging/player.h"

#include <gtest/gtest.h>

#include "fenwix/imaging/iterator.h"

namespace fw::img {
namespace {

constexpr ColourRef kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kGrey = 0x808080,
                    kYellow = 0x00FFFF;

std::unique_ptr<Dib> bar(int width, std::vector<ColourRef> colours) {
  auto dib = std::make_unique<Dib>(PixelFormat::Bit24, width, 1);
  DibWriter w(*dib);
  for (ColourRef c : colours) w.writePixel(c & 0xFF, (c >> 8) & 0xFF, c >> 16);
  return dib;
}

std::vector<std::uint32_t> row(const AnimationPlayer& p) { return p.picture().pixels; }
std::vector<std::uint32_t> argb(std::initializer_list<ColourRef> cs) {
  std::vector<std::uint32_t> out;
  for (ColourRef c : cs) out.push_back(argbOf(c));
  return out;
}

// Two 1 x 1 frames with the given delays and user-input flags, on a list of `loop`.
void twoFrames(AnimationPlayer& p, int loop, int delay0 = 10, bool user0 = false) {
  AnimatedImageList& list = p.images();
  list.width = list.height = 1;
  list.setLoopCount(loop);
  list.addFrame(bar(1, {kRed}), {0, 0, 0, user0, delay0}, "");
  list.addFrame(bar(1, {kGreen}), {0, 0, 0, false, 20}, "");
}

TEST(Player, LoopCountZeroPlaysForEver) {
  AnimationPlayer p;
  twoFrames(p, 0);
  ASSERT_TRUE(p.needBackground());
  p.paint();
  EXPECT_EQ(p.timerInterval(), 10);
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(p.timerActive()) << i;
    p.tick();
  }
  EXPECT_TRUE(p.timerActive());
}

TEST(Player, LoadedLoopCountOnePlaysOnceAndStopsOnTheLastFrame) {
  AnimatedImageList source;
  source.width = source.height = 1;
  source.setLoopCount(1);
  source.addFrame(bar(1, {kRed}), {0, 0, 0, false, 10}, "");
  source.addFrame(bar(1, {kGreen}), {0, 0, 0, false, 20}, "");
  ByteSink gif;
  source.saveToStream(gif);
  AnimationPlayer p;
  ByteSource in(gif);
  p.images().loadFromStream(in);
  EXPECT_EQ(p.loopsLeft(), 1);
  p.paint();
  int ticks = 0;
  while (p.timerActive() && ticks < 10) {
    p.tick();
    ++ticks;
  }
  EXPECT_EQ(ticks, 2);  // the first frame (drawn again by the first tick), then the second
  EXPECT_EQ(p.picture(), pictureOf(p.images().image(1)));
}

TEST(Player, FramesAddedToALoopCountOfOneMakeTwoPasses) {
  AnimationPlayer p;
  twoFrames(p, 1);
  EXPECT_EQ(p.loopsLeft(), 2);
  p.paint();
  int ticks = 0;
  while (p.timerActive() && ticks < 20) {
    p.tick();
    ++ticks;
  }
  EXPECT_EQ(ticks, 4);
}

TEST(Player, FrameTimings) {
  struct Case {
    const char* name;
    int delay;
    bool userInput;
    int interval;  // 0: armed, never fires
  };
  const Case cases[] = {{"no delay", 0, false, AnimationPlayer::kMinimumDelay},
                        {"delay", 70, false, 70},
                        {"waits for a click", 0, true, 0},
                        {"delay or a click", 40, true, 40}};
  for (const Case& c : cases) {
    AnimationPlayer p;
    twoFrames(p, 0, c.delay, c.userInput);
    p.paint();
    EXPECT_EQ(p.timerInterval(), c.interval) << c.name;
    EXPECT_EQ(p.waitingForUser(), c.userInput) << c.name;
    p.mouseDown();
    EXPECT_EQ(p.currentFrame(), c.userInput ? 1 : 0) << c.name;
  }
}

TEST(Player, ASingleFrameIsShownOnceAndNeverAnimated) {
  AnimationPlayer p;
  p.images().addFrame(bar(2, {kRed, kBlue}), {}, "");
  EXPECT_FALSE(p.needBackground());
  p.paint();
  EXPECT_FALSE(p.timerActive());
  EXPECT_EQ(row(p), argb({kRed, kBlue}));
}

TEST(Player, DisposalCompositing) {
  // Screen 4 x 1 on grey. What lies under the player is yellow.
  struct Case {
    const char* name;
    std::uint8_t firstDisposal, secondDisposal;
    bool secondTransparent;
    std::vector<std::uint32_t> afterSecond, afterThird;
  };
  const Case cases[] = {
      {"keep", 1, 0, false, argb({kRed, kRed, kGreen, kBlue}), argb({kBlue, kRed, kGreen, kBlue})},
      {"restore background colour", 2, 0, false, argb({kGrey, kGrey, kGreen, kBlue}),
       argb({kBlue, kGrey, kGreen, kBlue})},
      {"restore what lies under a transparent frame", 2, 0, true,
       argb({kYellow, kYellow, kYellow, kBlue}), argb({kBlue, kYellow, kYellow, kBlue})},
      {"transparent over kept", 1, 0, true, argb({kRed, kRed, kRed, kBlue}),
       argb({kBlue, kRed, kRed, kBlue})},
      {"restore the picture before", 1, 3, false, argb({kRed, kRed, kGreen, kBlue}),
       argb({kBlue, kRed, kRed, kRed})},
  };
  for (const Case& c : cases) {
    AnimationPlayer p;
    AnimatedImageList& list = p.images();
    list.width = 4;
    list.height = 1;
    list.backgroundColor = kGrey;
    list.addFrame(bar(4, {kRed, kRed, kRed, kRed}), {0, 0, c.firstDisposal, false, 10}, "");
    auto second = bar(2, {kGreen, kBlue});
    if (c.secondTransparent) {
      second->setTransparent(true);
      second->setTransparentColor(kGreen);
    }
    list.addFrame(std::move(second), {2, 0, c.secondDisposal, false, 10}, "");
    list.addFrame(bar(1, {kBlue}), {0, 0, 0, false, 10}, "");
    p.setBackground(Picture(4, 1, argbOf(kYellow)));
    p.paint();
    EXPECT_EQ(row(p), argb({kRed, kRed, kRed, kRed})) << c.name;
    p.tick();  // the first frame again
    p.tick();
    EXPECT_EQ(row(p), c.afterSecond) << c.name;
    p.tick();
    EXPECT_EQ(row(p), c.afterThird) << c.name;
  }
}

TEST(Player, DeletingTheLastFrameErasesToTheBackgroundAndStops) {
  AnimationPlayer p;
  twoFrames(p, 0);
  p.setBackground(Picture(1, 1, argbOf(kYellow)));
  p.paint();
  p.tick();
  EXPECT_EQ(p.currentFrame(), 1);
  p.images().deleteFrame(1);
  EXPECT_EQ(p.currentFrame(), 0);
  p.images().deleteFrame(0);
  EXPECT_FALSE(p.timerActive());
  EXPECT_EQ(row(p), argb({kYellow}));
}

// The frame on show (what a copy takes) is the one last drawn, not the next to draw;
// it follows its frame when an earlier one goes and is forgotten when it goes itself.
TEST(Player, TheFrameOnShowIsTheOneLastDrawn) {
  AnimationPlayer p;
  twoFrames(p, 0);
  EXPECT_EQ(p.shownFrame(), -1);
  p.paint();
  EXPECT_EQ(p.shownFrame(), 0);
  p.tick();  // draws the first frame again
  p.tick();  // draws the second; the next is the first
  EXPECT_EQ(p.shownFrame(), 1);
  EXPECT_EQ(p.currentFrame(), 0);
  EXPECT_EQ(p.picture(), pictureOf(p.images().image(p.shownFrame())));
  p.images().deleteFrame(0);
  EXPECT_EQ(p.shownFrame(), 0);
  EXPECT_EQ(p.picture(), pictureOf(p.images().image(p.shownFrame())));
  p.images().deleteFrame(0);
  EXPECT_EQ(p.shownFrame(), -1);
}

}  // namespace
}  // namespace fw::img
