// Test entry point: adopt the locale of the environment (as the Qt program does),
// so that the comma-decimal runs of every test binary really exercise it. The user's record
// of the program's own files (platform::NoteOwn) is kept in a folder of this test process,
// removed at its end, so that no test reads or leaves a note in the home folder.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  std::string state = (std::filesystem::temp_directory_path() / "fwstate-XXXXXX").string();
  const bool own = ::mkdtemp(state.data()) != nullptr;
  if (own) ::setenv("XDG_STATE_HOME", state.c_str(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  std::error_code ec;
  if (own) std::filesystem::remove_all(state, ec);
  return result;
}
