// The engine test driver (see runtool.h).
#include "runtool.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <ostream>
#include <string_view>
#include <tuple>

#include "fenwix/formats/charset.h"
#include "fenwix/formats/engine_files.h"
#include "fenwix/formats/selection_users.h"
#include "fenwix/meter_binding.h"
#include "fenwix/model/celltext.h"
#include "fenwix/model/option_ranges.h"
#include "fenwix/model/optionsfile.h"
#include "fenwix/model/paths.h"
#include "fenwix/model/run_names.h"
#include "fenwix/model/runner_core.h"
#include "fenwix/model/settings.h"
#include "fenwix/model/shell_messages.h"
#include "fenwix/model/startin.h"
#include "fenwix/model/wklayout.h"
#include "fenwix/model/wksheet.h"
#include "fenwix/platform/end_signals.h"
#include "fenwix/platform/file_lock.h"
#include "fenwix/platform/files.h"
#include "fenwix/workfiles.h"

namespace fs = std::filesystem;

namespace fw::tools {

namespace {

constexpr const char* kUsage =
    "usage: fenwix-run --start-in DIR [--main FILE.wk1] [--second FILE.wk1] "
    "[--set Key=Value]... [--choose ITEM]... [--exclude-groups CODE,...] [--cancel-after N] "
    "[--program-dir DIR] NAME\n"
    "  --choose ITEM adds ITEM to the selection list (CHOICES.TMP), one --choose for each; "
    "MODIFY's transformations TransOption=1, 2, 3, 4 (the columns to transform), 21 (the rows "
    "or columns to delete), 22 and 23 read it and are not run without it";

constexpr int kTwinspanStage = 3;     // DCARA of the TWINSPAN command: DIVISIVE follows
constexpr int kImportOption = 1;      // "ImportExportOption": import
constexpr int kRowColumnSummary = 1;  // "RowColOutliersOption": the row and column summary
constexpr int kCompactSummary = 2;    // "SummaryType": the compact-format data summary

// What MODIFY is to do has no default: the transformation and the matrix it works on.
constexpr const char* kModifyNeeds =
    "MODIFY needs the transformation to make: set TransOption=N (1 power, 2 log, 3 arcsine, "
    "4 arcsine square root, 6 Beals smoothing, 7 general relativization, 8 and 10 to 16 the "
    "other relativizations, 18 transpose, 19 random sample, 20 delete rows or columns with few "
    "values, 21 delete the rows or columns listed, each with --choose NAME, 22 multiply or add "
    "a constant, 24 append a matrix) and the matrix with ModifyOption=0 (main, the default), 1 "
    "(second) or 2 (both)";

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
constexpr int kExcludeGroups = 1;  // "MRPPExclude": leave out the groups of the exclusion file
constexpr int kSecondGroups = 1;   // "MRPPGroupingMatrix": the groups are the second matrix's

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

// The gauge's window in the tool: nothing shown, a stop asked once an end signal has come.
int StopOnEndSignal(void*) { return platform::EndSignals::Came() ? 1 : 0; }
const FwMeterWindow kStopOnEndSignal{nullptr,
                                     [](void* c, const char*) { return StopOnEndSignal(c); },
                                     [](void* c, int) { return StopOnEndSignal(c); }};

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
    if (ec) why = model::OptionsFileError(options_, ec, file.parent_path());
    return !ec;
  }
  void setImportOptions(const std::string& csvName, const std::string& workFile) override {
    options_.ImportExportOption = 1;
    options_.FileType = 5;
    options_.ImportName = csvName;
    options_.SummaryType = 1;
    options_.ImportExportWorkFile = workFile;
  }
  // Without --cancel-after the gauge keeps what FW_METER_CANCEL_AFTER told it. A signal that
  // tells the tool to end (Ctrl+C, SIGTERM, SIGHUP) is the user's cancel at the gauge's next
  // call, so that the run ends as a cancelled one, its folder as it was before.
  void gaugeLoaded(const meter::GaugeLibrary& gauge) override {
    if (cancelAfter_ >= 0) gauge.cancelAfter(cancelAfter_);
    gauge.attach(&kStopOnEndSignal);
  }

