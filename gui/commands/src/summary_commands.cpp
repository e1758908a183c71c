// The Summary menu's commands (see summary_commands.h).
#include "fenwix/commands/summary_commands.h"

#include <vector>

#include "command_parts.h"
#include "fenwix/commands/command_frame.h"
#include "fenwix/commands/file_commands.h"
#include "fenwix/dialogs/format_forms.h"
#include "fenwix/dialogs/summary_forms.h"

namespace fw::commands {

namespace {

using parts::kImport;
using parts::Q;
using parts::RunForm;

// Runs the summary engines: a command first checks the files its engine will write, then shows
// forms whose answers are read from the shared options, and a refusal at any step ends it before
// the engine starts. DescribeAndRun is the usual ending. The two commands for MARGINS spell that
// ending out, because they must set RowColOutliersOption between the guard and the run.
// BreakDownStep is put in when a break-down is asked for and a second matrix is open, and
// WriteSpreadsheetFileName supplies the output file for a distance matrix.
constexpr std::uint16_t kCompactFormat = 1;
constexpr std::uint16_t kCompactSummary = 2;
// This value and kOutlierAnalysis go into RowColOutliersOption and tell MARGINS which of its two
// analyses to do.
constexpr std::uint16_t kRowColumnSummary = 1;
constexpr std::uint16_t kOutlierAnalysis = 2;
constexpr std::uint16_t kGroupingFromSecond = 1;
constexpr int kCompactDataHelpContext = 10012;
constexpr int kWriteSpreadsheetHelpContext = 3521;

// The last value says whether a second matrix is open, which a break-down needs.
dialogs::MatrixContext Matrices(CommandHost& host) {
  const gui::TChildParams& main = host.Child(gui::ChildKind::Main);
  return {main.RowEntity, main.ColEntity, host.IsOpen(gui::ChildKind::Second)};
}

// The run's own files in the working folder, checked before the command's first question.
bool FolderChecked(CommandHost& host, const char* engine) {
  model::RunRequest request;
  request.name = engine;
  return CheckRunFolder(host, request);
}

// The description, the Result window's guard, then the engine.
void DescribeAndRun(CommandHost& host, const char* description, const char* engine) {
  // Fits commands whose options are complete before the description. One that must set an option
  // after the guard can't use it.
  model::RunRequest request;
  request.name = engine;
  const auto checked = CheckWrittenNames(host, request);
  if (!checked || !host.GetDescription(QString::fromLatin1(description), *checked)) return;
  if (!GuardRun(host, request)) return;
  host.DoFunction(request);
}

// The break-down by a grouping variable of the second matrix: the two matrices must have
// the same rows; the variable is then chosen from the second matrix, and the engine
// groups the rows by it.
bool BreakDownStep(CommandHost& host, const QString& prefix) {
  const gui::TChildParams& main = host.Child(gui::ChildKind::Main);
  const gui::TChildParams& second = host.Child(gui::ChildKind::Second);
  // The groups are given row by row, so 40 rows in the main matrix can't be grouped by a variable
  // with 38. The user sees both counts, and the false result ends the calling command.
  if (main.NumRows != second.NumRows) {
    Inform(host, RowCountMismatchMessage(main, second), gui::MsgIcon::Error);
    return false;
  }
  // Set before the step below, so that the variable is taken from the second matrix and not from
  // an earlier grouping choice.
  host.Options().MRPPGroupingMatrix = kGroupingFromSecond;
  dialogs::GroupingChoice choice;
  return GroupingVariableStep(host, prefix + QStringLiteral("Grouping Variable"),
                              prefix + QStringLiteral("Incompatibility Warning"), choice);
}

}  // namespace

std::string RowCountMismatchMessage(const gui::TChildParams& main,
                                    const gui::TChildParams& second) {
  return main.Name + " matrix rows of \"" + std::to_string(main.NumRows) + "\"\ndoes not match\n" +
         second.Name + " matrix rows of \"" + std::to_string(second.NumRows) + "\".";
}

// On true, WriteSpreadsheetFile holds a name that passed the save guard. On false, the option and
// the default path are unchanged.
bool WriteSpreadsheetFileName(FileCommandHost& host) {
  model::AnalysisOptions& o = host.Options();
  const bool csv = o.DistanceMatrixOptions.SpreadsheetFileType == 1;
  for (;;) {
    gui::FileDialogSpec spec;
    spec.title = QStringLiteral("Save Distance Matrix Spreadsheet As");
    spec.filter = csv ? QStringLiteral("Comma-delimited (*.csv)|*.csv")
                      : QStringLiteral("Lotus 1-2-3 (*.wk1)|*.wk1");
    spec.defaultExt = csv ? QStringLiteral("csv") : QStringLiteral("wk1");
    // The extension is dropped because the file type may have changed since the last time:
    // "dist.wk1" is offered as "dist", and the default extension then makes it csv or wk1.
    spec.fileName = Q(model::NameWithoutExt(o.WriteSpreadsheetFile));
    spec.folder = Q(model::FolderOfFile(host.Paths(), o.WriteSpreadsheetFile));
    spec.helpContext = kWriteSpreadsheetHelpContext;
    RefuseInDialog(host, spec,
                   [&host](const std::string& f) { return host.SaveGuard().Refusal(f); });
    const auto chosen = host.Seams().files->Save(spec);
    if (!chosen) return false;
    const std::string file = chosen->toStdString();
    // The engine writes the file whole: a working file or an open matrix would be lost.
    const std::string refusal = host.SaveGuard().Refusal(file);
    if (!refusal.empty()) {
      // The next turn builds the dialog from the option again, which still holds the last accepted
      // name and not the refused one.
      if (ChooseAgain(host, refusal)) continue;
      return false;
    }
    model::SetDefaultPath(host.Paths(), file);
    o.WriteSpreadsheetFile = file;
    return true;
  }
}

void CompactFormat1Click(FileCommandHost& host) {
  if (!FolderChecked(host, "DIGEST")) return;
  model::AnalysisOptions& o = host.Options();
  host.SetCurrentChild(gui::ChildKind::Main);
  // These three are set before the import and the forms. SummaryType is what marks the DIGEST run
  // as a compact summary.
  o.FileType = kCompactFormat;
  o.ImportExportOption = kImport;
  o.SummaryType = kCompactSummary;
  // The open dialog reads "Main Matrix Import Compact File Format From".
  dialogs::FileFormatInfo format = *dialogs::FormatInfo(kCompactFormat);
  // format is a copy, so the new title and help page apply to this import alone and the table's
  // own entry stays as it was.
  format.titleName = "Compact";
  format.importHelpContext = kCompactDataHelpContext;
  if (!ImportFile(host, gui::ChildKind::Main, format, kCompactFormat)) return;
  if (!SpeciesFileName(host)) return;
  if (!RunForm<dialogs::TCompactDataTypeForm>(host)) return;
  // The tree data form belongs to data type 0 only; for other types the first test ends the
  // condition and the run follows.
  if (o.CompactOptions.CompactDataType == 0 && !RunForm<dialogs::TTreeDataForm>(host)) return;
  DescribeAndRun(host, "Compact Summary", "DIGEST");
}

void RowColumnSummaryClick(CommandHost& host) {
  if (!FolderChecked(host, "MARGINS")) return;
  model::AnalysisOptions& o = host.Options();
  if (!RunForm<dialogs::TRowColsForm>(host, Matrices(host))) return;
  // If a break-down was asked for but no second matrix is open, the step is skipped and the
  // summary goes on.
  if (o.SummaryBreakDown == 1 && host.IsOpen(gui::ChildKind::Second) &&
      !BreakDownStep(host, QStringLiteral("Row/Column Summary ")))
    return;
  model::RunRequest request;
  request.name = "MARGINS";
  const auto checked = CheckWrittenNames(host, request);
  if (!checked || !host.GetDescription(QStringLiteral("Row/Column Summary"), *checked)) return;
  if (!GuardRun(host, request)) return;
  // Both MARGINS commands use this field, so it is set on each run, and only after the guard, when
  // nothing can stop the run any more.
  o.RowColOutliersOption = kRowColumnSummary;
  host.DoFunction(request);
}

// Uses the same engine as RowColumnSummaryClick but has no break-down step.
void OutlierAnalysisClick(CommandHost& host) {
  if (!FolderChecked(host, "MARGINS")) return;
  if (!RunForm<dialogs::TOutliersForm>(host, Matrices(host))) return;
  model::RunRequest request;
  request.name = "MARGINS";
  const auto checked = CheckWrittenNames(host, request);
  if (!checked || !host.GetDescription(QStringLiteral("Outlier Analysis"), *checked)) return;
  if (!GuardRun(host, request)) return;
  host.Options().RowColOutliersOption = kOutlierAnalysis;
  host.DoFunction(request);
}

void Species1Click(CommandHost& host) {
  if (!FolderChecked(host, "ACCUM")) return;
  if (!RunForm<dialogs::TDistanceMeasureForm>(host)) return;
  DescribeAndRun(host, "Species-Area Curves", "ACCUM");
}

// Species names are chosen before the setup form. The aggregate form and the break-down each
// depend on an answer given in that form, so they can only follow it.
void SpeciesLists1Click(FileCommandHost& host) {
  if (!FolderChecked(host, "ROSTER")) return;
  model::AnalysisOptions& o = host.Options();
  if (!SpeciesFileName(host)) return;
  if (!RunForm<dialogs::TSpeciesListSetupForm>(host, Matrices(host))) return;
  if (o.SpeciesListOptions.SpeciesListsAggregate == 1 &&
      !RunForm<dialogs::TAggregateStatisticsForm>(host))
    return;
  if (o.SpeciesListOptions.SpeciesBreakDown == 1 && host.IsOpen(gui::ChildKind::Second) &&
      !BreakDownStep(host, QStringLiteral("Species Lists ")))
    return;
  DescribeAndRun(host, "Species Lists", "ROSTER");
}

void WriteDistanceMatrixClick(FileCommandHost& host) {
  if (!FolderChecked(host, "PAIRWISE")) return;
  if (!RunForm<dialogs::TWriteDistanceMatrixSetupForm>(host)) return;
  // With WriteTo 0 no spreadsheet name is asked. Any other value needs one, and giving up the file
  // dialog ends the command.
  if (host.Options().DistanceMatrixOptions.WriteTo != 0 && !WriteSpreadsheetFileName(host)) return;
  DescribeAndRun(host, "Write Distance Matrix", "PAIRWISE");
}

}  // namespace fw::commands
