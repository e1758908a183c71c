// Every file a run writes through an option is checked against every file it reads, the
// program's working and hidden files, and the other files it writes, from the list of path
// records itself: a record added to the list is covered here without a word more. The cases the
// user met come after it, each written out, so that a record's use missing from the list fails
// them.
#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>

#include "fenwix/formats/selection_users.h"
#include "fenwix/model/paths.h"
#include "fenwix/model/run_names.h"
#include "fenwix/options/command_runs.h"
#include "fenwix/options/path_records.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"
#include "runtool.h"

namespace fs = std::filesystem;

namespace {

struct NamesRun {
  int code;
  std::string out, err;
};

NamesRun runNames(std::vector<std::string> args) {
  args.insert(args.begin(), {"--program-dir", fwtest::programDir().string()});
  fwtest::ChangeDir keep(fs::current_path());
  std::ostringstream out, err;
  const int code = fw::tools::runTool(args, out, err);
  return {code, out.str(), err.str()};
}

// Every plain file of a folder with its bytes.
std::map<std::string, std::string> folderBytes(const fs::path& dir) {
  std::map<std::string, std::string> bytes;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) bytes[e.path().string()] = fwtest::readFile(e.path());
  return bytes;
}

// The settings that switch a use on, added to `set`; false when they contradict it.
bool switchOn(std::map<std::string, int>& set, const fw::opt::PathWhen& w) {
  if (w.key.empty()) return true;
  const std::string key(w.key);
  const auto known = set.find(key);
  if (known != set.end()) return w.holdsFor(known->second);
  set[key] = w.equal ? w.value : (w.value == 0 ? 1 : 0);
  return true;
}

bool switchOn(std::map<std::string, int>& set, const fw::opt::PathRecordUse& u) {
  return switchOn(set, u.when) && switchOn(set, u.also);
}

std::string lowerCased(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A run of `engine` with `settings` switched on and the record `key` naming `file`, the main and
// second matrices given, and `more` settings besides.
std::vector<std::string> namesArgs(const fs::path& work, const fs::path& data,
                                   const std::string& engine,
                                   const std::map<std::string, int>& settings,
                                   const std::vector<std::string>& more) {
  std::vector<std::string> args = {"--start-in", work.string(),
                                   "--main",     (data / "main.wk1").string(),
                                   "--second",   (data / "env.wk1").string()};
  for (const auto& [k, v] : settings)
    args.insert(args.end(), {"--set", k + "=" + std::to_string(v)});
  for (const std::string& m : more) args.insert(args.end(), {"--set", m});
  args.push_back(engine);
  return args;
}

// The program's hidden files as a folder holds them: the locks, the error report's room, a kept
// report's folder and a file being written.
const std::vector<std::string>& hiddenNames() {
  static const std::vector<std::string> names = {
      fw::files::kRunLock, fw::files::kProgramLock, fw::files::kErrorReserve,
      std::string(fw::files::kKeptOutputs) + "a1B2c3", ".fenwix5~RESULT.TXT.a1B2c3"};
  return names;
}

}  // namespace

