// The one way the platform layer asks a disk a question that only a file made there can answer
// (how it compares names, which names it refuses): a hidden file of the program's own, made
// and removed at once. Shared by files.cpp, which makes the program's hidden files, and
// letter_case.cpp, which asks.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace fw::platform {

// Makes a probe in `folder` named kCaseProbePrefix, then `middle` and a dot when it is not
// empty, then six random letters and digits (with `capitals`, capitals and digits, a capital
// first): under a free name (O_EXCL), marked or noted as the program's own before it has its
// name, so that one a kill leaves is removed as an abandoned replacement. `ask` is given its
// path; the probe is removed after. nullopt, with errno set, when no probe could be made.
std::optional<bool> AskByProbe(const std::filesystem::path& folder, std::string_view middle,
                               bool capitals,
                               const std::function<bool(const std::filesystem::path&)>& ask);

}  // namespace fw::platform
