// The rotary knob: a round face with a mark, turned by dragging the mouse around its
// centre. The position follows the change of the mouse's angle (wrapping 359 <-> 0);
// `changed` reports a position that a drag changed, never one set from code.
#pragma once

#include <QColor>
#include <QWidget>
#include <functional>

#include "fenwix/view3d/rotation.h"

namespace fw::view3d {

class TmKnob final : public QWidget {
 public:
  enum class MarkStyle { Line, Circle };

  explicit TmKnob(QWidget* parent = nullptr);

  int Position() const { return state_.position; }
  void SetPosition(int value);
  int Min() const { return state_.min; }
  int Max() const { return state_.max; }
  void SetMin(int value) { state_.min = value; }
  void SetMax(int value);
  void SetFaceColor(const QColor& c);
  void SetTickColor(const QColor& c);
  void SetMarkStyle(MarkStyle s);
  void SetAllowUserDrag(bool on);
  bool AllowUserDrag() const { return allowDrag_; }
  // The face bobs by a pixel between odd and even positions as the knob turns.
  void SetRotationEffect(bool on);
  bool RotationEffect() const { return rotationEffect_; }
  bool Dragging() const { return state_.dragging; }

  std::function<void(int position)> changed;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  int AngleAt(const QPointF& p) const;

  KnobState state_;
  QColor face_;
  QColor tick_ = Qt::black;
  MarkStyle style_ = MarkStyle::Line;
  bool allowDrag_ = true;
  bool rotationEffect_ = false;
};

}  // namespace fw::view3d