// For every engine, every record it writes named as every file the same run reads (by another
// spelling too), as the main and the second matrix, as every working and hidden file of the
// folder in two letter cases, as the file of another record the run writes, and as no file: each
// run is refused before it starts, naming the record and the file, with a non-zero exit, and no
// file anywhere changes.
TEST(FenwixRunWrittenNames, EveryWrittenRecordAgainstEveryFileTheRunReadsAndEveryFixedName) {
  const fs::path dune = fwtest::sourceDir() / "engines/secondstage/tests/reference/dune.wk1";
  fwtest::TempDir work, data;
  fs::copy_file(dune, data / "main.wk1");
  fs::copy_file(dune, data / "env.wk1");
  fs::create_directory(data / "sub");
  std::vector<std::string> fixed(fw::model::ReservedNames().begin(),
                                 fw::model::ReservedNames().end());
  fixed.insert(fixed.end(), hiddenNames().begin(), hiddenNames().end());
  for (const std::string& f : fixed) fwtest::writeFile(work / f, "the folder's " + f);
  const auto before = folderBytes(work.path());
  const auto dataBefore = folderBytes(data.path());
  int refused = 0;
  const auto expectRefused = [&](const std::vector<std::string>& args, const std::string& key,
                                 const std::string& names) {
    const NamesRun r = runNames(args);
    EXPECT_NE(r.code, 0) << r.out;
    EXPECT_NE(r.err.find(key), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(names), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("was not run"), std::string::npos) << r.err;
    EXPECT_EQ(folderBytes(work.path()), before);
    ++refused;
  };

  for (const fw::opt::PathRecordUse& w : fw::opt::kPathRecordUses) {
    if (w.use != fw::opt::PathUse::Writes) continue;
    const std::string engine(w.engine), key(w.key);
    SCOPED_TRACE(engine + " " + key);
    std::map<std::string, int> on;
    ASSERT_TRUE(switchOn(on, w));
    // Every file the same run reads through a record.
    for (const fw::opt::PathRecordUse& r : fw::opt::kPathRecordUses) {
      std::map<std::string, int> both = on;
      if (r.use != fw::opt::PathUse::Reads || r.engine != w.engine || !switchOn(both, r)) continue;
      const std::string file = (data / ("by-" + std::string(r.key))).string();
      fwtest::writeFile(file, "the user's " + std::string(r.key));
      const auto held = folderBytes(data.path());
      for (const std::string& spelling :
           {file, (data / "sub" / ".." / ("by-" + std::string(r.key))).string()}) {
        SCOPED_TRACE(std::string(r.key) + " " + spelling);
        expectRefused(namesArgs(work.path(), data.path(), engine, both,
                                {std::string(r.key) + "=" + file, key + "=" + spelling}),
                      key, spelling);
        EXPECT_EQ(folderBytes(data.path()), held);
      }
      fs::remove(file);
    }
    // The matrices the command line names.
    for (const char* m : {"main.wk1", "env.wk1"})
      expectRefused(
          namesArgs(work.path(), data.path(), engine, on, {key + "=" + (data / m).string()}), key,
          (data / m).string());
    // Every working and hidden file, by its name in the folder and by a path in lower case.
    for (const std::string& f : fixed) {
      SCOPED_TRACE(f);
      std::string upper = f;
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      expectRefused(namesArgs(work.path(), data.path(), engine, on, {key + "=" + f}), key, upper);
      expectRefused(namesArgs(work.path(), data.path(), engine, on,
                              {key + "=" + (work / lowerCased(f)).string()}),
                    key, upper);
    }
    // Switched on with no file.
    expectRefused(namesArgs(work.path(), data.path(), engine, on, {key + "="}), key,
                  "names no file");
  }
  // Two records the same run writes, naming one file.
  for (const fw::opt::PathRecordUse& w : fw::opt::kPathRecordUses)
    for (const fw::opt::PathRecordUse& o : fw::opt::kPathRecordUses) {
      std::map<std::string, int> both;
      if (&o == &w || w.use != fw::opt::PathUse::Writes || o.use != fw::opt::PathUse::Writes ||
          w.engine != o.engine || !switchOn(both, w) || !switchOn(both, o))
        continue;
      const std::string file = (data / "out.txt").string();
      SCOPED_TRACE(std::string(w.key) + " and " + std::string(o.key));
      expectRefused(namesArgs(work.path(), data.path(), std::string(w.engine), both,
                              {std::string(w.key) + "=" + file, std::string(o.key) + "=" + file}),
                    std::string(w.key), file);
      EXPECT_FALSE(fs::exists(file));
    }
  EXPECT_EQ(folderBytes(data.path()), dataBefore);
  EXPECT_GT(refused, 0);
}

