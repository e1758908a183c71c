// Advisor > Show Current Profile (see profile_commands.h).
#include "fenwix/commands/profile_commands.h"

#include <filesystem>

#include "fenwix/commands/command_frame.h"
#include "fenwix/dialogs/prescribe_form.h"
#include "fenwix/model/paths.h"
#include "fenwix/model/runner_core.h"
#include "fenwix/workfiles.h"

namespace fw::commands {

using gui::ChildKind;

void ShowCurrentProfileClick(AdvisorCommandHost& host) {
  // The module is looked for before anything is asked: without it, no answer could be used.
  const std::string module = host.ProgramFolder() + "PROFILER" + files::kLibrarySuffix;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(module, ec)) {
    Inform(host, "Could not find " + module, gui::MsgIcon::Error);
    return;
  }
  model::RunRequest request;
  request.name = "PROFILER";
  // The profile the command writes for the module and the run's own files, before the
  // profile's questions.
  std::vector<std::string> written = model::runWrittenNames(request);
  written.emplace_back(files::kAdvisor);
  if (!CheckOwnNames(host, written, "this analysis", "The analysis was not run.")) return;
  model::AdvisorState& advisor = host.Advisor();
  if (!ShowForm<dialogs::TPrescribeForm>(host, {}, advisor.DataTypes,
                                         host.IsOpen(ChildKind::Second)))
    return;
  const auto checked = CheckWrittenNames(host, request);
  if (!checked || !host.GetDescription(QStringLiteral("Profiler"), *checked)) return;
  if (!GuardRun(host, request)) return;
  const std::string file = host.StartInFolder() + files::kAdvisor;
  const auto shortName = [&host](ChildKind k) {
    return host.IsOpen(k) ? host.Child(k).ShortName : std::string();
  };
  if (model::WriteAdvisorFile(file, advisor, shortName(ChildKind::Main),
                              shortName(ChildKind::Second))) {
    Inform(host, model::FileAccessErrorMsg(file), gui::MsgIcon::Error);
    return;
  }
  host.DoFunction(request);
}

}  // namespace fw::commands
