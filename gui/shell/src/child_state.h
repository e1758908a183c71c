// A child window's state changed by the program itself (maximised while a question or a
// hint speaks of it, back to normal to show a file, back to what it was afterwards). Qt
// asks the window system to activate the top-level window whenever a widget's new state
// holds Qt::WindowActive, which the active child's state does: done while the user works
// in another program (at the end of a run, say), that would take the keyboard from it.
// The child window keeps its place as the active one all the same (its area marks it so
// again), and a state that does not change is left alone, as Qt leaves it.
#pragma once

#include <QWidget>

namespace fw::gui {

inline void SetChildState(QWidget& child, Qt::WindowStates state) {
  const Qt::WindowStates now = child.windowState();
  if (((state & ~Qt::WindowActive) | (now & Qt::WindowActive)) == now) return;  // as it is
  child.setWindowState(state & ~Qt::WindowActive);
}

inline void ShowChildNormal(QWidget& child) {
  SetChildState(child, child.windowState() &
                           ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
  child.show();
}

inline void ShowChildMaximized(QWidget& child) {
  SetChildState(child, (child.windowState() & ~(Qt::WindowMinimized | Qt::WindowFullScreen)) |
                           Qt::WindowMaximized);
  child.show();
}

}  // namespace fw::gui
