// What the tool refuses before anything runs, in the words of its options: a value no dialog
// offers names the option's choices or range from the tables the dialogs take them from, for
// every option alike and in every form of a number (never the size of the field that holds it);
// a group code that is none, or is given twice, names itself; and a run that the program's
// commands never send (a compact import through PORTER, an export before a second stage to
// another file than the one it reads) is refused by name, for every combination of the options
// that tell an engine's runs apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fenwix/model/settings.h"
#include "fenwix/options/choices.h"
#include "fenwix/options/command_runs.h"
#include "fenwix/options/ranges.h"
#include "fw_test.h"
#include "runtool.h"

namespace {

namespace fs = std::filesystem;

struct Refusal {
  int code = 0;
  std::string err;
};

// The options a command line builds, as the tool refuses them or not.
// The options the command line builds for `engine` (into `options`), and how it ends.
Refusal optionsOf(const std::vector<std::string>& settings, const std::string& engine,
                  fw::model::AnalysisOptions& options, std::vector<std::string> more = {}) {
  static const fwtest::TempDir work;  // nothing is written there: the options are only built
  std::vector<std::string> args = {"--start-in", work.path().string()};
  for (const std::string& s : settings) args.insert(args.end(), {"--set", s});
  args.insert(args.end(), more.begin(), more.end());
  args.push_back(engine);
  std::ostringstream err;
  const int code = fw::tools::commandOptions(args, options, err);
  return {code, err.str()};
}

Refusal optionsOf(const std::vector<std::string>& settings, const std::string& engine,
                  std::vector<std::string> more = {}) {
  fw::model::AnalysisOptions options;
  return optionsOf(settings, engine, options, std::move(more));
}

std::string keyOf(int record) {
  const fw::opt::Record* r = fw::opt::recordByNumber(record);
  return fw::opt::isDuplicateKey(r->key) ? std::to_string(record) : std::string(r->key);
}

// Every option offered as a choice, typed as a number or set by the commands themselves: a value
// below, above and beside what it allows is refused naming the option and what it allows, as
// the dialogs and the commands give it.
TEST(FenwixRunRefusals, EveryOptionNamesItsChoicesOrRange) {
  struct Case {
    std::string set, key, allows, value;  // the key or record number set, the key named
  };
  std::vector<Case> cases;
  const auto keyText = [](int record) { return std::string(fw::opt::recordByNumber(record)->key); };
  for (const fw::opt::Choice& c : fw::opt::kChoices) {
    const std::string allows = fw::opt::choicesText(c);
    for (const std::string& value :
         {std::to_string(c.first - 1), std::to_string(c.first + c.count * c.step), std::string("x"),
          std::string("1.5")})
      cases.push_back({keyOf(c.record), keyText(c.record), allows, value});
  }
  for (const fw::opt::Range& r : fw::opt::kRanges)
    for (const std::string& value : {fw::opt::numberText(r.lo - 1), std::string("x")})
      cases.push_back({keyOf(r.record), keyText(r.record), fw::opt::rangeText(r), value});
  for (const fw::opt::CommandRun& run : fw::opt::kCommandRuns)
    for (const fw::opt::SentOption& o : run.options) {
      if (o.key.empty()) continue;
      const fw::opt::SentSet sent = fw::opt::valuesSent(o.key);
      const int past = fw::opt::kSentValueLimit - std::countl_zero(sent);
      for (const std::string& value : {std::string("-1"), std::to_string(past), std::string("x")})
        cases.push_back({std::string(o.key), std::string(o.key), fw::opt::sentText(sent), value});
    }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set + "=" + c.value);
    const Refusal r = optionsOf({c.set + "=" + c.value}, "TESTENG");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("\"" + c.key + "\" is " + c.value + ", outside"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(c.allows), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("65535"), std::string::npos) << r.err;
  }
  EXPECT_GT(cases.size(), 500u);
  // As the tool says it of the group weighting, which offers four.
  EXPECT_EQ(optionsOf({"MRPPWeight=-1"}, "GRPDIFF").err,
            "option \"MRPPWeight\" is -1, outside its range: a whole number from 0 to 3\n");
}

