// Test entry point: adopt the locale of the environment (as the Qt program does),
// so that the comma-decimal runs of every test binary really exercise it. The user's record
// of the program's own files (platform::NoteOwn) is kept in a folder of this test process,
// removed at its end, so that no test reads or leaves a note in the home folder. Every test
// starts in the folder the process started in: a run makes its working folder current, and
// a test's working folder is removed at its end, which would leave the next test in no
// folder at all, depending on the order the tests run in.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

namespace {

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
