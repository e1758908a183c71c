// Test entry point: adopt the locale of the environment (as the Qt program does),
// so that the comma-decimal runs of every test binary really exercise it. The user's record
// of the program's own files (platform::NoteOwn) is kept in a folder of this test process,
// removed at its end, so that no test reads or leaves a note in the home folder. Every test
// starts in the folder the process started in: a run makes its working folder current, and
// a test's working folder is removed at its end, which would leave the next test in no
// folder at all, depending on the order the tests run in.
//
// A test program carries what it relies on in its environment: main sets it before anything
// reads it, so that the program runs alone, from a shell with any environment, as it runs under
// CTest. The engines' clock is fixed (a report's stamp and a seed taken from the clock are the
// same in every run, whatever minute or second each runs in) unless the program's declaration
// names another; then come the entries of that declaration (fw_add_gtest's ENV: the program
// folder, the test engines' folder, Qt's platform...). A GoogleTest filter among them (that of
// the tests that need no display) is the program's default, which a filter given to it (in
// GTEST_FILTER or --gtest_filter) replaces. A run that differs on purpose (on a display, say) names
// in FW_TEST_KEEP_ENV (comma-separated) the variables it sets itself.
//
// The test switches of that environment (the clock, the fault hook, the test disks...) are obeyed
// only where the test harness is (fenwix/platform/test_switches.h): the program links it, and
// hands it to every process it starts (fenwix-run, the program on a display) in LD_PRELOAD.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

namespace fwtest {
// "NAME=VALUE" entries ending in a null, written by fw_add_gtest (cmake/Fenwix.cmake).
extern const char* const kOwnEnvironment[];
}  // namespace fwtest

extern "C" const char* fw_test_harness(void);  // tests/support/harness/test_harness.c

namespace {

constexpr const char* kEnginesClock = "FW_TEST_CLOCK=2026-03-09 14:05:07";

void setOwnEnvironment() {
  const char* keep = std::getenv("FW_TEST_KEEP_ENV");
  const std::string kept = "," + std::string(keep ? keep : "") + ",";
  const auto set = [&kept](std::string_view entry) {
    const std::size_t eq = entry.find('=');
    if (eq == std::string_view::npos || eq == 0) return;
    const std::string name(entry.substr(0, eq));
    if (kept.find("," + name + ",") != std::string::npos) return;
    const std::string value(entry.substr(eq + 1));
    // GoogleTest has read its variables before main: the filter is set as its flag, which the
    // command line's then replaces.
    if (name == "GTEST_FILTER") {
      if (std::getenv("GTEST_FILTER") == nullptr) GTEST_FLAG_SET(filter, value);
      return;
    }
    ::setenv(name.c_str(), value.c_str(), 1);
  };
  set(kEnginesClock);
  for (const char* const* entry = fwtest::kOwnEnvironment; *entry != nullptr; ++entry) set(*entry);
}

// The harness this program carries, put before what LD_PRELOAD names already (unless it is there).
void handOnTheHarness() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&fw_test_harness), &info) == 0 || !info.dli_fname) return;
  const std::string harness = info.dli_fname;
  const char* given = std::getenv("LD_PRELOAD");
  const std::string preload = given ? given : "";
  if ((" " + preload + " ").find(" " + harness + " ") != std::string::npos ||
      (":" + preload + ":").find(":" + harness + ":") != std::string::npos)
    return;
  ::setenv("LD_PRELOAD", (preload.empty() ? harness : harness + ":" + preload).c_str(), 1);
}

class StartFolder : public ::testing::EmptyTestEventListener {
 public:
  explicit StartFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}
  void OnTestStart(const ::testing::TestInfo&) override {
    std::error_code ec;
    std::filesystem::current_path(folder_, ec);
  }

 private:
  std::filesystem::path folder_;
};

}  // namespace

int main(int argc, char** argv) {
  setOwnEnvironment();
  handOnTheHarness();
  std::setlocale(LC_ALL, "");
  std::string state = (std::filesystem::temp_directory_path() / "fwstate-XXXXXX").string();
  const bool own = ::mkdtemp(state.data()) != nullptr;
  if (own) ::setenv("XDG_STATE_HOME", state.c_str(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  std::error_code here;
  ::testing::UnitTest::GetInstance()->listeners().Append(
      new StartFolder(std::filesystem::current_path(here)));
  const int result = RUN_ALL_TESTS();
  std::error_code ec;
  if (own) std::filesystem::remove_all(state, ec);
  return result;
}