// The other half of the walk: every record a run writes, switched on and named as a fresh file
// beside the files the run reads, lets the run go and is written; no file the run reads
// changes. The files read are real ones the engines take: the score file of an NMS run, a
// worksheet and its comma-delimited export.
TEST(FenwixRunWrittenNames, EveryWrittenRecordAtAFreshNameRunsAndWritesItsFile) {
  const fs::path dune = fwtest::sourceDir() / "engines/secondstage/tests/reference/dune.wk1";
  fwtest::TempDir made, data;
  fs::copy_file(dune, data / "main.wk1");
  fs::copy_file(dune, data / "env.wk1");
  // The readable file of each record a run may read: a worksheet, its export and the scores
  // of an ordination of it.
  const NamesRun csv =
      runNames({"--start-in", made.path().string(), "--main", (data / "main.wk1").string(), "--set",
                "ImportExportOption=2", "--set", "FileType=4", "--set",
                "ExportName=" + (data / "in.csv").string(), "PORTER"});
  ASSERT_EQ(csv.code, 0) << csv.err;
  const NamesRun nms = runNames(
      {"--start-in", made.path().string(), "--main", (data / "main.wk1").string(), "SCALER"});
  ASSERT_EQ(nms.code, 0) << nms.err;
  fs::copy_file(made / fw::files::kGraphRow, data / "calib.gph");
  fs::copy_file(dune, data / "calib.wk1");
  const std::map<std::string, fs::path> readable = {
      {"ImportName", data / "in.csv"},
      {"ImportExportWorkFile", data / "main.wk1"},
      {"CalibrationDataFile", data / "calib.wk1"},
      {"CalibrationScoresFile", data / "calib.gph"},
  };
  int written = 0;
  for (const fw::opt::PathRecordUse& w : fw::opt::kPathRecordUses) {
    if (w.use != fw::opt::PathUse::Writes) continue;
    const std::string engine(w.engine), key(w.key);
    SCOPED_TRACE(engine + " " + key);
    std::map<std::string, int> on;
    ASSERT_TRUE(switchOn(on, w));
    // Each file the run reads in that mode, the other settings at their defaults.
    fw::model::AnalysisOptions options;
    for (const auto& [k, v] : on) FieldByKey(options, k)->setChoice(static_cast<std::uint16_t>(v));
    std::vector<std::string> more;
    for (const fw::model::RunPath& p : fw::model::RunPaths(engine, options)) {
      if (p.use->use != fw::opt::PathUse::Reads) continue;
      const auto file = readable.find(std::string(p.use->key));
      ASSERT_NE(file, readable.end()) << "no readable file for " << p.use->key;
      more.push_back(std::string(p.use->key) + "=" + file->second.string());
    }
    const fs::path fresh = data / ("fresh-" + key);
    more.push_back(key + "=" + fresh.string());
    fwtest::TempDir work;
    const auto held = folderBytes(data.path());
    const NamesRun r = runNames(namesArgs(work.path(), data.path(), engine, on, more));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fs::is_regular_file(fresh)) << r.err;
    EXPECT_GT(fs::exists(fresh) ? fs::file_size(fresh) : 0, 0u);
    auto after = folderBytes(data.path());
    after.erase(fresh.string());
    EXPECT_EQ(after, held);
    fs::remove(fresh);
    ++written;
  }
  EXPECT_GT(written, 0);
}

