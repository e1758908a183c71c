// A list of which one item is chosen shows only the real choice. A list view marks its
// current item (the one the arrow keys move, set to the first item when the list takes
// the keyboard) much as it marks a selected one, so that a list with nothing selected
// looks as if its first item were chosen, and OK then says that nothing is. Bound here,
// the current item is always the selected one: what the list shows is what OK reads.
#pragma once

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QListWidget>

namespace fw::gui {

// Selects the current item of the single-selection list `list` whenever it changes.
inline void SelectCurrentItem(QListWidget* list) {
  QObject::connect(list->selectionModel(), &QItemSelectionModel::currentChanged, list,
                   [list](const QModelIndex& current) {
                     if (current.isValid() &&
                         list->selectionMode() == QAbstractItemView::SingleSelection &&
                         !list->selectionModel()->isSelected(current))
                       list->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
                   });
}

}  // namespace fw::gui
