// The shipped programs obey no test switch. The test switches (the engines' clock, the fault hook,
// the test disks, the thread limit, the gauge's cancel and record: kTestSwitches of
// fenwix/platform/test_switches.h) are obeyed only where the test harness is, which every test
// program carries and hands to what it starts; the program folder's fenwix-run, engines, gauge
// and program, started as `make run` starts them, read none of them whatever the environment
// holds. Shown twice:
//  - from the sources: every switch is read through the harness's one gate, and no other read of
//    the environment in the code that goes into the program folder names a variable of ours
//    but those the README gives the user;
//  - from the programs themselves: each engine run by the program folder's fenwix-run, and the
//    program, with every switch set to a value that would show (a kill at the first file step, a
//    full disk, a cancel at the first gauge call, a date of 1999...), ends as it does without
//    them, and the record of what the process read from its environment (a library of the tests
//    loaded into it, tests/support/harness/getenv_record.c) names none of them. The same run
//    with the harness handed to it does obey them: what the test looks for is there to see.
#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string_view>

#include "fenwix/options/path_records.h"
#include "fenwix/platform/files.h"
#include "fenwix/platform/test_switches.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"

extern char** environ;
extern "C" const char* fw_test_harness(void);  // tests/support/harness/test_harness.c

namespace fs = std::filesystem;

namespace {

// The variables of our own that the programs read for their users (the README's): not switches.
constexpr std::string_view kUserVariables[] = {"FW_THREADS"};

bool isUserVariable(std::string_view name) {
  return std::find(std::begin(kUserVariables), std::end(kUserVariables), name) !=
         std::end(kUserVariables);
}

// ---- the sources

// The code that goes into the program folder: the folders of the libraries, engines and tools,
// less their tests and the engines built only for tests.
std::vector<fs::path> shippedSources() {
  const char* folders[] = {"platform", "meter",  "formats", "imaging", "engines",
                           "model",    "sheets", "gui",     "tools"};
  std::vector<fs::path> files;
  for (const char* folder : folders)
    for (const auto& e : fs::recursive_directory_iterator(fwtest::sourceDir() / folder)) {
      const fs::path rel = fs::relative(e.path(), fwtest::sourceDir());
      const std::string s = rel.generic_string();
      const std::string ext = rel.extension().string();
      if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".c")) continue;
      if (s.find("/tests/") != std::string::npos || s.ends_with("_test.cpp") ||
          s.starts_with("engines/testengines/"))
        continue;
      files.push_back(rel);
    }
  std::sort(files.begin(), files.end());
  return files;
}

