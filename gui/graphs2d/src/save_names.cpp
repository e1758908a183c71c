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

void GuardInDialog(ResultWindowHost& host, OptionFileRequest& r) {
  r.Check = [&host](const std::string& file) { return CheckSaveName(host, file); };
}

std::optional<std::string> AskSaveFile(ResultWindowHost& host, OptionFileRequest r,
                                       bool addDefaultExt) {
  r.Save = true;
  // The name written: with `addDefaultExt`, the chosen name and the default extension.
  const auto written = [addDefaultExt, ext = r.DefaultExt](std::string file) {
    if (addDefaultExt && !ext.empty() && std::filesystem::path(file).extension().empty())
      file += "." + ext;
    return file;
  };
  // The dialog refuses a file the program holds before it asks about replacing one.
  r.Check = [&host, written](const std::string& file) {
    return CheckSaveName(host, written(file));
  };
  for (;;) {
    const std::optional<std::string> chosen = host.ChooseFile(r);
    if (!chosen || chosen->empty()) return std::nullopt;
    const std::string file = written(*chosen);
    switch (CheckSaveName(host, file)) {
      case SaveNameAnswer::Use:
        break;
      case SaveNameAnswer::ChooseAgain:
        continue;
      case SaveNameAnswer::Cancel:
        return std::nullopt;
    }
    // The dialog asked about the name as chosen; a completed name is asked about here.
    std::error_code ec;
    if (file != *chosen && std::filesystem::exists(file, ec) &&
        !host.Ask(Question::WarningYesNo, ReplaceQuestion(file)))
      continue;
    return file;
  }
}

}  // namespace fw::graph
