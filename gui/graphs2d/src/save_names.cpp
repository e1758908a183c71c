// The graph windows' save dialogs under the save-name guard (see save_names.h).
#include "fenwix/graph/save_names.h"

#include <filesystem>

namespace fw::graph {

std::string ReplaceQuestion(const std::string& file) {
  return file + " already exists.\rDo you want to replace it?";
}

SaveNameAnswer CheckSaveName(ResultWindowHost& host, const std::string& file) {
  const std::string refusal = host.SaveGuard().Refusal(file);
  if (refusal.empty()) return SaveNameAnswer::Use;
  return host.Ask(Question::ReservedName, refusal) ? SaveNameAnswer::ChooseAgain
                                                   : SaveNameAnswer::Cancel;
}

bool SaveNameFree(const ResultWindowHost& host, const std::string& file) {
  return host.SaveGuard().Refusal(file).empty();
}

std::optional<std::string> AskSaveFile(ResultWindowHost& host, OptionFileRequest r,
                                       bool addDefaultExt) {
  r.Save = true;
  for (;;) {
    const std::optional<std::string> chosen = host.ChooseFile(r);
    if (!chosen || chosen->empty()) return std::nullopt;
    std::string file = *chosen;
    if (addDefaultExt && !r.DefaultExt.empty() && std::filesystem::path(file).extension().empty()) {
      file += "." + r.DefaultExt;
      std::error_code ec;
      if (std::filesystem::exists(file, ec) &&
          !host.Ask(Question::WarningYesNo, ReplaceQuestion(file)))
        continue;
    }
    switch (CheckSaveName(host, file)) {
      case SaveNameAnswer::Use:
        return file;
      case SaveNameAnswer::ChooseAgain:
        continue;
      case SaveNameAnswer::Cancel:
        return std::nullopt;
    }
  }
}

}  // namespace fw::graph
