// Small pieces the setup forms of this library share.
#pragma once

#include <QListWidget>
#include <QPushButton>
#include <QString>
#include <span>
#include <string>
#include <vector>

#include "fenwix/dialogs/field_table.h"

namespace fw::dialogs::parts {

inline QString Q(const std::string& s) { return QString::fromStdString(s); }

// A form's field table from its constant array.
inline std::vector<FieldSpec> Table(std::span<const FieldSpec> t) { return {t.begin(), t.end()}; }

// The row of a single-selection list's selected item, or -1.
inline int SelectedRow(const QListWidget* list) {
  const auto items = list->selectedItems();
  return items.isEmpty() ? -1 : list->row(items.front());
}

// A push button with its object name and caption.
inline QPushButton* NamedButton(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(QString::fromLatin1(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

}  // namespace fw::dialogs::parts
