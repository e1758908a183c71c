// The animation player's frame clock and compositing. Disposal methods: 0 and 1 draw the
// next frame over what is shown, 2 restores the background first (what lies under the
// player for a transparent frame, the background colour otherwise), 3 restores the
// picture saved before the frame that asked for it.
#include "fenwix/imaging/player.h"

#include "fenwix/imaging/iterator.h"

namespace fw::img {

// Turns a frame into ARGB pixels once, so drawing need not decode again. A bitmap is read row by
// row with full alpha. A plain text frame becomes a block of its background colour, without the
// text; other graphics give an empty picture of their size, negative sizes counting as 0.
Picture pictureOf(const ExtGraphic& graphic) {
  if (const auto* dib = dynamic_cast<const Dib*>(&graphic)) {
    Picture p(dib->width(), dib->height());
    DibReader r(*dib);
    for (int y = 0; y < p.height; ++y) {
      int red, green, blue, x = 0;
      while (r.readPixel(red, green, blue))
        p.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) +
                 static_cast<std::size_t>(x++)] =
            0xFF000000u | static_cast<std::uint32_t>(red) << 16 |
            static_cast<std::uint32_t>(green) << 8 | static_cast<std::uint32_t>(blue);
      r.nextRow();
    }
    return p;
  }
  if (const auto* text = dynamic_cast<const PlainText*>(&graphic))
    return Picture(std::max(text->width(), 0), std::max(text->height(), 0),
                   argbOf(text->background));
  return Picture(std::max(graphic.width(), 0), std::max(graphic.height(), 0));
}

AnimationPlayer::AnimationPlayer() {
  images_.onFrameAdded = [this](int i) { frameAdded(i); };
  images_.onFrameDeleted = [this](int i) { frameDeleted(i); };
  images_.onLoopCountChange = [this] { loopCountChanged(); };
  createBuffers();
}

AnimationPlayer::~AnimationPlayer() {
  stop();
  // Frames the list deletes from here on must not call into a player that is being destroyed.
  images_.onFrameDeleted = nullptr;
}

void AnimationPlayer::setAutoRun(bool on) {
  autoRun_ = on;
  if (on)
    restart();
  else
    stop();
}

void AnimationPlayer::restart() {
  stop();
  currentFrame_ = 0;
  fresh_ = false;
  // Makes the next paint start from the background, draw frame 0 and arm the timer; nothing is
  // drawn here.
  needBackground_ = true;
  invalidate();
}

void AnimationPlayer::stop() {
  setTimer(-1);
  // The next frame drawn then starts from the background instead of from an old picture.
  previousDisposal_ = 2;
  invalidate();
}

void AnimationPlayer::reset() {
  createBuffers();
  currentFrame_ = 0;
  previousDisposal_ = 2;
  invalidate();
}

// Sizes the buffers by the list, or by frame 0 if the list has no size, and at least 1 x 1. A
// background of the right size is kept, since it may hold what lies under the player. saved_ is
// emptied, so nothing from an earlier run can be restored.
void AnimationPlayer::createBuffers() {
  int w = images_.width, h = images_.height;
  if ((w < 1 || h < 1) && images_.count() > 0) {
    w = images_.image(0).width();
    h = images_.image(0).height();
  }
  w = std::max(w, 1);
  h = std::max(h, 1);
  work_ = Picture(w, h, argbOf(backgroundColor));
  if (background_.width != w || background_.height != h)
    background_ = Picture(w, h, argbOf(backgroundColor));
  saved_ = Picture();
  shown_ = work_;
}

void AnimationPlayer::render(int index) {
  const ExtGraphic& g = images_.image(index);
  Rendered r;
  r.picture = pictureOf(g);
  r.left = images_.frameInfo(index).left;
  r.top = images_.frameInfo(index).top;
  r.transparent = g.transparent();
  const std::uint32_t key = argbOf(g.transparentColor());
  r.mask.resize(r.picture.pixels.size());
  // Marks the pixels of the transparent colour. The mask is made for opaque frames too, but
  // drawFrame looks at it only for transparent ones.
  for (std::size_t i = 0; i < r.mask.size(); ++i) r.mask[i] = r.picture.pixels[i] == key;
  // Inserted at the list's own index, as drawFrame uses one index for both frames_ and images_.
  frames_.insert(frames_.begin() + index, std::move(r));
}

void AnimationPlayer::frameAdded(int index) {
  // A count of 1 means a new animation has begun, so size, colour and position are taken afresh.
  // The list must hold the frame before it calls this, because createBuffers and render read it.
  if (images_.count() == 1) {
    if (autoSize && onAutoSize) onAutoSize(images_.width, images_.height);
    backgroundColor = images_.backgroundColor;
    createBuffers();
    currentFrame_ = 0;
    shownFrame_ = -1;
    frames_.clear();
    previousDisposal_ = 2;
    fresh_ = false;  // a paint still to come of the list before is no frame of this one
  }
  render(index);
  if (!timerActive() && autoRun_) {
    // A single frame is painted without starting the timer; from the second on, the next paint
    // captures the background and arms it.
    needBackground_ = images_.count() > 1;
    invalidate();
  }
  // A loop count of 4 leaves 5 passes. 0 stays 0, which tick takes as endless.
  loopsLeft_ = images_.loopCount() + (images_.loopCount() > 0 ? 1 : 0);
}

