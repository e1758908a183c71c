// Projects: a working state under one file name (the analysis options, the files of the five
// child windows, the graph preferences, the file histories and the graph windows' files).
// New, Open, Reopen, Save and Save As of the File menu, the save question of a modified
// project, and the Preferences dialog of the Options menu, whose Reopen settings rebuild the
// same menus.
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <filesystem>
#include <fstream>

#include "fenwix/dialogs/message_forms.h"
#include "fenwix/dialogs/preferences_form.h"
#include "fenwix/model/history.h"
#include "fenwix/model/optionsfile.h"
#include "fenwix/model/project_file.h"
#include "fenwix/model/shell_messages.h"
#include "fenwix/results/strfile.h"
#include "fenwix/shell/main_form.h"
#include "shell_parts.h"

namespace fw::gui {

namespace fs = std::filesystem;

namespace {

using parts::Q;

constexpr int kOpenProjectHelpContext = 1023;
constexpr int kSaveProjectAsHelpContext = 1024;
constexpr int kNewProjectHelpContext = 1025;

bool IsTemplateProject(const std::string& path) {
  return model::FileNamePart(path) == model::msg::kTemplateProject;
}

// A window file that names a file (not just the folder a closed window keeps) that is gone.
bool NamesMissingFile(const std::string& file) {
  if (file.empty()) return false;
  std::error_code ec;
  return file.back() != '/' && !fs::exists(file, ec);
}

}  // namespace

model::AllGraphOptions TMainForm::CurrentGraphSettings() const {
  model::AllGraphOptions g = Settings.Graph;
  for (ChildKind k : kAllChildKinds) g.ChildHistories[ToIndex(k)] = ChildParams[k].History;
  g.DendrogramFile = DendrogramFile;
  g.TwoWayFile = TwoWayFile;
  g.SpeciesAreaFile = SpeciesAreaFile;
  g.StressFile = StressFile;
  return g;
}

void TMainForm::TakeGraphSettings(const model::AllGraphOptions& graph) {
  Settings.Graph = graph;
  for (ChildKind k : kAllChildKinds) ChildParams[k].History = graph.ChildHistories[ToIndex(k)];
  DendrogramFile = graph.DendrogramFile;
  TwoWayFile = graph.TwoWayFile;
  SpeciesAreaFile = graph.SpeciesAreaFile;
  StressFile = stress::isDrawableStressFile(graph.StressFile) ? graph.StressFile : std::string();
}

// Every child window's unsaved work is settled (saved, appended or discarded by the user's
// answer) and then a modified project may be saved; false when the user cancelled.
bool TMainForm::GuardsAllowProjectChange() {
  for (ChildKind k : kAllChildKinds)
    if (!EditedOK(k) || !ModifiedOK(k)) return false;
  return true;
}

bool TMainForm::CkProjectModified() {
  if (!ProjectModified) return false;
  ProjectModified = false;
  const int answer = services.messages->Show(Q(model::msg::ProjectModified(ProjectFileName)),
                                             MsgIcon::Confirmation, MsgButtons::YesNo);
  if (answer == mrYes) {
    SaveAProject();
    return true;
  }
  ProjectFileName.clear();
  return false;
}

void TMainForm::NewProjectClick() {
  if (services.messages->Show(Q(model::msg::kNewProjectQuestion), MsgIcon::Confirmation,
                              MsgButtons::YesNoHelp, kNewProjectHelpContext) != mrYes)
    return;
  if (!GuardsAllowProjectChange()) return;
  CkProjectModified();
  CloseAllClick();
  // A window that still refused to close keeps its work; the project stays as it is.
  if (MdiChildCount() > 0) return;

  for (ChildKind k : kAllChildKinds) ChildParams[k].History.clear();
  model::AllGraphOptions& g = Settings.Graph;
  for (model::HistoryList* h :
       {&g.DendrogramHistory, &g.TwoWayHistory, &g.SpeciesAreaHistory, &g.StressHistory,
        &g.DistributionsHistory, &g.CoordinatesHistory, &g.ScoresGraphHistory, &g.ScoresTextHistory,
        &g.ScoresSpreadsheetHistory})
    h->clear();
  AnalysisOptions.SpeciesFile.clear();
  AnalysisOptions.NMSRandomFile.clear();
  AnalysisOptions.CalibrationDataFile.clear();
  AnalysisOptions.CalibrationScoresFile.clear();
  DendrogramFile.clear();
  TwoWayFile.clear();
  SpeciesAreaFile.clear();
  StressFile.clear();
  ProjectFileName.clear();
  Paths.DefaultPath.clear();
  LoadIniFiles();
  SetCaption();
}

void TMainForm::OpenProjectClick() {
  FileDialogSpec spec;
  spec.title = QString::fromLatin1(model::msg::kOpenProjectTitle);
  spec.filter = QString::fromLatin1(model::msg::kProjectFilter);
  spec.defaultExt = QString::fromLatin1(model::msg::kProjectExt);
  spec.fileName = Q(model::HistoryFileName(Settings.ProjectHistory));
  spec.folder = Q(model::HistoryFolder(Paths, Settings.ProjectHistory));
  spec.helpContext = kOpenProjectHelpContext;
  const std::optional<QString> chosen = services.files->Open(spec);
  if (!chosen) return;
  OpenAProject(chosen->toStdString());
}

void TMainForm::OpenAProject(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    services.messages->Show(Q(model::msg::NotFound(path)), MsgIcon::Error, MsgButtons::Ok);
    return;
  }
  // An unreadable file would read as a project of defaults: the open windows and settings
  // are replaced only by a project that can be read.
  if (!std::ifstream(path, std::ios::binary)) {
    services.messages->Show(Q(model::msg::CouldNotOpen(path)), MsgIcon::Error, MsgButtons::Ok);
    return;
  }
  if (!GuardsAllowProjectChange()) return;
  CkProjectModified();
  CloseAllClick();
  if (MdiChildCount() > 0) return;

