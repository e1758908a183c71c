// A widget that plays an animated image list: the imaging library's player does the
// timing and the composing; the widget gives it a timer, what lies under it (its
// parent's background colour) and its paint events, and shows the composed picture,
// centred or stretched as asked. Copy (Ctrl+C while its window is active, or its
// context menu) puts the frame on show on the clipboard as a bitmap.
#pragma once

#include <QTimer>
#include <QWidget>

#include "fenwix/imaging/player.h"
#include "fenwix/kit/clipboard.h"

class QAction;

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

  // The clipboard that Copy uses; without one Copy does nothing.
  void setClipboard(ClipboardService* clipboard) { clipboard_ = clipboard; }
  // The graphic of the frame on show, as it is in the list (its own size and colours),
  // to the clipboard; nothing before a frame is shown.
  void Copy();
  QAction* copyAction() const { return copyAction_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QRect drawRect() const;

  img::AnimationPlayer player_;
  QTimer timer_;
  ClipboardService* clipboard_ = nullptr;
  QAction* copyAction_ = nullptr;
  bool center_ = false, stretch_ = false;
};

}  // namespace fw::gui