// The text of a source without its comments (a name in a comment reads nothing); string and
// character literals stay as they are.
std::string withoutComments(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    if (c == '"' || c == '\'') {
      const std::size_t from = k;
      for (++k; k < text.size() && text[k] != c; ++k)
        if (text[k] == '\\') ++k;
      out.append(text, from, k - from + 1);
    } else if (c == '/' && k + 1 < text.size() && text[k + 1] == '/') {
      k = text.find('\n', k);
      if (k == std::string::npos) break;
      out += '\n';
    } else if (c == '/' && k + 1 < text.size() && text[k + 1] == '*') {
      k = text.find("*/", k + 2);
      if (k == std::string::npos) break;
      ++k;
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

// The places in `code` where one of `words` starts, each with the text from there to the end of
// its line: where the walk's patterns are matched.
std::vector<std::string> linesAt(const std::string& code,
                                 std::initializer_list<const char*> words) {
  std::vector<std::string> found;
  for (const char* word : words)
    for (std::size_t at = code.find(word); at != std::string::npos; at = code.find(word, at + 1)) {
      const std::size_t end = code.find('\n', at);
      found.push_back(code.substr(at, end == std::string::npos ? std::string::npos : end - at));
    }
  return found;
}

// The reads of the environment that do not name a variable in place, each in its file with why.
const std::map<std::string, std::string> kReadsByAName = {
    {"platform/include/fenwix/platform/test_switches.h|name.c_str()",
     "the test switches' one gate"},
    {"platform/src/console.cpp|name",
     "the terminal's chooser, whose callers name PATH, DISPLAY, WAYLAND_DISPLAY and TERMINAL"},
};

// Every variable of ours the shipped code names is a test switch or the user's, every read of the
// environment there names its variable (or is a gate listed above), no read but the gate's names
// a switch, and every switch is read through the gate somewhere.
TEST(ShippedSwitches, TheSourcesReadEverySwitchThroughTheHarnessAlone) {
  static const std::regex names(R"re("(FW_[A-Z0-9_]+)")re");
  static const std::regex reads(
      R"re(\b(secure_getenv|getenv|qgetenv|qEnvironmentVariable[A-Za-z]*)\s*\(\s*([^()]*)\))re");
  static const std::regex gate(R"re(\bTestSwitch\s*\(\s*([^()]*)\))re");
  std::set<std::string> gated;  // the constants and texts the gate is given
  std::string everything;
  for (const fs::path& rel : shippedSources()) {
    const std::string file = rel.generic_string();
    const std::string code = withoutComments(fwtest::readFile(fwtest::sourceDir() / rel));
    everything += code;
    for (const std::string& line : linesAt(code, {"\"FW_"})) {
      std::smatch m;
      if (!std::regex_search(line, m, names)) continue;
      const std::string name = m[1];
      EXPECT_TRUE(fw::platform::IsTestSwitch(name) || isUserVariable(name))
          << file << " names " << name
          << ", which is neither a test switch (kTestSwitches, fenwix/platform/test_switches.h) "
             "nor a variable the README gives the user";
    }
    for (const std::string& line : linesAt(code, {"getenv", "qEnvironmentVariable"})) {
      std::smatch m;
      if (!std::regex_search(line, m, reads) || m.position(0) != 0) continue;
      const std::string what = m[2];
      if (kReadsByAName.contains(file + "|" + what)) continue;
      std::smatch literal;
      const std::regex quoted(R"re(^"([A-Za-z0-9_]+)"$)re");
      if (!std::regex_match(what, literal, quoted)) {
        ADD_FAILURE() << file << " reads the environment by " << m[0]
                      << ": name the variable there, or read a test switch through "
                         "fw::platform::TestSwitch";
        continue;
      }
      EXPECT_FALSE(fw::platform::IsTestSwitch(literal[1].str()))
          << file << " reads the test switch " << literal[1]
          << " past the harness: read it through fw::platform::TestSwitch";
    }
    for (const std::string& line : linesAt(code, {"TestSwitch("})) {
      std::smatch m;
      if (std::regex_search(line, m, gate)) gated.insert(m[1]);
    }
  }
  // The gate is given constants; each switch's name stands in the sources beside the gate's
  // own list, as the constant that it is read by.
  EXPECT_FALSE(gated.empty());
  for (const char* name : fw::platform::kTestSwitches) {
    const std::string quoted = "\"" + std::string(name) + "\"";
    std::size_t count = 0;
    for (std::size_t at = everything.find(quoted); at != std::string::npos;
         at = everything.find(quoted, at + 1))
      ++count;
    EXPECT_GE(count, 2u) << name
                         << " is listed as a test switch, but no code beside the list names it";
  }
}

// ---- the programs

// A process of the program folder with its environment given whole; its exit code (-1: killed
// or not started) and what it printed.
struct Ran {
  int code = -1;
  std::string output;
};

Ran runProcess(const std::vector<std::string>& args, const std::vector<std::string>& env,
               const fs::path& output) {
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t acts;
  posix_spawn_file_actions_init(&acts);
  posix_spawn_file_actions_addopen(&acts, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&acts, 1, 2);
  posix_spawn_file_actions_addopen(&acts, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, argv[0], &acts, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&acts);
  Ran r;
  if (rc != 0) {
    r.output = "could not start " + args[0] + ": " + std::strerror(rc);
    return r;
  }
  int status = 0;
  const bool ended = fwtest::WaitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; });
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  r.code = ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.output = fwtest::readFile(output);
  return r;
}

