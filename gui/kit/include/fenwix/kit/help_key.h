// F1 in a window asks for its help page: a window-wide shortcut that runs `show` (a
// dialog's Help button, or a request to the help service for the window's context).
#pragma once

#include <functional>

class QAbstractButton;
class QWidget;

namespace fw::gui {

class HelpService;

void AddHelpKey(QWidget* window, std::function<void()> show);
// F1 clicks the dialog's Help button.
void AddHelpKey(QAbstractButton* helpButton);
// F1 asks `help` for `context`.
void AddHelpKey(QWidget* window, HelpService* help, int context);

}  // namespace fw::gui
