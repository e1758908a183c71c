// What the engines really open through the path records of their options, watched from outside:
// each engine is run by fenwix-run under strace in each of the modes that change the files it
// touches, every path record of the options layout naming a file of its own, and the files it
// opens for reading and writing are compared with the list of path records' uses
// (fenwix/options/path_records.h). The cases come from the options layout and the engines' list,
// never from that list, so that a use missing from it, or given the other way, or in another
// mode, fails here.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string_view>
#include <tuple>

#include "fenwix/model/run_names.h"
#include "fenwix/model/settings.h"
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
      for (const std::string& key : pathRecords())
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
// the mode reads, the main matrix where the samples' is not the one, other arguments, and the
// refusal the run ends with where the engine refuses the mode.
struct Mode {
  std::string engine;
  std::vector<std::string> settings;
  std::map<std::string, fs::path> holds;
  fs::path main;
  std::vector<std::string> more;
  std::string refusal;
  std::string name() const {
    std::string n = engine;
    for (const std::string& s : settings) n += " " + s;
    return n;
  }
};

// The file a record's sentinel holds unless a mode says otherwise: what that record names in
// the program (a worksheet, a species file, a score file, compact data).
fs::path heldByDefault(const std::string& key) {
  const Fixtures& f = fixtures();
  if (key == "SpeciesFile") return f.species;
  if (key == "CalibrationScoresFile" || key == "NMSRandomFile") return f.scores;
  if (key == "ImportName") return f.exported.at(1);
  return f.main;
}

struct ModeRun {
  int code = -1;
  std::string output;
  Watched watched;
  std::set<Use> listed;
};

