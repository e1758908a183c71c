#include "fenwix/kit/click_hint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QRect>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

namespace fw::gui {

// Watched from the application, ahead of every filter of the box itself: a window that takes
// the press in its own filter asks for the hint after the press has been seen here.
ClickHint::ClickHint(QWidget* box) : QObject(box), box_(box) {
  QCoreApplication::instance()->installEventFilter(this);
}

void ClickHint::Show(const QString& text, QPoint at, int hidePause) {
  text_ = text;
  at_ = at;
  hidePause_ = hidePause;
  if (held_) {
    waiting_ = true;
    return;
  }
  Put();
}

void ClickHint::Put() {
  waiting_ = false;
  if (text_.isEmpty()) return;
  QToolTip::showText(at_, text_, box_, QRect(), hidePause_);
}

bool ClickHint::eventFilter(QObject* watched, QEvent* event) {
  if (watched != box_) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      held_ = true;
      waiting_ = false;  // a new click asks anew
      break;
    case QEvent::MouseButtonRelease:
      held_ = false;
      // After the release has been handled: its focus changes would take the hint away.
      if (waiting_)
        QTimer::singleShot(0, this, [this] {
          if (waiting_) Put();
        });
      break;
    case QEvent::Hide:
      held_ = waiting_ = false;
      break;
    default:
      break;
  }
  return false;
}

}  // namespace fw::gui
