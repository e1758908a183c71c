// The engine test driver (see runtool.h).
#include "runtool.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <map>
#include <ostream>
#include <string_view>
#include <tuple>

#include "fenwix/formats/charset.h"
#include "fenwix/formats/engine_files.h"
#include "fenwix/meter_binding.h"
#include "fenwix/model/optionsfile.h"
#include "fenwix/model/runner_core.h"
#include "fenwix/model/settings.h"
#include "fenwix/model/shell_messages.h"
#include "fenwix/model/wklayout.h"
#include "fenwix/model/wksheet.h"
#include "fenwix/platform/file_lock.h"
#include "fenwix/workfiles.h"

namespace fs = std::filesystem;

namespace fw::tools {

namespace {

constexpr const char* kUsage =
    "usage: fenwix-run --start-in DIR [--main FILE.wk1] [--second FILE.wk1] "
    "[--set Key=Value]... [--cancel-after N] [--program-dir DIR] NAME";

constexpr int kTwinspanStage = 3;     // DCARA of the TWINSPAN command: DIVISIVE follows
constexpr int kImportOption = 1;      // "ImportExportOption": import
constexpr int kRowColumnSummary = 1;  // "RowColOutliersOption": the row and column summary
constexpr int kCompactSummary = 2;    // "SummaryType": the compact-format data summary

// What MODIFY is to do has no default: the transformation and the matrix it works on.
constexpr const char* kModifyNeeds =
    "MODIFY needs the transformation to make: set TransOption=N (1 power, 2 log, 3 arcsine, "
    "4 arcsine square root, 6 Beals smoothing, 7 general relativization, 8 and 10 to 16 the "
    "other relativizations, 18 transpose, 19 random sample, 20 delete rows or columns with few "
    "values, 21 delete listed rows or columns, 22 multiply or add a constant, 24 append a "
    "matrix) and the matrix with ModifyOption=0 (main, the default), 1 (second) or 2 (both)";

// What PORTER is to do has no default either: an import or an export, of which format and
// file, or the export that goes before DCA, RA or TWINSPAN.
constexpr const char* kPorterNeeds =
    "PORTER needs the conversion to make: set ImportExportOption=1 (import, with "
    "ImportName=FILE) or 2 (export, with ExportName=FILE) and FileType=N (0 old format, 1 "
    "compact data (export), 2 condensed, 3 list, 4 comma-delimited); or DCARA=1 (DCA), 2 (RA) "
    "or 3 (TWINSPAN), which sets the export to DECO.FIL that goes before them";

// The export that the DCA, RA and TWINSPAN commands run before their second stage.
constexpr int kExport = 2;     // "ImportExportOption"
constexpr int kCondensed = 2;  // "FileType", zero-based as the settings hold it
constexpr const char* kDecoFile = "DECO.FIL";

// Whether `kv` ("Key=Value") sets the option of that key or record number.
bool sets(const std::string& kv, std::string_view key, std::string_view record) {
  const std::string k = kv.substr(0, kv.find('='));
  return k == key || k == record;
}

// The folder this executable lives in: the program folder of the build.
fs::path ownFolder() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : self.parent_path();
}

bool parseInt(const std::string& s, int& v) {
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && p == s.data() + s.size();
}

class ConsoleHost final : public model::RunnerHost {
 public:
  ConsoleHost(model::AnalysisOptions& options, int cancelAfter, std::ostream& err)
      : options_(options), cancelAfter_(cancelAfter), err_(err) {}
  // The terminal speaks UTF-8, as the screen does: an engine's error lines hold names in the
  // worksheets' set and paths in UTF-8, and each line is shown as the program's error box
  // shows it.
  void showError(const std::string& text) override {
    std::string t;
    for (std::size_t start = 0; start < text.size();) {
      const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
      const std::string_view line(text.data() + start, end - start);
      t += fw::text::isUtf8(line) ? std::string(line) : fw::text::toUtf8(line);
      if (end < text.size()) t += '\n';
      start = end + 1;
    }
    if (!t.empty() && t.back() == '\n') t.pop_back();
    err_ << t << "\n";
  }
  bool askYesNo(const std::string& text) override {
    showError(text);
    return false;  // nobody to ask: the problem stays
  }
  bool writeOptions(const fs::path& file, std::string& why) override {
    const std::error_code ec = model::WriteOptionsFile(options_, file, '.');
    if (ec) why = ec.message();
    return !ec;
  }
  void setImportOptions(const std::string& csvName, const std::string& workFile) override {
    options_.ImportExportOption = 1;
    options_.FileType = 5;
    options_.ImportName = csvName;
    options_.SummaryType = 1;
    options_.ImportExportWorkFile = workFile;
  }
  // Without --cancel-after the gauge keeps what FW_METER_CANCEL_AFTER told it.
  void gaugeLoaded(const meter::GaugeLibrary& gauge) override {
    if (cancelAfter_ >= 0) gauge.cancelAfter(cancelAfter_);
  }