void AnimationPlayer::frameDeleted(int index) {
  if (index >= 0 && index < static_cast<int>(frames_.size()))
    frames_.erase(frames_.begin() + index);
  const int remaining = images_.count() - 1;  // the list removes its entry after this call
  if (index == shownFrame_)
    shownFrame_ = -1;
  else if (index < shownFrame_)
    --shownFrame_;  // the same frame, one place earlier
  if (remaining > 0) {
    // The last frame was current and is going, so play wraps: of 3 frames with number 2 deleted,
    // remaining is 2 and the next is 0.
    if (index == currentFrame_ && currentFrame_ == remaining) currentFrame_ = 0;
  } else {
    stop();
    shown_ = background_;
    invalidate();
  }
}

void AnimationPlayer::loopCountChanged() {
  loopsLeft_ = images_.loopCount();
  armTimer();
}

void AnimationPlayer::setTimer(int interval) {
  timerInterval_ = interval;
  if (onTimer) onTimer(interval);
}

void AnimationPlayer::armTimer() {
  if (images_.count() == 0 || currentFrame_ >= images_.count()) {
    setTimer(-1);
    return;
  }
  int interval = images_.delay(currentFrame_);
  waitForUser_ = images_.userInput(currentFrame_);
  // A delay of 0 would run the animation flat out; a frame that waits for the user keeps its 0.
  if (interval == 0 && !waitForUser_) interval = kMinimumDelay;
  setTimer(interval);
}

// Draws the current frame, then moves on and arms the timer for the next step. The timer is turned
// off first, so each early return leaves the player at rest: after a lone frame, and after the
// last pass.
void AnimationPlayer::tick() {
  setTimer(-1);
  drawFrame();
  fresh_ = true;
  invalidate();
  ++currentFrame_;
  const int n = images_.count();
  if (n == 1) return;
  if (currentFrame_ >= n) {
    if (images_.state() == AnimatedImageList::State::Loading) {
      // More frames may still arrive, so the last one is held and no pass is counted.
      currentFrame_ = n - 1;
    } else {
      currentFrame_ = 0;
      if (loopsLeft_ > 0) {
        if (--loopsLeft_ == 0) return;
      }
    }
  }
  armTimer();
}

void AnimationPlayer::mouseDown() {
  if (waitForUser_) tick();
}

void AnimationPlayer::paint() {
  // tick has already drawn this frame into shown_; drawing again would apply the disposal a second
  // time.
  if (fresh_) {
    fresh_ = false;
    return;
  }
  const bool capture = needBackground_;
  if (capture) shown_ = background_;
  if (!timerActive()) currentFrame_ = 0;
  drawFrame();
  if (capture) {
    needBackground_ = false;
    armTimer();
  }
}

// Composes in three steps: undo the previous frame as its disposal asks, save the result if this
// frame will want it back, then draw this frame. The order matters, since saved_ must not contain
// the frame itself.
void AnimationPlayer::drawFrame() {
  if (currentFrame_ < 0 || currentFrame_ >= static_cast<int>(frames_.size())) return;
  const Rendered& f = frames_[static_cast<std::size_t>(currentFrame_)];
  shownFrame_ = currentFrame_;
  switch (previousDisposal_) {
    case 0:
    case 1:
      work_ = shown_;
      break;
    case 2:
      if (allowTransparent && f.transparent)
        work_ = background_;
      else
        work_ = Picture(work_.width, work_.height, argbOf(backgroundColor));
      break;
    case 3:
      // With nothing saved, work_ stays as it was.
      if (!saved_.empty()) work_ = saved_;
      break;
    default:
      break;
  }
  const std::uint8_t disposal = images_.disposal(currentFrame_);
  if (disposal == 3) saved_ = work_;
  const bool masked = allowTransparent && f.transparent;
  for (int y = 0; y < f.picture.height; ++y) {
    const int wy = f.top + y;
    // Parts outside the picture are cut off: a frame with left -3 loses its first three columns.
    if (wy < 0 || wy >= work_.height) continue;
    for (int x = 0; x < f.picture.width; ++x) {
      const int wx = f.left + x;
      if (wx < 0 || wx >= work_.width) continue;
      const std::size_t src =
          static_cast<std::size_t>(y) * static_cast<std::size_t>(f.picture.width) +
          static_cast<std::size_t>(x);
      if (masked && f.mask[src]) continue;
      work_.pixels[static_cast<std::size_t>(wy) * static_cast<std::size_t>(work_.width) +
                   static_cast<std::size_t>(wx)] = f.picture.pixels[src];
    }
  }
  previousDisposal_ = disposal;
  shown_ = work_;
}

}  // namespace fw::img
