#include "fenwix/kit/alt_keys.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace fw::gui {

namespace {

// The widgets that turn a key's character into text or a choice: the editors, and the
// lists and grids, whose key starts an edit or a search.
bool TakesCharacters(const QObject* o) {
  return qobject_cast<const QLineEdit*>(o) || qobject_cast<const QAbstractSpinBox*>(o) ||
         qobject_cast<const QComboBox*>(o) || qobject_cast<const QTextEdit*>(o) ||
         qobject_cast<const QPlainTextEdit*>(o) || qobject_cast<const QAbstractItemView*>(o);
}

}  // namespace

bool AltKeys::Swallows(const QObject* receiver, const QKeyEvent& key) {
  const Qt::KeyboardModifiers mods = key.modifiers();
  return (mods & Qt::AltModifier) && !(mods & Qt::ControlModifier) && !key.text().isEmpty() &&
         TakesCharacters(receiver);
}

bool AltKeys::eventFilter(QObject* watched, QEvent* event) {
  return event->type() == QEvent::KeyPress &&
         Swallows(watched, *static_cast<const QKeyEvent*>(event));
}

}  // namespace fw::gui
