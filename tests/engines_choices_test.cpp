// Every engine that reads an option offered as a choice (a radio group or a check box) takes
// each value its dialog offers and refuses the values just beyond them, at either end, naming
// the option, the value and the values allowed, before it reads any data. The engines run
// with a gauge that cancels at its first call, so that a value taken costs nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "engine_run.h"
#include "fenwix/options/choices.h"
#include "fenwix/options/layout.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"

namespace {

// The line the engines' error file gives a refused choice.
std::string refusal(const fw::opt::Record& rec, int value, const fw::opt::Choice& c) {
  return "The option \"" + std::string(rec.key) + "\" is " + std::to_string(value) +
         ", outside its range: a whole number from 0 to " + std::to_string(c.count - 1) + ".";
}

// How much higher the options file writes the record than the settings hold it.
int offsetOf(const fw::opt::Record& rec) {
  return rec.form == fw::opt::Form::ValuePlus4 ? 4 : rec.form == fw::opt::Form::ValuePlus1 ? 1 : 0;
}

// Runs `engine` with the record's value line written as `line`; its error file, or "".
std::string errorWith(const std::string& engine, const fw::opt::Record& rec, int line) {
  fwtest::EngineRun run(engine);
  run.cancelAfter = 0;
  run.writeOptions();
  // The value line follows the record's key line (a choice's key is its record's alone).
  const std::filesystem::path file = run.path() / fw::files::kOptions;
  std::string text = fwtest::readFile(file);
  const std::string keyLine = "\r\n" + std::string(rec.key) + "\r\n";
  const std::size_t at = text.find(keyLine) + keyLine.size();
  const std::size_t end = text.find("\r\n", at);
  text.replace(at, end - at, std::to_string(line));
  fwtest::writeFile(file, text);
  run.call();
  return run.has(fw::files::kError) ? run.read(fw::files::kError) : "";
}

TEST(EngineChoices, EachEngineTakesEveryOfferedChoiceAndRefusesTheNextByName) {
  int runs = 0;
  for (const fw::opt::Choice& c : fw::opt::kChoices) {
    const fw::opt::Record* rec = fw::opt::recordByNumber(c.record);
    ASSERT_NE(rec, nullptr);
    for (const std::string& engine : fwtest::programEngines()) {
      if (!fw::opt::readBy(c, engine)) continue;
      SCOPED_TRACE(engine + " " + std::string(rec->key));
      const int offset = offsetOf(*rec);
      for (const int taken : {0, c.count - 1}) {
        const std::string err = errorWith(engine, *rec, taken + offset);
        EXPECT_EQ(err.find("The option \"" + std::string(rec->key) + "\""), std::string::npos)
            << taken << ":\n"
            << err;
        EXPECT_EQ(err.find("Error reading Fenwix options file"), std::string::npos) << err;
      }
      for (const int refused : {-1, c.count}) {
        const std::string err = errorWith(engine, *rec, refused + offset);
        EXPECT_NE(err.find(refusal(*rec, refused, c)), std::string::npos) << refused << ":\n"
                                                                          << err;
      }
      ++runs;
    }
  }
  // Every engine that a choice names is one of the program's.
  for (const fw::opt::Choice& c : fw::opt::kChoices) {
    std::string_view rest = c.engines;
    while (!rest.empty()) {
      const std::size_t blank = rest.find(' ');
      const std::string name(rest.substr(0, blank));
      const auto engines = fwtest::programEngines();
      EXPECT_NE(std::find(engines.begin(), engines.end(), name), engines.end()) << name;
      rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
    }
  }
  EXPECT_GT(runs, 0);
}

}  // namespace