// Every option read as a whole number (a choice, a number with a fixed range, a value the
// commands send) answers " 1", "1 ", "+1" and " +1" as it answers "1": taken alike, with the same
// value stored (in a number field of two characters too), or refused alike naming its choices or
// range, never the size of its field.
TEST(FenwixRunRefusals, EveryWholeNumberOptionTakesEachFormOfAValueAsThePlainOne) {
  struct Option {
    int record;
    std::string allows;
    std::vector<long long> values;  // one it takes, one it refuses
  };
  std::vector<Option> wholes;
  for (const fw::opt::Choice& c : fw::opt::kChoices)
    wholes.push_back({c.record, fw::opt::choicesText(c), {c.first, c.first + c.count * c.step}});
  for (const fw::opt::Range& r : fw::opt::kRanges)
    if (r.number == fw::opt::Number::Whole && std::isfinite(r.hi))
      wholes.push_back(
          {r.record,
           fw::opt::rangeText(r),
           {static_cast<long long>(r.lo) + !!r.aboveLo, static_cast<long long>(r.hi) + 1}});
  for (const fw::opt::CommandRun& run : fw::opt::kCommandRuns)
    for (const fw::opt::SentOption& o : run.options) {
      if (o.key.empty()) continue;
      const fw::opt::SentSet sent = fw::opt::valuesSent(o.key);
      wholes.push_back(
          {fw::opt::recordByKey(o.key)->record,
           fw::opt::sentText(sent),
           {std::countr_zero(sent), fw::opt::kSentValueLimit - std::countl_zero(sent)}});
    }
  const auto stored = [](const std::string& setting, int record) {
    fw::model::AnalysisOptions options;
    if (optionsOf({setting}, "TESTENG", options).code != 0) return std::string("refused");
    const auto field = fw::model::FieldByRecord(options, record);
    return field->isChoice() ? std::to_string(field->choice()) : field->text();
  };
  for (const Option& o : wholes) {
    const std::string key = keyOf(o.record);
    for (const long long v : o.values) {
      const std::string plain = std::to_string(v);
      const Refusal asPlain = optionsOf({key + "=" + plain}, "TESTENG");
      for (const std::string& form : {" " + plain, plain + " ", "+" + plain, " +" + plain}) {
        SCOPED_TRACE(key + "=\"" + form + "\"");
        const Refusal r = optionsOf({key + "=" + form}, "TESTENG");
        EXPECT_EQ(r.code, asPlain.code) << r.err << asPlain.err;
        EXPECT_EQ(r.err.find("65535"), std::string::npos) << r.err;
        if (asPlain.code != 0) {
          EXPECT_NE(r.err.find(o.allows), std::string::npos) << r.err;
        } else {
          EXPECT_EQ(stored(key + "=" + form, o.record), stored(key + "=" + plain, o.record));
        }
      }
    }
  }
  // As the issue gave them, of the group weighting that offers four.
  EXPECT_EQ(optionsOf({"MRPPWeight= 1"}, "GRPDIFF").code, 0);
  EXPECT_EQ(stored("MRPPWeight=+2", fw::opt::recordByKey("MRPPWeight")->record), "2");
  EXPECT_EQ(optionsOf({"MRPPWeight=+4"}, "GRPDIFF").err,
            "option \"MRPPWeight\" is +4, outside its range: a whole number from 0 to 3\n");
  EXPECT_EQ(optionsOf({"MRPPWeight=+-2"}, "GRPDIFF").code, 2);
}

// A group code to leave out that is no whole number of a code's size, or is given twice, is
// named, not answered with the usage nor passed to the engine.
TEST(FenwixRunRefusals, AGroupCodeThatIsNoneIsNamed) {
  for (const std::string codes : {"3,3", "-1,4,-1"}) {
    SCOPED_TRACE(codes);
    const Refusal r = optionsOf({}, "GRPDIFF", {"--exclude-groups", codes});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "--exclude-groups: the group " + codes.substr(0, codes.find(',')) +
                         " is given twice: name each group to leave out once (3,12)\n");
  }
  for (const std::string codes : {"2147483648", "3,x", "3,,4", "-2147483649"}) {
    SCOPED_TRACE(codes);
    const std::string bad = codes == "3,x" ? "x" : codes == "3,,4" ? "" : codes;
    const Refusal r = optionsOf({}, "GRPDIFF", {"--exclude-groups", codes});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "--exclude-groups: \"" + bad +
                         "\" is no group code: the codes to leave out are whole numbers from "
                         "-2147483648 to 2147483647, separated by commas (3,12)\n");
  }
  EXPECT_EQ(
      optionsOf({"MRPPGroupingMatrix=0"}, "GRPDIFF", {"--exclude-groups", "2147483647,-2"}).code,
      0);
}

