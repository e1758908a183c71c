// What the engines really open through the path records of their options, watched from outside:
// each engine is run by fenwix-run under strace, every record an engine may take a file name from
// (a path, and every free text of 80 characters) naming a file of its own, and the files it opens
// for reading and writing are compared with the list of path records' uses
// (fenwix/options/path_records.h). The modes come from the tables the tool and the dialogs hold
// runs to, never from that list: every run the commands make of the engine
// (fenwix/options/command_runs.h), each option of it varied against the run's first values, and
// every choice the engine reads (fenwix/options/choices.h), varied one value at a time against
// the defaults unless declared to change no file (those, and the choices of an engine that uses
// no path record, all at once). A use missing from the list, given the other way or in another
// mode, a switch missing from it, and a record that names a file but is not read as a path all
// fail here, by name.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <map>
#include <set>
#include <sstream>
#include <string_view>
#include <tuple>

#include "fenwix/formats/selection_users.h"
#include "fenwix/model/run_names.h"
#include "fenwix/model/settings.h"
#include "fenwix/options/choices.h"
#include "fenwix/options/command_runs.h"
#include "fenwix/options/layout.h"
#include "fenwix/options/path_records.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"
#include "runtool.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

using fw::opt::PathUse;

// Every engine of the program, from its list.
const std::vector<std::string>& listedEngines() {
  static const std::vector<std::string> names = {
#define FW_ENGINE(name, family, table, reader, output, memory, analysis) #name,
#include "fenwix/formats/engines.def"
#undef FW_ENGINE
  };
  return names;
}

// Every record of the options file that an engine reads as a path.
const std::vector<std::string>& pathRecords() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> k;
    for (const fw::opt::Record& r : fw::opt::kLayout)
      if (r.read == fw::opt::Read::Path) k.emplace_back(r.key);
    return k;
  }();
  return keys;
}

// Every record an engine could take a file name from: the paths and the free texts of 80
// characters. A text record that names a file an engine opens is a path record read as
// something else: its sentinel is seen, and no use lists it.
const std::vector<std::string>& nameRecords() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> k;
    for (const fw::opt::Record& r : fw::opt::kLayout)
      if (r.read == fw::opt::Read::Path || r.read == fw::opt::Read::A80) k.emplace_back(r.key);
    return k;
  }();
  return keys;
}

bool isPathRecord(const std::string& key) {
  return std::find(pathRecords().begin(), pathRecords().end(), key) != pathRecords().end();
}

// One use of a path record by an engine, as the list states it or as a run shows it.
struct Use {
  std::string engine, key;
  PathUse use;
  auto operator<=>(const Use&) const = default;
};

std::string said(const Use& u) {
  return u.engine + (u.use == PathUse::Reads ? " reads " : " writes ") + u.key;
}

std::string sentinelName(const std::string& key) { return "sentinel-" + key; }

