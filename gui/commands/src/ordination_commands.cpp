// The Ordination menu's commands (see ordination_commands.h).
#include "fenwix/commands/ordination_commands.h"

#include <QLabel>

#include "fenwix/commands/command_frame.h"
#include "fenwix/dialogs/analysis_fields.h"
#include "fenwix/dialogs/nms_setup_form.h"
#include "fenwix/dialogs/ordination_forms.h"
#include "fenwix/workfiles.h"

namespace fw::commands {

namespace {

constexpr int kChiSquared = 6;
constexpr int kEuclidean = 3;
constexpr std::uint16_t kExport = 2;
constexpr std::uint16_t kCondensedFormat = 2;
constexpr std::uint16_t kDca = 1;
constexpr std::uint16_t kRa = 2;

// The end every ordination shares: description, guards, the 2-D graph's variance distance,
// and the run with the graph score files expected.
void RunOrdination(CommandHost& host, const char* caption, model::RunRequest request, int varianceDistance) {
  if (!host.GetDescription(QString::fromLatin1(caption))) return;
  if (!GuardWindows(host, true)) return;
  host.SetVarianceDistance(varianceDistance);
  request.expectGraphFiles = true;
  host.DoFunction(request);
}

model::RunRequest Engine(const char* name) {
  model::RunRequest r;
  r.name = name;
  return r;
}

// DCA and RA: the main matrix exported in the condensed format for the second stage.
void RunCondensedExport(CommandHost& host, const char* caption, std::uint16_t dcara) {
  if (!host.GetDescription(QString::fromLatin1(caption))) return;
  if (!GuardWindows(host, true)) return;
  model::AnalysisOptions& o = host.Options();
  host.SetVarianceDistance(kChiSquared);
  o.ImportExportOption = kExport;
  o.FileType = kCondensedFormat;
  o.DCARA = dcara;
  o.ExportName = files::kDecoFil;
  model::RunRequest request = Engine("PORTER");
  request.expectGraphFiles = true;
  request.dcara = dcara;
  host.DoFunction(request);
}

}  // namespace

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
  RunOrdination(host, "NMS", Engine("SCALER"), o.NmsOptions.NmsDistance);
}

void BrayClick(CommandHost& host) {
  model::AnalysisOptions& o = host.Options();
  const gui::TChildParams& main = host.Child(gui::ChildKind::Main);
  if (!ShowForm<dialogs::TBcordSetupForm>(host, {}, main.ColEntity)) return;
  host.SetVarianceDistance(o.BcordOptions.BcordDistance);
  std::vector<std::string>& picks = host.PickList();
  if (o.BcordOptions.BcordEndPoint == 2 && !ShowForm<dialogs::TBcordDeviationForm>(host, {})) return;
  if (o.BcordOptions.BcordEndPoint == 3) {
    if (!ShowForm<dialogs::TBcordSubjectiveForm>(host, {})) return;
    const int subjective = dialogs::TextAsInt(o.BcordNSEPA.str(), 0);
    const int axes = dialogs::TextAsInt(o.BcordOptions.Axes.str(), 0);
    if (subjective < axes && !ShowForm<dialogs::TBcordEndpointMethodForm>(host, {})) return;
    picks.clear();
    for (int n = 1; n <= subjective; ++n) {
      dialogs::TBcordPickListForm pick(host.Dialogs(), main.RowEntity, main.RowNames, picks, host.DialogParent());
      pick.AxisLabel->setText(QStringLiteral("Axis %1").arg(n));
      if (host.Seams().dialogs->Run(pick) != gui::mrOk) return;
    }
  }
  model::RunRequest request = Engine("POLAR");
  request.selection = picks;
  RunOrdination(host, "Bray-Curtis", request, o.BcordOptions.BcordDistance);
}

void CCAClick(CommandHost& host) {
  if (!OpenSecondMatrix(host, kCcaHelpContext) || !StandsMatch(host)) return;
  dialogs::CcaEntities e;
  e.mainRow = host.Child(gui::ChildKind::Main).RowEntity;
  e.mainCol = host.Child(gui::ChildKind::Main).ColEntity;
  e.secondCol = host.Child(gui::ChildKind::Second).ColEntity;
  if (!ShowForm<dialogs::TCcaSetupForm>(host, {}, e)) return;
  if (host.Options().CcaOptions.CcaRandomizationTest == 1 &&
      !dialogs::RunRandomNumberStep(dialogs::RandomAnalysis::Cca, host.Dialogs(), *host.Seams().dialogs,
                                    host.DialogParent()))
    return;
  RunOrdination(host, "CCA", Engine("DIRGRAD"), kChiSquared);
}

void PCAClick(CommandHost& host) {
  if (!ShowForm<dialogs::TPRINAXSetupForm>(host, {}, host.Child(gui::ChildKind::Main).ColEntity)) return;
  if (host.Options().PcaOptions.PCARandomizationTest == 1 &&
      !dialogs::RunRandomNumberStep(dialogs::RandomAnalysis::Pca, host.Dialogs(), *host.Seams().dialogs,
                                    host.DialogParent()))
    return;
  RunOrdination(host, "Principal Components Analysis", Engine("PRINAX"), kEuclidean);
}

void DCAClick(CommandHost& host) {
  if (!ShowForm<dialogs::TDecoranaSetupForm>(host, {})) return;
  RunCondensedExport(host, "DCA", kDca);
}

void RAClick(CommandHost& host) {
  if (!ShowForm<dialogs::TRaSetupForm>(host, {})) return;
  RunCondensedExport(host, "RA", kRa);
}

}  // namespace fw::commands
