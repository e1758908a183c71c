// The Ordination menu's commands (see ordination_commands.h).
#include "fenwix/commands/ordination_commands.h"

#include "fenwix/dialogs/nms_setup_form.h"

namespace fw::commands {

void NMSClick(CommandHost& host) {
  gui::DialogFactory& dialogs = *host.Seams().dialogs;
  model::AnalysisOptions& o = host.Options();
  {
    dialogs::NmsSetupContext c;
    c.dialog = host.Dialogs();
    c.coordinatesHistory = &host.CoordinatesHistory();
    c.colEntity = host.Child(gui::ChildKind::Main).ColEntity;
    c.chooseCoordinatesFile = [&host] { return host.CoordinatesFileName(); };
    dialogs::TNMSSetupForm setup(c, host.DialogParent());
    if (dialogs.Run(setup) != gui::mrOk) return;
  }
  if (o.NmsOptions.Coordinates == 0 && o.NmsOptions.NMSAutopilot == 0 &&
      !dialogs::RunRandomNumberStep(dialogs::RandomAnalysis::Nms, host.Dialogs(), dialogs,
                                    host.DialogParent()))
    return;
  if (!host.GetDescription(QStringLiteral("NMS"))) return;
  for (gui::ChildKind window : {gui::ChildKind::Result, gui::ChildKind::Row, gui::ChildKind::Col})
    if (!host.ModifiedOK(window)) return;
  host.SetVarianceDistance(o.NmsOptions.NmsDistance);
  model::RunRequest request;
  request.name = "SCALER";
  request.expectGraphFiles = true;
  host.DoFunction(request);
}

}  // namespace fw::commands
