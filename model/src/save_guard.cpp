// The save-name guard (see save_guard.h).
#include "fenwix/model/save_guard.h"

#include "fenwix/model/paths.h"

namespace fw::model {

// Collects the files a save must not overwrite and checks a target name against them; Refusal
// answers with a message, or with an empty string when nothing stands against the name.
SaveNameGuard::SaveNameGuard(const HeldFiles& held) {
  auto add = [this](const std::string& f) {
    if (!f.empty()) held_.push_back(f);
  };
  for (const std::string& f : held.windows) add(f);
  for (const std::string& f : held.read) add(f);
  add(held.project);
  if (!held.workingFolder.empty())
    for (std::string_view name : ReservedNames()) add(held.workingFolder + std::string(name));
}

SaveNameGuard& SaveNameGuard::Allow(const std::string& file) {
  if (!file.empty()) allowed_.push_back(file);
  return *this;
}

std::string SaveNameGuard::Refusal(std::string_view target) const {
  // Reserved names are tested before the allowed list, so Allow cannot lift that refusal; it only
  // exempts a file from the held-files test below.
  if (IsReservedName(target)) return ReservedNameMessage(target);
  const std::filesystem::path t(target);
  for (const std::string& a : allowed_)
    if (SameFile(t, a)) return {};
  return FileInUse(t, held_) ? FileInUseMessage(target) : std::string();
}

}  // namespace fw::model