// Runs a mode under strace: every path record names its sentinel, a file of its own beside the
// matrices. Beside the uses seen, the uses the list gives for the engines the run loaded, with
// the options as the tool writes them, but for the records that name no sentinel.
ModeRun runMode(const Mode& m) {
  ModeRun r;
  fwtest::TempDir work, data, logs;
  std::vector<std::string> args = {
      "--program-dir", fwtest::programDir().string(),
      "--start-in",    work.path().string(),
      "--main",        (m.main.empty() ? fixtures().main : m.main).string(),
      "--second",      fixtures().second.string()};
  // ExecutablePath among them, which the tool sets to the program folder itself.
  for (const std::string& key : pathRecords()) {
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
  // LeakSanitizer stops the process's threads with ptrace, which strace holds already.
  r.code = spawn(traced, logs / "output", {"ASAN_OPTIONS=detect_leaks=0"});
  r.output = fwtest::readFile(logs / "output");
  r.watched = watch(fwtest::readFile(logs / "trace"), fwtest::programDir());
  for (const std::string& engine : r.watched.engines)
    for (const fw::model::RunPath& p : fw::model::RunPaths(engine, options))
      if (!unnamed.contains(std::string(p.use->key)))
        r.listed.insert({engine, std::string(p.use->key), p.use->use});
  return r;
}

// The differences between the uses seen and the uses listed, one line each.
std::string differences(const ModeRun& r) {
  std::string says;
  for (const Use& u : r.watched.uses)
    if (!r.listed.contains(u)) says += "  seen, not listed: " + said(u) + "\n";
  for (const Use& u : r.listed)
    if (!r.watched.uses.contains(u)) says += "  listed, not seen: " + said(u) + "\n";
  return says;
}

// A choice that switches what an engine touches: every value from `lo` to `hi` but those the
// engine refuses (`refused`, codes it does not know).
struct Switch {
  std::string key;
  int lo, hi;
  std::vector<int> refused = {};
};

// The modes of an engine: every combination of the group's switches' values, on top of the
// group's own settings. Beyond the values of a switch that its groups take together (and the
// values of it that a group's settings give), the engine or the tool refuses the run, except
// for a switch `open` at the top: a group of radio buttons whose any other value stands for
// the last.
struct Group {
  std::string engine;
  std::vector<std::string> settings;
  std::vector<Switch> switches;
  std::vector<std::string> more = {};
  std::string main = {};     // "proportions": the second matrix as proportions
  std::string refusal = {};  // what every run of the group ends with
  bool open = false;
  // Check boxes that each switch a file of their own: each alone, none and all, in place of
  // every combination.
  bool eachAlone = false;
};

const std::vector<Group>& groups() {
  static const std::vector<Group> g = {
      {"SCALER", {}, {{"Coordinates", 0, 1}}},
      {"PLACER",
       {},
       {{"ScoresGraphFile", 0, 1}, {"ScoresTextFile", 0, 1}, {"ScoresSpreadsheet", 0, 1}},
       {},
       {},
       {},
       true,
       true},
      {"PRINAX", {}, {}},
      {"DIRGRAD", {}, {}},
      {"POLAR", {}, {}},
      {"PORTER", {"DCARA=0"}, {{"ImportExportOption", 1, 2}, {"FileType", 0, 5}}},
      // The export before a second stage writes the file that ExportName names, and the second
      // stage reads DECO.FIL, which the commands name with it: with another file the second
      // stage finds none; with none named, the tool names DECO.FIL and both stages run.
      {"PORTER", {}, {{"DCARA", 1, 3}}, {}, {}, "Error opening DECO.FIL"},
      {"PORTER", {"ExportName="}, {{"DCARA", 1, 3}}},
      // The transformations of the columns chosen take proportions; the others the samples.
      {"MODIFY", {"RowCol=1"}, {{"TransOption", 1, 4}}, {"--choose", "Elev"}, "proportions"},
      {"MODIFY", {"RowCol=1"}, {{"TransOption", 5, 24, {5, 9, 17, 23}}}, {"--choose", "Carexaqu"}},
      {"MODIFY", {"TransOption=24"}, {{"ModifyOption", 0, 2}}},
      {"LINKAGE", {}, {}},
      {"ACCUM", {}, {}},
      {"DENSITY", {"DistributionVariable=Poapratn"}, {}},
      {"NESTEDNESS", {}, {}},
      {"RANKABUN", {}, {}},
      {"GRPDIFF", {"MRPPGroupingMatrix=1", "MRPPVarName=Moisture"}, {}},
      {"BLOCKED", {"MRPPGroupingMatrix=1", "MRPPVarName=Moisture", "BMRPPVarName=Elev"}, {}},
      {"PERMANOVA", {"PerMANOVAFactor1=Moisture"}, {}},
      {"MATCORR", {}, {}},
      {"FIDELITY", {"MRPPGroupingMatrix=1", "MRPPVarName=Moisture"}, {}},
      {"MARGINS", {}, {}},
      {"DIGEST", {}, {{"SummaryType", 1, 2}}},
      {"JUMBLE", {}, {}},
      {"PAIRWISE", {}, {{"WriteTo", 0, 2}, {"SpreadsheetFileType", 0, 1}}, {}, {}, {}, true},
      {"PRODUCT", {}, {}},
      {"ROSTER", {}, {}},
  };
  return g;
}

std::vector<Mode> modesOf(const Group& g) {
  const fs::path main = g.main == "proportions" ? fixtures().proportions : fs::path();
  std::vector<Mode> modes = {{g.engine, g.settings, {}, main, g.more, g.refusal}};
  if (g.eachAlone) {
    const Mode none = modes.front();
    modes.clear();
    for (int on = -1; on <= static_cast<int>(g.switches.size()); ++on) {
      Mode m = none;
      for (int k = 0; k < static_cast<int>(g.switches.size()); ++k) {
        const Switch& s = g.switches[static_cast<std::size_t>(k)];
        const bool high = on == k || on == static_cast<int>(g.switches.size());
        m.settings.push_back(s.key + "=" + std::to_string(high ? s.hi : s.lo));
      }
      modes.push_back(m);
    }
    return modes;
  }
  for (const Switch& s : g.switches) {
    std::vector<Mode> next;
    for (const Mode& m : modes)
      for (int v = s.lo; v <= s.hi; ++v) {
        if (std::find(s.refused.begin(), s.refused.end(), v) != s.refused.end()) continue;
        Mode with = m;
        with.settings.push_back(s.key + "=" + std::to_string(v));
        next.push_back(with);
      }
    modes = next;
  }
  // An import reads a file of the type it is asked for: the matrix exported in that type (the
  // add-in's exchange is the comma-delimited form). The compact form is imported by DIGEST:
  // PORTER refuses it.
  for (Mode& m : modes) {
    const bool import =
        std::find(m.settings.begin(), m.settings.end(), "ImportExportOption=1") != m.settings.end();
    for (const std::string& s : m.settings)
      if (import && s.starts_with("FileType=")) {
        const int type = std::stoi(s.substr(9));
        m.holds["ImportName"] = fixtures().exported.at(type == 5 ? 4 : type);
        if (type == 1) m.refusal = "Program flow should never come here";
      }
  }
  return modes;
}

// The engines that the groups run, each once, in the groups' order.
std::vector<std::string> groupedEngines() {
  std::vector<std::string> names;
  for (const Group& g : groups())
    if (std::find(names.begin(), names.end(), g.engine) == names.end()) names.push_back(g.engine);
  return names;
}

// The engines that run only after another engine, in that engine's modes.
const std::map<std::string, std::vector<std::string>>& runAfter() {
  static const std::map<std::string, std::vector<std::string>> after = {
      {"PORTER", {"DETREND", "DIVISIVE"}}};
  return after;
}

void expectTheListedUses(const std::string& engine) {
  ASSERT_EQ(fixtures().fault, "");
  std::set<std::string> loaded;
  for (const Group& g : groups()) {
    if (g.engine != engine) continue;
    for (const Mode& m : modesOf(g)) {
      SCOPED_TRACE(m.name());
      const ModeRun r = runMode(m);
      ASSERT_FALSE(r.watched.engines.empty()) << "no engine ran: " << r.output;
      if (r.code == 0) loaded.insert(r.watched.engines.begin(), r.watched.engines.end());
      EXPECT_EQ(differences(r), "") << r.output;
      if (m.refusal.empty()) {
        EXPECT_EQ(r.code, 0) << r.output;
      } else {
        EXPECT_EQ(r.code, 1) << r.output;
        EXPECT_NE(r.output.find(m.refusal), std::string::npos) << r.output;
      }
    }
  }
  EXPECT_TRUE(loaded.contains(engine));
  if (runAfter().contains(engine)) {
    for (const std::string& next : runAfter().at(engine))
      EXPECT_TRUE(loaded.contains(next)) << next << " never ran after " << engine;
  }
}

}  // namespace

