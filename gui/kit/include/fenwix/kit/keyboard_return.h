// The keyboard back in the main window after a modal window of the program has gone (a
// message box, a dialog, the progress window of a run). Under a window manager the box's
// end can leave the manager's active window on the destroyed box, with no window of the
// program holding the keyboard: the main window's keys (F7, Alt+F) then do nothing until a
// click. For a short while after a modal window hides, this looks again and asks for the
// main window's activation whenever no shown window of the program is the active one,
// unless the keyboard went from a window that still shows to another program.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;
class QWindow;

namespace fw::gui {

class KeyboardReturn final : public QObject {
 public:
  // Watches the application's modal windows for `main`, whose child it becomes.
  explicit KeyboardReturn(QWidget& main);

  // Looks for a while from now on (a modal window's hiding calls it).
  void Watch();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Look();

  QWidget& main_;
  QTimer timer_;
  int looksLeft_ = 0;
  QPointer<QWindow> lastFocus_;  // the program's window that had the keyboard last
  bool userLeft_ = false;        // the keyboard went from a shown window to another program
};

}  // namespace fw::gui
