// F1 asks for the help page of the window it is pressed in.
//
// The program answers F1 in every window and dialog in one place: `HelpKeys`, made once by
// the main window for the whole application, clicks the Help button of the window the key
// is pressed in, so that a dialog with a Help button needs nothing of its own for its key;
// in a window without one it chooses the window's Help > Contents, as F1 does in the main
// window.
// A window without a Help button that has a page of its own binds the key itself with
// `AddHelpKey` (a window-wide shortcut, which the window system tries before the key
// reaches `HelpKeys`).
#pragma once

#include <QObject>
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

// The Help button of `window`: a button of it (not of a window inside it) that is shown and
// enabled and is a button box's Help button or reads "Help"; null when it has none.
QAbstractButton* HelpButtonOf(const QWidget& window);

// F1 for the whole application (see above). Lives as long as its parent.
class HelpKeys final : public QObject {
 public:
  explicit HelpKeys(QObject* parent);
  // What F1 pressed in `widget` does: clicks its window's Help button, else chooses its
  // Help > Contents (an enabled entry named "Contents1"); false when the window has neither.
  static bool Press(QWidget& widget);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace fw::gui
