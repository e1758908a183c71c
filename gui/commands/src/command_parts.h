// Small pieces the menu commands of this library share.
#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <utility>

#include "fenwix/commands/command_host.h"

namespace fw::commands::parts {

// The import-or-export option's values.
inline constexpr std::uint16_t kImport = 1;
inline constexpr std::uint16_t kExport = 2;

inline QString Q(const std::string& s) { return QString::fromStdString(s); }

// Shows the setup form `Form`, made with `args`, over the program's window; true on OK.
template <class Form, class... Args>
bool RunForm(CommandHost& host, Args&&... args) {
  Form form(host.Dialogs(), std::forward<Args>(args)..., host.DialogParent());
  return host.Seams().dialogs->Run(form) == gui::mrOk;
}

}  // namespace fw::commands::parts