 private:
  model::AnalysisOptions& options_;
  int cancelAfter_;
  std::ostream& err_;
};

using Stamp = std::map<std::string, platform::WrittenStamp>;

Stamp snapshot(const fs::path& dir) {
  Stamp s;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.is_regular_file(ec)) s[e.path().filename().string()] = platform::WrittenStampOf(e.path());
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

// The command line, as given.
struct Command {
  fs::path startIn, mainFile, secondFile, programDir = ownFolder();
  std::vector<std::string> settings;
  std::vector<std::string> chosen;  // --choose: the selection list, as typed (UTF-8)
  std::vector<int> excluded;        // --exclude-groups: the group codes to leave out
  bool excludeGiven = false;
  int cancelAfter = -1;
  std::string name;
};

// The codes of "--exclude-groups 3,12": whole numbers separated by commas, each once, as the
// Exclude Groups dialog lists each group once. Empty, or the refusal naming the item that is no
// code or the code given twice.
std::string parseCodes(const std::string& text, std::vector<int>& codes) {
  codes.clear();
  for (std::size_t from = 0; from <= text.size();) {
    const std::size_t comma = std::min(text.find(',', from), text.size());
    const std::string item = text.substr(from, comma - from);
    int code = 0;
    if (!parseInt(item, code))
      return "--exclude-groups: \"" + item +
             "\" is no group code: the codes to leave out are whole numbers from " +
             std::to_string(std::numeric_limits<int>::min()) + " to " +
             std::to_string(std::numeric_limits<int>::max()) + ", separated by commas (3,12)";
    if (std::find(codes.begin(), codes.end(), code) != codes.end())
      return "--exclude-groups: the group " + std::to_string(code) +
             " is given twice: name each group to leave out once (3,12)";
    codes.push_back(code);
    from = comma + 1;
  }
  return {};
}

// 0, or the exit code of a bad command line with its message written.
int parseCommand(const std::vector<std::string>& args, Command& c, std::ostream& err) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--start-in" && hasValue)
      c.startIn = args[++i];
    else if (a == "--main" && hasValue)
      c.mainFile = args[++i];
    else if (a == "--second" && hasValue)
      c.secondFile = args[++i];
    else if (a == "--set" && hasValue)
      c.settings.push_back(args[++i]);
    else if (a == "--choose" && hasValue)
      c.chosen.push_back(args[++i]);
    else if (a == "--exclude-groups" && hasValue) {
      c.excludeGiven = true;
      if (const std::string refusal = parseCodes(args[++i], c.excluded); !refusal.empty()) {
        err << refusal << "\n";
        return 2;
      }
    } else if (a == "--program-dir" && hasValue)
      c.programDir = args[++i];
    else if (a == "--cancel-after" && hasValue) {
      if (!parseInt(args[++i], c.cancelAfter) || c.cancelAfter < 0) {
        err << "--cancel-after takes a whole number of gauge calls\n" << kUsage << "\n";
        return 2;
      }
    } else if (!a.empty() && a[0] != '-' && c.name.empty())
      c.name = a;
    else {
      err << "unexpected argument \"" << a << "\"\n" << kUsage << "\n";
      return 2;
    }
  }
  if (c.startIn.empty() || c.name.empty()) {
    err << kUsage << "\n";
    return 2;
  }
  std::error_code ec;
  if (!fs::is_directory(c.startIn, ec)) {
    err << "the start-in folder " << c.startIn.string() << " does not exist\n";
    return 2;
  }
  c.startIn = fs::absolute(c.startIn);
  for (fs::path* p : {&c.mainFile, &c.secondFile}) {
    if (p->empty()) continue;
    if (!fs::is_regular_file(*p, ec)) {
      err << "no such matrix file " << p->string() << "\n";
      return 2;
    }
    *p = fs::absolute(*p);
  }
  return 0;
}

