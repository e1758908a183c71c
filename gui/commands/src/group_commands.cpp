// The group tests and TWINSPAN (see group_commands.h).
#include "fenwix/commands/group_commands.h"

#include "command_parts.h"
#include "fenwix/commands/command_frame.h"
#include "fenwix/dialogs/group_forms.h"
#include "fenwix/dialogs/nms_setup_form.h"
#include "fenwix/dialogs/ordination_forms.h"
#include "fenwix/workfiles.h"

namespace fw::commands {

namespace {

using parts::Q;

// The captions of a group analysis's chain: the analysis's name, then (blocked MRPP) one
// more blank, then the dialog's own caption.
struct Chain {
  QString prefix;
  QString sep;
  QString Caption(const char* own) const { return prefix + sep + QString::fromLatin1(own); }
};

// The grouping variable of a group test: the dialog's caption names the grouping matrix
// before the analysis.
bool GroupingVariableStep(CommandHost& host, const Chain& chain, dialogs::GroupingChoice& choice) {
  return commands::GroupingVariableStep(
      host,
      Q(GroupingInfo(host).name) + QStringLiteral(" Matrix ") + chain.Caption("Grouping Variable"),
      chain.Caption("Incompatibility Warning"), choice);
}

// The grouping matrix: asked while the second matrix is open, else the main matrix.
bool GroupingMatrixStep(CommandHost& host, const Chain& chain) {
  if (!host.IsOpen(gui::ChildKind::Second)) {
    host.Options().MRPPGroupingMatrix = 0;
    return true;
  }
  return ShowForm<dialogs::TMRPPGroupingMatrixForm>(host, chain.Caption("Grouping Matrix"));
}

bool ExcludeGroupsStep(CommandHost& host, const Chain& chain,
                       const dialogs::GroupingChoice& choice) {
  if (host.Options().MRPPOptions.MRPPExclude != 1) return true;
  dialogs::ExcludeGroupsSetup setup;
  setup.matrixFile = host.Child(GroupingMatrix(host)).FileName;
  // The options hold the name the variable dialog stored, in the worksheet's bytes.
  setup.variable = text::SheetText::fromBytes(host.Options().MRPPVarName.str());
  setup.column = choice.column;
  setup.groupsFile = host.StartInFolder() +
                     model::groupsFileOf(GroupingMatrix(host) == gui::ChildKind::Main ? 0 : 1);
  dialogs::TMRPPGroupNumbersForm form(host.Dialogs(), setup, host.DialogParent());
  if (!form.GroupsLoaded) return false;  // the reading error has been shown
  form.setWindowTitle(chain.Caption("Exclude Groups"));
  return host.Seams().dialogs->Run(form) == gui::mrOk;
}

bool RandomStep(CommandHost& host, dialogs::RandomAnalysis analysis, bool testOn) {
  return !testOn || dialogs::RunRandomNumberStep(analysis, host.Dialogs(), *host.Seams().dialogs,
                                                 host.DialogParent());
}

// Description, the Result window's guard, and the run; the group tests that take a
// grouping variable hand the pick list to the runner as the selection list.
void RunGroupTest(CommandHost& host, const QString& caption, const char* engine,
                  bool withPickList) {
  model::RunRequest request;
  request.name = engine;
  if (withPickList) request.selection = host.PickList();
  const auto checked = CheckWrittenNames(host, request);
  if (!checked || !host.GetDescription(caption, *checked)) return;
  if (!GuardRun(host, request)) return;
  host.DoFunction(request);
}

// The run's own files in the working folder, checked before the command's first question; a
// test that can leave groups out writes the list of those groups for its engine, and its
// run's names hold both lists (model::runWrittenNames).
bool FolderChecked(CommandHost& host, const char* engine) {
  model::RunRequest request;
  request.name = engine;
  return CheckRunFolder(host, request);
}

bool SecondMatrixMatching(CommandHost& host, int helpContext) {
  return OpenSecondMatrix(host, helpContext) && StandsMatch(host);
}

}  // namespace

void MRPPClick(CommandHost& host) {
  if (!FolderChecked(host, "GRPDIFF")) return;
  const Chain chain{QStringLiteral("MRPP "), {}};
  dialogs::GroupingChoice choice;
  if (!GroupingMatrixStep(host, chain) || !GroupingVariableStep(host, chain, choice)) return;
  if (!ShowForm<dialogs::TMRPPGroupWeightForm>(host, {})) return;
  if (!ExcludeGroupsStep(host, chain, choice)) return;
  RunGroupTest(host, QStringLiteral("MRPP"), "GRPDIFF", true);
}

void MRBPClick(CommandHost& host) {
  if (!FolderChecked(host, "BLOCKED")) return;
  if (!SecondMatrixMatching(host, kMrbpHelpContext)) return;
  const Chain chain{QStringLiteral("Blocked MRPP (MRBP) "), QStringLiteral(" ")};
  host.Options().MRPPGroupingMatrix = 1;
  dialogs::GroupingChoice choice;
  if (!ShowForm<dialogs::TMRPPGroupingMatrixForm>(host, chain.Caption("Grouping Matrix"))) return;
  if (!GroupingVariableStep(host, chain, choice)) return;
  dialogs::GroupingChoice blocks;
  const dialogs::GroupingMatrixInfo info = GroupingInfo(host);
  if (!ShowForm<dialogs::TBMRPPGroupVariableForm>(host, chain.Caption("Blocking Variable"), info,
                                                  blocks))
    return;
  if (blocks.type != "C") {
    dialogs::TGroupCWarningForm warning(host.Dialogs(), host.DialogParent());
    warning.setWindowTitle(chain.Caption("Incompatibility Warning"));
    warning.SpeakOfBlocks();
    if (host.Seams().dialogs->Run(warning) != gui::mrOk) return;
  }
  if (!ShowForm<dialogs::TBMRPPGroupWeightForm>(host, chain.prefix + QStringLiteral(" Setup")))
    return;
  if (!ExcludeGroupsStep(host, chain, choice)) return;
  RunGroupTest(host, chain.prefix, "BLOCKED", true);
}

void IndicatorSpeciesAnalysisClick(CommandHost& host) {
  if (!FolderChecked(host, "FIDELITY")) return;
  const Chain chain{QStringLiteral("Indicator Species Analysis "), {}};
  dialogs::GroupingChoice choice;
  if (!GroupingMatrixStep(host, chain) || !GroupingVariableStep(host, chain, choice)) return;
  if (!ShowForm<dialogs::TIndicatorSetupForm>(host, {})) return;
  if (!ExcludeGroupsStep(host, chain, choice)) return;
  if (!RandomStep(host, dialogs::RandomAnalysis::Indicator,
                  host.Options().IndicatorOptions.IndicatorRandomizationTest == 1))
    return;
  RunGroupTest(host, QStringLiteral("Indicator Species Analysis"), "FIDELITY", true);
}

void MantelTestClick(CommandHost& host) {
  if (!FolderChecked(host, "MATCORR")) return;
  if (!SecondMatrixMatching(host, kMantelHelpContext)) return;
  if (!ShowForm<dialogs::TMantelTestForm>(host, {})) return;
  if (!RandomStep(host, dialogs::RandomAnalysis::Mantel,
                  host.Options().MantelOptions.MantelRandomizationTest == 1))
    return;
  RunGroupTest(host, QStringLiteral("Mantel Test"), "MATCORR", false);
}

void PerMANOVAClick(CommandHost& host) {
  if (!FolderChecked(host, "PERMANOVA")) return;
  if (!SecondMatrixMatching(host, kPerMANOVAHelpContext)) return;
  if (!ShowForm<dialogs::TPerMANOVAForm>(host, {}, host.Child(gui::ChildKind::Second).ColNames))
    return;
  if (!RandomStep(host, dialogs::RandomAnalysis::PerMANOVA,
                  host.Options().PerMANOVAOptions.PerMANOVARandomizationTest == 1))
    return;
  RunGroupTest(host, QStringLiteral("PerMANOVA"), "PERMANOVA", false);
}

void TWINSPANClick(CommandHost& host) {
  constexpr std::uint16_t kExport = 2, kCondensedFormat = 2, kTwinspan = 3;
  // The export before the division writes the program's own DECO.FIL: checked before the
  // setup is asked.
  const auto setExport = [](model::AnalysisOptions& o) {
    o.ImportExportOption = kExport;
    o.FileType = kCondensedFormat;
    o.ExportName = files::kDecoFil;
    o.DCARA = kTwinspan;
  };
  model::RunRequest request;
  request.name = "PORTER";
  request.runDivisive = true;
  request.dcara = kTwinspan;
  model::AnalysisOptions asRun = host.Options();
  setExport(asRun);
  const auto checked = CheckWrittenNames(host, request, &asRun);
  if (!checked || !ShowForm<dialogs::TTwinSpanForm>(host, {})) return;
  if (!host.GetDescription(QStringLiteral("TWINSPAN"), *checked)) return;
  setExport(host.Options());
  if (!GuardRun(host, request)) return;
  host.DoFunction(request);
}

}  // namespace fw::commands