// The harness's file, as this program carries it.
std::string harnessLibrary() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&fw_test_harness), &info) == 0 || !info.dli_fname) return {};
  return info.dli_fname;
}

constexpr const char* kFakeClock = "1999-01-02 03:04:05";
constexpr std::string_view kFakeDate = " 2 Jan 1999";

// Every switch set to a value that shows where it is obeyed, each read of the environment
// recorded; `obeyed` hands the process the harness as the tests' own processes have it.
class Switched {
 public:
  explicit Switched(bool obeyed) : obeyed_(obeyed) {
    fw::platform::FaultRecord r{};
    r.failAt = obeyed ? 0 : 1;  // where obeyed, counted only: the run is to end
    r.error = 0;                // a kill at that step
    fwtest::writeFile(faults(), std::string(reinterpret_cast<const char*>(&r), sizeof r));
  }

  // The value that shows each switch, for every switch of the list.
  std::map<std::string, std::string> values() const {
    return {{"FW_TEST_CLOCK", kFakeClock},
            {"FW_TEST_FILE_FAULTS", faults().string()},
            {"FW_TEST_WRITE_LIMIT", obeyed_ ? "" : "0"},
            {"FW_TEST_PLAIN_DISK", "1"},
            {"FW_TEST_MODELESS_DISK", "EPERM"},
            {"FW_TEST_TIMELESS_DISK", "EPERM"},
            {"FW_TEST_THREAD_LIMIT", "0"},
            {"FW_METER_CANCEL_AFTER", obeyed_ ? "-1" : "0"},
            {"FW_METER_LOG", meterLog().string()}};
  }

  // This process's environment less the harness and the switches it has, and these.
  std::vector<std::string> environment(const std::vector<std::string>& more = {}) const {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string_view entry(*e);
      const std::string name(entry.substr(0, entry.find('=')));
      if (name == "LD_PRELOAD" || fw::platform::IsTestSwitch(name)) continue;
      if (std::any_of(more.begin(), more.end(),
                      [&](const std::string& m) { return m.starts_with(name + "="); }))
        continue;
      env.emplace_back(entry);
    }
    for (const auto& [name, value] : values())
      if (!value.empty()) env.push_back(name + "=" + value);
    env.push_back("FW_GETENV_RECORD=" + record().string());
    env.push_back(std::string("LD_PRELOAD=") + FW_GETENV_RECORD_LIB +
                  (obeyed_ ? ":" + harnessLibrary() : ""));
    env.insert(env.end(), more.begin(), more.end());
    return env;
  }

  fs::path faults() const { return dir_ / "faults"; }
  fs::path meterLog() const { return dir_ / "meter.log"; }
  fs::path record() const { return dir_ / "read.txt"; }

  std::uint64_t steps() const {
    fw::platform::FaultRecord r{};
    const std::string bytes = fwtest::readFile(faults());
    std::memcpy(&r, bytes.data(), std::min(bytes.size(), sizeof r));
    return r.steps;
  }
  // The variables of ours the processes read since the last call.
  std::set<std::string> takeRead() {
    std::set<std::string> read;
    for (const std::string& name : fwtest::lines(fwtest::readFile(record())))
      if (name.starts_with("FW_") && name != "FW_GETENV_RECORD") read.insert(name);
    fs::remove(record());
    return read;
  }

 private:
  bool obeyed_;
  fwtest::TempDir dir_;
};

TEST(ShippedSwitches, EverySwitchHasAValueThatShows) {
  const Switched s(false);
  const auto values = s.values();
  for (const char* name : fw::platform::kTestSwitches)
    EXPECT_TRUE(values.contains(name)) << name << ": give it a value that shows where it is obeyed";
  EXPECT_EQ(values.size(), std::size(fw::platform::kTestSwitches));
}

