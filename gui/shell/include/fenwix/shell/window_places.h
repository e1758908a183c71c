// The places of the program's top-level windows in the settings file, and their return to
// the screen. A stored place is the window's client area (inside the frame): the frame is
// drawn by the window manager and may not be known yet when a place is restored, so a
// place read and written back never moves. A restored window lies wholly on a screen.
#pragma once

#include <QList>
#include <QMargins>
#include <QRect>

#include "fenwix/model/settings_file.h"

class QWidget;

namespace fw::gui {

// A frame rectangle moved, and shrunk where it is larger, so that it lies wholly in one of
// the screens' available areas: the one it overlaps most, else the first.
QRect FitOnScreen(const QRect& frame, const QList<QRect>& available);

// The window's frame margins; before the window manager has framed it, those of a usual
// title bar and border.
QMargins FrameMargins(const QWidget* window);

// Gives the window the stored size and place, fitted on the screens; a maximized state is
// applied as well (the normal place stays for when the window is restored).
void RestorePlacement(QWidget* window, const model::WindowPlacement& place);
// The window's state and, when it is in its normal state, its client area; a minimized or
// maximized window keeps the size and place of `stored`.
model::WindowPlacement PlacementOf(const QWidget* window, const model::WindowPlacement& stored);

}  // namespace fw::gui