// The runs the user met, each written out here and not made from the list: the distance
// matrix's spreadsheet over the matrices and the folder's files, the nine score files over the
// files PLACER reads, the import's worksheet over the file it imports or the main matrix, and a
// score file switched on with no name. Each is refused by the record's name and the file stays.
TEST(FenwixRunWrittenNames, TheRunsThatWroteOverTheUsersFilesAreRefused) {
  const fs::path dune = fwtest::sourceDir() / "engines/secondstage/tests/reference/dune.wk1";
  fwtest::TempDir work, data;
  fs::copy_file(dune, data / "main.wk1");
  fs::copy_file(dune, data / "env.wk1");
  fwtest::writeFile(data / "calib.wk1", "calibration data");
  fwtest::writeFile(data / "calib.gph", "calibration scores");
  fwtest::writeFile(data / "plots.csv", "Plot,A\r\n1,2\r\n");
  for (const char* f : {fw::files::kGraphRow, fw::files::kResult, fw::files::kOptions,
                        fw::files::kWork, fw::files::kRunLock})
    fwtest::writeFile(work / f, std::string("kept ") + f);
  const std::string main = (data / "main.wk1").string(), env = (data / "env.wk1").string();
  const std::string calibData = (data / "calib.wk1").string(),
                    calibScores = (data / "calib.gph").string();
  const std::vector<std::string> calib = {"CalibrationDataFile=" + calibData,
                                          "CalibrationScoresFile=" + calibScores};
  struct Case {
    const char* engine;
    std::vector<std::string> settings;
    std::string key, names;
  };
  std::vector<Case> cases;
  for (const std::string& f : {main, env, std::string(fw::files::kGraphRow),
                               std::string(fw::files::kResult), std::string(fw::files::kOptions),
                               std::string(fw::files::kWork), std::string(fw::files::kRunLock)}) {
    std::string upper = fw::model::FileNamePart(f);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    cases.push_back({"PAIRWISE",
                     {"WriteTo=1", "WriteSpreadsheetFile=" + f},
                     "WriteSpreadsheetFile",
                     f == main || f == env ? f : upper});
  }
  for (const char* kind : {"Graph", "Text", "Spreadsheet"}) {
    const std::string flag =
        std::string("Scores") + kind + (std::string(kind) == "Spreadsheet" ? "" : "File");
    const std::string key = std::string("Scores") + kind + "FileName";
    for (const std::string& f : {main, calibData, calibScores}) {
      std::vector<std::string> s = calib;
      s.insert(s.end(), {flag + "=1", key + "=" + f});
      cases.push_back({"PLACER", s, key, f});
    }
    std::vector<std::string> s = calib;
    s.push_back(flag + "=1");
    cases.push_back({"PLACER", s, key,
                     key + " names no file, but " + flag +
                         "=1 asks for it to be written.\nThe analysis was not run: name the "
                         "file with " +
                         key + ", or switch it off.\n"});
  }
  for (const std::string& f : {(data / "plots.csv").string(), main})
    cases.push_back({"PORTER",
                     {"ImportExportOption=1", "FileType=5",
                      "ImportName=" + (data / "plots.csv").string(), "ImportExportWorkFile=" + f},
                     "ImportExportWorkFile",
                     f});
  const auto dataBefore = folderBytes(data.path());
  const auto workBefore = folderBytes(work.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.engine) + " " + c.settings.back());
    const NamesRun r = runNames(namesArgs(work.path(), data.path(), c.engine, {}, c.settings));
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.err.find(c.key), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.names), std::string::npos) << r.err;
    // A file switched on with no name is refused by that alone, in full.
    if (c.names.ends_with("switch it off.\n")) {
      EXPECT_EQ(r.err, c.names);
    }
    EXPECT_EQ(folderBytes(data.path()), dataBefore);
    EXPECT_EQ(folderBytes(work.path()), workBefore);
  }
  // A file of nobody's is written.
  fwtest::TempDir fresh;
  const NamesRun written =
      runNames({"--start-in", fresh.path().string(), "--main", main, "--set", "WriteTo=2", "--set",
                "WriteSpreadsheetFile=" + (data / "distances.wk1").string(), "PAIRWISE"});
  EXPECT_EQ(written.code, 0) << written.err;
  EXPECT_TRUE(fs::exists(data / "distances.wk1"));
}