// The files the runs read: the samples, a species file, and what the runs before made (the NMS
// scores PLACER places new units by, the compact data DIGEST reads).
struct Data {
  fwtest::TempDir dir;
  fs::path main = fwtest::sourceDir() / "samples/gradients.wk1";
  fs::path second = fwtest::sourceDir() / "samples/gradients_env.wk1";
  fs::path species = dir / "species.txt", scores = dir / "scores.gph",
           compact = dir / "compact.dat";
  Data() {
    const char* names[] = {"Carexaqu", "Typhalat", "Juncueff", "Salixbeb", "Poapratn", "Festrubr",
                           "Achilmil", "Artemfri", "Boutegra", "Pinuspon", "Vacciniu", "Dryasoct"};
    std::string text;
    for (int k = 0; k < 12; ++k) {
      std::string number = std::to_string(k + 1);
      number.insert(0, 4 - number.size(), ' ');
      text += number + " " + names[k] + " " + names[k] + "\r\n";
    }
    fwtest::writeFile(species, text);
  }
};

// A run of each engine that goes to its end with the samples: the settings it needs, the engine
// the tool is asked for (a second stage comes after PORTER's export), and the file it leaves
// for the runs after it.
struct EngineRun {
  std::string engine;
  std::vector<std::string> settings;
  std::string asked = engine;
  std::string keeps = {};  // a file of the working folder: "scores" or "compact"
};

std::vector<EngineRun> engineRuns(const Data& d) {
  return {
      {"SCALER",
       {"NMSRealRuns=1", "MaxIterations=20", "NmsRandomizationRuns=1"},
       "SCALER",
       "scores"},
      {"PLACER",
       {"CalibrationDataFile=" + d.main.string(), "CalibrationScoresFile=" + d.scores.string()}},
      {"PRINAX", {}},
      {"DIRGRAD", {}},
      {"POLAR", {}},
      {"PORTER",
       {"ImportExportOption=2", "FileType=" + std::to_string(fw::opt::kCompactFileType),
        "SpeciesFile=" + d.species.string(), "ExportName=" + d.compact.string()}},
      {"MODIFY", {"TransOption=8", "RowCol=1"}},
      {"DETREND", {"DCARA=1"}, "PORTER"},
      {"DIVISIVE", {"DCARA=3"}, "PORTER"},
      {"LINKAGE", {}},
      {"ACCUM", {}},
      {"DENSITY", {"DistributionVariable=Poapratn"}},
      {"NESTEDNESS", {}},
      {"RANKABUN", {}},
      {"GRPDIFF", {"MRPPGroupingMatrix=1", "MRPPVarName=Moisture"}},
      {"BLOCKED", {"MRPPGroupingMatrix=1", "MRPPVarName=Moisture", "BMRPPVarName=Elev"}},
      {"PERMANOVA", {"PerMANOVAFactor1=Moisture"}},
      {"MATCORR", {}},
      {"FIDELITY", {"MRPPGroupingMatrix=1", "MRPPVarName=Moisture"}},
      {"MARGINS", {}},
      {"DIGEST", {"ImportName=" + d.compact.string(), "SpeciesFile=" + d.species.string()}},
      {"JUMBLE", {}},
      {"PAIRWISE", {}},
      {"PRODUCT", {}},
      {"ROSTER", {"SpeciesFile=" + d.species.string()}},
  };
}

// Runs `run` by the program folder's fenwix-run in a fresh working folder.
Ran runEngine(const EngineRun& run, const Data& d, const Switched& s, const fs::path& work) {
  std::vector<std::string> args = {(fwtest::programDir() / "fenwix-run").string(),
                                   "--start-in",
                                   work.string(),
                                   "--main",
                                   d.main.string(),
                                   "--second",
                                   d.second.string()};
  for (const std::string& setting : run.settings) args.insert(args.end(), {"--set", setting});
  args.push_back(run.asked);
  return runProcess(args, s.environment(), work.parent_path() / (run.engine + ".out"));
}