// The options file's settings: the defaults, the settings given, and what the commands set
// themselves for the engine asked for. 0, or the exit code of a bad command line with its
// message written.
int buildOptions(const Command& c, model::AnalysisOptions& options, std::ostream& err) {
  const std::string& name = c.name;
  bool kindGiven = false;     // RowColOutliersOption, record 11
  bool summaryGiven = false;  // SummaryType, record 38
  bool convertGiven = false;  // ImportExportOption, record 31
  bool writeToGiven = false;  // WriteTo, record 179
  for (const auto& kv : c.settings) {
    // A value its setup dialog would refuse (or no command sends) is refused here too, by the
    // same range or choices, before the field's own size is asked.
    if (const std::string refusal = model::OptionRangeRefusal(kv); !refusal.empty()) {
      err << refusal << "\n";
      return 2;
    }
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
  }
  if (name == "PORTER" && stage && options.ExportName.empty()) options.ExportName = kDecoFile;
  // The second stage reads DECO.FIL in the working folder, which is what the commands export
  // to before it: another file would leave the second stage without its data.
  if (name == "PORTER" && stage && !options.ExportName.empty() &&
      !model::sameFile(model::InWorkingFolder(c.startIn, options.ExportName),
                       c.startIn / kDecoFile)) {
    err << "DCARA=" << options.DCARA << " exports the main matrix to " << kDecoFile
        << ", which the second stage reads: ExportName names " << options.ExportName
        << ", which the program never sends with it. Leave ExportName out, or name " << kDecoFile
        << ".\nThe analysis was not run.\n";
    return 2;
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
  // The groups left out are written to the exclusion file the engine reads, as the Exclude
  // Groups dialog writes it; asking for the exclusion without them would only have the
  // engine miss that file.
  if (c.excludeGiven && !model::leavesGroupsOut(name)) {
    err << "--exclude-groups leaves out groups of GRPDIFF, BLOCKED and FIDELITY only\n";
    return 2;
  }
  // A combination of the options that tell an engine's runs apart that no command sends: the
  // engine need not handle it.
  if (const std::string refusal = model::UnsentRunRefusal(name, options); !refusal.empty()) {
    err << refusal << "\n";
    return 2;
  }
  if (c.excludeGiven) options.MRPPOptions.MRPPExclude = kExcludeGroups;
  if (model::leavesGroupsOut(name) && options.MRPPOptions.MRPPExclude == kExcludeGroups &&
      !c.excludeGiven) {
    err << "MRPPExclude=1 leaves out the groups named with --exclude-groups CODE,...: none "
           "were given\n";
    return 2;
  }
  return 0;
}

// Why a run that reads the selection list cannot start: none was given with --choose, and the
// engine would only find CHOICES.TMP missing. Empty when it may start.
std::string selectionRefusal(const Command& c, const model::AnalysisOptions& o) {
  if (c.name != "MODIFY" || !ModifyReadsSelection(o.TransOption) || !c.chosen.empty()) return {};
  return "TransOption=" + std::to_string(o.TransOption) +
         " works on the rows or columns listed, and none were: name each with --choose NAME "
         "(the columns to transform, the rows or columns to delete).\nThe analysis was not run.";
}

// The exclusion file of the grouping matrix: the main matrix's, or the second's.
const std::string& groupsFile(const model::AnalysisOptions& o) {
  return model::groupsFileOf(o.MRPPGroupingMatrix);
}

// Why the groups given with --exclude-groups cannot be left out: a code the grouping variable
// does not hold, or so many that fewer than two groups are left. The engine would find either
// only after its report is begun; the Exclude Groups dialog lists only the groups held, read
// here by the same reader. Empty when they may be, or when the engine is left to refuse the
// variable itself (a name no column or two columns carry, more groups than it takes).
std::string excludedGroupsRefusal(const Command& c, const model::AnalysisOptions& o) {
  if (!c.excludeGiven) return {};
  const fs::path& file = o.MRPPGroupingMatrix == kSecondGroups ? c.secondFile : c.mainFile;
  if (file.empty()) return {};
  // The column the engines take: the one name equal to the variable's in the characters they
  // keep.
  const auto kept = [](std::string_view name) {
    std::string k(name.substr(0, std::min(name.size(), model::kNameWidth)));
    return k.append(model::kNameWidth - k.size(), ' ');
  };
  model::WkSheet sheet(file);
  sheet.SetupIndex(true);
  const std::string variable = o.MRPPVarName.str();
  int column = -1;
  for (std::size_t k = 0; k < sheet.Params.ColNames.size(); ++k) {
    if (kept(sheet.Params.ColNames[k]) != kept(variable)) continue;
    if (column >= 0) return {};
    column = static_cast<int>(k);
  }
  if (column < 0) return {};
  const std::optional<model::GroupCodes> groups = model::readGroupCodes(file, column);
  if (!groups || groups->truncated) return {};
  const auto held = [&](int code) {
    return std::find(groups->values.begin(), groups->values.end(), code) != groups->values.end();
  };
  const auto listed = [](const auto& codes) {
    std::string text;
    for (const auto code : codes) text += (text.empty() ? "" : ", ") + model::groupCodeText(code);
    return text;
  };
  std::string name = text::toUtf8(variable);
  name.erase(name.find_last_not_of(' ') + 1);
  const std::string says = "--exclude-groups: the grouping variable " + name + " holds the group" +
                           (groups->values.size() == 1 ? " " : "s ") + listed(groups->values) +
                           "; ";
  std::vector<int> unknown;
  for (int code : c.excluded)
    if (!held(code)) unknown.push_back(code);
  if (!unknown.empty())
    return says + "it has no group" + (unknown.size() == 1 ? " " : "s ") + listed(unknown) +
           "\nThe analysis was not run.";
  const std::size_t left = groups->values.size() - c.excluded.size();
  if (left < 2)
    return says + "leaving out " + listed(c.excluded) + " leaves " + std::to_string(left) +
           (left == 1 ? " group" : " groups") +
           ", and the analysis compares two groups or more\nThe analysis was not run.";
  return {};
}

// The files the run reads that the command line names: the matrices and every file an option
// names that this engine reads in the mode the options switch on, as the program's check takes
// them.
std::vector<model::ReadFile> filesNamed(const Command& c, const model::AnalysisOptions& o) {
  std::vector<model::ReadFile> read;
  if (!c.mainFile.empty()) read.push_back({c.mainFile.string(), "the main matrix (--main)"});
  if (!c.secondFile.empty())
    read.push_back({c.secondFile.string(), "the second matrix (--second)"});
  for (model::ReadFile& f : model::FilesRunReads(c.name, o)) {
    f.file = model::InWorkingFolder(c.startIn, f.file).string();
    read.push_back(std::move(f));
  }
  return read;
}

// Why a file the run writes through its options (an export, a spreadsheet, the score files)
// may not be written: the check of run_names.h against every file the command line names and
// the working folder, its lines for a terminal; empty when all may be.
std::string writtenNameRefusal(const Command& c, const model::AnalysisOptions& o) {
  model::WrittenNameCheck check;
  check.startIn = c.startIn;
  check.reads = filesNamed(c, o);
  return model::WrittenNameRefusal(c.name, o, check);
}

// The first file the run writes in the working folder (its report and the files that go with
// it, its outputs, the copies of the matrices, the exclusion file) that is one of the files
// the command line names, known by its identity; empty when there is none. A matrix given
// from the working folder as its own copy (WORK.WK1 as the main matrix) is read in place.
fs::path namedFileWritten(const model::RunRequest& req, const Command& c,
                          const model::AnalysisOptions& o, const std::vector<fs::path>& named) {
  std::vector<std::string> names = model::runOutputs(req);
  for (const std::string& n : model::replacedCompanions(req)) names.push_back(n);
  names.emplace_back(files::kResult);
  const fs::path work = c.startIn / files::kWork, work2 = c.startIn / files::kWork2;
  if (!c.mainFile.empty() && !model::sameFile(c.mainFile, work)) names.emplace_back(files::kWork);
  if (!c.secondFile.empty() && !model::sameFile(c.secondFile, work2))
    names.emplace_back(files::kWork2);
  if (c.excludeGiven) names.emplace_back(groupsFile(o));
  std::error_code ec;
  for (const std::string& n : names) {
    const fs::path f = c.startIn / n;
    if (!fs::exists(f, ec)) continue;
    for (const fs::path& given : named)
      if (fs::exists(given, ec) && model::sameFile(f, given)) return f;
  }
  return {};
}

// The selection list as the engines read it: each item typed in UTF-8, in the worksheets' set.
// The rows or columns MODIFY works on are each named once, as the program's list marks each
// once: MODIFY reads the first characters of each item that a name keeps, and one named twice
// ends its run halfway. False, with `why` naming the item, for a character the set cannot hold
// or an item MODIFY would read twice.
bool selectionOf(const Command& c, std::vector<std::string>& items, std::string& why) {
  items.clear();
  const auto kept = [](const std::string& item) {
    std::string name = item.substr(0, std::min(item.size(), model::kNameWidth));
    return name.append(model::kNameWidth - name.size(), ' ');
  };
  for (const std::string& item : c.chosen) {
    const text::Converted converted = text::fromUtf8(item);
    if (!converted.ok) {
      why = "--choose " + item + ": \"" + converted.badChar +
            "\" is not a character of the worksheets' set";
      return false;
    }
    if (c.name == "MODIFY") {
      for (std::size_t k = 0; k < items.size(); ++k) {
        if (kept(items[k]) != kept(converted.text)) continue;
        why = c.chosen[k] == item ? "--choose " + item + " is given twice"
                                  : "--choose " + c.chosen[k] + " and --choose " + item +
                                        " are one name to MODIFY, which reads the first " +
                                        std::to_string(model::kNameWidth) + " characters of a name";
        why += ": name each row or column once.\nThe analysis was not run.";
        return false;
      }
    }
    items.push_back(converted.text);
  }
  return true;
}

}  // namespace

