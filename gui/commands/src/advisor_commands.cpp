// The Advisor menu's Wizard command and its step table (see advisor_commands.h).
#include "fenwix/commands/advisor_commands.h"

#include <array>
#include <charconv>
#include <filesystem>

#include "fenwix/commands/cluster_commands.h"
#include "fenwix/commands/command_frame.h"
#include "fenwix/commands/group_commands.h"
#include "fenwix/commands/ordination_commands.h"
#include "fenwix/commands/summary_commands.h"
#include "fenwix/dialogs/wizard_form.h"
#include "fenwix/model/advisor_steps.h"
#include "fenwix/model/optionsfile.h"
#include "fenwix/model/paths.h"
#include "fenwix/model/runner_core.h"
#include "fenwix/model/settings_file.h"
#include "fenwix/model/shell_messages.h"
#include "fenwix/model/wizard_module.h"
#include "fenwix/platform/files.h"
#include "fenwix/workfiles.h"

namespace fw::commands {

namespace fs = std::filesystem;
using gui::ChildKind;

namespace {

// The working folder's files that the wizard itself writes or removes, besides those of its
// steps' runs: its log, the options and error files, the matrices handed to the module, the
// advisor's profile, and the result the log is copied into.
constexpr auto kWizardWrites =
    std::to_array({files::kWizardLog, files::kOptions, files::kError, files::kWork, files::kWork2,
                   files::kAdvisor, files::kResult});

// A step code as the question file gives it; a text that is no integer names no step.
int StepCode(const std::string& text) {
  int code = -1;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), code);
  return ec == std::errc() && end == text.data() + text.size() ? code : -1;
}

bool Present(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

// Hands the open matrices to the module: WORK.WK1, and WORK2.WK1 or no such file.
bool HandOverMatrices(AdvisorCommandHost& host) {
  if (!host.CopyWorkMatrices()) return false;
  if (!host.IsOpen(ChildKind::Second)) platform::RemoveFile(host.StartInFolder() + files::kWork2);
  return true;
}

// Runs the steps in order until one runs no engine or leaves an error file; true when
// any step's engine ran.
bool RunSteps(AdvisorCommandHost& host, const std::vector<std::string>& steps) {
  const std::string folder = host.StartInFolder();
  bool ran = false;
  for (const std::string& code : steps) {
    if (!host.ModifiedOK(ChildKind::Result)) return ran;
    const gui::TChildParams& main = host.Child(ChildKind::Main);
    const gui::TChildParams& second = host.Child(ChildKind::Second);
    if (const std::error_code ec =
            model::WriteAdvisorFile(folder + files::kAdvisor, host.Advisor(),
                                    host.IsOpen(ChildKind::Main) ? main.ShortName : "",
                                    host.IsOpen(ChildKind::Second) ? second.ShortName : "")) {
      Inform(host, model::FileAccessErrorMsg(folder + files::kAdvisor), gui::MsgIcon::Error);
      return ran;
    }
    host.ClearEngineRan();
    WizardTable(host, StepCode(code));
    if (!host.EngineRan()) return ran;
    ran = true;
    if (Present(folder + files::kError)) return ran;
  }
  return ran;
}

// WIZARD.LOG into RESULT.TXT: ahead of the last run's result when an engine ran, else
// in its place; the Result window then shows it.
void CopyLogToResult(AdvisorCommandHost& host, bool engineRan) {
  const std::string log = host.StartInFolder() + files::kWizardLog;
  const std::string result = host.StartInFolder() + files::kResult;
  if (!engineRan) {
    if (host.CopyFile(log, result)) host.OpenResultFile();
    return;
  }
  const int before = host.ResultLineCount();
  if (std::string why; !model::AppendFile(result, log, &why)) {
    Inform(host, model::CouldNotAppendMsg(result, why), gui::MsgIcon::Error);
    return;
  }
  if (!host.CopyFile(log, result)) return;
  host.OpenResultFile();
  if (before >= 0) host.ScrollResult(host.ResultLineCount() - before);
}

}  // namespace

std::span<const char* const> WizardWrittenNames() { return kWizardWrites; }

