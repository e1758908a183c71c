// F1 in a window (see help_key.h).
#include "fenwix/kit/help_key.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QShortcut>

#include "fenwix/kit/seams.h"

namespace fw::gui {

// Ties F1 to a window's help in two ways. The AddHelpKey overloads all end in the first, which
// makes a shortcut owned by the window. HelpKeys instead filters the events of the whole
// application and, for an F1 that reaches a widget, has Press try the window's Help button and
// then its enabled "Contents1" actions.
void AddHelpKey(QWidget* window, std::function<void()> show) {
  auto* key = new QShortcut(QKeySequence(Qt::Key_F1), window);
  key->setObjectName(QStringLiteral("HelpKey"));
  QObject::connect(key, &QShortcut::activated, window, [show = std::move(show)] { show(); });
}

// The button must already sit in its window: window() of a button without a parent is the button
// itself.
void AddHelpKey(QAbstractButton* helpButton) {
  AddHelpKey(helpButton->window(), [helpButton] { helpButton->click(); });
}

// With a null help the shortcut still takes F1 and nothing opens.
void AddHelpKey(QWidget* window, HelpService* help, int context) {
  AddHelpKey(window, [help, context] {
    if (help) help->ShowContext(context);
  });
}

QAbstractButton* HelpButtonOf(const QWidget& window) {
  for (QAbstractButton* b : window.findChildren<QAbstractButton*>()) {
    // findChildren also goes down into child windows, hence the window() test; isVisibleTo works
    // even before the window is shown.
    if (b->window() != &window || !b->isVisibleTo(&window) || !b->isEnabled()) continue;
    const auto* box = qobject_cast<const QDialogButtonBox*>(b->parentWidget());
    if ((box && box->buttonRole(b) == QDialogButtonBox::HelpRole) ||
        b->text().remove(QLatin1Char('&')) == QLatin1String("Help"))
      return b;
  }
  return nullptr;
}

HelpKeys::HelpKeys(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

bool HelpKeys::Press(QWidget& widget) {
  QWidget& window = *widget.window();
  if (QAbstractButton* help = HelpButtonOf(window)) {
    help->click();
    return true;
  }
  for (QAction* contents : window.findChildren<QAction*>(QStringLiteral("Contents1"))) {
    if (!contents->isEnabled()) continue;
    contents->trigger();
    return true;
  }
  return false;
}

// The key reaches here only when no shortcut of the window took it; it goes to the widget
// with the focus (and on to its parents while none of them takes it).
bool HelpKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  // F1 with Shift, Ctrl or Alt passes on untouched.
  if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier) return false;
  if (QApplication::activePopupWidget()) return false;
  return Press(*static_cast<QWidget*>(watched));
}

}  // namespace fw::gui
