// Every engine of the program folder runs twice in one process, each time in a fresh
// working folder on the same small matrices with the default settings, and leaves
// no library mapped after either run; the second run writes what the first wrote,
// so nothing of a run survives into the next one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine_run.h"
#include "fenwix/platform/library.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"

namespace {

namespace fs = std::filesystem;

// The text without the lines that give the run's elapsed time, which no clock
// setting fixes.
std::string withoutElapsedTime(const std::string& text) {
  std::string out;
  for (const std::string& line : fwtest::lines(text))
    if (line.find("elapsed") == std::string::npos) out += line + "\n";
  return out;
}

// The first line where two texts differ, for a short failure message.
std::string firstDifference(const std::string& a, const std::string& b) {
  const auto la = fwtest::lines(a), lb = fwtest::lines(b);
  for (std::size_t i = 0; i < std::max(la.size(), lb.size()); ++i) {
    const std::string x = i < la.size() ? la[i] : "(none)", y = i < lb.size() ? lb[i] : "(none)";
    if (x != y) return "line " + std::to_string(i + 1) + ": \"" + x + "\" then \"" + y + "\"";
  }
  return "";
}

struct Outcome {
  bool succeeded = false;
  std::string result, error;
};

Outcome runOnce(const std::string& engine) {
  fwtest::EngineRun run(engine);
  run.main(fwtest::smallGroupedMatrix());
  run.second(fwtest::smallEnvironment());
  Outcome o;
  o.succeeded = run.run();
  const std::string folder = run.path().string();
  for (std::string* text : {&o.result, &o.error}) {
    *text = text == &o.result ? (run.has(fw::files::kResult) ? run.result() : "") : run.error();
    for (std::size_t at; (at = text->find(folder)) != std::string::npos;)
      text->replace(at, folder.size(), "@");
    *text = withoutElapsedTime(*text);
  }
  return o;
}

TEST(Engines, EachLoadsRunsAndUnloadsTwiceInOneProcess) {
  const std::vector<std::string> names = fwtest::programEngines();
  ASSERT_GE(names.size(), 20u) << "engines missing from " << fwtest::programDir();
  const fwtest::ScopedEnv clock{{"FW_TEST_CLOCK", "2026-03-09 14:05:07"}};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const fs::path library = fwtest::programDir() / (name + fw::files::kLibrarySuffix);
    const Outcome first = runOnce(name);
    EXPECT_FALSE(fw::platform::Library::resident(library)) << "still mapped after the first run";
    const Outcome second = runOnce(name);
    EXPECT_FALSE(fw::platform::Library::resident(library)) << "still mapped after the second run";
    EXPECT_EQ(first.succeeded, second.succeeded) << first.error << second.error;
    EXPECT_EQ(firstDifference(first.error, second.error), "");
    EXPECT_EQ(firstDifference(first.result, second.result), "");
  }
}

}  // namespace