void WizardClick(AdvisorCommandHost& host) {
  // Without the question file there is nothing to ask: no question about the result first.
  if (const std::string missing = dialogs::MissingQuestionFile(host.ProgramFolder());
      !missing.empty()) {
    Inform(host, missing, gui::MsgIcon::Error);
    return;
  }
  // Nor without the module that leads through the questions.
  if (const std::string missing = model::WizardModule::MissingMessage(host.ProgramFolder());
      !missing.empty()) {
    Inform(host, missing, gui::MsgIcon::Error);
    return;
  }
  const std::string folder = host.StartInFolder();
  // A file of the user's that the disk takes for one of the wizard's is refused before the
  // wizard asks anything; each step's command checks its own run's files before its questions.
  if (!CheckOwnNames(host, {kWizardWrites.begin(), kWizardWrites.end()}, "the wizard",
                     "The wizard was not opened."))
    return;
  if (!host.ModifiedOK(ChildKind::Result)) return;
  std::error_code ec;
  fs::current_path(folder, ec);
  platform::RemoveFile(folder + files::kWizardLog);
  if (model::WriteOptionsFile(host.Options(), folder + files::kOptions)) {
    Inform(host, model::FileAccessErrorMsg(folder + files::kOptions), gui::MsgIcon::Error);
    return;
  }
  model::SettingsFile& s = host.Preferences();
  const std::int32_t stepBefore = s.WizardStep;

  dialogs::WizardContext ctx;
  ctx.services = host.Seams();
  ctx.programFolder = host.ProgramFolder();
  ctx.startInFolder = folder;
  ctx.copyWorkMatrices = [&host] { return HandOverMatrices(host); };
  ctx.wizardNode = &s.WizardNode;
  ctx.wizardStep = &s.WizardStep;
  dialogs::TWizardForm form(std::move(ctx), host.DialogParent());
  if (s.WizardWidth > 0) form.setGeometry(s.WizardLeft, s.WizardTop, s.WizardWidth, s.WizardHeight);
  const int result = host.Seams().dialogs->Run(form);
  const QRect place = form.geometry();
  s.WizardTop = place.top();
  s.WizardLeft = place.left();
  s.WizardWidth = place.width();
  s.WizardHeight = place.height();
  const std::int32_t stepAtClose = form.Step();
  const std::vector<std::string> steps = form.WizardSteps();

  // A step that ran nothing clears EngineRan; the results of the steps before it stay.
  bool engineRan = host.EngineRan();
  if (result == dialogs::kWizardRun) engineRan = RunSteps(host, steps) || host.EngineRan();
  const bool ask =
      result == dialogs::kWizardRun ||
      ((result == gui::mrOk || result == dialogs::kWizardSaveExit) && stepAtClose != stepBefore);
  if (ask &&
      host.Seams().messages->Show(QStringLiteral("Copy Wizard steps to results file?"),
                                  gui::MsgIcon::Confirmation, gui::MsgButtons::YesNo) == gui::mrYes)
    CopyLogToResult(host, engineRan);
  host.UpdateMenus();
}

void WizardTable(AdvisorCommandHost& host, int code) {
  const model::AdvisorStep s = model::DecodeStep(code);
  host.Options().ModifyOption = static_cast<std::uint16_t>(s.modifyOption);
  if (s.needsSecond && !OpenSecondMatrix(host, kAdvisorHelpContext)) return;
  const ChildKind matrix = s.modifyOption == 1 ? ChildKind::Second : ChildKind::Main;
  const auto target = static_cast<ModifyTarget>(s.modifyOption);
  using C = model::StepCommand;
  switch (s.command) {
    case C::None:
      return;
    case C::ShowCurrentProfile:
      return host.ShowCurrentProfile();
    case C::PowerTransformation:
      return PowerTransformationClick(host, matrix);
    case C::LogTransformation:
      return LogTransformationClick(host, matrix);
    case C::PresenceAbsence:
      return PresenceAbsenceClick(host, matrix);
    case C::ArcsineTransformation:
      return TransArcClick(host, matrix, s.tag);
    case C::GeneralRelativization:
      return GeneralRelativeClick(host, matrix);
    case C::Relativization:
      if (s.tag == trans::kBeals) return BealsSmoothingClick(host);
      return RelOptionsClick(host, matrix, s.tag);
    case C::MultiplyMatrices:
      return MultiplyMatrixClick(host);
    case C::AppendMatrix:
      return AppendMatrixClick(host);
    case C::TransposeMatrix:
      return TransposeMatrixClick(host, s.tag == 1 ? ChildKind::Second : ChildKind::Main);
    case C::DeleteFewerThanN:
      return DeleteNClick(host, target, s.rowCol == 1);
    case C::DeleteYouSpecify:
      return DeleteSClick(host, target, s.rowCol == 1);
    case C::DeleteFiltered:
      return DeleteFClick(host, target, s.tag == 1 ? ChildKind::Second : ChildKind::Main);
    case C::MultiplyOrAddAConstant:
      return MultiplyOrAddAConstantClick(host, matrix);
    case C::RandomSample:
      return RandomSampleClick(host, target);
    case C::ShuffleData:
      return ShuffleDataClick(host, matrix);
    case C::CompactFormatSummary:
      return CompactFormat1Click(host);
    case C::RowColumnSummary:
      return RowColumnSummaryClick(host);
    case C::OutlierAnalysis:
      return OutlierAnalysisClick(host);
    case C::SpeciesAreaCurves:
      return Species1Click(host);
    case C::SpeciesLists:
      return SpeciesLists1Click(host);
    case C::WriteDistanceMatrix:
      return WriteDistanceMatrixClick(host);
    case C::BrayCurtis:
      return BrayClick(host);
    case C::CCA:
      return CCAClick(host);
    case C::DCA:
      return DCAClick(host);
    case C::NMS:
      return NMSClick(host);
    case C::NMSScores:
      return NMSScoresClick(host);
    case C::PCA:
      return PCAClick(host);
    case C::RA:
      return RAClick(host);
    case C::WeightedAveraging:
      return WeightedAveragingClick(host);
    case C::ClusterAnalysis:
      return ClusterAnalysisClick(host);
    case C::TwoWayClusterAnalysis:
      return TwoWayClusterAnalysisClick(host);
    case C::MRPP:
      return MRPPClick(host);
    case C::BlockedMRPP:
      return MRBPClick(host);
    case C::TWINSPAN:
      return TWINSPANClick(host);
    case C::IndicatorSpecies:
      return IndicatorSpeciesAnalysisClick(host);
    case C::MantelTest:
      return MantelTestClick(host);
    case C::PerMANOVA:
      return PerMANOVAClick(host);
  }
}

}  // namespace fw::commands
