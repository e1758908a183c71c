// Menu items that share an access key, each reached from the keyboard: the key picks the
// only enabled one at once, and cycles through several enabled ones; a key of a single item
// is left to the menu.
#include "fenwix/kit/menu_access_keys.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QKeyEvent>
#include <QMenu>

#include "gui_fakes.h"

namespace fw::gui {
namespace {

bool Key(QMenu& menu, char c) {
  const QString text(QChar::fromLatin1(c));
  QKeyEvent e(QEvent::KeyPress, QKeySequence(text)[0].key(), Qt::NoModifier, text);
  return MenuAccessKeys::Press(menu, e);
}

TEST(MenuAccessKeys, ASharedKeyChoosesTheOnlyEnabledItemOrCyclesThroughSeveral) {
  fwgui::App();
  QMenu menu;
  QAction* open = menu.addAction(QStringLiteral("Open Data For &Graph..."));
  menu.addAction(QStringLiteral("Save &Data For Graph As..."));
  menu.addSeparator();
  QAction* page = menu.addAction(QStringLiteral("Pa&ge Setup..."));
  int opened = 0;
  QObject::connect(open, &QAction::triggered, [&] { ++opened; });
  menu.popup(QPoint(0, 0));
  // Without a printer Page Setup is grey: G opens the data file at once.
  page->setEnabled(false);
  EXPECT_TRUE(Key(menu, 'g'));
  EXPECT_EQ(opened, 1);
  // Both enabled: each G selects the next, around; nothing is chosen until Enter.
  page->setEnabled(true);
  menu.popup(QPoint(0, 0));
  menu.setActiveAction(nullptr);
  for (QAction* expected : {open, page, open}) {
    EXPECT_TRUE(Key(menu, 'g'));
    EXPECT_EQ(menu.activeAction(), expected) << expected->text().toStdString();
  }
  EXPECT_EQ(opened, 1);
  // A key of one item, or of none, is the menu's own.
  EXPECT_FALSE(Key(menu, 'd'));
  EXPECT_FALSE(Key(menu, 'x'));
}

}  // namespace
}  // namespace fw::gui