 private:
  model::AnalysisOptions& options_;
  int cancelAfter_;
  std::ostream& err_;
};

using Stamp = std::map<std::string, fs::file_time_type>;

Stamp snapshot(const fs::path& dir) {
  Stamp s;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.is_regular_file(ec)) s[e.path().filename().string()] = e.last_write_time(ec);
  return s;
}

// The message naming the first two rows or columns of a matrix file whose names its
// results could not tell apart (equal in the characters the analyses keep), as the
// program gives it before a run, its lines for a terminal; empty when there are none.
std::string nameClash(const fs::path& file, const std::string& which) {
  model::WkSheet sheet(file);
  sheet.SetupIndex(true);
  const model::SheetParams& p = sheet.Params;
  std::string text = model::NameClashMessage(
      which, text::sheetTexts(p.RowNames), text::SheetText::fromBytes(p.RowEntity),
      text::sheetTexts(p.ColNames), text::SheetText::fromBytes(p.ColEntity));
  std::replace(text.begin(), text.end(), '\r', '\n');
  return text;
}

}  // namespace

int runTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  fs::path startIn, mainFile, secondFile, programDir = ownFolder();
  std::vector<std::string> settings;
  int cancelAfter = -1;
  std::string name;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--start-in" && hasValue)
      startIn = args[++i];
    else if (a == "--main" && hasValue)
      mainFile = args[++i];
    else if (a == "--second" && hasValue)
      secondFile = args[++i];
    else if (a == "--set" && hasValue)
      settings.push_back(args[++i]);
    else if (a == "--program-dir" && hasValue)
      programDir = args[++i];
    else if (a == "--cancel-after" && hasValue) {
      if (!parseInt(args[++i], cancelAfter) || cancelAfter < 0) {
        err << "--cancel-after takes a whole number of gauge calls\n" << kUsage << "\n";
        return 2;
      }
    } else if (!a.empty() && a[0] != '-' && name.empty())
      name = a;
    else {
      err << "unexpected argument \"" << a << "\"\n" << kUsage << "\n";
      return 2;
    }
  }
  if (startIn.empty() || name.empty()) {
    err << kUsage << "\n";
    return 2;
  }
  std::error_code ec;
  if (!fs::is_directory(startIn, ec)) {
    err << "the start-in folder " << startIn.string() << " does not exist\n";
    return 2;
  }
  startIn = fs::absolute(startIn);
  // One program per working folder: a folder that the program (or another fenwix-run) works
  // in is refused before anything in it is read or written; this run holds it meanwhile.
  const platform::FileLock program(startIn / files::kProgramLock,
                                   platform::FileLock::Hold::FileAndFolder);
  if (program.state() == platform::FileLock::State::Busy) {
    std::string says = model::msg::FolderHeldByProgram(startIn.string());
    std::replace(says.begin(), says.end(), '\r', '\n');
    err << says << "\n";
    return 1;
  }
  if (!program) {
    err << "could not lock the working folder " << startIn.string() << " (its lock file "
        << files::kProgramLock << ": " << program.error() << ")\n";
    return 1;
  }
  for (fs::path* p : {&mainFile, &secondFile}) {
    if (p->empty()) continue;
    if (!fs::is_regular_file(*p, ec)) {
      err << "no such matrix file " << p->string() << "\n";
      return 2;
    }
    *p = fs::absolute(*p);
  }

  model::AnalysisOptions options;
  bool kindGiven = false;     // RowColOutliersOption, record 11
  bool summaryGiven = false;  // SummaryType, record 38
  bool convertGiven = false;  // ImportExportOption, record 31
  bool writeToGiven = false;  // WriteTo, record 179
  for (const auto& kv : settings) {
    std::string why;
    if (!model::ApplySetting(options, kv, why)) {
      err << why << "\n";
      return 2;
    }
    kindGiven = kindGiven || sets(kv, "RowColOutliersOption", "11");
    summaryGiven = summaryGiven || sets(kv, "SummaryType", "38");
    convertGiven = convertGiven || sets(kv, "ImportExportOption", "31");
    writeToGiven = writeToGiven || sets(kv, "WriteTo", "179");
  }
  // The second stages run after the export that PORTER makes for them, never alone.
  if (name == "DETREND" || name == "DIVISIVE") {
    err << name << " is the second stage of "
        << (name == "DETREND" ? "DCA and RA: run PORTER with DCARA=1 (DCA) or DCARA=2 (RA)"
                              : "TWINSPAN: run PORTER with DCARA=3")
        << ", which runs it after the export to DECO.FIL\n";
    return 2;
  }
  // The DCA, RA and TWINSPAN commands set the export to DECO.FIL themselves.
  const bool stage = options.DCARA >= 1 && options.DCARA <= kTwinspanStage;
  if (name == "PORTER" && stage && !convertGiven) {
    options.ImportExportOption = kExport;
    options.FileType = kCondensed;
    if (options.ExportName.empty()) options.ExportName = kDecoFile;
  }
  if (name == "PORTER" && options.ImportExportOption != kImportOption &&
      options.ImportExportOption != kExport) {
    err << kPorterNeeds << "\n";
    return 2;
  }
  // The distance matrix goes to the report unless a spreadsheet file to write it to is named
  // (the command asks for one; here none is given).
  if (name == "PAIRWISE" && !writeToGiven && options.WriteSpreadsheetFile.empty())
    options.DistanceMatrixOptions.WriteTo = 0;
  // The summary engines are told by their commands which analysis to make (the records hold
  // 0 until a command sets them): by default the row and column summary, and the
  // compact-format data summary, as their commands set.
  if (name == "MARGINS" && !kindGiven) options.RowColOutliersOption = kRowColumnSummary;
  if (name == "DIGEST" && !summaryGiven) options.SummaryType = kCompactSummary;
  if (name == "MODIFY" && options.TransOption == 0) {
    err << kModifyNeeds << "\n";
    return 2;
  }
  // An import reads no matrix; every other run is refused, as in the program, while a
  // matrix it reads has two names that its results would show as one.
  if (!(name == "PORTER" && options.ImportExportOption == kImportOption)) {
    model::RunRequest asked;
    asked.name = name;
    asked.dcara = options.DCARA;
    const unsigned read = model::matricesRead(asked);
    for (const auto& [file, which, bit] :
         {std::tuple{&mainFile, "Main", kReadsMain}, {&secondFile, "Second", kReadsSecond}}) {
      if (file->empty() || !(read & bit)) continue;
      const std::string clash = nameClash(*file, which);
      if (clash.empty()) continue;
      err << clash << "\n";
      return 1;
    }
  }
  options.ExecutablePath = fs::absolute(programDir).string() + "/";

  ConsoleHost host(options, cancelAfter, err);
  model::EngineRunner runner(fs::absolute(programDir), startIn, host);
  model::RunRequest req;
  req.name = name;
  req.mainMatrix = mainFile;
  req.secondMatrix = secondFile;
  // The matrices given are the user's while the run reads them: a run that would write one
  // of them (a new matrix over TEMP.WK1 given as the main matrix) is refused.
  for (const fs::path& p : {mainFile, secondFile})
    if (!p.empty()) req.shownFiles.push_back(p);
  req.exportOnly = name == "PORTER" && options.ImportExportOption != kImportOption;
  req.dcara = options.DCARA;
  // The TWINSPAN command's second stage, as the command asks for it (DCARA 3).
  req.runDivisive = options.DCARA == kTwinspanStage;
  req.clusterTwoWay = options.ClusterTwoWay;
  req.multiplyType = options.MultiplyOptions.MultiplyType;
  // The graph score files of the run before go only when this run writes its own, as the
  // program's commands ask.
  req.expectGraphFiles = model::writesGraphFiles(req);

  const Stamp before = snapshot(startIn);
  const model::RunOutcome outcome = runner.run(req);
  if (outcome.stage != model::RunStage::Succeeded) return 1;

  for (const auto& [file, when] : snapshot(startIn)) {
    if (file == files::kRunLock || file == files::kProgramLock) continue;  // locks, never written
    const auto old = before.find(file);
    if (old == before.end() || old->second != when) out << file << "\n";
  }
  return 0;
}

}  // namespace fw::tools