// Every combination of the values the commands send of the options that tell an engine's runs
// apart: the tool takes exactly those the commands send, and refuses every other by name, with
// every run the program makes of the engine, before anything is written.
TEST(FenwixRunRefusals, EveryRunTheCommandsNeverSendIsRefusedByName) {
  std::set<std::string> engines;
  for (const fw::opt::CommandRun& run : fw::opt::kCommandRuns)
    engines.insert(std::string(run.engine));
  int refused = 0, taken = 0;
  for (const std::string& engine : engines) {
    // The options of the engine's runs, each with the values any command sends of it.
    std::vector<std::pair<std::string, std::vector<int>>> options;
    for (const fw::opt::CommandRun& run : fw::opt::kCommandRuns) {
      if (run.engine != engine) continue;
      for (const fw::opt::SentOption& o : run.options) {
        if (o.key.empty() ||
            std::any_of(options.begin(), options.end(), [&](auto& e) { return e.first == o.key; }))
          continue;
        std::vector<int> values;
        for (int v = 0; v < fw::opt::kSentValueLimit; ++v)
          if (fw::opt::sends(fw::opt::valuesSent(o.key), v)) values.push_back(v);
        options.emplace_back(std::string(o.key), values);
      }
    }
    std::vector<std::size_t> at(options.size(), 0);
    for (bool more = true; more;) {
      std::vector<std::string> settings;
      std::map<std::string, int> value;
      for (std::size_t k = 0; k < options.size(); ++k) {
        value[options[k].first] = options[k].second[at[k]];
        settings.push_back(options[k].first + "=" + std::to_string(options[k].second[at[k]]));
      }
      SCOPED_TRACE(engine + " " + ::testing::PrintToString(settings));
      const bool sent = fw::opt::isSentRun(
          engine, [&](std::string_view key) { return value.at(std::string(key)); });
      const Refusal r = optionsOf(settings, engine);
      if (sent) {
        ++taken;
        EXPECT_EQ(r.code, 0) << r.err;
      } else {
        ++refused;
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.err.find(engine + " is never run with "), 0u) << r.err;
        for (const fw::opt::CommandRun& run : fw::opt::kCommandRuns) {
          if (run.engine == engine) {
            EXPECT_NE(r.err.find(run.what), std::string::npos) << r.err;
          }
        }
      }
      more = false;
      for (std::size_t k = 0; k < at.size() && !more; ++k) {
        if (++at[k] < options[k].second.size()) {
          more = true;
        } else {
          at[k] = 0;
        }
      }
    }
  }
  EXPECT_GT(taken, 50);
  EXPECT_GT(refused, 100);
}

// The runs of the issue, as a user gives them: each refused by name before anything is written
// in the folder (the compact import through PORTER ended in the engine with "Program flow should
// never come here."; the export before a second stage to another file left the second stage
// without its data).
TEST(FenwixRunRefusals, ARunTheProgramNeverSendsWritesNothing) {
  const fs::path dune = fwtest::sourceDir() / "engines/secondstage/tests/reference/dune.wk1";
  struct Case {
    std::vector<std::string> settings;
    std::string says;
  };
  const Case cases[] = {
      {{"ImportExportOption=1", "FileType=1", "ImportName=plots.txt"},
       "PORTER is never run with ImportExportOption=1, FileType=1, ModifyOption=0 and DCARA=0"},
      {{"ImportExportOption=1", "FileType=1", "ImportName=plots.txt"},
       "The program imports compact data through DIGEST (SummaryType=1)."},
      {{"DCARA=1", "ExportName=mine.fil"},
       "DCARA=1 exports the main matrix to DECO.FIL, which the second stage reads: ExportName "
       "names mine.fil"},
      {{"DCARA=2", "ImportExportOption=1", "FileType=4", "ImportName=plots.csv"},
       "PORTER is never run with ImportExportOption=1, FileType=4, ModifyOption=0 and DCARA=2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    fwtest::TempDir work;
    std::vector<std::string> args = {"--program-dir", fwtest::programDir().string(),
                                     "--start-in",    work.path().string(),
                                     "--main",        dune.string()};
    for (const std::string& s : c.settings) args.insert(args.end(), {"--set", s});
    args.push_back("PORTER");
    std::ostringstream out, err;
    fwtest::ChangeDir keep(fs::current_path());
    EXPECT_EQ(fw::tools::runTool(args, out, err), 2);
    EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("The analysis was not run."), std::string::npos) << err.str();
    EXPECT_TRUE(fs::is_empty(work.path()));
  }
}

}  // namespace

