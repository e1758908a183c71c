// F1 in a window (see help_key.h).
#include "fenwix/kit/help_key.h"

#include <QAbstractButton>
#include <QShortcut>

#include "fenwix/kit/seams.h"

namespace fw::gui {

void AddHelpKey(QWidget* window, std::function<void()> show) {
  auto* key = new QShortcut(QKeySequence(Qt::Key_F1), window);
  key->setObjectName(QStringLiteral("HelpKey"));
  QObject::connect(key, &QShortcut::activated, window, [show = std::move(show)] { show(); });
}

void AddHelpKey(QAbstractButton* helpButton) {
  AddHelpKey(helpButton->window(), [helpButton] { helpButton->click(); });
}

void AddHelpKey(QWidget* window, HelpService* help, int context) {
  AddHelpKey(window, [help, context] {
    if (help) help->ShowContext(context);
  });
}

}  // namespace fw::gui
