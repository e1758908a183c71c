/*
 * Makes a letter shared by several items of a menu step through those that are enabled. The filter
 * passes key presses sent to a QMenu to Press, where true means the key is used up. A letter that
 * fewer than two visible items share is left to Qt.
 */
#include "fenwix/kit/menu_access_keys.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <vector>

namespace fw::gui {

bool MenuAccessKeys::Press(QMenu& menu, const QKeyEvent& key) {
  const Qt::KeyboardModifiers mods = key.modifiers() & ~(Qt::AltModifier | Qt::ShiftModifier);
  if (mods != Qt::NoModifier || key.text().size() != 1 || !key.text()[0].isLetterOrNumber())
    return false;
  const int wanted = key.text()[0].toUpper().unicode();
  int sharing = 0;
  std::vector<QAction*> enabled;
  for (QAction* a : menu.actions()) {
    if (a->isSeparator() || !a->isVisible()) continue;
    const QKeySequence m = QKeySequence::mnemonic(a->text());
    // mnemonic() gives "&Save" as Alt+S; masking out Alt leaves 'S' to compare.
    if (m.isEmpty() || static_cast<int>(m[0].toCombined() & ~Qt::KeyboardModifierMask) != wanted)
      continue;
    ++sharing;
    if (a->isEnabled()) enabled.push_back(a);
  }
  if (sharing < 2) return false;
  if (enabled.empty()) return true;
  if (enabled.size() == 1) {
    // The only item that can be chosen: chosen, as Enter on it would.
    menu.setActiveAction(enabled.front());
    // This event passes the filter again, but it carries no text, so Press lets it through to the
    // menu.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&menu, &enter);
    return true;
  }
  std::size_t next = 0;
  for (std::size_t i = 0; i < enabled.size(); ++i)
    if (enabled[i] == menu.activeAction()) next = (i + 1) % enabled.size();
  menu.setActiveAction(enabled[next]);
  return true;
}

bool MenuAccessKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  auto* menu = qobject_cast<QMenu*>(watched);
  return menu && Press(*menu, *static_cast<QKeyEvent*>(event));
}

}  // namespace fw::gui
