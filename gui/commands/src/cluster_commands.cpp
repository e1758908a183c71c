// The cluster commands (see cluster_commands.h).
#include "fenwix/commands/cluster_commands.h"

#include <optional>

#include "fenwix/commands/command_frame.h"
#include "fenwix/dialogs/analysis_fields.h"
#include "fenwix/dialogs/cluster_forms.h"
#include "fenwix/model/paths.h"

namespace fw::commands {

namespace {

constexpr int kFlexibleBeta = 6;

// The warning for an unsuitable linkage method and the flexible-beta value.
bool LinkageDialogs(CommandHost& host, bool distanceMatrix) {
  // The reference reads the host's live options, so both tests below see what the setup form last
  // left there.
  const model::TClustrOptions& c = host.Options().ClustrOptions;
  // A matrix of ready distances skips the compatibility test. For raw data an incompatible pair of
  // distance and method brings the warning, and the command goes on only if that form is accepted.
  if (!distanceMatrix && dialogs::ClusterIncompatible(c.ClustrDistance, c.ClustrMethod) &&
      !ShowForm<dialogs::TClustrWarningForm>(host, {}, static_cast<int>(c.ClustrMethod)))
    return false;
  // Only method 6 asks for a beta value; other methods pass at once.
  return c.ClustrMethod != kFlexibleBeta || ShowForm<dialogs::TClustrBetaForm>(host, {});
}

// The check before the first dialog and the run itself build their request here, so both describe
// the same run.
model::RunRequest Linkage(int twoWay) {
  model::RunRequest request;
  request.name = "LINKAGE";
  request.clusterTwoWay = twoWay;
  return request;
}

void RunLinkage(CommandHost& host, const char* caption, int twoWay) {
  const model::RunRequest request = Linkage(twoWay);
  const auto checked = CheckWrittenNames(host, request);
  if (!checked || !host.GetDescription(QString::fromLatin1(caption), *checked)) return;
  if (!GuardRun(host, request)) return;
  model::AnalysisOptions& o = host.Options();
  // Stored only after the checks and questions have passed, so a cancelled command leaves the
  // earlier value.
  o.ClusterTwoWay = static_cast<std::uint16_t>(twoWay);
  // The two-way dendrogram window compares the stamp with the file it shows later.
  if (twoWay == 1)
    o.TwoWayMainFileAge = model::FileDateStamp(host.Child(gui::ChildKind::Main).FileName);
  host.DoFunction(request);
}

}  // namespace

void ClusterAnalysisClick(CommandHost& host) {
  // Comes before the setup form so that a refusal does not cost the user a round of answers.
  if (!CheckRunFolder(host, Linkage(0))) return;
  model::AnalysisOptions& o = host.Options();
  if (!ShowForm<dialogs::TClustrSetupForm>(host, {})) return;
  if (!LinkageDialogs(host, o.ClustrOptions.MainDistanceMatrix == 1)) return;
  if (o.ClustrOptions.AddGroup == 1) {
    // Stays empty when the second matrix is closed or has no column names.
    std::optional<text::SheetTexts> secondColumns;
    const gui::TChildParams& second = host.Child(gui::ChildKind::Second);
    if (host.IsOpen(gui::ChildKind::Second) && !second.ColNames.empty())
      secondColumns = second.ColNames;
    if (!ShowForm<dialogs::TClustrGroupForm>(host, {}, host.Child(gui::ChildKind::Main).NumRows,
                                             secondColumns))
      return;
  }
  RunLinkage(host, "Cluster", 0);
}

void TwoWayClusterAnalysisClick(CommandHost& host) {
  if (!CheckRunFolder(host, Linkage(1))) return;
  if (!ShowForm<dialogs::TClustrSetupTwoWayForm>(host, {},
                                                 host.Child(gui::ChildKind::Main).ColEntity))
    return;
  // Passing false means the compatibility test is made whatever MainDistanceMatrix holds.
  if (!LinkageDialogs(host, false)) return;
  RunLinkage(host, "Two-way Cluster", 1);
}

}  // namespace fw::commands