TEST(ShippedSwitches, NoEngineRunByTheProgramFoldersToolObeysASwitch) {
  const std::vector<std::string_view> listed = {
#define FW_ENGINE(name, family, table, reader, output, memory, analysis) #name,
#include "fenwix/formats/engines.def"
#undef FW_ENGINE
  };
  Data data;
  Switched s(false);
  const std::vector<EngineRun> runs = engineRuns(data);
  std::vector<std::string_view> covered;
  for (const EngineRun& r : runs) covered.push_back(r.engine);
  ASSERT_EQ(covered, listed) << "every engine of the list runs here, in its order";
  std::set<std::string> readByAll;
  fwtest::TempDir works;
  for (const EngineRun& run : runs) {
    SCOPED_TRACE(run.engine);
    const fs::path work = works / run.engine;
    fs::create_directories(work);
    const Ran r = runEngine(run, data, s, work);
    // Neither killed at the first file step, nor refused a byte, nor cancelled.
    EXPECT_EQ(r.code, 0) << r.output;
    const fs::path reportFile = work / fw::files::kResult;
    const std::string report = fs::exists(reportFile) ? fwtest::readFile(reportFile) : "";
    EXPECT_FALSE(report.empty()) << r.output;
    EXPECT_EQ(report.find(kFakeDate), std::string::npos) << "dated by the tests' clock";
    EXPECT_FALSE(fs::exists(s.meterLog())) << "the gauge kept the tests' record";
    EXPECT_EQ(s.steps(), 0u) << "the file steps were counted for the tests' fault hook";
    std::set<std::string> read = s.takeRead();
    for (const std::string& name : read)
      EXPECT_TRUE(isUserVariable(name)) << "the run read " << name;
    readByAll.insert(read.begin(), read.end());
    if (run.keeps == "scores") fs::copy_file(work / fw::files::kGraphRow, data.scores);
  }
  // The record saw the reads it is there to see: the engines ask for their number of threads.
  EXPECT_TRUE(readByAll.contains("FW_THREADS"));
}

// The same tool with the harness handed to it obeys the switches: the report is dated by the
// tests' clock, the gauge keeps its record, the file steps are counted, and the record of the
// environment names them.
TEST(ShippedSwitches, TheToolObeysTheSwitchesWhereTheHarnessIsHandedToIt) {
  Data data;
  Switched s(true);
  fwtest::TempDir works;
  const fs::path work = works / "PRINAX";
  fs::create_directories(work);
  const Ran r = runEngine({"PRINAX", {}}, data, s, work);
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(fwtest::readFile(work / fw::files::kResult).find(kFakeDate), std::string::npos);
  EXPECT_TRUE(fs::exists(s.meterLog()));
  EXPECT_GT(s.steps(), 0u);
  const std::set<std::string> read = s.takeRead();
  for (const char* name : {"FW_TEST_CLOCK", "FW_TEST_FILE_FAULTS", "FW_TEST_PLAIN_DISK",
                           "FW_METER_CANCEL_AFTER", "FW_METER_LOG"})
    EXPECT_TRUE(read.contains(name)) << name;
}

#ifdef FW_WITH_PROGRAM
// The program itself, without a display, opening the sample matrix, saving its window as a
// picture and its settings on the way out: it ends as it does without the switches, and reads
// none of them.
TEST(ShippedSwitches, TheProgramObeysNoSwitch) {
  Switched s(false);
  fwtest::TempDir work;
  fs::copy_file(fwtest::sourceDir() / "samples/gradients.wk1", work / "gradients.wk1");
  fwtest::writeFile(work / "FENWIX5.INI",
                    "[FENWIX Options]\r\nSuppressOpeningMsg=1\r\n[Main Window]\r\nFile=" +
                        (work / "gradients.wk1").string() + "\r\n");
  const fs::path shot = work / "window.png";
  const Ran r = runProcess({(fwtest::programDir() / "Fenwix5").string(), "--start-in",
                            work.path().string(), "--screenshot", shot.string()},
                           s.environment({"QT_QPA_PLATFORM=offscreen"}), work / "out.txt");
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_TRUE(fs::exists(shot)) << r.output;
  EXPECT_NE(fwtest::readFile(work / "FENWIX5.INI").find("gradients.wk1"), std::string::npos);
  EXPECT_FALSE(fs::exists(s.meterLog()));
  EXPECT_EQ(s.steps(), 0u);
  for (const std::string& name : s.takeRead())
    EXPECT_TRUE(isUserVariable(name)) << "the program read " << name;
}
#endif

}  // namespace
