// Tools > add-in module (see addin_commands.h).
#include "fenwix/commands/addin_commands.h"

#include <filesystem>
#include <system_error>

#include "command_parts.h"
#include "fenwix/commands/command_frame.h"
#include "fenwix/dialogs/module_forms.h"
#include "fenwix/model/addin_modules.h"
#include "fenwix/model/paths.h"
#include "fenwix/platform/files.h"
#include "fenwix/workfiles.h"

namespace fw::commands {

namespace fs = std::filesystem;

namespace {

using parts::kExport;

constexpr std::uint16_t kQuietCsv = 5;  // comma-separated values without a report

}  // namespace

void AddInClick(CommandHost& host, const std::string& module) {
  if (host.RunBusy()) return;
  // A program with no terminal window to run in is refused before anything is asked or
  // exported for it.
  if (const std::string why = model::ConsoleProblem(module); !why.empty()) {
    Inform(host, why, gui::MsgIcon::Error);
    return;
  }
  model::RunRequest run;
  run.name = module;
  run.addInRun = true;
  run.expectGraphFiles = model::writesGraphFiles(run);
  const auto checked = CheckWrittenNames(host, run);
  if (!checked ||
      !host.GetDescription(QString::fromStdString("Run Add-In " + model::FileNamePart(module)),
                           *checked))
    return;
  // The checks that can refuse the run come before the questions that discard for it.
  if (!GuardRun(host, run)) return;

  // Exchange files of an earlier run must never reach the module as if they were this
  // run's: they go before the export, and a failed export stops the run.
  const fs::path folder = host.StartInFolder();
  for (const char* name : {files::kWorkCsv, files::kWork2Csv, files::kError}) {
    if (platform::RemoveFile(folder / name) == 0) continue;
    Inform(host, model::FileAccessErrorMsg((folder / name).string()), gui::MsgIcon::Error);
    return;
  }
  model::AnalysisOptions& o = host.Options();
  o.ImportExportOption = kExport;
  o.FileType = kQuietCsv;
  for (const auto& [kind, csv] : {std::pair{gui::ChildKind::Main, files::kWorkCsv},
                                  std::pair{gui::ChildKind::Second, files::kWork2Csv}}) {
    if (!host.IsOpen(kind)) continue;
    o.ExportName = csv;
    o.ImportExportWorkFile = host.Child(kind).FileName;
    o.ModifyOption = static_cast<std::uint16_t>(gui::ToInt(kind));
    model::RunRequest exportRun;
    exportRun.name = "PORTER";
    host.DoFunction(exportRun);  // the runner shows PORTER's error when it fails
    if (fs::exists(folder / files::kError) || !fs::exists(folder / csv)) return;
  }

  host.DoFunction(run);
}

void AddModuleClick(ModuleListContext& c) {
  const dialogs::DialogContext dialogs{c.seams.messages, c.seams.help, nullptr};
  dialogs::TAddModuleForm form(dialogs, c.seams.files, c.modules, c.programFolder, c.parent);
  if (c.seams.dialogs->Run(form) != gui::mrOk) return;
  const std::string path = form.ModulePath();
  if (!model::AddModule(c.modules, path)) return;
  if (c.buildToolsMenu) c.buildToolsMenu();
  c.seams.messages->Show(QString::fromStdString(model::ModuleAddedMessage(path)),
                         gui::MsgIcon::Information, gui::MsgButtons::Ok);
}

void RemoveModuleClick(ModuleListContext& c) {
  const dialogs::DialogContext dialogs{c.seams.messages, c.seams.help, nullptr};
  dialogs::TRemoveModuleForm form(dialogs, c.modules, c.parent);
  if (c.seams.dialogs->Run(form) == gui::mrOk && c.buildToolsMenu) c.buildToolsMenu();
}

}  // namespace fw::commands
