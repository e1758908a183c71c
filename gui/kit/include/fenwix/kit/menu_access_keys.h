// Items of one menu that share an access key stay reachable from the keyboard, their
// captions unchanged. With several items on a key, a press of it selects the next enabled
// one of them (Enter then chooses it); when only one of them is enabled, the press
// chooses that one at once, as a key of a single item does. A key of one item is left to
// the menu itself. Installed once for the application, it serves every menu and pop-up.
#pragma once

#include <QObject>

class QMenu;
class QKeyEvent;

namespace fw::gui {

class MenuAccessKeys final : public QObject {
 public:
  explicit MenuAccessKeys(QObject* parent = nullptr) : QObject(parent) {}

  // What the key does in the menu; false when the menu's own handling is left to it.
  static bool Press(QMenu& menu, const QKeyEvent& key);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace fw::gui
