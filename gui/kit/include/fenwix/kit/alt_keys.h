// Alt with a character is the menus' and the buttons' key, never a character typed: the menu
// bar or a dialog's button takes one it binds before any editor sees it, and one that nothing
// binds types nothing either, in every editor of the program (the line edits of dialogs and
// find fields, spin boxes, editable lists, the matrix grid's cell editor, the text panes), as
// in the desktop's editors. AltGr, which types characters, is no Alt here (Ctrl+Alt neither).
// Installed once on the application, it serves every editor, those made later included.
#pragma once

#include <QObject>

class QKeyEvent;

namespace fw::gui {

class AltKeys final : public QObject {
 public:
  explicit AltKeys(QObject* parent = nullptr) : QObject(parent) {}

  // Whether the key pressed in `receiver` is an Alt key that must type nothing there.
  static bool Swallows(const QObject* receiver, const QKeyEvent& key);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace fw::gui
