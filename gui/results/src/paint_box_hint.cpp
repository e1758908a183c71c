/*
 * Shows a widget's hint after a pause, or at once for a click. Set supplies the text, and entering
 * or moving over the box starts the timer through Arm. The flag shownThisStay_ allows one timed
 * showing until the pointer leaves or the box is hidden.
 */
#include "fenwix/results_gui/paint_box_hint.h"

#include <QCursor>
#include <QEvent>
#include <QRect>
#include <QToolTip>
#include <QWidget>

#include "fenwix/kit/click_hint.h"
#include "fenwix/kit/qt_canvas.h"

namespace fw::results_gui {

// The box is the parent, so this object goes when the box does.
PaintBoxHint::PaintBoxHint(QWidget* box)
    : QObject(box), box_(box), click_(new gui::ClickHint(box)) {
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, [this] { ShowTime(); });
  // The pause starts when the pointer comes onto the box, moved or not.
  box_->setMouseTracking(true);
  box_->installEventFilter(this);
}

// Does not show anything itself; a text set after a showing waits for the next stay.
void PaintBoxHint::Set(const std::string& text, bool show) {
  text_ = graph::fromDataText(text);
  text_.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  showing_ = show;
  pause_ = kPause;
  hidePause_ = show ? kHidePause : kShortHidePause;
  if (!show) timer_.stop();
}

void PaintBoxHint::Stop() {
  showing_ = false;
  timer_.stop();
}

void PaintBoxHint::ShowNow(const std::string& text, QPoint at) {
  text_ = graph::fromDataText(text);
  text_.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  showing_ = true;
  pause_ = 0;
  hidePause_ = kShortHidePause;
  timer_.stop();
  // Keeps later moves from bringing the timed hint up after the click's.
  shownThisStay_ = true;
  // Shown once the click's button is up, for the short hide pause.
  lastShown_ = text_;
  lastHidePause_ = hidePause_;
  click_->Show(text_, at, hidePause_);
}

void PaintBoxHint::ShowTime() {
  timer_.stop();
  if (!showing_ || text_.isEmpty()) return;
  shownThisStay_ = true;
  Put(QCursor::pos());
}

void PaintBoxHint::Put(QPoint at) {
  lastShown_ = text_;
  lastHidePause_ = hidePause_;
  QToolTip::showText(at, text_, box_, QRect(), hidePause_);
}

void PaintBoxHint::Arm() {
  // A running timer is left alone, so the pause counts from the first move, not from the last.
  if (shownThisStay_ || !showing_ || text_.isEmpty() || timer_.isActive()) return;
  timer_.start(pause_);
}

bool PaintBoxHint::eventFilter(QObject* watched, QEvent* event) {
  if (watched != box_) return false;
  switch (event->type()) {
    case QEvent::ToolTip:
      return true;  // shown by the timer above, not after the style's delay
    case QEvent::Enter:
      shownThisStay_ = false;
      Arm();
      break;
    case QEvent::MouseMove:
      Arm();
      break;
    case QEvent::Leave:
    case QEvent::Hide:
      timer_.stop();
      shownThisStay_ = false;
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
      // Stops the pending hint, but a later move may arm it again.
      timer_.stop();
      break;
    default:
      break;
  }
  return false;
}

}  // namespace fw::results_gui
