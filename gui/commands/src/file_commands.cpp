// The File menu's import and export commands (see file_commands.h).
#include "fenwix/commands/file_commands.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "command_parts.h"
#include "fenwix/commands/command_frame.h"
#include "fenwix/dialogs/dialog_messages.h"
#include "fenwix/dialogs/format_forms.h"
#include "fenwix/formats/csv.h"
#include "fenwix/model/paths.h"
#include "fenwix/model/shell_messages.h"
#include "fenwix/model/startin.h"
#include "fenwix/platform/file_lock.h"
#include "fenwix/platform/files.h"
#include "fenwix/sheets/matrix_sheet.h"
#include "fenwix/workfiles.h"

namespace fw::commands {

using dialogs::ExportListShape;
using dialogs::FileFormat;
using dialogs::FileFormatInfo;
using dialogs::FormatDefaultExt;
using dialogs::FormatFilter;
using dialogs::FormatInfo;
using dialogs::TExportDatabaseForm;
using dialogs::TFileTypeForm;
using dialogs::TImportDatabaseForm;
using dialogs::TImportDataTypeForm;
using dialogs::TTreeDataForm;
using dialogs::TTreeMainForm;
namespace {

using parts::kExport;
using parts::kImport;
using parts::Q;
using parts::RunForm;

constexpr std::uint16_t kImportNotSummary = 1;  // the compact-data engine imports, not summarizes

gui::FileDialogSpec FileSpec(FileCommandHost& host, const std::string& title,
                             const std::string& last, int code, int helpContext,
                             dialogs::FileDirection direction = dialogs::FileDirection::Import) {
  gui::FileDialogSpec spec;
  spec.title = Q(title);
  spec.filter = Q(FormatFilter(code, direction));
  spec.defaultExt = Q(FormatDefaultExt(code));
  // A bare name is one of the program's exchange files (an add-in's WORK2.CSV, DCA's
  // DECO.FIL), set by a run and not by the user: the dialog starts in the default
  // folder without proposing it.
  const bool own = model::FolderPart(last).empty() || model::IsReservedName(last);
  spec.fileName = own ? QString() : Q(model::NameWithoutExt(last));
  spec.folder =
      Q(own ? model::GetDefaultPath(host.Paths()) : model::FolderOfFile(host.Paths(), last));
  spec.helpContext = helpContext;
  return spec;
}

// `writesReport`: the run replaces RESULT.TXT, so unsaved result text is guarded first.
// `importFile`: the file an import reads, whose refusal the box then tells from its name on.
void RunEngine(FileCommandHost& host, const char* engine, bool writesReport = true,
               const std::string& importFile = {}) {
  model::RunRequest request;
  request.name = engine;
  request.importFile = importFile;
  if (!GuardRun(host, request, writesReport)) return;
  host.DoFunction(request);
}

// The names of rows and columns an import gave short names, each beside its full name, and
// the names given again, each with its new name.
std::string ShortenedNamesMessage(const fw::text::ShortenedNames& shortened) {
  bool longer = false, again = false;
  for (const auto* list : {&shortened.rows, &shortened.cols})
    for (const fw::text::ShortenedName& n : *list) (n.repeat() ? again : longer) = true;
  std::string text = "The analyses keep 8 characters of a name";
  if (longer) text += ": names that are longer got short names";
  if (again)
    text += std::string(longer ? ", and" : ", and tell rows or columns by their names:") +
            " names given more than once got names of their own";
  text += ".";
  for (const auto& [side, list] :
       {std::pair{"Row names", &shortened.rows}, {"Column names", &shortened.cols}}) {
    const std::vector<std::string> lines = fw::text::shortenedReport(side, *list);
    if (!lines.empty()) text += "\r";
    for (const std::string& l : lines) text += "\r" + l;
  }
  return text;
}

// The workbook in "ImportName" into TEMP.WK1 (main) or TEMP2.WK1 (second) of the start-in
// folder, offered as the new matrix. The folder's run lock is held while the file is
// written, so that a run in the same folder never sees half of it.
void ExcelImport(FileCommandHost& host) {
  model::AnalysisOptions& o = host.Options();
  const gui::ChildKind kind = o.ModifyOption == 1 ? gui::ChildKind::Second : gui::ChildKind::Main;
  if (host.RunBusy() || !host.EditedOK(kind)) return;
  const std::filesystem::path folder = host.StartInFolder();
  const char* name = kind == gui::ChildKind::Main ? files::kTemp : files::kTemp2;
  {
    platform::FileLock lock = model::TakeRunLock(folder);
    if (!lock) {
      Inform(host,
             lock.state() == platform::FileLock::State::Busy
                 ? model::msg::RunInProgress(folder.string())
                 : model::msg::CannotLockFolder(folder.string(), lock.error(), lock.errorNumber(),
                                                "The workbook was not imported."),
             gui::MsgIcon::Error);
      return;
    }
    // The file is the program's own, but a matrix window may show it (opened from the
    // working folder): it is never taken from under the window.
    for (const gui::ChildKind k : {gui::ChildKind::Main, gui::ChildKind::Second})
      if (host.IsOpen(k) && model::sameFile(host.Child(k).FileName, folder / name) &&
          std::filesystem::exists(folder / name)) {
        Inform(host,
               model::msg::OutputShown((folder / name).string(), "the import",
                                       "The workbook was not imported."),
               gui::MsgIcon::Error);
        return;
      }
    platform::RemoveFile(folder / name);
    // Off the program's thread, with the progress window and its Cancel: a workbook that
    // takes long to read never freezes the window.
    std::string error;
    bool imported = false, outOfLayout = false;
    fw::text::ShortenedNames shortened;
    const std::string stopped =
        host.RunBeside("Reading " + model::FileNamePart(o.ImportName) + "...",
                       [&](const std::function<bool()>& cancelled) {
                         sheets::Limits limits;
                         limits.cancelled = cancelled;
                         imported = sheets::ImportWorkbook(o.ImportName, folder / name, error,
                                                           limits, &shortened, &outOfLayout);
                       });
    if (!stopped.empty()) {
      imported = false;
      error = stopped;
    }
    if (!imported) {
      // A sheet that was read is no access error: the message says what layout it needs.
      Inform(host,
             outOfLayout && stopped.empty()
                 ? sheets::OutOfLayoutMessage(error)
                 : model::FileAccessErrorMsg(model::FileNamePart(o.ImportName)) + "\r" + error,
             gui::MsgIcon::Error);
      return;
    }
    if (!shortened.empty())
      Inform(host, ShortenedNamesMessage(shortened), gui::MsgIcon::Information);
  }
  host.OfferNewMatrix(kind);
}

// The matrix of `kind`, as its file holds it (the guard has saved any edits), into the
// workbook "ExportName". The matrix window is not touched, so its edit mode stays as it was.
void ExcelExport(FileCommandHost& host, gui::ChildKind kind) {
  const std::string& target = host.Options().ExportName;
  if (model::fileBlockState(target) != model::BlockState::Free) {
    Inform(host, model::FileAccessErrorMsg(target), gui::MsgIcon::Error);
    return;
  }
  std::string error;
  if (!sheets::ExportWorkbook(host.Child(kind).FileName, target, error))
    Inform(host, error, gui::MsgIcon::Error);
}

// The run's own files in the working folder, checked as soon as the format says which engine
// imports (an Excel import writes the new matrix itself, as the conversion engine would).
bool ImportFolderChecked(FileCommandHost& host, const FileFormatInfo& format) {
  model::RunRequest request;
  request.name = format.importEngine ? format.importEngine : "PORTER";
  return CheckRunFolder(host, request);
}

}  // namespace

bool SpeciesFileName(FileCommandHost& host) {
  model::AnalysisOptions& o = host.Options();
  gui::FileDialogSpec spec =
      FileSpec(host, "Compact Species File", o.SpeciesFile, static_cast<int>(FileFormat::OldMatrix),
               dialogs::kSpeciesFileHelpContext);
  const auto chosen = host.Seams().files->Open(spec);
  if (!chosen) return false;
  o.SpeciesFile = chosen->toStdString();
  model::SetDefaultPath(host.Paths(), o.SpeciesFile);
  return true;
}

bool ImportFile(FileCommandHost& host, gui::ChildKind kind, const FileFormatInfo& format,
                int code) {
  model::AnalysisOptions& o = host.Options();
  for (;;) {
    const std::string title =
        host.Child(kind).Name + " Matrix Import " + format.titleName + " File Format From";
    const auto chosen = host.Seams().files->Open(
        FileSpec(host, title, o.ImportName, code, format.importHelpContext));
    if (!chosen) return false;
    const std::string file = chosen->toStdString();
    if (model::IsReservedName(file)) {
      if (ChooseAgain(host, model::ReservedNameMessage(file))) continue;
      return false;
    }
    model::SetDefaultPath(host.Paths(), file);
    o.ImportName = file;
    return true;
  }
}

bool ExportFile(FileCommandHost& host, gui::ChildKind kind, const FileFormatInfo& format,
                int code) {
  model::AnalysisOptions& o = host.Options();
  for (;;) {
    const std::string title =
        host.Child(kind).Name + " Matrix Export " + format.titleName + " File Format As";
    // The workbook writer makes .xlsx files only: one under an .xls name would not be
    // what its name says. A compact export reads its species file, chosen before: it is never
    // the file written.
    const auto refusalOf = [&host, &o, code](const std::string& file) {
      if (code == static_cast<int>(FileFormat::Excel) && dialogs::IsOldWorkbookName(file))
        return dialogs::msg::OldWorkbookNotWritten(file);
      if (code == static_cast<int>(FileFormat::Compact) && !o.SpeciesFile.empty() &&
          model::sameFile(file, o.SpeciesFile))
        return dialogs::msg::ExportIsSpeciesFile(file);
      return host.SaveGuard().Refusal(file);
    };
    gui::FileDialogSpec spec = FileSpec(host, title, o.ExportName, code, format.exportHelpContext,
                                        dialogs::FileDirection::Export);
    RefuseInDialog(host, spec, refusalOf);
    const auto chosen = host.Seams().files->Save(spec);
    if (!chosen) return false;
    const std::string file = chosen->toStdString();
    const std::string refusal = refusalOf(file);
    if (!refusal.empty()) {
      if (ChooseAgain(host, refusal)) continue;
      return false;
    }
    o.ExportName = file;
    model::SetDefaultPath(host.Paths(), file);
    return true;
  }
}

void ImportMatrixClick(FileCommandHost& host, gui::ChildKind kind) {
  model::AnalysisOptions& o = host.Options();
  o.ModifyOption = static_cast<std::uint16_t>(gui::ToInt(kind));
  host.SetCurrentChild(kind);
  o.ImportExportOption = kImport;
  if (!RunForm<TFileTypeForm>(host, QStringLiteral("Import File Type"),
                              dialogs::kImportFileTypeHelpContext, o.ImportName))
    return;
  const FileFormatInfo* format = FormatInfo(o.FileType);
  if (!format || !ImportFolderChecked(host, *format)) return;
  o.SummaryType = kImportNotSummary;
  if (ImportFile(host, kind, *format, o.FileType)) DoImport(host);
}

// The file came from the open dialog, which has passed it through the guards already; the
// target matrix is the one being opened, so the worksheet lands in its window.
void ConvertToMatrix(FileCommandHost& host, gui::ChildKind kind, const std::string& file) {
  model::AnalysisOptions& o = host.Options();
  if (!RunForm<TFileTypeForm>(host, QStringLiteral("Import File Type"),
                              dialogs::kImportFileTypeHelpContext, file))
    return;
  o.ImportName = file;
  o.ImportExportOption = kImport;
  o.SummaryType = kImportNotSummary;
  o.ModifyOption = static_cast<std::uint16_t>(gui::ToInt(kind));
  const FileFormatInfo* format = FormatInfo(o.FileType);
  if (!format || !ImportFolderChecked(host, *format)) return;
  DoImport(host);
}

namespace {

// The refusal of a file whose first line is a plain table's head, in the words of the
// comma-delimited import's own; empty for any other file (the import reads and judges it).
std::string PlainTableRefusal(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::string first;
  if (!in || !std::getline(in, first) || !fw::csv::IsPlainTableHead(first)) return {};
  return file + ", line 1: expected " + std::string(fw::csv::kRowCountExpected) + ". " +
         std::string(fw::csv::kPlainTableHint);
}

}  // namespace

void DoImport(FileCommandHost& host) {
  model::AnalysisOptions& o = host.Options();
  const FileFormatInfo* format = FormatInfo(o.FileType);
  if (!format) return;
  switch (static_cast<FileFormat>(o.FileType)) {
    case FileFormat::Compact:
      if (!SpeciesFileName(host) || !RunForm<TImportDataTypeForm>(host)) return;
      if (o.ImportOptions.ImportDataType == 0 &&
          (!RunForm<TTreeDataForm>(host) || !RunForm<TTreeMainForm>(host)))
        return;
      break;
    case FileFormat::List:
      if (!RunForm<TImportDatabaseForm>(host)) return;
      break;
    case FileFormat::Excel:
      ExcelImport(host);
      return;
    case FileFormat::CommaDelimited:
      // A plain table is told where it goes in before the run asks anything.
      if (const std::string refusal = PlainTableRefusal(o.ImportName); !refusal.empty()) {
        Inform(host, refusal, gui::MsgIcon::Error);
        return;
      }
      break;
    default:
      break;
  }
  // Every import may write a report (a comma-delimited one lists the names it shortened or
  // gave again), so unsaved result text is guarded first.
  RunEngine(host, format->importEngine, true, o.ImportName);
}

void DoExportClick(FileCommandHost& host, gui::ChildKind kind) {
  const gui::TChildParams& r = host.Child(kind);
  if (!host.IsOpen(kind)) return;
  // Edits not yet in the matrix's file would be missing from the exported file.
  if (!host.EditedOK(kind)) return;
  model::AnalysisOptions& o = host.Options();
  o.ModifyOption = static_cast<std::uint16_t>(gui::ToInt(kind));
  host.SetCurrentChild(kind);
  o.ImportExportOption = kExport;
  if (!RunForm<TFileTypeForm>(host, Q("Export " + r.Name + " File Type"),
                              dialogs::kExportFileTypeHelpContext, o.ExportName))
    return;
  const int code = o.FileType;
  const FileFormatInfo* format = FormatInfo(code);
  if (!format) return;
  model::RunRequest request;
  request.name = format->exportEngine ? format->exportEngine : "";
  request.exportOnly = true;
  if (!CheckRunFolder(host, request)) return;
  // The compact form's species file, which the export reads, is chosen first, so that the
  // file dialog of the export refuses it before it asks to replace it.
  if (static_cast<FileFormat>(code) == FileFormat::Compact && !SpeciesFileName(host)) return;
  if (!ExportFile(host, kind, *format, code)) return;
  o.ImportExportWorkFile = r.FileName;
  // The export's written name is checked once every file it names is known, before anything
  // more is asked.
  std::optional<WrittenNamesChecked> checked;
  if (static_cast<FileFormat>(code) != FileFormat::Excel &&
      !(checked = CheckWrittenNames(host, request)))
    return;
  switch (static_cast<FileFormat>(code)) {
    case FileFormat::Compact:
      if (!RunForm<TExportDatabaseForm>(host, ExportListShape::Compact)) return;
      break;
    case FileFormat::Condensed:
      if (!host.GetDescription(QStringLiteral("Decorana Format"), *checked)) return;
      break;
    case FileFormat::List:
      if (!RunForm<TExportDatabaseForm>(host, ExportListShape::List)) return;
      break;
    case FileFormat::Excel:
      if (r.NumCols > kExcelColumnLimit)
        Inform(host, dialogs::msg::kTooManyColumnsForExcel, gui::MsgIcon::Error);
      else
        ExcelExport(host, kind);
      return;
    default:
      break;
  }
  RunEngine(host, format->exportEngine);
}

}  // namespace fw::commands
