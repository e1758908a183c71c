// A widget that plays an animated image list: the imaging library's player does the
// timing and the composing; the widget gives it a timer, what lies under it (its
// parent's background colour) and its paint events, and shows the composed picture,
// centred or stretched as asked.
#pragma once

#include <QTimer>
#include <QWidget>

#include "fenwix/imaging/player.h"

namespace fw::gui {

class AnimatedImage : public QWidget {
  Q_OBJECT
 public:
  explicit AnimatedImage(QWidget* parent = nullptr);

  img::AnimationPlayer& player() { return player_; }
  img::AnimatedImageList& images() { return player_.images(); }
  // The widget takes the animation's logical screen size when the first frame arrives.
  void setAutoSize(bool on) { player_.autoSize = on; }
  void setCenter(bool on);
  void setStretch(bool on);
  // Loads a GIF file; the reader's errors pass to the caller.
  void loadFromFile(const QString& file);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QRect drawRect() const;

  img::AnimationPlayer player_;
  QTimer timer_;
  bool center_ = false, stretch_ = false;
};

}  // namespace fw::gui
