// Small pieces the main window's files share.
#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <string>

#include "fenwix/kit/child_params.h"
#include "fenwix/shell/text_form.h"
#include "fenwix/workfiles.h"

namespace fw::gui::parts {

inline constexpr const char* kUntitled = files::kUntitled;

inline QString Q(const std::string& s) { return QString::fromStdString(s); }

// The pane of a two-pane text window that holds `kind`'s text (the columns' in the second).
inline QPlainTextEdit* PaneOf(TTextForm* form, ChildKind kind) {
  return kind == ChildKind::Col ? form->RichEdit2 : form->RichEdit1;
}

}  // namespace fw::gui::parts