  const model::ProjectContents project = model::ReadProjectFile(path);
  std::vector<std::string> missing;
  for (ChildKind k : kAllChildKinds) {
    std::string file = project.WindowFiles[ToIndex(k)];
    if (NamesMissingFile(file)) {
      missing.push_back(file);
      file = model::FolderPart(file);  // the folder stays for the next file dialog
    }
    ChildParams[k].FileName = file;
    ChildParams[k].Temporary = false;
  }
  TakeGraphSettings(project.Graph);
  model::ReadOptionsText(AnalysisOptions, project.OptionsBlock);
  LoadIniFiles();
  AddToHistory(model::kProjectKind, Settings.ProjectHistory, path);
  ProjectFileName = IsTemplateProject(path) ? std::string() : path;
  SetCaption();
  ProjectModified = false;
  UpdateMenus();
  if (!missing.empty())
    services.messages->Show(Q(model::msg::ProjectFilesMissing(model::FileNamePart(path), missing)),
                            MsgIcon::Warning, MsgButtons::Ok);
}

void TMainForm::SaveProjectClick() {
  if (!ProjectFileName.empty()) SaveAProject();
}

bool TMainForm::SaveAProject() {
  model::ProjectContents project;
  if (!model::FormatOptionsFile(AnalysisOptions, project.OptionsBlock)) {
    services.messages->Show(Q(model::msg::CouldNotOpen(ProjectFileName)), MsgIcon::Error,
                            MsgButtons::Ok);
    return false;
  }
  for (ChildKind k : kAllChildKinds) project.WindowFiles[ToIndex(k)] = ChildParams[k].FileName;
  project.Graph = CurrentGraphSettings();
  try {
    model::WriteProjectFile(ProjectFileName, project);
  } catch (const model::IniWriteError& e) {
    services.messages->Show(Q(e.what()), MsgIcon::Error, MsgButtons::Ok);
    return false;
  }
  AddToHistory(model::kProjectKind, Settings.ProjectHistory, ProjectFileName);
  UpdateMenus();
  SetCaption();
  ProjectModified = false;
  return true;
}

void TMainForm::SaveProjectAsClick() {
  if (!GuardsAllowProjectChange()) return;
  FileDialogSpec spec;
  spec.title = QString::fromLatin1(model::msg::kSaveProjectAsTitle);
  spec.filter = QString::fromLatin1(model::msg::kProjectFilter);
  spec.defaultExt = QString::fromLatin1(model::msg::kProjectExt);
  spec.folder = Q(model::HistoryFolder(Paths, Settings.ProjectHistory));
  spec.helpContext = kSaveProjectAsHelpContext;
  // The open project may be saved as itself; no other file the program holds.
  const model::SaveNameGuard guard = SaveGuard().Allow(ProjectFileName);
  RefuseInDialog(spec, guard);
  std::optional<QString> chosen;
  for (;;) {
    chosen = services.files->Save(spec);
    if (!chosen) return;
    bool again = false;
    if (!SaveNameRefused(guard, chosen->toStdString(), again)) break;
    if (!again) return;
  }
  const std::string previous = ProjectFileName;
  ProjectFileName = chosen->toStdString();
  // A project that could not be written is not the open project.
  if (!SaveAProject()) {
    ProjectFileName = previous;
    SetCaption();
    UpdateMenus();
  }
}

void TMainForm::PreferencesClick() {
  dialogs::PreferencesHooks hooks;
  hooks.view = [this](int tag) {
    bool* flags[] = {
        &Settings.MainOptions.SuppressOpeningMsg,      &Settings.MainOptions.SuppressOrdGraphMsg,
        &Settings.MainOptions.SuppressNMSScoresMsg,    &Settings.MainOptions.SuppressDendGraphMsg,
        &Settings.MainOptions.SuppressSpecGraphMsg,    &Settings.MainOptions.SuppressStressGraphMsg,
        &Settings.MainOptions.SuppressMatchingNamesMsg};
    if (tag == static_cast<int>(dialogs::HintKind::MatchingNames))
      OpeningMatchingNamesMsg();
    else if (tag >= 0 && tag < dialogs::kMessageKinds)
      ShowHint(tag, *flags[tag], {}, GraphColPresent);
  };
  hooks.fonts = [this] { FontClick(); };
  dialogs::TMainOptionsForm form(Settings.MainOptions, hooks, services.messages, services.help,
                                 this);
  if (services.dialogs->Run(form) != mrOk) return;
  BuildReopenSubmenu(model::kProjectKind, Settings.ProjectHistory);
  UpdateReopenMenu();
  UpdateMenus();
}

}  // namespace fw::gui
