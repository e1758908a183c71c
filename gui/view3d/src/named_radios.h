// The preferences kit's radio group with its box and group named, so that the window's
// dialogs and their tests find them by the names the controls are known by.
#pragma once

#include <QButtonGroup>

#include "fenwix/results_gui/preferences_kit.h"

namespace fw::view3d {

inline QButtonGroup* Radios(QWidget* owner, QGridLayout* grid, int row, int column,
                            const char* name, const char* title,
                            std::initializer_list<const char*> items) {
  QButtonGroup* group = results_gui::AddRadioGroup(owner, grid, row, column, title, items);
  group->setObjectName(QString::fromLatin1(name));
  if (auto* box = qobject_cast<QWidget*>(group->parent()))
    box->setObjectName(QString::fromLatin1(name));
  return group;
}

}  // namespace fw::view3d
