// The animation player without a display: it owns an animated image list, renders each
// frame once into a picture and a transparency mask, and composes the frames with their
// GIF disposal methods into the picture being shown. A window drives it with one timer
// (the player says when to arm it through onTimer), its paint events and mouse clicks,
// and shows picture(), which has the animation's logical screen size.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "fenwix/imaging/animlist.h"

namespace fw::img {

// A picture of 0xFFRRGGBB pixels, rows from the top.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  Picture() = default;
  Picture(int w, int h, std::uint32_t fill = 0xFF000000u)
      : width(w),
        height(h),
        pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}
  bool empty() const { return pixels.empty(); }
  std::uint32_t at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
  friend bool operator==(const Picture&, const Picture&) = default;
};

inline std::uint32_t argbOf(ColourRef c) {
  return 0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

class AnimationPlayer {
 public:
  // Delay of a frame that has none and waits for nobody (milliseconds).
  static constexpr int kMinimumDelay = 5;

  AnimationPlayer();
  ~AnimationPlayer();

  AnimatedImageList& images() { return images_; }
  // Replaces the frames by a copy of `source`.
  void setImages(const AnimatedImageList& source) { images_.assign(source); }

  // Timer requests: an interval in milliseconds, 0 for armed but never firing (a frame
  // waiting for a click), -1 for off.
  std::function<void(int interval)> onTimer;
  std::function<void()> onInvalidate;
  // The animation's size, when autoSize is on and the first frame arrives.
  std::function<void(int width, int height)> onAutoSize;

  bool autoRun() const { return autoRun_; }
  void setAutoRun(bool on);
  bool autoSize = false;
  bool allowTransparent = true;
  ColourRef backgroundColor = kWhite;

  void restart();
  void stop();
  void reset();

  // What lies under the player, shown through transparent frames (taken at the first
  // paint after frames arrive, when needBackground() is set).
  bool needBackground() const { return needBackground_; }
  void setBackground(Picture under) { background_ = std::move(under); }
  // A paint of the window: composes the current frame unless a tick has just done so.
  void paint();
  // The timer fired.
  void tick();
  // A mouse click: a frame that waits for the user goes on at once.
  void mouseDown();

  const Picture& picture() const { return shown_; }
  int currentFrame() const { return currentFrame_; }
  // The frame that picture() shows last drew (the one a copy takes); -1 before the first.
  int shownFrame() const { return shownFrame_; }
  bool timerActive() const { return timerInterval_ >= 0; }
  int timerInterval() const { return timerInterval_; }
  int loopsLeft() const { return loopsLeft_; }
  bool waitingForUser() const { return waitForUser_; }
  int width() const { return work_.width; }
  int height() const { return work_.height; }

 private:
  struct Rendered {
    Picture picture;
    std::vector<bool> mask;  // true where the frame shows what lies under it
    int left = 0, top = 0;
    bool transparent = false;
  };
  void frameAdded(int index);
  void frameDeleted(int index);
  void loopCountChanged();
  void createBuffers();
  void render(int index);
  void armTimer();
  void setTimer(int interval);
  void drawFrame();
  void invalidate() {
    if (onInvalidate) onInvalidate();
  }

  AnimatedImageList images_;
  std::vector<Rendered> frames_;
  bool autoRun_ = true;
  bool needBackground_ = false;
  bool fresh_ = false;
  int currentFrame_ = 0;
  int shownFrame_ = -1;
  std::uint8_t previousDisposal_ = 2;
  int loopsLeft_ = 0;
  bool waitForUser_ = false;
  int timerInterval_ = -1;
  Picture background_, work_, saved_, shown_;
};

// A graphic as a picture: a bitmap pixel by pixel, plain text as its background.
Picture pictureOf(const ExtGraphic& graphic);

}  // namespace fw::img