// The process that a command line starts: its exit code.
int spawn(const std::vector<std::string>& args, const fs::path& output,
          const std::vector<std::string>& env = {}) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> vars;
  for (char** e = environ; *e; ++e) vars.emplace_back(*e);
  for (const std::string& add : env) {
    const std::string name = add.substr(0, add.find('=') + 1);
    std::erase_if(vars, [&](const std::string& v) { return v.starts_with(name); });
    vars.push_back(add);
  }
  std::vector<char*> envp;
  for (std::string& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t acts;
  posix_spawn_file_actions_init(&acts);
  posix_spawn_file_actions_addopen(&acts, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&acts, 1, 2);
  pid_t pid = 0;
  const int rc = ::posix_spawnp(&pid, argv[0], &acts, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&acts);
  if (rc != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The quoted strings of a line of strace's output, in order.
std::vector<std::string> quotedStrings(std::string_view line) {
  std::vector<std::string> out;
  for (std::size_t at = line.find('"'); at != std::string_view::npos;) {
    std::string s;
    std::size_t k = at + 1;
    for (; k < line.size() && line[k] != '"'; ++k) {
      if (line[k] == '\\' && k + 1 < line.size()) ++k;
      s += line[k];
    }
    out.push_back(s);
    at = k < line.size() ? line.find('"', k + 1) : std::string_view::npos;
  }
  return out;
}

// The system calls of strace's file class that change the file a path names, besides the opens
// for writing: each path they take is written.
bool changesItsFiles(std::string_view call) {
  static const std::set<std::string_view> calls = {
      "rename",    "renameat",  "renameat2", "link",     "linkat",   "symlink",   "symlinkat",
      "unlink",    "unlinkat",  "rmdir",     "truncate", "creat",    "chmod",     "fchmodat",
      "chown",     "lchown",    "fchownat",  "utime",    "utimes",   "mkdir",     "mkdirat",
      "utimensat", "futimesat", "mknod",     "mknodat",  "setxattr", "lsetxattr", "removexattr"};
  return calls.contains(call);
}

// What a run did to the path records' files, engine by engine: the engine whose library was
// loaded last is the one that opens. What the tool itself opens of them is put down to "the
// tool".
struct Watched {
  std::set<Use> uses;
  std::vector<std::string> engines;  // loaded, in order
};

Watched watch(const std::string& log, const fs::path& programDir) {
  Watched w;
  std::string engine = "the tool";
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    // "1234 openat(AT_FDCWD, "/x/y", O_RDONLY|O_CLOEXEC) = 3"; a call resumed repeats nothing.
    const std::size_t open = line.find('(');
    if (open == std::string::npos || line.find("resumed>") != std::string::npos) continue;
    std::size_t from = line.find_last_of(' ', open);
    from = from == std::string::npos ? 0 : from + 1;
    const std::string call = line.substr(from, open - from);
    const std::vector<std::string> paths = quotedStrings(line);
    if (paths.empty()) continue;
    const bool opens = call == "open" || call == "openat" || call == "openat2";
    if (opens) {
      const fs::path p(paths[0]);
      if (p.parent_path() == programDir && p.extension() == ".so") {
        const std::string name = p.stem().string();
        if (std::find(listedEngines().begin(), listedEngines().end(), name) !=
            listedEngines().end()) {
          engine = name;
          if (w.engines.empty() || w.engines.back() != name) w.engines.push_back(name);
        }
      }
    }
    if (!opens && !changesItsFiles(call)) continue;
    const std::string_view rest(line.c_str() + open);
    const bool writes = !opens || rest.find("O_WRONLY") != std::string_view::npos ||
                        rest.find("O_RDWR") != std::string_view::npos ||
                        rest.find("O_CREAT") != std::string_view::npos ||
                        rest.find("O_TRUNC") != std::string_view::npos;
    if (opens && !writes &&
        (rest.find("O_PATH") != std::string_view::npos ||
         rest.find("O_DIRECTORY") != std::string_view::npos))
      continue;
    for (const std::string& path : opens ? std::vector<std::string>{paths[0]} : paths)
      for (const std::string& key : nameRecords())
        if (fs::path(path).filename() == sentinelName(key))
          w.uses.insert({engine, key, writes ? PathUse::Writes : PathUse::Reads});
  }
  return w;
}

// The files the runs read, made once by the engines themselves from the sample matrices: the
// scores of an NMS run, a species file for the samples' species, the matrix exported in each
// file type (settings values of FileType; the compact one is what DIGEST reads) and the second
// matrix as proportions of each column's largest value (what the logarithm and the arcsines
// take).
struct Fixtures {
  fwtest::TempDir dir;
  fs::path main, second, scores, species, proportions;
  std::map<int, fs::path> exported;
  std::string fault;  // why they could not be made
};

// A run of fenwix-run in this process: empty when it succeeds, else what it said.
std::string runQuietly(std::vector<std::string> args) {
  std::ostringstream out, err;
  args.insert(args.begin(), {"--program-dir", fwtest::programDir().string()});
  fwtest::ChangeDir keep(fs::current_path());
  const int code = fw::tools::runTool(args, out, err);
  return code == 0 ? std::string() : "exit " + std::to_string(code) + ": " + err.str();
}

void make(Fixtures& x) {
  x.main = fwtest::sourceDir() / "samples/gradients.wk1";
  x.second = fwtest::sourceDir() / "samples/gradients_env.wk1";
  x.species = x.dir / "species.txt";
  const char* names[] = {"Carexaqu", "Typhalat", "Juncueff", "Salixbeb", "Poapratn", "Festrubr",
                         "Achilmil", "Artemfri", "Boutegra", "Pinuspon", "Vacciniu", "Dryasoct"};
  std::string species;
  for (int k = 0; k < 12; ++k) {
    std::string line = std::to_string(k + 1);
    line.insert(0, 4 - line.size(), ' ');
    species += line + " " + names[k] + " " + names[k] + "\r\n";
  }
  fwtest::writeFile(x.species, species);
  fwtest::TempDir work;
  x.fault = runQuietly({"--start-in", work.path().string(), "--main", x.main.string(), "SCALER"});
  if (!x.fault.empty()) return;
  x.scores = x.dir / "scores.gph";
  fs::copy_file(work / fw::files::kGraphRow, x.scores);
  for (int type = 0; type <= 5; ++type) {
    const fs::path file = x.dir / ("export-" + std::to_string(type));
    x.fault = runQuietly({"--start-in", work.path().string(), "--main", x.main.string(), "--set",
                          "ImportExportOption=2", "--set", "FileType=" + std::to_string(type),
                          "--set", "SpeciesFile=" + x.species.string(), "--set",
                          "ExportName=" + file.string(), "PORTER"});
    if (!x.fault.empty()) return;
    x.exported[type] = file;
  }
  x.fault = runQuietly({"--start-in", work.path().string(), "--main", x.second.string(), "--set",
                        "TransOption=8", "--set", "RowCol=1", "MODIFY"});
  if (!x.fault.empty()) return;
  x.proportions = x.dir / "proportions.wk1";
  fs::copy_file(work / fw::files::kTemp, x.proportions);
}

const Fixtures& fixtures() {
  static Fixtures f;
  static const bool made = (make(f), true);
  (void)made;
  return f;
}

// A mode of an engine: the settings that switch it on ("Key=Value"; a path record given empty
// names no file of its own), the file a record's sentinel holds where the default is not what
// the mode reads, the main matrix where the samples' is not the one, and other arguments. A base
// mode (the first values of a command run) must run whole; a mode that varies a choice may be
// refused by its engine, and then only what it opened is held to the list.
struct Mode {
  std::string engine;
  std::vector<std::string> settings;
  std::map<std::string, fs::path> holds = {};
  fs::path main = {};
  std::vector<std::string> more = {};
  bool base = true;
  std::string name() const {
    std::string n = engine;
    for (const std::string& s : settings) n += " " + s;
    for (const std::string& a : more) n += " " + a;
    return n;
  }
  bool sets(const std::string& keyValue) const {
    return std::find(settings.begin(), settings.end(), keyValue) != settings.end();
  }
  void set(const std::string& key, int value) {
    std::erase_if(settings, [&](const std::string& s) { return s.starts_with(key + "="); });
    settings.push_back(key + "=" + std::to_string(value));
  }
};

// The file a record's sentinel holds unless a mode says otherwise: what that record names in
// the program (a worksheet, a species file, a score file, compact data).
fs::path heldByDefault(const std::string& key) {
  const Fixtures& f = fixtures();
  if (key == "SpeciesFile") return f.species;
  if (key == "CalibrationScoresFile" || key == "NMSRandomFile") return f.scores;
  if (key == "ImportName") return f.exported.at(fw::opt::kCompactFileType);
  return f.main;
}

struct ModeRun {
  int code = -1;
  std::string output;
  Watched watched;
  std::set<Use> listed;
};

// Runs a mode under strace: every path record names its sentinel, a file of its own beside the
// matrices, and every free text names a sentinel of its own in the working folder. Beside the
// uses seen, the uses the list gives for the engines the run loaded, with the options as the tool
// writes them, but for the records that name no sentinel.
ModeRun runMode(const Mode& m) {
  ModeRun r;
  fwtest::TempDir work, data, logs;
  std::vector<std::string> args = {
      "--program-dir", fwtest::programDir().string(),
      "--start-in",    work.path().string(),
      "--main",        (m.main.empty() ? fixtures().main : m.main).string(),
      "--second",      fixtures().second.string()};
  // ExecutablePath among them, which the tool sets to the program folder itself.
  for (const std::string& key : nameRecords()) {
    if (!isPathRecord(key)) {
      args.insert(args.end(), {"--set", key + "=" + sentinelName(key)});
      continue;
    }
    const fs::path sentinel = data / sentinelName(key);
    const auto held = m.holds.find(key);
    fs::copy_file(held == m.holds.end() ? heldByDefault(key) : held->second, sentinel);
    args.insert(args.end(), {"--set", key + "=" + sentinel.string()});
  }
  std::set<std::string> unnamed;
  for (const std::string& s : m.settings) {
    args.insert(args.end(), {"--set", s});
    if (s.ends_with('=')) unnamed.insert(s.substr(0, s.size() - 1));
  }
  args.insert(args.end(), m.more.begin(), m.more.end());
  args.push_back(m.engine);

  fw::model::AnalysisOptions options;
  std::ostringstream refused;
  if (fw::tools::commandOptions(args, options, refused) != 0) {
    r.output = refused.str();
    return r;
  }
  std::vector<std::string> traced = {"strace",
                                     "-f",
                                     "--seccomp-bpf",
                                     "-qq",
                                     "-s",
                                     "4096",
                                     "-e",
                                     "trace=%file",
                                     "-o",
                                     (logs / "trace").string(),
                                     (fwtest::programDir() / "fenwix-run").string()};
  traced.insert(traced.end(), args.begin(), args.end());
  // LeakSanitizer stops the process's threads with ptrace, which strace holds already. The
  // engines compute on one thread: what a run opens does not hang on their number, and strace
  // follows every thread an engine starts (hundreds in an NMS run) at a cost.
  r.code = spawn(traced, logs / "output", {"ASAN_OPTIONS=detect_leaks=0", "FW_THREADS=1"});
  r.output = fwtest::readFile(logs / "output");
  r.watched = watch(fwtest::readFile(logs / "trace"), fwtest::programDir());
  for (const std::string& engine : r.watched.engines)
    for (const fw::model::RunPath& p : fw::model::RunPaths(engine, options))
      if (!unnamed.contains(std::string(p.use->key)))
        r.listed.insert({engine, std::string(p.use->key), p.use->use});
  return r;
}

// The differences between the uses seen and the uses listed, one line each; of a run its engine
// refused, only the uses it made that the list does not give.
std::string differences(const ModeRun& r, bool whole) {
  std::string says;
  for (const Use& u : r.watched.uses) {
    if (r.listed.contains(u)) continue;
    says += "  seen, not listed: " + said(u) + "\n";
    if (!isPathRecord(u.key))
      says += "  " + u.key + " names a file that " + u.engine +
              (u.use == PathUse::Reads ? " reads" : " writes") +
              ", but records.def does not read it as a path\n";
  }
  if (whole)
    for (const Use& u : r.listed)
      if (!r.watched.uses.contains(u)) says += "  listed, not seen: " + said(u) + "\n";
  return says;
}

// What an engine needs to run at all in the test's folder, which no mode varies: the variables
// its setup names, and the groups or transformations' names and matrices.
void arrange(Mode& m) {
  const auto add = [&m](std::initializer_list<std::string> settings) {
    for (const std::string& s : settings)
      if (std::find(m.settings.begin(), m.settings.end(), s) == m.settings.end())
        m.settings.insert(m.settings.begin(), s);
  };
  // One real run and one randomized, a few iterations each: what an NMS run opens does not hang
  // on how many it makes.
  if (m.engine == "SCALER") add({"NMSRealRuns=1", "MaxIterations=20", "NmsRandomizationRuns=1"});
  if (m.engine == "DENSITY")
    add({m.sets("ModifyOption=1") ? "DistributionVariable=Elev" : "DistributionVariable=Poapratn"});
  if (m.engine == "PERMANOVA") add({"PerMANOVAFactor1=Moisture"});
  if (m.engine == "GRPDIFF" || m.engine == "BLOCKED" || m.engine == "FIDELITY")
    add({"MRPPGroupingMatrix=1", "MRPPVarName=Moisture"});
  if (m.engine == "BLOCKED") add({"BMRPPVarName=Elev"});
  // The groups left out, asked for by the choice, are named as the Exclude Groups dialog names
  // them.
  if (m.sets("MRPPExclude=1")) m.more = {"--exclude-groups", "100"};
  // The export before a second stage writes DECO.FIL, which the second stage reads: ExportName
  // names no file of its own there, and the tool names DECO.FIL.
  const bool secondStage =
      m.engine == "PORTER" && std::any_of(m.settings.begin(), m.settings.end(), [](const auto& s) {
        return s.starts_with("DCARA=") && s != "DCARA=0";
      });
  if (secondStage) add({"ExportName="});
  // An import reads a file of the type it is asked for: the matrix exported in that type (the
  // add-in's exchange is the comma-delimited form).
  if (m.engine == "PORTER" && m.sets("ImportExportOption=1"))
    for (const std::string& s : m.settings)
      if (s.starts_with("FileType=")) {
        const int type = std::stoi(s.substr(9));
        m.holds["ImportName"] =
            fixtures().exported.at(type == fw::opt::kAddInCsvFileType ? 4 : type);
      }
  // The transformations of the columns chosen take proportions and a column of them; the
  // deletions and the constant the samples and a species.
  if (m.engine == "MODIFY") {
    add({"RowCol=1"});
    int op = 0;
    for (const std::string& s : m.settings)
      if (s.starts_with("TransOption=")) op = std::stoi(s.substr(12));
    if (op >= 1 && op <= 4) {
      m.main = fixtures().proportions;
      m.more = {"--choose", "Elev"};
    } else if (fw::ModifyReadsSelection(op)) {
      m.more = {"--choose", "Carexaqu"};
    }
  }
}

// The value of a choice record as the defaults hold it.
int defaultValue(int record) {
  fw::model::AnalysisOptions defaults;
  const auto field = fw::model::FieldByRecord(defaults, record);
  return field ? field->choice() : 0;
}

// The key to set a record by ("SpeciesList" occurs twice: its number).
std::string keyOf(int record) {
  const fw::opt::Record* r = fw::opt::recordByNumber(record);
  return fw::opt::isDuplicateKey(r->key) ? std::to_string(record) : std::string(r->key);
}

// Whether an engine's runs use any path record at all, by the list.
bool usesPaths(const std::string& engine) {
  for (const fw::opt::PathRecordUse& u : fw::opt::kPathRecordUses)
    if (u.engine == engine) return true;
  return false;
}

// The base modes of an engine: the first values of each run the commands make of it, and each
// other value of each of its options alone (none for an engine without command runs).
std::vector<Mode> baseModes(const std::string& engine) {
  std::vector<Mode> modes;
  for (const fw::opt::CommandRun& run : fw::opt::kCommandRuns) {
    if (run.engine != engine) continue;
    Mode first{engine, {}};
    for (const fw::opt::SentOption& o : run.options)
      if (!o.key.empty()) first.set(std::string(o.key), std::countr_zero(o.values));
    modes.push_back(first);
    for (const fw::opt::SentOption& o : run.options)
      for (int v = std::countr_zero(o.values) + 1; v < fw::opt::kSentValueLimit; ++v)
        if (fw::opt::sends(o.values, v)) {
          Mode other = first;
          other.set(std::string(o.key), v);
          modes.push_back(other);
        }
  }
  if (modes.empty()) modes.push_back({engine, {}});
  return modes;
}

// Every mode of an engine: its base modes; on the first of them each choice it reads varied one
// value at a time (where its runs use path records and the choice is not declared to change no
// file); and one mode with every other choice it reads at its last value.
std::vector<Mode> modesOf(const std::string& engine) {
  std::vector<Mode> modes = baseModes(engine);
  for (Mode& m : modes) arrange(m);
  const Mode first = modes.front();
  Mode allAtOnce = first;
  allAtOnce.base = false;
  for (const fw::opt::Choice& c : fw::opt::kChoices) {
    if (!fw::opt::readBy(c, engine)) continue;
    const std::string key = keyOf(c.record);
    // A choice the engine's needs or its run settle is not varied.
    if (std::any_of(first.settings.begin(), first.settings.end(),
                    [&](const std::string& s) { return s.starts_with(key + "="); }))
      continue;
    if (usesPaths(engine) && !fw::opt::opensNoOtherFile(c)) {
      for (int k = 0; k < c.count; ++k) {
        const int v = c.first + k * c.step;
        if (v == defaultValue(c.record)) continue;
        Mode m = first;
        m.base = false;
        m.set(key, v);
        arrange(m);
        modes.push_back(m);
      }
    } else {
      const int last = c.first + (c.count - 1) * c.step;
      allAtOnce.set(key, last == defaultValue(c.record) ? c.first : last);
    }
  }
  if (allAtOnce.settings != first.settings) {
    arrange(allAtOnce);
    modes.push_back(allAtOnce);
  }
  return modes;
}

// The engines that run only after another engine, in that engine's modes.
const std::map<std::string, std::vector<std::string>>& runAfter() {
  static const std::map<std::string, std::vector<std::string>> after = {
      {"PORTER", {"DETREND", "DIVISIVE"}}};
  return after;
}

// The engines run on their own: all but those that run only after another.
std::vector<std::string> runEngines() {
  std::vector<std::string> names;
  for (const std::string& e : listedEngines()) {
    bool after = false;
    for (const auto& [first, next] : runAfter())
      after = after || std::find(next.begin(), next.end(), e) != next.end();
    if (!after) names.push_back(e);
  }
  return names;
}

void expectTheListedUses(const std::string& engine) {
  ASSERT_EQ(fixtures().fault, "");
  std::set<std::string> loaded;
  for (const Mode& m : modesOf(engine)) {
    SCOPED_TRACE(m.name());
    const ModeRun r = runMode(m);
    ASSERT_FALSE(r.watched.engines.empty()) << "no engine ran: " << r.output;
    if (r.code == 0) loaded.insert(r.watched.engines.begin(), r.watched.engines.end());
    EXPECT_EQ(differences(r, r.code == 0), "") << r.output;
    if (m.base) {
      EXPECT_EQ(r.code, 0) << r.output;
    }
  }
  EXPECT_TRUE(loaded.contains(engine));
  if (runAfter().contains(engine)) {
    for (const std::string& next : runAfter().at(engine))
      EXPECT_TRUE(loaded.contains(next)) << next << " never ran after " << engine;
  }
}

}  // namespace

