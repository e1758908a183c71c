// The Graph menu's commands (see graph_commands.h).
#include "fenwix/commands/graph_commands.h"

#include "fenwix/commands/command_frame.h"

namespace fw::commands {

namespace {

// The matrix edits settled and the open matrices copied to the working worksheets.
bool WorkMatricesReady(CommandHost& host) {
  return host.EditedOK(gui::ChildKind::Main) && host.EditedOK(gui::ChildKind::Second) &&
         host.CopyWorkMatrices();
}

}  // namespace

void GraphOrdinationClick(CommandHost& host) {
  if (host.RunBusy() || !WorkMatricesReady(host)) return;
  host.ShowGraphWindow(GraphWindowKind::Ordination2D);
}

void Graph3DOrdinationClick(CommandHost& host) {
  if (host.RunBusy()) return;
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
  if (!host.GetDescription(QStringLiteral("Dominance Curves"))) return;
  if (!host.ModifiedOK(gui::ChildKind::Result)) return;
  model::RunRequest request;
  request.name = "RANKABUN";
  host.DoFunction(request);
}

}  // namespace fw::commands