int commandOptions(const std::vector<std::string>& args, model::AnalysisOptions& options,
                   std::ostream& err) {
  Command c;
  if (const int code = parseCommand(args, c, err)) return code;
  return buildOptions(c, options, err);
}

int runTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Command c;
  if (const int code = parseCommand(args, c, err)) return code;
  const std::string& name = c.name;
  // Everything the command line says is checked before the folder is touched.
  model::AnalysisOptions options;
  if (const int code = buildOptions(c, options, err)) return code;
  if (const std::string refusal = writtenNameRefusal(c, options); !refusal.empty()) {
    err << refusal << "\n";
    return 2;
  }
  if (const std::string refusal = selectionRefusal(c, options); !refusal.empty()) {
    err << refusal << "\n";
    return 2;
  }
  if (const std::string refusal = excludedGroupsRefusal(c, options); !refusal.empty()) {
    err << refusal << "\n";
    return 2;
  }
  std::vector<std::string> selection;
  if (std::string why; !selectionOf(c, selection, why)) {
    err << why << "\n";
    return 2;
  }

  // One program per working folder: a folder that the program (or another fenwix-run) works
  // in is refused before anything in it is read or written; this run holds it meanwhile.
  // A run ending there lets it go within moments: it is tried again meanwhile.
  platform::FileLock program = model::TakeProgramLock(c.startIn);
  // One that held it while this run tried may have ended since: the folder is tried again.
  for (int again = 0; again < 3 && program.state() == platform::FileLock::State::Busy &&
                      model::ProgramHoldOf(c.startIn) == model::ProgramHold::None;
       ++again)
    program = model::TakeProgramLock(c.startIn);
  const model::FolderLockFiles lockFiles(program, c.startIn);  // none left, however it ends
  if (program.state() == platform::FileLock::State::Busy) {
    std::string says = model::msg::FolderHeldByProgram(c.startIn.string());
    std::replace(says.begin(), says.end(), '\r', '\n');
    err << says << "\n";
    return 1;
  }
  if (!program) {
    std::string says =
        model::msg::CannotLockFolder(c.startIn.string(), program.error(), program.errorNumber(),
                                     "The analysis was not run.", files::kProgramLock);
    std::replace(says.begin(), says.end(), '\r', '\n');
    err << says << "\n";
    return 1;
  }

  // An import reads no matrix; every other run is refused, as in the program, while a
  // matrix it reads has two names that its results would show as one.
  if (!(name == "PORTER" && options.ImportExportOption == kImportOption)) {
    model::RunRequest asked;
    asked.name = name;
    asked.dcara = options.DCARA;
    const unsigned read = model::matricesRead(asked);
    for (const auto& [file, which, bit] :
         {std::tuple{&c.mainFile, "Main", kReadsMain}, {&c.secondFile, "Second", kReadsSecond}}) {
      if (file->empty() || !(read & bit)) continue;
      const std::string clash = nameClash(*file, which);
      if (clash.empty()) continue;
      err << clash << "\n";
      return 1;
    }
  }
  options.ExecutablePath = fs::absolute(c.programDir).string() + "/";

  ConsoleHost host(options, c.cancelAfter, err);
  model::EngineRunner runner(fs::absolute(c.programDir), c.startIn, host);
  model::RunRequest req;
  req.name = name;
  req.mainMatrix = c.mainFile;
  req.secondMatrix = c.secondFile;
  if (!c.chosen.empty()) req.selection = selection;
  req.exportOnly = name == "PORTER" && options.ImportExportOption != kImportOption;
  req.dcara = options.DCARA;
  // The TWINSPAN command's second stage, as the command asks for it (DCARA 3).
  req.runDivisive = options.DCARA == kTwinspanStage;
  req.clusterTwoWay = options.ClusterTwoWay;
  req.multiplyType = options.MultiplyOptions.MultiplyType;
  // The graph score files of the run before go only when this run writes its own, as the
  // program's commands ask.
  req.expectGraphFiles = model::writesGraphFiles(req);
  // The files the command line names are the user's while the run reads them: a run that
  // would write one of them (a new matrix over TEMP.WK1 given as the main matrix, a report
  // over a species file) is refused before it starts, and none of them is removed.
  std::vector<fs::path> named;
  for (const model::ReadFile& f : filesNamed(c, options)) named.emplace_back(f.file);
  req.shownFiles = named;
  if (const fs::path written = namedFileWritten(req, c, options, named); !written.empty()) {
    err << written.string()
        << "\nis named on the command line, and this analysis would replace it.\nName another "
           "file, or copy it under another name first.\nThe analysis was not run.\n";
    return 1;
  }
  // The exclusion file is written by the runner once the run's checks have passed (a user's
  // groups2.tmp that a stick takes for GROUPS2.TMP among them), as the Exclude Groups dialog
  // writes it.
  if (c.excludeGiven) {
    std::vector<std::string> lines;
    for (int code : c.excluded) lines.push_back(std::to_string(code));
    const fs::path grouping =
        options.MRPPGroupingMatrix == kSecondGroups ? c.secondFile : c.mainFile;
    req.excludedGroups = model::RunRequest::ExcludedGroups{
        groupsFile(options),
        model::groupsFileText(grouping.string(), options.MRPPVarName.str(), lines)};
  }

  // Every file the run writes is listed, the exclusion file written for it among them.
  const Stamp before = snapshot(c.startIn);
  const model::RunOutcome outcome = runner.run(req);
  if (outcome.stage != model::RunStage::Succeeded) return 1;

  for (const auto& [file, when] : snapshot(c.startIn)) {
    if (file == files::kRunLock || file == files::kProgramLock) continue;  // locks, never written
    const auto old = before.find(file);
    if (old == before.end() || old->second != when) out << file << "\n";
  }
  return 0;
}

}  // namespace fw::tools