// The README's list of the options whose values outside the dialogs' choices are refused is the
// table the refusals are made from, row for row: for each engine, every option of the table it
// reads with what the option allows in the words of the tool's refusal (and, where the engine
// takes more from an options file written elsewhere, what it takes), and no row or option the
// table does not hold.
TEST(FenwixRunRefusals, TheReadmeListsEveryRefusedOptionInTheWordsOfItsRefusal) {
  // Each engine in the order the table first names it, with its options grouped by what they
  // allow, each group in the order the table first gives it.
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> engines;
  for (const fw::opt::Choice& c : fw::opt::kChoices) {
    const std::string set = keyOf(c.record);
    const std::string key(fw::opt::recordByNumber(c.record)->key);
    const Refusal r =
        optionsOf({set + "=" + std::to_string(c.first + c.count * c.step)}, "TESTENG");
    std::string allows = "(taken)";
    for (const std::string lead : {"outside its range: ", "outside its choices: "})
      if (const std::size_t at = r.err.find(lead); at != std::string::npos)
        allows = r.err.substr(at + lead.size(), r.err.find('\n', at) - at - lead.size());
    std::vector<std::string> readers;
    std::istringstream names{std::string(c.engines)};
    for (std::string name; names >> name;) readers.push_back(name);
    if (readers.empty()) readers.push_back("no engine: `fenwix-run` alone");
    const std::string name = set == key ? "`" + key + "`" : "`" + key + "` (record `" + set + "`)";
    for (const std::string& engine : readers) {
      std::string own = allows;
      if (c.engineCount > 0)
        own += " (from an options file, " +
               fw::opt::rangeText({c.record, fw::opt::Number::Whole, 0.0,
                                   static_cast<double>(c.engineCount - 1)}) +
               ")";
      auto e = std::find_if(engines.begin(), engines.end(),
                            [&](const auto& x) { return x.first == engine; });
      if (e == engines.end()) e = engines.insert(engines.end(), {engine, {}});
      auto g = std::find_if(e->second.begin(), e->second.end(),
                            [&](const auto& x) { return x.second == own; });
      if (g == e->second.end()) {
        e->second.push_back({name, own});
      } else {
        g->first += ", " + name;
      }
    }
  }
  std::vector<std::string> expected;
  for (const auto& [engine, groups] : engines) {
    std::string row = "| " + engine + " | ";
    for (std::size_t k = 0; k < groups.size(); ++k)
      row += (k ? "; " : "") + groups[k].first + ": " + groups[k].second;
    expected.push_back(row + " |");
  }
  // The rows of the README's table under its header line, up to the first line that is no row.
  std::ifstream in(fwtest::sourceDir() / "README.md");
  ASSERT_TRUE(in) << "no README.md in " << fwtest::sourceDir();
  std::vector<std::string> shown;
  bool on = false, header = false;
  for (std::string line; std::getline(in, line);) {
    if (line == "| engine | options and the values they allow |") {
      on = header = true;
      continue;
    }
    if (!on) continue;
    if (line.rfind('|', 0) != 0) break;
    if (header) {
      header = false;  // the line under the header
      continue;
    }
    shown.push_back(line);
  }
  std::string listed, table;
  for (const std::string& row : shown) listed += row + "\n";
  for (const std::string& row : expected) table += row + "\n";
  EXPECT_EQ(listed, table) << "the README's list of refused options (-) is not the table's (+)";
}