// The transformations that work on the rows or columns listed are refused without a list, before
// anything is written, pointing to --choose; the usage says which they are.
TEST(FenwixRunWrittenNames, ATransformationOfTheListedItemsNeedsChoose) {
  const fs::path dune = fwtest::sourceDir() / "engines/secondstage/tests/reference/dune.wk1";
  for (const int op : fw::kModifySelectionOps) {
    SCOPED_TRACE(op);
    fwtest::TempDir work;
    const NamesRun r = runNames({"--start-in", work.path().string(), "--main", dune.string(),
                                 "--set", "TransOption=" + std::to_string(op), "MODIFY"});
    EXPECT_EQ(r.code, 2);
    // A code the commands never send is refused as such, before the list is asked for.
    if (fw::opt::sends(fw::opt::valuesSent("TransOption"), op)) {
      EXPECT_EQ(r.err, "TransOption=" + std::to_string(op) +
                           " works on the rows or columns listed, and none were: name each with "
                           "--choose NAME (the columns to transform, the rows or columns to "
                           "delete).\nThe analysis was not run.\n");
    } else {
      EXPECT_NE(r.err.find("outside the values the program's commands send"), std::string::npos)
          << r.err;
    }
    EXPECT_TRUE(fs::is_empty(work.path()));
  }
  const NamesRun usage = runNames({});
  EXPECT_EQ(usage.code, 2);
  std::string ops;
  for (const int op : fw::kModifySelectionOps) {
    const std::string at = "TransOption=" + std::to_string(op);
    const std::size_t list = usage.err.find("--choose ITEM adds");
    ASSERT_NE(list, std::string::npos) << usage.err;
    EXPECT_NE(usage.err.find(op == 1 ? at : std::to_string(op), list), std::string::npos)
        << op << ": " << usage.err;
  }
  // With the list, the transformation runs: the square root of the columns chosen.
  fwtest::TempDir work;
  const NamesRun logged =
      runNames({"--start-in", work.path().string(), "--main", dune.string(), "--set",
                "TransOption=1", "--set", "PowerPValue=0.5", "--choose", "Achimill", "MODIFY"});
  EXPECT_EQ(logged.code, 0) << logged.err;
  EXPECT_NE(logged.out.find(fw::files::kTemp), std::string::npos) << logged.out;
}

// A row or column MODIFY would read twice from the list (given twice, or two names alike in the
// characters a name keeps) is refused by name before anything is written, for every
// transformation that reads the list: MODIFY itself ended such a run halfway ("Variable name in
// CHOICES.TMP doesn`t match data."). Each named once, the columns are deleted.
TEST(FenwixRunWrittenNames, AnItemListedTwiceIsRefusedByName) {
  const fs::path dune = fwtest::sourceDir() / "engines/secondstage/tests/reference/dune.wk1";
  const std::pair<std::vector<std::string>, std::string> lists[] = {
      {{"Achimill", "Agrostol", "Achimill"}, "--choose Achimill is given twice"},
      {{"Achimill", "Achimillea"},
       "--choose Achimill and --choose Achimillea are one name to MODIFY, which reads the first 8 "
       "characters of a name"}};
  for (const int op : fw::kModifySelectionOps) {
    if (!fw::opt::sends(fw::opt::valuesSent("TransOption"), op)) continue;
    for (const auto& [items, says] : lists) {
      SCOPED_TRACE(std::to_string(op) + ": " + says);
      fwtest::TempDir work;
      std::vector<std::string> args = {"--start-in", work.path().string(),
                                       "--main",     dune.string(),
                                       "--set",      "TransOption=" + std::to_string(op)};
      for (const std::string& item : items) args.insert(args.end(), {"--choose", item});
      args.push_back("MODIFY");
      const NamesRun r = runNames(args);
      EXPECT_EQ(r.code, 2);
      EXPECT_EQ(r.err, says + ": name each row or column once.\nThe analysis was not run.\n");
      EXPECT_TRUE(fs::is_empty(work.path()));
    }
  }
  fwtest::TempDir work;
  const NamesRun r = runNames({"--start-in", work.path().string(), "--main", dune.string(), "--set",
                               "TransOption=21", "--set", "RowCol=1", "--choose", "Achimill",
                               "--choose", "Agrostol", "MODIFY"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(fwtest::readFile(work / fw::files::kResult).find("Deletion of     2 columns"),
            std::string::npos);
}

// The list of files written holds the exclusion file that the run writes for the engine, beside
// the engine's own.
TEST(FenwixRunWrittenNames, TheExclusionFileIsListedAmongTheFilesWritten) {
  const fs::path samples = fwtest::sourceDir() / "samples";
  fwtest::TempDir work;
  const NamesRun r = runNames(
      {"--start-in", work.path().string(), "--main", (samples / "gradients.wk1").string(),
       "--second", (samples / "gradients_env.wk1").string(), "--set", "MRPPGroupingMatrix=1",
       "--set", "MRPPVarName=Moisture", "--exclude-groups", "100", "GRPDIFF"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find(std::string(fw::files::kGroups2) + "\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(std::string(fw::files::kResult) + "\n"), std::string::npos) << r.out;
}
