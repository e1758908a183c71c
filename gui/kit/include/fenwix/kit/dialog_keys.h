// Return, Space and Escape in every dialog of the program, carried out in one place.
//
// Return presses the push button that has the focus, in every dialog, as Space does (Space is
// the button's own key). Away from the buttons, Return and Escape do what the dialog's line of
// `DialogKinds()` says: Return presses the button that the dialog's Enter handler presses (OK
// in most setup dialogs), or nothing where the dialog has none; Escape presses the dialog's
// cancel button, or closes it as cancelled (QDialog::reject) where the line names none. The
// line's Return button is also the one drawn as the default while no button has the focus;
// a focused button is drawn so itself, since Return presses it. Tab reaches every button of a
// button box (see ReadyForKeys in the source).
//
// `DialogKeys`, made once by the main window for the whole application, does all of this, so
// no dialog needs key handling of its own for these keys; dialogs whose own handling the
// program keeps (the wizard's Next, the pickers of the graph preferences) and Qt's own
// dialogs are marked so in their lines.
#pragma once

#include <QObject>
#include <QString>
#include <span>

class QDialog;
class QKeyEvent;
class QPushButton;

namespace fw::gui {

// Who carries out Return and Escape in a dialog where no push button has the focus.
enum class KeysBy {
  List,  // DialogKeys, as the line says
  Form,  // the dialog's own handling, which does what the line says
  Qt,    // Qt's own dialog and its own handling (the line gives the Escape button)
  Base,  // a base class of dialogs, never shown itself
};

// A dialog class and its keys. A button is named by its object name or its caption without
// the access key's "&".
struct DialogKind {
  const char* name;    // the class, without its namespace
  const char* enter;   // the button Return presses away from the buttons; null: none
  const char* escape;  // the button Escape presses; null: the dialog closes as cancelled
  KeysBy keys = KeysBy::List;
};

// Every dialog class of the program, Qt's dialogs that it shows included.
std::span<const DialogKind> DialogKinds();

// The class of `dialog` (its most derived one, without namespace), and its line; null for a
// class that the list leaves out, which gets no Return away from its buttons and whose Escape
// closes it as cancelled.
QString DialogClassName(const QDialog& dialog);
const DialogKind* DialogKindOf(const QDialog& dialog);

// The push button of `dialog` (not of a window inside it) that `button` names (its object name
// or its caption); null for none.
QPushButton* DialogButton(const QDialog& dialog, const char* button);

// The keys of every dialog (see above). Lives as long as its parent.
class DialogKeys final : public QObject {
 public:
  explicit DialogKeys(QObject* parent);

  // What the key pressed in `receiver` does in its dialog: true when it was taken here.
  static bool Press(QObject* receiver, const QKeyEvent& key);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace fw::gui
