// The Ordination menu's commands (see ordination_commands.h).
#include "fenwix/commands/ordination_commands.h"

#include <QLabel>
#include <filesystem>
#include <fstream>

#include "command_parts.h"
#include "fenwix/commands/command_frame.h"
#include "fenwix/dialogs/analysis_fields.h"
#include "fenwix/dialogs/dialog_messages.h"
#include "fenwix/dialogs/modify_forms.h"
#include "fenwix/dialogs/nms_scores_forms.h"
#include "fenwix/dialogs/nms_setup_form.h"
#include "fenwix/dialogs/ordination_forms.h"
#include "fenwix/model/history.h"
#include "fenwix/model/paths.h"
#include "fenwix/model/wksheet.h"
#include "fenwix/workfiles.h"

namespace fw::commands {

namespace {

using parts::kExport;

// Runs the ordination engines: a command gathers its setup through forms, reads the answers back
// from the shared host.Options(), and hands a RunRequest naming the engine to host.DoFunction. The
// files a run would write are checked before the first question, and a refusal or a cancel at any
// later step returns before DoFunction, so no engine starts. NMS, Bray-Curtis, CCA and PCA end in
// RunOrdination, and DCA and RA share RunCondensedExport. NMS scores and weighted averaging carry
// their own endings, in the same order of name check, description, guard and run.
constexpr int kChiSquared = 6;
constexpr int kEuclidean = 3;
constexpr std::uint16_t kCondensedFormat = 2;
// kDca and kRa tell apart the two analyses that share one export. The value goes into both the
// request and the options, so the two must agree.
constexpr std::uint16_t kDca = 1;
constexpr std::uint16_t kRa = 2;

// The end every ordination shares: description, guards, the 2-D graph's variance distance,
// and the run with the graph score files expected.
void RunOrdination(CommandHost& host, const char* caption, model::RunRequest request,
                   int varianceDistance) {
  // The request came by value, so the flag is set on this copy alone, and the name check, the
  // guard and the run below all see the same one.
  request.expectGraphFiles = model::writesGraphFiles(request);
  const auto checked = CheckWrittenNames(host, request);
  if (!checked || !host.GetDescription(QString::fromLatin1(caption), *checked)) return;
  if (!GuardRun(host, request)) return;
  // Comes after the guard, so a run given up in this function leaves the earlier distance as it
  // was.
  host.SetVarianceDistance(varianceDistance);
  host.DoFunction(request);
}

// Only the name is filled in. A caller that needs more, such as the picks of Bray-Curtis, adds it
// to the returned request.
model::RunRequest Engine(const char* name) {
  model::RunRequest r;
  r.name = name;
  return r;
}

// DCA and RA: the main matrix exported in the condensed format for the second stage. Its
// written name is the program's own, so it is checked before the setup is asked.
template <class SetupForm>
void RunCondensedExport(CommandHost& host, const char* caption, std::uint16_t dcara) {
  model::RunRequest request = Engine("PORTER");
  request.dcara = dcara;
  // Kept in one place because it is applied twice, to a copy for the name check and to the live
  // options for the run. The check would be worthless if the two differed.
  const auto setExport = [dcara](model::AnalysisOptions& o) {
    o.ImportExportOption = kExport;
    o.FileType = kCondensedFormat;
    o.DCARA = dcara;
    o.ExportName = files::kDecoFil;
  };
  // The name check has to see the export settings the run will have, but the user may still
  // cancel, so they are tried on a copy first.
  model::AnalysisOptions asRun = host.Options();
  setExport(asRun);
  const auto checked = CheckWrittenNames(host, request, &asRun);
  if (!checked || !ShowForm<SetupForm>(host, {})) return;
  if (!host.GetDescription(QString::fromLatin1(caption), *checked)) return;
  // Applied after the form, so nothing chosen there can replace the export settings, and before
  // the guard and the run.
  setExport(host.Options());
  request.expectGraphFiles = model::writesGraphFiles(request);
  if (!GuardRun(host, request)) return;
  // DCA and RA both rest on chi-squared distances, so the value is fixed and no form is asked for
  // it.
  host.SetVarianceDistance(kChiSquared);
  host.DoFunction(request);
}

}  // namespace

void NMSClick(CommandHost& host) {
  if (!CheckRunFolder(host, Engine("SCALER"))) return;
  gui::DialogFactory& dialogs = *host.Seams().dialogs;
  // A reference to the live options, so the tests after the setup form see the answers just given,
  // not the values from before it.
  model::AnalysisOptions& o = host.Options();
  {
    // The block ends the setup form before the random number step or the description opens a
    // dialog of its own. The lambda holds host by reference, which is enough since the form goes
    // no further than this block.
    dialogs::NmsSetupContext c;
    c.dialog = host.Dialogs();
    c.coordinatesHistory = &host.CoordinatesHistory();
    c.colEntity = host.Child(gui::ChildKind::Main).ColEntity;
    c.chooseCoordinatesFile = [&host] { return host.CoordinatesFileName(); };
    dialogs::TNMSSetupForm setup(c, host.DialogParent());
    if (dialogs.Run(setup) != gui::mrOk) return;
  }
  // The random number step is shown only when both fields are 0. With Coordinates 1, for example,
  // the first test fails and the command goes straight on to the run. A false result from the step
  // ends the command.
  if (o.NmsOptions.Coordinates == 0 && o.NmsOptions.NMSAutopilot == 0 &&
      !dialogs::RunRandomNumberStep(dialogs::RandomAnalysis::Nms, host.Dialogs(), dialogs,
                                    host.DialogParent()))
    return;
  RunOrdination(host, "NMS", Engine("SCALER"), o.NmsOptions.NmsDistance);
}

// BcordEndPoint decides which forms follow the setup: 2 adds the deviation form, 3 adds the
// subjective form and one pick list per subjective endpoint axis, and other values go straight to
// the run.
void BrayClick(CommandHost& host) {
  if (!CheckRunFolder(host, Engine("POLAR"))) return;
  model::AnalysisOptions& o = host.Options();
  const gui::TChildParams& main = host.Child(gui::ChildKind::Main);
  if (!ShowForm<dialogs::TBcordSetupForm>(host, {}, main.ColEntity)) return;
  host.SetVarianceDistance(o.BcordOptions.BcordDistance);
  // This is the host's own list, so the picks outlast the command. The request takes a copy of it
  // at the end.
  std::vector<std::string>& picks = host.PickList();
  if (o.BcordOptions.BcordEndPoint == 2 && !ShowForm<dialogs::TBcordDeviationForm>(host, {}))
    return;
  if (o.BcordOptions.BcordEndPoint == 3) {
    if (!ShowForm<dialogs::TBcordSubjectiveForm>(host, {})) return;
    // Both counts are kept as text, with 0 as the fallback. With 3 axes and 2 subjective ones, 2 <
    // 3 holds, so the endpoint method form is asked for the rest, and the loop then shows Axis 1
    // and Axis 2. With 3 of 3 that form is skipped, and with 0 the loop shows nothing.
    const int subjective = dialogs::TextAsInt(o.BcordNSEPA.str(), 0);
    const int axes = dialogs::TextAsInt(o.BcordOptions.Axes.str(), 0);
    if (subjective < axes && !ShowForm<dialogs::TBcordEndpointMethodForm>(host, {})) return;
    // Emptied once before the loop and not for each axis, because one list collects the picks of
    // all the axes. Without this, picks from an earlier command would be mixed in.
    picks.clear();
    for (int n = 1; n <= subjective; ++n) {
      dialogs::TBcordPickListForm pick(host.Dialogs(), main.RowEntity, main.RowNames, picks,
                                       host.DialogParent());
      pick.AxisLabel->setText(QStringLiteral("Axis %1").arg(n));
      if (host.Seams().dialogs->Run(pick) != gui::mrOk) return;
    }
  }
  model::RunRequest request = Engine("POLAR");
  request.selection = picks;
  RunOrdination(host, "Bray-Curtis", request, o.BcordOptions.BcordDistance);
}

void CCAClick(CommandHost& host) {
  if (!CheckRunFolder(host, Engine("DIRGRAD"))) return;
  // The order matters: the stands can be compared only once a second matrix is open.
  if (!OpenSecondMatrix(host, kCcaHelpContext) || !StandsMatch(host)) return;
  dialogs::CcaEntities e;
  e.mainRow = host.Child(gui::ChildKind::Main).RowEntity;
  e.mainCol = host.Child(gui::ChildKind::Main).ColEntity;
  e.secondCol = host.Child(gui::ChildKind::Second).ColEntity;
  if (!ShowForm<dialogs::TCcaSetupForm>(host, {}, e)) return;
  // The random number step serves the randomization test alone, so it is asked only when the setup
  // form left that test on.
  if (host.Options().CcaOptions.CcaRandomizationTest == 1 &&
      !dialogs::RunRandomNumberStep(dialogs::RandomAnalysis::Cca, host.Dialogs(),
                                    *host.Seams().dialogs, host.DialogParent()))
    return;
  // The distance is fixed for CCA, where NMS and Bray-Curtis take theirs from the setup.
  RunOrdination(host, "CCA", Engine("DIRGRAD"), kChiSquared);
}

// Follows the same path as CCAClick but needs the main matrix alone. The distance is Euclidean,
// which is the one principal components preserve.
void PCAClick(CommandHost& host) {
  if (!CheckRunFolder(host, Engine("PRINAX"))) return;
  if (!ShowForm<dialogs::TPRINAXSetupForm>(host, {}, host.Child(gui::ChildKind::Main).ColEntity))
    return;
  if (host.Options().PcaOptions.PCARandomizationTest == 1 &&
      !dialogs::RunRandomNumberStep(dialogs::RandomAnalysis::Pca, host.Dialogs(),
                                    *host.Seams().dialogs, host.DialogParent()))
    return;
  RunOrdination(host, "Principal Components Analysis", Engine("PRINAX"), kEuclidean);
}

void DCAClick(CommandHost& host) {
  RunCondensedExport<dialogs::TDecoranaSetupForm>(host, "DCA", kDca);
}

void RAClick(CommandHost& host) { RunCondensedExport<dialogs::TRaSetupForm>(host, "RA", kRa); }

namespace {

namespace fs = std::filesystem;
constexpr int kCalibrationDataHelpContext = 4047;
constexpr int kCalibrationScoresHelpContext = 4048;

// Splits the last path used into the name and the folder the dialog starts with:
// "/data/cal/set1.wk1" gives "set1.wk1" and "/data/cal". An empty path leaves both empty.
gui::FileDialogSpec Spec(const char* title, const char* filter, const char* ext,
                         const std::string& last, int helpContext) {
  gui::FileDialogSpec spec;
  spec.title = QString::fromLatin1(title);
  spec.filter = QString::fromLatin1(filter);
  spec.defaultExt = QString::fromLatin1(ext);
  spec.fileName = QString::fromStdString(fs::path(last).filename().string());
  spec.folder = QString::fromStdString(fs::path(last).parent_path().string());
  spec.helpContext = helpContext;
  return spec;
}

// The count of a graph score file's second line; 0 when it has none.
int GraphFileCount(const std::string& file) {
  // Reads the run of digits after any leading spaces. For "   25 plots" start is 3 and end is 5,
  // so the text is "25". If the digits reach the end of the line, end is npos and substr stops at
  // the line's end. A line that starts with a letter gives empty text and so the fallback 0.
  // Binary mode may leave a carriage return on the line, but it is no digit and ends the number.
  std::ifstream in(file, std::ios::binary);
  std::string line;
  if (!std::getline(in, line) || !std::getline(in, line)) return 0;
  const std::size_t start = line.find_first_not_of(' ');
  if (start == std::string::npos) return 0;
  const std::size_t end = line.find_first_not_of("0123456789", start);
  return dialogs::TextAsInt(line.substr(start, end - start), 0);
}

// Again sends the user back to the opening message, while Cancelled ends the whole command.
enum class Choice { Done, Again, Cancelled };

// Steps 1 to 9: the message and the two calibration files.
Choice ChooseCalibration(CommandHost& host) {
  // Again is returned only when the data file's name is refused and the user agrees to choose
  // another. Every later failure is reported and returns Cancelled.
  model::AnalysisOptions& o = host.Options();
  gui::FileChooser& files = *host.Seams().files;
  gui::MessageService& messages = *host.Seams().messages;
  if (!host.NMSScoresMessage()) return Choice::Cancelled;
  const auto data = files.Open(Spec("Calibration Data Set", "Lotus 1-2-3 (*.wk1)|*.wk1", "wk1",
                                    o.CalibrationDataFile, kCalibrationDataHelpContext));
  if (!data) return Choice::Cancelled;
  const std::string dataFile = data->toStdString();
  if (model::IsReservedName(dataFile))
    return messages.Show(QString::fromStdString(model::ReservedNameMessage(dataFile)),
                         gui::MsgIcon::Warning, gui::MsgButtons::YesNoCancel,
                         model::kReservedNameHelpContext) == gui::mrYes
               ? Choice::Again
               : Choice::Cancelled;
  // Only the file names are compared, without their folders, so a plots.wk1 from another folder is
  // refused as well while the main matrix is called plots.wk1.
  if (fs::path(dataFile).filename().string() == host.Child(gui::ChildKind::Main).ShortName)
    return messages.Show(
               QStringLiteral("Calibration data file and main matrix can't be the same file.\n"
                              "Do you wish to select another file?"),
               gui::MsgIcon::Warning, gui::MsgButtons::YesNo) == gui::mrYes
               ? Choice::Again
               : Choice::Cancelled;
  // Remembered as soon as the name is accepted. If a later step fails, the next try still opens
  // the dialog at this file.
  host.AddToHistory(gui::ChildKind::Main, dataFile);
  o.CalibrationDataFile = dataFile;
  const gui::TChildParams& row = host.Child(gui::ChildKind::Row);
  // The list may be empty on first use, and front() on an empty list is undefined, hence the test.
  const std::string lastScores = row.History.empty() ? std::string() : row.History.front();
  const auto scores =
      files.Open(Spec("Calibration Scores", "Graph file (*.gph)|*.gph|All files (*.*)|*.*", "gph",
                      lastScores, kCalibrationScoresHelpContext));
  if (!scores) return Choice::Cancelled;
  const std::string scoresFile = scores->toStdString();
  host.AddToHistory(gui::ChildKind::Row, scoresFile);
  o.CalibrationScoresFile = scoresFile;

  model::WkSheet sheet(dataFile);
  sheet.SetupIndex(true);
  const int rows = sheet.Params.NumRows;
  if (rows == 0) {
    Inform(host, dialogs::msg::FileAccessError(dataFile), gui::MsgIcon::Error);
    return Choice::Cancelled;
  }
  // A count of 0 covers a file that can't be opened, one with fewer than two lines and one whose
  // second line has no leading number.
  const int count = GraphFileCount(scoresFile);
  if (count == 0) {
    // A worksheet reads fine elsewhere: the message says why it is no use here.
    const bool worksheet = model::CheckWorksheetHead(scoresFile) == model::WkHead::Worksheet;
    Inform(host,
           worksheet ? dialogs::msg::CalibrationScoresWorksheet(scoresFile)
                     : dialogs::msg::FileAccessError(scoresFile),
           gui::MsgIcon::Error);
    return Choice::Cancelled;
  }
  // The two files must describe the same rows. With 40 rows in the data and a count of 38 in the
  // scores, both numbers are shown and the command ends.
  if (rows != count) {
    Inform(host,
           dataFile + "\n" + std::to_string(rows) + " rows\ndoes not match\n" + scoresFile + "\n" +
               std::to_string(count) + " rows",
           gui::MsgIcon::Error);
    return Choice::Cancelled;
  }
  return Choice::Done;
}

}  // namespace

void NMSScoresClick(CommandHost& host) {
  if (!CheckRunFolder(host, Engine("PLACER"))) return;
  // Starts as Again so that the files are asked for at least once.
  Choice c = Choice::Again;
  while (c == Choice::Again) c = ChooseCalibration(host);
  if (c != Choice::Done) return;
  dialogs::NmsScoreContext context;
  context.dialog = host.Dialogs();
  for (int k = 0; k < dialogs::kScoresKinds; ++k)
    context.histories[static_cast<std::size_t>(k)] = &host.ScoresHistory(k);
  // No output may land on a file the program holds, whichever kind of output it is.
  const model::SaveNameGuard guard = host.SaveGuard();
  // Both ends of the range must belong to one list, so the guard is kept in a variable and not
  // fetched twice.
  const std::vector<std::string> held(guard.Held().begin(), guard.Held().end());
  context.inUse = {{held, held, held}};
  // The kind indexes all three tables and so must be 0, 1 or 2: kind 1 gives the title "Scores
  // Text File", the text filter and "txt". The result is an accepted path, or nullopt when the
  // user gives up.
  context.chooseFile = [&host](int kind) -> std::optional<std::string> {
    static const char* const words[] = {"Graph", "Text", "Spreadsheet"};
    static const char* const filters[] = {"Graph file (*.gph)|*.gph|All files (*.*)|*.*",
                                          "Text file (*.txt)|*.txt|All files (*.*)|*.*",
                                          "Lotus 1-2-3 (*.wk1)|*.wk1|All files (*.*)|*.*"};
    static const char* const exts[] = {"gph", "txt", "wk1"};
    model::HistoryList& history = host.ScoresHistory(kind);
    const std::string title = std::string("Scores ") + words[kind] + " File";
    // The calibration files the run reads are never written over, said in the dialog's words.
    const auto refusalOf = [&host](const std::string& f) {
      const model::AnalysisOptions& o = host.Options();
      // The calibration files come before the general guard so that they get their own message. An
      // empty name means no file was chosen and is passed over.
      for (const std::string& read : {o.CalibrationDataFile, o.CalibrationScoresFile})
        if (!read.empty() && model::sameFile(f, read))
          return dialogs::msg::ScoresFileIsCalibrationFile(f);
      return host.SaveGuard().Refusal(f);
    };
    for (;;) {
      gui::FileDialogSpec spec =
          Spec(title.c_str(), filters[kind], exts[kind],
               history.empty() ? std::string() : history.front(), dialogs::kScoresFileHelpContext);
      RefuseInDialog(host, spec, refusalOf);
      const auto chosen = host.Seams().files->Save(spec);
      if (!chosen) return std::nullopt;
      const std::string file = chosen->toStdString();
      // The same test is made again on the name that came back, so a refused name reaches neither
      // the history nor the form, whatever the dialog let through.
      const std::string refusal = refusalOf(file);
      if (!refusal.empty()) {
        if (ChooseAgain(host, refusal)) continue;
        return std::nullopt;
      }
      model::AddToHistory(history, file, 10);
      return file;
    }
  };
  {
    dialogs::TNMSScoreForm setup(context, host.DialogParent());
    if (host.Seams().dialogs->Run(setup) != gui::mrOk) return;
  }
  // The score files are named now: checked before anything more is asked.
  const auto checked = CheckWrittenNames(host, Engine("PLACER"));
  if (!checked) return;
  if (host.Options().NmsScoresOptions.Flag == 1 && !ShowForm<dialogs::TNMSUserFlagForm>(host, {}))
    return;
  if (!host.GetDescription(QStringLiteral("NMS Scores"), *checked)) return;
  if (!GuardRun(host, Engine("PLACER"))) return;
  // The request holds nothing but the engine's name, so a fresh one at each step equals the one
  // that was checked. The variance distance is left alone here.
  host.DoFunction(Engine("PLACER"));
}

void WeightedAveragingClick(CommandHost& host) {
  model::RunRequest request = Engine("PRODUCT");
  // multiplyType has to be set before writesGraphFiles looks at the request, and the finished
  // request then serves every check below.
  request.multiplyType = model::kProductGraphFiles;
  request.expectGraphFiles = model::writesGraphFiles(request);
  if (!CheckRunFolder(host, request)) return;
  if (!OpenSecondMatrix(host, kWeightedAveragingHelpContext)) return;
  // The matrix product needs as many columns in the main matrix as rows in the second: 30 x 12
  // goes with 12 x 4 and gives 30 x 4, but not with 10 x 4.
  if (host.Child(gui::ChildKind::Main).NumCols != host.Child(gui::ChildKind::Second).NumRows) {
    dialogs::TMatrixWarningForm warning(host.Dialogs(), ShapeOf(host.Child(gui::ChildKind::Main)),
                                        ShapeOf(host.Child(gui::ChildKind::Second)),
                                        host.DialogParent());
    warning.RowsLabel1->hide();
    warning.RowsLabel2->hide();
    // The form's labels hold only part of a sentence. The analysis name ends the first and begins
    // the second, hence the small and the capital letter.
    warning.TypeLabel1->setText(warning.TypeLabel1->text() + QStringLiteral("weighted averaging."));
    warning.TypeLabel2->setText(QStringLiteral("Weighted averaging") + warning.TypeLabel2->text());
    warning.SetHelpContext(kWeightedAveragingHelpContext);
    // The answer is not looked at, since the command stops here in any case.
    host.Seams().dialogs->Run(warning);
    return;
  }
  const auto checked = CheckWrittenNames(host, request);
  if (!checked || !host.GetDescription(QStringLiteral("Weighted Averaging"), *checked)) return;
  if (!GuardRun(host, request)) return;
  // Written only after the guard has agreed, so a cancelled command keeps the earlier multiply
  // options. All three are set because they may still hold another product's values.
  model::TMultiplyOptions& m = host.Options().MultiplyOptions;
  m.MultiplyType = model::kProductGraphFiles;
  m.Normalize = 0;
  m.Divide = 2;
  host.DoFunction(request);
}

}  // namespace fw::commands
