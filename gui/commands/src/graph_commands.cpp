// The Graph menu's commands (see graph_commands.h).
#include "fenwix/commands/graph_commands.h"

#include "fenwix/commands/command_frame.h"
#include "fenwix/dialogs/graph_setup_fields.h"
#include "fenwix/dialogs/graph_setup_forms.h"
#include "fenwix/graph/scatter_matrix.h"

namespace fw::commands {

namespace {

// The matrix edits settled and the open matrices copied to the working worksheets.
bool WorkMatricesReady(CommandHost& host) {
  // The order matters: the copy is made only once both matrices have passed their edit check, and
  // a refusal for the main matrix means the second is not asked about.
  return host.EditedOK(gui::ChildKind::Main) && host.EditedOK(gui::ChildKind::Second) &&
         host.CopyWorkMatrices();
}

// The names and row count are taken even when the window is closed, so the open flag goes first
// and tells the form whether a matrix is there.
dialogs::ScatterMatrixSource SourceOf(CommandHost& host, gui::ChildKind kind) {
  const gui::TChildParams& p = host.Child(kind);
  return {host.IsOpen(kind), p.ColNames, p.NumRows};
}

}  // namespace

void GraphOrdinationClick(CommandHost& host) {
  if (host.RunBusy() || !WorkMatricesReady(host)) return;
  host.ShowGraphWindow(GraphWindowKind::Ordination2D);
}

void Graph3DOrdinationClick(CommandHost& host) {
  if (host.RunBusy()) return;
  // The steps of WorkMatricesReady are written out here so that the axes test can stand between
  // them: a graph file with too few axes is refused before any worksheet is copied.
  if (!host.EditedOK(gui::ChildKind::Main) || !host.EditedOK(gui::ChildKind::Second)) return;
  if (!Graph3Axes(host) || !host.CopyWorkMatrices()) return;
  host.ShowGraphWindow(GraphWindowKind::Ordination3D);
}

void NMSStressClick(CommandHost& host) {
  if (host.RunBusy()) return;
  host.ShowGraphWindow(GraphWindowKind::Stress);
}

void ShowResultWindowClick(CommandHost& host, GraphWindowKind kind) {
  if (host.RunBusy()) return;
  host.ShowGraphWindow(kind);
}

void DominanceCurvesClick(CommandHost& host) {
  model::RunRequest request;
  request.name = "RANKABUN";
  const auto checked = CheckWrittenNames(host, request);
  // The empty result must be tested before it is dereferenced; the order of the || operands
  // ensures that.
  if (!checked || !host.GetDescription(QStringLiteral("Dominance Curves"), *checked)) return;
  if (!GuardRun(host, request)) return;
  host.DoFunction(request);
}

void ScatterplotsClick(CommandHost& host) {
  if (host.RunBusy()) return;
  // The window draws in the program: no engine runs, and nothing is written for it.
  const auto checked = CheckWrittenNames(host, model::RunRequest{});
  if (!checked || !host.GetDescription(QStringLiteral("Scatterplot"), *checked)) return;
  host.ShowGraphWindow(GraphWindowKind::Scatterplot);
}

void ScatterplotMatrixClick(CommandHost& host) {
  if (host.RunBusy()) return;
  // Cancelling the setup ends the command before the names are checked or a description is asked.
  if (!ShowForm<dialogs::TScatterMatrixSetupForm>(
          host, QString(), SourceOf(host, gui::ChildKind::Main),
          SourceOf(host, gui::ChildKind::Second), host.ScatterMatrixVariables()))
    return;
  const auto checked = CheckWrittenNames(host, model::RunRequest{});
  if (!checked || !host.GetDescription(QStringLiteral("Scatterplot Matrix"), *checked)) return;
  host.ShowGraphWindow(GraphWindowKind::ScatterMatrix);
}

void DistributionsClick(CommandHost& host, gui::ChildKind matrix) {
  model::RunRequest request;
  request.name = "DENSITY";
  if (!CheckRunFolder(host, request)) return;
  model::AnalysisOptions& o = host.Options();
  // Set only after the folder check has passed, and not put back if a later step is cancelled.
  o.ModifyOption = static_cast<std::uint16_t>(gui::ToInt(matrix));
  const gui::TChildParams& p = host.Child(matrix);
  const text::SheetTexts quantitative = dialogs::QuantitativeColumns(p.ColNames, p.ColTypes);
  // Without a quantitative column the form would have nothing to offer, so the user is told and
  // the form is not shown.
  if (quantitative.empty()) {
    Inform(host, dialogs::msg::kDistributionsNeedQ, gui::MsgIcon::Information);
    return;
  }
  if (!ShowForm<dialogs::TDistributionsForm>(
          host, QString::fromStdString(p.Name + " Matrix Distributions"), quantitative))
    return;
  // The folder check above gives only a yes or no; this later one gives the value GetDescription
  // needs. GuardRun comes last, so a cancelled description never reaches it.
  const auto checked = CheckWrittenNames(host, request);
  if (!checked || !host.GetDescription(QStringLiteral("Distributions"), *checked)) return;
  if (!GuardRun(host, request)) return;
  host.DoFunction(request);
}

}  // namespace fw::commands