// Every engine of the list has its modes here (the second stages run after PORTER's export
// before them), and strace is there to watch them.
TEST(FenwixRunOpenedFiles, EveryEngineHasItsModes) {
  std::set<std::string> grouped;
  for (const Group& g : groups()) grouped.insert(g.engine);
  for (const auto& [first, next] : runAfter()) grouped.insert(next.begin(), next.end());
  for (const std::string& e : listedEngines()) EXPECT_TRUE(grouped.contains(e)) << e;
  EXPECT_EQ(grouped.size(), listedEngines().size());
  // Every option that the list says switches a use of an engine on is varied in its modes.
  for (const fw::opt::PathRecordUse& u : fw::opt::kPathRecordUses)
    for (const fw::opt::PathWhen* w : {&u.when, &u.also}) {
      if (w->key.empty()) continue;
      bool varied = false;
      for (const Group& g : groups())
        if (g.engine == u.engine)
          for (const Switch& s : g.switches) varied = varied || s.key == w->key;
      EXPECT_TRUE(varied) << u.engine << " " << u.key << ": " << w->key;
    }
  fwtest::TempDir d;
  EXPECT_EQ(spawn({"strace", "-V"}, d / "out"), 0) << "strace is missing";
}

// The values of each switch are every value the engine takes: the codes it does not know among
// them and the values on either side are refused.
TEST(FenwixRunOpenedFiles, EverySwitchHasEveryValueTheEngineTakes) {
  ASSERT_EQ(fixtures().fault, "");
  std::map<std::pair<std::string, std::string>, std::set<int>> taken;
  for (const Group& g : groups())
    for (const Switch& s : g.switches)
      for (int v = s.lo; v <= s.hi; ++v)
        if (std::find(s.refused.begin(), s.refused.end(), v) == s.refused.end())
          taken[{g.engine, s.key}].insert(v);
  for (const Group& g : groups())
    for (const std::string& s : g.settings) {
      const std::string key = s.substr(0, s.find('='));
      if (taken.contains({g.engine, key}))
        taken[{g.engine, key}].insert(std::stoi(s.substr(s.find('=') + 1)));
    }
  std::set<std::tuple<std::string, std::string, int>> checked;
  for (const Group& g : groups())
    for (const Switch& s : g.switches) {
      const std::set<int>& values = taken[{g.engine, s.key}];
      std::vector<int> outside = s.refused;
      if (*values.begin() > 0 && *values.begin() == s.lo) outside.push_back(s.lo - 1);
      if (!g.open && *values.rbegin() == s.hi) outside.push_back(s.hi + 1);
      for (const int beyond : outside) {
        if (!checked.insert({g.engine, s.key, beyond}).second) continue;
        Mode m{g.engine, g.settings, {}, {}, g.more, {}};
        if (g.main == "proportions") m.main = fixtures().proportions;
        for (const Switch& other : g.switches)
          if (&other != &s) m.settings.push_back(other.key + "=" + std::to_string(other.lo));
        m.settings.push_back(s.key + "=" + std::to_string(beyond));
        SCOPED_TRACE(m.name());
        fwtest::TempDir work;
        std::vector<std::string> args = {
            "--start-in", work.path().string(),
            "--main",     (m.main.empty() ? fixtures().main : m.main).string(),
            "--second",   fixtures().second.string()};
        for (const std::string& set : m.settings) args.insert(args.end(), {"--set", set});
        args.insert(args.end(), m.more.begin(), m.more.end());
        args.push_back(m.engine);
        EXPECT_NE(runQuietly(args), "");
      }
    }
  EXPECT_FALSE(checked.empty());
}

// Each engine in each of its modes opens, through its path records, what the list says and
// nothing else.
class FenwixRunOpenedFilesOf : public ::testing::TestWithParam<std::string> {};

TEST_P(FenwixRunOpenedFilesOf, TheFilesOpenedAreTheListedUses) { expectTheListedUses(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Engines, FenwixRunOpenedFilesOf, ::testing::ValuesIn(groupedEngines()));
