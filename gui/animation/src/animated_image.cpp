// The animation player widget.
#include "fenwix/animation/animated_image.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QPainter>

#include "fenwix/animation/dib_clipboard.h"
#include "fenwix/animation/qt_picture.h"
#include "fenwix/imaging/errors.h"

namespace fw::gui {

// Wires the player to Qt. The player holds no timer and no window of its own, so it asks for both
// through callbacks, and the timer hands control back through tick(). The timer is single-shot:
// one start gives one tick, and another tick needs another onTimer call.
AnimatedImage::AnimatedImage(QWidget* parent) : QWidget(parent) {
  resize(50, 50);
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, [this] { player_.tick(); });
  player_.onTimer = [this](int interval) {
    // An interval of 0 is a frame that waits for a click: armed, never firing.
    if (interval > 0)
      timer_.start(interval);
    else
      timer_.stop();
  };
  player_.onInvalidate = [this] { update(); };
  player_.onAutoSize = [this](int w, int h) {
    // A screen size with a zero side is ignored, so the widget keeps the size it had, 50 x 50 at
    // first.
    if (w > 0 && h > 0) resize(w, h);
  };
  copyAction_ = new QAction(QStringLiteral("&Copy"), this);
  copyAction_->setObjectName(QStringLiteral("CopyItem"));
  copyAction_->setShortcut(QKeySequence::Copy);
  // With window scope, Ctrl+C also works while another child of the window, such as a button, has
  // the focus.
  copyAction_->setShortcutContext(Qt::WindowShortcut);
  connect(copyAction_, &QAction::triggered, this, [this] { Copy(); });
  addAction(copyAction_);
  setContextMenuPolicy(Qt::ActionsContextMenu);
}

// Silently does nothing without a clipboard or a valid frame. The upper bound matters because the
// list can be reloaded through images(): with 3 frames, index 3 is already out of range.
void AnimatedImage::Copy() {
  const int shown = player_.shownFrame();
  if (!clipboard_ || shown < 0 || shown >= images().count()) return;
  const img::ExtGraphic& graphic = images().image(shown);
  // A bitmap frame goes out as stored, which keeps its own colour format; the fallback below gives
  // a 24-bit bitmap.
  if (const auto* dib = dynamic_cast<const img::Dib*>(&graphic)) {
    CopyToClipboard(*dib, *clipboard_);
    return;
  }
  // Plain text of a foreign file has no bitmap of its own: its picture is copied.
  const img::Picture p = img::pictureOf(graphic);
  if (p.empty()) return;
  // This QImage only wraps p's pixels, so p must outlive it. The stride is 4 bytes a pixel: 24
  // pixels make 96 bytes a row.
  const QImage image(reinterpret_cast<const uchar*>(p.pixels.data()), p.width, p.height,
                     p.width * 4, QImage::Format_RGB32);
  CopyToClipboard(DibFromImage(image), *clipboard_);
}

void AnimatedImage::setCenter(bool on) {
  center_ = on;
  update();
}

void AnimatedImage::setStretch(bool on) {
  stretch_ = on;
  update();
}

void AnimatedImage::loadFromFile(const QString& file) {
  player_.images().loadFromFile(file.toStdString());
}

// Stretching wins over centring. A 24-pixel picture in a 50-pixel widget starts at x = 13; a
// picture wider than the widget gets a negative x and is cut on both sides.
QRect AnimatedImage::drawRect() const {
  const img::Picture& p = player_.picture();
  if (stretch_) return rect();
  if (!center_) return QRect(0, 0, p.width, p.height);
  return QRect((width() - p.width) / 2, (height() - p.height) / 2, p.width, p.height);
}

void AnimatedImage::paintEvent(QPaintEvent*) {
  // The background must be in place before paint() composes over it. The parent's palette is read
  // only when the player asks, so a new parent colour alone does not change a background already
  // given.
  if (player_.needBackground()) {
    // What lies under the widget: its parent's background.
    const QColor under = parentWidget() ? parentWidget()->palette().color(QPalette::Window)
                                        : palette().color(QPalette::Window);
    player_.setBackground(img::Picture(player_.width(), player_.height(), under.rgb()));
  }
  player_.paint();
  const img::Picture& p = player_.picture();
  if (p.empty()) return;
  const QImage image(reinterpret_cast<const uchar*>(p.pixels.data()), p.width, p.height,
                     p.width * 4, QImage::Format_RGB32);
  QPainter painter(this);
  painter.drawImage(drawRect(), image);
}

void AnimatedImage::mousePressEvent(QMouseEvent* event) {
  QWidget::mousePressEvent(event);
  // Frames with an interval of 0 get no tick from the timer, so the click has to reach the player.
  player_.mouseDown();
}

}  // namespace fw::gui
