// Places of the top-level windows (see window_places.h).
#include "fenwix/shell/window_places.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>
#include <algorithm>

namespace fw::gui {

namespace {

// The area common to two rectangles, 0 when they do not meet.
long long Overlap(const QRect& a, const QRect& b) {
  const QRect common = a.intersected(b);
  return common.isEmpty() ? 0 : static_cast<long long>(common.width()) * common.height();
}

// The primary screen goes first because FitOnScreen falls back on the front entry when a frame
// meets no area.
QList<QRect> AvailableAreas() {
  QList<QRect> areas;
  if (const QScreen* primary = QGuiApplication::primaryScreen())
    areas.push_back(primary->availableGeometry());
  for (const QScreen* s : QGuiApplication::screens())
    if (s != QGuiApplication::primaryScreen()) areas.push_back(s->availableGeometry());
  return areas;
}

}  // namespace

// Picks the area sharing the most pixels with the frame, the earlier one on a tie, then shrinks
// and shifts the frame to lie inside it. Without any area the frame comes back unchanged.
QRect FitOnScreen(const QRect& frame, const QList<QRect>& available) {
  if (available.isEmpty()) return frame;
  QRect area = available.front();
  long long best = 0;
  for (const QRect& a : available)
    if (const long long o = Overlap(frame, a); o > best) best = o, area = a;
  const int width = std::min(frame.width(), area.width());
  const int height = std::min(frame.height(), area.height());
  // The size was cut to the area's first, so the upper bound is never below the lower one, as
  // std::clamp requires. In an area from 0, 1920 wide, a frame 400 wide at 1800 moves to 1520.
  const int left = std::clamp(frame.left(), area.left(), area.left() + area.width() - width);
  const int top = std::clamp(frame.top(), area.top(), area.top() + area.height() - height);
  return {left, top, width, height};
}

QMargins FrameMargins(const QWidget* window) {
  const QRect frame = window->frameGeometry(), client = window->geometry();
  // Equal rectangles mean no frame is known yet, as before the window is first shown, so the
  // margins are estimated below.
  if (frame != client)
    return {client.left() - frame.left(), client.top() - frame.top(),
            frame.right() - client.right(), frame.bottom() - client.bottom()};
  // Window managers draw borders of a few pixels and a title bar about as high as a
  // title bar of the style.
  const int border =
      std::max(window->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window), 5);
  QStyleOptionTitleBar option;
  option.initFrom(window);
  option.titleBarFlags = Qt::Window;
  const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, window);
  return {border, title + border, border, border};
}

void RestorePlacement(QWidget* window, const model::WindowPlacement& place) {
  const QMargins m = FrameMargins(window);
  const QRect wanted =
      QRect(place.Left, place.Top, std::max(place.Width, 1), std::max(place.Height, 1)) + m;
  // The fit is done on the frame, so that the title bar stays reachable too; setGeometry wants the
  // client area, hence the margins come off again.
  const QRect client = FitOnScreen(wanted, AvailableAreas()) - m;
  window->setGeometry(client.left(), client.top(), std::max(client.width(), 1),
                      std::max(client.height(), 1));
  // Set after the geometry, which remains the size to return to from maximized. A stored minimized
  // state is not reapplied.
  if (place.State == static_cast<std::int32_t>(model::WindowState::Maximized))
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

model::WindowPlacement PlacementOf(const QWidget* window, const model::WindowPlacement& stored) {
  model::WindowPlacement p = stored;
  // Tested before minimized, since a window can carry both flags. Either way the stored rectangle
  // is kept and only the state changes.
  if (window->isMaximized()) {
    p.State = static_cast<std::int32_t>(model::WindowState::Maximized);
  } else if (window->isMinimized()) {
    p.State = static_cast<std::int32_t>(model::WindowState::Minimized);
  } else {
    const QRect client = window->geometry();
    p = {static_cast<std::int32_t>(model::WindowState::Normal), client.width(), client.height(),
         client.top(), client.left()};
  }
  return p;
}

}  // namespace fw::gui
