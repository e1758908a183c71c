/*
 * A round knob the user turns with the mouse. Presses and moves become angles, which the state
 * object turns into a position, and painting draws the face with a mark at that position. The
 * owner hears of a new position through the changed callback, during a drag only.
 */
#include "fenwix/view3d/knob.h"

#include <QMouseEvent>
#include <QPainter>

namespace fw::view3d {

TmKnob::TmKnob(QWidget* parent) : QWidget(parent), face_(189, 204, 181) {
  resize(60, 60);
  setMinimumSize(60, 60);
  // Qt no longer clears the background before painting, so paintEvent must fill the whole
  // rectangle first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TmKnob::SetPosition(int value) {
  if (!state_.SetPosition(value)) return;
  update();
  // A position set by the program outside a drag is not reported, so an owner that sets the knob
  // does not get its own change back.
  if (state_.dragging && changed) changed(state_.position);
}

void TmKnob::SetMax(int value) {
  if (value == state_.max) return;
  state_.max = value;
  update();
}

void TmKnob::SetFaceColor(const QColor& c) {
  face_ = c;
  update();
}

void TmKnob::SetTickColor(const QColor& c) {
  if (c == tick_) return;
  tick_ = c;
  update();
}

void TmKnob::SetMarkStyle(MarkStyle s) {
  if (s == style_) return;
  style_ = s;
  update();
}

void TmKnob::SetAllowUserDrag(bool on) {
  if (on == allowDrag_) return;
  allowDrag_ = on;
  update();
}

int TmKnob::AngleAt(const QPointF& p) const {
  return KnobMouseAngle(static_cast<int>(p.x()), static_cast<int>(p.y()), width(), height());
}

void TmKnob::mousePressEvent(QMouseEvent* e) {
  QWidget::mousePressEvent(e);
  if (allowDrag_) state_.Press(AngleAt(e->position()));
}

void TmKnob::mouseMoveEvent(QMouseEvent* e) {
  QWidget::mouseMoveEvent(e);
  if (!state_.dragging) return;
  if (state_.Move(AngleAt(e->position())) && changed) changed(state_.position);
  update();
}

void TmKnob::mouseReleaseEvent(QMouseEvent* e) {
  QWidget::mouseReleaseEvent(e);
  state_.Release();
}

void TmKnob::SetRotationEffect(bool on) {
  rotationEffect_ = on;
  update();
}

void TmKnob::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), palette().color(QPalette::Button));
  // Leaves room for the shifted rings: a width of 60 gives w = 56, and the dark ring's right edge
  // lies at w + 2 = 58.
  const int w = width() - 4, h = KnobFaceHeight(height(), state_.position, rotationEffect_);
  p.setBrush(face_);
  p.setPen(QPen(palette().color(QPalette::Light), 2));
  p.drawEllipse(QRect(QPoint(1, 1), QPoint(w - 1, h - 1)));
  p.setPen(QPen(palette().color(QPalette::Dark), 2));
  p.drawEllipse(QRect(QPoint(3, 3), QPoint(w + 2, h + 2)));
  p.setPen(QPen(palette().color(QPalette::Button), 1));
  p.drawEllipse(QRect(QPoint(2, 2), QPoint(w, h)));
  // A negative position draws the bare face without a mark.
  if (state_.position < 0) return;
  const KnobPoint inner = KnobMarkPoint(state_.position, w, h, 6);
  if (style_ == MarkStyle::Line) {
    const KnobPoint outer = KnobMarkPoint(state_.position, w, h, 32);
    p.setPen(QPen(tick_, 3));
    p.drawLine(inner.x, inner.y, outer.x, outer.y);
  } else {
    p.setPen(Qt::NoPen);
    p.setBrush(tick_);
    p.drawEllipse(QRect(inner.x - 3, inner.y - 3, 6, 6));
  }
}

}  // namespace fw::view3d