// Every engine of the list runs here (the second stages after PORTER's export before them), and
// every option that the list of uses says switches a use of an engine on is one its modes vary:
// an option of its command runs, or a choice it reads that is not declared to change no file.
// strace is there to watch them.
TEST(FenwixRunOpenedFiles, EveryEngineAndEverySwitchOfTheListIsRun) {
  const std::vector<std::string> engines = runEngines();
  std::set<std::string> run(engines.begin(), engines.end());
  for (const auto& [first, next] : runAfter()) run.insert(next.begin(), next.end());
  EXPECT_EQ(run, std::set<std::string>(listedEngines().begin(), listedEngines().end()));
  for (const fw::opt::PathRecordUse& u : fw::opt::kPathRecordUses)
    for (const fw::opt::PathWhen* w : {&u.when, &u.also}) {
      if (w->key.empty()) continue;
      bool varied = false;
      for (const fw::opt::CommandRun& r : fw::opt::kCommandRuns)
        varied = varied || (r.engine == u.engine && fw::opt::namesOption(r, w->key));
      if (const fw::opt::Choice* c = fw::opt::choiceOfRecord(fw::opt::recordByKey(w->key)->record))
        varied = varied || (fw::opt::readBy(*c, u.engine) && !fw::opt::opensNoOtherFile(*c));
      EXPECT_TRUE(varied) << u.engine << " " << u.key << ": " << w->key;
    }
  fwtest::TempDir d;
  EXPECT_EQ(spawn({"strace", "-V"}, d / "out"), 0) << "strace is missing";
}

// Each engine in each of its modes opens, through its path records, what the list says and
// nothing else.
class FenwixRunOpenedFilesOf : public ::testing::TestWithParam<std::string> {};

TEST_P(FenwixRunOpenedFilesOf, TheFilesOpenedAreTheListedUses) { expectTheListedUses(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Engines, FenwixRunOpenedFilesOf, ::testing::ValuesIn(runEngines()));
