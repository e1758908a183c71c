// The keyboard back in the main window after a modal window (see keyboard_return.h).
#include "fenwix/kit/keyboard_return.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace fw::gui {

namespace {

// The window manager's focus change after a window has gone, and Qt's own grace for a
// focus that moves between two windows (400 ms), fall well inside these looks.
constexpr int kLookMs = 100;
constexpr int kLooks = 15;

}  // namespace

KeyboardReturn::KeyboardReturn(QWidget& main) : QObject(&main), main_(main) {
  timer_.setInterval(kLookMs);
  connect(&timer_, &QTimer::timeout, this, [this] {
    if (--looksLeft_ <= 0) timer_.stop();
    Look();
  });
  qApp->installEventFilter(this);
  connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* now) {
    // The keyboard left a window that still shows: the user went to another program.
    if (!now) userLeft_ = lastFocus_ && lastFocus_->isVisible();
    lastFocus_ = now;
  });
}

// The first look waits a little: a box that follows at once (an error after the progress
// window) is shown by then and keeps the keyboard.
void KeyboardReturn::Watch() {
  looksLeft_ = kLooks;
  timer_.start();
}

bool KeyboardReturn::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Hide && watched->isWidgetType()) {
    const auto* w = static_cast<QWidget*>(watched);
    if (w != &main_ && w->isWindow() && w->isModal()) Watch();
  }
  return false;
}

void KeyboardReturn::Look() {
  if (!main_.isVisible() || QApplication::activeModalWidget() || QApplication::activePopupWidget())
    return;
  const QWidget* active = QApplication::activeWindow();
  if (active && active->isVisible()) return;  // the keyboard is where the user put it
  // Only a keyboard left on a window that has gone comes back: one that the user took to
  // another program stays there, however soon after a box that was.
  if (userLeft_) {
    timer_.stop();
    return;
  }
  main_.activateWindow();
}

}  // namespace fw::gui
